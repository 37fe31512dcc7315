// The terminal session seen from outside: whichever streams a script redirects, the boxes are
// drawn on the terminal, the captured streams carry no screen output, and every way out leaves
// the terminal as it was.
#include "harness/harness.h"

#include <string>

#include <gtest/gtest.h>

using harness::ExitStatus;
using harness::RunOptions;
using harness::Terminal;

namespace {

// A widget with too few arguments fails only after the session has started.
const std::vector<std::string> failing_after_start = {"--msgbox", "text"};
const std::string start_failure =
    "\nExpected at least 3 tokens for --msgbox, have 1.\nUse --help to list options.\n\n\n";

TEST(SessionScreenTest, AFailureAfterTheStartRestoresTheTerminal) {
    Terminal t;
    t.run_kestro(failing_after_start);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.stderr_bytes(), start_failure);
    EXPECT_EQ(t.mode_faults(), "");
}

// x=$(kestro --stdout ...): the screen goes to the terminal, never into the captured output.
TEST(SessionScreenTest, CapturedStandardOutputGetsNoScreenOutput) {
    RunOptions options;
    options.stdout_pipe = true;
    Terminal t;
    std::vector<std::string> args = {"--stdout"};
    args.insert(args.end(), failing_after_start.begin(), failing_after_start.end());
    t.run_kestro(args, options);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.stdout_bytes(), "");
    EXPECT_TRUE(t.contains("Expected at least 3 tokens for --msgbox, have 1.")) << t.dump();
    EXPECT_EQ(t.mode_faults(), "");
}

// Data on standard input (as for a gauge) does not stop the session from reading the terminal.
TEST(SessionScreenTest, PipedStandardInputStillRestoresTheTerminal) {
    RunOptions options;
    options.stdin_pipe = true;
    Terminal t;
    t.run_kestro(failing_after_start, options);
    t.write_stdin("10\n");
    t.close_stdin();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.stderr_bytes(), start_failure);
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(SessionScreenTest, KeepTiteAndEraseOnExitRestoreTheTerminal) {
    for (const char* option : {"--keep-tite", "--erase-on-exit", "--no-mouse", "--ascii-lines"}) {
        Terminal t;
        std::vector<std::string> args = {option};
        args.insert(args.end(), failing_after_start.begin(), failing_after_start.end());
        t.run_kestro(args);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255)) << option;
        EXPECT_EQ(t.mode_faults(), "") << option;
    }
}

} // namespace
