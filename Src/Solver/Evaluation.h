// The implicit function at the points of the fine grid, and the iso-value.
#pragma once

#include <algorithm>
#include <array>

#include "Cube.h"
#include "Solver/Octree.h"
#include "Tree/VertexData.h"

// A Sum is a functor like PointIndexValueFunction: it looks up a node's factor(axis, index) on each
// axis, and add(x, y, z, coefficient) makes a term of them.

template <class Sum>
void addNode(Sum& sum, const TreeNode* node) {
  const auto [x, y, z] = node->offsets;
  sum.add(sum.factor(0, x), sum.factor(1, y), sum.factor(2, z), node->payload.coefficient);
}

/// Like addNode for each slot in turn, but the 27 nodes share their nine factors. Inlined, so that
/// the sum can stay in registers.
template <class Sum>
[[gnu::always_inline]] inline void addNeighborhood(Sum& sum, const TreeNode::Neighbors2& neighbors,
                                                   int lastIndex) {
  const auto factorsOn = [&](int axis) {
    // Beyond the unit cube the slots are null, and any index within the table will do.
    const int own = neighbors.center()->offsets[axis];
    return std::array{sum.factor(axis, std::max(own - 1, 0)), sum.factor(axis, own),
                      sum.factor(axis, std::min(own + 1, lastIndex))};
  };
  const auto x = factorsOn(0), y = factorsOn(1), z = factorsOn(2);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) {
        const TreeNode* node = neighbors.slots[i][j][k];
        if (node) sum.add(x[i], y[j], z[k], node->payload.coefficient);
      }
    }
  }
}

/// Sums the visited nodes' functions at one point.
template <int Degree>
struct Octree<Degree>::PointIndexValueFunction {
  int sampleCount;
  const float* basisValueTable;
  /// Per axis, where the point's row starts in the value tables.
  std::array<int, 3> sampleOffset;
  /// Different leaves meet the same terms in different orders. Summed in double and rounded once,
  /// they still agree on which side of the iso-value the point lies.
  double valueSum = 0;

  PointIndexValueFunction(const Basis& basis, const int point[3])
      : sampleCount(basis.sampleCount),
        basisValueTable(basis.basisValueTable.get()),
        sampleOffset{point[0] * basis.functionCount, point[1] * basis.functionCount,
                     point[2] * basis.functionCount} {}

  void Function(const TreeNode* node) { addNode(*this, node); }

  /// The 1-D function of that index at the point's coordinate on the axis.
  float factor(int axis, int index) const { return basisValueTable[sampleOffset[axis] + index]; }
  void add(float x, float y, float z, float coefficient) { valueSum += y * x * z * coefficient; }

  float value() const { return static_cast<float>(valueSum); }
};

/// Calls sum.Function for the descendants of `node` that touch its corner.
template <class Sum>
void addCornerDescendants(const TreeNode* node, int corner, Sum& sum) {
  while (node->children) {
    node = &node->children[corner];
    sum.Function(node);
  }
}

template <int Degree>
template <class Sum>
Sum Octree<Degree>::sumByTraversal(const int point[3]) {
  Sum sum(functionData, point);
  TreeNode::ProcessPointAdjacentNodes(functionData.basisDepth, point, &root, supportWidth, &sum,
                                      true);
  return sum;
}

// With supports at most three cells wide, the nodes no deeper than `node` that reach a point of
// its cell are all neighbours of it or of an ancestor.
template <int Degree>
template <class Sum>
Sum Octree<Degree>::sumOverNeighborhoods(const TreeNode* node, const int point[3]) {
  Sum sum(functionData, point);
  evalNeighborKey.getNeighbors(node);
  for (int depth = 0; depth <= node->depth; ++depth) {
    addNeighborhood(sum, evalNeighborKey.levels[depth], functionData.functionCount - 1);
  }
  return sum;
}

// Of the deeper nodes, only those that touch the corner reach it.
template <int Degree>
template <class Sum>
Sum Octree<Degree>::sumAtCorner(const TreeNode* node, int corner) {
  int point[3];
  VertexData::CornerIndex(node, corner, functionData.basisDepth, point);
  Sum sum = sumOverNeighborhoods<Sum>(node, point);

  int x = 0, y = 0, z = 0;
  Cube::FactorCornerIndex(corner, x, y, z);
  const TreeNode::Neighbors2& neighbors = evalNeighborKey.levels[node->depth];
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      for (int k = 0; k < 2; ++k) {
        const TreeNode* sharer = neighbors.slots[i + x][j + y][k + z];
        if (!sharer) continue;
        addCornerDescendants(sharer, Cube::AntipodalCornerIndex(Cube::CornerIndex(i, j, k)), sum);
      }
    }
  }
  return sum;
}

template <int Degree>
float Octree<Degree>::getCenterValue(const TreeNode* node) {
  int point[3];
  VertexData::CenterIndex(node, functionData.basisDepth, point);
  auto sum = sumOverNeighborhoods<PointIndexValueFunction>(node, point);
  for (int c = 0; node->children && c < Cube::CORNERS; ++c) {
    sum.Function(&node->children[c]);
    addCornerDescendants(&node->children[c], Cube::AntipodalCornerIndex(c), sum);
  }
  return sum.value();
}

template <int Degree>
float Octree<Degree>::getCornerValue(const TreeNode* node, int corner) {
  return sumAtCorner<PointIndexValueFunction>(node, corner).value();
}

template <int Degree>
float Octree<Degree>::valueAtPoint(const int point[3]) {
  return sumByTraversal<PointIndexValueFunction>(point).value();
}

template <int Degree>
float Octree<Degree>::valueAtCenter(const TreeNode* node) {
  if (!needsTraversal()) return getCenterValue(node);
  int point[3];
  VertexData::CenterIndex(node, functionData.basisDepth, point);
  return valueAtPoint(point);
}

template <int Degree>
float Octree<Degree>::valueAtCorner(const TreeNode* node, int corner) {
  if (!needsTraversal()) return getCornerValue(node, corner);
  int point[3];
  VertexData::CornerIndex(node, corner, functionData.basisDepth, point);
  return valueAtPoint(point);
}

template <int Degree>
float Octree<Degree>::GetIsoValue() {
  if (!needsTraversal()) evalNeighborKey.set(functionData.basisDepth);
  functionData.setValueTables(Basis::VALUE_FLAG, 0);

  float total = 0;
  float weightSum = 0;
  for (const TreeNode* node = &root; node; node = root.nextNode(node)) {
    const float weight = node->payload.sampleDensity;
    if (weight > EPSILON) {
      total += valueAtCenter(node) * weight;
      weightSum += weight;
    }
  }
  return total / weightSum;
}
