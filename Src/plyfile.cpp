// The core of the PLY library: memory, value conversions and the records of a file.

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "plyfile_internal.h"

namespace {

[[noreturn]] void fail_to_allocate(AllocationSite site) {
  ply_fail("Memory allocation bombed on line %d in %s\n", site.line, site.file);
}

// Clamps before it casts, because casting a double that is out of the integer's range is
// undefined. For int, 3e9 gives 2147483647; NaN gives 0.
template <class Integer>
Integer truncate_saturating(double v) {
  using Limits = std::numeric_limits<Integer>;
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(Limits::min())) return Limits::min();
  // The largest 64-bit integer rounds up to 2^63 as a double. Thanks to >=, a value of exactly
  // 2^63 is caught here and does not reach the cast.
  if (v >= static_cast<double>(Limits::max())) return Limits::max();
  return static_cast<Integer>(v);
}

PlyValue load_value(const void* item, int type, const char* caller) {
  return with_type(type, caller, [item]<class T>(T) { return PlyValue::of(load<T>(item)); });
}

void free_strings(char** strings, int count) {
  for (char* string : items(strings, count)) std::free(string);
  std::free(strings);
}

}  // namespace

void ply_fail(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
  std::exit(-1);
}

void ply_fail_io(const char* function) {
  std::fprintf(stderr, "PLY ERROR: %s() failed -- aborting.\n", function);
  std::exit(1);
}

// The block is zeroed. A size of 0 still asks for one byte, so that a null result can only mean
// failure.
void* my_alloc(std::size_t size, int line, const char* file) {
  void* block = std::calloc(std::max<std::size_t>(size, 1), 1);
  if (!block) fail_to_allocate({line, file});
  return block;
}

void* my_realloc(void* block, std::size_t count, std::size_t size, AllocationSite site) {
  // Dividing finds a product that would overflow before it is computed; a wrapped one would give
  // too small a block.
  if (size != 0 && count > SIZE_MAX / size) fail_to_allocate(site);
  // Bytes beyond the old block are not cleared, unlike those from my_alloc.
  block = std::realloc(block, std::max<std::size_t>(count * size, 1));
  if (!block) fail_to_allocate(site);
  return block;
}

char* copy_string(const char* text, AllocationSite site) {
  const std::size_t size = std::strlen(text) + 1;
  return static_cast<char*>(std::memcpy(my_alloc(size, site.line, site.file), text, size));
}

// Makes room for one more item after `count` items. No capacity is stored: it follows from the
// count, provided that the array has grown one item at a time through here.
void* grow_array(void* array, int count, std::size_t item_size, AllocationSite site) {
  if (count == INT_MAX) fail_to_allocate(site);
  const auto filled = static_cast<std::size_t>(count);
  // The array is full only at 0 or a power of two. At 4 items it grows to 8, and at 5, 6 and 7 it
  // is returned as it is.
  if (filled != 0 && !std::has_single_bit(filled)) return array;
  return my_realloc(array, std::max<std::size_t>(2 * filled, 1), item_size, site);
}

void get_native_binary_type() {
  native_binary_type = std::endian::native == std::endian::big ? PLY_FILE_BINARY_BIG_ENDIAN
                                                               : PLY_FILE_BINARY_LITTLE_ENDIAN;
}

void check_types() {
  for (int type = PLY_CHAR; type <= PLY_DOUBLE; ++type) {
    const int size = with_type(type, "check_types", [](auto zero) -> int { return sizeof zero; });
    if (size == ply_type_size[type]) continue;
    std::fputs("ply: Type sizes do not match built-in types\nply: Exiting...\n", stderr);
    std::exit(1);
  }
  types_checked = true;
}

// The unsigned form goes through 64 bits to keep values above the range of int: 3e9 stays
// 3000000000 there, while the int form stops at 2147483647. A value of -1 wraps to 4294967295.
PlyValue::PlyValue(double v)
    : int_form(truncate_saturating<int>(v)),
      unsigned_form(static_cast<unsigned>(truncate_saturating<std::int64_t>(v))),
      double_form(v) {}

PlyValue get_stored_item(const void* item, int type) {
  return load_value(item, type, "get_stored_item");
}

double get_item_value(const void* item, int type) {
  return load_value(item, type, "get_item_value").double_form;
}

void store_item(void* item, int type, const PlyValue& value) {
  with_type(type, "store_item", [&]<class T>(T) { store(item, static_cast<T>(value.form<T>())); });
}

// Returns the count as an int if it is not negative and survives conversion to the target type;
// otherwise ends the process. A fraction is cut off first, so 2.7 counts as 2.
int checked_list_count(const PlyValue& count, int target_type, const PlyProperty* property,
                       const char* caller) {
  const PlyValue whole(count.int_form);
  // A bad type code passes here, and fails with its own message when the count is converted.
  const bool fits = !is_type(target_type) || with_type(target_type, caller, [&]<class T>(T) {
    // Converts there and back to see whether anything is lost. A count of 300 becomes 44 in an
    // unsigned char, which differs, so it does not fit.
    return static_cast<double>(static_cast<T>(whole.form<T>())) == whole.double_form;
  });
  if (fits && count.double_form >= 0 && count.double_form <= INT_MAX) return count.int_form;
  ply_fail("%s: bad count %.0f for list '%s'\n", caller, count.double_form, property->name);
}

void swap_bytes(char* bytes, int count) {
  std::reverse(bytes, bytes + count);
}

bool equal_strings(const char* a, const char* b) {
  return std::strcmp(a, b) == 0;
}

PlyElement* find_element(const PlyFile* file, const char* name) {
  for (PlyElement* element : items(file->elements, file->element_count)) {
    if (equal_strings(element->name, name)) return element;
  }
  return nullptr;
}

PlyElement* find_element_or_warn(const PlyFile* file, const char* name, const char* caller) {
  PlyElement* element = find_element(file, name);
  if (!element) std::fprintf(stderr, "%s: can't find element '%s'\n", caller, name);
  return element;
}

PlyElement* require_element(const PlyFile* file, const char* name, const char* caller) {
  PlyElement* element = find_element_or_warn(file, name, caller);
  if (!element) std::exit(-1);
  return element;
}

PlyElement* require_current_element(const PlyFile* file, const char* caller) {
  if (!file->current_element) ply_fail("%s: no element has been set up\n", caller);
  return file->current_element;
}

// Also reports the position through `index`, which must not be null and is -1 when no property has
// the name.
PlyProperty* find_property(const PlyElement* element, const char* name, int* index) {
  for (*index = 0; *index < element->property_count; ++*index) {
    if (equal_strings(element->properties[*index]->name, name)) return element->properties[*index];
  }
  *index = -1;
  return nullptr;
}

void copy_property(PlyProperty* target, const PlyProperty* source) {
  *target = *source;
  // The assignment copied just the pointer. The target needs a name of its own, since
  // free_properties frees each property's name.
  target->name = copy_string(source->name);
}

PlyProperty* new_property(const PlyProperty* source) {
  auto* property = new_record<PlyProperty>();
  copy_property(property, source);
  return property;
}

PlyFile* new_file(std::FILE* stream) {
  // Both checks run for the first file only; -1 marks a byte order not yet determined.
  if (native_binary_type == -1) get_native_binary_type();
  if (!types_checked) check_types();
  auto* file = new_record<PlyFile>();
  file->stream = stream;
  return file;
}

PlyElement* new_element(const char* name, int instance_count) {
  auto* element = new_record<PlyElement>();
  element->name = copy_string(name);
  element->instance_count = instance_count;
  return element;
}

void append_property(PlyElement* element, const PlyProperty* property, bool stored) {
  // The flag is appended under a copy of the count, so that the flag and the property land at the
  // same index and property_count advances once.
  int flag_count = element->property_count;
  append(element->store_flags, flag_count, static_cast<char>(stored));
  append(element->properties, element->property_count, new_property(property));
}

void free_properties(PlyElement* element) {
  for (PlyProperty* property : items(element->properties, element->property_count)) {
    std::free(const_cast<char*>(property->name));
    std::free(property);
  }
  std::free(element->properties);
  std::free(element->store_flags);
  // Leaves an empty element rather than dangling pointers, so it can take new properties or be
  // freed again.
  element->properties = nullptr;
  element->store_flags = nullptr;
  element->property_count = 0;
}

// Frees the records but does not close the stream; ply_close does that first.
void free_file(PlyFile* file) {
  for (PlyElement* element : items(file->elements, file->element_count)) {
    free_properties(element);
    std::free(element->name);
    std::free(element);
  }
  std::free(file->elements);
  free_strings(file->comments, file->comment_count);
  free_strings(file->obj_info, file->obj_info_count);
  std::free(file);
}

// Adds the ending unless it is there: "mesh" and "mesh.ply" both give "mesh.ply". Case matters, so
// "mesh.PLY" becomes "mesh.PLY.ply".
std::string ply_file_name(const char* name) {
  return std::string(name) + (std::string_view(name).ends_with(".ply") ? "" : ".ply");
}

std::FILE* open_stream(const char* name, const char* mode) {
  return std::fopen(ply_file_name(name).c_str(), mode);
}

void ply_close(PlyFile* file) {
  // A short file is all in the stream's buffer, so this is where its writes fail.
  const bool closed = std::fclose(file->stream) == 0;
  // Read now, because the error message below needs it after the file record is gone.
  const bool is_ascii = file->file_type == PLY_FILE_ASCII;
  free_file(file);
  if (!closed) ply_fail_io(is_ascii ? "fprintf" : "fwrite");
}
