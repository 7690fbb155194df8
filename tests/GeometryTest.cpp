/*
 * Tests the mesh container, which stores triangles with flags and hands them back through an
 * iterator, and the triangulation, which links triangles by their edges and can flip the diagonal
 * of two neighbours.
 */
#include <gtest/gtest.h>

#include <array>

#include "Geometry.h"

namespace {

using Corners = std::array<int, 3>;

Triangulation<float> fanOf(const std::vector<Point3D<float>>& quad) {
  Triangulation<float> fan;
  fan.points = quad;
  // The order of these calls numbers the edges: 0-1, 1-2 and then the diagonal 2-0, which becomes
  // edge 2.
  fan.addTriangle(0, 1, 2);
  fan.addTriangle(0, 2, 3);
  return fan;
}

Corners cornersOf(const Triangulation<float>& triangulation, int t) {
  // The -1 values remain when factor() finds no such triangle, which shows that a refused one was
  // not stored.
  Corners c = {-1, -1, -1};
  triangulation.factor(t, c[0], c[1], c[2]);
  return c;
}

TEST(Mesh, TrianglesComeBackWithTheirIndicesAndFlags) {
  CoredVectorMeshData mesh;
  for (int flags = 0; flags < 8; ++flags) EXPECT_EQ(mesh.addTriangle({{3, 0, 7}}, flags), flags);
  for (int pass = 0; pass < 2; ++pass, mesh.resetIterator()) {
    TriangleIndex t{};
    int flags = 0;
    for (int expected = 0; expected < 8; ++expected) {
      ASSERT_TRUE(mesh.nextTriangle(t, flags));
      EXPECT_EQ(t.indices, (Corners{3, 0, 7}));
      EXPECT_EQ(flags, expected);
    }
    EXPECT_FALSE(mesh.nextTriangle(t, flags));
    // The last triangle left flags at 7, so the failing call itself must have cleared them.
    EXPECT_EQ(flags, 0);
  }
}

TEST(Triangulation, FlipsOnlyWhenTheAreaStrictlyFalls) {
  constexpr int DIAGONAL = 2;
  // Both diagonals of a square give the same area, so a flip gains nothing; with NaN no comparison
  // can succeed.
  EXPECT_FALSE(fanOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}).flipMinimize(DIAGONAL));
  EXPECT_FALSE(fanOf({{NAN, 0, 0}, {2, 1, 0}, {4, 0, 0}, {2, 3, 0}}).flipMinimize(DIAGONAL));

  // The corner at (2, 1) points inwards. The diagonal 0-2 gives areas of 2 + 6 = 8, the other one
  // 2 + 2 = 4, so one flip pays and a second would not.
  Triangulation<float> dart = fanOf({{0, 0, 0}, {2, 1, 0}, {4, 0, 0}, {2, 3, 0}});
  // Edge 0 lies on the border and has a single triangle, so there is nothing to flip.
  EXPECT_FALSE(dart.flipMinimize(0));
  EXPECT_TRUE(dart.flipMinimize(DIAGONAL));
  EXPECT_EQ(cornersOf(dart, 0), (Corners{3, 0, 1}));
  EXPECT_EQ(cornersOf(dart, 1), (Corners{1, 2, 3}));
  EXPECT_FALSE(dart.flipMinimize(DIAGONAL));
}

TEST(Triangulation, RefusesASecondTriangleOnTheSameSideOfAnEdge) {
  Triangulation<float> fan = fanOf({});
  testing::internal::CaptureStdout();
  EXPECT_EQ(fan.addTriangle(0, 1, 4), 0);
  EXPECT_EQ(fan.addTriangle(0, 2, 4), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Edge Triangle in use 1\nEdge Triangle in use 2\n");
  EXPECT_EQ(cornersOf(fan, 2), (Corners{-1, -1, -1}));
}

}  // namespace
