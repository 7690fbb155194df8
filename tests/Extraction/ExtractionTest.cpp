/*
 * Grows octrees that carry a function, extracts the iso-surface and checks the mesh as a whole,
 * then tests the steps beneath it: the case of a node, the search for roots on edges, the position
 * of a crossing and the chaining of segments into loops. The random tests use fixed seeds, so a
 * failure can be repeated. The smaller ones build a tree by hand and write payload.indexOrCase
 * straight into its nodes, which therefore need their cases before a search starts.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Extraction/RootPositions.h"
#include "support/Mesh.h"
#include "support/Octrees.h"

namespace {

using Tree = Octree<2>;

// Tells the surface from the inside only for points within the unit cube, since the coordinates
// are not checked against its range.
bool isOnUnitCube(const Point3D<float>& p) {
  return std::min({p.x, p.y, p.z}) == 0 || std::max({p.x, p.y, p.z}) == 1;
}

/// A random function on an unbalanced tree meets every awkward configuration many times over.
template <int Degree>
Mesh extractRandomFunction(unsigned seed, int isoDivide) {
  std::mt19937 random(seed);
  TestOctree<Degree> tree(5);
  tree.growRandomFunction(random);
  CoredVectorMeshData data;
  // A divide of 0 takes the overload without that argument, so both entry points get tested.
  if (isoDivide == 0) {
    tree.GetMCIsoTriangles(0.0F, &data, 0, true);
  } else {
    tree.GetMCIsoTriangles(0.0F, isoDivide, &data, 0, true);
  }
  return Mesh::from(data);
}

TEST(Extraction, RandomFunctionsGiveMeshesThatAreOpenOnlyAtTheCube) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  std::size_t faces = 0;
  for (unsigned seed = 0; seed < 20; ++seed) {
    // Seeds 0 to 14 run degree 2 and 15 to 19 degree 3, so seed % 5 gives both degrees each divide
    // from 0 to 4.
    const int isoDivide = static_cast<int>(seed % 5);
    const Mesh mesh = seed < 15 ? extractRandomFunction<2>(seed, isoDivide)
                                : extractRandomFunction<3>(seed, isoDivide);
    faces += mesh.faces.size();
    for (const auto& [a, b] : mesh.openEdges()) {
      EXPECT_TRUE(isOnUnitCube(mesh.vertices[a]) && isOnUnitCube(mesh.vertices[b])) << seed;
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Without a lower bound, empty meshes would pass the loop above, as they have no open edges.
  EXPECT_GT(faces, 10000U);
}

TEST(Extraction, AllNodesGetTheirCasesAndNoLeafOnABlockFaceStaysTooCoarse) {
  constexpr int DEPTH = 4, BLOCK_DEPTH = 2;
  std::mt19937 random(11);
  TestOctree<2> tree(DEPTH);
  tree.growRandomFunction(random);
  const int nodesBefore = tree.root.nodes();
  tree.SetIsoSurfaceCorners(0, BLOCK_DEPTH, 0);
  EXPECT_GT(tree.root.nodes(), nodesBefore);

  for (const TreeNode* node : allNodes(tree.root)) {
    std::array<float, 8> values{};
    for (int c = 0; c < 8; ++c) values[c] = tree.getCornerValue(node, c);
    ASSERT_EQ(node->payload.indexOrCase, MarchingCubes::GetIndex(values.data(), 0.0F));
    for (int face = 0; face < 6 && !node->children; ++face) {
      // Corner 0 holds the low coordinates of the node and corner 7 the high ones, so the parity
      // of the face picks the side and face / 2 the axis. With blocks of width 1/4, a face at
      // 0.375 gives 1.5 and lies inside a block, while one at 0.75 gives 3 and lies on a block
      // face.
      const Point3D<double> corner = cornerOf(node, face % 2 * 7);
      const bool onBlockFace = std::fmod(corner[face / 2] * (1 << BLOCK_DEPTH), 1) == 0;
      ASSERT_EQ(Tree::IsBoundaryFace(node, face, BLOCK_DEPTH), onBlockFace);
      const TreeNode* across = node->faceNeighbor(face);
      // face ^ 1 is the same face seen from the neighbour. Roots inside it would mean that the
      // finer side has crossings which this leaf cannot match.
      ASSERT_FALSE(onBlockFace && across &&
                   Tree::InteriorFaceRootCount(across, face ^ 1, DEPTH) > 0);
    }
  }
}

TEST(EdgeRoots, TwoRootsOnACoarseEdgeAreCountedAndPaired) {
  TreeNode root;
  TreeNode* lower = nodeCovering(root, 2, {1, 2, 3}, true);
  TreeNode* upper = nodeAt(root, 2, {1, 3, 3});
  for (TreeNode* node : allNodes(root)) node->payload.indexOrCase = 0;
  // Only the point (0.5, 0.75, 1) is below: the middle of the edge 7 of their parent.
  lower->payload.indexOrCase = MarchingCubes::CaseBit(7);
  // Corner 7 of the lower node and corner 5 of the upper one are the same point, so both cases
  // must mark it or the two nodes would contradict each other.
  upper->payload.indexOrCase = MarchingCubes::CaseBit(5);

  RootInfo found, partner;
  // Edge 6 of this node is the line that its neighbour knows as edge 7. The function is below at
  // the middle only, so the line is crossed once in each half.
  EXPECT_EQ(Tree::EdgeRootCount(nodeAt(root, 1, {1, 1, 1}), 6, 2), 2);
  EXPECT_FALSE(Tree::GetRootIndex(lower->parent, 7, 2, found));
  ASSERT_TRUE(Tree::GetRootIndex(lower, 7, 2, found));
  // The key packs four numbers into fields that start at bits 0, 5, 25 and 45. The last one needs
  // the 64-bit type before it is shifted.
  EXPECT_EQ(found.rootKey, 1 | 4 << 5 | 8 << 25 | std::int64_t{5} << 45);
  ASSERT_TRUE(Tree::GetRootPair(found, 2, partner));
  EXPECT_EQ(partner.leaf, upper);
  EXPECT_EQ(partner.leafEdge, 7);
}

TEST(RootPositions, ACrossingAlwaysLiesOnItsEdge) {
  struct Case {
    EdgeProfile profile;
    double linear, quadratic;
  };
  // The second profile is -1 + t + t * t, which has the slopes 1 and 3 at its ends and is zero at
  // (sqrt(5) - 1) / 2, whereas the straight line between -1 and 1 gives 0.5.
  const Case cases[] = {{{-1, 1, 2, 2}, 0.5, 0.5},    {{-1, 1, 1, 3}, 0.5, (std::sqrt(5) - 1) / 2},
                        {{-1, 3, 1, -1}, 0.25, 0.25},  // the slopes cancel
                        {{2, 1, -1, -1}, 1, 1},        // from here on, no sign change
                        {{1, 1, 1, 1}, 1, 1},         {{0, 0, 0, 0}, 0.5, 0.5}};
  for (const auto& [profile, linear, quadratic] : cases) {
    EXPECT_NEAR(profile.linearCrossing(0), linear, 1e-6);
    EXPECT_NEAR(profile.quadraticCrossing(0), quadratic, 1e-6);
  }
}

TEST(RootPositions, TheQuadraticFitFindsTheLevelWhereTheLinearOneDoesNot) {
  for (const bool fitQuadratic : {false, true}) {
    // One coarse function is a single quadratic along any edge of the root's children.
    TestOctree<2> tree(1);
    tree.normalSmoothing = 0;
    tree.root.initChildren();
    tree.root.payload.coefficient = -1;
    tree.GetIsoValue();
    CoredVectorMeshData mesh;
    tree.GetMCIsoTriangles(-0.9F, &mesh, 0, fitQuadratic);
    ASSERT_EQ(mesh.inCorePointList.size(), 6U);
    for (const auto& [x, y, z] : mesh.inCorePointList) {
      // The function rises from -1 at the centre of the cube to -2/3 at the centre of a face. A
      // straight line reaches -0.9 at 0.3 of the way, where the function itself is -1 + 0.09 / 3 =
      // -0.97.
      EXPECT_NEAR(tree.bruteForceValue({x, y, z}), fitQuadratic ? -0.9 : -0.97, 1e-5);
    }
  }
}

TEST(Segments, AreChainedFromTheFirstOneAndTurnedWhereNeeded) {
  IsoSegments segments = {{1, 2}, {7, 8}, {3, 1}, {3, 2}, {7, 6}};
  std::vector<IsoSegments> loops(5);
  EXPECT_EQ(Tree::GetEdgeLoops(segments, loops), 2);
  // {3, 2} is turned to continue from 2, and {3, 1} closes the loop. The other chain stays open
  // and runs 8, 7, 6, for which {7, 8} is turned. The five loops passed in are gone.
  EXPECT_EQ(loops, (std::vector<IsoSegments>{{{1, 2}, {2, 3}, {3, 1}}, {{8, 7}, {7, 6}}}));
  EXPECT_TRUE(segments.empty());
}

TEST(Segments, InconsistentCasesAreReportedAndSurvived) {
  TestOctree<2> tree(2);
  TreeNode* leaf = nodeCovering(tree.root, 1, {0, 0, 0}, true);
  for (TreeNode* node : allNodes(tree.root)) node->payload.indexOrCase = 0;
  leaf->payload.indexOrCase = MarchingCubes::CaseBit(7);
  nodeAt(tree.root, 1, {1, 1, 0})->initChildren();  // which knows of no root on the common edge
  // The children were made after the loop above had set the cases, so they need their own pass.
  for (TreeNode* node : allNodes(*nodeAt(tree.root, 1, {1, 1, 0}))) node->payload.indexOrCase = 0;

  CoredVectorMeshData mesh;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  tree.GetMCIsoTriangles(leaf, &mesh, {}, nullptr, nullptr, 0, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Vertex pair not in list\nVertex pair not in list\nBad Point Index\n");
  EXPECT_TRUE(testing::internal::GetCapturedStderr().starts_with("Bad Edge 1: "));
  // The leaf has three crossed edges but only two usable roots, so its triangle is dropped rather
  // than built from a bad index.
  EXPECT_EQ(mesh.triangleCount(), 0);
}

}  // namespace
