// A caller of the PLY library that asks for a triangle mesh and carries everything else along.
#pragma once

#include <string>
#include <vector>

#include "Geometry.h"
#include "plyfile.h"

/// Frees a set, which may be null, with all that it points to.
void freeExtraPropertySet(PlyExtraPropertySet* set);

/// A whole file in memory. "vertex" and "face" are read into records; all else is extra data.
class PlyModel {
 public:
  struct Vertex {
    Point3D<float> position;
    void* extra = nullptr;
  };
  struct Face {
    unsigned char count = 0;
    int* indices = nullptr;
    void* extra = nullptr;
  };

  /// False if the library refused the header.
  bool isOpen = false;
  std::vector<Vertex> vertices;
  std::vector<Face> faces;
  std::vector<std::string> comments;
  std::vector<std::string> objInfo;

  explicit PlyModel(const std::string& path);
  PlyModel(const PlyModel&) = delete;
  PlyModel& operator=(const PlyModel&) = delete;
  /// Frees all that the library says is the caller's, so the leak checker holds it to its word.
  ~PlyModel();

  /// For a model that has both "vertex" and "face".
  void write(const std::string& path, int fileType) const;

 private:
  void readElement(PlyFile* file, const char* name);

  PlyExtraPropertySet* vertexExtras = nullptr;
  PlyExtraPropertySet* faceExtras = nullptr;
  PlyExtraElementList* otherElements = nullptr;
};
