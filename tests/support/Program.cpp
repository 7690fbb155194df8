/*
 * Runs a command in a forked child whose output goes to files in a temporary folder, then collects
 * its status, output, elapsed time and peak memory. runProgram builds its command line on top of
 * this, and numbersAfter extracts figures from text.
 */
#include "support/Program.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "Time.h"
#include "support/Files.h"

namespace {

// Runs in the child and never returns. If redirection, the limit or the exec fails, it ends with
// 127; _exit skips the exit handlers and stream flushing inherited from the parent.
[[noreturn]] void becomeCommand(const Words& command, const TempFolder& logs, int addressSpaceMB) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // Megabytes to bytes: 512 becomes 536870912.
  const rlim_t bytes = static_cast<rlim_t>(addressSpaceMB) << 20;
  const rlimit limit{bytes, bytes};
  const bool ready = std::freopen((logs / "out").c_str(), "w", stdout) &&
                     std::freopen((logs / "err").c_str(), "w", stderr) &&
                     (addressSpaceMB <= 0 || setrlimit(RLIMIT_AS, &limit) == 0);
  if (ready) execvp(argv[0], argv.data());
  _exit(127);
}

}  // namespace

// Runs of blanks yield no empty words, so an empty text gives an empty list.
Words split(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), {}};
}

Words operator+(Words first, const Words& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

Words programCommand() {
  return split(VARNHOLT_EMULATOR) + Words{VARNHOLT_PROGRAM};
}

Outcome runCommand(const Words& command, int addressSpaceMB) {
  const TempFolder logs;
  std::fflush(nullptr);  // or the child would write out our buffers too
  const double start = Time();
  const pid_t child = fork();
  if (child == 0) becomeCommand(command, logs, addressSpaceMB);
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this child alone, not of all children so far.
  if (child < 0 || wait4(child, &status, 0, &usage) < 0) throw std::runtime_error("cannot run");
  const double seconds = Time() - start;
  // A child killed by signal 9 gives 137. Linux counts ru_maxrss in kilobytes, hence the division.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), readFile(logs / "out"),
          readFile(logs / "err"), seconds, static_cast<double>(usage.ru_maxrss) / 1024};
}

Outcome runProgram(const std::string& in, const std::string& out, const std::string& options) {
  return runCommand(programCommand() + Words{"--in", in, "--out", out} + split(options));
}

std::vector<double> numbersAfter(const std::string& text, const std::string& label) {
  std::vector<double> numbers;
  for (std::size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
    // strtod skips leading blanks and gives 0 where no number follows.
    numbers.push_back(std::strtod(&text[at + label.size()], nullptr));
  }
  return numbers;
}
