/*
 * Parses short word lists with cmdLineParse and checks what the options hold afterwards. Parsed
 * bundles one option of each kind and runs the parser in its constructor, so a test needs only the
 * words and then looks at the fields. Together the tests fix how lenient the parser is with stray
 * words, malformed numbers and missing values. The last test covers GetFileExtension, which is
 * independent of the rest.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "CmdLineParser.h"

namespace {

struct Parsed {
  cmdLineReadable flag;
  // Starting at 7 lets a test tell an option left alone from one that was read as 0.
  cmdLineInt count{7};
  cmdLineFloat ratio;
  cmdLineString name;
  cmdLinePoint3D point;

  explicit Parsed(const std::vector<const char*>& words, bool reportErrors = false) {
    const std::array names = {"flag", "count", "ratio", "name", "point"};
    const std::array<cmdLineReadable*, 5> values = {&flag, &count, &ratio, &name, &point};
    cmdLineParse(static_cast<int>(words.size()), words.data(), names.data(), names.size(),
                 values.data(), reportErrors);
  }
};

TEST(CmdLineParser, ReadsEachKindOfValueAndTheLastMentionWins) {
  const Parsed p({"--name", "a", "--point", "1", "2", "3", "--ratio", "2.5e-1", "stray", "--name",
                  "b", "--flag"});
  EXPECT_TRUE(p.flag.isSet);
  EXPECT_FALSE(p.count.isSet);
  EXPECT_EQ(p.ratio.optionValue, 0.25F);
  EXPECT_EQ(p.name.optionValue, "b");
  EXPECT_EQ(p.point.optionValue, (Point3D<float>{1, 2, 3}));
}

TEST(CmdLineParser, IntegersAreReadByTheirPrefixAndSaturate) {
  // The word after --count is taken as its value even if it looks like an option, so "--flag"
  // reads as 0 and sets no flag. 4294967304 is 2^32 + 8, which would become 8 if it wrapped around
  // in 32 bits.
  const std::pair<const char*, int> cases[] = {{"10x", 10},
                                               {"x", 0},
                                               {"--flag", 0},
                                               {"4294967304", INT_MAX},
                                               {"-99999999999999999999", INT_MIN}};
  for (const auto& [word, value] : cases) {
    const Parsed p({"--count", word});
    EXPECT_TRUE(p.count.isSet) << word;
    EXPECT_EQ(p.count.optionValue, value) << word;
    EXPECT_FALSE(p.flag.isSet) << word;
  }
}

TEST(CmdLineParser, AnOptionWithTooFewWordsConsumesNone) {
  // --point needs three words but only two follow, so --flag is still read as an option of its
  // own.
  const Parsed p({"--point", "--flag", "--count"});
  EXPECT_FALSE(p.point.isSet);
  EXPECT_TRUE(p.flag.isSet);
  EXPECT_FALSE(p.count.isSet);
  EXPECT_EQ(p.count.optionValue, 7);
}

TEST(CmdLineParser, ComplainsOfOtherWordsOnlyWhenAsked) {
  testing::internal::CaptureStderr();
  // This parse does not ask for messages, so the text compared below comes from the second one
  // alone.
  EXPECT_FALSE(Parsed({"-flag", "--Flag", "--"}).flag.isSet);
  EXPECT_FALSE(Parsed({"-flag", "--Flag"}, true).flag.isSet);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "invalid option: -flag\n  options must start with a '--'\n"
            "invalid option: --Flag\npossible options are:\n"
            "  flag\n  count\n  ratio\n  name\n  point\n");
}

TEST(CmdLineParser, TheExtensionIsTheLastRunBetweenDots) {
  // Empty runs are skipped, which is why "a.b..c.." gives "c". A slash does not end a run, and a
  // name without dots is its own extension.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"mesh.ply", "ply"},      {"a.b..c..", "c"}, {"plain", "plain"},
      {"dir.d/file", "d/file"}, {"", {}},          {"...", {}}};
  for (const auto& [name, extension] : cases) EXPECT_EQ(GetFileExtension(name), extension) << name;
}

}  // namespace
