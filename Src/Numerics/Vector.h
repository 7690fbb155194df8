#pragma once

#include <algorithm>
#include <vector>

/// A dense vector. Indices are not checked, and an operand must be at least as long as this vector.
template <class T>
class Vector {
 public:
  Vector() = default;
  /// n zeros.
  explicit Vector(unsigned n) : values(n) {}

  /// Becomes n zeros, also when n is the present dimension.
  void Resize(unsigned n) {
    if (n == Dimensions()) {
      SetZero();
    } else {
      values = std::vector<T>(n);
    }
  }
  void SetZero() { std::fill(values.begin(), values.end(), T{}); }
  unsigned Dimensions() const { return static_cast<unsigned>(values.size()); }

  T& operator[](unsigned i) { return values[i]; }
  const T& operator[](unsigned i) const { return values[i]; }
  T& operator()(unsigned i) { return values[i]; }
  const T& operator()(unsigned i) const { return values[i]; }

  /// Summed in index order.
  T Dot(const Vector& v) const {
    T sum = 0;
    for (unsigned i = 0; i < Dimensions(); ++i) sum += values[i] * v[i];
    return sum;
  }

  /// out = s u + w. `out` is not resized and may be one of the operands.
  static void Add(const Vector& u, T s, const Vector& w, Vector& out) {
    for (unsigned i = 0; i < u.Dimensions(); ++i) out[i] = s * u[i] + w[i];
  }

  Vector& AddScaled(const Vector& v, T s) {
    for (unsigned i = 0; i < Dimensions(); ++i) values[i] += s * v[i];
    return *this;
  }
  Vector& SubtractScaled(const Vector& v, T s) { return AddScaled(v, -s); }

  Vector operator-(const Vector& v) const {
    Vector difference = *this;
    difference.SubtractScaled(v, 1);
    return difference;
  }

 private:
  std::vector<T> values;
};
