// The cascade: each depth is solved once, for what the coarser depths have left over.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Report.h"
#include "Solver/Laplacian.h"
#include "Solver/Octree.h"
#include "Time.h"

/// Keeps comparisons of cell distances with a radius clear of the cases of equality.
inline constexpr float RADIUS_SLACK = 1e-5F;

/// Takes what one solved node explains out of the right-hand sides of the visited nodes, which
/// must be deeper than it and so have the larger index of each pair.
template <int Degree>
struct Octree<Degree>::LaplacianProjectionFunction {
  double sourceCoefficient;
  const Octree* octree;
  std::array<std::int16_t, 3> sourceIndex;

  void Function(TreeNode* node, const TreeNode* /*source*/) const {
    int pairIndex[3];
    for (int axis = 0; axis < 3; ++axis) {
      pairIndex[axis] = static_cast<int>(packedRow(node->offsets[axis])) + sourceIndex[axis];
    }
    const float coupling = octree->GetLaplacian(pairIndex);
    node->payload.coefficient -= static_cast<float>(coupling * sourceCoefficient);
  }
};

template <int Degree>
int Octree<Degree>::LaplacianMatrixIteration(int solverDivide) {
  constexpr int ENTRIES_PER_BLOCK = 4096;
  functionData.setDotTables(Basis::D2_DOT_FLAG);
  SortedTreeNodes sNodes;
  sNodes.set(root, true);
  Matrix::SetAllocator(ENTRIES_PER_BLOCK);

  root.payload.coefficient = 0;
  int steps = 0;
  for (int depth = 1; depth < sNodes.levelCount; ++depth) {
    DumpOutput("Depth: %d/%d\n", depth, sNodes.levelCount - 1);
    steps += solverDivide > 0 ? SolveFixedDepthMatrix(depth, solverDivide, sNodes)
                              : SolveFixedDepthMatrix(depth, sNodes);
  }

  Matrix::Allocator.releaseAll();
  functionData.clearDotTables(Basis::PLAIN_DOT_FLAG | Basis::D_DOT_FLAG | Basis::D2_DOT_FLAG);
  return steps;
}

template <int Degree>
int Octree<Degree>::SolveFixedDepthMatrix(int depth, const SortedTreeNodes& sNodes) {
  const double startTime = Time();
  const Nodes rows = sNodes.atDepth(depth);
  const int rowCount = static_cast<int>(rows.size());
  Vector<double> B(rowCount);
  Vector<double> X;
  for (int r = 0; r < rowCount; ++r) B[r] = rows[r]->payload.coefficient;

  const auto build = [&](Matrix& M) { GetFixedDepthLaplacian(M, depth, sNodes); };
  const auto update = [&](const Matrix& M) {
    for (int r = 0; r < rowCount; ++r) rows[r]->payload.coefficient = static_cast<float>(X[r]);
    if (depth < sNodes.levelCount - 1) project(M, rows, X, rowCount);
  };
  return solveSystem("\t", startTime, B, X, build, update);
}

// Has build(M) fill a matrix, solves M X = B, lets update(M) use the solution, and reports on all
// three. X is the first guess; if it is empty, zero is.
template <int Degree>
template <class Build, class Update>
int Octree<Degree>::solveSystem(const char* indent, double startTime, const Vector<double>& B,
                                Vector<double>& X, Build build, Update update) {
  Matrix M;
  Matrix::Allocator.rewind();
  build(M);
  const double buildSeconds = Time() - startTime;
  const int entries = M.Entries();
  const double perRow = 1.0 / M.rowCount;
  DumpOutput("%sMatrix entries: %d / %d^2 = %.4f%%\n", indent, entries, M.rowCount,
             entries * perRow * 100 * perRow);
  DumpOutput("%sMemory Usage: %.3f MB\n", indent, MemoryUsage());

  const double solveTime = Time();
  // Not cbrt: the budget of a perfect cube such as 64 is one less than its root, and results
  // depend on that.
  const int budget = static_cast<int>(std::pow(M.rowCount, 1.0 / 3));
  const int steps = Matrix::Solve(M, B, budget, X, double{EPSILON}, X.Dimensions() == 0);

  const double updateTime = Time();
  update(M);
  DumpOutput("%sGot / Solved / Updated in: %6.3f / %6.3f / %6.3f\n", indent, buildSeconds,
             updateTime - solveTime, Time() - updateTime);
  return steps;
}

// Projects the solution of the first `sourceCount` rows onto the descendants of the rows that they
// are coupled with. A pair is stored once, so it takes one pass for each direction.
template <int Degree>
void Octree<Degree>::project(const Matrix& M, Nodes rows, const Vector<double>& X,
                             int sourceCount) {
  for (int r = 0; r < M.rowCount; ++r) {
    if (!rows[r]->children) continue;
    for (const MatrixEntry<float>& entry : M.row(r)) {
      if (entry.column < sourceCount) projectBelow(rows[r], rows[entry.column], X[entry.column]);
    }
  }
  for (int r = 0; r < sourceCount; ++r) {
    for (const MatrixEntry<float>& entry : M.row(r)) {
      TreeNode* target = rows[entry.column];
      if (entry.column != r && target->children) projectBelow(target, rows[r], X[r]);
    }
  }
}

template <int Degree>
void Octree<Degree>::projectBelow(TreeNode* target, TreeNode* source, double coefficient) {
  // Every descendant of a node this near overlaps the source, so none needs a test.
  const auto isNear = [&](int axis) {
    const int cells = std::abs(target->offsets[axis] - source->offsets[axis]);
    return static_cast<float>(cells) < supportRadius + RADIUS_SLACK - 0.5F;
  };
  LaplacianProjectionFunction projection{coefficient, this, source->offsets};
  if (isNear(0) && isNear(1) && isNear(2)) {
    target->processNodeNodes(source, &projection, false);
  } else {
    TreeNode::ProcessNodeAdjacentNodes(functionData.basisDepth, source, supportWidth, target,
                                       supportWidth, &projection, false);
  }
}
