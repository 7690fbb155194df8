#include "Tree/SortedTreeNodes.h"

#include <array>
#include <iterator>

void SortedTreeNodes::set(TreeNode& root, bool setIndex) {
  // Nodes of one depth are ordered by their parents, and siblings by x, then y, then z. So a
  // breadth-first walk meets them already sorted.
  constexpr std::array<int, Cube::CORNERS> SIBLING_ORDER = {0, 4, 2, 6, 1, 5, 3, 7};

  sortedNodes.clear();
  sortedNodes.reserve(root.nodes());
  sortedNodes.push_back(&root);
  depthStart.clear();
  for (int i = 0; i < std::ssize(sortedNodes); ++i) {
    TreeNode* node = sortedNodes[i];
    if (node->depth == std::ssize(depthStart)) depthStart.push_back(i);
    if (setIndex) node->payload.indexOrCase = i;
    if (!node->children) continue;
    for (const int k : SIBLING_ORDER) sortedNodes.push_back(&node->children[k]);
  }
  levelCount = static_cast<int>(depthStart.size());
  depthStart.push_back(static_cast<int>(sortedNodes.size()));
}

std::span<TreeNode* const> SortedTreeNodes::atDepth(int depth) const {
  if (depth >= levelCount) return {};
  return {sortedNodes.data() + depthStart[depth], sortedNodes.data() + depthStart[depth + 1]};
}
