// The harness itself, proved on small shell commands so it does not depend on kestro.
#include "harness/harness.h"

#include <csignal>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

using harness::Cell;
using harness::ExitStatus;
using harness::Key;
using harness::Pos;
using harness::RunOptions;
using harness::Terminal;

namespace {

// The script runs under sh -c, so the status wait_exit() reports is that of its last command
// unless the script exits or is killed earlier.
void run_sh(Terminal& t, const std::string& script, const RunOptions& options = {}) {
    t.run({"/bin/sh", "-c", script}, options);
}

// Raw mode first, so the line discipline passes every byte; then echo n bytes of input to
// standard error (a pipe) as they are.
std::string echo_input(int n, const std::string& setup = "") {
    // "ready" is printed only after stty and the setup, so a test that waits for it knows the
    // modes are in force before it sends anything. head ends by itself after exactly n bytes: with
    // n too large it waits for more and wait_exit() times out, with n too small the captured bytes
    // are cut short.
    return "stty raw -echo; " + setup + "printf ready; head -c " + std::to_string(n) + " >&2";
}

TEST(HarnessTest, TextLandsOnItsRows) {
    Terminal t;
    run_sh(t, "printf 'first\\nsecond\\n\\n    fourth'");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.rows(0, 4), (std::vector<std::string>{
                                "first",
                                "second",
                                "",
                                "    fourth",
                                "",
                            }));
    // The blank line is row 2, so "fourth" is on row 3, and its four leading spaces put it at
    // column 4.
    EXPECT_EQ(t.find("fourth"), (Pos{3, 4}));
    EXPECT_EQ(t.height(), 24);
    EXPECT_EQ(t.width(), 80);
}

// curses draws long runs with the repeat sequence; up to the last column they must stay on
// their row, as on a real xterm.
TEST(HarnessTest, RepeatedCharactersStayOnTheirRow) {
    Terminal t;
    // ESC [ n b prints the preceding character n more times: "ab" and 3 repeats give "abbbb". The
    // second line is 1 + 78 + 1 = 80 characters, which fills the row exactly, so the newline after
    // it must lead to row 2 without an extra wrap.
    run_sh(t, "printf 'ab\\033[3b\\n|\\033[78b+\\nnext'");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.row(0), "abbbb");
    EXPECT_EQ(t.row(1), "|" + std::string(78, '|') + "+");
    EXPECT_EQ(t.row(2), "next");
}

TEST(HarnessTest, LineDrawingShowsAsAscii) {
    Terminal t;
    // ESC ( 0 switches to the line-drawing set, where l k m j are corners, q and x lines, t u w v
    // tees and n the crossing; ESC ( B switches back to ASCII.
    run_sh(t, "printf '\\033(0lqwqk\\nx x x\\ntqnqu\\nmqvqj\\033(B'");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.rows(0, 3), (std::vector<std::string>{
                                "+-+-+",
                                "| | |",
                                "+-+-+",
                                "+-+-+",
                            }));
    // row() turns every corner into '+', so only the stored character shows that 'l' became the
    // upper left corner.
    EXPECT_EQ(t.cell(0, 0).ch, U'\u250c');
}

TEST(HarnessTest, ColoursAndAttributesPerCell) {
    Terminal t;
    // sgr0 after each letter clears its attributes, so every letter shows only what was set just
    // before it, and the plain E proves the reset itself.
    run_sh(t, "tput bold; tput setaf 1; tput setab 4; printf A; tput sgr0;"
              "tput smul; printf B; tput sgr0; tput rev; printf C; tput sgr0;"
              "tput setaf 200; printf D; tput sgr0; printf E");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    ASSERT_EQ(t.row(0), "ABCDE");
    struct Case {
        int col;
        int fg, bg;
        bool bold, underline, reverse;
    };
    // D uses colour 200 to cover the palette beyond the 16 basic colours.
    const Case cases[] = {
        {0, 1, 4, true, false, false},
        {1, harness::default_color, harness::default_color, false, true, false},
        {2, harness::default_color, harness::default_color, false, false, true},
        {3, 200, harness::default_color, false, false, false},
        {4, harness::default_color, harness::default_color, false, false, false},
    };
    for (const Case& c : cases) {
        Cell cell = t.cell(0, c.col);
        SCOPED_TRACE(cell.shown);
        EXPECT_EQ(cell.fg, c.fg);
        EXPECT_EQ(cell.bg, c.bg);
        EXPECT_EQ(cell.bold, c.bold);
        EXPECT_EQ(cell.underline, c.underline);
        EXPECT_EQ(cell.reverse, c.reverse);
    }
}

TEST(HarnessTest, CursorVisibilityAndBell) {
    Terminal t;
    // cup counts from 0, so x lands in column 9 and leaves the cursor in column 10; the bell moves
    // nothing.
    run_sh(t, "tput cup 4 9; printf 'x\\a'; tput civis");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.cursor(), (Pos{4, 10}));
    EXPECT_EQ(t.cell(4, 9).shown, 'x');
    EXPECT_FALSE(t.cursor_visible());
    EXPECT_EQ(t.bells(), 1);
}

// The bytes each key sends, before and after the program switches the keypad to transmit mode.
TEST(HarnessTest, KeysArriveAsAnXtermSendsThem) {
    struct KeyBytes {
        Key key;
        std::string normal, transmit;
    };
    // Only the arrows, Home and End change with the mode, from ESC [ to ESC O. F1 and F4 use ESC O
    // in both modes, and the keys ending in ~ stay the same.
    const std::vector<KeyBytes> keys = {
        {Key::Enter, "\r", "\r"},
        {Key::Esc, "\x1b", "\x1b"},
        {Key::Tab, "\t", "\t"},
        {Key::BackTab, "\x1b[Z", "\x1b[Z"},
        {Key::Backspace, "\x7f", "\x7f"},
        {Key::Delete, "\x1b[3~", "\x1b[3~"},
        {Key::Insert, "\x1b[2~", "\x1b[2~"},
        {Key::Up, "\x1b[A", "\x1bOA"},
        {Key::Down, "\x1b[B", "\x1bOB"},
        {Key::Right, "\x1b[C", "\x1bOC"},
        {Key::Left, "\x1b[D", "\x1bOD"},
        {Key::Home, "\x1b[H", "\x1bOH"},
        {Key::End, "\x1b[F", "\x1bOF"},
        {Key::PageUp, "\x1b[5~", "\x1b[5~"},
        {Key::PageDown, "\x1b[6~", "\x1b[6~"},
        {Key::F1, "\x1bOP", "\x1bOP"},
        {Key::F4, "\x1bOS", "\x1bOS"},
        {Key::F5, "\x1b[15~", "\x1b[15~"},
        {Key::F10, "\x1b[21~", "\x1b[21~"},
        {Key::F12, "\x1b[24~", "\x1b[24~"},
    };
    for (bool transmit : {false, true}) {
        SCOPED_TRACE(transmit ? "keypad transmit" : "normal");
        std::string expected;
        for (const auto& k : keys)
            expected += transmit ? k.transmit : k.normal;
        // Ctrl-C must arrive as byte 3 instead of interrupting the script, which holds only in raw
        // mode. The hex escape ends at 't' because that is no hex digit.
        expected += "\x03typed";

        Terminal t;
        run_sh(t, echo_input(static_cast<int>(expected.size()), transmit ? "tput smkx; " : ""));
        // Keys sent before this point could meet the line discipline's normal mode, or be encoded
        // before smkx has been seen.
        ASSERT_TRUE(t.wait_for_text("ready")) << t.dump();
        EXPECT_EQ(t.keypad_transmit(), transmit);
        for (const auto& k : keys)
            t.send_key(k.key);
        t.send_ctrl('c');
        t.type("typed");
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
        EXPECT_EQ(t.stderr_bytes(), expected);
    }
}

TEST(HarnessTest, ClicksFollowTheMouseProtocolTheProgramChose) {
    struct Protocol {
        const char* enable;
        std::string press_release; // a click at row 2, column 5
    };
    // The first protocol sends button, column and row as single bytes, each 32 plus the value,
    // with positions counted from 1: column 5 gives 32 + 6 = 38 '&', row 2 gives 32 + 3 = 35 '#'.
    // The button is 0 (a space) for the press and 3 ('#') for the release. The second sends
    // decimal numbers, column before row, and ends in M for the press and m for the release.
    const Protocol protocols[] = {
        {"\\033[?1000h", "\x1b[M &#\x1b[M#&#"},
        {"\\033[?1006;1000h", "\x1b[<0;6;3M\x1b[<0;6;3m"},
    };
    for (const Protocol& p : protocols) {
        SCOPED_TRACE(p.enable);
        Terminal t;
        int n = static_cast<int>(p.press_release.size());
        // The enable string holds a literal backslash and octal digits; the shell's printf turns
        // them into the Esc byte.
        run_sh(t, echo_input(n, std::string("printf '") + p.enable + "'; "));
        ASSERT_TRUE(t.wait_for_text("ready")) << t.dump();
        EXPECT_TRUE(t.mouse_reporting());
        EXPECT_TRUE(t.click(2, 5));
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
        EXPECT_EQ(t.stderr_bytes(), p.press_release);
    }
    // The sleep keeps this program alive, so click() returns false because reporting is off and
    // not because the program has ended.
    Terminal quiet;
    run_sh(quiet, "printf ready; sleep 100");
    ASSERT_TRUE(quiet.wait_for_text("ready"));
    EXPECT_FALSE(quiet.mouse_reporting());
    EXPECT_FALSE(quiet.click(0, 0));
}

TEST(HarnessTest, AnswersTerminalQueries) {
    Terminal t;
    // The reply counts from 1, so cup 2 3 is reported as 3;4, six bytes in all. It has no newline,
    // so without raw mode head would never receive it.
    run_sh(t, "stty raw -echo; tput cup 2 3; printf '\\033[6n'; head -c 6 >&2");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "\x1b[3;4R");
}

TEST(HarnessTest, ResizeReachesTheChild) {
    Terminal t;
    // The trap is set before the first size is printed, so seeing "24 80" means the signal will be
    // caught. The sleep runs in the background because a shell delays a trap until its foreground
    // command ends, while wait is interrupted at once.
    run_sh(t, "trap 'stty size; exit 0' WINCH; sleep 100 & stty size; wait");
    ASSERT_TRUE(t.wait_for_text("24 80")) << t.dump();
    t.resize(30, 100);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.row(1), "30 100") << t.dump();
    EXPECT_EQ(t.height(), 30);
    EXPECT_EQ(t.width(), 100);
}

TEST(HarnessTest, ExitStatusAndStderrAreCaptured) {
    Terminal t;
    run_sh(t, "printf 'on screen'; printf 'went wrong\\n' >&2; exit 3");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(3));
    EXPECT_EQ(t.stderr_bytes(), "went wrong\n");
    EXPECT_EQ(t.row(0), "on screen");
    EXPECT_EQ(t.stdout_bytes(), "");

    Terminal killed;
    // $$ is the shell's own process id, so the program the harness started is the one that dies
    // from the signal.
    run_sh(killed, "kill -TERM $$");
    EXPECT_EQ(killed.wait_exit(), ExitStatus::signaled(SIGTERM));

    Terminal missing;
    // A failed exec shows up as the child's exit status; run() itself does not throw for it.
    missing.run({"/nonexistent/program"});
    EXPECT_EQ(missing.wait_exit(), ExitStatus::exited(127));
}

TEST(HarnessTest, EnvironmentIsPinned) {
    Terminal t;
    RunOptions options;
    // This gets through although KESTRO* variables are removed, because options.env is applied
    // after the removal.
    options.env = {{"KESTROOPTS", "--no-shadow"}};
    // ${KESTRORC-unset} prints "unset" only when the variable does not exist; an empty value would
    // print nothing. The last part prints only if HOME is a folder without entries, hidden ones
    // included.
    run_sh(t,
           "printf '%s|%s|%s|%s|' \"$TERM\" \"$LC_ALL\" \"${KESTRORC-unset}\" \"$KESTROOPTS\";"
           "[ -d \"$HOME\" ] && [ -z \"$(ls -A \"$HOME\")\" ] && printf 'empty home'",
           options);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.row(0), "xterm-256color|C|unset|--no-shadow|empty home");
}

TEST(HarnessTest, DataPipedIntoStandardInput) {
    Terminal t;
    RunOptions options;
    options.stdin_pipe = true;
    run_sh(t, "[ -t 0 ] || printf 'stdin is a pipe' >&2; printf 'via tty ' >/dev/tty; tr a-z A-Z",
           options);
    t.write_stdin("hello\n");
    // The text must arrive while the pipe is still open, which shows that input is passed on as it
    // is written. "via tty " has no newline, so HELLO continues its row.
    ASSERT_TRUE(t.wait_for_text("HELLO")) << t.dump();
    t.write_stdin("again");
    // tr ends only at end of file; without the close, wait_exit() would run into its deadline.
    t.close_stdin();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.rows(0, 1), (std::vector<std::string>{"via tty HELLO", "AGAIN"}));
    EXPECT_EQ(t.stderr_bytes(), "stdin is a pipe");
}

TEST(HarnessTest, StdoutIntoAPipeWhileTheTerminalShowsStderr) {
    Terminal t;
    RunOptions options;
    options.stdout_pipe = true;
    // The second test is also the script's last command, so the exit status is 0 only if standard
    // error is a terminal.
    run_sh(t, "[ -t 1 ] || echo result; [ -t 2 ] && echo drawn >&2", options);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stdout_bytes(), "result\n");
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.row(0), "drawn");
}

// The count includes the descriptor that reads the folder itself. Both calls include it, so only
// the difference between two counts means anything.
int open_fds() {
    auto entries = std::filesystem::directory_iterator("/proc/self/fd");
    return static_cast<int>(std::distance(begin(entries), end(entries)));
}

TEST(HarnessTest, TeardownKillsTheProcessGroup) {
    pid_t background = 0;
    int fds_before = open_fds();
    std::string home;
    {
        // The inner scope makes the destructor run before the checks below it.
        Terminal t;
        home = t.home();
        run_sh(t, "sleep 100 & echo $!; wait");
        ASSERT_TRUE(t.wait_for([](const Terminal& s) { return !s.row(0).empty(); })) << t.dump();
        background = std::stoi(t.row(0));
        // Signal 0 is not delivered; kill() only reports whether the process exists.
        EXPECT_EQ(kill(background, 0), 0);
    }
    // A dead process that nobody has reaped still exists for kill(), so ESRCH means it is gone
    // completely.
    EXPECT_EQ(kill(background, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    // With WNOHANG, 0 would mean a child still running and a positive value one just reaped; -1
    // means there is none.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child is left to reap";
    EXPECT_EQ(open_fds(), fds_before);
    EXPECT_FALSE(std::filesystem::exists(home));
}

TEST(HarnessTest, ModeFaultsNameWhatWasLeftChanged) {
    struct Case {
        std::string script, faults;
    };
    // The first script undoes each change it makes, so nothing may be reported; the second leaves
    // every checked mode changed.
    const Case cases[] = {
        {"tput smcup; tput smkx; tput rmcup; tput rmkx", ""},
        {"tput smcup; tput civis; printf '\\033[?1000h'; tput smkx; stty raw -echo",
         "alternate screen on; cursor hidden; mouse reporting on; keypad transmit on; "
         "ICANON off; ECHO off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Terminal t;
        run_sh(t, c.script);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
        EXPECT_EQ(t.mode_faults(), c.faults);
    }
}

TEST(HarnessTest, WaitForGivesUpAtTheDeadlineOrTheExit) {
    Terminal t;
    run_sh(t, "printf 'only this'");
    // This uses the full default deadline but returns early, because the program's exit ends the
    // wait.
    EXPECT_FALSE(t.wait_for_text("never"));
    EXPECT_FALSE(t.running());
    Terminal slow;
    run_sh(slow, "sleep 100");
    EXPECT_FALSE(slow.wait_for_text("never", std::chrono::milliseconds(50)));
    // A timeout does not end the program; the sleep is killed when slow is destroyed.
    EXPECT_EQ(slow.wait_exit(std::chrono::milliseconds(50)), ExitStatus::timed_out());
}

} // namespace
