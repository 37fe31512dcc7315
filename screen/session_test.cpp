#include "screen/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "screen/memory_screen_test.h"

namespace {

// Puts ESCDELAY back as the test found it.
class escdelay_guard {
  public:
    escdelay_guard() {
        if (const char* value = getenv("ESCDELAY")) saved_ = value;
    }
    ~escdelay_guard() {
        if (saved_)
            setenv("ESCDELAY", saved_->c_str(), 1);
        else
            unsetenv("ESCDELAY");
    }
    escdelay_guard(const escdelay_guard&) = delete;
    escdelay_guard& operator=(const escdelay_guard&) = delete;

  private:
    std::optional<std::string> saved_;
};

// Esc must answer at once; a user who set ESCDELAY keeps the value curses read from it.
TEST(SessionTest, TheEscapeDelayIs25MillisecondsUnlessEscdelayIsSet) {
    escdelay_guard guard;
    struct Case {
        const char* escdelay; // nullptr: unset
        int expected;
    } cases[] = {{nullptr, 25}, {"300", 300}};
    for (const Case& c : cases) {
        if (c.escdelay != nullptr)
            setenv("ESCDELAY", c.escdelay, 1);
        else
            unsetenv("ESCDELAY");
        memory_screen screen;
        ASSERT_TRUE(screen.started());
        kst_set_escape_delay();
        EXPECT_EQ(get_escdelay(), c.expected) << (c.escdelay != nullptr ? c.escdelay : "unset");
    }
}

// The fill writes a row at a time; what it leaves must be what adding the blanks one by one
// leaves: the same cells, including where a too-wide or too-tall area runs past the edges, and
// the cursor in the same place.
void fill_one_by_one(WINDOW* win, int rows, int cols, chtype attr) {
    wattrset(win, static_cast<int>(attr));
    for (int y = 0; y < rows; ++y) {
        wmove(win, y, 0);
        for (int x = 0; x < cols; ++x)
            waddch(win, ' ');
    }
}

std::vector<chtype> cells_of(WINDOW* win) {
    std::vector<chtype> cells;
    for (int y = 0; y < getmaxy(win); ++y)
        for (int x = 0; x < getmaxx(win); ++x)
            cells.push_back(mvwinch(win, y, x));
    return cells;
}

TEST(SessionTest, FillingAnAreaLeavesWhatBlanksAddedOneByOneLeave) {
    memory_screen screen;
    ASSERT_TRUE(screen.started());
    struct Case {
        int rows;
        int cols;
    } cases[] = {
        {6, 10}, // the whole window
        {3, 4},  // its top left part
        {2, 10}, // whole rows above the last
        {6, 7},  // every row, part of each
        {4, 0},  // no columns
        {0, 5},  // no rows
        {2, 13}, // wider than the window
        {8, 10}, // taller than the window
    };
    const chtype attr = A_BOLD | A_REVERSE;
    for (const Case& c : cases) {
        WINDOW* expected = newwin(6, 10, 2, 3);
        WINDOW* actual = newwin(6, 10, 2, 3);
        ASSERT_NE(expected, nullptr);
        ASSERT_NE(actual, nullptr);
        for (WINDOW* win : {expected, actual}) {
            for (int y = 0; y < 6; ++y)
                mvwhline(win, y, 0, 'x' | A_UNDERLINE, 10);
            wmove(win, 1, 1);
        }
        fill_one_by_one(expected, c.rows, c.cols, attr);
        kst_fill_area(actual, c.rows, c.cols, attr);
        const std::string label = std::to_string(c.rows) + " x " + std::to_string(c.cols);
        EXPECT_EQ(getcury(actual), getcury(expected)) << label;
        EXPECT_EQ(getcurx(actual), getcurx(expected)) << label;
        EXPECT_EQ(getattrs(actual), getattrs(expected)) << label;
        EXPECT_EQ(cells_of(actual), cells_of(expected)) << label; // reading moves the cursors
        delwin(expected);
        delwin(actual);
    }
}

} // namespace
