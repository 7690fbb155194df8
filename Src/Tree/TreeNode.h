// The node that the reconstruction uses, with all its operations.
#pragma once

#include "Tree/Neighbors.h"
#include "Tree/OctNode.h"
#include "Tree/Traversals.h"

/// A node's payload. Each field changes its meaning as the run moves on.
struct TreeNodeData {
  /// Whether a new payload starts without an index (-1) or with the empty case (0).
  static inline bool UseIndex = true;

  /// The index of the node's normal (-1: none) while the tree is built, its sorted position while
  /// the system is solved, and its marching-cubes case during extraction.
  int indexOrCase = UseIndex ? -1 : 0;
  /// The density of samples while the tree is built, then the length of the node's normal.
  float sampleDensity = 0;
  /// The node's entry in the right-hand side, then the coefficient of its basis function.
  float coefficient = 0;
};

using TreeNode = OctNode<TreeNodeData, float>;
