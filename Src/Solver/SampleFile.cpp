#include "Solver/SampleFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "Failure.h"

SampleFile::SampleFile(const char* path, bool binary)
    : path(path), binary(binary), file(std::fopen(path, binary ? "rb" : "r")) {
  if (!file) Fail("Cannot open the sample file %s: %s", path, std::strerror(errno));
}

void SampleFile::rewind() {
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
    Fail("Cannot rewind the sample file %s, which is read more than once: %s", path.c_str(),
         std::strerror(errno));
  }
  recordCount = nonFiniteCount = 0;
  stoppedEarly = false;
}

bool SampleFile::next(Sample& sample) {
  for (Record r; readRecord(r);) {
    ++recordCount;
    if (std::all_of(r.begin(), r.end(), [](float v) { return std::isfinite(v); })) {
      sample = {{r[0], r[1], r[2]}, {r[3], r[4], r[5]}};
      return true;
    }
    ++nonFiniteCount;
  }
  if (std::ferror(file.get())) {
    Fail("Cannot read the sample file %s: %s", path.c_str(), std::strerror(errno));
  }
  return false;
}

bool SampleFile::readRecord(Record& r) {
  if (binary) {
    const std::size_t bytes = std::fread(r.data(), 1, sizeof r, file.get());
    stoppedEarly = bytes != 0 && bytes != sizeof r;
    return bytes == sizeof r;
  }
  const int count =
      std::fscanf(file.get(), " %f %f %f %f %f %f ", &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]);
  stoppedEarly = count != EOF && count != 6;
  return count == 6;
}

void SampleFile::reportOmissions() const {
  const char* expected = binary ? "six 32-bit floats" : "six numbers";
  if (stoppedEarly && recordCount == 0) {
    Fail("No sample can be read from %s: it does not begin with %s", path.c_str(), expected);
  }
  if (stoppedEarly) {
    Warn("Warning: reading %s stopped after sample %lld: what follows is not %s", path.c_str(),
         recordCount, expected);
  }
  if (nonFiniteCount > 0) {
    Warn("Warning: skipped %lld of the %lld samples in %s for holding a NaN or an infinity",
         nonFiniteCount, recordCount, path.c_str());
  }
}
