/*
 * Loads a PLY file through the library and writes it out again, with whatever it does not
 * interpret kept as extra data. The constructor passes the elements in header order to
 * readElement, which sorts them into vertices, faces or the library's list of other elements.
 * Reading and writing share the property tables and the offsets of the extra pointers, so write
 * finds values where reading stored them. Cleanup depends on the property sets, which tell where
 * extra records hold lists.
 */
#include "support/PlyFiles.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

using Vertex = PlyModel::Vertex;
using Face = PlyModel::Face;

// The offsets are those of three packed floats at the start of Vertex, so position must stay its
// first member.
constexpr std::array<PlyProperty, 3> COORDINATES = {{{"x", PLY_FLOAT, PLY_FLOAT, 0},
                                                     {"y", PLY_FLOAT, PLY_FLOAT, 4},
                                                     {"z", PLY_FLOAT, PLY_FLOAT, 8}}};
// The list length is stored as an unsigned char, which limits a face to 255 indices.
constexpr PlyProperty INDICES = {
    "vertex_indices",     PLY_INT, PLY_INT, offsetof(Face, indices), 1, PLY_UCHAR, PLY_UCHAR,
    offsetof(Face, count)};

void freeProperties(PlyProperty** properties, int count) {
  for (int i = 0; i < count; ++i) {
    std::free(const_cast<char*>(properties[i]->name));
    std::free(properties[i]);
  }
  std::free(properties);
}

// Each list property holds a pointer to its own block at the property's offset, so those blocks go
// before the record. The set is read here and must still exist.
void freeExtraRecord(void* record, const PlyExtraPropertySet* set) {
  for (int i = 0; i < set->property_count; ++i) {
    if (!set->properties[i]->list_flag) continue;
    void* list = nullptr;
    // The record is untyped bytes, so the pointer is copied out rather than read through a cast.
    std::memcpy(&list, static_cast<char*>(record) + set->properties[i]->offset, sizeof list);
    std::free(list);
  }
  std::free(record);
}

void freeElements(PlyExtraElementList* list) {
  if (!list) return;
  for (int e = 0; e < list->element_count; ++e) {
    const PlyExtraElement& element = list->elements[e];
    for (int i = 0; element.records && i < element.instance_count; ++i) {
      freeExtraRecord(element.records[i]->extra_data, element.property_set);
      std::free(element.records[i]);
    }
    std::free(element.records);
    std::free(element.element_name);
    // Freed only after the records, whose lists are located through this set.
    freeExtraPropertySet(element.property_set);
  }
  std::free(list->elements);
  std::free(list);
}

}  // namespace

void freeExtraPropertySet(PlyExtraPropertySet* set) {
  if (!set) return;
  freeProperties(set->properties, set->property_count);
  std::free(set->element_name);
  std::free(set);
}

PlyModel::PlyModel(const std::string& path) {
  int count = 0, fileType = 0;
  char** names = nullptr;
  float version = 0;
  PlyFile* file = ply_open_for_reading(path.c_str(), &count, &names, &fileType, &version);
  isOpen = file != nullptr;
  if (!file) return;
  for (int e = 0; e < count; ++e) {
    readElement(file, names[e]);
    std::free(names[e]);
  }
  std::free(names);

  // The texts are copied into strings while the file is still open; count is reused, as the
  // element loop is done with it.
  char** texts = ply_get_comments(file, &count);
  comments.assign(texts, texts + count);
  texts = ply_get_obj_info(file, &count);
  objInfo.assign(texts, texts + count);
  ply_close(file);
}

void PlyModel::readElement(PlyFile* file, const char* name) {
  int instances = 0, propertyCount = 0;
  PlyProperty** properties = ply_get_element_description(file, name, &instances, &propertyCount);
  freeProperties(properties, propertyCount);

  // The extras pointer doubles as a mark that this element was already read. A second "vertex", or
  // one without properties, therefore goes to the other elements.
  if (propertyCount > 0 && !vertexExtras && std::strcmp(name, "vertex") == 0) {
    ply_get_element_setup(file, name, COORDINATES.size(), COORDINATES.data());
    // Names the slot for the remaining properties, so it has to come before the first record is
    // read.
    vertexExtras = ply_get_other_properties(file, name, offsetof(Vertex, extra));
    for (int i = 0; i < instances; ++i) ply_get_element(file, &vertices.emplace_back());
  } else if (propertyCount > 0 && !faceExtras && std::strcmp(name, "face") == 0) {
    ply_get_property(file, name, &INDICES);
    faceExtras = ply_get_other_properties(file, name, offsetof(Face, extra));
    for (int i = 0; i < instances; ++i) ply_get_element(file, &faces.emplace_back());
  } else {
    otherElements = ply_get_other_element(file, name, instances);
  }
}

// Records go before their sets, since freeExtraRecord reads the offsets from the set. Face indices
// are a block of their own, outside the extra data.
PlyModel::~PlyModel() {
  for (const Vertex& vertex : vertices) freeExtraRecord(vertex.extra, vertexExtras);
  for (const Face& face : faces) {
    freeExtraRecord(face.extra, faceExtras);
    std::free(face.indices);
  }
  freeExtraPropertySet(vertexExtras);
  freeExtraPropertySet(faceExtras);
  freeElements(otherElements);
}

void PlyModel::write(const std::string& path, int fileType) const {
  const std::array names = {"vertex", "face"};
  float version = 0;
  PlyFile* file =
      ply_open_for_writing(path.c_str(), names.size(), names.data(), fileType, &version);
  // The whole header is described before ply_header_complete, and the data then follows in the
  // same order: vertices, faces, other elements.
  ply_describe_element(file, "vertex", static_cast<int>(vertices.size()), COORDINATES.size(),
                       COORDINATES.data());
  ply_describe_other_properties(file, vertexExtras, offsetof(Vertex, extra));
  ply_describe_element(file, "face", static_cast<int>(faces.size()), 1, &INDICES);
  ply_describe_other_properties(file, faceExtras, offsetof(Face, extra));
  ply_describe_other_elements(file, otherElements);
  for (const std::string& text : comments) ply_put_comment(file, text.c_str());
  for (const std::string& text : objInfo) ply_put_obj_info(file, text.c_str());
  ply_header_complete(file);

  ply_put_element_setup(file, "vertex");
  for (const Vertex& vertex : vertices) ply_put_element(file, &vertex);
  ply_put_element_setup(file, "face");
  for (const Face& face : faces) ply_put_element(file, &face);
  ply_put_other_elements(file);
  ply_close(file);
}
