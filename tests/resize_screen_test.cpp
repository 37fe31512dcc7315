// A terminal that is tiny for a moment during a resize (a window manager's animation): the box
// waits with a one-line notice for room, keeps what the user typed or chose, and comes back when
// the terminal does.
#include "harness/harness.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Key;
using harness::Terminal;

namespace {

constexpr const char* NOTICE = "The terminal is too small for this box.";

// A home-relative path in a case's arguments: "~/name" is the test's own HOME.
std::string in_home(const Terminal& t, const std::string& word) {
    return word.starts_with("~/") ? t.home() + word.substr(1) : word;
}

// The numbered lines the viewer cases show.
std::string numbered_lines(int count) {
    std::string text;
    for (int k = 1; k <= count; ++k)
        text += "line " + std::to_string(k) + "\n";
    return text;
}

struct tiny_case {
    const char* name;
    std::vector<std::string> args;
    const char* ready;         // the box is up
    std::vector<Input> before; // what the user does before the terminal shrinks
    const char* shown;         // on the screen before the terminal shrinks and once it is back
    std::vector<Input> finish; // what the user does once the box is back
    int status;
    std::string result;               // with "~/" standing for HOME
    const char* stdin_text = nullptr; // piped to standard input instead of the terminal
    // The boxes that only show what comes draw what fits of themselves instead of the notice.
    bool notice = true;
    // The size the terminal shrinks to.
    int tiny_rows = 3;
    int tiny_cols = 10;
};

void PrintTo(const tiny_case& c, std::ostream* out) {
    *out << c.name;
}

class TinyTerminalTest : public testing::TestWithParam<tiny_case> {};

TEST_P(TinyTerminalTest, KeepsTheAnswerThroughATinyTerminal) {
    const tiny_case& c = GetParam();
    Terminal t;
    write_file(t.home() + "/lines", numbered_lines(40));
    write_file(t.home() + "/short", "hello\n");
    std::vector<std::string> args;
    for (const std::string& word : c.args)
        args.push_back(in_home(t, word));
    harness::RunOptions options = quick_escape();
    options.stdin_pipe = c.stdin_text != nullptr;
    t.run_kestro(args, options);
    if (c.stdin_text != nullptr) t.write_stdin(c.stdin_text);
    ASSERT_TRUE(t.wait_for_text(c.ready)) << t.dump();
    send(t, c.before);
    ASSERT_TRUE(t.wait_for_text(c.shown)) << t.dump();
    t.resize(c.tiny_rows, c.tiny_cols);
    if (c.notice) {
        ASSERT_TRUE(t.wait_for_text(std::string(NOTICE).substr(0, c.tiny_cols)))
            << t.stderr_bytes() << t.dump();
        EXPECT_TRUE(t.running());
        t.resize(2, 30);
        ASSERT_TRUE(t.wait_for_text(std::string(NOTICE).substr(0, 29))) << t.dump();
    } else {
        ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.row(0).starts_with("+"); }))
            << t.stderr_bytes() << t.dump();
        EXPECT_TRUE(t.running());
    }
    t.resize(24, 80);
    ASSERT_TRUE(t.wait_for_text(c.shown)) << t.stderr_bytes() << t.dump();
    EXPECT_FALSE(t.contains("The terminal")) << t.dump();
    if (c.stdin_text != nullptr) {
        t.close_stdin();
        // A box that waits once its input has ended shows its button then.
        if (!c.finish.empty()) {
            ASSERT_TRUE(t.wait_for_text("<  OK  >")) << t.dump();
        }
    }
    send(t, c.finish);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(c.status)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), in_home(t, c.result));
    EXPECT_EQ(t.mode_faults(), "");
}

// clang-format off
const tiny_case tiny_cases[] = {
    {"InputBox", {"--inputbox", "Name:", "0", "0"}, "<Cancel>", {std::string("abc")}, "abc",
     {Key::Enter}, 0, "abc"},
    // A box placed to reach past the bottom, as start-up allows, is no box too small.
    {"InputBoxPastTheBottom", {"--begin", "18", "0", "--inputbox", "Name:", "10", "30"},
     "Name:", {std::string("abc")}, "abc", {Key::Enter}, 0, "abc"},
    {"Menu", {"--menu", "Pick one", "0", "0", "0", "a", "one", "b", "two", "c", "three"},
     "<Cancel>", {Key::Down}, "three", {Key::Enter}, 0, "b"},
    {"CheckList",
     {"--checklist", "Pick some", "0", "0", "0", "a", "one", "off", "b", "two", "off"},
     "<Cancel>", {Key::Down, std::string(" ")}, "[*] b", {Key::Enter}, 0, "b"},
    {"MessageBox", {"--msgbox", "Read this", "0", "0"}, "OK", {}, "Read this", {Key::Enter}, 0,
     ""},
    {"YesNoBox", {"--yesno", "Go on?", "0", "0"}, "< No", {Key::Tab}, "Go on?", {Key::Enter},
     1, ""},
    {"TextBox", {"--textbox", "~/lines", "10", "40"}, "EXIT", {Key::End}, "line 40",
     {Key::Enter}, 0, ""},
    {"TailBox", {"--tailbox", "~/lines", "10", "40"}, "EXIT", {}, "line 40", {Key::Enter}, 0,
     ""},
    {"Form", {"--form", "Details:", "0", "0", "0", "Name:", "1", "1", "", "1", "10", "20", "0"},
     "<Cancel>", {std::string("abc")}, "abc", {Key::Enter}, 0, "abc\n"},
    {"PasswordForm",
     {"--insecure", "--passwordform", "Details:", "0", "0", "0", "Key:", "1", "1", "", "1", "10",
      "20", "0"},
     "<Cancel>", {std::string("abc")}, "***", {Key::Enter}, 0, "abc\n"},
    {"MixedForm",
     {"--mixedform", "Details:", "0", "0", "0", "Name:", "1", "1", "", "1", "10", "20", "0", "0"},
     "<Cancel>", {std::string("abc")}, "abc", {Key::Enter}, 0, "abc\n"},
    {"EditBox", {"--editbox", "~/short", "10", "40"}, "<Cancel>", {std::string("abc")},
     "abchello", {Key::Tab, Key::Enter}, 0, "abchello\n"},
    {"Calendar", {"--calendar", "When?", "0", "0", "1", "8", "2021"}, "<Cancel>",
     {Key::BackTab, Key::BackTab, Key::BackTab, Key::Right}, "September", {Key::Enter}, 0,
     "01/09/2021"},
    {"TimeBox", {"--timebox", "Wake me", "0", "0", "7", "5", "9"}, "<Cancel>",
     {Key::BackTab, Key::BackTab, Key::BackTab, Key::Down}, "08", {Key::Enter}, 0, "08:05:09"},
    {"RangeBox", {"--rangebox", "How many?", "0", "0", "0", "99", "42"}, "<Cancel>",
     {Key::Down}, "43", {Key::Enter}, 0, "43"},
    {"FileSelector", {"--fselect", "~/", "10", "50"}, "<Cancel>", {std::string("new")}, "/new",
     {Key::Enter}, 0, "~/new"},
    {"DirectorySelector", {"--dselect", "~/", "10", "50"}, "<Cancel>", {std::string("new")},
     "/new", {Key::Enter}, 0, "~/new"},
    {"PauseBox", {"--pause", "Wait", "10", "40", "30"}, "<Cancel>", {Key::Tab}, "Wait",
     {Key::Enter}, 1, ""},
    {"BuildList",
     {"--buildlist", "Pick:", "0", "0", "0", "a", "Apple", "off", "b", "Banana", "off"},
     "<Cancel>", {std::string(" ")}, "Apple", {Key::Enter}, 0, "a"},
    // Seven columns are enough for the other lists (a box without a shadow may take them all),
    // not for two lists side by side.
    {"BuildListSevenColumnsWide",
     {"--no-shadow", "--buildlist", "Pick:", "0", "0", "0", "a", "Apple", "off", "b", "Banana", "off"},
     "<Cancel>", {std::string(" ")}, "Apple", {Key::Enter}, 0, "a", nullptr, true, 24, 7},
    {"TreeView",
     {"--treeview", "Pick:", "0", "0", "0", "a", "root", "off", "0", "b", "leaf", "off", "1"},
     "<Cancel>", {Key::Down, std::string(" ")}, "leaf", {Key::Enter}, 0, "b"},
    {"Gauge", {"--gauge", "Copying", "10", "40", "50"}, "50%", {}, "50%", {}, 0, "", "", false},
    {"ProgressBox", {"--progressbox", "10", "30"}, "three", {}, "three", {}, 0, "",
     "one\ntwo\nthree\n", false},
    {"ProgramBox", {"--programbox", "10", "30"}, "three", {}, "three", {Key::Enter}, 0, "",
     "one\ntwo\nthree\n", false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Boxes, TinyTerminalTest, testing::ValuesIn(tiny_cases),
                         case_name<tiny_case>);

// The count-down goes on while the pause box waits for room: its time running out ends it.
TEST(TinyTerminalTest, APauseEndsWhenItsTimeRunsOutWhileTheTerminalIsTiny) {
    Terminal t;
    t.run_kestro({"--pause", "Wait", "10", "40", "2"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.resize(3, 10);
    ASSERT_TRUE(t.wait_for_text("The termin")) << t.dump();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    EXPECT_EQ(t.mode_faults(), "");
}

// A resize that comes while the answer to a key is still being written to the terminal is not
// lost: the box follows the terminal without waiting for another key. A big terminal that the
// test does not read from holds the program in the middle of that output (a page of a message
// scrolled by a key).
TEST(TinyTerminalTest, AResizeDuringOutputIsNotLost) {
    harness::RunOptions big = quick_escape();
    big.rows = 150;
    big.cols = 400;
    std::string text;
    // Words that differ from line to line and letter to letter, so that neither scrolling the
    // terminal nor repeating a character can stand in for writing the page out.
    for (int line = 0; line < 250; ++line) {
        for (int letter = 0; letter < 380; ++letter)
            text += static_cast<char>('a' + (line + letter) % 26);
        text += ' ';
    }
    Terminal t;
    t.run_kestro({"--msgbox", text, "140", "396"}, big);
    ASSERT_TRUE(t.wait_for_text("OK")) << t.dump();
    t.send_key(Key::PageDown);
    // Long enough for the page to fill what the terminal holds unread.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    t.resize(3, 10, false);
    ASSERT_TRUE(t.wait_for_text("The termin", std::chrono::seconds(3))) << t.dump();
    t.resize(150, 400);
    ASSERT_TRUE(t.wait_for_text("OK")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    EXPECT_EQ(t.mode_faults(), "");
}

struct timeout_case {
    const char* name;
    std::vector<std::string> args; // after --timeout 1
    const char* ready;
};

void PrintTo(const timeout_case& c, std::ostream* out) {
    *out << c.name;
}

// A script's box left alone on a terminal that stays tiny still times out, as it would shown.
class TinyTerminalTimeoutTest : public testing::TestWithParam<timeout_case> {
  protected:
    // Runs the box, shrinks the terminal under it and waits for the run to end by itself.
    ExitStatus run_until_timed_out(Terminal& t, harness::RunOptions options) {
        std::vector<std::string> args = {"--trace", t.home() + "/trace", "--timeout", "1"};
        args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
        t.run_kestro(args, options);
        EXPECT_TRUE(t.wait_for_text(GetParam().ready)) << t.dump();
        t.resize(3, 10);
        EXPECT_TRUE(t.wait_for_text("The termin")) << t.dump();
        return t.wait_exit(std::chrono::seconds(5));
    }
};

TEST_P(TinyTerminalTimeoutTest, EndsAsAfterEscape) {
    Terminal t;
    EXPECT_EQ(run_until_timed_out(t, quick_escape()), ExitStatus::exited(255)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
    const std::string trace = read_file(t.home() + "/trace");
    EXPECT_NE(trace.find("# kst_getc: timeout expired\n# widget returns 255\n"), std::string::npos)
        << trace;
}

TEST_P(TinyTerminalTimeoutTest, EndsWithTheTimeoutStatusWhenAsked) {
    Terminal t;
    harness::RunOptions options = quick_escape();
    options.env.emplace_back("KESTRO_TIMEOUT", "5");
    EXPECT_EQ(run_until_timed_out(t, options), ExitStatus::exited(5)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), "\ntimeout\n");
    EXPECT_EQ(t.mode_faults(), "");
}

// clang-format off
const timeout_case timeout_cases[] = {
    {"MessageBox", {"--msgbox", "Read this", "0", "0"}, "OK"},
    {"InputBox", {"--inputbox", "Name:", "0", "0"}, "<Cancel>"},
    {"Menu", {"--menu", "Pick one", "0", "0", "0", "a", "one", "b", "two"}, "<Cancel>"},
    {"Form", {"--form", "Details:", "0", "0", "0", "Name:", "1", "1", "", "1", "10", "20", "0"},
     "<Cancel>"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Boxes, TinyTerminalTimeoutTest, testing::ValuesIn(timeout_cases),
                         case_name<timeout_case>);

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
