#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

#include "Failure.h"

struct FreeTable {
  void operator()(void* table) const { std::free(table); }
};

/// An array of numbers that starts out as zeros, for tables that mostly stay so: the system hands
/// out large blocks already zeroed, and pages that are never written never become resident.
template <class Real>
using ZeroedTable = std::unique_ptr<Real[], FreeTable>;

/// `size` must be positive. Ends the process when there is no memory.
template <class Real>
ZeroedTable<Real> makeZeroedTable(std::size_t size) {
  ZeroedTable<Real> table(static_cast<Real*>(std::calloc(size, sizeof(Real))));
  if (!table) FailToAllocate();
  return table;
}
