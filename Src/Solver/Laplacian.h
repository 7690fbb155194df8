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
#include "Tree/SharedDescent.h"

/// Adds what the normal of one source node contributes to the visited nodes' right-hand sides.
template <int Degree>
struct Octree<Degree>::DivergenceFunction {
  Point3D<float> sourceNormal;
  const Octree* octree;
  std::array<std::size_t, 3> sourceIndex;
  /// Per axis, the source's row of the two tables: its pairs with the indices up to its own.
  std::array<const float*, 3> dotRow;
  std::array<const float*, 3> dDotRow;

  DivergenceFunction(const Octree* tree, const TreeNode* source)
      : sourceNormal((*tree->sampleNormals)[source->payload.indexOrCase]), octree(tree) {
    for (int axis = 0; axis < 3; ++axis) {
      sourceIndex[axis] = source->offsets[axis];
      dotRow[axis] = &tree->functionData.dotProductTable[packedRow(sourceIndex[axis])];
      dDotRow[axis] = &tree->functionData.dDotProductTable[packedRow(sourceIndex[axis])];
    }
  }

  void Function(TreeNode* node, const TreeNode* /*source*/) const {
    std::array<float, 3> dot{};
    std::array<float, 3> flux{};
    for (int axis = 0; axis < 3; ++axis) {
      const std::size_t index = node->offsets[axis];
      if (index <= sourceIndex[axis]) [[likely]] {
        dot[axis] = dotRow[axis][index];
        flux[axis] = sourceNormal[axis] * dDotRow[axis][index];
      } else {
        // The table has the derivative on the larger index; moving it to the other flips the sign.
        const std::size_t pairIndex = packedRow(index) + sourceIndex[axis];
        dot[axis] = octree->functionData.dotProductTable[pairIndex];
        flux[axis] = -sourceNormal[axis] * octree->functionData.dDotProductTable[pairIndex];
      }
    }
    node->payload.coefficient += dot[0] * dot[1] * dot[2] * (flux[0] + flux[1] + flux[2]);
  }
};

template <int Degree>
void Octree<Degree>::SetLaplacianWeights() {
  functionData.setDotTables(Basis::PLAIN_DOT_FLAG | Basis::D_DOT_FLAG);
  SharedDescent<DivergenceFunction> sources;
  const auto addDivergence = [&] {
    TreeNode::ProcessNodeAdjacentNodes(functionData.basisDepth, sources.query(),
                                       sources.queryWidth(supportWidth), &root, supportWidth,
                                       &sources, true);
    sources.members.clear();
  };
  for (TreeNode* node = &root; node; node = root.nextNode(node)) {
    const double length = normalLength(node);
    node->payload.sampleDensity = static_cast<float>(length);
    if (!(length > EPSILON)) continue;
    if (!sources.admits(node)) addDivergence();
    sources.members.push_back({node, DivergenceFunction(this, node)});
  }
  if (!sources.members.empty()) addDivergence();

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
  std::int64_t rowOrderIndex = 0;
  std::array<std::int16_t, 3> rowFunctionIndex{};
  MatrixEntry<float>* entryBuffer = nullptr;
  int entryCount = 0;

  /// Sorts the nodes of one depth by x, then y, then z.
  static std::int64_t orderIndex(const TreeNode* node) {
    const auto [x, y, z] = node->offsets;
    return std::int64_t{x} << 32 | y << 16 | z;
  }

  void startRow(const TreeNode* row, MatrixEntry<float>* buffer) {
    rowDepth = row->depth;
    rowOrderIndex = orderIndex(row);
    rowFunctionIndex = row->offsets;
    entryBuffer = buffer;
    entryCount = 0;
  }

  /// Whether entries of this row can lie below a node that is shallower than it.
  bool leadsToEntries(const TreeNode* node) const {
    // Counted from 1, a function index shifts right to that of its ancestor.
    return node->offsets[0] + 1 <= (rowFunctionIndex[0] + 1) >> (rowDepth - node->depth);
  }

  /// Whether a node of the row's depth comes no later than the row.
  bool isInOrder(const TreeNode* node) const { return orderIndex(node) <= rowOrderIndex; }

  void addEntry(const TreeNode* node, const TreeNode* row, int column) {
    int pairIndex[3];
    for (int axis = 0; axis < 3; ++axis) {
      pairIndex[axis] = static_cast<int>(packedIndex(rowFunctionIndex[axis], node->offsets[axis]));
    }
    float coupling = octree->GetLaplacian(pairIndex);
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
    if (node->depth < this->rowDepth) return this->leadsToEntries(node);
    if (this->isInOrder(node)) this->addEntry(node, row, node->payload.indexOrCase - rowStart);
    return false;
  }
};

/// Collects a row of the system of one block and its margin, whose nodes hold their row numbers.
template <int Degree>
struct Octree<Degree>::RestrictedLaplacianMatrixFunction : RowCollector {
  int blockNodeDepth;
  std::array<int, 3> blockCell;
  float blockMargin;

  bool Function(const TreeNode* node, const TreeNode* row) {
    if (node->depth < this->rowDepth) return this->leadsToEntries(node);
    if (this->isInOrder(node) && isInSystem(node)) {
      this->addEntry(node, row, node->payload.indexOrCase);
    }
    return false;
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
void Octree<Degree>::fillRows(Matrix& M, Nodes rows, RowFunction function) {
  const int reach = couplingWidth();
  const auto longestRow = static_cast<std::size_t>(reach) * reach * reach;
  std::vector<MatrixEntry<float>> buffers(Cube::CORNERS * longestRow);
  SharedDescent<RowFunction> siblings;

  M.Resize(static_cast<int>(rows.size()));
  for (int r = 0; r < M.rowCount; siblings.members.clear()) {
    for (int next = r; next < M.rowCount && siblings.admits(rows[next]); ++next) {
      function.startRow(rows[next], &buffers[(next - r) * longestRow]);
      siblings.members.push_back({rows[next], function});
    }
    TreeNode::ProcessTerminatingNodeAdjacentNodes(functionData.basisDepth, siblings.query(),
                                                  siblings.queryWidth(reach), &root, 1, &siblings,
                                                  true);
    for (const auto& [node, row] : siblings.members) {
      M.SetRowSize(r, row.entryCount);
      std::copy_n(row.entryBuffer, M.rowLengths[r], M.rowEntries[r]);
      ++r;
    }
  }
}

template <int Degree>
int Octree<Degree>::GetFixedDepthLaplacian(Matrix& M, int depth, const SortedTreeNodes& sNodes) {
  LaplacianMatrixFunction function{{this}, sNodes.depthStart[depth]};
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
  RestrictedLaplacianMatrixFunction function{
      {this}, blockNode->depth, blockNode->position(), blockMargin};
  fillRows(M, rows, function);
  for (int i = 0; i < entryCount; ++i) rows[i]->payload.indexOrCase = entries[i];
  return 1;
}
