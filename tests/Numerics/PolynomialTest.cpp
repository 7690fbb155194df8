/*
 * Checks piecewise polynomials against B-splines computed by a separate recursion, then the
 * bounds, assignment and roots of single polynomials. Coefficients are given from the constant
 * term upwards.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "Numerics/PPolynomial.h"

namespace {

/// The centred uniform B-spline, by the Cox-de Boor recursion.
double bSpline(int degree, double t) {
  // The interval is open on the left and closed on the right. Samples of degree 0 fall on these
  // ends, so both sides must use the same convention.
  if (degree == 0) return -0.5 < t && t <= 0.5 ? 1 : 0;
  const double radius = (degree + 1) / 2.0;
  return ((radius + t) * bSpline(degree - 1, t + 0.5) +
          (radius - t) * bSpline(degree - 1, t - 0.5)) /
         degree;
}

template <int Degree>
void expectBSplineAlgebra() {
  SCOPED_TRACE(Degree);
  const auto f = PPolynomial<Degree>::GaussianApproximation(0.5);
  // moved(t) equals f((t - 0.25) / 2), the form in which it is compared below.
  const auto moved = f.scale(2).shift(0.25);
  PPolynomial<Degree + 1> widened;
  widened = moved;
  EXPECT_EQ(f.pieceCount(), Degree + 2U);
  // Both factors have the same knots, so the product must merge them instead of listing each
  // twice.
  EXPECT_EQ((f * f).pieceCount(), Degree + 2U);
  // The area is 1, and reversed bounds change its sign.
  EXPECT_NEAR(f.integral(4, -4), -1, 1e-12);
  // The integral of a squared B-spline is the centre value of the one of degree 2 * Degree + 1;
  // for degree 1 both are 2/3.
  EXPECT_NEAR((f * f).integral(-3, 3), bSpline(2 * Degree + 1, 0), 1e-8);
  for (int step = -16; step <= 16; ++step) {
    const double t = step / 4.0;
    EXPECT_NEAR(f(t), bSpline(Degree, t), 1e-12);
    EXPECT_NEAR((f * widened * 3)(t), 3 * f(t) * bSpline(Degree, (t - 0.25) / 2), 1e-9);
    EXPECT_NEAR(f.MovingAverage(0.3)(t), f.integral(t - 0.3, t + 0.3) / 0.6, 1e-10);
    // At degree 0 the expected value would call the recursion with degree -1, which never reaches
    // its end.
    if constexpr (Degree > 0) {
      EXPECT_NEAR(f.derivative()(t), bSpline(Degree - 1, t + 0.5) - bSpline(Degree - 1, t - 0.5),
                  1e-11);
    }
  }
}

TEST(PPolynomial, BSplinesAndTheirAlgebraAgreeWithTheRecursion) {
  []<int... Degree>(std::integer_sequence<int, Degree...>) {
    (expectBSplineAlgebra<Degree>(), ...);
  }
  (std::make_integer_sequence<int, 6>());
}

TEST(PPolynomial, CopiesAreDeepAndSelfAssignmentIsHarmless) {
  auto f = PPolynomial<2>::GaussianApproximation(0.5);
  PPolynomial<2> copy = f;
  copy *= 2;
  f = std::as_const(f);
  EXPECT_EQ(f(0), 0.75);
  EXPECT_EQ(copy(0), 1.5);
  // The source is the object's own storage, so set() must cope with overlap. Three of the four
  // pieces are enough for the value at 0.
  f.set(f.pieces.data(), 3);
  EXPECT_EQ(f(0), 0.75);
}

TEST(Polynomial, TheLargestDoubleStandsForInfinityAsABound) {
  EXPECT_EQ((Polynomial<2>{{1, 0, 0}}.integral(-DBL_MAX, 0)), DBL_MAX);
  // The result stays finite because the bound is not squared, which would overflow.
  EXPECT_EQ((Polynomial<1>{{0, 1}}.integral(-DBL_MAX, 0)), DBL_MAX / 2);
}

TEST(Polynomial, AssignmentAcrossDegreesDropsOrClearsTheTop) {
  Polynomial<2> p;
  p = Polynomial<3>{{1, 2, 3, 4}};
  EXPECT_EQ(p.powerCoefficients, (std::array<double, 3>{1, 2, 3}));
  // The 3 left over from the first assignment has to be cleared.
  p = Polynomial<1>{{5, 6}};
  EXPECT_EQ(p.powerCoefficients, (std::array<double, 3>{5, 6, 0}));
}

TEST(Polynomial, SolutionsAreTheRealRoots) {
  // A double root is listed twice, and a lead of 1e-7, below the tolerance of 1e-6, leaves the
  // linear equation 2x = 4. The vector is reused, so each call must replace the earlier roots.
  const std::tuple<Polynomial<2>, double, std::vector<double>> cases[] = {
      {{{2, -3, 1}}, 2, {0, 3}},
      {{{1, 0, 1}}, 0, {}},
      {{{1, 0, 1}}, 1, {0, 0}},
      {{{-4, 2, 1e-7}}, 0, {2}}};
  std::vector<double> roots;
  for (const auto& [p, value, expected] : cases) {
    p.getSolutions(value, roots, 1e-6);
    EXPECT_EQ(roots, expected);
  }
}

}  // namespace
