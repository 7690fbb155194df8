#pragma once

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <vector>

#include "Factor.h"

/// A polynomial in one variable; zero when constructed.
template <int Degree>
class Polynomial {
 public:
  /// Entry i is the coefficient of x^i.
  std::array<double, Degree + 1> powerCoefficients{};

  /// Coefficients above Degree are dropped, whatever their value.
  template <int M>
  Polynomial& operator=(const Polynomial<M>& q) {
    powerCoefficients.fill(0);
    std::copy_n(q.powerCoefficients.begin(), std::min(Degree, M) + 1, powerCoefficients.begin());
    return *this;
  }

  double operator()(double t) const {
    double sum = 0;
    double power = 1;
    for (const double c : powerCoefficients) {
      sum += c * power;
      power *= t;
    }
    return sum;
  }

  /// The integral from a to b. A bound of +-DBL_MAX stands for infinity and is its own power.
  double integral(double a, double b) const {
    double sum = 0;
    double powerOfA = a;
    double powerOfB = b;
    for (int i = 0; i <= Degree; ++i) {
      sum += (powerOfB - powerOfA) * powerCoefficients[i] * (1.0 / (i + 1));
      if (std::abs(powerOfA) != DBL_MAX) powerOfA *= a;
      if (std::abs(powerOfB) != DBL_MAX) powerOfB *= b;
    }
    return sum;
  }

  /// The antiderivative that vanishes at 0.
  Polynomial<Degree + 1> integral() const {
    Polynomial<Degree + 1> result;
    for (int i = 0; i <= Degree; ++i) {
      result.powerCoefficients[i + 1] = powerCoefficients[i] * (1.0 / (i + 1));
    }
    return result;
  }

  Polynomial<Degree - 1> derivative() const requires(Degree >= 1) {
    Polynomial<Degree - 1> result;
    for (int i = 1; i <= Degree; ++i) result.powerCoefficients[i - 1] = powerCoefficients[i] * i;
    return result;
  }

  Polynomial& operator+=(const Polynomial& q) {
    for (int i = 0; i <= Degree; ++i) powerCoefficients[i] += q.powerCoefficients[i];
    return *this;
  }

  Polynomial operator-(double s) const {
    Polynomial result = *this;
    result.powerCoefficients[0] -= s;
    return result;
  }

  Polynomial& operator*=(double s) {
    for (double& c : powerCoefficients) c *= s;
    return *this;
  }
  Polynomial& operator/=(double s) { return *this *= 1 / s; }
  Polynomial operator*(double s) const { return Polynomial(*this) *= s; }

  template <int M>
  Polynomial<Degree + M> operator*(const Polynomial<M>& q) const {
    Polynomial<Degree + M> result;
    for (int i = 0; i <= Degree; ++i) {
      for (int j = 0; j <= M; ++j) {
        result.powerCoefficients[i + j] += powerCoefficients[i] * q.powerCoefficients[j];
      }
    }
    return result;
  }

  /// x -> p(x - t).
  Polynomial shift(double t) const {
    Polynomial result;
    for (int i = 0; i <= Degree; ++i) {
      double factor = 1;  // (i choose j) (-t)^(i - j)
      for (int j = i; j >= 0; --j) {
        result.powerCoefficients[j] += powerCoefficients[i] * factor;
        factor = factor * (-t * j) / (i - j + 1);
      }
    }
    return result;
  }

  /// x -> p(x / s).
  Polynomial scale(double s) const {
    Polynomial result = *this;
    double factor = 1;
    for (double& c : result.powerCoefficients) {
      c *= factor;
      factor *= 1 / s;
    }
    return result;
  }

  /// Replaces `roots` by the solutions of p(x) = value that are real to within `eps`, in the order
  /// of Factor.
  void getSolutions(double value, std::vector<double>& roots, double eps) const
      requires(Degree == 2) {
    const auto& [c0, c1, c2] = powerCoefficients;
    double pairs[2][2] = {};
    const int count = Factor(c2, c1, c0 - value, pairs, eps);
    roots.clear();
    for (int i = 0; i < count; ++i) {
      if (std::abs(pairs[i][1]) <= eps) roots.push_back(pairs[i][0]);
    }
  }
};
