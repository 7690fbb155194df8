// Cutting away what carries no normal, and refining around what does.
#pragma once

#include <algorithm>
#include <cmath>

#include "Solver/Octree.h"

/// Splits the visited leaves that are shallower than targetDepth.
template <int Degree>
struct Octree<Degree>::RefineFunction {
  // Exclusive limit: the deepest node that is split lies one level above it, so new leaves are at
  // this depth at most.
  int targetDepth;

  void Function(TreeNode* node, const TreeNode* /*source*/) const {
    if (!node->children && node->depth < targetDepth) node->initChildren();
  }
};

template <int Degree>
double Octree<Degree>::normalLength(const TreeNode* node) const {
  // A negative index means that the node has no normal and gives length 0. The block solver reads
  // the same field as a position among the sorted nodes, so call this only while it still indexes
  // sampleNormals.
  const int index = node->payload.indexOrCase;
  return index >= 0 ? Length((*sampleNormals)[index]) : 0;
}

// Searches the node and its whole subtree, stopping at the first normal longer than epsilon.
template <int Degree>
bool Octree<Degree>::HasNormals(const TreeNode* node, float epsilon) const {
  if (node->payload.indexOrCase >= 0 && normalLength(node) > epsilon) return true;
  return node->children &&
         std::any_of(node->children, node->children + Cube::CORNERS,
                     [&](const TreeNode& child) { return HasNormals(&child, epsilon); });
}

// Children go or stay together: one child with a normal in its subtree keeps its siblings too. The
// node's own normal plays no part.
template <int Degree>
void Octree<Degree>::ClipTree() {
  const auto hasNormals = [this](const TreeNode& child) { return HasNormals(&child, EPSILON); };
  for (TreeNode* node = &root; node; node = root.nextNode(node)) {
    if (node->children &&
        std::none_of(node->children, node->children + Cube::CORNERS, hasNormals)) {
      node->detachChildren();
    }
  }
}

template <int Degree>
void Octree<Degree>::refineAround(TreeNode* node, int refine, int testWidth) {
  // With a node at depth 8 and a refine of 2, leaves nearby are split until they reach depth 6, so
  // a larger refine splits less.
  RefineFunction split{node->depth - refine};
  const int deepestSplit = split.targetDepth - 1;
  TreeNode::ProcessMaxDepthNodeAdjacentNodes(functionData.basisDepth, node, 2 * supportWidth, &root,
                                             testWidth, deepestSplit, &split, true);
}

template <int Degree>
void Octree<Degree>::finalize1(int refine) {
  if (refine < 0 && refine != COMPLETE_TREE_REFINE) return;
  // A box of this many widths around a node holds the supports of all its children.
  const int childSupportsWidth = supportWidth / 2 + 1;
  // The next node is looked up after the split, so the walk can go on into children just made.
  for (TreeNode* node = &root; node; node = root.nextNode(node)) {
    if (refine == COMPLETE_TREE_REFINE) {
      RefineFunction{functionData.basisDepth}.Function(node, nullptr);
    } else if (normalLength(node) > EPSILON) {
      refineAround(node, refine, childSupportsWidth);
    }
  }
}

// Goes by coefficients instead of normals, so these must be set beforehand, and it uses a narrower
// box than finalize1.
template <int Degree>
void Octree<Degree>::finalize2(int refine) {
  if (refine < 0) return;
  for (TreeNode* node = &root; node; node = root.nextNode(node)) {
    if (std::abs(node->payload.coefficient) > EPSILON) refineAround(node, refine, 1);
  }
}
