/*
 * Checks the neighbours that octree nodes report against searches from the root for the cell one
 * step away. cellBeside and across turn a node and a face or edge into the position to search for.
 * The fixture grows a random tree and lists its nodes once, so nodes that a test creates later do
 * not join the list.
 */
#include <gtest/gtest.h>

#include "support/Trees.h"

namespace {

std::array<int, 3> cellBeside(const TreeNode* node, const std::array<int, 3>& step) {
  return {node->position(0) + step[0], node->position(1) + step[1], node->position(2) + step[2]};
}

std::array<int, 3> across(int face, std::array<int, 3> step = {}) {
  // Faces come in pairs per axis, the even one on the lower side: face 3 steps by +1 along axis 1.
  // Feeding one face's step into another gives the diagonal across an edge, so faces 0 and 3 make
  // {-1, 1, 0}.
  step[face / 2] = face % 2 == 0 ? -1 : 1;
  return step;
}

struct Neighbors : testing::Test {
  std::mt19937 random{4};
  TreeNode root;
  std::vector<TreeNode*> nodes;

  Neighbors() {
    growRandomTree(root, 5, random);
    nodes = allNodes(root);
  }

  /// Compares each slot with what find(cell) gives.
  template <class Node, class Find>
  void expectSlots(const Neighborhood<Node>& found, const TreeNode* node, Find find) {
    for (int s = 0; s < 27; ++s) {
      // The three base-3 digits of s, each less one, are the step: 13 is the node itself and 5 is
      // {-1, 0, 1}.
      ASSERT_EQ(found.slots[s / 9][s / 3 % 3][s % 3],
                find(cellBeside(node, {s / 9 - 1, s / 3 % 3 - 1, s % 3 - 1})));
    }
  }
};

TEST_F(Neighbors, AcrossFacesAndEdgesAreThoseOfASearchFromTheRoot) {
  for (const TreeNode* node : nodes) {
    for (int face = 0; face < Cube::FACES; ++face) {
      ASSERT_EQ(node->faceNeighbor(face),
                nodeCovering(root, node->depth, cellBeside(node, across(face))));
    }
    for (int edge = 0; edge < Cube::EDGES; ++edge) {
      int f1 = 0, f2 = 0;
      Cube::FacesAdjacentToEdge(edge, f1, f2);
      ASSERT_EQ(node->edgeNeighbor(edge),
                nodeAt(root, node->depth, cellBeside(node, across(f1, across(f2)))));
    }
  }
}

TEST_F(Neighbors, AreCreatedOnRequestWhereverTheCubeHasRoom) {
  TreeNode::NeighborKey key;
  key.set(5);
  for (int i = 0; i < 100; ++i) {
    TreeNode* node = nodes[random() % nodes.size()];
    const auto create = [&](const auto& cell) {
      return nodeCovering(root, node->depth, cell, true);
    };
    // The node under test creates its neighbour first; the search must then find that same node.
    const TreeNode* found = node->faceNeighbor(i % 6, true);
    EXPECT_EQ(found, create(cellBeside(node, across(i % 6))));
    expectSlots(key.setNeighbors(node), node, create);
  }
}

TEST_F(Neighbors, TheReadingKeyHoldsEveryAncestorWhateverWasAskedBefore) {
  TreeNode::NeighborKey2 key;
  key.set(5);
  for (const TreeNode* node : nodes) {
    key.getNeighbors(node);
    // The request for a shallow node in between must not leave the key with stale levels when the
    // deeper node is asked for again.
    key.getNeighbors(&root.children[random() % 8]);
    key.getNeighbors(node);
    for (const TreeNode* up = node; up; up = up->parent) {
      expectSlots(key.levels[up->depth], up,
                  [&](const auto& cell) { return nodeAt(root, up->depth, cell); });
    }
  }
  // Reading neighbours must not create nodes.
  EXPECT_EQ(root.nodes(), std::ssize(nodes));
}

}  // namespace
