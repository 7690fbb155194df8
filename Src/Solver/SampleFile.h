#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Geometry.h"

struct Sample {
  Point3D<float> position;
  Point3D<float> normal;
};

/// A file of samples without a header, each x y z nx ny nz: as native 32-bit floats, or as text
/// that scanf would read as six times "%f". It is streamed, as often as the caller likes.
///
/// A file that cannot be opened, read or rewound ends the process with a message and status 1.
class SampleFile {
 public:
  SampleFile(const char* path, bool binary);

  /// Calls visit(sample) for each finite sample from the start of the file up to its end, or up to
  /// the first thing that is not a whole sample.
  template <class Visit>
  void forEachSample(Visit visit) {
    rewind();
    for (Sample sample; next(sample);) visit(sample);
  }

  /// Warns of what the last pass left out. If the file has content but the pass met no sample at
  /// all, ends the process instead.
  void reportOmissions() const;

 private:
  struct Close {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
  };
  using Record = std::array<float, 6>;

  void rewind();
  bool next(Sample& sample);
  bool readBinary(Record& record);
  bool readText(Record& record);
  bool skipToWord();
  bool refill();

  std::string path;
  bool binary;
  std::unique_ptr<std::FILE, Close> file;

  std::vector<char> buffer;
  /// What has been read into the buffer but not yet parsed.
  std::string_view unread;
  /// How many characters at the end of `unread` may be the beginning of a longer number.
  std::size_t unfinished = 0;

  // Of the current pass:
  long long recordCount = 0;
  long long nonFiniteCount = 0;
  bool stoppedEarly = false;
};
