// The linear system: its right-hand side <V, grad Bi> and its matrix <grad Bi, grad Bj>.
//
// The derivative tables hold ratios to the plain product, so both come out as the product of three
// plain entries times a sum of three ratios.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Solver/Octree.h"

/// Per axis, where the dot tables hold the pair of a function of `index` and one of `node`.
inline std::array<int, 3> pairIndices(const std::array<std::int16_t, 3>& index,
                                      const TreeNode* node) {
  const auto on = [&](int axis) {
    return static_cast<int>(packedIndex(index[axis], node->offsets[axis]));
  };
  return {on(0), on(1), on(2)};
}

/// Adds what the normal of one source node contributes to the visited nodes' right-hand sides.
template <int Degree>
struct Octree<Degree>::DivergenceFunction {
  Point3D<float> sourceNormal;
  const Octree* octree;
  std::array<std::int16_t, 3> sourceIndex;

  void Function(TreeNode* node, const TreeNode* /*source*/) const {
    const std::array<int, 3> pairIndex = pairIndices(sourceIndex, node);
    const Basis& basis = octree->functionData;
    const auto dot = [&](int axis) { return basis.dotProductTable[pairIndex[axis]]; };
    const auto flux = [&](int axis) {
      // The table has the derivative on the larger index; moving it to the other flips the sign.
      const float n = sourceNormal[axis];
      return (sourceIndex[axis] < node->offsets[axis] ? -n : n) *
             basis.dDotProductTable[pairIndex[axis]];
    };
    node->payload.coefficient += dot(0) * dot(1) * dot(2) * (flux(0) + flux(1) + flux(2));
  }
};

template <int Degree>
void Octree<Degree>::SetLaplacianWeights() {
  functionData.setDotTables(Basis::PLAIN_DOT_FLAG | Basis::D_DOT_FLAG);
  for (TreeNode* node = &root; node; node = root.nextNode(node)) {
    const double length = normalLength(node);
    node->payload.sampleDensity = static_cast<float>(length);
    if (length > EPSILON) {
      DivergenceFunction divergence{(*sampleNormals)[node->payload.indexOrCase], this,
                                    node->offsets};
      TreeNode::ProcessNodeAdjacentNodes(functionData.basisDepth, node, supportWidth, &root,
                                         supportWidth, &divergence, true);
    }
  }
  functionData.clearDotTables(Basis::D_DOT_FLAG);
  MemoryUsage();
  sampleNormals.reset();
}

template <int Degree>
inline float Octree<Degree>::GetLaplacian(const int pairIndex[3]) const {
  const auto dot = [&](int axis) { return functionData.dotProductTable[pairIndex[axis]]; };
  const auto d2 = [&](int axis) { return functionData.d2DotProductTable[pairIndex[axis]]; };
  return dot(0) * dot(1) * dot(2) * (d2(0) + d2(1) + d2(2));
}

/// What the two row functions share. A coupled pair is stored in the row of the node that comes
/// later by x, then y, then z.
template <int Degree>
struct Octree<Degree>::RowCollector {
  const Octree* octree;
  int rowDepth = 0;
  std::array<int, 3> rowOrderIndex{};  // the row's cell
  std::array<std::int16_t, 3> rowFunctionIndex{};
  std::vector<MatrixEntry<float>> entryBuffer;
  int entryCount = 0;

  explicit RowCollector(const Octree* tree) : octree(tree) {
    const int reach = 2 * tree->supportWidth - 1;
    entryBuffer.resize(reach * reach * reach);
  }

  void startRow(const TreeNode* row) {
    rowDepth = row->depth;
    rowOrderIndex = row->position();
    rowFunctionIndex = row->offsets;
    entryCount = 0;
  }

  /// Whether entries of this row can lie below the node.
  bool leadsToEntries(const TreeNode* node) const {
    return node->depth < rowDepth &&
           node->position(0) <= rowOrderIndex[0] >> (rowDepth - node->depth);
  }

  bool belongsToRow(const TreeNode* node) const {
    return node->depth == rowDepth && node->offsets <= rowFunctionIndex;
  }

  void addEntry(const TreeNode* node, const TreeNode* row, int column) {
    float coupling = octree->GetLaplacian(pairIndices(rowFunctionIndex, node).data());
    // A stored entry counts twice, at (r, c) and at (c, r), so the diagonal is kept at half.
    if (node == row) coupling *= 0.5F;
    if (std::abs(coupling) > EPSILON) entryBuffer[entryCount++] = {column, coupling};
  }
};

/// Collects a row of the system of a whole depth, which starts at the sorted position rowStart.
template <int Degree>
struct Octree<Degree>::LaplacianMatrixFunction : RowCollector {
  int rowStart;

  bool Function(const TreeNode* node, const TreeNode* row) {
    if (this->belongsToRow(node)) this->addEntry(node, row, node->payload.indexOrCase - rowStart);
    return this->leadsToEntries(node);
  }
};

/// Collects a row of the system of one block and its margin, whose nodes hold their row numbers.
template <int Degree>
struct Octree<Degree>::RestrictedLaplacianMatrixFunction : RowCollector {
  int blockNodeDepth;
  std::array<int, 3> blockCell;
  float blockMargin;

  bool Function(const TreeNode* node, const TreeNode* row) {
    if (this->belongsToRow(node) && isInSystem(node)) {
      this->addEntry(node, row, node->payload.indexOrCase);
    }
    return this->leadsToEntries(node);
  }

  bool isInSystem(const TreeNode* node) const {
    const int shift = node->depth - blockNodeDepth;
    const float halfBlock = static_cast<float>(1 << shift) * 0.5F;
    const auto isWithin = [&](int axis) {
      const auto cell = static_cast<float>(node->position(axis) - (blockCell[axis] << shift));
      return std::abs(cell - (halfBlock - 0.5F)) < halfBlock + blockMargin;
    };
    return isWithin(0) && isWithin(1) && isWithin(2);
  }
};

template <int Degree>
template <class RowFunction>
void Octree<Degree>::fillRows(Matrix& M, Nodes rows, RowFunction& function) {
  M.Resize(static_cast<int>(rows.size()));
  for (int r = 0; r < M.rowCount; ++r) {
    function.startRow(rows[r]);
    TreeNode::ProcessTerminatingNodeAdjacentNodes(functionData.basisDepth, rows[r],
                                                  2 * supportWidth - 1, &root, 1, &function, true);
    M.SetRowSize(r, function.entryCount);
    std::copy_n(function.entryBuffer.begin(), M.rowLengths[r], M.rowEntries[r]);
  }
}

template <int Degree>
int Octree<Degree>::GetFixedDepthLaplacian(Matrix& M, int depth, const SortedTreeNodes& sNodes) {
  LaplacianMatrixFunction function{RowCollector(this), sNodes.depthStart[depth]};
  fillRows(M, sNodes.atDepth(depth), function);
  return 1;
}

template <int Degree>
int Octree<Degree>::GetRestrictedFixedDepthLaplacian(Matrix& M, int /*depth*/, const int* entries,
                                                     int entryCount, const TreeNode* blockNode,
                                                     float blockMargin,
                                                     const SortedTreeNodes& sNodes) {
  // For the time of the build the nodes hold their row numbers, which saves a table of them.
  std::vector<TreeNode*> rows(entryCount);
  for (int i = 0; i < entryCount; ++i) {
    rows[i] = sNodes.sortedNodes[entries[i]];
    rows[i]->payload.indexOrCase = i;
  }
  RestrictedLaplacianMatrixFunction function{RowCollector(this), blockNode->depth,
                                             blockNode->position(), blockMargin};
  fillRows(M, rows, function);
  for (int i = 0; i < entryCount; ++i) rows[i]->payload.indexOrCase = entries[i];
  return 1;
}
