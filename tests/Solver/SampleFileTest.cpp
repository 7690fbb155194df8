/*
 * Checks SampleFile against an independent reading of the same text through fscanf. Both sides
 * keep each sample as the bit patterns of its six floats, so the comparison is exact and even
 * tells -0 from 0. One test feeds short, odd lines of text; the other feeds long inputs, in text
 * and in binary.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <random>

#include "Solver/SampleFile.h"
#include "support/Files.h"
#include "support/Shapes.h"

namespace {

using Bits = std::array<std::uint32_t, 6>;

std::vector<Bits> samplesIn(const std::string& path, bool binary) {
  std::vector<Bits> samples;
  SampleFile(path.c_str(), binary).forEachSample([&](const Sample& s) {
    samples.push_back(std::bit_cast<Bits>(s));
  });
  return samples;
}

std::vector<Bits> samplesByScanf(const std::string& path) {
  std::vector<Bits> samples;
  std::FILE* file = std::fopen(path.c_str(), "r");
  for (float v[6];
       std::fscanf(file, " %f %f %f %f %f %f ", v, v + 1, v + 2, v + 3, v + 4, v + 5) == 6;) {
    // Six numbers that parse but include an infinity or a NaN are dropped and reading goes on,
    // whereas a failed conversion ends the loop.
    if (std::all_of(v, v + 6, [](float x) { return std::isfinite(x); })) {
      samples.push_back(std::bit_cast<Bits>(v));
    }
  }
  std::fclose(file);
  return samples;
}

TEST(SampleFile, ReadsOddTextExactlyAsScanfDoes) {
  // The braces around '\0' make a string of one NUL character; the literal "\0" would give an
  // empty string.
  const std::vector<std::string> fragments = {
      "0",   "1",    "7",     "16777217", "123456789012345678901234567890",
      ".",   "-",    "+",     "e",        "E-",
      "e38", "e-45", "e99",   "0x",       "0X1f",
      "p",   "inf",  "inity", "NaN",      "(1)",
      ",",   "\v",   "\r\n",  {'\0'},     "\xC2"};
  const TempFolder folder;
  std::mt19937 random(6);
  for (int i = 0; i < 4000; ++i) {
    std::string word;
    for (int k = 0; k <= i % 4; ++k) word += fragments[random() % fragments.size()];
    // The word is the fifth value of the first sample and the last of the second, so it is met
    // both before a blank and right at the end of the file.
    writeFile(folder / "cloud", "1 2 3 4 " + word + " 6 7 8 9 10 11 " + word);
    ASSERT_EQ(samplesIn(folder / "cloud", false), samplesByScanf(folder / "cloud")) << word;
  }
}

TEST(SampleFile, NothingIsLostBetweenTheChunksOfALongFile) {
  const TempFolder folder;
  writeCloud(folder / "text", torusCloud(9000), false);
  writeCloud(folder / "binary", torusCloud(9000), true);
  const std::vector<Bits> expected = samplesByScanf(folder / "text");
  ASSERT_EQ(expected.size(), 9000U);
  EXPECT_EQ(samplesIn(folder / "text", false), expected);
  EXPECT_EQ(samplesIn(folder / "binary", true), expected);

  // After 100000 blanks the first number is a single token of 300003 characters, whose value is 1.
  writeFile(folder / "long",
            std::string(100000, ' ') + "0x" + std::string(300000, '0') + "1 2 3 4 5 6");
  EXPECT_EQ(samplesIn(folder / "long", false),
            std::vector{std::bit_cast<Bits>(Sample{{1, 2, 3}, {4, 5, 6}})});
}

}  // namespace
