// The terminal session seen from outside: whichever streams a script redirects, the boxes are
// drawn on the terminal, the captured streams carry no screen output, and every way out leaves
// the terminal as it was.
#include "harness/harness.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Key;
using harness::Pos;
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

// x=$(kestro --stdout --inputbox ...): the box is drawn on the terminal that standard error
// names, and the typed text is all that reaches the captured output.
TEST(SessionScreenTest, CapturedStandardOutputGetsOnlyTheResult) {
    RunOptions options;
    options.stdout_pipe = true;
    Terminal t;
    t.run_kestro({"--stdout", "--inputbox", "Name:", "10", "40"}, options);
    ASSERT_TRUE(t.wait_for_text("Name:")) << t.dump();
    t.type("abc\r");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stdout_bytes(), "abc");
    EXPECT_EQ(t.mode_faults(), "");
}

// Standard input a pipe (data for a gauge): keys still come from the terminal, and the piped
// data is not taken for keys.
TEST(SessionScreenTest, PipedStandardInputStillReadsKeysFromTheTerminal) {
    RunOptions options;
    options.stdin_pipe = true;
    Terminal t;
    t.run_kestro({"--inputbox", "Name:", "10", "40"}, options);
    t.write_stdin("piped\r");
    ASSERT_TRUE(t.wait_for_text("Name:")) << t.dump();
    t.type("xy\r");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "xy");
    EXPECT_EQ(t.mode_faults(), "");
}

// Standard output a pipe that does not carry the result: curses draws into it, unless
// KESTRO_TTY asks for the terminal.
TEST(SessionScreenTest, KestroTtyDrawsOnTheTerminalWhenStandardOutputIsAPipe) {
    for (bool tty_wanted : {true, false}) {
        RunOptions options;
        options.stdout_pipe = true;
        if (tty_wanted) options.env = {{"KESTRO_TTY", "1"}};
        Terminal t;
        t.run_kestro({"--inputbox", "Name:", "10", "40"}, options);
        if (tty_wanted) {
            ASSERT_TRUE(t.wait_for_text("Name:")) << t.dump();
        } else {
            ASSERT_TRUE(t.wait_for([](const Terminal& term) {
                return term.stdout_bytes().find("Name:") != std::string::npos;
            }));
        }
        t.type("ab\r");
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << tty_wanted;
        EXPECT_EQ(t.contains("Name:"), tty_wanted) << t.dump();
        EXPECT_EQ(t.stdout_bytes().find("Name:") != std::string::npos, !tty_wanted);
        EXPECT_TRUE(t.contains("ab")) << "the result on standard error\n" << t.dump();
        EXPECT_EQ(t.mode_faults(), "") << tty_wanted;
    }
}

// --input-fd: keys come from the given descriptor.
TEST(SessionScreenTest, InputFdSuppliesTheKeys) {
    Terminal t;
    const std::string keys = t.home() + "/keys";
    write_file(keys, "typed\n");
    t.run({"sh", "-c", "exec 3<\"$1\"; exec \"$2\" --input-fd 3 --inputbox Name: 10 40", "sh", keys,
           harness::kestro_binary()});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), "typed");
    EXPECT_EQ(t.mode_faults(), "");
}

// xterm's alternate-screen strings are of the private-mode kind: without --keep-tite the last box
// stays on the normal screen with the cursor below it, with it the screen from before the run
// comes back.
TEST(SessionScreenTest, TheLastBoxStaysUnlessKeepTite) {
    struct Case {
        std::vector<std::string> options;
        bool box_stays;
    } cases[] = {{{}, true}, {{"--keep-tite"}, false}, {{"--erase-on-exit"}, false}};
    for (const Case& c : cases) {
        Terminal t;
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--msgbox", "Hello, world", "0", "0"});
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("Hello, world")) << t.dump();
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
        EXPECT_EQ(t.contains("Hello, world"), c.box_stays)
            << testing::PrintToString(c.options) << "\n"
            << t.dump();
        // The shell's prompt comes below the box that stays, not back where the run began.
        if (c.box_stays) {
            EXPECT_EQ(t.cursor().row, t.height() - 1) << t.dump();
        }
        EXPECT_EQ(t.mode_faults(), "");
    }
}

// The frame's corner, edge and tee characters under the line options: the terminal's own line
// drawing, plain ASCII, or blanks.
TEST(SessionScreenTest, LineOptionsChooseTheFrameCharacters) {
    struct Case {
        const char* option;
        char32_t corner;
        char32_t edge;
        char32_t side;
    } cases[] = {
        {nullptr, U'\u250c', U'\u2500', U'\u2502'},
        {"--ascii-lines", U'+', U'-', U'|'},
        {"--no-lines", U' ', U' ', U' '},
    };
    for (const Case& c : cases) {
        Terminal t;
        std::vector<std::string> args;
        if (c.option != nullptr) args.emplace_back(c.option);
        args.insert(args.end(), {"--msgbox", "Hello, world", "0", "0"});
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("Hello, world")) << t.dump();
        // The 6 x 16 box sits at row 8, column 31.
        const char* name = c.option != nullptr ? c.option : "default";
        EXPECT_EQ(t.cell(8, 31).ch, c.corner) << name << "\n" << t.dump();
        EXPECT_EQ(t.cell(8, 32).ch, c.edge) << name;
        EXPECT_EQ(t.cell(9, 31).ch, c.side) << name;
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << name;
        EXPECT_EQ(t.mode_faults(), "") << name;
    }
}

// A terminal without colours gets no shadow either, so the box is centred on the whole screen.
TEST(SessionScreenTest, ATerminalWithoutColoursHasNoShadow) {
    RunOptions options;
    options.term = "vt100";
    Terminal t;
    t.run_kestro({"--msgbox", "Hello, world", "0", "0"}, options);
    ASSERT_TRUE(t.wait_for_text("Hello, world")) << t.dump();
    EXPECT_EQ(t.find("Hello, world"), (Pos{10, 34})) << t.dump();
    EXPECT_EQ(t.cell(10, 33).fg, harness::default_color);
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
