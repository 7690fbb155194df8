// The one-dimensional basis and its tables. A node's basis function is a product of three 1-D
// functions, so any value or inner product in space is a product of three table entries.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <vector>

#include "Numerics/PPolynomial.h"
#include "Numerics/ZeroedTable.h"

/// Where the pairs (i, 0) .. (i, i) start in a table that stores one triangle.
constexpr std::size_t packedRow(std::size_t i) {
  return i * (i + 1) / 2;
}

/// Where the unordered pair (i, j) lies in such a table.
constexpr std::size_t packedIndex(std::size_t i, std::size_t j) {
  return i >= j ? packedRow(i) + j : packedRow(j) + i;
}

/// Function 2^d - 1 + p is the mother function scaled to the width 2^-d and centred on cell p of
/// that width in [0, 1].
template <int Degree, class Real>
class FunctionData {
 public:
  // Which dot tables an operation means.
  static constexpr int PLAIN_DOT_FLAG = 1;
  static constexpr int D_DOT_FLAG = 2;
  static constexpr int D2_DOT_FLAG = 4;
  // Which value tables an operation means.
  static constexpr int VALUE_FLAG = 1;
  static constexpr int DERIVATIVE_VALUE_FLAG = 2;

  /// Whether the two derivative dot tables hold ratios to the plain product, the first negated.
  bool dotRatioMode = false;
  /// Each function has integral 1 (normKind 1), norm 1 (2), or the value 1 at its centre (others).
  int normKind = 0;
  int basisDepth = 0;
  int functionCount = 0;
  /// The number of fine-grid coordinates, 2^(basisDepth + 1) + 1.
  int sampleCount = 0;

  // A table is null while it is not built. For i >= j, the dot tables hold <Bi, Bj>, <Bi', Bj> and
  // <Bi', Bj'> at packedIndex(i, j).
  ZeroedTable<Real> dotProductTable;
  ZeroedTable<Real> dDotProductTable;
  ZeroedTable<Real> d2DotProductTable;
  // The value tables hold function i at fine-grid coordinate g at g * functionCount + i.
  ZeroedTable<Real> basisValueTable;
  ZeroedTable<Real> basisDerivativeTable;

  PPolynomial<Degree> motherFunction;
  PPolynomial<Degree - 1> motherDerivative;
  /// One degree higher than they need be, like their moving averages.
  std::vector<PPolynomial<Degree + 1>> basisFunctions;

  /// Sets up the basis down to `depth`. F must be like a B-spline: as smooth as its degree allows,
  /// and non-zero from its first to its last start, around 0. Builds no table and touches none.
  void set(int depth, const PPolynomial<Degree>& F, int kindOfNorm, bool useDotRatios);

  /// <B1, B2>, <B1', B2> and <B1', B2'> for the functions of these centres and widths.
  Real dotProduct(double c1, double w1, double c2, double w2) const;
  Real dDotProduct(double c1, double w1, double c2, double w2) const;
  Real d2DotProduct(double c1, double w1, double c2, double w2) const;

  /// Builds the selected dot tables afresh and leaves the others alone.
  virtual void setDotTables(int flags);
  virtual void clearDotTables(int flags);

  /// Releases both value tables and builds the selected ones. A positive smoothing is the radius
  /// of a moving average that is applied first.
  virtual void setValueTables(int flags, double smoothing);
  virtual void setValueTables(int flags, double valueSmoothing, double derivativeSmoothing);
  virtual void clearValueTables();

 private:
  struct Cell {
    double center;
    double width;
  };

  static Cell cellOf(int function);
  bool supportsOverlap(const Cell& a, const Cell& b) const;
  template <int M, int N>
  double integrateProduct(const PPolynomial<M>& f, const Cell& a, const PPolynomial<N>& g,
                          const Cell& b) const;
  void setDotEntries(int flags, int i, int j);
  template <int M>
  void setColumn(Real* table, int function, PPolynomial<M> f, double smoothing,
                 bool isContinuous) const;
};

template <int Degree, class Real>
auto FunctionData<Degree, Real>::cellOf(int function) -> Cell {
  const auto rank = static_cast<unsigned>(function + 1);
  const unsigned cellsAtDepth = std::bit_floor(rank);
  const double width = 1.0 / cellsAtDepth;
  return {(rank - cellsAtDepth + 0.5) * width, width};
}

template <int Degree, class Real>
void FunctionData<Degree, Real>::set(int depth, const PPolynomial<Degree>& F, int kindOfNorm,
                                     bool useDotRatios) {
  normKind = kindOfNorm;
  dotRatioMode = useDotRatios;
  basisDepth = depth;
  functionCount = (2 << depth) - 1;
  sampleCount = (2 << depth) + 1;

  const double first = F.pieces.front().startPosition;
  const double last = F.pieces.back().startPosition;
  motherFunction = F / (normKind == 1   ? F.integral(first, last)
                        : normKind == 2 ? std::sqrt((F * F).integral(first, last))
                                        : F(0));
  motherDerivative = motherFunction.derivative();

  basisFunctions.assign(functionCount, {});
  for (int i = 0; i < functionCount; ++i) {
    const auto [center, width] = cellOf(i);
    basisFunctions[i] = motherFunction.scale(width).shift(center);
    if (normKind == 1) basisFunctions[i] /= width;
    if (normKind == 2) basisFunctions[i] /= std::sqrt(width);
  }
}

// The integral of f placed on cell a times g placed on cell b, in the coordinate of a.
template <int Degree, class Real>
template <int M, int N>
double FunctionData<Degree, Real>::integrateProduct(const PPolynomial<M>& f, const Cell& a,
                                                    const PPolynomial<N>& g, const Cell& b) const {
  const double radius = std::abs(motherFunction.pieces.front().startPosition);
  const PPolynomial<N> placed = g.scale(b.width / a.width).shift((b.center - a.center) / a.width);
  return (f * placed).integral(-2 * radius, 2 * radius);
}

template <int Degree, class Real>
Real FunctionData<Degree, Real>::dotProduct(double c1, double w1, double c2, double w2) const {
  const double factor = normKind == 1 ? 1 / w2 : normKind == 2 ? w1 / std::sqrt(w1 * w2) : w1;
  return static_cast<Real>(integrateProduct(motherFunction, {c1, w1}, motherFunction, {c2, w2}) *
                           factor);
}

template <int Degree, class Real>
Real FunctionData<Degree, Real>::dDotProduct(double c1, double w1, double c2, double w2) const {
  const double divisor = normKind == 1 ? w1 * w2 : normKind == 2 ? std::sqrt(w1 * w2) : 1;
  return static_cast<Real>(integrateProduct(motherDerivative, {c1, w1}, motherFunction, {c2, w2}) *
                           (1 / divisor));
}

template <int Degree, class Real>
Real FunctionData<Degree, Real>::d2DotProduct(double c1, double w1, double c2, double w2) const {
  const double divisor = normKind == 1 ? w1 * w2 : normKind == 2 ? std::sqrt(w1 * w2) : 1;
  return static_cast<Real>(
      integrateProduct(motherDerivative, {c1, w1}, motherDerivative, {c2, w2}) *
      (1 / (divisor * w2)));
}

template <int Degree, class Real>
bool FunctionData<Degree, Real>::supportsOverlap(const Cell& a, const Cell& b) const {
  const double first = motherFunction.pieces.front().startPosition;
  const double last = motherFunction.pieces.back().startPosition;
  return std::max(a.center + a.width * first, b.center + b.width * first) <
         std::min(a.center + a.width * last, b.center + b.width * last);
}

template <int Degree, class Real>
void FunctionData<Degree, Real>::setDotTables(int flags) {
  clearDotTables(flags);
  const std::size_t pairCount = packedRow(functionCount);
  if (flags & PLAIN_DOT_FLAG) dotProductTable = makeZeroedTable<Real>(pairCount);
  if (flags & D_DOT_FLAG) dDotProductTable = makeZeroedTable<Real>(pairCount);
  if (flags & D2_DOT_FLAG) d2DotProductTable = makeZeroedTable<Real>(pairCount);
  for (int i = 0; i < functionCount; ++i) {
    // Within one depth, the functions that overlap function i are a run around its centre.
    const Cell cell = cellOf(i);
    for (int first = 0; first <= i; first = 2 * first + 1) {
      const int last = std::min(2 * first, i);
      int j = first + static_cast<int>(cell.center * (first + 1));
      while (j > first && supportsOverlap(cell, cellOf(j - 1))) --j;
      for (; j <= last && supportsOverlap(cell, cellOf(j)); ++j) setDotEntries(flags, i, j);
    }
  }
}

template <int Degree, class Real>
void FunctionData<Degree, Real>::setDotEntries(int flags, int i, int j) {
  const auto [c1, w1] = cellOf(i);
  const auto [c2, w2] = cellOf(j);
  const Real dot = dotProduct(c1, w1, c2, w2);
  if (std::abs(dot) < 1e-15) return;

  const std::size_t index = packedIndex(i, j);
  if (flags & PLAIN_DOT_FLAG) dotProductTable[index] = dot;
  if (flags & D_DOT_FLAG) {
    const Real product = dDotProduct(c1, w1, c2, w2);
    dDotProductTable[index] = dotRatioMode ? -product / dot : product;
  }
  if (flags & D2_DOT_FLAG) {
    const Real product = d2DotProduct(c1, w1, c2, w2);
    d2DotProductTable[index] = dotRatioMode ? product / dot : product;
  }
}

template <int Degree, class Real>
void FunctionData<Degree, Real>::clearDotTables(int flags) {
  if (flags & PLAIN_DOT_FLAG) dotProductTable.reset();
  if (flags & D_DOT_FLAG) dDotProductTable.reset();
  if (flags & D2_DOT_FLAG) d2DotProductTable.reset();
}

template <int Degree, class Real>
void FunctionData<Degree, Real>::setValueTables(int flags, double smoothing) {
  setValueTables(flags, smoothing, smoothing);
}

template <int Degree, class Real>
void FunctionData<Degree, Real>::setValueTables(int flags, double valueSmoothing,
                                                double derivativeSmoothing) {
  clearValueTables();
  const std::size_t size = static_cast<std::size_t>(sampleCount) * functionCount;
  if (flags & VALUE_FLAG) basisValueTable = makeZeroedTable<Real>(size);
  if (flags & DERIVATIVE_VALUE_FLAG) basisDerivativeTable = makeZeroedTable<Real>(size);
  for (int i = 0; i < functionCount; ++i) {
    const PPolynomial<Degree + 1>& f = basisFunctions[i];
    if (basisValueTable) setColumn(basisValueTable.get(), i, f, valueSmoothing, true);
    if (basisDerivativeTable) {
      setColumn(basisDerivativeTable.get(), i, f.derivative(), derivativeSmoothing, Degree > 1);
    }
  }
}

// Where f has ended, its pieces cancel, but not to the last bit. Those entries are left at an exact
// 0, so that it makes no difference to a sum whether a node that just touches the point is in it.
template <int Degree, class Real>
template <int M>
void FunctionData<Degree, Real>::setColumn(Real* table, int function, PPolynomial<M> f,
                                           double smoothing, bool isContinuous) const {
  if (smoothing > 0) f = f.MovingAverage(smoothing);  // f has a degree to spare
  const double spacing = 1.0 / (sampleCount - 1);
  const double end = f.pieces.back().startPosition;
  const int first = static_cast<int>(std::max(f.pieces.front().startPosition, 0.0) / spacing);
  for (int g = first; g < sampleCount; ++g) {
    const double x = g * spacing;
    if (isContinuous ? x >= end : x > end) break;
    table[static_cast<std::size_t>(g) * functionCount + function] = static_cast<Real>(f(x));
  }
}

template <int Degree, class Real>
void FunctionData<Degree, Real>::clearValueTables() {
  basisValueTable.reset();
  basisDerivativeTable.reset();
}
