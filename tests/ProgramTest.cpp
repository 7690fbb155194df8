// The real program from the outside: what it says, and its exit status.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/Files.h"
#include "support/Mesh.h"
#include "support/Program.h"
#include "support/Shapes.h"

namespace {

testing::AssertionResult isOneLineWith(const std::string& text, const std::string& words) {
  // The first line feed must also be the last character, which rejects a second line as well as an
  // unfinished one. On empty text both sides are npos, so there the search for the words has to
  // fail.
  if (text.find(words) != std::string::npos && text.find('\n') == text.size() - 1) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "\"" << text << "\" is not one line with \"" << words << "\"";
}

/// The text with each number as N and each run of blanks as one.
std::string shapeOf(const std::string& text) {
  // A sign, point or exponent is swallowed only inside a number: 1.5e-05 becomes N, but -638.7
  // becomes -N, so the shape still shows a leading minus.
  std::string shape;
  for (const char c : text) {
    const char last = shape.empty() ? '\0' : shape.back();
    const bool isDigit = '0' <= c && c <= '9';
    const bool continuesNumber =
        last == 'N' && (isDigit || c == '.' || c == 'e' || c == '+' || c == '-');
    if (!continuesNumber && !(c == ' ' && last == ' ')) shape += isDigit ? 'N' : c;
  }
  return shape;
}

// The paths are built from folder, so folder must stay declared before them. Each test gets a
// fresh fixture, with a sphere of 300 samples already written as text.
struct Program : testing::Test {
  TempFolder folder;
  const std::string sphere = folder / "sphere.txt";
  const std::string out = folder / "mesh.ply";

  Program() { writeCloud(sphere, sphereCloud(300), false); }

  std::string fileWith(const std::string& name, const std::string& content) {
    writeFile(folder / name, content);
    return folder / name;
  }
};

TEST_F(Program, WithoutBothFilesPrintsTheUsageAndSucceeds) {
  // The last case ends in an --in without a value, which counts as no input.
  for (const Words& words : {Words{}, Words{"--in", sphere}, Words{"--out", out, "--in"}}) {
    const Outcome run = runCommand(programCommand() + words);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("Usage: " VARNHOLT_PROGRAM "\n\t--in  <input points>\n"));
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 23);
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

TEST_F(Program, AFailureIsOneLineAndStatusOneAndSparesTheOldOutput) {
  // The program inherits the read end and opens it as /dev/fd/N, where a seek fails. Both ends
  // stay open until the loop is over, since the path depends on them.
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const std::string full = folder / "full.ply";
  // The writer appends .ply to a name that lacks it, so the failing device is reached through a
  // link that ends in .ply.
  std::filesystem::create_symlink("/dev/full", full);
  struct Case {
    std::string in, out, options, message;
  };
  // These options follow --depth 3, and a later --depth replaces it. 4294967304 is 2^32 + 8, which
  // cut to 32 bits would pass as depth 8; the message shows it held at 2147483647 instead. The
  // line feed in the first name must come out as a blank, or the message would take two lines.
  const Case cases[] = {
      {folder / "no\nfile", out, "", "no file: No such file or directory"},
      {folder / ".", out, "", "Is a directory"},
      {"/dev/fd/" + std::to_string(pipeEnds[0]), out, "", "Illegal seek"},
      {fileWith("header", "ply\n0 0 0 0 0 1\n"), out, "",
       "No sample can be read from " + folder / "header"},
      {fileWith("short", "ten bytes."), out, "--binary", "No sample can be read"},
      {sphere, out, "--kernelDepth 4", "KernelDepth can't be greater than Depth: 4 <= 3"},
      {sphere, out, "--depth 14", "--depth must lie between 0 and 13"},
      {sphere, out, "--depth -1", "--depth must lie between 0 and 13"},
      {sphere, out, "--depth 4294967304", "but is 2147483647"},
      {sphere, folder / "no/folder", "", "no/folder.ply: No such file or directory"},
      {sphere, full, "--depth 5", "PLY ERROR: fwrite() failed -- aborting."},
      {fileWith("empty", ""), full, "",
       "PLY ERROR: fwrite() failed -- aborting."},  // in the last flush
  };
  for (const Case& c : cases) {
    // A run that truncated this file before failing would lose the old text.
    writeFile(out, "old");
    const Outcome run = runProgram(c.in, c.out, "--depth 3 " + c.options);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_TRUE(isOneLineWith(run.err, c.message));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(readFile(out), "old");
  }
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

TEST_F(Program, RunningOutOfMemoryIsAFailureNotAnAbort) {
  constexpr int LIMIT_MB = 64;
  // Without arguments the program only prints its usage, so the status tells whether it can start
  // under the limit at all.
  const auto startsWithin = [](int megabytes) {
    return runCommand(programCommand(), megabytes).status == 0;
  };
  if (!startsWithin(LIMIT_MB) || startsWithin(1)) {
    GTEST_SKIP() << "a sanitizer cannot live within the limit, and an emulator ignores it";
  }
  for (const char* options :
       {"--depth 13", "--depth 9 --refine -1234", "--depth 6 --refine -1234"}) {
    const Outcome run = runCommand(
        programCommand() + Words{"--in", sphere, "--out", out} + split(options), LIMIT_MB);
    EXPECT_EQ(run.status, 1) << options;
    EXPECT_EQ(run.err, "Failed to allocate memory\n") << options;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

TEST_F(Program, DroppedDataIsOneWarningAndChangesNothingElse) {
  writeCloud(folder / "binary", sphereCloud(300), true);
  ASSERT_EQ(runProgram(sphere, out, "--depth 4").err, "");
  const Mesh sound = Mesh::read(out);
  const std::string text = readFile(sphere);
  // A record that cannot be parsed ends the reading, so the valid line after "nine" is dropped
  // too; if used, its far point would widen the bounding box and change the mesh. Records that
  // parse but hold a NaN, an infinity or a number too large for a float are skipped, and reading
  // goes on: 1 + 300 + 2 = 303 samples, 3 of them skipped.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {text + "9 9 nine 0 0 1\n9 9 9 0 0 1\n", "", "stopped after sample 300"},
      {text + "9 9 9", "", "stopped after sample 300"},
      {readFile(folder / "binary") + "xx", "--binary", "stopped after sample 300"},
      {"nan 0 0 0 0 1\n" + text + "9 9 9 0 -inf 1\n0 1e99 0 0 0 1", "",
       "skipped 3 of the 303 samples"}};
  for (const auto& [content, options, message] : cases) {
    const Outcome run = runProgram(fileWith("cloud", content), out, "--depth 4 " + options);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(isOneLineWith(run.err, message));
    // Only the bodies are compared, as the headers repeat options and times. The binary case is
    // held against the mesh of the text cloud, so both forms have to carry the same floats.
    EXPECT_EQ(Mesh::read(out).body, sound.body) << message;
  }
}

TEST_F(Program, AnEmptyMeshIsWrittenWithAWarning) {
  // An input without samples succeeds with a warning, unlike content from which no sample can be
  // read. A single sample has a bounding box without extent, and the two samples have zero
  // normals.
  const std::pair<std::string, const char*> cases[] = {
      {"", ""},
      {" \n", ""},
      {"1 2 3 0 0 1", ""},
      {"0 0 0 0 0 0\n1 1 1 0 0 0", "--isoDivide 0"},
      {readFile(sphere), "--scale 0"},
      {readFile(sphere), "--scale nan"}};
  for (const auto& [content, options] : cases) {
    // Otherwise a run that wrote nothing would be judged by the file of the case before.
    std::filesystem::remove(out);
    const Outcome run = runProgram(fileWith("cloud", content), out, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(isOneLineWith(run.err, "is empty"));
    EXPECT_EQ(Mesh::read(out).body, "");
  }
}

TEST_F(Program, TheHeaderRepeatsEveryOptionAndTheSummaries) {
  const std::string in = folder / "two\nlines";
  writeCloud(in, sphereCloud(300), true);
  // The options come in mixed order, while the header has an order of its own. 3x is read as 3,
  // and the unknown option is passed over without a message.
  const Outcome run = runProgram(
      in, folder / "mesh",
      "--confidence --noClipTree --noResetSamples --samplesPerNode 2 --kernelDepth 1 "
      "--scale 1.5 --refine 2 --isoDivide 1 --solverDivide 2 --depth 3x --binary --unknown");
  EXPECT_EQ(run.out + run.err, "");
  const std::string header = Mesh::read(out).header;
  const std::string start =
      "ply\nformat binary_little_endian 1.0\ncomment Running Varnholt (degree 2). Version 2\n"
      "comment \t--in " +
      folder / "two lines" + "\ncomment \t--out " + folder / "mesh" +
      "\n"
      "comment \t--binary\ncomment \t--depth 3\ncomment \t--solverDivide 2\ncomment \t--isoDivide "
      "1\n"
      "comment \t--refine 2\ncomment \t--scale 1.500000\ncomment \t--kernelDepth 1\n"
      "comment \t--samplesPerNode 2.000000\ncomment \t--noResetSamples\ncomment \t--noClipTree\n"
      "comment \t--confidence\ncomment #             Tree set in: ";
  // The header is fixed up to the first measured time and compared literally so far; of the rest
  // only the shape is compared.
  EXPECT_EQ(header.substr(0, start.size()), start);
  EXPECT_TRUE(shapeOf(header.substr(start.size()))
                  .starts_with(" N (s), N (MB)\ncomment #Laplacian Weights Set In: N (s), N (MB)\n"
                               "comment # Linear System Solved In: N (s), N (MB)\ncomment # Got "
                               "Triangles in: N (s), N (MB)\n"
                               "comment # Total Time: N (s)\nelement vertex N\n"));
}

TEST_F(Program, VerboseReportsEachPhaseInOrder) {
  const std::string memory = "Memory Usage: N MB\n";
  const std::string nodes = "Leaves/Nodes: N/N\n";
  const auto system = [&](const std::string& tabs) {
    return tabs + "Matrix entries: N / N^N = N%\n" + tabs + memory + tabs +
           "Got / Solved / Updated in: N / N / N\n";
  };
  std::string blocks;
  // The second depth is solved in eight blocks, each reporting its system one tab deeper than the
  // first depth does.
  for (int i = 0; i < 8; ++i) blocks += "\tNodes[N/N]: N\n" + system("\t\t");
  const std::string expected =
      "Function Data Set In: N\n" + memory +
      "Setting bounding box\nSamples: N\nSetting sample weights\nAdding Points and Normals\n" +
      memory + "# Tree set in: N (s), N (MB)\n" + nodes + " Tree Size: N MB\n" + memory +
      "Tree Clipped In: N\n" + nodes + " Tree Size: N MB\nFinalized N In: N\n" + nodes + memory +
      "#Laplacian Weights Set In: N (s), N (MB)\n" + memory + "Finalized N In: N\n" + nodes +
      memory + "Depth: N/N\n" + system("\t") + "Depth: N/N\n" + blocks +
      "# Linear System Solved In: N (s), N (MB)\n" + memory + "Got average in: N\nIso-Value: -N\n" +
      memory + "Set corner values in: N\n" + memory +
      "Normal Size: N MB\nSet N root positions in: N\n" + memory +
      "Post deletion size: N MB\nAdded triangles in: N\n" + memory +
      "# Got Triangles in: N (s), N (MB)\n# Total Time: N (s)\n";
  const Outcome run =
      runProgram(sphere, out, "--verbose --depth 2 --kernelDepth 1 --solverDivide 1 --isoDivide 0");
  // Lines before this phase are left out. If the phase is missing, find gives npos and substr
  // throws, which fails the test.
  EXPECT_EQ(shapeOf(run.out.substr(run.out.find("Function Data"))), expected);
}

}  // namespace
