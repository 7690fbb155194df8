/*
 * Formats report lines to standard output or a caller's buffer, and reads the process's virtual
 * size by passing the stat line to an overload that only parses text.
 */
#include "Report.h"

#include <array>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>

void DumpOutput(const char* format, ...) {
  if (!echoStdout) return;
  std::va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
}

void DumpOutput2(char* line, const char* format, ...) {
  std::va_list arguments;
  if (echoStdout) {
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
  }
  // vprintf leaves the argument list used up, so the second formatting has to start it again.
  va_start(arguments, format);
  std::vsnprintf(line, REPORT_LINE_SIZE, format, arguments);
  va_end(arguments);
  // Empty text fails this test, so the index cannot wrap below zero.
  if (std::string_view(line).ends_with('\n')) line[std::strlen(line) - 1] = '\0';
}

std::uint64_t VirtualMemorySize() {
  std::FILE* file = std::fopen("/proc/self/stat", "r");
  if (!file) return 0;
  std::array<char, 1024> line{};
  const std::size_t length = std::fread(line.data(), 1, line.size(), file);
  std::fclose(file);
  return VirtualMemorySize({line.data(), length});
}

std::uint64_t VirtualMemorySize(std::string_view statusLine) {
  // Field 2, the command name, may hold blanks and parentheses, so counting starts behind it.
  std::size_t at = statusLine.rfind(')');
  // Each pass ends on the first character of `field`: in "7 (a b) S 1" the first finds S, the
  // second 1. A missing blank yields npos, which ends the loop.
  for (int field = 3; field <= 23 && at != std::string_view::npos; ++field) {
    at = statusLine.find_first_not_of(' ', statusLine.find(' ', at));
  }
  if (at == std::string_view::npos) return 0;
  std::uint64_t bytes = 0;
  std::from_chars(statusLine.data() + at, statusLine.data() + statusLine.size(), bytes);
  return bytes;
}
