// The memory figure of the run report.
#pragma once

#include <algorithm>
#include <cstdint>

#include "Report.h"
#include "Solver/Octree.h"

template <int Degree>
double Octree<Degree>::MemoryUsage() {
  // Dividing as integers, before the conversion to double, drops the fraction: 3670016 bytes, or
  // 3.5 MB, count as 3.
  const std::uint64_t wholeMegabytes = VirtualMemorySize() / BYTES_PER_MB;
  const auto usage = static_cast<double>(wholeMegabytes);
  maxMemoryUsage = std::max(maxMemoryUsage, usage);
  return usage;
}
