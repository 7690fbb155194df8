/*
 * Turns corner values into surface pieces by table lookup. The values are reduced to a case, the
 * case picks a row of edge indices, SetVertex computes the crossing on those edges, and the
 * crossings are copied out as triangles or segments. The crossings pass through static vertexList
 * arrays, so calls that write the same array must not overlap in time. The cube's face queries
 * need only the case.
 */
#include "MarchingCubes.h"

#include <cstddef>

namespace {

/// Copies a table row up to its padding and returns the number of entries.
template <std::size_t Size>
int copyRow(const std::array<int, Size>& row, int* out) {
  int count = 0;
  // Only a negative entry ends the loop, so each row needs at least one; it is not copied.
  for (; row[count] >= 0; ++count) out[count] = row[count];
  return count;
}

}  // namespace

int MarchingCubes::GetFaceIndex(int cubeCase, int face) {
  std::array<int, 4> ring{};
  // The last two corners are swapped so that neighbouring bits are neighbouring corners.
  Cube::FaceCorners(face, ring[0], ring[1], ring[3], ring[2]);
  int faceCase = 0;
  for (int k = 0; k < 4; ++k) {
    if (cubeCase & CaseBit(ring[k])) faceCase |= 1 << k;
  }
  return faceCase;
}

bool MarchingCubes::HasFaceRoots(int cubeCase, int face) {
  const int faceCase = GetFaceIndex(cubeCase, face);
  return faceCase != 0 && faceCase != 15;
}

bool MarchingCubes::IsAmbiguous(int cubeCase, int face) {
  const int faceCase = GetFaceIndex(cubeCase, face);
  // Below and not below alternate around the ring, so each side joins unlike corners.
  return faceCase == 5 || faceCase == 10;
}

int MarchingCubes::AddTriangleIndices(int cubeCase, int* out) {
  return copyRow(triangles[cubeCase], out) / 3;
}

template <std::floating_point Real>
int MarchingCubes::AddTriangles(const Real* values, Level<Real> iso, Triangle* out) {
  const int cubeCase = GetIndex(values, iso);
  for (int edge = 0; edge < Cube::EDGES; ++edge) {
    // Uncrossed edges keep stale entries, which the case's triangles never refer to.
    if (HasEdgeRoots(cubeCase, edge)) SetVertex(edge, values, iso);
  }
  std::array<int, 15> row{};
  const int count = AddTriangleIndices(cubeCase, row.data());
  for (int k = 0; k < 3 * count; ++k) out[k / 3].p[k % 3] = vertexList[row[k]];
  return count;
}

template <std::floating_point Real>
void MarchingCubes::SetVertex(int edge, const Real* values, Level<Real> iso) {
  int c1 = 0, c2 = 0;
  Cube::EdgeCorners(edge, c1, c2);
  // Values 1 and 4 with iso 2 give -1 / (-1 - 2) = 1/3, measured from c1. Equal values would
  // divide by zero.
  const Real t = Interpolate(values[c1] - iso, values[c2] - iso);
  for (int axis = 0; axis < 3; ++axis) {
    const int start = Cube::CornerBit(c1, axis);
    vertexList[edge][axis] = start == Cube::CornerBit(c2, axis) ? static_cast<Real>(start) : t;
  }
}

// The template bodies are visible only here, so another Real needs its own lines.
template int MarchingCubes::AddTriangles(const float*, float, Triangle*);
template int MarchingCubes::AddTriangles(const double*, double, Triangle*);
template void MarchingCubes::SetVertex(int, const float*, float);
template void MarchingCubes::SetVertex(int, const double*, double);

int MarchingSquares::GetIndex(const double* values, double iso) {
  int squareCase = 0;
  for (int c = 0; c < Square::CORNERS; ++c) {
    if (values[c] < iso) squareCase |= 1 << c;
  }
  return squareCase;
}

bool MarchingSquares::IsAmbiguous(const double* values, double iso) {
  // Unlike the bits of a cube's face case, these run row by row: the diagonals are 0110 and 1001.
  const int squareCase = GetIndex(values, iso);
  return squareCase == 6 || squareCase == 9;
}

int MarchingSquares::AddEdgeIndices(const double* values, double iso, int* out) {
  return copyRow(edges[GetIndex(values, iso)], out) / 2;
}

int MarchingSquares::AddEdges(const double* values, double iso, Edge* out) {
  std::array<int, 4> row{};
  const int count = AddEdgeIndices(values, iso, row.data());
  for (int k = 0; k < 2 * count; ++k) {
    SetVertex(row[k], values, iso);
    out[k / 2].p[k % 2] = vertexList[row[k]];
  }
  return count;
}

void MarchingSquares::SetVertex(int edge, const double* values, double iso) {
  int orientation = 0, i = 0, c1 = 0, c2 = 0;
  Square::FactorEdgeIndex(edge, orientation, i);
  Square::EdgeCorners(edge, c1, c2);
  // With orientation 0 and i = 1 the point is (t, 1).
  vertexList[edge][orientation] = Interpolate(values[c1] - iso, values[c2] - iso);
  vertexList[edge][1 - orientation] = i;
}
