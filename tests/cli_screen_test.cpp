// The command-line forms that need no widget, and the chaining of several widgets on one
// command line, run as a script would run them.
#include "harness/harness.h"

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Key;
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

// --and-widget runs the next widget whatever the first returned; the last one's code is the
// status.
TEST(CliScreenTest, AndWidgetRunsTheNextWidget) {
    Terminal t;
    t.run_kestro(
        {"--msgbox", "First box", "0", "0", "--and-widget", "--yesno", "Second box?", "0", "0"});
    ASSERT_TRUE(t.wait_for_text("First box")) << t.dump();
    t.send_key(Key::Enter);
    ASSERT_TRUE(t.wait_for_text("Second box?")) << t.dump();
    t.send_key(Key::Right);
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(1));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(CliScreenTest, EscStopsTheChain) {
    Terminal t;
    t.run_kestro(
        {"--msgbox", "First box", "0", "0", "--and-widget", "--msgbox", "Second box", "0", "0"},
        quick_escape());
    ASSERT_TRUE(t.wait_for_text("First box")) << t.dump();
    t.send_key(Key::Esc);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_FALSE(t.contains("Second box")) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

// A widget option right after a widget (no --and-widget) runs only when the first said OK; its
// own common options are read in front of it.
TEST(CliScreenTest, DirectWidgetRunsAfterOkOnly) {
    Terminal ok;
    ok.run_kestro({"--msgbox", "First box", "0", "0", "--title", "Later", "--msgbox", "Second box",
                   "0", "0"});
    ASSERT_TRUE(ok.wait_for_text("First box")) << ok.dump();
    ok.send_key(Key::Enter);
    ASSERT_TRUE(ok.wait_for_text("Second box")) << ok.dump();
    EXPECT_TRUE(ok.contains("Later")) << ok.dump();
    EXPECT_FALSE(ok.contains("First box")) << ok.dump(); // the screen was cleared in between
    ok.send_key(Key::Enter);
    EXPECT_EQ(ok.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(ok.mode_faults(), "");

    Terminal no;
    no.run_kestro({"--yesno", "First box?", "0", "0", "--msgbox", "Second box", "0", "0"});
    ASSERT_TRUE(no.wait_for_text("First box?")) << no.dump();
    no.send_key(Key::Right);
    no.send_key(Key::Enter);
    EXPECT_EQ(no.wait_exit(), ExitStatus::exited(1));
    EXPECT_FALSE(no.contains("Second box")) << no.dump();
    EXPECT_EQ(no.mode_faults(), "");
}

// The results of chained widgets are written one after the other with the widget separator in
// between; a result longer than the entry point's own buffer survives the chaining too.
TEST(CliScreenTest, ChainedResultsAreSeparated) {
    const std::string long_text(3000, 'x');
    struct Case {
        std::vector<std::string> options;
        std::string first;
        std::string written;
    } cases[] = {
        {{}, "one", "one\ttwo"},
        {{"--separate-widget", ":"}, "one", "one:two"},
        {{}, long_text, long_text + "\ttwo"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        const std::vector<std::string> boxes = {
            "--inputbox",   "First:",     "0",       "0", c.first,
            "--and-widget", "--inputbox", "Second:", "0", "0"};
        args.insert(args.end(), boxes.begin(), boxes.end());
        Terminal t;
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("First:")) << t.dump();
        t.send_key(Key::Enter);
        ASSERT_TRUE(t.wait_for_text("Second:")) << t.dump();
        t.type("two");
        ASSERT_TRUE(t.wait_for_text("two")) << t.dump();
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
        EXPECT_EQ(t.stderr_bytes(), c.written) << c.written.size();
        EXPECT_EQ(t.mode_faults(), "");
    }
}

TEST(CliScreenTest, BeepAfterRingsOnceTheWidgetEnds) {
    for (bool beep : {false, true}) {
        std::vector<std::string> args = {"--msgbox", "First box", "0", "0"};
        if (beep) args.insert(args.begin(), "--beep-after");
        Terminal t;
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("First box")) << t.dump();
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
        EXPECT_EQ(t.bells(), beep ? 1 : 0);
    }
}

// What follows a message box closed with OK decides how the run ends. A report that ends the
// command line needs no widget after it; its size is that of the screen the box used, the
// shadow's share taken off.
TEST(CliScreenTest, WhatFollowsTheFirstBox) {
    struct Case {
        std::vector<std::string> tail;
        int status;
        std::string err;
    } cases[] = {
        {{"--and-widget"}, 0, ""},
        {{"--and-widget", "--print-maxsize"}, 0, "MaxSize: 23, 78\n"},
        {{"--and-widget", "--title", "x"},
         255,
         "\nExpected a box option.\nUse --help to list options.\n\n\n"},
        {{"--separate-output", "--msgbox", "b", "0", "0"},
         255,
         "\nUnexpected widget with --separate-output --msgbox.\nUse --help to list options.\n\n\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--msgbox", "First box", "0", "0"};
        args.insert(args.end(), c.tail.begin(), c.tail.end());
        Terminal t;
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("First box")) << t.dump();
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(c.status)) << c.tail.back();
        EXPECT_EQ(t.stderr_bytes(), c.err);
        EXPECT_EQ(t.mode_faults(), "");
    }
}

// In front of the first widget a report is made once, before the screen starts.
TEST(CliScreenTest, TextSizeInFrontOfAWidgetIsReportedOnce) {
    Terminal t;
    t.run_kestro(
        {"--print-text-size", "hello world", "2", "30", "--msgbox", "First box", "0", "0"});
    ASSERT_TRUE(t.wait_for_text("First box")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_TRUE(std::regex_match(t.stderr_bytes(), std::regex("[0-9]+ [0-9]+\n")))
        << t.stderr_bytes();
}

} // namespace
