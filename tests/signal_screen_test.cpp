// Signals that end the program while a box is on the screen: each leaves the terminal in its
// normal mode, and the program ends the way that signal has always ended it.
#include "harness/harness.h"

#include <csignal>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Terminal;

namespace {

struct signal_case {
    const char* name;
    int signal;
    ExitStatus status;
};

void PrintTo(const signal_case& c, std::ostream* out) {
    *out << c.name;
}

class EndingSignalTest : public testing::TestWithParam<signal_case> {};

TEST_P(EndingSignalTest, RestoresTheTerminal) {
    const signal_case& c = GetParam();
    Terminal t;
    const std::string pid_file = t.home() + "/pid";
    // The shell gives way to the program, which keeps its process id.
    t.run({"sh", "-c", "echo $$ > \"$0\"; exec \"$@\"", pid_file, harness::kestro_binary(),
           "--msgbox", "Waiting", "8", "30"});
    ASSERT_TRUE(t.wait_for_text("Waiting")) << t.dump();
    const pid_t pid = static_cast<pid_t>(std::stol(read_file(pid_file)));
    ASSERT_EQ(kill(pid, c.signal), 0);
    EXPECT_EQ(t.wait_exit(), c.status);
    EXPECT_EQ(t.mode_faults(), "");
}

// Curses answers SIGINT and SIGTERM itself and exits with 1; the others end the program by their
// default action, after the terminal has been given back.
INSTANTIATE_TEST_SUITE_P(
    Signals, EndingSignalTest,
    testing::Values(signal_case{"HangUp", SIGHUP, ExitStatus::signaled(SIGHUP)},
                    signal_case{"Quit", SIGQUIT, ExitStatus::signaled(SIGQUIT)},
                    signal_case{"Interrupt", SIGINT, ExitStatus::exited(1)},
                    signal_case{"Terminate", SIGTERM, ExitStatus::exited(1)}),
    [](const testing::TestParamInfo<signal_case>& info) { return info.param.name; });

// nohup runs a script with hang-ups ignored; the program must not end on one.
TEST(EndingSignalTest, AnIgnoredHangUpStaysIgnored) {
    Terminal t;
    const std::string pid_file = t.home() + "/pid";
    t.run({"sh", "-c", "trap '' HUP; echo $$ > \"$0\"; exec \"$@\"", pid_file,
           harness::kestro_binary(), "--msgbox", "Waiting", "8", "30"});
    ASSERT_TRUE(t.wait_for_text("Waiting")) << t.dump();
    const pid_t pid = static_cast<pid_t>(std::stol(read_file(pid_file)));
    ASSERT_EQ(kill(pid, SIGHUP), 0);
    t.send_key(harness::Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
