/*
 * Checks the storage and the order of octree nodes: the block allocator, walks over subtrees, the
 * list sorted by depth, and the integer keys of points on cells. Expected values come from a plain
 * scan of the tree or from the corners of child cells. The allocator is set through a static
 * function of TreeNode, so a setting outlasts the test that made it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Tree/SortedTreeNodes.h"
#include "Tree/VertexData.h"
#include "support/Trees.h"

namespace {

TEST(BlockAllocator, RewindHandsOutTheSameElementsReset) {
  BlockAllocator<int> allocator;
  allocator.configure(4);
  std::vector<int*> runs;
  // Runs of 3, 1, 3 and 3 are taken from blocks of 4. The first two fill one block, so they are
  // adjacent; the other two need a block each, because a run is not split.
  for (int i = 0; i < 4; ++i) *runs.emplace_back(allocator.takeElements(i == 1 ? 1 : 3)) = 7;
  EXPECT_EQ(runs[1], runs[0] + 3);

  allocator.rewind();
  // A second rewind with nothing taken in between must change nothing.
  allocator.rewind();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(allocator.takeElements(i == 1 ? 1 : 3), runs[i]);
    EXPECT_EQ(*runs[i], 0);
  }
}

TEST(OctNode, ChildrenThatDoNotFitABlockEndTheProcess) {
  // EXPECT_EXIT runs this in a child process, so the block size of 7 does not carry over to the
  // other tests.
  const auto split = [] {
    TreeNode::SetAllocator(7);
    TreeNode().initChildren();
  };
  EXPECT_EXIT(split(), testing::ExitedWithCode(1),
              "^Allocator Error, elements bigger than block-size: 8>7\n"
              "Failed to initialize children in OctNode::initChildren\n$");
}

TEST(OctNode, ATreeSurvivesAChangeOfAllocator) {
  TreeNode root;
  TreeNode::SetAllocator(20);
  nodeCovering(root, 3, {0, 0, 0}, true);
  TreeNode::SetAllocator(0);
  nodeCovering(root, 5, {0, 0, 0}, true);
  // The root and five groups of eight children, the first three taken from blocks of 20 and the
  // others after the change.
  EXPECT_EQ(root.nodes(), 41);
}

TEST(OctNode, WalksAndCountsAgreeWithARecursiveScan) {
  std::mt19937 random(2);
  TreeNode root;
  growRandomTree(root, 4, random);
  // Starting from every node in turn shows that a walk ends with its own subtree and does not go
  // on to the siblings of its top.
  for (TreeNode* top : allNodes(root)) {
    std::vector<TreeNode*> expected = allNodes(*top);
    std::vector<TreeNode*> walked;
    for (TreeNode* n = top->nextNode(nullptr); n; n = top->nextNode(n)) walked.push_back(n);
    ASSERT_EQ(walked, expected);
    EXPECT_EQ(top->nodes(), std::ssize(expected));

    std::erase_if(expected, [](const TreeNode* n) { return n->children != nullptr; });
    walked.clear();
    for (TreeNode* n = top->nextLeaf(nullptr); n; n = top->nextLeaf(n)) walked.push_back(n);
    ASSERT_EQ(walked, expected);
    EXPECT_EQ(top->leaves(), std::ssize(expected));
    EXPECT_EQ(nodeAt(root, top->depth, top->position()), top);
  }
  EXPECT_EQ(root.maxDepth(), 4);
}

TEST(SortedTreeNodes, ListsTheNodesAsTheComparisonSortsThem) {
  std::mt19937 random(3);
  TreeNode root;
  growRandomTree(root, 5, random);
  std::vector<TreeNode*> expected = allNodes(root);
  std::qsort(expected.data(), expected.size(), sizeof(TreeNode*),
             TreeNode::CompareForwardPointerDepths);

  SortedTreeNodes sorted;
  sorted.set(root, true);
  EXPECT_EQ(sorted.sortedNodes, expected);
  // The root is at 0, so child 4 is the second node of depth 1: within a depth, nodes do not
  // follow their child indices.
  EXPECT_EQ(sorted.sortedNodes[2], &root.children[4]);
  EXPECT_EQ(sorted.levelCount, 6);
  int position = 0;
  // Depths 6 to 8 lie past the last level and must give empty ranges.
  for (int depth = 0; depth < 9; ++depth) {
    for (const TreeNode* node : sorted.atDepth(depth)) {
      EXPECT_EQ(node->depth, depth);
      EXPECT_EQ(node->payload.indexOrCase, position++);
    }
  }
  EXPECT_EQ(position, root.nodes());
}

TEST(VertexData, ACellsPointsAreTheCornersOfItsChildren) {
  constexpr int D = VertexData::MAX_DEPTH;
  TreeNode root;
  const TreeNode* node = nodeCovering(root, D, {8191, 4000, 1}, true)->parent;
  // The key of a corner of one child. Corner 7 of child 0 is the centre of the cell; likewise, the
  // corner that a child shares with the one at an edge's other end is the middle of that edge.
  const auto between = [node](int from, int to) {
    return VertexData::CornerIndex(&node->children[from], to, D);
  };
  // The parent lies at (4095, 2000, 0), so its far corner is (4096, 2001, 1) in its own widths and
  // (16384, 8004, 4) in quarters of them. Each axis takes 15 bits, and the third needs 64-bit
  // arithmetic, as 4 << 30 exceeds an int.
  EXPECT_EQ(VertexData::CornerIndex(node, 7, D), 16384 | 8004 << 15 | std::int64_t{4} << 30);
  EXPECT_EQ(VertexData::CenterIndex(node, D), between(0, 7));
  int c1 = 0, c2 = 0, c3 = 0, c4 = 0;
  for (int edge = 0; edge < Cube::EDGES; ++edge) {
    Cube::EdgeCorners(edge, c1, c2);
    EXPECT_EQ(VertexData::EdgeIndex(node, edge, D), between(c1, c2));
  }
  for (int face = 0; face < Cube::FACES; ++face) {
    Cube::FaceCorners(face, c1, c2, c3, c4);
    EXPECT_EQ(VertexData::FaceIndex(node, face, D), between(c1, c4));
  }
}

}  // namespace
