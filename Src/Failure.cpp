/*
 * Warn and Fail both format their text through writeLine, which sends it to standard error as a
 * single line; Fail then exits.
 */
#include "Failure.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

[[gnu::format(printf, 1, 0)]] void writeLine(const char* format, std::va_list arguments) {
  std::array<char, 8192> line{};  // twice the longest path
  // Longer text is cut to 8191 characters and still ends in a zero.
  std::vsnprintf(line.data(), line.size(), format, arguments);
  const auto isLineBreak = [](char c) { return c == '\n' || c == '\r'; };
  std::replace_if(line.begin(), line.end(), isLineBreak, ' ');
  std::fflush(stdout);  // keeps the two streams in order where they share a log
  std::fprintf(stderr, "%s\n", line.data());
}

}  // namespace

void Warn(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  // The arguments travel as a va_list because a variadic function cannot pass its "..." on
  // directly.
  writeLine(format, arguments);
  va_end(arguments);
}

void Fail(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  writeLine(format, arguments);
  va_end(arguments);
  std::exit(EXIT_FAILURE);
}

void FailToAllocate() {
  Fail("Failed to allocate memory");
}
