/*
 * Builds a PLY file in two stages, header and body. The describe and put-comment calls only
 * collect elements, properties and texts in the PlyFile, and ply_header_complete then turns that
 * state into header text, so all of it must be in place before that call. The body follows record
 * by record: ply_put_element_setup picks the element, and ply_put_element walks its properties in
 * declared order, reading each value in its memory type and writing it in its stored type.
 * Elements taken over as a PlyExtraElementList go through the same path by way of
 * ply_put_other_elements.
 */
#include <algorithm>
#include <cstdarg>
#include <cstdlib>

#include "plyfile_internal.h"

namespace {

// A result of zero counts as a failure just as a negative one does, so no caller may format to an
// empty text.
[[gnu::format(printf, 2, 3)]] void write_text(std::FILE* stream, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const int written = std::vfprintf(stream, format, arguments);
  va_end(arguments);
  if (written <= 0) ply_fail_io("fprintf");
}

void write_number(std::FILE* stream, int value) {
  write_text(stream, "%d ", value);
}
void write_number(std::FILE* stream, unsigned value) {
  write_text(stream, "%u ", value);
}
// The space after each number separates the items of an ASCII record. %g keeps six significant
// digits, so 1234567.0 comes out as 1.23457e+06.
void write_number(std::FILE* stream, double value) {
  write_text(stream, "%g ", value);
}

/// A copy of the text that cannot break out of its header line.
char* copy_as_one_line(const char* text) {
  char* copy = copy_string(text);
  const auto is_line_break = [](char c) { return c == '\n' || c == '\r'; };
  // Replacing in place keeps the length, so "a\r\nb" becomes "a", two spaces and "b".
  std::replace_if(copy, copy + std::strlen(copy), is_line_break, ' ');
  return copy;
}

/// Makes room for exactly that many more elements, so `append` cannot grow the list afterwards.
void reserve_other_elements(PlyFile* file, int more) {
  // element_count itself stays as it is; the caller fills the new slots and raises the count one
  // by one.
  const int total = file->element_count + more;
  void* grown = std::realloc(file->elements, static_cast<std::size_t>(total) * sizeof(PlyElement*));
  // With a null list realloc acts as a first allocation, which is what tells the two messages
  // apart.
  if (!grown && !file->elements) {
    ply_fail("Memory allocation failed on line %d in %s\n", __LINE__, __FILE__);
  }
  if (!grown) {
    ply_fail("Memory reallocation failed on line %d in %s\n  tried to reallocate %d->%d\n",
             __LINE__, __FILE__, file->element_count, total);
  }
  file->elements = static_cast<PlyElement**>(grown);
}

// Names the stored types, since those describe the bytes of the body; the memory types concern
// only the caller's records.
void write_declaration(std::FILE* stream, const PlyProperty* property) {
  write_text(stream, "property ");
  if (property->list_flag) {
    write_text(stream, "list ");
    write_scalar_type(stream, property->count_stored_type);
    write_text(stream, " ");
  }
  write_scalar_type(stream, property->stored_type);
  write_text(stream, " %s\n", property->name);
}

void write_item(const PlyFile* file, const PlyValue& value, int type) {
  if (file->file_type == PLY_FILE_ASCII) {
    write_ascii_item(file->stream, value, type);
  } else {
    write_binary_item(file->stream, file->file_type, value, type);
  }
}

// The record holds the count at count_offset and, at offset, a pointer to the items rather than
// the items themselves. The count is written first, so that a reader knows how many items follow.
void write_list(const PlyFile* file, const PlyProperty* list, const char* record) {
  const int count =
      checked_list_count(get_stored_item(record + list->count_offset, list->count_memory_type),
                         list->count_stored_type, list, "ply_put_element");
  write_item(file, PlyValue(count), list->count_stored_type);
  const auto* item = load<const char*>(record + list->offset);
  // The step is the size in memory, which may differ from the size in the file. Three items of a
  // 4-byte memory type are read at 0, 4 and 8 even if each is stored in one byte. With a count of
  // 0 the item pointer is never followed.
  for (int i = 0; i < count; ++i, item += size_of_type(list->memory_type)) {
    write_item(file, get_stored_item(item, list->memory_type), list->stored_type);
  }
}

}  // namespace

void write_scalar_type(std::FILE* stream, int type) {
  // The check has to come first, because the type is then used as an index into type_names.
  if (!is_type(type)) ply_fail("write_scalar_type: bad data code = %d\n", type);
  write_text(stream, "%s", type_names[type]);
}

void write_ascii_item(std::FILE* stream, const PlyValue& value, int type) {
  // The type that form<T>() returns selects the write_number overload, and with it the printf
  // conversion.
  with_type(type, "write_ascii_item", [&]<class T>(T) { write_number(stream, value.form<T>()); });
}

// Takes the raw item instead of a PlyValue and uses one type both to read it and to write it, so
// memory and file type cannot differ here.
void old_write_ascii_item(std::FILE* stream, const void* item, int type) {
  with_type(type, "old_write_ascii_item",
            [&]<class T>(T) { write_ascii_item(stream, PlyValue::of(load<T>(item)), type); });
}

void write_binary_item(std::FILE* stream, int file_type, const PlyValue& value, int type) {
  with_type(type, "write_binary_item", [&]<class T>(T) {
    std::array<char, sizeof(T)> bytes{};
    store(bytes.data(), static_cast<T>(value.form<T>()));
    // The bytes are laid out in the machine's own order first and reversed only for the opposite
    // one. One comparison is enough because ply_write has already replaced PLY_FILE_BINARY_NATIVE
    // by the concrete order.
    if (file_type != native_binary_type) swap_bytes(bytes.data(), sizeof(T));
    if (std::fwrite(bytes.data(), sizeof(T), 1, stream) != 1) ply_fail_io("fwrite");
  });
}

PlyFile* ply_open_for_writing(const char* name, int element_count, const char* const* element_names,
                              int file_type, float* version) {
  PlyFile* file = ply_write(open_stream(name, "wb"), element_count, element_names, file_type);
  // On a null result *version keeps its old value.
  if (file) *version = file->version;
  return file;
}

PlyFile* ply_write(std::FILE* stream, int element_count, const char* const* element_names,
                   int file_type) {
  // Lets ply_open_for_writing pass on the result of open_stream without checking it.
  if (!stream) return nullptr;
  PlyFile* file = new_file(stream);
  file->file_type = file_type == PLY_FILE_BINARY_NATIVE ? native_binary_type : file_type;
  file->version = 1;
  for (const char* name : items(element_names, element_count)) {
    append(file->elements, file->element_count, new_element(name, 0));
  }
  return file;
}

void ply_element_count(PlyFile* file, const char* element_name, int count) {
  require_element(file, element_name, "ply_element_count")->instance_count = count;
}

void ply_describe_element(PlyFile* file, const char* element_name, int count, int property_count,
                          const PlyProperty* properties) {
  PlyElement* element = require_element(file, element_name, "ply_describe_element");
  element->instance_count = count;
  // Describing an element again replaces its properties, whereas ply_describe_property adds to
  // them.
  free_properties(element);
  for (const PlyProperty& property : items(properties, property_count)) {
    append_property(element, &property, true);
  }
}

void ply_describe_property(PlyFile* file, const char* element_name, const PlyProperty* property) {
  PlyElement* element = find_element_or_warn(file, element_name, "ply_describe_property");
  if (element) append_property(element, property, true);
}

void ply_describe_other_properties(PlyFile* file, const PlyExtraPropertySet* set, int offset) {
  PlyElement* element =
      find_element_or_warn(file, set->element_name, "ply_describe_other_properties");
  if (!element) return;
  for (const PlyProperty* property : items(set->properties, set->property_count)) {
    // The false flag makes ply_put_element look for this property in the separate block that the
    // record points to, not in the record itself.
    append_property(element, property, false);
  }
  element->extra_size = set->record_size;
  // An element has a single extra_offset, so all its extra properties must share one block.
  element->extra_offset = offset;
}

void ply_describe_other_elements(PlyFile* file, PlyExtraElementList* list) {
  if (!list) return;
  // Only the pointer is kept, and ply_put_other_elements reads through it, so the list must live
  // until then.
  file->extra_elements = list;
  // If both counts were 0, realloc would be asked for 0 bytes and might return null, which would
  // be taken for a lack of memory.
  if (list->element_count > 0) reserve_other_elements(file, list->element_count);
  for (const PlyExtraElement& extra : items(list->elements, list->element_count)) {
    // Elements are found by name, so a twin's records would be written with the wrong layout.
    if (find_element(file, extra.element_name)) {
      ply_fail("ply_describe_other_elements: element '%s' exists already\n", extra.element_name);
    }
    // Each element is entered before the next name is looked up, so a name that occurs twice
    // within the list is caught too.
    file->elements[file->element_count++] = new_element(extra.element_name, extra.instance_count);
    ply_describe_other_properties(file, extra.property_set, offsetof(PlyExtraRecord, extra_data));
  }
}

void ply_put_comment(PlyFile* file, const char* text) {
  append(file->comments, file->comment_count, copy_as_one_line(text));
}

void ply_put_obj_info(PlyFile* file, const char* text) {
  append(file->obj_info, file->obj_info_count, copy_as_one_line(text));
}

void ply_header_complete(PlyFile* file) {
  // ply_write stores the caller's file type unchecked, and it is about to index format_names.
  if (file->file_type < PLY_FILE_ASCII || file->file_type > PLY_FILE_BINARY_LITTLE_ENDIAN) {
    ply_fail("ply_header_complete: bad file type = %d\n", file->file_type);
  }
  std::FILE* stream = file->stream;
  write_text(stream, "ply\nformat %s 1.0\n", format_names[file->file_type]);
  for (const char* text : items(file->comments, file->comment_count)) {
    write_text(stream, "comment %s\n", text);
  }
  for (const char* text : items(file->obj_info, file->obj_info_count)) {
    write_text(stream, "obj_info %s\n", text);
  }
  // The body carries no names, so the records must follow in this same element order, with exactly
  // instance_count records for each.
  for (const PlyElement* element : items(file->elements, file->element_count)) {
    write_text(stream, "element %s %d\n", element->name, element->instance_count);
    for (const PlyProperty* property : items(element->properties, element->property_count)) {
      write_declaration(stream, property);
    }
  }
  write_text(stream, "end_header\n");
}

void ply_put_element_setup(PlyFile* file, const char* element_name) {
  file->current_element = require_element(file, element_name, "ply_elements_setup");
}

void ply_put_element(PlyFile* file, const void* record) {
  const PlyElement* element = require_current_element(file, "ply_put_element");
  const auto* own = static_cast<const char*>(record);
  for (int i = 0; i < element->property_count; ++i) {
    const PlyProperty* property = element->properties[i];
    // For an extra property the record holds, at extra_offset, the address of another block, and
    // the property's offset counts from the start of that block.
    const char* source =
        element->store_flags[i] ? own : load<const char*>(own + element->extra_offset);
    if (property->list_flag) {
      write_list(file, property, source);
    } else {
      write_item(file, get_stored_item(source + property->offset, property->memory_type),
                 property->stored_type);
    }
  }
  if (file->file_type == PLY_FILE_ASCII) write_text(file->stream, "\n");
}

// These elements stand in the header behind those the file had when the list was described, so
// their records belong after the records of those.
void ply_put_other_elements(PlyFile* file) {
  const PlyExtraElementList* list = file->extra_elements;
  if (!list) return;
  const PlyExtraRecord empty;
  for (const PlyExtraElement& extra : items(list->elements, list->element_count)) {
    ply_put_element_setup(file, extra.element_name);
    for (int i = 0; i < extra.instance_count; ++i) {
      // Without a record array the empty record stands in for each instance, so an ASCII file
      // still gets one line per instance.
      ply_put_element(file, extra.records ? extra.records[i] : &empty);
    }
  }
}
