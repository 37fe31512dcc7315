// The screen-test harness: runs a program in a pseudo-terminal and reads its screen through
// libvterm, so tests look at what a user would see instead of at escape sequences.
//
//   harness::Terminal t;
//   t.run_kestro({"--yesno", "Go on?", "7", "40"});
//   ASSERT_TRUE(t.wait_for_text("< Yes >")) << t.dump();
//   t.send_key(harness::Key::Right);
//   t.send_key(harness::Key::Enter);
//   EXPECT_EQ(t.wait_exit(), harness::ExitStatus::exited(1));
//   EXPECT_EQ(t.mode_faults(), "");
//
// One Terminal runs one program. Its destructor kills the program's whole process group and reaps
// it, whatever the test did, and removes the temporary HOME. Nothing here sleeps a fixed time: the
// wait_* calls poll the terminal and the pipes until their condition holds or the deadline passes.
//
// Things to know:
// - The screen is looked at between reads from the terminal. A state that only lasts within one
//   burst of output (drawn and then wiped before the program pauses) can be missed, so wait for a
//   box before sending the key that closes it, not after.
// - curses waits ESCDELAY (1 s by default) after an Esc key before it believes it; a test that
//   presses Esc often may set ESCDELAY in RunOptions::env to make it shorter.
// - Harness failures (no pty, no fork, a program that never reads its input) throw
//   std::runtime_error, which GoogleTest reports as a test failure.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <termios.h>

namespace harness {

// Long enough for a sanitizer build on a loaded machine; a passing test never waits this long.
inline constexpr std::chrono::milliseconds default_deadline{10000};

// The absolute path of the kestro binary under test.
const char* kestro_binary();

struct RunOptions {
    int rows = 24;
    int cols = 80;
    // Variables set (or replaced) in the child's environment, after the pinned ones below.
    std::vector<std::pair<std::string, std::string>> env;
    // TERM for the child; libvterm emulates xterm well.
    std::string term = "xterm-256color";
    // Working directory of the child; empty keeps the test's own.
    std::string cwd;
    // Standard input is a pipe the test writes to (write_stdin, close_stdin) instead of the
    // terminal.
    bool stdin_pipe = false;
    // Standard output is a pipe (as with `x=$(kestro --stdout ...)`) and standard error is the
    // terminal, instead of standard output on the terminal and standard error on a pipe.
    bool stdout_pipe = false;
};

// How the program ended. wait_exit() returns timed_out() when the deadline passed first.
struct ExitStatus {
    enum Kind { TimedOut, Exited, Signaled } kind = TimedOut;
    int value = 0; // exit code or signal number
    static ExitStatus exited(int code) { return {Exited, code}; }
    static ExitStatus signaled(int sig) { return {Signaled, sig}; }
    static ExitStatus timed_out() { return {}; }
    bool operator==(const ExitStatus&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

// clang-format off
enum class Key {
    Enter, Esc, Tab, BackTab, Backspace, Delete, Insert,
    Up, Down, Left, Right, Home, End, PageUp, PageDown,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
// clang-format on

struct Pos {
    int row = -1;
    int col = -1;
    bool operator==(const Pos&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Pos& pos);

// Colours are palette indices 0..255; default_color is the terminal's default colour, and
// rgb_color a direct colour (which curses never sends).
inline constexpr int default_color = -1;
inline constexpr int rgb_color = -2;

struct Cell {
    char32_t ch = U' '; // what libvterm holds (box-drawing characters as Unicode)
    char shown = ' ';   // as in row(): lines as + - |, other non-ASCII as '?'
    int fg = default_color;
    int bg = default_color;
    bool bold = false;
    bool underline = false;
    bool italic = false;
    bool blink = false;
    bool reverse = false;
    // libvterm does not keep the dim attribute, so it cannot be checked here.
};

class Terminal {
  public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Starts args[0] (searched in PATH) with the remaining arguments. The environment is the
    // test's own with TERM pinned to options.term, HOME a fresh empty folder (see home()),
    // LC_ALL=C, and LANG, LC_*, LINES, COLUMNS, ESCDELAY, TERMINFO*, NCURSES*, KESTRORC,
    // KESTROOPTS and every other KESTRO* variable removed; then options.env is applied. The
    // terminal becomes the child's controlling terminal, so /dev/tty works. Call once per
    // Terminal, before anything below; a program that cannot be executed exits with 127.
    void run(const std::vector<std::string>& args, const RunOptions& options = {});
    // run() with kestro_binary() in front of args.
    void run_kestro(const std::vector<std::string>& args, const RunOptions& options = {});
    // The temporary HOME (exists from construction on, so a test can put files there first).
    const std::string& home() const { return home_; }

    // --- input. Each call also takes in what the program wrote so far, so keys follow the
    // terminal modes the program has set (e.g. cursor keys send ESC O A once curses has switched
    // the keypad to transmit mode).
    void send_key(Key key);
    // Ctrl plus a letter, e.g. send_ctrl('c') sends byte 3.
    void send_ctrl(char letter);
    // Types the bytes as they are (plain text; "\r" is Enter).
    void type(std::string_view text);
    // A left-button click (press and release) at the 0-based screen cell, encoded the way the
    // program asked (X10 or SGR). Returns false and sends nothing while mouse reporting is off.
    bool click(int row, int col);
    // Gives the terminal a new size: the pty's window size (the kernel then sends SIGWINCH to
    // the terminal's foreground process group, the child's) and libvterm's screen. With
    // take_output false, what the program is writing stays unread first, so that a program
    // blocked on a full terminal gets the signal in the middle of its output.
    void resize(int rows, int cols, bool take_output = true);
    // Only with RunOptions::stdin_pipe.
    void write_stdin(std::string_view data);
    void close_stdin();

    // --- waiting. Both return early when the program has exited and all its output is in.
    // True once pred holds; false when the deadline passes or the program ended without it.
    // Once pred holds, the wait goes on until the program is asleep and everything it wrote
    // before falling asleep is on the screen, so that the rest of a picture drawn in several
    // refreshes is there too when the test looks.
    bool wait_for(const std::function<bool(const Terminal&)>& pred,
                  std::chrono::milliseconds deadline = default_deadline);
    // True once some row contains text.
    bool wait_for_text(std::string_view text,
                       std::chrono::milliseconds deadline = default_deadline);
    // Waits for the program to end, then collects everything it wrote to the terminal and the
    // pipes. Later calls return the same status.
    ExitStatus wait_exit(std::chrono::milliseconds deadline = default_deadline);
    // False once a wait or input call has seen the program end.
    bool running() const { return pid_ > 0 && !reaped_; }

    // --- the screen, as of the last wait or input call. Rows and columns count from 0.
    int height() const;
    int width() const;
    // Row text, one character per cell, trailing blanks removed. Box-drawing characters show as
    // '+' (corners, tees, crossings), '-' and '|'; other non-ASCII characters as '?'.
    std::string row(int r) const;
    // Row r as the user reads it, in UTF-8: every character with its combining marks, a
    // double-width character once; trailing blanks removed.
    std::string text_row(int r) const;
    std::vector<std::string> rows() const;                    // all rows
    std::vector<std::string> rows(int first, int last) const; // first..last inclusive
    bool contains(std::string_view text) const;
    // Where text first appears (row by row), or Pos{-1, -1}.
    Pos find(std::string_view text) const;
    Cell cell(int r, int c) const;
    Pos cursor() const;
    // The whole screen with row numbers, for failure messages: `<< t.dump()`.
    std::string dump() const;

    // --- terminal modes. Read them after wait_exit() to check the program restored the terminal.
    bool cursor_visible() const { return cursor_visible_; }
    bool alt_screen() const { return alt_screen_; }
    bool mouse_reporting() const { return mouse_mode_ != 0; }
    // Application cursor keys or application keypad (curses' keypad-transmit string) is on.
    bool keypad_transmit() const;
    int bells() const { return bells_; }
    // The pty's current termios (the test keeps the terminal open, so this works after exit).
    termios modes() const;
    // What is not back to normal, e.g. "alternate screen on; ECHO off"; empty when all is well:
    // main screen, cursor visible, no mouse reporting, no keypad transmit, ICANON and ECHO on.
    std::string mode_faults() const;

    // --- captured streams, as far as they arrived (complete after wait_exit()).
    const std::string& stderr_bytes() const { return err_; }
    const std::string& stdout_bytes() const { return out_; }

  private:
    struct Vt;
    void pump(int timeout_ms);
    void flush_writes(std::chrono::steady_clock::time_point until);
    void feed(const char* data, size_t len);
    void take_master(const char* data, size_t len);
    void reap(int status);
    bool program_asleep() const;
    void settle(std::chrono::steady_clock::time_point until);
    std::string probe_key(int key) const;
    static void on_vterm_output(const char* s, size_t len, void* self);

    std::unique_ptr<Vt> vt_;
    std::string home_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    ExitStatus status_;
    int master_ = -1, slave_ = -1, pidfd_ = -1;
    int in_ = -1, out_fd_ = -1, err_fd_ = -1; // our ends of the pipes
    std::string to_master_, to_stdin_, to_slave_;
    bool close_stdin_pending_ = false;
    // Marks written to the terminal whose echo has not come back yet; the screen is complete up
    // to the moment a mark was written once it does.
    int syncs_pending_ = 0;
    bool syncing_ = false, output_complete_ = false;
    std::string sync_tail_, mode_seq_;
    char last_graphic_ = 0; // the character a repeat sequence repeats
    std::string out_, err_;
    bool cursor_visible_ = true, alt_screen_ = false;
    int mouse_mode_ = 0, bells_ = 0;
    mutable std::string probe_;
    mutable bool probing_ = false;

    friend struct VtCallbacks;
};

} // namespace harness
