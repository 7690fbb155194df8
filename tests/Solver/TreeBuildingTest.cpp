/*
 * Checks how samples become an octree: how the cube is placed around them, how density and normals
 * are spread over nodes, how density decides the depth, and how the tree is then clipped and
 * refined. The tests mostly prepare a small tree, run one step and compare sums or node counts
 * with values worked out by hand. In the trees of growUniformDensities the density depends on
 * depth alone, which makes the chosen depth easy to compute.
 */
#include <gtest/gtest.h>

#include "support/Octrees.h"

namespace {

// Each sample is a position and a normal. The first normal has length 5 and the second is zero, so
// both samples shape the cube but only one adds to the sum of normals.
const Cloud TWO_SAMPLES = {{{0, 0, 0}, {3, 4, 0}}, {{2, 1, 1}, {0, 0, 0}}};

Point3D<float> normalSumAtDepth(TestOctree<2>& tree, int depth) {
  Point3D<float> sum;
  for (const TreeNode* node : allNodes(tree.root)) {
    const int index = node->payload.indexOrCase;
    if (node->depth == depth && index >= 0) sum = sum + (*tree.sampleNormals)[index];
  }
  return sum;
}

/// Gives every node on the way to (0.4, 0.4, 0.4), and its neighbours, a density by depth.
TreeNode* growUniformDensities(TestOctree<2>& tree, const std::vector<float>& densities) {
  const int depth = static_cast<int>(densities.size()) - 1;
  // This is 0.4 * 2^depth rounded down, the cell that holds 0.4. At depth 4 it is 32 / 5 = 6,
  // which spans 0.375 to 0.4375.
  const int cell = (2 << depth) / 5;
  TreeNode* node = nodeCovering(tree.root, depth, {cell, cell, cell}, true);
  tree.splatNeighborKey.setNeighbors(node);
  // Densities are set after the key has created the neighbours, so that these get one too.
  for (TreeNode* n : allNodes(tree.root)) n->payload.sampleDensity = densities[n->depth];
  return node;
}

TEST(Samples, TheCubeIsCentredOnAllSamplesAndNormalsKeepTheirLengthOnlyAsConfidence) {
  for (const bool confidence : {false, true}) {
    TestOctree<2> tree(4);
    tree.read(TWO_SAMPLES, 0, 1.25F, confidence);
    // The samples extend 2 along x and 1 along y and z, so the size is 2 * 1.25 = 2.5. Their
    // middle is (1, 0.5, 0.5), and half the size less gives the origin.
    EXPECT_EQ(tree.cubeSize, 2.5F);
    EXPECT_EQ(tree.cubeOrigin, (Point3D<float>{-0.25F, -0.75F, -0.75F}));
    // Without confidence the normal is first divided by its length of 5; the factor 32 is the same
    // in both cases.
    const Point3D<float> expected = Point3D<float>{3, 4, 0} * (confidence ? 32 : 32.0F / 5);
    EXPECT_LT(Length(normalSumAtDepth(tree, 4) - expected), 1e-4);
  }
}

TEST(Samples, ThoseOutsideTheCubeAreSkipped) {
  // At scale 1 the cube spans 0 to 2 along x, with the samples on its border. At 0.99 it spans
  // 0.01 to 1.99, both samples fall outside and the root stays alone.
  for (const float scale : {1.0F, 0.99F}) {
    TestOctree<2> tree(3);
    tree.read(TWO_SAMPLES, 1, scale);
    EXPECT_EQ(tree.root.nodes() > 1, scale == 1);
  }
}

TEST(Splatting, DensityKeepsTheSamplesWeightAndPosition) {
  TestOctree<2> tree(3);
  const Point3D<float> position{0.40F, 0.49F, 0.55F};
  tree.NonLinearUpdateWeightContribution(nodeCovering(tree.root, 3, {3, 3, 4}, true), position, 5);
  Point3D<double> moment;
  for (const TreeNode* n : allNodes(tree.root)) {
    // The sum of node centres weighted by density must be the weight times the position, here (2,
    // 2.45, 2.75).
    moment = moment + pointIn(n, 0.5, 0.5, 0.5) * n->payload.sampleDensity;
  }
  for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(moment[axis], 5 * position[axis], 1e-5);
}

TEST(Splatting, TheDepthIsWhereTheDensityMeetsTheTarget) {
  // Density is interpolated geometrically between depths. Target 12 lies halfway between 36 at
  // depth 3 and 4 at depth 4, since 36 / 12 = 12 / 4 = 3, which gives 3.5. Below the deepest
  // density, a factor of four counts as one more depth: target 1 against 4 gives 5. The call is
  // passed the target less one.
  const std::pair<float, float> depthByTarget[] = {{4, 4},     {1, 5},  {2, 4.5F},
                                                   {12, 3.5F}, {36, 3}, {72, 2.5F}};
  TestOctree<2> tree(6);
  TreeNode* node = growUniformDensities(tree, {999, 999, 144, 36, 4});
  for (const auto& [target, expected] : depthByTarget) {
    float depth = 0, weight = 0;
    tree.NonLinearGetSampleDepthAndWeight(node, {0.4F, 0.4F, 0.4F}, target - 1, depth, weight);
    EXPECT_NEAR(depth, expected, 1e-5);
    EXPECT_NEAR(weight * std::pow(4, expected), 1, 1e-4);
  }
}

TEST(Splatting, AFractionalDepthSharesTheNormalBetweenTwoLevelsUnlessItIsClamped) {
  for (const int maxDepth : {6, 4}) {
    TestOctree<2> tree(6);
    // Against a target of 2, the density 2 * 4^1.3 at depth 3 asks for depth 3 + 1.3 = 4.3. So 0.3
    // of the normal goes to depth 5 and 0.7 to depth 4, or all of it to depth 4 when that is the
    // maximum.
    growUniformDensities(tree, {1, 1, 1, std::pow(4.0F, 1.3F) * 2});
    tree.NonLinearSplatOrientedPoint({0.4F, 0.4F, 0.4F}, {1, 0, 0}, 3, 1, 1, maxDepth);
    const auto share = [&](int d) {
      // Undoes the sample's weight of 4^-4.3 and the scale of 8^d, which leaves the fraction given
      // to depth d.
      return normalSumAtDepth(tree, d).x * std::pow(4, 4.3) / std::pow(8, d);
    };
    EXPECT_NEAR(share(5), maxDepth == 6 ? 0.3 : 0, 1e-4);
    EXPECT_NEAR(share(4), maxDepth == 6 ? 0.7 : 1, 1e-4);
  }
}

TEST(Splatting, ASampleWithoutItsPathIsReportedAndLeftOut) {
  TestOctree<2> tree(3);
  testing::internal::CaptureStdout();
  tree.NonLinearSplatOrientedPoint({0.4F, 0.4F, 0.4F}, {1, 0, 0}, 2, 1, 1, 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Octree<Degree>::NonLinearSplatOrientedPoint error\n");
  EXPECT_TRUE(tree.sampleNormals->empty());
}

TEST(Shaping, ClippingKeepsOnlyThePathsToNormals) {
  TestOctree<2> tree(3);
  tree.finalize1(COMPLETE_TREE_REFINE);
  ASSERT_EQ(tree.root.leaves(), 512);
  tree.giveNormal(nodeAt(tree.root, 3, {0, 0, 0}), {1, 0, 0});
  tree.giveNormal(nodeAt(tree.root, 3, {7, 7, 7}), {EPSILON, 0, 0});
  tree.ClipTree();
  // The second normal is only EPSILON long and does not keep its path. What stays is the root and
  // three groups of eight children: 1 + 3 * 8 = 25.
  EXPECT_EQ(tree.root.nodes(), 25);
  EXPECT_NE(nodeAt(tree.root, 3, {0, 0, 0}), nullptr);
}

/// The positions along one axis, at `depth`, of the nodes that come within three cells of the
/// centre of the depth-6 `cell`, if each reaches `reach` of its own widths from its centre.
std::vector<int> positionsNear(int cell, int depth, double reach) {
  const int width = 1 << (6 - depth);
  std::vector<int> positions;
  for (int p = 0; p < 1 << depth; ++p) {
    // Distances are in depth-6 cells. For cell 30 at depth 4 with reach 0.5, the width is 4 and
    // the limit 5, so positions 6, 7 and 8 qualify, with centres at 26, 30 and 34 against 30.5.
    if (std::abs((p + 0.5) * width - (cell + 0.5)) < 3 + reach * width) positions.push_back(p);
  }
  return positions;
}

/// Expects the path to that cell, the nodes near it down to 6 - refine, their siblings and no more.
void expectRefinedAround(TreeNode& root, const std::array<int, 3>& cell, int refine, double reach) {
  TreeNode expected;
  nodeCovering(expected, 6, cell, true);
  // With refine at -1 or 6 the loop does not run, and only the path and its siblings are expected.
  for (int depth = 1; refine >= 0 && depth <= 6 - refine; ++depth) {
    for (const int x : positionsNear(cell[0], depth, reach)) {
      for (const int y : positionsNear(cell[1], depth, reach)) {
        for (const int z : positionsNear(cell[2], depth, reach)) {
          ASSERT_NE(nodeAt(root, depth, {x, y, z}), nullptr);
          nodeCovering(expected, depth, {x, y, z}, true);
        }
      }
    }
  }
  // The nodes near the cell were found above, so equal counts rule out extra ones.
  EXPECT_EQ(root.nodes(), expected.nodes());
}

TEST(Shaping, RefiningGoesBySupportsAroundANormalAndByCellsAroundARightHandSide) {
  const std::array cell = {30, 34, 9};
  for (const int refine : {-1, 0, 2, 3, 6}) {
    SCOPED_TRACE(refine);
    TestOctree<2> byNormal(6), byRightHandSide(6);
    byNormal.giveNormal(nodeCovering(byNormal.root, 6, cell, true), {1, 0, 0});
    byNormal.finalize1(refine);
    expectRefinedAround(byNormal.root, cell, refine, 1.5);

    nodeCovering(byRightHandSide.root, 6, cell, true)->payload.coefficient = -1;
    byRightHandSide.finalize2(refine);
    expectRefinedAround(byRightHandSide.root, cell, refine, 0.5);
  }
}

}  // namespace
