// Piecewise polynomials, and the B-splines that moving averages of a box make of them.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "Numerics/Polynomial.h"

/// A polynomial that is switched on strictly to the right of its start.
template <int Degree>
struct StartingPolynomial {
  Polynomial<Degree> polynomial;
  double startPosition = 0;

  StartingPolynomial shift(double t) const { return {polynomial.shift(t), startPosition + t}; }
  StartingPolynomial scale(double s) const { return {polynomial.scale(s), startPosition * s}; }

  template <int M>
  StartingPolynomial<Degree + M> operator*(const StartingPolynomial<M>& q) const {
    return {polynomial * q.polynomial, std::max(q.startPosition, startPosition)};
  }

  /// A qsort comparison of two pieces by their starts: -1, 0 or 1.
  static int Compare(const void* a, const void* b) {
    const double d = static_cast<const StartingPolynomial*>(a)->startPosition -
                     static_cast<const StartingPolynomial*>(b)->startPosition;
    return int{d > 0} - int{d < 0};
  }
};

/// The sum of its pieces, which are sorted by their starts. Pieces accumulate: a function of
/// bounded support ends in a piece that cancels all the others.
template <int Degree>
class PPolynomial {
 public:
  using Piece = StartingPolynomial<Degree>;

  std::vector<Piece> pieces;

  unsigned pieceCount() const { return static_cast<unsigned>(pieces.size()); }

  /// Replaces the pieces by n zero polynomials that start at 0.
  void set(unsigned n) { pieces.assign(n, {}); }
  /// Changes the number of pieces, keeping the first ones.
  void reset(unsigned n) { pieces.resize(n); }

  /// Becomes the sum of the items, with one piece per distinct start. Sorts the items in place.
  void set(Piece* items, int count) {
    // Stable, so that equal starts are added up in the same order on every platform.
    std::stable_sort(items, items + count,
                     [](const Piece& a, const Piece& b) { return Piece::Compare(&a, &b) < 0; });
    std::vector<Piece> merged;
    merged.reserve(count);
    for (const Piece& item : std::span(items, count)) {
      if (!merged.empty() && merged.back().startPosition == item.startPosition) {
        merged.back().polynomial += item.polynomial;
      } else {
        merged.push_back(item);
      }
    }
    pieces = std::move(merged);
  }

  /// Coefficients above Degree are dropped, whatever their value.
  template <int M>
  PPolynomial& operator=(const PPolynomial<M>& q) {
    set(q.pieceCount());
    for (unsigned k = 0; k < pieceCount(); ++k) {
      pieces[k].polynomial = q.pieces[k].polynomial;
      pieces[k].startPosition = q.pieces[k].startPosition;
    }
    return *this;
  }

  double operator()(double t) const {
    double sum = 0;
    for (const Piece& piece : pieces) {
      if (!(piece.startPosition < t)) break;
      sum += piece.polynomial(t);
    }
    return sum;
  }

  double integral(double a, double b) const {
    if (a > b) return -integral(b, a);
    double sum = 0;
    for (const Piece& piece : pieces) {
      if (piece.startPosition >= b) break;
      sum += piece.polynomial.integral(std::max(a, piece.startPosition), b);
    }
    return sum;
  }

  PPolynomial<Degree - 1> derivative() const requires(Degree >= 1) {
    return mapPieces<Degree - 1>([](const Piece& piece) {
      return StartingPolynomial<Degree - 1>{piece.polynomial.derivative(), piece.startPosition};
    });
  }

  /// x -> f(x - t).
  PPolynomial shift(double t) const {
    return mapPieces<Degree>([t](const Piece& piece) { return piece.shift(t); });
  }

  /// x -> f(x / s), for s > 0.
  PPolynomial scale(double s) const {
    return mapPieces<Degree>([s](const Piece& piece) { return piece.scale(s); });
  }

  PPolynomial& operator*=(double s) {
    for (Piece& piece : pieces) piece.polynomial *= s;
    return *this;
  }
  PPolynomial& operator/=(double s) { return *this *= 1 / s; }
  PPolynomial operator*(double s) const { return PPolynomial(*this) *= s; }
  PPolynomial operator/(double s) const { return PPolynomial(*this) /= s; }

  template <int M>
  PPolynomial<Degree + M> operator*(const PPolynomial<M>& q) const {
    std::vector<StartingPolynomial<Degree + M>> products;
    products.reserve(pieces.size() * q.pieces.size());
    for (const Piece& left : pieces) {
      for (const StartingPolynomial<M>& right : q.pieces) products.push_back(left * right);
    }
    PPolynomial<Degree + M> result;
    result.set(products.data(), static_cast<int>(products.size()));
    return result;
  }

  /// t -> the mean of this function over [t - r, t + r], for r > 0.
  PPolynomial<Degree + 1> MovingAverage(double r) const {
    std::vector<StartingPolynomial<Degree + 1>> terms;
    for (const auto& [polynomial, start] : pieces) {
      // With A the piece's integral from its start, the window holds A(t + r) - A(t - r).
      const Polynomial<Degree + 1> A = polynomial.integral() - polynomial.integral()(start);
      terms.push_back({A.shift(-r), start - r});
      terms.push_back({A.shift(r) * -1.0, start + r});
    }
    PPolynomial<Degree + 1> sum;
    sum.set(terms.data(), static_cast<int>(terms.size()));
    return sum / (r * 2);
  }

  /// The box of height 1 on (-w, w].
  static PPolynomial ConstantFunction(double w) requires(Degree == 0) {
    return {{Piece{{{1.0}}, -w}, Piece{{{-1.0}}, w}}};
  }

  /// A box averaged Degree times. The last radius is w and all others are 0.5, so that w = 0.5
  /// gives the uniform B-spline of this degree, centred on 0.
  static PPolynomial GaussianApproximation(double w) {
    if constexpr (Degree == 0) {
      return ConstantFunction(w);
    } else {
      return PPolynomial<Degree - 1>::GaussianApproximation(0.5).MovingAverage(w);
    }
  }

 private:
  template <int M, class Map>
  PPolynomial<M> mapPieces(Map map) const {
    PPolynomial<M> result;
    result.set(pieceCount());
    std::transform(pieces.begin(), pieces.end(), result.pieces.begin(), map);
    return result;
  }
};
