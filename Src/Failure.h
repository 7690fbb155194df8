// What the program says on standard error, and how it ends when it cannot go on.
#pragma once

/// Writes the formatted text as exactly one line on standard error. The newline is added here;
/// line breaks within the text (a file name may hold some) become blanks.
[[gnu::format(printf, 1, 2)]] void Warn(const char* format, ...);

/// Like Warn, then ends the process with status 1.
[[noreturn, gnu::format(printf, 1, 2)]] void Fail(const char* format, ...);

/// Fails with "Failed to allocate memory". It allocates nothing, so it can be the new-handler.
[[noreturn]] void FailToAllocate();
