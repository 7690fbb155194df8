/*
 * Checks the linear systems that an octree builds and solves against inner products integrated
 * straight from its basis functions. The fixture grows a random tree, gives normals to some nodes,
 * has the tree prepare its weights and dot tables, and sorts the nodes. The tests then compare the
 * right-hand side, the matrices of whole depths and of blocks, and what solving leaves over, with
 * sums built from product and coupling.
 */
#include <gtest/gtest.h>

#include <map>

#include "support/Octrees.h"

namespace {

using Matrix = SparseSymmetricMatrix<float>;

/// A random tree with random normals, and its inner products computed without the tables.
struct System : testing::Test {
  std::mt19937 random{7};
  TestOctree<2> tree{4};
  std::vector<TreeNode*> nodes;
  std::map<const TreeNode*, Point3D<float>> normals;
  SortedTreeNodes sorted;

  System() {
    growRandomTree(tree.root, tree.depth(), random);
    nodes = allNodes(tree.root);
    for (TreeNode* node : nodes) {
      // About a third of the nodes get no normal and no entry in the map; the test of the
      // right-hand side expects a density of 0 for them.
      if (random() % 3 == 0) continue;
      normals[node] =
          Point3D<float>{randomUnit(random), randomUnit(random), randomUnit(random)} * 1000;
      tree.giveNormal(node, normals[node]);
    }
    tree.SetLaplacianWeights();
    tree.functionData.setDotTables(Octree<2>::Basis::D2_DOT_FLAG);
    sorted.set(tree.root, true);
    Matrix::SetAllocator(0);

    // The last index of products counts derivatives: 0 for f * g, 1 for f' * g and 2 for f' * g'.
    // With one derivative it is the first function that is differentiated, so the order of the
    // arguments matters there.
    for (const auto& f : tree.functionData.basisFunctions) {
      auto& row = products.emplace_back();
      for (const auto& g : tree.functionData.basisFunctions) {
        row.push_back({(f * g).integral(-1, 2), (f.derivative() * g).integral(-1, 2),
                       (f.derivative() * g.derivative()).integral(-1, 2)});
      }
    }
  }

  /// The product of two nodes' functions; along `axis`, the first `derivatives` are differentiated.
  double product(const TreeNode* a, const TreeNode* b, int axis, int derivatives) const {
    // The integral over space splits into one factor per axis, looked up by the nodes' offsets
    // along it. For axis 1 and two derivatives, only the factor on(1) uses the differentiated
    // functions.
    const auto on = [&](int k) {
      return products[a->offsets[k]][b->offsets[k]][k == axis ? derivatives : 0];
    };
    return on(0) * on(1) * on(2);
  }

  // The integral of the dot product of the two gradients, with one term for each axis.
  double coupling(const TreeNode* a, const TreeNode* b) const {
    return product(a, b, 0, 2) + product(a, b, 1, 2) + product(a, b, 2, 2);
  }

  void expectMatrixOf(const Matrix& M, std::span<TreeNode* const> rows) const {
    ASSERT_EQ(M.rowCount, std::ssize(rows));
    for (int c = 0; c < M.rowCount; ++c) {
      // Multiplying by a unit vector reads out one full column, so the check does not depend on
      // how the symmetric matrix stores its entries.
      Vector<double> unit(M.rowCount);
      unit[c] = 1;
      const Vector<double> column = M.Multiply(unit);
      for (int r = 0; r < M.rowCount; ++r) ASSERT_NEAR(column[r], coupling(rows[r], rows[c]), 2e-6);
    }
  }

  /// What the solution leaves of the right-hand side at one depth, relative to that.
  double residualAfterSolving(int solverDivide, int depth) {
    // The right-hand side has to be copied first, because the solver leaves the solution in the
    // same field.
    std::map<const TreeNode*, double> rightHandSide;
    for (const TreeNode* node : nodes) rightHandSide[node] = node->payload.coefficient;
    tree.LaplacianMatrixIteration(solverDivide);
    double left = 0, given = 0;
    for (const TreeNode* row : sorted.atDepth(depth)) {
      double b = rightHandSide[row], explained = 0;
      for (const TreeNode* node : nodes) {
        const double term = coupling(row, node) * node->payload.coefficient;
        // Terms of coarser nodes are taken off the right-hand side, and finer nodes enter neither
        // sum. At depth 4, the nodes of depths 0 to 3 reduce b, and those of depth 4 have to
        // explain the rest.
        if (node->depth < depth) b -= term;
        if (node->depth == depth) explained += term;
      }
      left += std::pow(b - explained, 2);
      given += b * b;
    }
    return std::sqrt(left / given);
  }

 private:
  std::vector<std::vector<std::array<double, 3>>> products;
};

TEST_F(System, TheRightHandSideIsTheFieldAgainstEachGradient) {
  EXPECT_EQ(tree.sampleNormals, nullptr);
  for (const TreeNode* node : nodes) {
    double expected = 0;
    for (const auto& [source, normal] : normals) {
      // The field is the sum of each normal times its node's function, so each of its components
      // is integrated against the derivative of this node's function along the same axis.
      for (int axis = 0; axis < 3; ++axis) {
        expected += normal[axis] * product(node, source, axis, 1);
      }
    }
    ASSERT_NEAR(node->payload.coefficient, expected, 2e-3);
    ASSERT_FLOAT_EQ(node->payload.sampleDensity,
                    normals.contains(node) ? Length(normals[node]) : 0);
  }
}

TEST_F(System, EachDepthsMatrixCouplesAllItsNodes) {
  for (int depth = 0; depth < sorted.levelCount; ++depth) {
    Matrix M;
    tree.GetFixedDepthLaplacian(M, depth, sorted);
    expectMatrixOf(M, sorted.atDepth(depth));
  }
}

TEST_F(System, ABlocksMatrixCouplesItsNodesAndItsMargin) {
  for (const TreeNode* block : sorted.atDepth(2)) {
    std::vector<TreeNode*> rows;
    std::vector<int> entries;
    for (TreeNode* node : nodes) {
      const auto isNear = [&](int a) {
        // A depth-2 block at p covers the depth-4 cells 4p to 4p + 3, whose middle is 4p + 1.5. A
        // distance below 4 adds two cells on either side: for p = 1 it admits 2 to 9.
        return std::abs(node->position(a) - 4 * block->position(a) - 1.5) < 4;
      };
      if (node->depth != 4 || !isNear(0) || !isNear(1) || !isNear(2)) continue;
      rows.push_back(node);
      entries.push_back(node->payload.indexOrCase);
    }
    Matrix M;
    tree.GetRestrictedFixedDepthLaplacian(M, 4, entries.data(), static_cast<int>(entries.size()),
                                          block, 2.00001F, sorted);
    expectMatrixOf(M, rows);
    // The nodes' indices must still be their places in the sorted list, because the next block
    // takes its entries from them.
    for (const int position : entries) {
      ASSERT_EQ(sorted.sortedNodes[position]->payload.indexOrCase, position);
    }
  }
}

// The steps are few by design, so the residual is small rather than tiny.
TEST_F(System, ADepthSolvesForWhatTheCoarserOnesLeft) {
  EXPECT_LT(residualAfterSolving(0, 4), 0.01);
}

TEST_F(System, OneSweepOfBlocksComesNearlyAsClose) {
  EXPECT_LT(residualAfterSolving(2, 4), 0.03);
}

}  // namespace
