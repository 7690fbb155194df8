// Running the real program as a child process.
#pragma once

#include <string>
#include <vector>

using Words = std::vector<std::string>;

struct Outcome {
  /// The exit status, or 128 plus the signal that ended the process.
  int status = 0;
  std::string out;
  std::string err;
  double seconds = 0;
  double peakResidentMB = 0;
};

/// The words of `text` between blanks.
Words split(const std::string& text);
Words operator+(Words first, const Words& second);

/// The command that starts this build's program, through the emulator if there is one.
Words programCommand();

/// Runs the command to its end. A positive `addressSpaceMB` limits its virtual memory.
Outcome runCommand(const Words& command, int addressSpaceMB = 0);

/// Runs the program from the file `in` to the file `out`, with further blank-separated options.
Outcome runProgram(const std::string& in, const std::string& out, const std::string& options);

/// The number behind each occurrence of `label` in the text.
std::vector<double> numbersAfter(const std::string& text, const std::string& label);
