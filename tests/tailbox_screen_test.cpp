// The tail boxes as a script uses them: a box following a log while it grows, and the background
// form that stays on the screen behind later widgets and, with --no-kill, after the program.
#include "harness/harness.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Key;
using harness::Terminal;

namespace {

void append_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::app) << text;
}

// "line 1\n" .. "line <count>\n".
std::string numbered_lines(int count) {
    std::string text;
    for (int k = 1; k <= count; ++k)
        text += "line " + std::to_string(k) + "\n";
    return text;
}

// A 10 x 60 box on a 24 x 80 screen sits at row 6, column 9: its text rows are 7 to 12, of which
// the last stays empty, the separator is row 13 and the EXIT button row 14.
constexpr int FIRST_TEXT_ROW = 7;

std::vector<std::string> text_rows(const Terminal& t) {
    return area(t, {FIRST_TEXT_ROW, 9}, 6, 60);
}

std::string text_row(const std::string& text) {
    std::string row = "| " + text;
    row.resize(59, ' ');
    return row + "|";
}

TEST(TailboxScreenTest, LinesAppendedToTheFileAppearWhileTheBoxRuns) {
    Terminal t;
    const std::string log = t.home() + "/log";
    write_file(log, "first\nsecond\n");
    t.run_kestro({"--title", "Log", "--tailbox", log, "10", "60"});
    ASSERT_TRUE(t.wait_for_text("< EXIT >")) << t.dump();
    const std::vector<std::string> box = {
        "+--------------------------Log-----------------------------+",
        text_row("first"),
        text_row("second"),
        text_row(""),
        text_row(""),
        text_row(""),
        text_row(""),
        "+----------------------------------------------------------+",
        "|                         < EXIT >                         |",
        "+----------------------------------------------------------+",
    };
    EXPECT_EQ(area(t, {6, 9}, 10, 60), box) << t.dump();

    append_file(log, "third\n");
    ASSERT_TRUE(t.wait_for_text("third")) << t.dump();
    EXPECT_EQ(t.row(FIRST_TEXT_ROW + 2), "         " + text_row("third")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(TailboxScreenTest, ALongFileShowsItsLastLinesAndTheTopLineScrollsAway) {
    Terminal t;
    const std::string log = t.home() + "/log";
    write_file(log, numbered_lines(100));
    t.run_kestro({"--tailbox", log, "10", "60"}, quick_escape());
    ASSERT_TRUE(t.wait_for_text("line 100")) << t.dump();
    EXPECT_EQ(text_rows(t), (std::vector<std::string>{text_row("line 96"), text_row("line 97"),
                                                      text_row("line 98"), text_row("line 99"),
                                                      text_row("line 100"), text_row("")}))
        << t.dump();

    // Written at once, so the repaint that shows line 101 has read the unfinished line too: a
    // last line without its newline waits for it.
    append_file(log, "line 101\nunfinished");
    ASSERT_TRUE(t.wait_for_text("line 101")) << t.dump();
    EXPECT_EQ(text_rows(t)[0], text_row("line 97")) << t.dump();
    EXPECT_EQ(text_rows(t)[4], text_row("line 101")) << t.dump();
    EXPECT_FALSE(t.contains("unfinished")) << t.dump();
    append_file(log, "\n");
    ASSERT_TRUE(t.wait_for_text("unfinished")) << t.dump();
    EXPECT_EQ(text_rows(t)[4], text_row("unfinished")) << t.dump();
    t.send_key(Key::Esc);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(TailboxScreenTest, ArrowsScrollSidewaysAndZeroGoesBackToTheStart) {
    Terminal t;
    const std::string log = t.home() + "/log";
    write_file(log, "abcdefghij\nklmnopqrst\n");
    t.run_kestro({"--tailbox", log, "10", "60"});
    ASSERT_TRUE(t.wait_for_text("abcdefghij")) << t.dump();
    send(t, {Key::Right, Key::Right, Key::Right});
    ASSERT_TRUE(t.wait_for_text(" defghij ")) << t.dump();
    EXPECT_EQ(text_rows(t)[1], text_row("nopqrst")) << t.dump();
    send(t, {std::string("h")});
    ASSERT_TRUE(t.wait_for_text(" cdefghij ")) << t.dump();
    send(t, {std::string("0")});
    ASSERT_TRUE(t.wait_for_text(" abcdefghij ")) << t.dump();
    // The EXIT button's hot key ends the box like Enter.
    t.type("e");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

// With the colour-mode bit 2 the lines' colour escapes are interpreted, whatever --colors says.
TEST(TailboxScreenTest, TheColourModeInterpretsEscapesInTheLines) {
    Terminal t;
    const std::string log = t.home() + "/log";
    write_file(log, "plain \\Z1red\\Zn done\n");
    t.run_kestro({"--color-mode", "2", "--tailbox", log, "10", "60"});
    ASSERT_TRUE(t.wait_for_text("plain red done")) << t.dump();
    EXPECT_EQ(text_rows(t)[0], text_row("plain red done")) << t.dump();
    const harness::Pos red_word = t.find("red");
    EXPECT_EQ(t.cell(red_word.row, red_word.col).fg, red) << t.dump();
    EXPECT_EQ(t.cell(red_word.row, red_word.col - 2).fg, black) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

// After a resize the box is laid out again for the same file, from its first column.
TEST(TailboxScreenTest, AfterAResizeTheBoxKeepsFollowingFromTheFirstColumn) {
    Terminal t;
    const std::string log = t.home() + "/log";
    write_file(log, "abcdef\n");
    t.run_kestro({"--tailbox", log, "10", "60"});
    ASSERT_TRUE(t.wait_for_text("abcdef")) << t.dump();
    t.send_key(Key::Right);
    ASSERT_TRUE(t.wait_for_text(" bcdef ")) << t.dump();
    t.resize(30, 100);
    // Centred on the larger screen: rows 9 to 18, columns 19 to 78.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.find("< EXIT >").row == 17; }))
        << t.dump();
    // The text is repainted by the next poll, which may come just after the frame.
    EXPECT_TRUE(t.wait_for([](const Terminal& s) {
        return area(s, {10, 19}, 1, 60)[0] == text_row("abcdef");
    })) << t.dump();
    append_file(log, "grown\n");
    ASSERT_TRUE(t.wait_for_text(" grown ")) << t.dump();
    EXPECT_EQ(area(t, {11, 19}, 1, 60)[0], text_row("grown")) << t.dump();
    t.send_key(Key::Right);
    ASSERT_TRUE(t.wait_for_text(" rown ")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

// Tab gives the keys to the box's own reader, which may end the box before its loop sees the
// key; the box still ends with the code of that key.
TEST(TailboxScreenTest, KeysGivenToTheBoxByTabStillEndItWithTheirCode) {
    Terminal t;
    const std::string log = t.home() + "/log";
    write_file(log, "abcdef\n");
    t.run_kestro({"--tailbox", log, "10", "60"}, quick_escape());
    ASSERT_TRUE(t.wait_for_text("abcdef")) << t.dump();
    send(t, {Key::Tab, std::string("l")});
    ASSERT_TRUE(t.wait_for_text(" bcdef ")) << t.dump();
    t.send_key(Key::Esc);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.mode_faults(), "");
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The button row has no Cancel: a click on its second button is Help.
TEST(TailboxScreenTest, AClickOnTheHelpButtonEndsTheBoxWithHelp) {
    Terminal t;
    const std::string log = t.home() + "/log";
    const std::string trace = t.home() + "/trace";
    write_file(log, "text\n");
    t.run_kestro(
        {"--trace", trace, "--title", "Log", "--help-button", "--tailbox", log, "10", "60"});
    ASSERT_TRUE(t.wait_for_text("< Help >")) << t.dump();
    const harness::Pos help = t.find("< Help >");
    ASSERT_TRUE(t.click(help.row, help.col + 3));
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(2));
    EXPECT_EQ(t.mode_faults(), "");
    const std::string traced = read_file(trace);
    EXPECT_NE(traced.find("# tailbox args:\n"
                          "#         title = Log\n"
                          "#      filename = " +
                          log +
                          "\n"
                          "#        height = 10\n"
                          "#         width = 60\n"
                          "#       bg_task = 0\n"),
              std::string::npos)
        << traced;
    EXPECT_EQ(count_of(traced, "# kst_ok_buttoncode(1) = 2:"), 1u) << traced;
}

TEST(TailboxScreenTest, AMissingFileEndsTheProgramWithAnError) {
    Terminal t;
    t.run_kestro({"--tailbox", t.home() + "/no-such-file", "10", "60"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.stderr_bytes(), "\nCan't open input file in kestro_tailbox().\n");
    EXPECT_EQ(t.mode_faults(), "");
}

// A background tail box at the top of the screen and a message box below it, apart.
std::vector<std::string> behind_message_box(const std::string& log) {
    return {"--begin", "1",  "2",  "--tailboxbg", log,       "8", "60", "--and-widget",
            "--begin", "14", "10", "--msgbox",    "Waiting", "6", "30"};
}

// The background box's text rows: 2 to 6 (its window's last row, 7, stays empty).
std::string bg_row(const Terminal& t, int r) {
    return area(t, {2 + r, 2}, 1, 60)[0];
}

TEST(TailboxScreenTest, ABackgroundBoxKeepsFollowingBehindAMessageBox) {
    Terminal t;
    const std::string log = t.home() + "/log";
    write_file(log, "started\n");
    t.run_kestro(behind_message_box(log));
    ASSERT_TRUE(t.wait_for_text("Waiting")) << t.dump();
    ASSERT_TRUE(t.wait_for_text("started")) << t.dump();
    EXPECT_EQ(t.row(1), "  +----------------------------------------------------------+");
    EXPECT_EQ(bg_row(t, 0), text_row("started"));
    EXPECT_EQ(t.row(8), "  +----------------------------------------------------------+")
        << "no button row: " << t.dump();

    append_file(log, "working\n");
    ASSERT_TRUE(t.wait_for_text("working")) << t.dump();
    EXPECT_EQ(bg_row(t, 1), text_row("working"));
    EXPECT_TRUE(t.contains("<  OK  >")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(TailboxScreenTest, TabMovesTheKeysToTheBackgroundBoxAndBack) {
    Terminal t;
    const std::string log = t.home() + "/log";
    write_file(log, "abcdefghij\n");
    t.run_kestro(behind_message_box(log));
    ASSERT_TRUE(t.wait_for_text("Waiting")) << t.dump();
    ASSERT_TRUE(t.wait_for_text("abcdefghij")) << t.dump();
    send(t, {Key::Tab, std::string("l")});
    ASSERT_TRUE(t.wait_for_text(" bcdefghij ")) << t.dump();
    // Back at the message box, Enter is its OK; with the tail box it would close only that.
    t.send_key(Key::Tab);
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(TailboxScreenTest, BackTabKeepsTheKeysOnTheBackgroundBox) {
    Terminal t;
    const std::string log = t.home() + "/log";
    write_file(log, "abcdefghij\n");
    t.run_kestro(behind_message_box(log));
    ASSERT_TRUE(t.wait_for_text("Waiting")) << t.dump();
    ASSERT_TRUE(t.wait_for_text("abcdefghij")) << t.dump();
    send(t, {Key::Tab, Key::BackTab, std::string("l")});
    ASSERT_TRUE(t.wait_for_text(" bcdefghij ")) << t.dump();
    send(t, {Key::BackTab, std::string("l")});
    ASSERT_TRUE(t.wait_for_text(" cdefghij ")) << t.dump();
    // Enter now ends the tail box alone; the message box goes on until its own Enter.
    t.send_key(Key::Enter);
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return !s.contains("cdefghij"); })) << t.dump();
    EXPECT_TRUE(t.running());
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    EXPECT_EQ(t.mode_faults(), "");
}

// A background box behind a foreground one: both follow their files.
TEST(TailboxScreenTest, AForegroundBoxInFrontOfABackgroundOneFollowsItsFile) {
    Terminal t;
    const std::string back = t.home() + "/back", front = t.home() + "/front";
    write_file(back, "back 1\n");
    write_file(front, "front 1\n");
    t.run_kestro({"--begin", "1", "0", "--tailboxbg", back, "6", "40", "--and-widget", "--begin",
                  "12", "0", "--tailbox", front, "8", "40"});
    ASSERT_TRUE(t.wait_for_text("front 1")) << t.dump();
    EXPECT_TRUE(t.contains("back 1")) << t.dump();
    append_file(front, "front 2\n");
    EXPECT_TRUE(t.wait_for_text("front 2")) << t.dump();
    append_file(back, "back 2\n");
    EXPECT_TRUE(t.wait_for_text("back 2")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    EXPECT_EQ(t.mode_faults(), "");
}

// One writer of a named pipe: opened without waiting, since the box has the pipe open to read by
// the time the test writes.
class pipe_writer {
  public:
    explicit pipe_writer(const std::string& path)
        : fd_(open(path.c_str(), O_WRONLY | O_NONBLOCK)) {}
    ~pipe_writer() { close_now(); }
    pipe_writer(const pipe_writer&) = delete;
    pipe_writer& operator=(const pipe_writer&) = delete;
    bool is_open() const { return fd_ >= 0; }
    bool write_all(const std::string& text) {
        for (size_t done = 0; done < text.size();) {
            const ssize_t got = ::write(fd_, text.data() + done, text.size() - done);
            if (got < 0 && errno == EAGAIN) {
                poll_writable();
                continue;
            }
            if (got <= 0) return false;
            done += static_cast<size_t>(got);
        }
        return true;
    }
    void close_now() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

  private:
    void poll_writable() {
        pollfd ready{fd_, POLLOUT, 0};
        poll(&ready, 1, 1000);
    }
    int fd_;
};

// A named pipe in the test's home that nobody writes yet.
std::string make_pipe(const Terminal& t) {
    const std::string path = t.home() + "/pipe";
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
}

// No writer yet: the box shows and answers its keys.
TEST(TailboxPipeTest, WithNoWriterTheBoxShowsAndEscEndsIt) {
    Terminal t;
    const std::string pipe = make_pipe(t);
    t.run_kestro({"--title", "Pipe", "--tailbox", pipe, "10", "60"}, quick_escape());
    ASSERT_TRUE(t.wait_for_text("< EXIT >")) << t.stderr_bytes() << t.dump();
    EXPECT_EQ(area(t, {6, 9}, 2, 60),
              (std::vector<std::string>{
                  "+--------------------------Pipe----------------------------+", text_row("")}))
        << t.dump();
    t.send_key(Key::Esc);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

// The lines of one writer, then of the next one after the first has closed the pipe; the box
// keeps the last ones it has room for.
TEST(TailboxPipeTest, LinesOfOneWriterAndThenOfTheNextAppear) {
    Terminal t;
    const std::string pipe = make_pipe(t);
    t.run_kestro({"--tailbox", pipe, "10", "60"});
    ASSERT_TRUE(t.wait_for_text("< EXIT >")) << t.dump();
    {
        pipe_writer first(pipe);
        ASSERT_TRUE(first.is_open());
        ASSERT_TRUE(first.write_all("first 1\nfirst 2\n"));
        ASSERT_TRUE(t.wait_for_text("first 2")) << t.dump();
        EXPECT_EQ(text_rows(t),
                  (std::vector<std::string>{text_row("first 1"), text_row("first 2"), text_row(""),
                                            text_row(""), text_row(""), text_row("")}))
            << t.dump();
    }
    // The writer is gone: the box goes on, waiting for the next one.
    t.send_key(Key::Right);
    ASSERT_TRUE(t.wait_for_text(" irst 2 ")) << t.dump();
    t.send_key(Key::Left);
    ASSERT_TRUE(t.wait_for_text(" first 2 ")) << t.dump();

    pipe_writer second(pipe);
    ASSERT_TRUE(second.is_open());
    ASSERT_TRUE(second.write_all(numbered_lines(100) + "unfinished"));
    ASSERT_TRUE(t.wait_for_text("line 100")) << t.dump();
    EXPECT_EQ(text_rows(t), (std::vector<std::string>{text_row("line 96"), text_row("line 97"),
                                                      text_row("line 98"), text_row("line 99"),
                                                      text_row("line 100"), text_row("")}))
        << t.dump();
    ASSERT_TRUE(second.write_all(" now\n"));
    ASSERT_TRUE(t.wait_for_text("unfinished now")) << t.dump();
    EXPECT_EQ(text_rows(t)[0], text_row("line 97")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    EXPECT_EQ(t.mode_faults(), "");
}

// A pipe given as the standard input: when its writer ends, the last lines stay.
TEST(TailboxPipeTest, FollowsTheStandardInputUntilItEnds) {
    Terminal t;
    harness::RunOptions options = quick_escape();
    options.stdin_pipe = true;
    t.run_kestro({"--tailbox", "/dev/stdin", "10", "60"}, options);
    ASSERT_TRUE(t.wait_for_text("< EXIT >")) << t.stderr_bytes() << t.dump();
    t.write_stdin("from stdin\n");
    ASSERT_TRUE(t.wait_for_text("from stdin")) << t.dump();
    t.write_stdin("the end\n");
    t.close_stdin();
    ASSERT_TRUE(t.wait_for_text("the end")) << t.dump();
    EXPECT_EQ(text_rows(t)[0], text_row("from stdin")) << t.dump();
    t.send_key(Key::Esc);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255)) << t.dump();
    EXPECT_EQ(t.mode_faults(), "");
}

// Measuring the lines would read them from the pipe before the box could show them.
TEST(TailboxPipeTest, AnAutoSizedBoxTakesTheScreenAndLosesNoLine) {
    Terminal t;
    const std::string pipe = make_pipe(t);
    t.run_kestro({"--tailbox", pipe, "0", "0"});
    ASSERT_TRUE(t.wait_for_text("< EXIT >")) << t.dump();
    EXPECT_EQ(t.row(0), "+" + std::string(76, '-') + "+") << t.dump();
    EXPECT_EQ(t.find("< EXIT >").row, 21) << t.dump();
    pipe_writer writer(pipe);
    ASSERT_TRUE(writer.write_all("one\ntwo\n"));
    ASSERT_TRUE(t.wait_for_text("two")) << t.dump();
    EXPECT_EQ(t.row(1).substr(0, 6), "| one ") << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    EXPECT_EQ(t.mode_faults(), "");
}

// As in a file, a line longer than the box reads at a time goes on in the next row.
TEST(TailboxPipeTest, ALongLineGoesOnInTheNextRow) {
    Terminal t;
    const std::string pipe = make_pipe(t);
    t.run_kestro({"--tailbox", pipe, "10", "60"});
    ASSERT_TRUE(t.wait_for_text("< EXIT >")) << t.dump();
    pipe_writer writer(pipe);
    ASSERT_TRUE(writer.write_all(std::string(2048, 'x') + "rest\nnext\n"));
    ASSERT_TRUE(t.wait_for_text("next")) << t.dump();
    EXPECT_EQ(text_rows(t), (std::vector<std::string>{"| " + std::string(56, 'x') + " |",
                                                      text_row("rest"), text_row("next"),
                                                      text_row(""), text_row(""), text_row("")}))
        << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
}

// A terminal cannot be seeked either, but reading it would take the keys: it is not followed.
TEST(TailboxPipeTest, TheTerminalIsNotFollowed) {
    Terminal t;
    t.run_kestro({"--tailbox", "/dev/tty", "10", "60"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), "\nError moving file pointer in last_lines().\n");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(TailboxPipeTest, ABackgroundBoxFollowsAPipeBehindAMessageBox) {
    Terminal t;
    const std::string pipe = make_pipe(t);
    t.run_kestro(behind_message_box(pipe));
    ASSERT_TRUE(t.wait_for_text("Waiting")) << t.stderr_bytes() << t.dump();
    EXPECT_EQ(t.row(1), "  +----------------------------------------------------------+");
    {
        pipe_writer writer(pipe);
        ASSERT_TRUE(writer.write_all("started\n"));
        ASSERT_TRUE(t.wait_for_text("started")) << t.dump();
        EXPECT_EQ(bg_row(t, 0), text_row("started"));
    }
    pipe_writer next(pipe);
    ASSERT_TRUE(next.write_all("working\n"));
    ASSERT_TRUE(t.wait_for_text("working")) << t.dump();
    EXPECT_EQ(bg_row(t, 1), text_row("working"));
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

// Ends a process that is not the test's child and waits, with a deadline, until it is gone.
bool end_process(pid_t pid) {
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0) return errno == ESRCH;
    kill(pid, SIGINT);
    pollfd ready{handle, POLLIN, 0};
    const bool gone = poll(&ready, 1, 10000) == 1;
    close(handle);
    return gone;
}

// Makes sure no detached process outlives the test, whatever the test did.
struct process_guard {
    pid_t pid = -1;
    ~process_guard() {
        if (pid > 0 && kill(pid, 0) == 0) kill(pid, SIGKILL);
    }
};

// Through a shell, as a script uses it: the shell (not the program) holds the terminal's session,
// so that the program's end does not hang up the background process.
TEST(TailboxScreenTest, NoKillLeavesABackgroundProcessFollowingTheFile) {
    Terminal t;
    const std::string log = t.home() + "/log";
    write_file(log, "before\n");
    const std::string script =
        R"("$0" --no-kill --tailboxbg "$1" 8 60; printf '\033[24;1Hstatus %d' "$?"; read answer)";
    t.run({"sh", "-c", script, harness::kestro_binary(), log});
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return s.contains("status 0") && s.stderr_bytes().find('\n') != std::string::npos;
    })) << t.stderr_bytes()
        << t.dump();
    std::smatch id;
    const std::string err = t.stderr_bytes();
    ASSERT_TRUE(std::regex_match(err, id, std::regex("([0-9]+)\n"))) << err;
    process_guard worker{static_cast<pid_t>(std::stoi(id[1]))};
    EXPECT_EQ(kill(worker.pid, 0), 0) << "the background process runs";
    EXPECT_FALSE(t.mouse_reporting()) << "the shell would get clicks as text";
    EXPECT_TRUE(t.contains("before")) << t.dump();

    append_file(log, "after\n");
    EXPECT_TRUE(t.wait_for_text("after")) << t.dump();
    EXPECT_TRUE(end_process(worker.pid));
    t.type("\r");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
}

// The background process follows a pipe too, also from a writer that comes after the program.
TEST(TailboxPipeTest, NoKillLeavesABackgroundProcessFollowingThePipe) {
    Terminal t;
    const std::string pipe = make_pipe(t);
    const std::string script =
        R"("$0" --no-kill --tailboxbg "$1" 8 60; printf '\033[24;1Hstatus %d' "$?"; read answer)";
    t.run({"sh", "-c", script, harness::kestro_binary(), pipe});
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return s.contains("status 0") && s.stderr_bytes().find('\n') != std::string::npos;
    })) << t.stderr_bytes()
        << t.dump();
    std::smatch id;
    const std::string err = t.stderr_bytes();
    ASSERT_TRUE(std::regex_match(err, id, std::regex("([0-9]+)\n"))) << err;
    process_guard worker{static_cast<pid_t>(std::stoi(id[1]))};
    {
        pipe_writer writer(pipe);
        ASSERT_TRUE(writer.write_all("after the program\n"));
        EXPECT_TRUE(t.wait_for_text("after the program")) << t.dump();
    }
    pipe_writer next(pipe);
    ASSERT_TRUE(next.write_all("and the next writer\n"));
    EXPECT_TRUE(t.wait_for_text("and the next writer")) << t.dump();
    EXPECT_TRUE(end_process(worker.pid));
    t.type("\r");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
}

} // namespace
