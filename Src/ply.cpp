/*
 * Writes a mesh as a PLY file with one vertex and one face element. PlyWriteTriangles opens the
 * file, rewinds the mesh and then keeps to the order of the format: the header with both counts,
 * the vertices, the faces. The two record structs are the memory layout from which the library
 * picks each value, by the offsets in the property tables. Faces refer to vertices by their place
 * in the file, so the order in which the vertices go out fixes how the indices are adjusted.
 */
#include "ply.h"

#include <array>
#include <cstddef>

namespace {

struct PlyVertexRecord {
  float x, y, z;
};

struct PlyFaceRecord {
  unsigned char count;
  int* indices;
};

constexpr std::array elem_names = {"vertex", "face"};

constexpr std::array<PlyProperty, 3> vert_props = {{
    {"x", PLY_FLOAT, PLY_FLOAT, offsetof(PlyVertexRecord, x)},
    {"y", PLY_FLOAT, PLY_FLOAT, offsetof(PlyVertexRecord, y)},
    {"z", PLY_FLOAT, PLY_FLOAT, offsetof(PlyVertexRecord, z)},
}};

constexpr PlyProperty face_props = {
    .name = "vertex_indices",
    .stored_type = PLY_INT,
    .memory_type = PLY_INT,
    .offset = offsetof(PlyFaceRecord, indices),
    .list_flag = 1,
    .count_stored_type = PLY_UCHAR,
    .count_memory_type = PLY_UCHAR,
    .count_offset = offsetof(PlyFaceRecord, count),
};

int inCoreCount(const CoredMeshData* mesh) {
  return static_cast<int>(mesh->inCorePointList.size());
}

void describeElements(PlyFile* file, CoredMeshData* mesh) {
  // The header states the counts before any record is written, so they must match what the mesh's
  // iterators yield later.
  ply_element_count(file, "vertex", inCoreCount(mesh) + mesh->outOfCorePointCount());
  for (const PlyProperty& coordinate : vert_props) {
    ply_describe_property(file, "vertex", &coordinate);
  }
  ply_element_count(file, "face", mesh->triangleCount());
  ply_describe_property(file, "face", &face_props);
}

void writeVertices(PlyFile* file, CoredMeshData* mesh, const Point3D<float>& cubeOrigin,
                   float cubeSize) {
  const auto write = [&](const Point3D<float>& inUnitCube) {
    const Point3D<float> p = inUnitCube * cubeSize + cubeOrigin;
    const PlyVertexRecord record{p.x, p.y, p.z};
    ply_put_element(file, &record);
  };
  ply_put_element_setup(file, "vertex");
  for (const Point3D<float>& p : mesh->inCorePointList) write(p);
  for (Point3D<float> p; mesh->nextOutOfCorePoint(p);) write(p);
}

void writeFaces(PlyFile* file, CoredMeshData* mesh) {
  ply_put_element_setup(file, "face");
  int inCoreFlags = 0;
  for (TriangleIndex triangle{}; mesh->nextTriangle(triangle, inCoreFlags);) {
    for (int k = 0; k < 3; ++k) {
      // Out-of-core points are numbered from 0 on their own but follow the in-core ones in the
      // file. With 100 in-core points, out-of-core index 5 becomes 105.
      if (!(inCoreFlags & CoredMeshData::IN_CORE_FLAG[k])) triangle.indices[k] += inCoreCount(mesh);
    }
    // The record borrows the triangle's own indices, so it has to be written before the next
    // triangle replaces them.
    const PlyFaceRecord record{3, triangle.indices.data()};
    ply_put_element(file, &record);
  }
}

}  // namespace

bool PlyWriteTriangles(const char* fileName, CoredMeshData* mesh, int fileType,
                       const Point3D<float>& cubeOrigin, float cubeSize,
                       const char* const* comments, int commentCount) {
  float version = 0;
  PlyFile* file =
      ply_open_for_writing(fileName, elem_names.size(), elem_names.data(), fileType, &version);
  if (!file) return false;

  mesh->resetIterator();
  describeElements(file, mesh);
  for (int i = 0; i < commentCount; ++i) ply_put_comment(file, comments[i]);
  ply_header_complete(file);
  writeVertices(file, mesh, cubeOrigin, cubeSize);
  writeFaces(file, mesh);
  ply_close(file);
  return true;
}

int PlyDefaultFileType() {
  return PLY_FILE_ASCII;
}
