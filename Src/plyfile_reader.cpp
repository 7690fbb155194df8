// Nothing here is sized by a count that the file states: arrays grow as their data arrives.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>
#include <memory>

#include "plyfile_internal.h"

namespace {

/// One line of the file, valid until the next is read.
class Line {
 public:
  // The fetch runs in the body, after the default initializers of all three members. Moved into
  // the initializer of words, it would have its count and text reset by the defaults of the
  // members declared later.
  explicit Line(std::FILE* stream) { words.reset(get_words(stream, &word_count, &line_text)); }

  /// False at the end of the file.
  explicit operator bool() const { return words != nullptr; }
  int size() const { return word_count; }
  const char* operator[](int i) const { return words[i]; }
  // A blank line yields an array with no words in it, so the count must be tested before words[0]
  // is read.
  bool starts_with(const char* keyword) const {
    return word_count > 0 && equal_strings(words[0], keyword);
  }

  /// What follows the first word and the blanks around it.
  const char* text_after_keyword() const {
    // This works on the uncut text, so blanks inside a comment survive. The line must have a first
    // word. For "comment  made by hand" it skips 0 blanks and 7 letters, then 2 blanks, and
    // returns "made by hand".
    const char* rest = line_text + std::strspn(line_text, " ") + std::strlen(words[0]);
    return rest + std::strspn(rest, " ");
  }

 private:
  struct Free {
    void operator()(char** array) const { std::free(array); }
  };

  // Owns the array alone. The words themselves point into word_buffer, which must not be freed
  // here.
  std::unique_ptr<char*[], Free> words;
  int word_count = 0;
  char* line_text = nullptr;
};

// The two buffers that every line reuses: one for its text, one that is cut into words.
char* text_buffer = nullptr;
char* word_buffer = nullptr;
// The capacity of each buffer. Both are always resized together, so one length check covers both.
std::size_t buffer_size = 0;

// The first call gives 2 * 2048 = 4096 bytes, the next 8192, and so on. Passing count and size
// separately leaves the multiplication to my_realloc.
void grow_line_buffers() {
  const std::size_t half = std::max<std::size_t>(buffer_size, 2048);
  text_buffer = static_cast<char*>(my_realloc(text_buffer, 2, half, AllocationSite::here()));
  word_buffer = static_cast<char*>(my_realloc(word_buffer, 2, half, AllocationSite::here()));
  buffer_size = 2 * half;
}

/// Fills both buffers with the next line, its separators made blanks. False if there is none.
bool read_line(std::FILE* stream) {
  // An end of file met here means there is no line, while one met after some text closes a last
  // line that lacks its newline. The value stays an int so that EOF differs from the byte 0xFF.
  int c = std::getc(stream);
  if (c == EOF) return false;
  for (std::size_t length = 0;; ++length, c = std::getc(stream)) {
    // Checked before every write, the closing zero included, so a line that exactly fills the
    // buffer still gets its terminator.
    if (length == buffer_size) grow_line_buffers();
    const bool at_end = c == '\n' || c == EOF;
    // A zero byte inside a line would otherwise look like its end and hide the rest from the word
    // splitter.
    const bool is_blank = c == '\t' || c == '\r' || c == '\0';
    text_buffer[length] = word_buffer[length] = static_cast<char>(at_end ? 0 : is_blank ? ' ' : c);
    // After a read error the text may be cut short, so it is reported as no line at all.
    if (at_end) return !std::ferror(stream);
  }
}

// ---- The header. The handlers that can meet a malformed line return false for it.

bool set_format(PlyFile* file, const Line& line) {
  if (line.size() != 3) return false;
  // Starts at 1 because format_names[0] is null. "format ascii 1.0" gives file_type 1 and version
  // 1.0.
  for (int type = PLY_FILE_ASCII; type <= PLY_FILE_BINARY_LITTLE_ENDIAN; ++type) {
    if (!equal_strings(line[1], format_names[type])) continue;
    file->file_type = type;
    file->version = static_cast<float>(std::strtod(line[2], nullptr));
    return true;
  }
  return false;
}

bool add_element(PlyFile* file, const Line& line) {
  if (line.size() < 3) return false;
  char* end = nullptr;
  const long long count = std::strtoll(line[2], &end, 10);
  // Trailing characters such as "12x" are refused. A number too large for long long comes back as
  // its maximum, so the INT_MAX test catches that too.
  if (*end != '\0' || count < 0 || count > INT_MAX) return false;
  append(file->elements, file->element_count, new_element(line[1], static_cast<int>(count)));
  return true;
}

// A property belongs to the element declared last, so one must exist. In "property list uchar int
// idx" the length type is word 2, the item type word 3 and the name word 4; in "property float x"
// the type is word 1 and the name word 2.
bool add_property(PlyFile* file, const Line& line) {
  const bool is_list = line.size() > 1 && equal_strings(line[1], "list");
  const int name_at = is_list ? 4 : 2;
  if (file->element_count == 0 || line.size() <= name_at) return false;
  const PlyProperty property = {
      .name = line[name_at],
      .stored_type = get_prop_type(line[name_at - 1]),
      .list_flag = is_list,
      .count_stored_type = is_list ? get_prop_type(line[2]) : PLY_INVALID,
  };
  // Marked as not stored: until request_property sets its flag, the property counts as one nobody
  // asked for.
  append_property(file->elements[file->element_count - 1], &property, false);
  return true;
}

void add_comment(PlyFile* file, const Line& line) {
  append(file->comments, file->comment_count, copy_string(line.text_after_keyword()));
}

void add_obj_info(PlyFile* file, const Line& line) {
  append(file->obj_info, file->obj_info_count, copy_string(line.text_after_keyword()));
}

// Blank lines and unknown keywords are accepted and skipped; only format, element and property
// lines can refuse the header.
bool handle_header_line(PlyFile* file, const Line& line) {
  if (line.starts_with("format")) return set_format(file, line);
  if (line.starts_with("element")) return add_element(file, line);
  if (line.starts_with("property")) return add_property(file, line);
  if (line.starts_with("comment")) add_comment(file, line);
  if (line.starts_with("obj_info")) add_obj_info(file, line);
  return true;
}

bool read_header(PlyFile* file) {
  if (!Line(file->stream).starts_with("ply")) return false;
  // Each line is consumed exactly up to its newline, so after end_header the stream stands on the
  // first byte of the body, which a binary body depends on.
  while (const Line line{file->stream}) {
    if (line.starts_with("end_header")) break;
    if (!handle_header_line(file, line)) return false;
  }
  // file_type is still 0 if no format line was seen. The loop ends alike at the end of the file
  // and on a read error, so ferror has to tell them apart.
  return file->file_type != 0 && !std::ferror(file->stream);
}

// ---- Requests and extra records

void request_property(PlyElement* element, const PlyProperty& request) {
  int index = -1;
  PlyProperty* property = find_property(element, request.name, &index);
  // A list stores a pointer and a scalar a number; neither may land where the other is expected.
  if (!property || !property->list_flag != !request.list_flag) {
    std::fprintf(stderr, "Warning:  Can't find property '%s' in element '%s'\n", request.name,
                 element->name);
    // The property keeps its flag, so its values are still consumed from the body and the ones
    // after it stay in step.
    return;
  }
  // Only the memory side is taken from the request. The stored types come from the header and must
  // stay, since they decide how the body is decoded. A repeated request overrides the earlier one.
  property->memory_type = request.memory_type;
  property->offset = request.offset;
  property->count_memory_type = request.count_memory_type;
  property->count_offset = request.count_offset;
  element->store_flags[index] = 1;
}

/// Lays the extra record out with its largest fields first, so that each is aligned without gaps.
void setup_other_props(PlyElement* element) {
  int size = 0;
  // With 8-byte pointers, an element of uchar a, a list of int with a uchar length, and float b is
  // laid out as list pointer at 0, b at 8, a at 12, list length at 13, so size is 14. An unknown
  // type has size 0, matches no pass and gets no room.
  for (const int pass_size : {8, 4, 2, 1}) {
    const auto place = [&](int& offset, int field_size) {
      if (field_size != pass_size) return;
      if (size > INT_MAX - field_size) ply_fail("setup_other_props: record too large\n");
      offset = size;
      size += field_size;
    };
    for (int i = 0; i < element->property_count; ++i) {
      if (element->store_flags[i]) continue;
      PlyProperty* p = element->properties[i];
      // Extra values keep their file type in memory, so nothing is lost when they are written
      // again.
      p->memory_type = p->stored_type;
      p->count_memory_type = p->count_stored_type;
      place(p->offset, p->list_flag ? int{sizeof(void*)} : size_of_type(p->stored_type));
      if (p->list_flag) place(p->count_offset, size_of_type(p->count_stored_type));
    }
  }
  element->extra_size = size;
}

// ---- Records. next(type) yields the next value of the body; a null target keeps nothing.

template <class Next>
void read_list(const PlyProperty* list, char* target, Next next) {
  // Without a target the memory type of the length was never requested and may be invalid, so the
  // length is checked against int instead.
  const int count =
      checked_list_count(next(list->count_stored_type), target ? list->count_memory_type : PLY_INT,
                         list, "ply_get_element");
  if (!target) {
    // Unwanted items must still be read, or the next property would start in the middle of this
    // list.
    for (int i = 0; i < count; ++i) next(list->stored_type);
    return;
  }
  store_item(target + list->count_offset, list->count_memory_type, PlyValue(count));
  const std::size_t item_size = size_of_type(list->memory_type);
  char* array = nullptr;
  for (int i = 0; i < count; ++i) {
    const PlyValue value = next(list->stored_type);
    // Growing only after the item was read ties memory to real data: a short file that claims a
    // billion items fails in next long before much is allocated. With no items the array stays
    // null.
    array = static_cast<char*>(grow_array(array, i, item_size));
    store_item(array + i * item_size, list->memory_type, value);
  }
  store(target + list->offset, array);
}

template <class Next>
void read_record(const PlyElement* element, char* record, Next next) {
  char* extra = nullptr;
  // Each record gets an extra block of its own, and its pointer is stored before any value is
  // read.
  if (element->extra_offset != -1) {
    extra = static_cast<char*>(my_alloc(element->extra_size, __LINE__, __FILE__));
    store(record + element->extra_offset, extra);
  }
  for (int i = 0; i < element->property_count; ++i) {
    const PlyProperty* property = element->properties[i];
    // The target is null when the property was not requested and there is no extra record. The
    // value is then read and dropped.
    char* target = element->store_flags[i] ? record : extra;
    if (property->list_flag) {
      // next is passed by value, so any position it keeps must be captured by reference, as
      // ascii_get_element does with its word counter.
      read_list(property, target, next);
    } else if (const PlyValue value = next(property->stored_type); target) {
      store_item(target + property->offset, property->memory_type, value);
    }
  }
}

void ascii_get_element(PlyFile* file, char* record) {
  const Line line(file->stream);
  // One record takes one line, even when its element has no properties. Words left over at the end
  // of the line are ignored.
  if (!line) ply_fail("ply_get_element: unexpected end of file\n");
  int used = 0;
  read_record(file->current_element, record, [&](int type) {
    if (used == line.size()) {
      ply_fail("ply_get_element: too few values for element '%s'\n", file->current_element->name);
    }
    return get_ascii_item(line[used++], type);
  });
}

void binary_get_element(PlyFile* file, char* record) {
  read_record(file->current_element, record,
              [file](int type) { return get_binary_item(file->stream, file->file_type, type); });
}

void read_extra_records(PlyFile* file, PlyExtraElement* extra) {
  if (extra->property_set->property_count == 0) {
    // Such instances take no room in a binary body, so nothing there would bound their number.
    if (file->file_type != PLY_FILE_ASCII) return;
    PlyExtraRecord unused;
    // Each instance still occupies a line of text that must be passed over. Nothing is stored in
    // unused, because extra_offset is -1 for an element without properties.
    for (int i = 0; i < extra->instance_count; ++i) ply_get_element(file, &unused);
    return;
  }
  // append advances count, so the loop has no step of its own. The array may move as it grows, but
  // the records are separate blocks and stay put.
  for (int count = 0; count < extra->instance_count;) {
    append(extra->records, count, new_record<PlyExtraRecord>());
    ply_get_element(file, extra->records[count - 1]);
  }
}

}  // namespace

char** get_words(std::FILE* stream, int* word_count, char** text) {
  *word_count = 0;
  *text = nullptr;
  if (!read_line(stream)) return nullptr;
  *text = text_buffer;
  // Allocated up front so that a blank line returns an array with no words, while null is kept for
  // the end of the file.
  auto* words = static_cast<char**>(grow_array(nullptr, 0, sizeof(char*)));
  // Blanks become terminators in place, and a word starts at a letter that follows one or opens
  // the buffer. In " 12 ab" the words start at positions 1 and 4. The loop does not stop at its
  // own cuts, since it has already stepped past them.
  for (char* c = word_buffer; *c != '\0'; ++c) {
    if (*c == ' ') {
      *c = '\0';
    } else if (c == word_buffer || c[-1] == '\0') {
      append(words, *word_count, c);
    }
  }
  return words;
}

int get_prop_type(const char* name) {
  for (int type = PLY_CHAR; type <= PLY_FLOAT64; ++type) {
    if (equal_strings(name, type_names[type])) return type;
  }
  return PLY_INVALID;
}

// Integers are clamped to 32 bits here and not narrowed to the stored type. "5000000000" gives
// 2147483647 as an int and 4294967295 as a uint, "-1" as a uint wraps to 4294967295, and "300" as
// a uchar stays 300 until it is stored. "3.7" read as an int gives 3.
PlyValue get_ascii_item(const char* word, int type) {
  return with_type(type, "get_ascii_item", [word]<class T>(T) {
    if constexpr (std::is_floating_point_v<T>) {
      return PlyValue(std::strtod(word, nullptr));
    } else {
      using Wide = std::conditional_t<std::is_same_v<T, std::uint32_t>, unsigned, int>;
      constexpr long long most = std::numeric_limits<Wide>::max();
      const long long value = std::strtoll(word, nullptr, 10);
      return PlyValue(static_cast<Wide>(std::clamp<long long>(value, INT_MIN, most)));
    }
  });
}

PlyValue get_binary_item(std::FILE* stream, int file_type, int type) {
  return with_type(type, "get_binary_item", [&]<class T>(T) {
    std::array<char, sizeof(T)> bytes{};
    if (std::fread(bytes.data(), sizeof(T), 1, stream) != 1) ply_fail_io("fread");
    // Bytes are reversed only when the file's order is not the host's. On a little-endian host the
    // big-endian bytes 00 00 01 02 are turned round and load as 258.
    if (file_type != native_binary_type) swap_bytes(bytes.data(), sizeof(T));
    return PlyValue::of(load<T>(bytes.data()));
  });
}

PlyFile* ply_open_for_reading(const char* name, int* element_count, char*** element_names,
                              int* file_type, float* version) {
  std::FILE* stream = open_stream(name, "rb");
  PlyFile* file = ply_read(stream, element_count, element_names);
  // A refused header leaves the stream with the caller of ply_read, which is this function, so it
  // must be closed here.
  if (stream && !file) std::fclose(stream);
  ply_get_info(file, version, file_type);
  return file;
}

PlyFile* ply_read(std::FILE* stream, int* element_count, char*** element_names) {
  if (!stream) return nullptr;
  PlyFile* file = new_file(stream);
  if (!read_header(file)) {
    free_file(file);
    return nullptr;
  }
  *element_count = 0;
  *element_names = nullptr;
  // The outputs are touched only once the header is accepted. The names are copies, so they
  // outlive the file.
  for (const PlyElement* element : items(file->elements, file->element_count)) {
    append(*element_names, *element_count, copy_string(element->name));
  }
  return file;
}

PlyProperty** ply_get_element_description(PlyFile* file, const char* element_name,
                                          int* instance_count, int* property_count) {
  const PlyElement* element = find_element(file, element_name);
  if (!element) return nullptr;
  *instance_count = element->instance_count;
  *property_count = 0;
  // Never null, so an element without properties can be told from an unknown one.
  auto* copies = static_cast<PlyProperty**>(grow_array(nullptr, 0, sizeof(PlyProperty*)));
  for (const PlyProperty* property : items(element->properties, element->property_count)) {
    append(copies, *property_count, new_property(property));
  }
  return copies;
}

void ply_get_element_setup(PlyFile* file, const char* element_name, int request_count,
                           const PlyProperty* requests) {
  file->current_element = require_element(file, element_name, "ply_get_element_setup");
  // Flags from earlier calls are not cleared, so these requests add to them.
  for (const PlyProperty& request : items(requests, request_count)) {
    request_property(file->current_element, request);
  }
}

void ply_get_property(PlyFile* file, const char* element_name, const PlyProperty* request) {
  file->current_element = require_element(file, element_name, "ply_get_property");
  request_property(file->current_element, *request);
}

PlyExtraPropertySet* ply_get_other_properties(PlyFile* file, const char* element_name, int offset) {
  PlyElement* element = find_element(file, element_name);
  if (!element) {
    std::fprintf(stderr, "ply_get_other_properties: Can't find element '%s'\n", element_name);
    return nullptr;
  }
  file->current_element = element;
  // The layout depends on the flags as they are now, so it must come after the requests and before
  // the copies below, which carry the new offsets and memory types.
  setup_other_props(element);

  auto* set = new_record<PlyExtraPropertySet>();
  set->element_name = copy_string(element_name);
  set->record_size = element->extra_size;
  for (int i = 0; i < element->property_count; ++i) {
    if (element->store_flags[i]) continue;
    append(set->properties, set->property_count, new_property(element->properties[i]));
  }
  // With -1, read_record neither allocates an extra record nor writes a pointer into the caller's.
  element->extra_offset = set->property_count > 0 ? offset : -1;
  return set;
}

void ply_get_element(PlyFile* file, void* record) {
  require_current_element(file, "ply_get_element");
  if (file->file_type == PLY_FILE_ASCII) {
    ascii_get_element(file, static_cast<char*>(record));
  } else {
    binary_get_element(file, static_cast<char*>(record));
  }
}

PlyExtraElementList* ply_get_other_element(PlyFile* file, const char* element_name,
                                           int instance_count) {
  PlyElement* element = require_element(file, element_name, "ply_get_other_element");
  if (instance_count < 0) {
    ply_fail("ply_get_other_element: bad count %d for element '%s'\n", instance_count,
             element_name);
  }
  // Earlier requests have offsets into the caller's record, and these records are ours.
  std::fill_n(element->store_flags, element->property_count, 0);

  // Created on first use and shared by later calls, each of which appends one element.
  if (!file->extra_elements) file->extra_elements = new_record<PlyExtraElementList>();
  PlyExtraElementList* list = file->extra_elements;
  const PlyExtraElement extra = {
      .element_name = copy_string(element_name),
      .instance_count = instance_count,
      .property_set =
          ply_get_other_properties(file, element_name, offsetof(PlyExtraRecord, extra_data)),
  };
  append(list->elements, list->element_count, extra);
  // The records must be filled in through the list's own entry, since extra was copied into it.
  // The pointer holds only until the next append, which may move the array.
  read_extra_records(file, &list->elements[list->element_count - 1]);
  return list;
}

void ply_free_other_elements(PlyExtraElementList* /*list*/) {}

char** ply_get_comments(PlyFile* file, int* count) {
  *count = file->comment_count;
  // This is the file's own array, not a copy, and it is null when the header had no comments.
  return file->comments;
}

char** ply_get_obj_info(PlyFile* file, int* count) {
  *count = file->obj_info_count;
  return file->obj_info;
}

void ply_get_info(const PlyFile* file, float* version, int* file_type) {
  // ply_open_for_reading relies on this when it passes on a failed open, which leaves its outputs
  // unchanged.
  if (!file) return;
  *version = file->version;
  *file_type = file->file_type;
}
