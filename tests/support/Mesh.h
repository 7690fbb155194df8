// A finished mesh and its mathematics. Files are parsed here, without the PLY library.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Geometry.h"

struct Mesh {
  std::vector<Point3D<float>> vertices;
  std::vector<std::array<int, 3>> faces;
  /// Of a mesh from a file: everything up to and including "end_header\n", and the rest.
  std::string header;
  std::string body;

  /// Throws unless the file is laid out exactly as the program's output should be.
  static Mesh read(const std::filesystem::path& path);
  static Mesh from(CoredMeshData& data);

  /// The edges that are run more often in one direction than in the other.
  std::vector<std::pair<int, int>> openEdges() const;
  /// V - E + F: 2 for a sphere, 0 for a torus, 1 for a disc.
  int eulerCharacteristic() const;
  /// Positive when the faces point outward.
  double volume() const;
  double rms(double (*distance)(const Point3D<float>&)) const;
};
