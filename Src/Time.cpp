/*
 * Joins gettimeofday's seconds and microseconds into one double.
 */
#include "Time.h"

#include <sys/time.h>

double Time() {
  timeval now{};
  gettimeofday(&now, nullptr);
  // Near 2e9 seconds, doubles lie about 0.24 microseconds apart.
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) * 1e-6;
}
