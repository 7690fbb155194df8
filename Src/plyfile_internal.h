// What the core, the writer and the reader of the PLY library share. Not for its callers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <type_traits>

#include "plyfile.h"

// ---- Failure and memory

/// Prints the message as it stands and ends the process with status 255.
[[noreturn, gnu::format(printf, 1, 2)]] void ply_fail(const char* format, ...);
/// Says that `function` failed and ends the process with status 1.
[[noreturn]] void ply_fail_io(const char* function);

/// The line of the library that asks for memory, for the message when there is none.
struct AllocationSite {
  int line;
  const char* file;

  static AllocationSite here(int line = __builtin_LINE(), const char* file = __builtin_FILE()) {
    return {line, file};
  }
};

/// `size` zeroed bytes; never null.
void* my_alloc(std::size_t size, int line, const char* file);
/// Resizes a block to count * size bytes; never null.
void* my_realloc(void* block, std::size_t count, std::size_t size, AllocationSite site);
char* copy_string(const char* text, AllocationSite site = AllocationSite::here());

template <class T>
T* new_record(AllocationSite site = AllocationSite::here()) {
  return new (my_alloc(sizeof(T), site.line, site.file)) T{};
}

/// Makes room for one more item in an array of `count` that only this function has sized. It
/// doubles at each power of two, so the capacity need not be stored.
void* grow_array(void* array, int count, std::size_t item_size,
                 AllocationSite site = AllocationSite::here());

template <class T>
void append(T*& array, int& count, T item, AllocationSite site = AllocationSite::here()) {
  array = static_cast<T*>(grow_array(array, count, sizeof(T), site));
  array[count++] = item;
}

template <class T>
std::span<T> items(T* array, int count) {
  return {array, static_cast<std::size_t>(count)};
}

/// Access to a field of a record, which need not be aligned.
template <class T>
T load(const void* field) {
  T value;
  std::memcpy(&value, field, sizeof value);
  return value;
}

template <class T>
void store(void* field, T value) {
  std::memcpy(field, &value, sizeof value);
}

// ---- Types and values

inline constexpr std::array<const char*, 17> type_names = {
    "invalid", "char",  "short", "int",    "uchar", "ushort", "uint",    "float",  "double",
    "int8",    "uint8", "int16", "uint16", "int32", "uint32", "float32", "float64"};
inline constexpr std::array<int, 17> ply_type_size = {0, 1, 2, 4, 1, 2, 4, 4, 8,
                                                      1, 1, 2, 2, 4, 4, 4, 8};
/// By PlyFileType.
inline constexpr std::array<const char*, 4> format_names = {nullptr, "ascii", "binary_big_endian",
                                                            "binary_little_endian"};

inline int native_binary_type = -1;
inline bool types_checked = false;

void get_native_binary_type();
void check_types();

constexpr bool is_type(int type) {
  return PLY_CHAR <= type && type <= PLY_FLOAT64;
}
/// 0 for a code that is no type.
constexpr int size_of_type(int type) {
  return is_type(type) ? ply_type_size[type] : 0;
}

/// Calls action(T{}) with the C++ type T of the code. A bad code fails in the name of `caller`.
template <class Action>
auto with_type(int type, const char* caller, Action action) {
  // clang-format off
  switch (type) {
    case PLY_CHAR:   case PLY_INT8:    return action(std::int8_t{});
    case PLY_SHORT:  case PLY_INT16:   return action(std::int16_t{});
    case PLY_INT:    case PLY_INT32:   return action(std::int32_t{});
    case PLY_UCHAR:  case PLY_UINT8:   return action(std::uint8_t{});
    case PLY_USHORT: case PLY_UINT16:  return action(std::uint16_t{});
    case PLY_UINT:   case PLY_UINT32:  return action(std::uint32_t{});
    case PLY_FLOAT:  case PLY_FLOAT32: return action(float{});
    case PLY_DOUBLE: case PLY_FLOAT64: return action(double{});
    default: ply_fail("%s: bad type = %d\n", caller, type);
  }
  // clang-format on
}

/// A value on its way between two types, in the three forms from which any type can be narrowed.
struct PlyValue {
  int int_form = 0;
  unsigned unsigned_form = 0;
  double double_form = 0;

  PlyValue() = default;
  explicit PlyValue(int v) : int_form(v), unsigned_form(v), double_form(v) {}
  explicit PlyValue(unsigned v) : int_form(static_cast<int>(v)), unsigned_form(v), double_form(v) {}
  /// Truncates, with 0 for NaN. The int form saturates; the unsigned form is the low half of a
  /// saturated 64-bit integer.
  explicit PlyValue(double v);

  template <class T>
  static PlyValue of(T v) {
    if constexpr (std::is_floating_point_v<T>) {
      return PlyValue(double{v});
    } else if constexpr (std::is_signed_v<T>) {
      return PlyValue(int{v});
    } else {
      return PlyValue(unsigned{v});
    }
  }

  /// The form that the type T is narrowed from.
  template <class T>
  auto form() const {
    if constexpr (std::is_floating_point_v<T>) {
      return double_form;
    } else if constexpr (std::is_signed_v<T>) {
      return int_form;
    } else {
      return unsigned_form;
    }
  }
};

PlyValue get_stored_item(const void* item, int type);
double get_item_value(const void* item, int type);
void store_item(void* item, int type, const PlyValue& value);

/// The length of a list, which must be at least 0 and fit both int and the type `target_type`.
int checked_list_count(const PlyValue& count, int target_type, const PlyProperty* property,
                       const char* caller);

void swap_bytes(char* bytes, int count);

// ---- Records

bool equal_strings(const char* a, const char* b);
/// The first element of that name, or null.
PlyElement* find_element(const PlyFile* file, const char* name);
/// Like find_element, but complains of an unknown name in the name of `caller`.
PlyElement* find_element_or_warn(const PlyFile* file, const char* name, const char* caller);
/// The same, but an unknown name then ends the process with status 255.
PlyElement* require_element(const PlyFile* file, const char* name, const char* caller);
PlyElement* require_current_element(const PlyFile* file, const char* caller);
/// The first property of that name and its index, or null and -1.
PlyProperty* find_property(const PlyElement* element, const char* name, int* index);
/// Gives `target` a name of its own.
void copy_property(PlyProperty* target, const PlyProperty* source);
PlyProperty* new_property(const PlyProperty* source);

/// An empty file on the stream, with the library made ready for use.
PlyFile* new_file(std::FILE* stream);
PlyElement* new_element(const char* name, int instance_count);
void append_property(PlyElement* element, const PlyProperty* property, bool stored);
void free_properties(PlyElement* element);
/// Releases the file, but neither its stream nor its extra data.
void free_file(PlyFile* file);
/// Opens ply_file_name(name); null, with the reason in errno, on failure.
std::FILE* open_stream(const char* name, const char* mode);

// ---- The writer's steps

void write_scalar_type(std::FILE* stream, int type);
void write_ascii_item(std::FILE* stream, const PlyValue& value, int type);
void write_binary_item(std::FILE* stream, int file_type, const PlyValue& value, int type);
/// Writes a value in memory as text, in its own type.
void old_write_ascii_item(std::FILE* stream, const void* item, int type);

// ---- The reader's steps

/// The words of the next line, however long, in an array for the caller to free; and the line with
/// blanks for tabs and carriage returns. Both are overwritten by the next call. At the end of the
/// file: null, 0 and null.
char** get_words(std::FILE* stream, int* word_count, char** text);
/// The code of a type name, or PLY_INVALID.
int get_prop_type(const char* name);
PlyValue get_ascii_item(const char* word, int type);
PlyValue get_binary_item(std::FILE* stream, int file_type, int type);
