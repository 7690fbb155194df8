// Which root an edge stands for. A root is named by the finest edge that carries it, so that coarse
// and fine leaves along one line agree on their vertices.
#pragma once

#include <cstdint>

#include "Cube.h"
#include "MarchingCubes.h"
#include "Solver/Octree.h"

inline int caseOf(const TreeNode* node) {
  return node->payload.indexOrCase;
}

/// One edge of one node.
struct NodeEdge {
  const TreeNode* node;
  int edge;

  bool isCrossed() const { return MarchingCubes::HasEdgeRoots(caseOf(node), edge); }

  /// The same edge as a neighbour with children has it; if there is none, this.
  NodeEdge onSplitNeighbor(int maxDepth) const {
    if (node->depth >= maxDepth) return *this;
    int f1 = 0, f2 = 0;
    Cube::FacesAdjacentToEdge(edge, f1, f2);
    for (const int face : {f1, f2}) {
      const TreeNode* across = node->faceNeighbor(face);
      if (across && across->children) return {across, Cube::FaceReflectEdgeIndex(edge, face)};
    }
    const TreeNode* diagonal = node->edgeNeighbor(edge);
    if (diagonal && diagonal->children) return {diagonal, Cube::EdgeReflectEdgeIndex(edge)};
    return *this;
  }

  /// The line that the edge lies on, as fine-grid coordinates, and its interval of that line, as a
  /// 1-D function index: axis | first << 5 | second << 25 | interval << 45.
  std::int64_t key(int maxDepth) const {
    int axis = 0, i = 0, j = 0;
    Cube::FactorEdgeIndex(edge, axis, i, j);
    const auto [a, b] = Cube::OtherAxes(axis);
    const std::int64_t width = node->width(maxDepth + 1);
    return axis | (node->position(a) + i) * width << 5 | (node->position(b) + j) * width << 25 |
           std::int64_t{node->offsets[axis]} << 45;
  }
};

template <int Degree>
bool Octree<Degree>::GetRootIndex(const TreeNode* node, int edge, int maxDepth, RootInfo& found) {
  if (!NodeEdge{node, edge}.isCrossed()) return false;
  const NodeEdge finest = NodeEdge{node, edge}.onSplitNeighbor(maxDepth);
  if (!finest.node->children) {
    found = {finest.node, finest.edge, finest.key(maxDepth)};
    return true;
  }
  int c1 = 0, c2 = 0;
  Cube::EdgeCorners(finest.edge, c1, c2);
  return GetRootIndex(&finest.node->children[c1], finest.edge, maxDepth, found) ||
         GetRootIndex(&finest.node->children[c2], finest.edge, maxDepth, found);
}

template <int Degree>
bool Octree<Degree>::GetRootPair(const RootInfo& given, int maxDepth, RootInfo& partner) {
  int c1 = 0, c2 = 0;
  Cube::EdgeCorners(given.leafEdge, c1, c2);
  for (const TreeNode* node = given.leaf; node->parent; node = node->parent) {
    const int c = node->childIndex();
    if (c != c1 && c != c2) return false;  // the line runs through the parent, not along its edge
    if (!NodeEdge{node->parent, given.leafEdge}.isCrossed()) {
      const TreeNode* otherHalf = &node->parent->children[c == c1 ? c2 : c1];
      return GetRootIndex(otherHalf, given.leafEdge, maxDepth, partner);
    }
  }
  return false;
}

template <int Degree>
bool Octree<Degree>::GetRootIndex(std::int64_t rootKey, const RootTable& sharedRoots,
                                  const RootTable* blockRoots, CoredPointIndex& found) {
  const int* shared = sharedRoots.find(rootKey);
  const int* index = shared || !blockRoots ? shared : blockRoots->find(rootKey);
  if (index) found = {*index, shared != nullptr};
  return index != nullptr;
}

template <int Degree>
bool Octree<Degree>::IsBoundaryEdge(const TreeNode* node, int axis, int i, int j,
                                    int extractionBlockDepth) {
  const auto [a, b] = Cube::OtherAxes(axis);
  return IsBoundaryFace(node, Cube::FaceIndex(a, i), extractionBlockDepth) ||
         IsBoundaryFace(node, Cube::FaceIndex(b, j), extractionBlockDepth);
}
