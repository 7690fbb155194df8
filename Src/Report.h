// The run report: progress lines for --verbose, and the memory reading that they quote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/// The size of a kept report line, its terminator included.
inline constexpr std::size_t REPORT_LINE_SIZE = 1024;

inline constexpr std::uint64_t BYTES_PER_MB = 1 << 20;

/// Whether report lines go to standard output.
inline bool echoStdout = false;

/// printf while `echoStdout` is set, else nothing. A failed write is not reported.
[[gnu::format(printf, 1, 2)]] void DumpOutput(const char* format, ...);

/// Like DumpOutput, and in any case keeps the text in `line` (REPORT_LINE_SIZE bytes), cut to fit
/// and without its final newline.
[[gnu::format(printf, 2, 3)]] void DumpOutput2(char* line, const char* format, ...);

/// The virtual size of this process in bytes, read afresh; 0 when the system does not tell.
std::uint64_t VirtualMemorySize();

/// The virtual size that a line of /proc/self/stat states (field 23); 0 when it has none.
std::uint64_t VirtualMemorySize(std::string_view statusLine);
