#pragma once

#include <span>
#include <vector>

#include "Tree/TreeNode.h"

/// The nodes that a tree had at one moment, in the order of CompareForwardPointerDepths.
class SortedTreeNodes {
 public:
  std::vector<TreeNode*> sortedNodes;
  /// Where each depth starts in `sortedNodes`, and last the number of nodes.
  std::vector<int> depthStart;
  int levelCount = 0;

  /// Lists the tree anew. With `setIndex`, each node's indexOrCase becomes its place in the list.
  void set(TreeNode& root, bool setIndex);

  /// The nodes of one depth (0 or more); none if the tree is not that deep.
  std::span<TreeNode* const> atDepth(int depth) const;
};
