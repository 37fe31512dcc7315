// A terminal that is tiny for a moment during a resize (a window manager's animation): the box
// waits with a one-line notice for room, keeps what the user typed or chose, and comes back when
// the terminal does.
#include "harness/harness.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Key;
using harness::Terminal;

namespace {

constexpr const char* NOTICE = "The terminal is too small for this box.";

struct tiny_case {
    const char* name;
    std::vector<std::string> args;
    std::vector<Input> before; // what the user does before the terminal shrinks
    const char* shown;         // on the screen before the terminal shrinks and once it is back
    std::string result;
};

void PrintTo(const tiny_case& c, std::ostream* out) {
    *out << c.name;
}

class TinyTerminalTest : public testing::TestWithParam<tiny_case> {};

TEST_P(TinyTerminalTest, KeepsTheAnswerThroughATinyTerminal) {
    const tiny_case& c = GetParam();
    Terminal t;
    t.run_kestro(c.args);
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    send(t, c.before);
    ASSERT_TRUE(t.wait_for_text(c.shown)) << t.dump();
    t.resize(3, 12);
    ASSERT_TRUE(t.wait_for_text("The terminal")) << t.stderr_bytes() << t.dump();
    EXPECT_TRUE(t.running());
    t.resize(2, 30);
    ASSERT_TRUE(t.wait_for_text(std::string(NOTICE).substr(0, 29))) << t.dump();
    t.resize(24, 80);
    ASSERT_TRUE(t.wait_for_text(c.shown)) << t.stderr_bytes() << t.dump();
    EXPECT_FALSE(t.contains("The terminal")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), c.result);
    EXPECT_EQ(t.mode_faults(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, TinyTerminalTest,
    testing::Values(
        tiny_case{
            "InputBox", {"--inputbox", "Name:", "0", "0"}, {std::string("abc")}, "abc", "abc"},
        tiny_case{"Menu",
                  {"--menu", "Pick one", "0", "0", "0", "a", "one", "b", "two", "c", "three"},
                  {Key::Down},
                  "three",
                  "b"},
        tiny_case{"CheckList",
                  {"--checklist", "Pick some", "0", "0", "0", "a", "one", "off", "b", "two", "off"},
                  {Key::Down, std::string(" ")},
                  "[*] b",
                  "b"}),
    [](const testing::TestParamInfo<tiny_case>& info) { return info.param.name; });

// At start-up a terminal too small for the box is an error, as it always was.
TEST(TinyTerminalTest, AtStartUpATooSmallTerminalIsAnError) {
    harness::RunOptions tiny;
    tiny.rows = 3;
    tiny.cols = 12;
    Terminal t;
    t.run_kestro({"--inputbox", "Name:", "0", "0"}, tiny);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_TRUE(t.stderr_bytes().starts_with("\nCan't make")) << t.stderr_bytes();
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
