// A procedural library that reads and writes PLY files. It depends on nothing else in the program.
//
// A file is a header that declares elements and their typed properties, then each element's
// records in turn. A PlyProperty says where a value lies in the caller's own record and as which
// type, and the library converts on the way. Where two elements or properties share a name, the
// name means the first.
//
// Errors. The opening functions return null. Other errors, unless noted, print a line on standard
// error and end the process: with status 1 for a failed write or binary read, else with 255. No
// file, whatever it holds, makes the reader leave its bounds or allocate out of proportion to it.
//
// Memory. Everything comes from malloc, and what the caller is handed goes back with free.
//   - ply_close releases the PlyFile with its elements, properties, comments and obj_info.
//   - The caller frees name arrays and descriptions (each name, each description, the array), and
//     the list arrays and extra records that ply_get_element stores.
//   - Extra data (PlyExtraPropertySet, PlyExtraElementList and all that they point to) outlives
//     the file, since it exists to be written to another. It is the caller's, block by block.
#pragma once

#include <cstdio>
#include <string>

/// The type of a value. The sized names behave like the plain ones and differ only in the header.
enum PlyType : int {
  PLY_INVALID,
  PLY_CHAR,
  PLY_SHORT,
  PLY_INT,
  PLY_UCHAR,
  PLY_USHORT,
  PLY_UINT,
  PLY_FLOAT,
  PLY_DOUBLE,
  PLY_INT8,
  PLY_UINT8,
  PLY_INT16,
  PLY_UINT16,
  PLY_INT32,
  PLY_UINT32,
  PLY_FLOAT32,
  PLY_FLOAT64,
};

enum PlyFileType : int {
  PLY_FILE_ASCII = 1,
  PLY_FILE_BINARY_BIG_ENDIAN = 2,
  PLY_FILE_BINARY_LITTLE_ENDIAN = 3,
  /// Only for opening a file to write: whichever of the two above is the host's.
  PLY_FILE_BINARY_NATIVE = 4,
};

struct PlyProperty {
  const char* name = nullptr;
  /// The type in the file and in memory; for a list, that of its items.
  int stored_type = PLY_INVALID;
  int memory_type = PLY_INVALID;
  /// Where the record holds the value; for a list, the pointer to its items.
  int offset = 0;
  int list_flag = 0;
  /// The same three for the length of a list.
  int count_stored_type = PLY_INVALID;
  int count_memory_type = PLY_INVALID;
  int count_offset = 0;
};

struct PlyElement {
  char* name = nullptr;
  int instance_count = 0;
  int property_count = 0;
  PlyProperty** properties = nullptr;
  /// Per property: 1 if it lives in the caller's record, 0 if in the extra record or nowhere.
  char* store_flags = nullptr;
  /// Where the caller's record points to the extra record; -1 when there is none.
  int extra_offset = -1;
  int extra_size = 0;
};

/// The layout of an element's extra record, which holds the properties nobody asked for.
struct PlyExtraPropertySet {
  char* element_name = nullptr;
  int record_size = 0;
  int property_count = 0;
  PlyProperty** properties = nullptr;
};

/// Stands in for the caller's record when a whole element is extra.
struct PlyExtraRecord {
  void* extra_data = nullptr;
};

struct PlyExtraElement {
  char* element_name = nullptr;
  int instance_count = 0;
  /// One per instance; null for an element without properties, whose instances hold nothing.
  PlyExtraRecord** records = nullptr;
  PlyExtraPropertySet* property_set = nullptr;
};

struct PlyExtraElementList {
  int element_count = 0;
  PlyExtraElement* elements = nullptr;
};

struct PlyFile {
  std::FILE* stream = nullptr;
  int file_type = 0;
  float version = 0;
  int element_count = 0;
  PlyElement** elements = nullptr;
  int comment_count = 0;
  char** comments = nullptr;
  int obj_info_count = 0;
  char** obj_info = nullptr;
  /// The element whose records are being written or read.
  PlyElement* current_element = nullptr;
  PlyExtraElementList* extra_elements = nullptr;
};

/// The file that the two ply_open functions mean by `name`: ".ply" is added unless it ends so.
std::string ply_file_name(const char* name);

/// Closes the stream and releases the file. Data that cannot be flushed is a failed write.
void ply_close(PlyFile* file);

// ---- Writing. Describe the elements and add the comments, complete the header, then write
// instance_count records of each element in header order. The order and counts are not checked.

/// Null, with the reason in errno, when the file cannot be created.
PlyFile* ply_open_for_writing(const char* name, int element_count, const char* const* element_names,
                              int file_type, float* version);
/// The same on an open stream, which the file takes over. Null for a null stream.
PlyFile* ply_write(std::FILE* stream, int element_count, const char* const* element_names,
                   int file_type);

void ply_element_count(PlyFile* file, const char* element_name, int count);
/// Sets the instance count and replaces the element's properties.
void ply_describe_element(PlyFile* file, const char* element_name, int count, int property_count,
                          const PlyProperty* properties);
/// Appends a property. An unknown element gets a message and no more.
void ply_describe_property(PlyFile* file, const char* element_name, const PlyProperty* property);
/// Appends the set's properties, to be found through the pointer at `offset` in each record. An
/// unknown element gets a message and no more.
void ply_describe_other_properties(PlyFile* file, const PlyExtraPropertySet* set, int offset);
/// Appends the list's elements, whose names must be new to the file. The list may be null, and
/// must last until ply_put_other_elements.
void ply_describe_other_elements(PlyFile* file, PlyExtraElementList* list);

/// Line breaks in the text are written as blanks.
void ply_put_comment(PlyFile* file, const char* text);
void ply_put_obj_info(PlyFile* file, const char* text);
void ply_header_complete(PlyFile* file);

void ply_put_element_setup(PlyFile* file, const char* element_name);
/// Writes one record of the current element. A list length that is negative or does not fit its
/// stored type is an error. A float that is written as an int saturates and NaN gives 0; the
/// other integer types keep the low bits of a value that is too large for them.
void ply_put_element(PlyFile* file, const void* record);
void ply_put_other_elements(PlyFile* file);

// ---- Reading. For each element in header order, ask for properties and then read its records.

/// Null, with the outputs unchanged, when the file cannot be opened or its header is refused.
PlyFile* ply_open_for_reading(const char* name, int* element_count, char*** element_names,
                              int* file_type, float* version);
/// Reads the header from an open stream, which the file takes over. Returns null, and leaves the
/// stream to the caller, when the header does not begin with "ply", lacks a valid format line, or
/// has a malformed element or property line. An unknown type name fails only once it is read.
PlyFile* ply_read(std::FILE* stream, int* element_count, char*** element_names);

/// Copies of the element's properties; null, with the outputs unchanged, for an unknown element.
PlyProperty** ply_get_element_description(PlyFile* file, const char* element_name,
                                          int* instance_count, int* property_count);
/// Makes the element current and asks for properties by name. One that the element lacks, or has
/// as a list where a scalar is asked for or the reverse, gets a warning and is never stored.
void ply_get_element_setup(PlyFile* file, const char* element_name, int request_count,
                           const PlyProperty* requests);
void ply_get_property(PlyFile* file, const char* element_name, const PlyProperty* request);
/// Makes the element current and keeps the properties not asked for so far in an extra record,
/// whose pointer goes to `offset` in the caller's record. If there are none, nothing goes there.
/// An unknown element gets a message and null.
PlyExtraPropertySet* ply_get_other_properties(PlyFile* file, const char* element_name, int offset);

/// Reads the next record of the current element. An empty list is stored as null. A list length
/// that is negative or does not fit its memory type is an error, and so is missing data.
void ply_get_element(PlyFile* file, void* record);
/// Reads `instance_count` records of the element that is next in the body, whole, as extra data.
/// Returns the file's one list of extra elements.
PlyExtraElementList* ply_get_other_element(PlyFile* file, const char* element_name,
                                           int instance_count);
/// Does nothing: the list stays valid.
void ply_free_other_elements(PlyExtraElementList* list);

/// The file's own texts, valid until ply_close.
char** ply_get_comments(PlyFile* file, int* count);
char** ply_get_obj_info(PlyFile* file, int* count);
/// Does nothing for a null file.
void ply_get_info(const PlyFile* file, float* version, int* file_type);
