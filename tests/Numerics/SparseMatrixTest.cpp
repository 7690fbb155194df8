/*
 * Tests the symmetric sparse matrix, its conjugate gradient solver and the vector they work on.
 * The allocator is a static setting shared by the matrices of this type, so a test that turns it
 * on also returns it to 0 for the tests after it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Numerics/SparseMatrix.h"

// Makes the compiler build all members for float, as the tests below use vectors of double.
template class Vector<float>;

namespace {

using Matrix = SparseSymmetricMatrix<float>;
using Row = std::vector<MatrixEntry<float>>;

Matrix matrixOf(const std::vector<Row>& rows) {
  Matrix M;
  M.Resize(static_cast<int>(rows.size()));
  for (int r = 0; r < M.rowCount; ++r) {
    // Gives the row its storage, so it has to come before the copy.
    M.SetRowSize(r, static_cast<int>(rows[r].size()));
    std::copy(rows[r].begin(), rows[r].end(), M.rowEntries[r]);
  }
  return M;
}

Vector<double> vectorOf(const std::vector<double>& values) {
  Vector<double> v(values.size());
  for (unsigned i = 0; i < v.Dimensions(); ++i) v(i) = values[i];
  return v;
}

double distance(const Vector<double>& a, const std::vector<double>& b) {
  const Vector<double> difference = a - vectorOf(b);
  return std::sqrt(difference.Dot(difference));
}

TEST(SparseMatrix, MultipliesAndSolvesWithEitherKindOfStorage) {
  for (const int blockSize : {4, 0}) {
    Matrix::SetAllocator(blockSize);
    // 4 1 0 / 1 6 -2 / 0 -2 8, with one pair stored above the diagonal and one below
    Matrix M = matrixOf({{{0, 2}}, {{2, -2}, {1, 3}, {0, 1}}, {{2, 4}}});
    // Rows outside the matrix are ignored, so the number of entries stays at 5.
    M.SetRowSize(-1, 1);
    M.SetRowSize(3, 1);
    EXPECT_EQ(M.Entries(), 5);
    const Vector<double> b = M.Multiply(vectorOf({1, 2, 3}));
    EXPECT_EQ(distance(b, {6, 7, 20}), 0);
    Vector<double> x;
    Matrix::Solve(M, b, 10, x, 1e-20, true);
    EXPECT_LT(distance(x, {1, 2, 3}), 1e-9);
  }
}

TEST(SparseMatrix, SolveCountsOnlyTheStepsThatDoNotStopIt) {
  struct Case {
    std::vector<double> b;
    int budget;
    bool reset;
    int steps;
    std::vector<double> x;
  };
  // From zero, the first step is counted and the second stops the solver. From (1, 5) the residual
  // is (0, -16), so one step is exact and, as the stopping one, not counted. A budget of 0 leaves
  // x alone. In the last case the squared length of b, 1e-8, is below the tolerance, and x becomes
  // 0 even without a reset.
  const Case cases[] = {{{2, 4}, 5, true, 1, {1, 1}},
                        {{2, 4}, 5, false, 0, {1, 1}},
                        {{2, 4}, 0, false, 0, {1, 5}},
                        {{1e-4, 0}, 5, false, 0, {0, 0}}};
  const Matrix M = matrixOf({{{0, 1}}, {{1, 2}}});
  for (const Case& c : cases) {
    Vector<double> x = vectorOf({1, 5});
    EXPECT_EQ(Matrix::Solve(M, vectorOf(c.b), c.budget, x, 1e-6, c.reset), c.steps);
    EXPECT_LT(distance(x, c.x), 1e-12);
  }
}

TEST(SparseMatrix, ARowTooLongForTheAllocatorStaysEmpty) {
  Matrix::SetAllocator(2);
  Matrix M = matrixOf({{}});
  testing::internal::CaptureStderr();
  M.SetRowSize(0, 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Allocator Error, elements bigger than block-size: 3>2\n");
  EXPECT_EQ(M.Entries(), 0);
  Matrix::SetAllocator(0);
}

TEST(Vector, CopiesAreDeepAndResizingAlwaysClears) {
  Vector<double> v = vectorOf({1, 2});
  Vector<double> copy = v;
  // Resizing to the same size still sets the elements to 0, and v must not notice.
  copy.Resize(2);
  v = std::as_const(v);
  EXPECT_EQ(distance(v, {1, 2}), 0);
  EXPECT_EQ(distance(copy, {0, 0}), 0);
}

}  // namespace
