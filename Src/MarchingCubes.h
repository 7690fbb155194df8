// Where an iso-surface crosses one cube or square, given which corners lie below the iso-value.
//
// `values` holds one value per corner, numbered as in Cube.h. A value equal to the iso-value, or
// not a number, is not below it. No function checks the range of a case, an edge or a face.
#pragma once

#include <array>
#include <concepts>
#include <type_traits>

#include "Cube.h"

struct Triangle {
  std::array<std::array<double, 3>, 3> p;
};

struct Edge {
  std::array<std::array<double, 2>, 2> p;
};

/// A case (0..255) has bit k set when corner cornerMap[k] is below the iso-value. The functions on
/// values are instantiated for float and double.
class MarchingCubes {
 public:
  /// The corner values alone choose between float and double; the iso-value follows.
  template <class Real>
  using Level = std::type_identity_t<Real>;

  static constexpr int MAX_TRIANGLES = 5;

  /// Its own inverse: corner c is bit cornerMap[c].
  static constexpr std::array<int, Cube::CORNERS> cornerMap = {0, 1, 3, 2, 4, 5, 7, 6};
  /// Per case, bit e is set when the surface crosses edge e.
  static const std::array<int, 256> edgeMask;
  /// Per case, triples of crossed edges, padded with -1. The triangles face away from the corners
  /// below the iso-value, and cubes that share a face cut it along the same segments.
  static const std::array<std::array<int, 16>, 256> triangles;
  /// Scratch: the crossing on each edge, as SetVertex last left it.
  static inline std::array<std::array<double, 3>, Cube::EDGES> vertexList{};

  /// The bit of a case that stands for `corner`.
  static constexpr int CaseBit(int corner) { return 1 << cornerMap[corner]; }

  static constexpr bool HasRoots(int cubeCase) { return cubeCase != 0 && cubeCase != 255; }
  static bool HasEdgeRoots(int cubeCase, int edge) { return (edgeMask[cubeCase] >> edge) & 1; }

  /// The case of one face (0..15). Its bits run around the face, so 5 and 10 are the diagonals.
  static int GetFaceIndex(int cubeCase, int face);
  static bool HasFaceRoots(int cubeCase, int face);
  /// Whether all four edges of the face are crossed.
  static bool IsAmbiguous(int cubeCase, int face);

  /// Copies the case's edge triples to `out` (room for 15) and returns the number of triangles.
  static int AddTriangleIndices(int cubeCase, int* out);

  template <std::floating_point Real>
  static int GetIndex(const Real* values, Level<Real> iso) {
    int cubeCase = 0;
    for (int c = 0; c < Cube::CORNERS; ++c) cubeCase |= values[c] < iso ? CaseBit(c) : 0;
    return cubeCase;
  }
  template <std::floating_point Real>
  static bool HasRoots(const Real* values, Level<Real> iso) {
    return HasRoots(GetIndex(values, iso));
  }
  template <std::floating_point Real>
  static int GetFaceIndex(const Real* values, Level<Real> iso, int face) {
    return GetFaceIndex(GetIndex(values, iso), face);
  }
  template <std::floating_point Real>
  static bool HasRoots(const Real* values, Level<Real> iso, int face) {
    return HasFaceRoots(GetIndex(values, iso), face);
  }
  template <std::floating_point Real>
  static bool IsAmbiguous(const Real* values, Level<Real> iso, int face) {
    return IsAmbiguous(GetIndex(values, iso), face);
  }
  template <std::floating_point Real>
  static int AddTriangleIndices(const Real* values, Level<Real> iso, int* out) {
    return AddTriangleIndices(GetIndex(values, iso), out);
  }

  /// Writes the triangles, in unit-cube coordinates, to `out` (room for 5) and counts them.
  template <std::floating_point Real>
  static int AddTriangles(const Real* values, Level<Real> iso, Triangle* out);

  /// Sets vertexList[edge] to the linear crossing on that edge.
  template <std::floating_point Real>
  static void SetVertex(int edge, const Real* values, Level<Real> iso);

  /// Where the line from (0, a) to (1, b) passes through zero.
  template <std::floating_point Real>
  static constexpr Real Interpolate(Real a, Real b) {
    return a / (a - b);
  }
};

/// A case (0..15) has bit k set when corner k is below the iso-value.
class MarchingSquares {
 public:
  static constexpr std::array<int, 16> edgeMask = {0, 9,  3, 10, 12, 5, 15, 6,
                                                   6, 15, 5, 12, 10, 3, 9,  0};
  /// Per case, pairs of crossed edges, padded with -1.
  static const std::array<std::array<int, 5>, 16> edges;
  /// Scratch: the crossing on each edge, as SetVertex last left it.
  static inline std::array<std::array<double, 2>, Square::EDGES> vertexList{};

  static int GetIndex(const double* values, double iso);
  /// Whether the corners below the iso-value are the two on a diagonal.
  static bool IsAmbiguous(const double* values, double iso);
  /// Copies the case's edge pairs to `out` (room for 4) and returns the number of segments.
  static int AddEdgeIndices(const double* values, double iso, int* out);
  /// Writes the segments, in unit-square coordinates, to `out` (room for 2) and counts them.
  static int AddEdges(const double* values, double iso, Edge* out);
  /// Sets vertexList[edge] to the linear crossing on that edge.
  static void SetVertex(int edge, const double* values, double iso);
  static constexpr double Interpolate(double a, double b) {
    return MarchingCubes::Interpolate(a, b);
  }
};
