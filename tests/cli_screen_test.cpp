// The command-line forms that need no widget, run as a script would run them.
#include "harness/harness.h"

#include <regex>
#include <string>

#include <gtest/gtest.h>

using harness::ExitStatus;
using harness::RunOptions;
using harness::Terminal;

namespace {

TEST(CliScreenTest, VersionGoesToStandardOutput) {
    Terminal t;
    t.run_kestro({"--version"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_TRUE(std::regex_match(t.row(0), std::regex(R"(Version: \d+\.\d+-\d{8})"))) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(CliScreenTest, NoArgumentsShowsTheUsageText) {
    // Tall enough that the whole text stays on the screen.
    RunOptions options;
    options.rows = 200;
    Terminal t;
    t.run_kestro({}, options);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_TRUE(t.row(0).starts_with("ckestro (Zippet Kestro!) version ")) << t.dump();
    EXPECT_TRUE(t.contains("* Display kestro boxes from shell scripts *")) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), "");
}

TEST(CliScreenTest, ClearLeavesTheTerminalInNormalMode) {
    Terminal t;
    t.run_kestro({"--clear"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
    EXPECT_EQ(t.stderr_bytes(), "");
}

// Alone on the command line the size comes without the shadow's share.
TEST(CliScreenTest, PrintMaxsizeReportsTheTerminalSize) {
    Terminal t;
    t.run_kestro({"--print-maxsize"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "MaxSize: 24, 80\n");
    EXPECT_EQ(t.mode_faults(), "");
}

// Alone, an unknown option only earns the usage text; after it, the widget loop rejects it.
TEST(CliScreenTest, UnknownOptionIsAUsageError) {
    Terminal t;
    t.run_kestro({"--bogus", "x"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.stderr_bytes(), "\nUnknown option --bogus.\nUse --help to list options.\n\n\n");
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
