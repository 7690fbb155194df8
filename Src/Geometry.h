// Points, the mesh container, and the triangulation of one polygon.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

template <class Real>
struct Point3D {
  Real x = 0;
  Real y = 0;
  Real z = 0;

  /// The coordinate on `axis` (0..2).
  constexpr Real& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
  constexpr Real operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }

  constexpr Point3D operator+(const Point3D& p) const { return {x + p.x, y + p.y, z + p.z}; }
  constexpr Point3D operator-(const Point3D& p) const { return {x - p.x, y - p.y, z - p.z}; }
  constexpr Point3D operator*(Real s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Point3D&) const = default;
};

/// Summed in double, so it does not overflow for any float point.
template <class Real>
double SquareLength(const Point3D<Real>& p) {
  return double{p.x} * p.x + double{p.y} * p.y + double{p.z} * p.z;
}

template <class Real>
double Length(const Point3D<Real>& p) {
  return std::sqrt(SquareLength(p));
}

/// out = a x b, right-handed. `out` may be one of the operands.
template <class Real>
void CrossProduct(const Point3D<Real>& a, const Point3D<Real>& b, Point3D<Real>& out) {
  out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct TriangleIndex {
  std::array<int, 3> indices;
};

/// A mesh vertex: an index into the in-core points, or one that addOutOfCorePoint returned.
struct CoredPointIndex {
  int vertexIndex = 0;
  bool isInCore = false;
};

/// The receiver of a mesh with two kinds of points: in-core ones, which their producer may read
/// back at any time, and out-of-core ones, which are handed over once and read back in order.
class CoredMeshData {
 public:
  /// The bit of a triangle's flag word that says corner k addresses `inCorePointList`.
  static constexpr std::array<int, 3> IN_CORE_FLAG = {1, 2, 4};

  std::vector<Point3D<float>> inCorePointList;

  /// Takes both `next` operations back to their first item.
  virtual void resetIterator() = 0;
  /// Returns the index of the point among the out-of-core points.
  virtual int addOutOfCorePoint(const Point3D<float>& p) = 0;
  /// Returns the index of the triangle.
  virtual int addTriangle(const TriangleIndex& t, int inCoreFlags) = 0;
  /// After the last point: false, with `p` unchanged.
  virtual bool nextOutOfCorePoint(Point3D<float>& p) = 0;
  /// After the last triangle: false, with `t` unchanged and no flag set.
  virtual bool nextTriangle(TriangleIndex& t, int& inCoreFlags) = 0;
  virtual int outOfCorePointCount() = 0;
  virtual int triangleCount() = 0;

 protected:
  ~CoredMeshData() = default;
};

/// A mesh that keeps everything in memory.
class CoredVectorMeshData final : public CoredMeshData {
 public:
  void resetIterator() override;
  int addOutOfCorePoint(const Point3D<float>& p) override;
  int addTriangle(const TriangleIndex& t, int inCoreFlags) override;
  bool nextOutOfCorePoint(Point3D<float>& p) override;
  bool nextTriangle(TriangleIndex& t, int& inCoreFlags) override;
  int outOfCorePointCount() override;
  int triangleCount() override;

 private:
  std::vector<Point3D<float>> outOfCorePointList;
  std::vector<TriangleIndex> triangleList;  // an out-of-core corner is stored as ~index
  int outOfCoreCursor = 0;
  int triangleCursor = 0;
};

struct TriangulationEdge {
  std::array<int, 2> pointIds = {-1, -1};
  /// The triangle that runs the edge from pointIds[0] to pointIds[1], and the one that runs it
  /// back; -1 for none.
  std::array<int, 2> triangleIds = {-1, -1};
};

struct TriangulationTriangle {
  /// Edge k joins the triangle's vertices k and k + 1.
  std::array<int, 3> edgeIds = {-1, -1, -1};
};

/// Consistently oriented triangles over the vertices of one polygon, improved by edge flips.
/// Instantiated for float.
template <class Real>
class Triangulation {
 public:
  std::vector<Point3D<Real>> points;
  std::vector<TriangulationEdge> edgeRecords;
  std::vector<TriangulationTriangle> triangleRecords;

  /// The key of the unordered pair of point indices {a, b}.
  static std::int64_t EdgeIndex(int a, int b);

  /// Adds the triangle and returns its index. If another triangle runs one of its sides the same
  /// way, says so on standard output and returns 0, leaving the new triangle incomplete.
  int addTriangle(int a, int b, int c);

  /// The vertices of triangle `t`; false, with the outputs untouched, if it is incomplete.
  bool factor(int t, int& a, int& b, int& c) const;

  /// Twice the area of the triangle over these points.
  double area(int a, int b, int c) const;

  /// Swaps the inner edge `e` for the other diagonal of its two triangles if that strictly lowers
  /// their area, and says whether it did. Orientation is kept, and repeating it comes to an end.
  bool flipMinimize(int e);

 private:
  using Corners = std::array<int, 3>;

  void relink(int t, const Corners& corners, int diagonal, int partner);

  std::unordered_map<std::int64_t, int> edgeByKey{100};
};
