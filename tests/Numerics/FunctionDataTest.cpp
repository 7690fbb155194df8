/*
 * Compares the precomputed tables of the basis functions with independent results: exact
 * fractions, numerical integration and direct evaluation. In setUp(), set() creates the functions
 * before setDotTables() can integrate their products; value tables are built afterwards where a
 * test needs them. Dot tables hold one entry for each unordered pair, addressed through
 * packedIndex(), and value tables one row of functions for each sample.
 */
#include <gtest/gtest.h>

#include "Numerics/FunctionData.h"

namespace {

using Quadratic = FunctionData<2, float>;

// The three lowest bits select all three tables of either kind.
constexpr int ALL_TABLES = 7;

template <int Degree>
void setUp(FunctionData<Degree, float>& basis, int depth, int normKind, bool ratios) {
  basis.set(depth, PPolynomial<Degree>::GaussianApproximation(0.5), normKind, ratios);
  basis.setDotTables(ALL_TABLES);
}

TEST(FunctionData, TheQuadraticDotTablesHoldTheExactFractions) {
  struct Pair {
    int i, j;
    double dot, dRatio, d2Ratio;
  };
  // With ratios on, the two derivative tables hold their integrals divided by the plain dot
  // product. The last pair has a dot product of 0, and its ratios must come out as 0 instead of
  // NaN.
  const Pair pairs[] = {{0, 0, 44. / 45, 0, 20. / 11},
                        {1, 1, 22. / 45, 0, 80. / 11},
                        {1, 0, 101. / 180, 70. / 101, 240. / 101},
                        {2, 1, 26. / 135, -50. / 13, -80. / 13},
                        {6, 3, 0, 0, 0}};
  Quadratic basis;
  setUp(basis, 2, 0, true);
  for (const auto& [i, j, dot, dRatio, d2Ratio] : pairs) {
    EXPECT_NEAR(basis.dotProductTable[packedIndex(j, i)], dot, 1e-6);
    EXPECT_NEAR(basis.dDotProductTable[packedIndex(j, i)], dRatio, 1e-6);
    EXPECT_NEAR(basis.d2DotProductTable[packedIndex(j, i)], d2Ratio, 1e-6);
  }
}

// Midpoint rule over the range from -3 to 4, so both functions must have ended outside it. The
// midpoints also miss the knots, where a derivative may jump.
template <class F, class G>
double quadrature(const F& f, const G& g) {
  constexpr int STEPS_PER_UNIT = 512;
  double sum = 0;
  for (int k = -3 * STEPS_PER_UNIT; k < 4 * STEPS_PER_UNIT; ++k) {
    const double x = (k + 0.5) / STEPS_PER_UNIT;
    sum += f(x) * g(x);
  }
  return sum / STEPS_PER_UNIT;
}

template <int Degree>
void expectDotTablesMatchQuadrature(int normKind) {
  SCOPED_TRACE(Degree);
  FunctionData<Degree, float> basis;
  setUp(basis, 3, normKind, false);
  for (int i = 0; i < basis.functionCount; ++i) {
    const auto& f = basis.basisFunctions[i];
    // Kind 1 scales a function to an integral of 1 and kind 2 to a square integral of 1. For kind
    // 0 the value is not checked.
    const double norm = normKind == 1 ? f.integral(-3, 4) : quadrature(f, f);
    if (normKind != 0) {
      EXPECT_NEAR(norm, 1, 1e-3);
    }
    for (int j = 0; j <= i; ++j) {
      const auto& g = basis.basisFunctions[j];
      const auto expectEntry = [&](const auto& table, double expected) {
        // The tolerance is partly relative, because the derivative products become large for
        // narrow functions, and partly absolute for entries near 0.
        EXPECT_NEAR(table[packedIndex(i, j)], expected, 2e-3 * std::abs(expected) + 2e-3);
      };
      expectEntry(basis.dotProductTable, quadrature(f, g));
      expectEntry(basis.dDotProductTable, quadrature(f.derivative(), g));
      // Holds the product of the two first derivatives, which by integration by parts is minus the
      // integral of f'' * g.
      expectEntry(basis.d2DotProductTable, quadrature(f.derivative(), g.derivative()));
    }
  }
}

TEST(FunctionData, DotTablesMatchQuadratureAtEveryDegreeAndNorm) {
  expectDotTablesMatchQuadrature<1>(1);
  expectDotTablesMatchQuadrature<2>(2);
  expectDotTablesMatchQuadrature<3>(0);
  expectDotTablesMatchQuadrature<4>(1);
  expectDotTablesMatchQuadrature<5>(2);
}

template <int Degree>
void expectValueTablesMatchTheFunctions(double r) {
  FunctionData<Degree, float> basis;
  setUp(basis, 4, 0, true);
  basis.setValueTables(ALL_TABLES, r);
  for (int entry = 0; entry < basis.sampleCount * basis.functionCount; ++entry) {
    // Functions vary fastest. The samples include both ends of the unit interval, hence the
    // division by sampleCount - 1.
    const int coordinate = entry / basis.functionCount;
    const double x = coordinate / (basis.sampleCount - 1.0);
    const auto& f = basis.basisFunctions[entry % basis.functionCount];
    // With a radius r the tables describe the average of f over x - r to x + r. The slope of that
    // average is the difference of f at the two ends divided by 2r.
    const double value = r > 0 ? f.integral(x - r, x + r) / (2 * r) : f(x);
    const double slope = r > 0 ? (f(x + r) - f(x - r)) / (2 * r) : f.derivative()(x);
    ASSERT_NEAR(basis.basisValueTable[entry], value, 1e-6);
    ASSERT_NEAR(basis.basisDerivativeTable[entry], slope, 1e-5);
    if (r == 0 && std::abs(value) < 1e-9) {
      ASSERT_EQ(basis.basisValueTable[entry], 0) << "no residue where the function has ended";
    }
  }
}

TEST(FunctionData, ValueTablesMatchTheFunctionsWithAndWithoutSmoothing) {
  expectValueTablesMatchTheFunctions<1>(0);
  expectValueTablesMatchTheFunctions<2>(0);
  expectValueTablesMatchTheFunctions<2>(0.07);
}

TEST(FunctionData, DotTablesLiveSeparatelyAndValueTablesTogether) {
  Quadratic basis;
  setUp(basis, 0, 0, true);
  // Clearing one dot table and asking again for another must leave the remaining one in place.
  basis.clearDotTables(Quadratic::D_DOT_FLAG);
  basis.setDotTables(Quadratic::D2_DOT_FLAG);
  EXPECT_TRUE(basis.dotProductTable && !basis.dDotProductTable && basis.d2DotProductTable);
  basis.setValueTables(ALL_TABLES, 0);
  // Asking for values alone drops the derivative table built before, unlike with the dot tables.
  basis.setValueTables(Quadratic::VALUE_FLAG, 0);
  EXPECT_TRUE(basis.basisValueTable && !basis.basisDerivativeTable);
}

}  // namespace
