/*
 * Checks the marching cubes and marching squares tables through their properties instead of
 * listing them. For the 256 cube cases, corner signs are made from the case number, and the
 * triangles are tested for the edges they use, the side they face and their fit with a
 * neighbouring cube. The fit is what closes a mesh: two cubes that agree on the corners of their
 * common face must cut it along the same lines.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <set>

#include "Geometry.h"
#include "MarchingCubes.h"

namespace {

using Values = std::array<double, 8>;
using Vec = Point3D<double>;

/// -1 at the corners below the iso-value 0, +1 at the others.
Values signsOf(int cubeCase) {
  Values values{};
  // Values are ordered by corner number, but the bits of a case follow cornerMap, so the map has
  // to be applied here.
  for (int c = 0; c < 8; ++c) values[c] = cubeCase >> MarchingCubes::cornerMap[c] & 1 ? -1 : 1;
  return values;
}

// Bits 0, 1 and 2 of a corner number say whether its x, y and z are 1, which selects the weight
// for each axis.
double trilinear(const Values& values, const Vec& p) {
  double sum = 0;
  for (int c = 0; c < 8; ++c) {
    sum += values[c] * (c & 1 ? p.x : 1 - p.x) * (c & 2 ? p.y : 1 - p.y) * (c & 4 ? p.z : 1 - p.z);
  }
  return sum;
}

std::set<std::pair<int, int>> sidesOnFace(int cubeCase, int face) {
  std::array<int, 15> edges{};
  std::set<std::pair<int, int>> sides;
  for (int k = 0; k < 3 * MarchingCubes::AddTriangleIndices(cubeCase, edges.data()); ++k) {
    // The next corner within the same triangle: k = 5 wraps round to 3, not on to 6.
    const int next = edges[k - k % 3 + (k + 1) % 3];
    // Sides that cross the inside of the cube have no common face that matches and are left out.
    // The rest keep their direction, which the comparison of neighbours needs.
    if (Cube::FaceAdjacentToEdges(edges[k], next) == face) sides.emplace(edges[k], next);
  }
  return sides;
}

TEST(MarchingCubes, EachCaseUsesExactlyItsCrossedEdges) {
  std::array<int, 6> casesByTriangleCount{};
  for (int cubeCase = 0; cubeCase < 256; ++cubeCase) {
    std::array<int, 15> edges{};
    const int count =
        MarchingCubes::AddTriangleIndices(signsOf(cubeCase).data(), 0.0, edges.data());
    ++casesByTriangleCount[count];
    int used = 0;
    for (int k = 0; k < 3 * count; ++k) used |= 1 << edges[k];
    // Equality of the masks excludes both a crossed edge without a vertex and a vertex on an edge
    // that is not crossed.
    EXPECT_EQ(used, MarchingCubes::edgeMask[cubeCase]) << cubeCase;
  }
  // The counts add up to 256. The two cases without triangles are those with all corners on one
  // side.
  EXPECT_EQ(casesByTriangleCount, (std::array{2, 16, 50, 80, 76, 32}));
}

TEST(MarchingCubes, TrianglesFaceAwayFromTheCornersBelow) {
  for (int cubeCase = 0; cubeCase < 256; ++cubeCase) {
    const Values values = signsOf(cubeCase);
    std::array<Triangle, 5> triangles{};
    for (int t = 0; t < MarchingCubes::AddTriangles(values.data(), 0.0, triangles.data()); ++t) {
      const auto at = [&](int k) { return std::bit_cast<Vec>(triangles[t].p[k]); };
      Vec normal;
      CrossProduct(at(1) - at(0), at(2) - at(0), normal);
      const Vec centroid = (at(0) + at(1) + at(2)) * (1.0 / 3);
      // A small step along the normal must raise the interpolated value. This holds the order of
      // the vertices to one rule: the normal points away from the corners below the iso-value.
      EXPECT_GT(trilinear(values, centroid + normal * 1e-4), trilinear(values, centroid))
          << cubeCase;
    }
  }
}

TEST(MarchingCubes, CubesThatShareAFaceCutItAlikeInOppositeDirections) {
  for (int face = 0; face < Cube::FACES; face += 2) {
    for (int lower = 0; lower < 256; ++lower) {
      std::set<std::pair<int, int>> expected;
      // The high face of the lower cube is the low face of the upper one. Edge numbers are
      // reflected into the upper cube, and the ends are swapped because neighbouring triangles run
      // along a common side in opposite directions.
      for (const auto& [from, to] : sidesOnFace(lower, face + 1)) {
        expected.emplace(Cube::FaceReflectEdgeIndex(to, face),
                         Cube::FaceReflectEdgeIndex(from, face));
      }
      ASSERT_EQ(expected.size() == 2, MarchingCubes::IsAmbiguous(lower, face + 1));
      ASSERT_EQ(!expected.empty(), MarchingCubes::HasFaceRoots(lower, face + 1));
      for (int upper = 0; upper < 256; ++upper) {
        // Only cubes with the same signs at the four common corners can be neighbours.
        if (MarchingCubes::GetFaceIndex(upper, face) !=
            MarchingCubes::GetFaceIndex(lower, face + 1))
          continue;
        ASSERT_EQ(sidesOnFace(upper, face), expected) << lower << " " << upper;
      }
    }
  }
}

TEST(MarchingCubes, CrossingsAreLinearAndEqualityIsNotBelow) {
  const float values[8] = {1, 5, 3, 2, 2, 2, 2, 2};
  Triangle triangle{};
  ASSERT_EQ(MarchingCubes::AddTriangles(values, 2.0F, &triangle), 1);
  // Only corner 0 is below 2, since equal values do not count. The crossings lie at (2 - 1) / (5 -
  // 1) = 0.25, (2 - 1) / (3 - 1) = 0.5 and (2 - 1) / (2 - 1) = 1, the last one right at a corner.
  EXPECT_EQ(triangle.p, (decltype(triangle.p){{{0.25, 0, 0}, {0, 0.5, 0}, {0, 0, 1}}}));
  EXPECT_FALSE(MarchingCubes::HasRoots(values, 1.0F));
  EXPECT_TRUE(MarchingCubes::HasRoots(values, 2.0F, 4));
  EXPECT_FALSE(MarchingCubes::HasRoots(values, 2.0F, 5));
}

TEST(MarchingSquares, SegmentsEndOnTheCrossedEdgesAndOnlyDiagonalsAreAmbiguous) {
  for (int squareCase = 0; squareCase < 16; ++squareCase) {
    std::array<double, 4> v{};
    // Sizes that differ between corners keep the crossings away from the midpoints, so a wrong
    // pairing of corners shows up.
    for (int c = 0; c < 4; ++c) v[c] = squareCase >> c & 1 ? -1 - c : 2 + c;
    std::array<Edge, 2> segments{};
    std::array<int, 4> edges{};
    const int count = MarchingSquares::AddEdges(v.data(), 0, segments.data());
    ASSERT_EQ(MarchingSquares::AddEdgeIndices(v.data(), 0, edges.data()), count);
    EXPECT_EQ(MarchingSquares::IsAmbiguous(v.data(), 0), count == 2) << squareCase;
    int used = 0;
    for (int k = 0; k < 2 * count; ++k) {
      used |= 1 << edges[k];
      const auto [x, y] = segments[k / 2].p[k % 2];
      // Along an edge the interpolation is linear, so a correct crossing gives 0. The four values
      // left out do not matter at z = 0.
      EXPECT_NEAR(trilinear({v[0], v[1], v[2], v[3]}, {x, y, 0}), 0, 1e-12);
    }
    EXPECT_EQ(used, MarchingSquares::edgeMask[squareCase]);
  }
}

}  // namespace
