// Sparse matrices stored by rows, and conjugate gradients for symmetric ones.
#pragma once

#include <cmath>
#include <cstddef>
#include <memory>
#include <numeric>
#include <span>
#include <vector>

#include "Numerics/Vector.h"
#include "Tree/BlockAllocator.h"

template <class T>
struct MatrixEntry {
  int column = -1;
  T entryValue = 0;
};

template <class T>
class SparseMatrix {
 public:
  /// Whether rows come from `Allocator`, and so last only until it is rewound or released.
  /// Otherwise the matrix owns them.
  static inline bool UseAlloc = false;
  static inline BlockAllocator<MatrixEntry<T>> Allocator;

  int rowCount = 0;
  std::vector<int> rowLengths;
  std::vector<MatrixEntry<T>*> rowEntries;

  /// A positive size switches to the allocator and frees every row it handed out before; any other
  /// size switches to the heap and frees nothing.
  static void SetAllocator(int blockSize) {
    UseAlloc = blockSize > 0;
    if (UseAlloc) Allocator.configure(blockSize);
  }

  /// Becomes a matrix of that many empty rows.
  void Resize(int rows) {
    rowCount = rows;
    rowLengths.assign(rows, 0);
    rowEntries.assign(rows, nullptr);
    heapRows.clear();
  }

  /// Replaces a row by `count` entries for the caller to fill. A row outside the matrix is ignored,
  /// and one that is longer than the allocator's blocks is left empty.
  void SetRowSize(int row, int count) {
    if (row < 0 || row >= rowCount) return;
    if (UseAlloc) {
      rowEntries[row] = count > 0 ? Allocator.takeElements(count) : nullptr;
    } else {
      heapRows.resize(rowCount);
      heapRows[row] = count > 0 ? std::make_unique<MatrixEntry<T>[]>(count) : nullptr;
      rowEntries[row] = heapRows[row].get();
    }
    rowLengths[row] = rowEntries[row] ? count : 0;
  }

  std::span<const MatrixEntry<T>> row(int r) const {
    return {rowEntries[r], static_cast<std::size_t>(rowLengths[r])};
  }

  /// The number of stored entries.
  int Entries() const { return std::accumulate(rowLengths.begin(), rowLengths.end(), 0); }

 private:
  std::vector<std::unique_ptr<MatrixEntry<T>[]>> heapRows;
};

/// A stored entry counts twice, at (row, column) and at (column, row). So each pair is stored once,
/// in either row, and the diagonal at half its value.
template <class T>
class SparseSymmetricMatrix : public SparseMatrix<T> {
 public:
  /// out = A in. `out` keeps its dimension, which must cover every row and column.
  template <class Real>
  void Multiply(const Vector<Real>& in, Vector<Real>& out) const {
    out.SetZero();
    for (int r = 0; r < this->rowCount; ++r) {
      const Real inRow = in[r];
      Real outRow = out[r];  // kept out of memory, where each addition would wait for the last
#pragma GCC unroll 4
      for (const auto [column, value] : this->row(r)) {
        outRow += value * in[column];
        if (column == r) {
          outRow += value * inRow;
        } else {
          out[column] += value * inRow;
        }
      }
      out[r] = outRow;
    }
  }

  template <class Real>
  Vector<Real> Multiply(const Vector<Real>& in) const {
    Vector<Real> out(this->rowCount);
    Multiply(in, out);
    return out;
  }

  /// Takes at most `iterations` conjugate-gradient steps towards M x = b, from zero if `reset` is
  /// set and else from x. It stops early once the squared residual has shrunk by the factor `eps`,
  /// against b or within one step, or when the search direction has no curvature. A b with
  /// b.b <= eps gives x = 0. Returns the number of steps, not counting one that stopped it.
  template <class Real>
  static int Solve(const SparseSymmetricMatrix& M, const Vector<Real>& b, int iterations,
                   Vector<Real>& x, Real eps, bool reset);
};

template <class T>
template <class Real>
int SparseSymmetricMatrix<T>::Solve(const SparseSymmetricMatrix& M, const Vector<Real>& b,
                                    int iterations, Vector<Real>& x, Real eps, bool reset) {
  if (reset) x.Resize(b.Dimensions());
  const Real bb = b.Dot(b);
  if (bb <= eps) {
    x.SetZero();
    return 0;
  }

  Vector<Real> r = reset ? b : b - M.Multiply(x);
  Vector<Real> d = r;
  Vector<Real> Md(b.Dimensions());
  Real rr = r.Dot(r);
  int steps = 0;
  for (; steps < iterations; ++steps) {
    M.Multiply(d, Md);
    const Real dMd = d.Dot(Md);
    if (std::abs(dMd) <= eps) break;
    const Real alpha = rr / dMd;
    r.SubtractScaled(Md, alpha);
    x.AddScaled(d, alpha);
    const Real remaining = r.Dot(r);
    const Real beta = remaining / rr;
    if (remaining / bb <= eps || beta <= eps) break;
    rr = remaining;
    Vector<Real>::Add(d, beta, r, d);
  }
  return steps;
}
