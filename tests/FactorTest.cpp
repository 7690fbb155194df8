/*
 * Checks the closed-form root finders for degrees one to four, and the complex arithmetic and
 * linear solver declared beside them. Coefficient lists pass through rootsOf(), which picks the
 * overload by their length. The results are then compared with known roots in a fixed order, or
 * multiplied out again and compared with the coefficients, which needs no known roots and so suits
 * the exhaustive test.
 */
#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <numbers>
#include <vector>

#include "Factor.h"

namespace {

using Complex = std::complex<double>;
using Coefficients = std::vector<double>;  // from the highest power down

constexpr double EPS = 1e-9;

// Takes two to five coefficients. The overloads write (real, imaginary) pairs into a buffer with
// room for four roots and return how many they found, which may be fewer than the length suggests
// when leading coefficients count as zero.
std::vector<Complex> rootsOf(const Coefficients& a, double eps = EPS) {
  double pairs[4][2] = {};
  const int count = a.size() == 2   ? Factor(a[0], a[1], pairs, eps)
                    : a.size() == 3 ? Factor(a[0], a[1], a[2], pairs, eps)
                    : a.size() == 4 ? Factor(a[0], a[1], a[2], a[3], pairs, eps)
                                    : Factor(a[0], a[1], a[2], a[3], a[4], pairs, eps);
  std::vector<Complex> roots(count);
  for (int i = 0; i < count; ++i) roots[i] = {pairs[i][0], pairs[i][1]};
  return roots;
}

// Compares position by position, so a change in the order of the roots fails too.
void expectRoots(const std::vector<Complex>& roots, const std::vector<Complex>& expected) {
  ASSERT_EQ(roots.size(), expected.size());
  for (std::size_t k = 0; k < roots.size(); ++k) {
    EXPECT_LT(std::abs(roots[k] - expected[k]), 1e-9) << k;
  }
}

/// Stronger than small residuals: it also needs each root as often as it occurs.
testing::AssertionResult rootsMultiplyBackTo(const Coefficients& monic) {
  std::vector<Complex> product = {1};
  for (const Complex root : rootsOf(monic)) {
    product.emplace_back();
    // Multiplies by (x - root) in place. Going from the end down keeps product[i - 1] at its old
    // value until it has been used. The roots 1 and 2 turn {1} into {1, -1} and then into {1, -3,
    // 2}.
    for (std::size_t i = product.size() - 1; i > 0; --i) product[i] -= root * product[i - 1];
  }
  for (std::size_t i = 0; i < monic.size(); ++i) {
    // The negated comparison also fails for NaN, and at() throws if too few roots came back.
    if (!(std::abs(product.at(i) - monic[i]) < 1e-5)) {
      return testing::AssertionFailure() << testing::PrintToString(monic);
    }
  }
  return testing::AssertionSuccess();
}

// The order is that of the formulas, not of size: {1, -3, 2} gives 1 before 2, but {-1, -3, -2}
// gives -1 before -2. A lead equal to the tolerance is dropped by the quadratic and linear
// solvers, so {EPS, EPS, 1} has no roots, while the quartic solver keeps it, so the last case has
// four.
TEST(Factor, RootsComeInTheirOrderAndSmallLeadsLowerTheDegree) {
  const Complex i(0, 1);
  const std::pair<Coefficients, std::vector<Complex>> cases[] = {
      {{2, -4}, {2}},
      {{EPS, EPS, 1}, {}},
      {{1, -3, 2}, {1, 2}},
      {{-1, -3, -2}, {-1, -2}},
      {{1, 0, 1}, {-i, i}},
      {{0, EPS, 1, -3, 2}, {1, 2}},
      {{1, -6, 11, -6}, {1, 3, 2}},
      {{1, 0, 0, -1}, {1, {-0.5, std::numbers::sqrt3 / 2}, {-0.5, -std::numbers::sqrt3 / 2}}},
      {{1, -10, 35, -50, 24}, {4, 1, 3, 2}},
      {{EPS, 0, 0, 0, -EPS}, {1, -1, i, -i}},
  };
  for (const auto& [coefficients, expected] : cases) {
    SCOPED_TRACE(testing::PrintToString(coefficients));
    expectRoots(rootsOf(coefficients), expected);
  }
}

TEST(Factor, ALargeToleranceDoesNotLowerTheDegreeOfTheResolvent) {
  // The quartic is 2(x - 1)(x - 2)(x - 3)(x - 5). Its lead of 2 exceeds the tolerance of 1, but a
  // resolvent with lead 1 would lose its cubic term if the same tolerance were applied to it.
  expectRoots(rootsOf({2, -22, 82, -122, 60}, 1.0), {5, 1, 3, 2});
}

TEST(Factor, SolvesEverySmallIntegerQuarticAndCubic) {
  for (int n = 0; n < 13 * 13 * 13 * 13; ++n) {
    // Reads n as a number in base 13 and moves each digit to the range -6 to 6. For n = 85 the
    // first two coefficients are 85 % 13 - 6 = 1 and 6 - 6 = 0.
    const auto digit = [n](int place) -> double { return n / place % 13 - 6; };
    ASSERT_TRUE(rootsMultiplyBackTo({1, digit(1), digit(13), digit(169), digit(2197)}));
    // The first 13 * 13 * 13 values of n already run through all the cubics, as the fourth digit
    // is not used for them.
    if (n < 2197) {
      ASSERT_TRUE(rootsMultiplyBackTo({1, digit(1), digit(13), digit(169)}));
    }
  }
  EXPECT_TRUE(rootsMultiplyBackTo({1, 0, -8, 0, -5}));
  // So close to a double root that the cosine rounds to beyond 1.
  EXPECT_TRUE(rootsMultiplyBackTo({1, 1.321754064144249, -2.5799246253432444, 0.8567207491781881}));
}

TEST(Factor, ComplexArithmeticAgreesWithTheStandardLibrary) {
  const double b[2] = {2, -5};
  // The negative real number and zero are the edge cases here: the root of -4 must be 2i, its
  // angle pi, and the angle of 0 must be 0, as in the standard library.
  for (const Complex z : {Complex(3, -4), {-4, 0}, {-1, -1}, {0, 2}, {0, 0}}) {
    const double a[2] = {z.real(), z.imag()};
    double out[2] = {};
    const auto errorFrom = [&](Complex expected) {
      return std::abs(Complex(out[0], out[1]) - expected);
    };
    const std::pair<decltype(&Add), Complex> operations[] = {{Add, z + Complex(2, -5)},
                                                             {Subtract, z - Complex(2, -5)},
                                                             {Multiply, z * Complex(2, -5)},
                                                             {Divide, z / Complex(2, -5)}};
    for (const auto& [operation, expected] : operations) {
      operation(a, b, out);
      EXPECT_LT(errorFrom(expected), 1e-12) << z;
    }
    Sqrt(a, out);
    EXPECT_LT(errorFrom(std::sqrt(z)), 1e-12) << z;
    EXPECT_NEAR(Angle(a), std::arg(z), 1e-12) << z;
  }
}

TEST(Factor, SolvePivotsAndRecognisesSingularSystems) {
  // Stored row by row. The first pivot is 0, so elimination has to exchange rows before it can
  // divide; the solution is (1, 2, 3).
  const std::array<double, 9> matrix = {0, 2, 1, 1, 0, 3, 4, 1, 0};
  const std::array<double, 3> values = {7, 10, 6};
  std::array<double, 3> x{};
  ASSERT_TRUE(Solve(matrix.data(), values.data(), x.data(), 3));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], i + 1, 1e-12);

  const auto solved = x;
  // In double arithmetic 49 * (1.0 / 49) is slightly less than 1, so elimination can leave a tiny
  // remainder where exact arithmetic gives 0. A test for exactly 0 could miss that this matrix is
  // singular.
  for (const std::array<double, 4> singular : {std::array{1., 2., 2., 4.}, {49, 49, 49, 49}}) {
    EXPECT_FALSE(Solve(singular.data(), values.data(), x.data(), 2));
    // A failed call must leave the output as it was.
    EXPECT_EQ(x, solved);
  }
}

}  // namespace
