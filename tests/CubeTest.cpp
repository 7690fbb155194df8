/*
 * Checks the index tables of Cube and Square against each other and against small tables written
 * out here. Corners serve as the common ground: an edge or a face is turned into the set of its
 * corners, and mirroring it by index must give the same set as mirroring each corner. The sets
 * make the comparison independent of the order in which corners are returned. Further tests fix
 * the answers for indices out of range.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "Cube.h"

namespace {

using Corners = std::set<int>;

Corners cornersOfEdge(int edge, int mirror = 0) {
  // The -1 shows through if EdgeCorners leaves its outputs untouched, which the test for indices
  // out of range relies on.
  int c1 = -1, c2 = -1;
  Cube::EdgeCorners(edge, c1, c2);
  // A corner's index has one bit per axis, so mirroring along an axis flips one bit: with mirror
  // 2, corner 5 becomes 7.
  return {c1 ^ mirror, c2 ^ mirror};
}

Corners cornersOfFace(int face, int mirror = 0) {
  std::array<int, 4> c{};
  Cube::FaceCorners(face, c[0], c[1], c[2], c[3]);
  return {c[0] ^ mirror, c[1] ^ mirror, c[2] ^ mirror, c[3] ^ mirror};
}

TEST(Cube, EdgesHaveTheirCornersAndFaces) {
  // Each row holds the edge's two corners, then the two faces that meet in it.
  const std::array<int, 4> expected[] = {{0, 1, 2, 4}, {2, 3, 3, 4}, {4, 5, 2, 5}, {6, 7, 3, 5},
                                         {0, 2, 0, 4}, {1, 3, 1, 4}, {4, 6, 0, 5}, {5, 7, 1, 5},
                                         {0, 4, 0, 2}, {1, 5, 1, 2}, {2, 6, 0, 3}, {3, 7, 1, 3}};
  for (int edge = 0; edge < Cube::EDGES; ++edge) {
    std::array<int, 4> found{};
    Cube::EdgeCorners(edge, found[0], found[1]);
    Cube::FacesAdjacentToEdge(edge, found[2], found[3]);
    EXPECT_EQ(found, expected[edge]);
    // The corners are passed in reverse, since their order must not matter.
    EXPECT_EQ(Cube::EdgeBetween(found[1], found[0]), edge);
  }
  // By the table, edge 0 lies on faces 2 and 4 and edge 8 on 0 and 2, so they share face 2. Edge 3
  // lies on 3 and 5 and shares none with edge 0.
  EXPECT_EQ(Cube::FaceAdjacentToEdges(0, 8), 2);
  EXPECT_EQ(Cube::FaceAdjacentToEdges(0, 3), -1);
}

TEST(Cube, EdgesAndFacesAreMirroredAsTheirCornersAre) {
  for (int face = 0; face < Cube::FACES; ++face) {
    // Faces come in opposite pairs, one pair per axis: 0 and 1 give 1, 2 and 3 give 2, 4 and 5
    // give 4.
    const int mirror = 1 << (face / 2);
    EXPECT_EQ(Cube::FaceReflectCornerIndex(5, face), 5 ^ mirror);
    for (int e = 0; e < Cube::EDGES; ++e) {
      EXPECT_EQ(cornersOfEdge(Cube::FaceReflectEdgeIndex(e, face)), cornersOfEdge(e, mirror));
    }
    for (int f = 0; f < Cube::FACES; ++f) {
      EXPECT_EQ(cornersOfFace(Cube::FaceReflectFaceIndex(f, face)), cornersOfFace(f, mirror));
    }
    int x = 0, y = 0, z = 0;
    Cube::FactorFaceIndex(face, x, y, z);
    // Scaling by 5 shows that FaceIndex goes by the direction and not by the length.
    EXPECT_EQ(Cube::FaceIndex(5 * x, 5 * y, 5 * z), face);
  }
  for (int e = 0; e < Cube::EDGES; ++e) {
    EXPECT_EQ(cornersOfEdge(Cube::EdgeReflectEdgeIndex(e)),
              cornersOfEdge(e, Cube::EdgeReflectCornerIndex(0, e)));
  }
}

TEST(Cube, IndicesOutOfRangeAreAnswered) {
  EXPECT_EQ(cornersOfEdge(12), Corners{-1});
  EXPECT_EQ(cornersOfFace(6), Corners{0});
  EXPECT_EQ(Cube::FaceReflectCornerIndex(0, 6), -1);
  // Face -1 gets the same answer as face 0, not the -1 that face 6 gets.
  EXPECT_EQ(Cube::FaceReflectCornerIndex(0, -1), 1);
  EXPECT_EQ(Cube::FaceReflectEdgeIndex(0, 6), -1);
  EXPECT_EQ(Cube::EdgeReflectCornerIndex(0, 12), -1);
  EXPECT_EQ(Cube::FaceIndex(0, 0, 0), -1);
  EXPECT_EQ(Square::EdgeIndex(2, 0), -1);
  EXPECT_EQ(Square::ReflectCornerIndex(0, -1), -1);
  EXPECT_EQ(Square::ReflectEdgeIndex(1, -1), 1);
}

TEST(Square, EdgesRunAroundItAndMirror) {
  // The two corners, then the edge mirrored for the orientations 0 and 1.
  const std::array<int, 4> expected[] = {{0, 1, 2, 0}, {1, 3, 1, 3}, {2, 3, 0, 2}, {0, 2, 3, 1}};
  for (int edge = 0; edge < Square::EDGES; ++edge) {
    std::array found = {0, 0, Square::ReflectEdgeIndex(edge, 0), Square::ReflectEdgeIndex(edge, 1)};
    Square::EdgeCorners(edge, found[0], found[1]);
    EXPECT_EQ(found, expected[edge]);
    int orientation = 0, i = 0;
    Square::FactorEdgeIndex(edge, orientation, i);
    EXPECT_EQ(Square::EdgeIndex(orientation, i), edge);
  }
  // For corners, orientation 0 flips bit 0, so 2 becomes 3. The edge table above has it the other
  // way round: orientation 0 takes edge 0 to edge 2, which flips bit 1.
  EXPECT_EQ(Square::ReflectCornerIndex(2, 0), 3);
  EXPECT_EQ(Square::ReflectCornerIndex(2, 1), 0);
}

}  // namespace
