/*
 * Finds the roots of polynomials up to degree 4 in closed form, and solves dense linear systems.
 * Each Factor passes a vanishing leading coefficient down to the next lower degree. The cubic
 * shifts its variable to drop the square term and solves what is left; the quartic calls the cubic
 * for a root of its resolvent and then solves two quadratics. Complex square roots go through
 * Sqrt, and so through Angle and ArcTan2. Solve stands apart and eliminates on its own copy of the
 * system.
 */
#include "Factor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace {

using Complex = std::complex<double>;

// The sine of 120 degrees, the angle between the three complex cube roots of a number.
constexpr double HALF_SQRT3 = std::numbers::sqrt3 / 2;

void store(double out[2], Complex z) {
  out[0] = z.real();
  out[1] = z.imag();
}

// The result has no negative real part, and the sign of a zero imaginary part does not matter: -4
// gives 2i either way.
Complex squareRoot(Complex z) {
  double pair[2] = {z.real(), z.imag()};
  Sqrt(pair, pair);
  return {pair[0], pair[1]};
}

// std::pow gives NaN for a negative base with a fractional exponent, so the sign is taken out
// first: -8 gives -2.
double cubeRoot(double x) {
  return x < 0 ? -std::pow(-x, 1.0 / 3) : std::pow(x, 1.0 / 3);
}

/// The roots of t^3 - 3 Q t + 2 R.
std::array<Complex, 3> depressedCubicRoots(double Q, double R) {
  // One real root and a conjugate pair, or a repeated real root. For t^3 - 8, Q = 0 and R = -4: s
  // = 4, u = 2, v = 0, and the roots are 2 and -1 +- 1.732i.
  if (R * R >= Q * Q * Q) {
    const double s = std::sqrt(R * R - Q * Q * Q);
    const double u = cubeRoot(s - R);
    const double v = cubeRoot(-R - s);
    const Complex z(-(u + v) / 2, (u - v) * HALF_SQRT3);
    return {u + v, z, std::conj(z)};
  }
  // Q is positive here, since otherwise R * R >= Q * Q * Q would have held.
  const double q = std::sqrt(Q);
  // Next to a double root, rounding can take the cosine just past +-1.
  const double theta = std::acos(std::clamp(R / (Q * q), -1.0, 1.0)) / 3;
  // The roots are -2q cos(theta + k * 120 degrees), expanded so that one sine and one cosine serve
  // all three. For t^3 - 3t, theta is 30 degrees and they are -1.732, 1.732 and 0.
  const double cosine = std::cos(theta);
  const double sine = std::sin(theta);
  return {-2 * q * cosine, -2 * q * (-cosine / 2 - sine * HALF_SQRT3),
          -2 * q * (-cosine / 2 + sine * HALF_SQRT3)};
}

/// x^4 + A3 x^3 + A2 x^2 + A1 x + A0, which a root y of its resolvent cubic splits into two
/// quadratics.
struct MonicQuartic {
  double A3, A2, A1, A0;

  /// Zero when the quartic is even about the mean of its roots.
  double skew() const { return 4 * A3 * A2 - 8 * A1 - A3 * A3 * A3; }
  Complex W(Complex y) const { return A3 * A3 / 4 - A2 + y; }

  Complex resolventRoot() const {
    // This y makes W zero, which suits the even case in roots() and needs no cubic.
    if (skew() == 0) return A2 - A3 * A3 / 4;
    double pairs[3][2] = {};
    // No tolerance: the resolvent is monic, so it is always a true cubic.
    Factor(1, -A2, A3 * A1 - 4 * A0, 4 * A2 * A0 - A3 * A3 * A0 - A1 * A1, pairs, 0);
    // The first root is real and so keeps W real; it gives way only to a root with a far larger W.
    const Complex first(pairs[0][0], pairs[0][1]);
    Complex widest = first;
    for (const auto& [re, im] : pairs) {
      if (std::abs(W({re, im})) > std::abs(W(widest))) widest = {re, im};
    }
    // The split divides by sqrt(W), so a small W would magnify the rounding of y.
    return std::abs(W(first)) < 1e-3 * std::abs(W(widest)) ? widest : first;
  }

  std::array<Complex, 4> roots() const {
    const Complex y = resolventRoot();
    Complex R = squareRoot(W(y));
    Complex middle = 0.75 * A3 * A3 - 2 * A2;
    Complex spread;
    // The general split divides by R, so an even quartic or a tiny R takes the other form. For x^4
    // - 5x^2 + 4: y = -5, middle = 10, spread = 6, P = 4, S = 2, and the roots are 2, -2, 1, -1.
    if (skew() != 0 && std::abs(R) > 1e-7) {
      middle -= W(y);
      spread = skew() / 4 / R;
    } else {
      R = 0;
      spread = 2.0 * squareRoot(y * y - 4 * A0);
    }
    const Complex P = squareRoot(middle + spread);
    const Complex S = squareRoot(middle - spread);
    const double m = -A3 / 4;
    return {m + R / 2.0 + P / 2.0, m + R / 2.0 - P / 2.0, m - R / 2.0 + S / 2.0,
            m - R / 2.0 - S / 2.0};
  }
};

/// One equation of a dense system: its coefficients, then its right-hand side.
using Equation = std::vector<double>;

/// The first of the unused rows with the largest non-zero entry in `column`, or -1.
int findPivot(const std::vector<Equation>& rows, const std::vector<bool>& rowUsed, int column) {
  int pivot = -1;
  double largest = 0;
  for (int i = 0; i < std::ssize(rows); ++i) {
    // The negated test also passes over NaN entries.
    if (rowUsed[i] || !(std::abs(rows[i][column]) > largest)) continue;
    largest = std::abs(rows[i][column]);
    pivot = i;
  }
  return pivot;
}

// Clears the column in all other rows, earlier pivot rows included, so no back substitution is
// needed.
void eliminate(std::vector<Equation>& rows, int pivot, int column) {
  // A true division makes the pivot exactly 1, so that a copy of its row cancels exactly.
  const double divisor = rows[pivot][column];
  for (double& entry : rows[pivot]) entry /= divisor;
  for (Equation& row : rows) {
    if (&row == &rows[pivot]) continue;
    // Copied first, because the loop below overwrites row[column].
    const double h = row[column];
    for (std::size_t j = 0; j < row.size(); ++j) row[j] -= h * rows[pivot][j];
  }
}

}  // namespace

int Factor(double a1, double a0, double roots[][2], double eps) {
  if (!(std::abs(a1) > eps)) return 0;
  store(roots[0], -a0 / a1);
  return 1;
}

int Factor(double a2, double a1, double a0, double roots[][2], double eps) {
  if (std::abs(a2) <= eps) return Factor(a1, a0, roots, eps);
  const double d = a1 * a1 - 4 * a2 * a0;
  const double k = 1 / (2 * a2);
  const double spread = k * std::sqrt(std::abs(d));
  if (d < 0) {
    store(roots[0], {-a1 * k, -spread});
    store(roots[1], {-a1 * k, spread});
  } else {
    store(roots[0], -a1 * k - spread);
    store(roots[1], spread - a1 * k);
  }
  return 2;
}

int Factor(double a3, double a2, double a1, double a0, double roots[][2], double eps) {
  if (std::abs(a3) <= eps) return Factor(a2, a1, a0, roots, eps);
  const double b = a2 * (1 / a3);
  const double c = a1 * (1 / a3);
  const double e = a0 * (1 / a3);
  // With x = t - b/3 the cubic becomes t^3 - 3Qt + 2R. For x^3 - 6x^2 + 11x - 6, R = 0 and Q =
  // 1/3; t is -1, 1, 0, so x is 1, 3, 2.
  const double R = (2 * b * b * b - 9 * b * c + 27 * e) * (1.0 / 54);
  const double Q = (b * b - 3 * c) * (1.0 / 9);
  const std::array<Complex, 3> shifted = depressedCubicRoots(Q, R);
  for (int i = 0; i < 3; ++i) store(roots[i], shifted[i] - b / 3);
  return 3;
}

int Factor(double a4, double a3, double a2, double a1, double a0, double roots[][2], double eps) {
  // The test for zero matters when eps is 0, where the first comparison can never hold.
  if (std::abs(a4) < eps || a4 == 0) return Factor(a3, a2, a1, a0, roots, eps);
  const double k = 1 / a4;
  const std::array<Complex, 4> found = MonicQuartic{a3 * k, a2 * k, a1 * k, a0 * k}.roots();
  for (int i = 0; i < 4; ++i) store(roots[i], found[i]);
  return 4;
}

double ArcTan2(double y, double x) {
  using std::numbers::pi;
  if (x == 0) return y == 0 ? 0 : std::copysign(pi / 2, y);
  if (x > 0) return std::atan(y / x);
  // atan covers only the right half-plane, so the left one is shifted by pi: x = -1, y = 1 gives
  // -pi/4 + pi = 3pi/4.
  return y >= 0 ? std::atan(y / x) + pi : std::atan(y / x) - pi;
}

double Angle(const double z[2]) {
  return z[0] * z[0] + z[1] * z[1] == 0 ? 0 : ArcTan2(z[1], z[0]);
}

void Sqrt(const double z[2], double out[2]) {
  const double r = std::pow(z[0] * z[0] + z[1] * z[1], 0.25);
  const double a = Angle(z) / 2;
  store(out, {r * std::cos(a), r * std::sin(a)});
}

void Add(const double a[2], const double b[2], double out[2]) {
  store(out, {a[0] + b[0], a[1] + b[1]});
}

void Subtract(const double a[2], const double b[2], double out[2]) {
  store(out, {a[0] - b[0], a[1] - b[1]});
}

void Multiply(const double a[2], const double b[2], double out[2]) {
  store(out, {a[0] * b[0] - a[1] * b[1], a[0] * b[1] + a[1] * b[0]});
}

void Divide(const double a[2], const double b[2], double out[2]) {
  const double c = 1 / (b[0] * b[0] + b[1] * b[1]);
  store(out, {(a[0] * b[0] + a[1] * b[1]) * c, (a[1] * b[0] - a[0] * b[1]) * c});
}

bool Solve(const double* eqns, const double* values, double* solutions, int dim) {
  std::vector<Equation> rows;
  for (int i = 0; i < dim; ++i, eqns += dim) {
    rows.emplace_back(eqns, eqns + dim).push_back(values[i]);
  }

  std::vector<int> pivotRow(dim);
  std::vector<bool> rowUsed(dim);
  for (int column = 0; column < dim; ++column) {
    const int pivot = findPivot(rows, rowUsed, column);
    if (pivot < 0) return false;
    // Rows are never swapped; pivotRow remembers which row ends up holding each unknown.
    pivotRow[column] = pivot;
    rowUsed[pivot] = true;
    eliminate(rows, pivot, column);
  }
  for (int column = 0; column < dim; ++column) solutions[column] = rows[pivotRow[column]].back();
  return true;
}
