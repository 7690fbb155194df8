/*
 * Walks the command line once, from left to right, and hands each option it finds the words that
 * follow. findOption turns a word into a place in the name table, the same place in the parallel
 * table of objects gives the option, and its virtual read takes the value and returns how many
 * words to step over. Options that hold a value keep the old one, and isSet as it was, when too
 * few words are left.
 */
#include "CmdLineParser.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

namespace {

constexpr std::string_view OPTION_PREFIX = "--";

float toFloat(const char* word) {
  return static_cast<float>(std::strtod(word, nullptr));
}

void reportInvalid(const char* word, std::span<const char* const> names) {
  std::fprintf(stderr, "invalid option: %s\n", word);
  if (!std::string_view(word).starts_with(OPTION_PREFIX)) {
    std::fputs("  options must start with a '--'\n", stderr);
    return;
  }
  std::fputs("possible options are:\n", stderr);
  for (const char* name : names) std::fprintf(stderr, "  %s\n", name);
}

/// The place in `names` of the option that `word` names, or -1.
int findOption(std::string_view word, std::span<const char* const> names) {
  if (!word.starts_with(OPTION_PREFIX)) return -1;
  const auto found = std::find(names.begin(), names.end(), word.substr(OPTION_PREFIX.size()));
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

}  // namespace

int cmdLineReadable::read(const char* const* /*argv*/, int /*argc*/) {
  isSet = true;
  return 0;
}

int cmdLineInt::read(const char* const* argv, int argc) {
  if (argc < 1) return 0;
  const long long value = std::strtoll(argv[0], nullptr, 10);
  // strtoll stops at the limits of long long and the clamp then brings the value into the range of
  // int, so 3000000000 becomes 2147483647 instead of wrapping.
  optionValue = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
  isSet = true;
  return 1;
}

int cmdLineFloat::read(const char* const* argv, int argc) {
  if (argc < 1) return 0;
  optionValue = toFloat(argv[0]);
  isSet = true;
  return 1;
}

int cmdLineString::read(const char* const* argv, int argc) {
  if (argc < 1) return 0;
  optionValue = argv[0];
  isSet = true;
  return 1;
}

int cmdLinePoint3D::read(const char* const* argv, int argc) {
  if (argc < 3) return 0;
  optionValue = {toFloat(argv[0]), toFloat(argv[1]), toFloat(argv[2])};
  isSet = true;
  return 3;
}

void cmdLineParse(int argc, const char* const* argv, const char* const* names, int num,
                  cmdLineReadable* const* readable, bool reportErrors) {
  const std::span nameTable(names, num);
  for (int cursor = 0; cursor < argc;) {
    const char* word = argv[cursor++];
    if (const int option = findOption(word, nameTable); option >= 0) {
      // The cursor already stands past the name, so read sees only what follows. When it returns 0
      // for lack of words, the next round looks up those words as options themselves.
      cursor += readable[option]->read(argv + cursor, argc - cursor);
    } else if (reportErrors) {
      reportInvalid(word, nameTable);
    }
  }
}

std::optional<std::string> GetFileExtension(const char* fileName) {
  std::string_view name = fileName;
  while (name.ends_with('.')) name.remove_suffix(1);
  if (name.empty()) return std::nullopt;
  const std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(dot + 1));
}
