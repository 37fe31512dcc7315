// Curses in memory, for the unit tests of drawing and reading code: an "xterm" screen that writes
// to /dev/null, whose cells a test reads back with mvwinch instead of looking at escape bytes.
//
//   class DrawTest : public testing::Test {
//     protected:
//       void SetUp() override {
//           ASSERT_TRUE(screen.started());
//           win = newwin(3, 20, 2, 4);
//       }
//       memory_screen screen; // started before SetUp, ended after TearDown
//   };
//
// Things to know:
// - The screen is 24 x 80 whatever the caller's environment or terminal says.
// - Keys are read from /dev/null, or from a stream the test hands over (a pipe that stays silent
//   makes a read with a time-out really wait); ungetch queues keys either way.
// - Curses keeps its line and column counts after a screen ends, and sizing code uses its own
//   fallbacks only while they are 0, so the counts are put back as they were before.
#pragma once

#include <curses.h>

#include <cstdio>

class memory_screen {
  public:
    memory_screen() : memory_screen(fopen("/dev/null", "r")) {}
    // Reads keys from keyboard, which it closes at the end; a null one fails like a bad terminal.
    explicit memory_screen(FILE* keyboard)
        : saved_lines_(LINES), saved_cols_(COLS), out_(fopen("/dev/null", "w")), in_(keyboard) {
        if (out_ == nullptr || in_ == nullptr) return;
        use_env(FALSE); // the size comes from the terminal description, not LINES or COLUMNS
        screen_ = newterm("xterm", out_, in_);
        if (screen_ == nullptr) return;
        set_term(screen_);
        resizeterm(24, 80);
        flushinp(); // a resize queues a resize key
    }
    ~memory_screen() {
        if (screen_ != nullptr) {
            endwin();
            delscreen(screen_);
        }
        use_env(TRUE);
        LINES = saved_lines_;
        COLS = saved_cols_;
        if (in_ != nullptr) fclose(in_);
        if (out_ != nullptr) fclose(out_);
    }
    memory_screen(const memory_screen&) = delete;
    memory_screen& operator=(const memory_screen&) = delete;

    // False when curses could not start; a fixture asserts this in SetUp.
    bool started() const { return screen_ != nullptr; }

  private:
    int saved_lines_;
    int saved_cols_;
    FILE* out_;
    FILE* in_;
    SCREEN* screen_ = nullptr;
};

// The other way round, for code that must see a program in which curses never ran: curses keeps
// its counts after a screen ends, and other tests in the binary start screens, so the counts read
// 0 while this lives and are put back afterwards.
class no_curses_size {
  public:
    no_curses_size() : saved_lines_(LINES), saved_cols_(COLS) {
        LINES = 0;
        COLS = 0;
    }
    ~no_curses_size() {
        LINES = saved_lines_;
        COLS = saved_cols_;
    }
    no_curses_size(const no_curses_size&) = delete;
    no_curses_size& operator=(const no_curses_size&) = delete;

  private:
    int saved_lines_;
    int saved_cols_;
};
