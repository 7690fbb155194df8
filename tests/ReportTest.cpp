/*
 * Checks how report lines are stored and echoed, and how a process's virtual size is found in the
 * text of its stat record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Report.h"

namespace {

TEST(Report, KeepsWhatFitsOfALineAndPrintsAllOfIt) {
  std::vector<char> slot(REPORT_LINE_SIZE);
  const std::string longText(3000, 'x');
  testing::internal::CaptureStdout();
  DumpOutput("quiet\n");
  // Of the two line feeds at the end only one is stored.
  DumpOutput2(slot.data(), "%5.1f\n\n", 3.04);
  EXPECT_STREQ(slot.data(), "  3.0\n");

  echoStdout = true;
  DumpOutput2(slot.data(), "%s\n", longText.c_str());
  echoStdout = false;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), longText + "\n");
  EXPECT_EQ(slot.data(), longText.substr(0, REPORT_LINE_SIZE - 1));
}

TEST(Report, FindsTheVirtualSizeBehindAnyCommandName) {
  // The small numbers equal their field positions, so the size is field 23. The command name runs
  // to the last closing parenthesis.
  EXPECT_EQ(VirtualMemorySize("1 (a) b (c) R 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 "
                              "8589934592 24\n"),
            8589934592U);
  EXPECT_EQ(VirtualMemorySize("1 (cut) R 4 5"), 0U);
  EXPECT_EQ(VirtualMemorySize(""), 0U);
}

}  // namespace
