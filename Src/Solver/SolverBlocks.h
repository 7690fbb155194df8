// Solving one depth as a sequence of small systems: block Gauss-Seidel, one sweep, with overlap.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "Report.h"
#include "Solver/Octree.h"
#include "Solver/Solve.h"
#include "Time.h"

template <int Degree>
struct Octree<Degree>::AdjacencyCountFunction {
  int visitCount = 0;

  void Function(const TreeNode* /*node*/, const TreeNode* /*block*/) { ++visitCount; }
};

/// Lists the sorted positions of the visited nodes, in an array that is long enough.
template <int Degree>
struct Octree<Degree>::AdjacencySetFunction {
  int* sortedPositions;
  int positionCount = 0;

  void Function(const TreeNode* node, const TreeNode* /*block*/) {
    sortedPositions[positionCount++] = node->payload.indexOrCase;
  }
};

/// The rows of one block's system: first the block's own nodes, then those of its margin.
template <int Degree>
struct Octree<Degree>::SolverBlock {
  const TreeNode* node;
  int depth;
  int ownCount;
  std::vector<int> sortedPositions;

  /// Whether the row lies in a block that has been solved already, and so has its final value.
  bool isSettled(const TreeNode* row) const {
    while (row->depth > node->depth) row = row->parent;
    return row->payload.indexOrCase < node->payload.indexOrCase;
  }
};

template <int Degree>
int Octree<Degree>::SolveFixedDepthMatrix(int depth, int startingDepth,
                                          const SortedTreeNodes& sNodes) {
  if (startingDepth >= depth) return SolveFixedDepthMatrix(depth, sNodes);

  // From here on the nodes hold the solution so far, which each block starts from.
  std::vector<float> rightHandSides;
  rightHandSides.reserve(sNodes.atDepth(depth).size());
  for (TreeNode* node : sNodes.atDepth(depth)) {
    rightHandSides.push_back(std::exchange(node->payload.coefficient, 0));
  }

  const Nodes blocks = sNodes.atDepth(depth - startingDepth);
  const int blockCount = static_cast<int>(blocks.size());
  int steps = 0;
  for (int i = 0; i < blockCount; ++i) {
    const double startTime = Time();
    const SolverBlock block = listBlock(blocks[i], depth, sNodes);
    if (block.sortedPositions.empty()) continue;
    DumpOutput("\tNodes[%d/%d]: %zu\n", i + 1, blockCount, block.sortedPositions.size());
    steps += solveBlock(block, rightHandSides, sNodes, startTime);
  }
  return steps;
}

// The other blocks that can hold some of this one's margin, in sorted order.
template <int Degree>
std::vector<TreeNode*> Octree<Degree>::blocksNear(TreeNode* block, const SortedTreeNodes& sNodes) {
  const int reach = couplingWidth();
  std::vector<int> positions(static_cast<std::size_t>(reach) * reach * reach);
  AdjacencySetFunction list{positions.data()};
  TreeNode::ProcessFixedDepthNodeAdjacentNodes(functionData.basisDepth, block, reach, &root, 1,
                                               block->depth, &list, true);
  positions.resize(list.positionCount);
  std::sort(positions.begin(), positions.end());

  std::vector<TreeNode*> blocks;
  for (const int position : positions) {
    if (sNodes.sortedNodes[position] != block) blocks.push_back(sNodes.sortedNodes[position]);
  }
  return blocks;
}

// Visits the rows of the block's system in their order, and returns how many are its own.
template <int Degree>
template <class Functor>
int Octree<Degree>::visitBlockSystem(TreeNode* block, int depth, Nodes nearbyBlocks, Functor& F) {
  int ownCount = 0;
  for (TreeNode* node = block; node;) {
    if (node->depth < depth) {
      node = block->nextNode(node);
    } else {
      F.Function(node, node);
      ++ownCount;
      node = block->nextBranch(node);
    }
  }
  for (TreeNode* other : nearbyBlocks) {
    TreeNode::ProcessFixedDepthNodeAdjacentNodes(functionData.basisDepth, block, 1, other,
                                                 couplingWidth(), depth, &F, true);
  }
  return ownCount;
}

template <int Degree>
auto Octree<Degree>::listBlock(TreeNode* block, int depth, const SortedTreeNodes& sNodes)
    -> SolverBlock {
  const std::vector<TreeNode*> nearbyBlocks = blocksNear(block, sNodes);
  AdjacencyCountFunction count;
  const int ownCount = visitBlockSystem(block, depth, nearbyBlocks, count);
  std::vector<int> sortedPositions(count.visitCount);
  AdjacencySetFunction list{sortedPositions.data()};
  visitBlockSystem(block, depth, nearbyBlocks, list);
  return {block, depth, ownCount, std::move(sortedPositions)};
}

template <int Degree>
int Octree<Degree>::solveBlock(const SolverBlock& block, std::span<const float> rightHandSides,
                               const SortedTreeNodes& sNodes, double startTime) {
  const int rowCount = static_cast<int>(block.sortedPositions.size());
  std::vector<TreeNode*> rows(rowCount);
  Vector<double> B(rowCount);
  Vector<double> X(rowCount);
  for (int r = 0; r < rowCount; ++r) {
    rows[r] = sNodes.sortedNodes[block.sortedPositions[r]];
    B[r] = rightHandSides[block.sortedPositions[r] - sNodes.depthStart[block.depth]];
    X[r] = rows[r]->payload.coefficient;
  }

  const auto build = [&](Matrix& M) {
    // This admits the same rings of cells that visitBlockSystem reaches: supportWidth - 1 of them.
    const float blockMargin = std::trunc(2 * supportRadius - 0.5F - RADIUS_SLACK) + RADIUS_SLACK;
    GetRestrictedFixedDepthLaplacian(M, block.depth, block.sortedPositions.data(), rowCount,
                                     block.node, blockMargin, sNodes);
  };
  const auto update = [&](const Matrix& M) {
    for (int r = 0; r < rowCount; ++r) {
      if (block.isSettled(rows[r])) continue;
      rows[r]->payload.coefficient = static_cast<float>(X[r]);
      X[r] = rows[r]->payload.coefficient;  // what is projected is what the tree holds
    }
    if (block.depth < sNodes.levelCount - 1) project(M, rows, X, block.ownCount);
  };
  return solveSystem("\t\t", startTime, B, X, build, update);
}
