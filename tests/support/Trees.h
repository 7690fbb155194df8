// Small trees, and what a brute-force scan of one needs.
#pragma once

#include <array>
#include <random>
#include <vector>

#include "Tree/TreeNode.h"

/// Every node of the subtree, in pre-order.
inline std::vector<TreeNode*> allNodes(TreeNode& node) {
  std::vector<TreeNode*> nodes = {&node};
  for (int k = 0; node.children && k < 8; ++k) {
    const std::vector<TreeNode*> below = allNodes(node.children[k]);
    nodes.insert(nodes.end(), below.begin(), below.end());
  }
  return nodes;
}

/// Splits the root, and below it two nodes in five, down to `maxDepth`.
inline void growRandomTree(TreeNode& node, int maxDepth, std::mt19937& random) {
  if (node.depth == maxDepth || (node.parent && random() % 5 >= 2)) return;
  node.initChildren();
  for (int k = 0; k < 8; ++k) growRandomTree(node.children[k], maxDepth, random);
}

/// The deepest node down to `depth` that covers that cell; null outside the unit cube. With
/// `create`, the tree grows to the cell itself.
inline TreeNode* nodeCovering(TreeNode& root, int depth, const std::array<int, 3>& cell,
                              bool create = false) {
  for (const int p : cell) {
    if (p < 0 || p >= 1 << depth) return nullptr;
  }
  TreeNode* node = &root;
  for (int shift = depth - 1; shift >= 0 && (node->children || create); --shift) {
    if (!node->children) node->initChildren();
    const auto bit = [&](int axis) { return cell[axis] >> shift & 1; };
    node = &node->children[bit(0) + 2 * bit(1) + 4 * bit(2)];
  }
  return node;
}

/// The node of exactly that depth and cell, or null.
inline TreeNode* nodeAt(TreeNode& root, int depth, const std::array<int, 3>& cell) {
  TreeNode* node = nodeCovering(root, depth, cell);
  return node && node->depth == depth ? node : nullptr;
}

/// A number in [-1, 1] that is the same with every standard library.
inline float randomUnit(std::mt19937& random) {
  return static_cast<float>(random() % 2001) / 1000 - 1;
}
