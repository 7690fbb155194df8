/*
 * Loads a mesh from a binary PLY file or from CoredMeshData and measures its topology and shape.
 * Reading compares the body's length with the counts in the header before it copies anything.
 * openEdges and eulerCharacteristic both rest on edgeBalances, which has one entry per undirected
 * edge.
 */
#include "support/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

#include "support/Files.h"

namespace {

void require(bool condition, const char* what) {
  if (!condition) throw std::runtime_error(what);
}

std::size_t declaredCount(const std::string& header, const std::string& element) {
  // The line break and the trailing blank make the name match only as a whole word at the start of
  // a line.
  const std::string line = "\nelement " + element + " ";
  const std::size_t at = header.find(line);
  require(at != std::string::npos, "an element is missing");
  return std::stoul(header.substr(at + line.size()));
}

/// Per edge, the sides that run it upwards minus those that run it downwards.
std::map<std::pair<int, int>, int> edgeBalances(const Mesh& mesh) {
  std::map<std::pair<int, int>, int> balances;
  for (const auto& face : mesh.faces) {
    for (int k = 0; k < 3; ++k) {
      const int from = face[k];
      const int to = face[(k + 1) % 3];
      // Sorting the ends gives both directions the same key. Two faces that run an edge in
      // opposite directions cancel to 0, and a border edge is left with 1 or -1.
      balances[std::minmax(from, to)] += from < to ? 1 : -1;
    }
  }
  return balances;
}

}  // namespace

Mesh Mesh::read(const std::filesystem::path& path) {
  const std::string content = readFile(path);
  const std::string lastLine = "\nend_header\n";
  const std::size_t at = content.find(lastLine);
  require(at != std::string::npos, "the header does not end");

  Mesh mesh;
  mesh.header = content.substr(0, at + lastLine.size());
  mesh.body = content.substr(mesh.header.size());
  mesh.vertices.resize(declaredCount(mesh.header, "vertex"));
  mesh.faces.resize(declaredCount(mesh.header, "face"));
  // A vertex is three 4-byte floats, and a face is a count byte with three 4-byte indices. Four
  // vertices and four faces take 48 + 52 = 100 bytes.
  require(mesh.body.size() == 12 * mesh.vertices.size() + 13 * mesh.faces.size(),
          "the body is not as long as the header says");

  const char* next = mesh.body.data();
  // The exchange hands memcpy the old pointer while moving next on by 12 bytes.
  for (auto& vertex : mesh.vertices) std::memcpy(&vertex, std::exchange(next, next + 12), 12);
  for (auto& face : mesh.faces) {
    require(*next++ == 3, "a face is no triangle");
    std::memcpy(face.data(), std::exchange(next, next + 12), 12);
    for (const int v : face) require(0 <= v && v < std::ssize(mesh.vertices), "a bad index");
  }
  return mesh;
}

Mesh Mesh::from(CoredMeshData& data) {
  Mesh mesh;
  mesh.vertices = data.inCorePointList;
  const int inCoreCount = static_cast<int>(mesh.vertices.size());
  data.resetIterator();
  for (Point3D<float> p; data.nextOutOfCorePoint(p);) mesh.vertices.push_back(p);
  int flags = 0;
  for (TriangleIndex t{}; data.nextTriangle(t, flags);) {
    // Points in core come first in vertices, so the index of any other point is shifted by their
    // number. Bit k marks corner k as in core: with flags 5, only corner 1 is shifted.
    for (int k = 0; k < 3; ++k) t.indices[k] += flags >> k & 1 ? 0 : inCoreCount;
    mesh.faces.push_back(t.indices);
  }
  return mesh;
}

std::vector<std::pair<int, int>> Mesh::openEdges() const {
  std::vector<std::pair<int, int>> open;
  for (const auto& [edge, balance] : edgeBalances(*this)) {
    if (balance != 0) open.push_back(edge);
  }
  return open;
}

int Mesh::eulerCharacteristic() const {
  // Edges with a balance of 0 keep their entry in the map, so every edge is counted once.
  return static_cast<int>(std::ssize(vertices) - std::ssize(edgeBalances(*this)) +
                          std::ssize(faces));
}

double Mesh::volume() const {
  double sum = 0;
  for (const auto& [a, b, c] : faces) {
    Point3D<float> normal;
    CrossProduct(vertices[b] - vertices[a], vertices[c] - vertices[a], normal);
    // This adds six times the signed volume of the tetrahedron between the face and the origin.
    // Over a closed mesh the parts outside cancel, wherever the origin lies.
    for (int axis = 0; axis < 3; ++axis) sum += double{vertices[a][axis]} * normal[axis];
  }
  return sum / 6;
}

double Mesh::rms(double (*distance)(const Point3D<float>&)) const {
  double sum = 0;
  for (const Point3D<float>& p : vertices) sum += std::pow(distance(p), 2);
  return std::sqrt(sum / static_cast<double>(vertices.size()));
}
