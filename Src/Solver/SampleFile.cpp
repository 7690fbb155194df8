/*
 * Streams records of six floats through one buffer, in binary or text form. A pass rewinds and
 * then calls next until it fails; next picks the reader by mode and drops records holding a NaN or
 * an infinity. Both readers consume the front of unread, and refill keeps the rest while it
 * appends more. The counters and the early-stop flag describe the pass since the last rewind, so
 * reportOmissions belongs after a pass.
 */
#include "Solver/SampleFile.h"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "Failure.h"

namespace {

static_assert(sizeof(off_t) == 8, "a 32-bit build needs _FILE_OFFSET_BITS=64 for files over 2 GB");

constexpr std::size_t CHUNK_SIZE = 1 << 16;

bool isSpace(char c) {
  return c == ' ' || ('\t' <= c && c <= '\r');
}
bool isLetter(char c) {
  return 'a' <= (c | 0x20) && (c | 0x20) <= 'z';
}

// Exponents, hex digits, inf and nan need letters, so each letter counts. refill searches
// backwards for a character outside this set to see how much of the chunk's last word may be cut
// off.
bool canBeInNumber(char c) {
  return isLetter(c) || ('0' <= c && c <= '9') || c == '.' || c == '+' || c == '-';
}

/// Reads the number that `text` begins with as "%f" does. Returns its length, or 0 for none.
std::size_t parseFloat(std::string_view text, float& value) {
  const char* const end = text.data() + text.size();
  // from_chars rejects a leading plus that scanf takes. "+-1" must stay invalid, so its plus is
  // not skipped.
  const bool hasPlus = text.starts_with('+') && !text.starts_with("+-");
  const auto [stop, error] = std::from_chars(text.data() + (hasPlus ? 1 : 0), end, value);
  // On "0x10" from_chars stops after the 0; the letter behind it sends the text on to sscanf.
  if (error == std::errc{} && std::isfinite(value) && (stop == end || !isLetter(*stop))) {
    return stop - text.data();
  }
  // The two differ on hex floats, inf and nan, values out of range and stubs such as "1e".
  for (std::size_t window = 64;; window *= 2) {
    // sscanf needs a terminated copy. A number that fills the window may go on beyond it, so the
    // window doubles until the number ends inside.
    const std::string start(text.substr(0, window));
    int length = 0;
    if (std::sscanf(start.c_str(), "%f%n", &value, &length) != 1) return 0;
    if (static_cast<std::size_t>(length) < window) return length;
  }
}

}  // namespace

SampleFile::SampleFile(const char* path, bool binary)
    : path(path), binary(binary), file(std::fopen(path, binary ? "rb" : "r")) {
  if (!file) Fail("Cannot open the sample file %s: %s", path, std::strerror(errno));
}

void SampleFile::rewind() {
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
    Fail("Cannot rewind the sample file %s, which is read more than once: %s", path.c_str(),
         std::strerror(errno));
  }
  unread = {};
  unfinished = 0;
  recordCount = nonFiniteCount = 0;
  stoppedEarly = false;
}

bool SampleFile::next(Sample& sample) {
  for (Record r; binary ? readBinary(r) : readText(r);) {
    ++recordCount;
    if (std::all_of(r.begin(), r.end(), [](float v) { return std::isfinite(v); })) {
      sample = {{r[0], r[1], r[2]}, {r[3], r[4], r[5]}};
      return true;
    }
    ++nonFiniteCount;
  }
  return false;
}

bool SampleFile::readBinary(Record& record) {
  while (unread.size() < sizeof record) {
    if (refill()) continue;
    // Left-over bytes are part of a record: a file of 50 bytes gives two records of 24 and leaves
    // 2.
    stoppedEarly = !unread.empty();
    return false;
  }
  std::memcpy(record.data(), unread.data(), sizeof record);
  unread.remove_prefix(sizeof record);
  return true;
}

bool SampleFile::readText(Record& record) {
  // Running out here is a clean end; running out inside a record sets stoppedEarly.
  if (!skipToWord()) return false;
  for (float& value : record) {
    const std::size_t length = skipToWord() ? parseFloat(unread, value) : 0;
    if (length == 0) {
      stoppedEarly = true;
      return false;
    }
    unread.remove_prefix(length);
  }
  return true;
}

// Skips white space and makes sure that the next word is whole. False at the end of the file.
bool SampleFile::skipToWord() {
  // Reads on while all that is left may be one cut-off word. unfinished counts from the end, so
  // removing parsed text from the front keeps it valid.
  do {
    while (!unread.empty() && isSpace(unread.front())) unread.remove_prefix(1);
  } while (unread.size() <= unfinished && refill());
  return !unread.empty();
}

// Appends the next chunk of the file to what is unread. False if there is none.
bool SampleFile::refill() {
  const std::size_t kept = unread.size();
  // This has to precede the resize, which may reallocate or shrink the buffer that unread points
  // into.
  if (kept > 0) std::memmove(buffer.data(), unread.data(), kept);
  buffer.resize(kept + std::max(kept, CHUNK_SIZE));
  const std::size_t added = std::fread(buffer.data() + kept, 1, buffer.size() - kept, file.get());
  if (std::ferror(file.get())) {
    Fail("Cannot read the sample file %s: %s", path.c_str(), std::strerror(errno));
  }
  unread = {buffer.data(), kept + added};
  const auto lastBreak = std::find_if_not(unread.rbegin(), unread.rend(), canBeInNumber);
  // A chunk ending in "1.5 2." leaves 2 characters unfinished. At the end of the file nothing can
  // follow, so the last word counts as whole.
  unfinished = added > 0 ? lastBreak - unread.rbegin() : 0;
  return added > 0;
}

void SampleFile::reportOmissions() const {
  const char* expected = binary ? "six 32-bit floats" : "six numbers";
  // An empty file does not set stoppedEarly and so passes without a message.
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
