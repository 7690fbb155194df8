/*
 * Stores a mesh in vectors, and refines the triangulation of a polygon by flipping edges. The mesh
 * keeps a corner's kind in the sign of its index, which addTriangle sets and nextTriangle undoes.
 * In a triangulation, addTriangle builds the edge and triangle records, and flipMinimize rewrites
 * them in place, so their indices stay valid. The records and edgeByKey refer to one another by
 * index and have to change together.
 */
#include "Geometry.h"

#include <algorithm>
#include <cstdio>

void CoredVectorMeshData::resetIterator() {
  outOfCoreCursor = triangleCursor = 0;
}

int CoredVectorMeshData::addOutOfCorePoint(const Point3D<float>& p) {
  outOfCorePointList.push_back(p);
  return outOfCorePointCount() - 1;
}

int CoredVectorMeshData::addTriangle(const TriangleIndex& t, int inCoreFlags) {
  TriangleIndex& stored = triangleList.emplace_back(t);
  for (int k = 0; k < 3; ++k) {
    // The complement is negative even for index 0: 0 becomes -1 and 5 becomes -6.
    if (!(inCoreFlags & IN_CORE_FLAG[k])) stored.indices[k] = ~stored.indices[k];
  }
  return triangleCount() - 1;
}

bool CoredVectorMeshData::nextOutOfCorePoint(Point3D<float>& p) {
  if (outOfCoreCursor >= outOfCorePointCount()) return false;
  p = outOfCorePointList[outOfCoreCursor++];
  return true;
}

bool CoredVectorMeshData::nextTriangle(TriangleIndex& t, int& inCoreFlags) {
  inCoreFlags = 0;
  if (triangleCursor >= triangleCount()) return false;
  t = triangleList[triangleCursor++];
  for (int k = 0; k < 3; ++k) {
    if (t.indices[k] >= 0) {
      inCoreFlags |= IN_CORE_FLAG[k];
    } else {
      t.indices[k] = ~t.indices[k];
    }
  }
  return true;
}

int CoredVectorMeshData::outOfCorePointCount() {
  return static_cast<int>(outOfCorePointList.size());
}

int CoredVectorMeshData::triangleCount() {
  return static_cast<int>(triangleList.size());
}

namespace {

/// The first place in `p` that holds a vertex which `q` lacks, or 3.
int firstUnshared(const std::array<int, 3>& p, const std::array<int, 3>& q) {
  int k = 0;
  while (k < 3 && std::find(q.begin(), q.end(), p[k]) != q.end()) ++k;
  return k;
}

}  // namespace

template <class Real>
std::int64_t Triangulation<Real>::EdgeIndex(int a, int b) {
  // The smaller index fills the low 32 bits, so (7, 2) and (2, 7) share a key. Indices must not be
  // negative, or their sign bits would spill into the high half.
  return std::int64_t{std::min(a, b)} | std::int64_t{std::max(a, b)} << 32;
}

template <class Real>
int Triangulation<Real>::addTriangle(int a, int b, int c) {
  const int t = static_cast<int>(triangleRecords.size());
  triangleRecords.emplace_back();
  const Corners corners = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    const int from = corners[k];
    const int to = corners[(k + 1) % 3];
    const auto [entry, isNew] =
        edgeByKey.try_emplace(EdgeIndex(from, to), static_cast<int>(edgeRecords.size()));
    if (isNew) edgeRecords.push_back({.pointIds = {from, to}});

    TriangulationEdge& edge = edgeRecords[entry->second];
    // The triangle that creates an edge runs it forwards and takes slot 0; a neighbour with the
    // same orientation runs it backwards and takes slot 1.
    const int direction = from == edge.pointIds[0] ? 0 : 1;
    if (edge.triangleIds[direction] >= 0) {
      std::puts(direction == 0 ? "Edge Triangle in use 1" : "Edge Triangle in use 2");
      return 0;
    }
    edge.triangleIds[direction] = t;
    triangleRecords[t].edgeIds[k] = entry->second;
  }
  return t;
}

template <class Real>
bool Triangulation<Real>::factor(int t, int& a, int& b, int& c) const {
  const auto& edgeIds = triangleRecords[t].edgeIds;
  if (std::find(edgeIds.begin(), edgeIds.end(), -1) != edgeIds.end()) return false;
  const auto startOf = [&](int side) {
    const TriangulationEdge& edge = edgeRecords[edgeIds[side]];
    return edge.pointIds[edge.triangleIds[0] == t ? 0 : 1];
  };
  a = startOf(0);
  b = startOf(1);
  c = startOf(2);
  return true;
}

template <class Real>
double Triangulation<Real>::area(int a, int b, int c) const {
  Point3D<Real> normal;
  CrossProduct(points[b] - points[a], points[c] - points[a], normal);
  return Length(normal);
}

template <class Real>
bool Triangulation<Real>::flipMinimize(int e) {
  TriangulationEdge& edge = edgeRecords[e];
  const auto [t0, t1] = edge.triangleIds;
  Corners p{};
  Corners q{};
  if (t0 < 0 || t1 < 0) return false;
  if (!factor(t0, p[0], p[1], p[2]) || !factor(t1, q[0], q[1], q[2])) return false;
  // Each triangle has one vertex off the shared edge; 3 means that both have the same vertices.
  const int m = firstUnshared(p, q);
  const int v = firstUnshared(q, p);
  if (m == 3 || v == 3) return false;

  // For p = (0,1,2) and q = (0,2,3), which share edge 0-2, m = 1 and v = 2, so newP = (3,0,1) and
  // newQ = (1,2,3). Both keep the old orientation.
  const Corners newP = {q[v], p[(m + 2) % 3], p[m]};
  const Corners newQ = {p[m], p[(m + 1) % 3], q[v]};
  const auto areaOf = [this](const Corners& t) { return area(t[0], t[1], t[2]); };
  const bool shrinks = areaOf(p) + areaOf(q) > areaOf(newQ) + areaOf(newP);  // false for NaN
  if (!shrinks) return false;

  edgeByKey.erase(EdgeIndex(edge.pointIds[0], edge.pointIds[1]));
  // newP runs the new diagonal from p[m] to q[v] and newQ runs it back, so t0 and t1 keep their
  // slots. The new key must be in place before relink looks it up.
  edge.pointIds = {p[m], q[v]};
  edgeByKey[EdgeIndex(p[m], q[v])] = e;
  relink(t0, newP, e, t1);
  relink(t1, newQ, e, t0);
  return true;
}

// Gives triangle `t` new corners; it takes over those outer edges that `partner` held so far.
template <class Real>
void Triangulation<Real>::relink(int t, const Corners& corners, int diagonal, int partner) {
  for (int k = 0; k < 3; ++k) {
    const int e = edgeByKey.at(EdgeIndex(corners[k], corners[(k + 1) % 3]));
    triangleRecords[t].edgeIds[k] = e;
    auto& owners = edgeRecords[e].triangleIds;
    if (e != diagonal) std::replace(owners.begin(), owners.end(), partner, t);
  }
}

// The member templates are defined in this source file, so another Real needs its own
// instantiation here to link.
template class Triangulation<float>;
