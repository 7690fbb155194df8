/*
 * Checks the octree's values at corners and centres against a plain sum over all nodes, on trees
 * that hold a random function from a fixed seed. It also checks that a corner has one value
 * whichever node is asked, and that the iso-value is a weighted mean of values at node centres.
 */
#include <gtest/gtest.h>

#include "Tree/VertexData.h"
#include "support/Octrees.h"

namespace {

TEST(Evaluation, CornersAndCentresAgreeWithASumOverAllNodes) {
  std::mt19937 random(8);
  TestOctree<2> tree(4);
  tree.growRandomFunction(random);
  tree.functionData.setValueTables(3, 0);
  const std::vector<TreeNode*> nodes = allNodes(tree.root);
  for (int i = 0; i < 200; ++i) {
    const TreeNode* node = nodes[random() % nodes.size()];
    const Point3D<double> p = cornerOf(node, i % 8);
    ASSERT_NEAR(tree.getCenterValue(node), tree.bruteForceValue(pointIn(node, 0.5, 0.5, 0.5)),
                1e-5);
    ASSERT_NEAR(tree.getCornerValue(node, i % 8), tree.bruteForceValue(p), 1e-5);

    float value = 0;
    Point3D<float> gradient;
    tree.getCornerValueAndNormal(node, i % 8, value, gradient);
    ASSERT_EQ(value, tree.getCornerValue(node, i % 8));
    Point3D<double> step;
    step[i % 3] = 1e-6;
    // A central difference along one axis. As 3 and 8 share no factor, the rounds pair each axis
    // with each corner number.
    ASSERT_NEAR(gradient[i % 3],
                (tree.bruteForceValue(p + step) - tree.bruteForceValue(p - step)) / 2e-6, 1e-2);
  }
}

TEST(Evaluation, EveryNodeAtAPointGivesTheSameBits) {
  std::mt19937 random(9);
  TestOctree<2> tree(6);
  tree.growRandomFunction(random);
  KeyMap<float> seen;
  for (const TreeNode* node : allNodes(tree.root)) {
    for (int corner = 0; corner < 8; ++corner) {
      const float value = tree.getCornerValue(node, corner);
      // Nodes of different sizes that meet at a corner share its key, so later values are compared
      // with the first one stored.
      ASSERT_EQ(seen.findOrAdd(VertexData::CornerIndex(node, corner, 6), [&] { return value; }),
                value);
    }
  }
}

template <int Degree>
void expectWeightedMeanOfCentres() {
  std::mt19937 random(10);
  TestOctree<Degree> tree(3);
  tree.growRandomFunction(random);
  // No node has a weight yet, so the mean is 0 / 0.
  EXPECT_TRUE(std::isnan(tree.GetIsoValue()));
  const std::vector<TreeNode*> nodes = allNodes(tree.root);
  // This also stores the weight in the node, so expected must be computed before GetIsoValue is
  // called again. The weights 2 and 1 add up to the divisor 3.
  const auto weigh = [&](TreeNode* node, float weight) {
    node->payload.sampleDensity = weight;
    return weight * tree.bruteForceValue(pointIn(node, 0.5, 0.5, 0.5));
  };
  const double expected = (weigh(nodes.front(), 2) + weigh(nodes.back(), 1)) / 3;
  EXPECT_NEAR(tree.GetIsoValue(), expected, 1e-5);
}

TEST(Evaluation, TheIsoValueIsAWeightedMeanByNeighbourhoodsAndByTraversal) {
  expectWeightedMeanOfCentres<2>();
  expectWeightedMeanOfCentres<3>();
}

}  // namespace
