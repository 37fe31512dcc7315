/*
 * Exercises the window code on curses running against an in-memory 24 x 80 terminal. The fixture
 * empties the global window lists and fixes three colours, then a test draws through the kst_
 * functions and reads cells back with mvwinch. A drawn cell is in its own window or in stdscr at
 * once, but reaches the terminal image in curscr only after doupdate, so tests of what the user
 * sees check that image and the others read the windows. What a test leaves in the window list is
 * deleted in TearDown, which also checks that no sub-window entry is left over.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli_test_support.h"
#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/memory_screen_test.h"

namespace {

// The alternate-charset bit belongs to the glyph: a line character is coded as a plain letter plus
// that bit, so masking with A_CHARTEXT alone could not tell the two apart.
constexpr chtype GLYPH = A_CHARTEXT | A_ALTCHARSET;
// Without the charset bit, so a line character drawn in A_BOLD compares equal to plain A_BOLD.
constexpr chtype STYLE = A_ATTRIBUTES & ~A_ALTCHARSET;

// Curses in memory on a 24 x 80 screen; the cells are read back from the windows and from the
// screen image curses believes the terminal shows.
class WindowTest : public testing::Test {
  protected:
    // The lists and settings are globals that outlive a test, so each test starts by resetting
    // them. The three colours get different attributes so that a plain, a shadowed and a title
    // cell can be told apart by style alone.
    void SetUp() override {
        ASSERT_TRUE(screen.started());
        kestro_state.window_list = nullptr;
        kestro_state.subwindow_list = nullptr;
        // With no callbacks registered, remove_window does not repaint stdscr up front; a hole on
        // the bare screen is then repainted only through the shadow parents of the boxes still
        // listed.
        kestro_state.callback_list = nullptr;
        kestro_state.use_shadow = true;
        kestro_state.trace_output = nullptr;
        kst_colors[screen_color].attr = A_NORMAL;
        kst_colors[shadow_color].attr = A_DIM;
        kst_colors[title_color].attr = A_BOLD;
        kst_clear_screen();
    }

    void TearDown() override {
        // Must come before the loop: while keep_window is set, kst_delete_window returns without
        // unlinking anything, and the list head would never change.
        kestro_vars.keep_window = false;
        while (kestro_state.window_list != nullptr)
            kst_delete_window(kestro_state.window_list->window);
        EXPECT_EQ(kestro_state.subwindow_list, nullptr) << "a sub-window outlived its box";
        if (kestro_state.trace_output != nullptr) fclose(kestro_state.trace_output);
    }

    std::string trace() { return stream_text(kestro_state.trace_output); }

    // What the terminal shows at a screen position after the last update.
    static chtype shown(int y, int x) { return mvwinch(curscr, y, x); }

    // Writes with the window's current attributes, then only stages the window; the terminal image
    // changes at the next doupdate. The add in the bottom right corner returns ERR in a window
    // that does not scroll, but the character is still stored.
    static void fill(WINDOW* win, char ch) {
        for (int y = 0; y < getmaxy(win); ++y)
            for (int x = 0; x < getmaxx(win); ++x)
                mvwaddch(win, y, x, static_cast<chtype>(ch));
        wnoutrefresh(win);
    }

    // Members are destroyed in reverse order and after TearDown, so the screen still exists while
    // TearDown deletes windows, and it goes before the saved settings do.
    saved_settings saved;
    memory_screen screen;
};

// With a shadow, one row and two columns are set aside before centring: (24 - 1 - 10) / 2 = 6 and
// (80 - 2 - 40) / 2 = 19. Without it the results are 14 / 2 = 7 and 40 / 2 = 20. A given begin
// position is returned as it is, shadow or not.
TEST_F(WindowTest, BoxPlacement) {
    struct Case {
        bool shadow;
        bool begin;
        int top;
        int left;
    } cases[] = {
        {true, false, 6, 19},
        {true, true, 2, 5},
        {false, false, 7, 20},
    };
    for (const Case& c : cases) {
        kestro_state.use_shadow = c.shadow;
        kestro_vars.begin = c.begin;
        // Set even where begin is false, which shows that the position is ignored then.
        kestro_vars.begin_y = 2;
        kestro_vars.begin_x = 5;
        EXPECT_EQ(kst_box_top(10), c.top) << c.shadow << c.begin;
        EXPECT_EQ(kst_box_left(40), c.left) << c.shadow << c.begin;
    }
}

TEST_F(WindowTest, FrameUsesBorderTopLeftAndBorder2BottomRight) {
    WINDOW* win = kst_create_window(5, 10, 2, 2);
    // An attribute the frame itself does not use, so the check after drawing proves that the
    // window's own attribute was put back.
    wattrset(win, A_STANDOUT);
    constexpr chtype BOX = A_REVERSE;
    constexpr chtype BORDER = A_BOLD;
    constexpr chtype BORDER2 = A_UNDERLINE;
    kst_draw_box2(win, 0, 0, 5, 10, BOX, BORDER, BORDER2);
    struct Cell {
        int y;
        int x;
        chtype glyph;
        chtype style;
    } cells[] = {
        {0, 0, ACS_ULCORNER, BORDER}, {0, 4, ACS_HLINE, BORDER},     {2, 0, ACS_VLINE, BORDER},
        {4, 0, ACS_LLCORNER, BORDER}, {0, 9, ACS_URCORNER, BORDER2}, {2, 9, ACS_VLINE, BORDER2},
        {4, 5, ACS_HLINE, BORDER2},   {4, 9, ACS_LRCORNER, BORDER2}, {2, 5, ' ', BOX},
    };
    for (const Cell& c : cells) {
        chtype cell = mvwinch(win, c.y, c.x);
        EXPECT_EQ(cell & GLYPH, c.glyph & GLYPH) << c.y << "," << c.x;
        EXPECT_EQ(cell & STYLE, c.style) << c.y << "," << c.x;
    }
    EXPECT_EQ(getattrs(win), static_cast<chtype>(A_STANDOUT));

    // kst_draw_box passes box_attr as the second border attribute, so the bottom right corner now
    // has BOX while the top left one keeps BORDER.
    kst_draw_box(win, 0, 0, 5, 10, BOX, BORDER);
    EXPECT_EQ(mvwinch(win, 4, 9) & STYLE, BOX);
    EXPECT_EQ(mvwinch(win, 0, 0) & STYLE, BORDER);
}

// The rectangle covers rows -1 to 2 and columns 4 to 13 of a 6 x 10 window. Its top border is
// lost, so row 0 already shows the left side; its last row is row 2, where column 9 is still in
// the middle of the bottom line, because the right corner would be in column 13.
TEST_F(WindowTest, FrameCellsOutsideTheWindowAreLeftOut) {
    WINDOW* win = kst_create_window(6, 10, 2, 2);
    fill(win, '.');
    kst_draw_box(win, -1, 4, 4, 10, A_NORMAL, A_BOLD); // above the top and past the right edge
    EXPECT_EQ(mvwinch(win, 0, 4) & GLYPH, ACS_VLINE & GLYPH);
    EXPECT_EQ(mvwinch(win, 2, 4) & GLYPH, ACS_LLCORNER & GLYPH);
    EXPECT_EQ(mvwinch(win, 2, 9) & GLYPH, ACS_HLINE & GLYPH);
    // The four cells lost in columns 10 to 13 would land in columns 0 to 3 of the following row if
    // they were written at the running cursor: those of row 0 on row 1, those of row 2 on row 3.
    for (int x = 0; x < 4; ++x) { // nothing wrapped onto the start of the next rows
        EXPECT_EQ(mvwinch(win, 1, x) & A_CHARTEXT, '.') << x;
        EXPECT_EQ(mvwinch(win, 3, x) & A_CHARTEXT, '.') << x;
    }
}

// The frame is drawn a row at a time where it fits the window; wherever it is placed, the cells,
// the cursor and the attribute it leaves are those of placing its cells one by one.
void frame_one_by_one(WINDOW* win, int top, int left, int rows, int cols, chtype box_attr,
                      chtype border_attr, chtype border2_attr) {
    chtype saved = getattrs(win);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const bool first_row = i == 0;
            const bool last_row = i == rows - 1;
            const bool first_col = j == 0;
            const bool last_col = j == cols - 1;
            chtype cell = ' ' | box_attr;
            // The order of the tests matters. Corners come before edges because a corner cell is
            // also on an edge. First row and first column come before last ones, so a frame of one
            // row is drawn as a top row and one of one column as a left column, as frame_part
            // picks them.
            if (first_row && first_col)
                cell = kst_line_char(ACS_ULCORNER) | border_attr;
            else if (last_row && first_col)
                cell = kst_line_char(ACS_LLCORNER) | border_attr;
            else if (first_row && last_col)
                cell = kst_line_char(ACS_URCORNER) | border2_attr;
            else if (last_row && last_col)
                cell = kst_line_char(ACS_LRCORNER) | border2_attr;
            else if (first_row)
                cell = kst_line_char(ACS_HLINE) | border_attr;
            else if (last_row)
                cell = kst_line_char(ACS_HLINE) | border2_attr;
            else if (first_col)
                cell = kst_line_char(ACS_VLINE) | border_attr;
            else if (last_col)
                cell = kst_line_char(ACS_VLINE) | border2_attr;
            // Without the skip, waddch would write the outside cell wherever the cursor was left.
            if (wmove(win, top + i, left + j) == ERR) continue;
            wattrset(win, cell & ~GLYPH);
            waddch(win, cell & GLYPH);
        }
    }
    wattrset(win, saved);
}

// The cases cover both ways kst_draw_box2 draws. A frame at column 4 with 8 columns just fits the
// 12 and is drawn in runs, while column 6 with 9 columns reaches 15 and goes cell by cell. So do
// frames of one row or one column, even inside the window. Two by two takes the run path with a
// middle of zero cells.
TEST_F(WindowTest, FrameLeavesWhatPlacingItsCellsOneByOneLeaves) {
    struct Case {
        const char* name;
        int top;
        int left;
        int rows;
        int cols;
        bool ascii;
    } cases[] = {
        {"the whole window", 0, 0, 6, 12, false}, {"inside", 1, 2, 3, 5, false},
        {"at the right edge", 1, 4, 3, 8, false}, {"at the bottom", 2, 1, 4, 6, false},
        {"two by two", 2, 3, 2, 2, false},        {"one row", 1, 1, 1, 7, false},
        {"one column", 1, 1, 4, 1, false},        {"past the right edge", 1, 6, 3, 9, false},
        {"past the bottom", 3, 0, 5, 12, false},  {"above the top", -1, 2, 3, 4, false},
        {"ASCII lines", 0, 0, 6, 12, true},
    };
    constexpr chtype BOX = A_REVERSE;
    constexpr chtype BORDER = A_BOLD;
    constexpr chtype BORDER2 = A_UNDERLINE;
    for (const Case& c : cases) {
        kestro_vars.ascii_lines = c.ascii;
        WINDOW* expected = newwin(6, 12, 3, 4);
        WINDOW* actual = newwin(6, 12, 3, 4);
        ASSERT_NE(expected, nullptr);
        ASSERT_NE(actual, nullptr);
        for (WINDOW* win : {expected, actual}) {
            // Filling with a visible character makes a cell that only one of the two ways touches
            // show up as a difference, even if it was overwritten with a blank.
            for (int y = 0; y < 6; ++y)
                mvwhline(win, y, 0, 'x', 12);
            wmove(win, 5, 5);
            wattrset(win, A_STANDOUT);
        }
        frame_one_by_one(expected, c.top, c.left, c.rows, c.cols, BOX, BORDER, BORDER2);
        kst_draw_box2(actual, c.top, c.left, c.rows, c.cols, BOX, BORDER, BORDER2);
        EXPECT_EQ(getcury(actual), getcury(expected)) << c.name;
        EXPECT_EQ(getcurx(actual), getcurx(expected)) << c.name;
        EXPECT_EQ(getattrs(actual), getattrs(expected)) << c.name;
        for (int y = 0; y < 6; ++y) // reading moves the cursors
            for (int x = 0; x < 12; ++x)
                EXPECT_EQ(mvwinch(actual, y, x), mvwinch(expected, y, x))
                    << c.name << " at " << y << "," << x;
        // Both windows came straight from newwin and are not in the window list, so TearDown would
        // not delete them.
        delwin(expected);
        delwin(actual);
    }
    kestro_vars.ascii_lines = false;
}

// The start column is (40 - width) / 2 - 1. Ten characters give 15 - 1 = 14. Where the escape is
// plain text the width is 13, and 27 / 2 - 1 = 12 in integer division. The 64 characters of the
// last title give -13, which is raised to 0.
TEST_F(WindowTest, TitleIsCentredInTheTopBorder) {
    struct Case {
        const char* title;
        bool colors;
        int column; // where the first drawn character lands
        char first;
    } cases[] = {
        {"0123456789", false, 14, '0'},
        {"\\Zb0123456789", true, 14, '0'},   // the escape takes no room
        {"\\Zb0123456789", false, 12, '\\'}, // without --colors it is plain text
        {"A title far wider than the box is, so it starts at the left edge", false, 0, 'A'},
    };
    for (const Case& c : cases) {
        kestro_vars.colors = c.colors;
        WINDOW* win = kst_create_window(10, 40, 6, 19);
        // Differs from the title's A_BOLD, so the checks below show both that the title is drawn
        // in its own attribute and that the window's is restored.
        wattrset(win, A_REVERSE);
        kst_draw_box_title(win, c.title);
        chtype cell = mvwinch(win, 0, c.column);
        EXPECT_EQ(static_cast<char>(cell & A_CHARTEXT), c.first) << c.title;
        EXPECT_EQ(cell & STYLE, static_cast<chtype>(A_BOLD)) << c.title;
        if (c.column > 0) {
            EXPECT_EQ(mvwinch(win, 0, c.column - 1) & A_CHARTEXT, ' ') << c.title;
        }
        EXPECT_EQ(getattrs(win), static_cast<chtype>(A_REVERSE)) << c.title;
        kst_delete_window(win);
    }
    // A null title must draw nothing: column 14, where a title of ten characters would start,
    // stays blank.
    WINDOW* win = kst_create_window(10, 40, 6, 19);
    kst_draw_box_title(win, nullptr);
    EXPECT_EQ(mvwinch(win, 0, 14) & A_CHARTEXT, ' ');
}

// In a window of 10 rows the separator goes on row 7 and the button row is row 8. Blanking covers
// columns 1 to 38 only, so the old text goes but the frame's sides in columns 0 and 39 stay.
TEST_F(WindowTest, ButtonSeparatorAndBlankButtonRow) {
    WINDOW* win = kst_create_window(10, 40, 6, 19);
    kst_draw_box2(win, 0, 0, 10, 40, A_NORMAL, A_BOLD, A_UNDERLINE);
    mvwaddstr(win, 8, 5, "old buttons");
    kst_draw_button_separator(win, A_BOLD, A_UNDERLINE, A_REVERSE);
    EXPECT_EQ(mvwinch(win, 7, 0) & (GLYPH | STYLE), ACS_LTEE | A_BOLD);
    for (int x = 1; x < 39; ++x)
        EXPECT_EQ(mvwinch(win, 7, x) & (GLYPH | STYLE), ACS_HLINE | A_BOLD);
    EXPECT_EQ(mvwinch(win, 7, 39) & (GLYPH | STYLE), ACS_RTEE | A_UNDERLINE);
    for (int x = 1; x < 39; ++x)
        EXPECT_EQ(mvwinch(win, 8, x), ' ' | A_REVERSE) << x;
    EXPECT_EQ(mvwinch(win, 8, 0) & GLYPH, ACS_VLINE & GLYPH);
    EXPECT_EQ(mvwinch(win, 8, 39) & GLYPH, ACS_VLINE & GLYPH);
}

// With 2 rows there is no separator row, yet the button row is still blanked: it is row 2 - 2 = 0,
// columns 1 to 8. A line drawn from the cursor at column 3 would be nine characters long and show
// in column 9 and in the first two cells of row 1, which the blanking does not cover.
TEST_F(WindowTest, ButtonSeparatorInAWindowTooLowForItDrawsNothingAtTheCursor) {
    WINDOW* win = kst_create_window(2, 10, 2, 2);
    fill(win, '.');
    wmove(win, 0, 3);
    kst_draw_button_separator(win, A_BOLD, A_UNDERLINE, A_REVERSE);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(mvwinch(win, 0, x) & A_CHARTEXT, x == 0 || x == 9 ? '.' : ' ') << x;
        EXPECT_EQ(mvwinch(win, 1, x) & A_CHARTEXT, '.') << x;
    }
}

// The box covers rows 6 to 15 and columns 19 to 58. Its shadow is therefore row 16 from column 21
// to 60, and columns 59 and 60 from row 7 down. The cells expected to be plain lie just outside
// that shape.
TEST_F(WindowTest, ShadowDarkensTheCellsBelowAndRightKeepingTheirCharacters) {
    fill(stdscr, '.');
    mvwaddch(stdscr, 16, 30, ACS_HLINE);
    kst_create_window(10, 40, 6, 19);
    auto shadowed = [](int y, int x) { return (mvwinch(stdscr, y, x) & STYLE) == A_DIM; };
    for (int x = 21; x <= 60; ++x)
        EXPECT_TRUE(shadowed(16, x)) << "row 16 column " << x;
    for (int y = 7; y <= 16; ++y) {
        EXPECT_TRUE(shadowed(y, 59)) << y;
        EXPECT_TRUE(shadowed(y, 60)) << y;
    }
    EXPECT_FALSE(shadowed(6, 59));
    EXPECT_FALSE(shadowed(6, 60));
    EXPECT_FALSE(shadowed(16, 20));
    EXPECT_FALSE(shadowed(17, 40));
    EXPECT_FALSE(shadowed(10, 61));
    EXPECT_EQ(mvwinch(stdscr, 16, 25) & A_CHARTEXT, '.');
    EXPECT_EQ(mvwinch(stdscr, 16, 30) & GLYPH, ACS_HLINE & GLYPH); // still a line, now shaded
}

// The entry is zeroed when allocated and shadow_parent is set only while shadows are on. Row 17 is
// the row below the box, where a shadow would have been drawn.
TEST_F(WindowTest, NoShadowWhenShadowsAreOff) {
    kestro_state.use_shadow = false;
    kst_create_window(10, 40, 7, 20);
    EXPECT_EQ(kestro_state.window_list->shadow_parent, nullptr);
    EXPECT_EQ(mvwinch(stdscr, 17, 30) & STYLE, static_cast<chtype>(A_NORMAL));
}

// Box A (rows 2-11, columns 2-21) has its shadow in columns 22-23 and on row 12. Box B (rows 4-8,
// columns 10-29) covers part of A and part of A's shadow; B's shadow falls on A (row 9, columns
// 12-21), on A's shadow (row 9, column 23) and on the plain screen.
TEST_F(WindowTest, DeletingABoxRestoresWhatItCoveredAndOnlyItsOwnShadow) {
    WINDOW* a = kst_create_window(10, 20, 2, 2);
    fill(a, 'a');
    // Set after the fill, so A's cells are plain while its current attribute is underline. Erasing
    // a shadow gives the cells the target window's current attribute, which the last checks rely
    // on.
    wattrset(a, A_UNDERLINE);
    WINDOW* b = kst_create_window(5, 20, 4, 10);
    fill(b, 'b');
    doupdate();
    ASSERT_EQ(shown(5, 15) & A_CHARTEXT, 'b');
    // Cell 7,12 of A is screen cell 9,14, since A starts at 2,2.
    EXPECT_EQ(mvwinch(a, 7, 12) & STYLE, static_cast<chtype>(A_DIM)); // B's shadow on A
    EXPECT_EQ(mvwinch(stdscr, 6, 30) & STYLE, static_cast<chtype>(A_DIM));

    kst_delete_window(b);
    // The window is gone by now; the lookup only compares the pointer with the listed ones and
    // never follows it.
    EXPECT_EQ(kst_find_window(b).window, nullptr);
    for (int y = 4; y <= 8; ++y)
        for (int x = 10; x <= 21; ++x)
            EXPECT_EQ(shown(y, x) & A_CHARTEXT, 'a') << y << "," << x;
    struct Cell {
        int y;
        int x;
        chtype style;
    } screen_cells[] = {
        {5, 22, A_DIM},    {8, 23, A_DIM},    // A's shadow, uncovered again
        {9, 23, A_DIM},                       // shared by both shadows: kept
        {6, 30, A_NORMAL}, {9, 31, A_NORMAL}, // B's alone: erased
        {9, 24, A_NORMAL},
    };
    // Checked in both places: stdscr shows that the erasing changed the right cells, curscr that
    // the deletion also sent them to the terminal.
    for (const Cell& c : screen_cells) {
        EXPECT_EQ(mvwinch(stdscr, c.y, c.x) & STYLE, c.style) << c.y << "," << c.x;
        EXPECT_EQ(shown(c.y, c.x) & STYLE, c.style) << c.y << "," << c.x;
    }
    // On A, the shadow's cells take A's current attribute.
    EXPECT_EQ(mvwinch(a, 7, 12) & STYLE, static_cast<chtype>(A_UNDERLINE));
    EXPECT_EQ(mvwinch(a, 7, 12) & A_CHARTEXT, 'a');
}

// A and B overlap on rows 4 to 7, columns 10 to 21, and C lies apart from both. Deleting C still
// repaints all listed boxes; the list runs newest first, so repainting it in list order would put
// A over B at 5,15.
TEST_F(WindowTest, DeletingABoxKeepsTheOthersInTheirStackingOrder) {
    WINDOW* a = kst_create_window(6, 20, 2, 2);
    fill(a, 'a');
    WINDOW* b = kst_create_window(6, 20, 4, 10);
    fill(b, 'b');
    WINDOW* c = kst_create_window(4, 10, 15, 50);
    fill(c, 'c');
    doupdate();
    kst_delete_window(c);
    EXPECT_EQ(shown(5, 15) & A_CHARTEXT, 'b'); // where B lies over A
    EXPECT_EQ(shown(9, 25) & A_CHARTEXT, 'b');
    EXPECT_EQ(shown(3, 5) & A_CHARTEXT, 'a');
    EXPECT_NE(shown(16, 52) & A_CHARTEXT, 'c');
}

// Deletion returns before touching the list, so the entry is still there with the key wait of -1
// it was created with.
TEST_F(WindowTest, KeepWindowLeavesTheBoxRegistered) {
    WINDOW* win = kst_create_window(10, 40, 6, 19);
    kestro_vars.keep_window = true;
    kst_delete_window(win);
    kst_window_entry entry = kst_find_window(win);
    ASSERT_NE(entry.window, nullptr);
    EXPECT_EQ(entry.window->window, win);
    EXPECT_EQ(entry.window->key_wait, -1);
}

// kst_create_subwindow takes screen coordinates and kst_create_derived_window takes ones relative
// to the parent: column 22 for the first and 19 + 3 = 22 for the second are the same screen
// column. The nested window makes the deletion go two levels deep, where curses needs the
// innermost window deleted first.
TEST_F(WindowTest, SubWindowsGoWithTheirBox) {
    WINDOW* box = kst_create_window(10, 40, 6, 19);
    WINDOW* sub = kst_create_subwindow(box, 5, 30, 8, 22);
    WINDOW* derived = kst_create_derived_window(box, 1, 10, 8, 3);
    WINDOW* nested = kst_create_derived_window(sub, 2, 5, 1, 1);
    ASSERT_NE(derived, nullptr);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(getbegy(sub), 8);
    EXPECT_EQ(getbegx(derived), 22);
    EXPECT_EQ(kst_parent_window(sub), box);
    EXPECT_EQ(kst_parent_window(nested), sub);
    EXPECT_EQ(kst_parent_window(box), nullptr);
    kst_window_entry entry = kst_find_window(sub);
    ASSERT_NE(entry.subwindow, nullptr);
    EXPECT_EQ(entry.subwindow->key_wait, -1);
    EXPECT_EQ(kst_find_window(box).window->window, box);
    // stdscr is never registered, so neither half of the entry is set.
    EXPECT_FALSE(kst_find_window(stdscr));

    kst_delete_window(box);
    EXPECT_EQ(kestro_state.window_list, nullptr);
    EXPECT_EQ(kestro_state.subwindow_list, nullptr);
}

// A stale entry would make deleting the box delete the same sub-window a second time. The sibling
// shares the parent and must keep its entry.
TEST_F(WindowTest, ASubWindowDeletedOnItsOwnLeavesNoEntry) {
    WINDOW* box = kst_create_window(10, 40, 6, 19);
    WINDOW* other = kst_create_subwindow(box, 2, 10, 7, 20);
    WINDOW* sub = kst_create_subwindow(box, 5, 30, 8, 22);
    kst_delete_window(sub);
    EXPECT_FALSE(kst_find_window(sub));
    EXPECT_EQ(kst_parent_window(other), box);
    kst_delete_window(box);
    EXPECT_EQ(kestro_state.subwindow_list, nullptr);
}

// Twenty rows cannot fit in a box of ten. A derived window that cannot be made is reported as
// nullptr, where kst_create_subwindow would end the program.
TEST_F(WindowTest, FailedDerivedWindowIsNotRegistered) {
    WINDOW* box = kst_create_window(10, 40, 6, 19);
    EXPECT_EQ(kst_create_derived_window(box, 20, 10, 5, 5), nullptr);
    EXPECT_EQ(kestro_state.subwindow_list, nullptr);
}

// The field starts at 2,3 in the box and its cursor is at 0,4, so the box's cursor must go to 2,7.
TEST_F(WindowTest, SyncCursorPutsTheParentCursorOverTheSubWindowCursor) {
    WINDOW* box = kst_create_window(10, 40, 6, 19);
    WINDOW* field = kst_create_derived_window(box, 1, 20, 2, 3);
    wmove(field, 0, 4);
    kst_sync_cursor(box, field);
    EXPECT_EQ(getcury(box), 2);
    EXPECT_EQ(getcurx(box), 7);
    kst_sync_cursor(box, nullptr); // nothing to follow
    EXPECT_EQ(getcurx(box), 7);
}

TEST_F(WindowTest, BackTitleIsCutAtTheScreenWidthLessTwo) {
    kestro_vars.backtitle = "Short";
    kst_draw_backtitle();
    EXPECT_EQ(mvwinch(stdscr, 0, 1) & A_CHARTEXT, 'S');
    EXPECT_EQ(mvwinch(stdscr, 0, 5) & A_CHARTEXT, 't');
    EXPECT_EQ(mvwinch(stdscr, 1, 1) & GLYPH, ACS_HLINE & GLYPH);
    EXPECT_EQ(mvwinch(stdscr, 1, 78) & GLYPH, ACS_HLINE & GLYPH);
    EXPECT_EQ(mvwinch(stdscr, 1, 79) & GLYPH, ' ');

    // The back title setting only points into this string, which must stay alive while the title
    // is drawn. Text starts in column 1 and is cut after 78 columns, so columns 0 and 79 stay
    // blank.
    std::string wide(100, 'x');
    kestro_vars.backtitle = wide.c_str();
    kst_draw_backtitle();
    EXPECT_EQ(mvwinch(stdscr, 0, 0) & A_CHARTEXT, ' ');
    for (int x = 1; x <= 78; ++x)
        EXPECT_EQ(mvwinch(stdscr, 0, x) & A_CHARTEXT, 'x') << x;
    EXPECT_EQ(mvwinch(stdscr, 0, 79) & A_CHARTEXT, ' ');
}

// The count starts at 1 for the resize key the caller has already read, so two more waiting keys
// make 3.
TEST_F(WindowTest, ResizeBurstIsAbsorbedAndCounted) {
    struct Case {
        int further;    // resize keys waiting behind the first
        bool other_key; // a key after them
        const char* line;
    } cases[] = {
        {0, false, "# caught 1 KEY_RESIZE key\n"},
        {2, true, "# caught 3 KEY_RESIZE keys\n"},
        {1, false, "# caught 2 KEY_RESIZE keys\n"},
    };
    WINDOW* win = kst_create_window(10, 40, 6, 19);
    // Any value other than the default -1 and the 50 used while absorbing the burst shows that the
    // window's own key wait is restored afterwards.
    kst_find_window(win).window->key_wait = 250;
    for (const Case& c : cases) {
        if (kestro_state.trace_output != nullptr) fclose(kestro_state.trace_output);
        kestro_state.trace_output = tmpfile();
        kestro_state.resize_pending = false;
        // Pushed-back keys come out last first.
        if (c.other_key) ungetch('x');
        for (int n = 0; n < c.further; ++n)
            ungetch(KEY_RESIZE);
        kst_catch_resize(win);
        EXPECT_TRUE(kestro_state.resize_pending);
        std::string text = trace();
        EXPECT_EQ(text.rfind("window 10x40 at 6,19\n", 0), 0U) << text;
        // Guards the next line, where a shorter text would make the unsigned subtraction wrap.
        ASSERT_GE(text.size(), strlen(c.line));
        EXPECT_EQ(text.substr(text.size() - strlen(c.line)), c.line);
        EXPECT_EQ(wgetdelay(win), 250);
        if (c.other_key) {
            // The key that ended the burst must have been pushed back. Without a wait, a lost key
            // fails the check instead of blocking the test.
            wtimeout(win, 0);
            EXPECT_EQ(wgetch(win), 'x');
        }
    }
}

// The dump climbs from a sub-window through its parents to the box, here two levels up. A
// sub-window of stdscr has no listed box above it and is dumped itself.
TEST_F(WindowTest, TraceDumpOfASubWindowShowsItsBox) {
    kestro_state.trace_output = tmpfile();
    WINDOW* box = kst_create_window(10, 40, 6, 19);
    WINDOW* sub = kst_create_subwindow(box, 5, 30, 8, 22);
    WINDOW* inner = kst_create_derived_window(sub, 2, 5, 1, 1);
    WINDOW* on_screen = kst_create_subwindow(stdscr, 3, 3, 0, 0);
    kst_trace_screen(inner);
    kst_trace_screen(on_screen);
    std::string text = trace();
    EXPECT_EQ(text.rfind("window 10x40 at 6,19\n", 0), 0U) << text;
    EXPECT_NE(text.find("window 3x3 at 0,0\n"), std::string::npos) << text;
    // Its parent is stdscr, which TearDown never deletes, so its entry would otherwise remain and
    // fail the check there.
    kst_delete_window(on_screen);
}

// The screen is cleared before the box is deleted, so the box's shadow is erased on the cleared
// screen. Erasing uses stdscr's current attribute, which drawing the back title has just set to
// screen_color, A_NORMAL here.
TEST_F(WindowTest, PrepareRedrawLeavesABlankScreenWithTheBackTitle) {
    kestro_vars.backtitle = "Back";
    fill(stdscr, '#');
    WINDOW* win = kst_create_window(10, 40, 6, 19);
    kst_mouse_mkregion(1, 1, 1, 5, 3);
    kst_prepare_redraw(win);
    EXPECT_FALSE(kst_find_window(win));
    EXPECT_EQ(kst_mouse_region_count(), 0);
    EXPECT_EQ(mvwinch(stdscr, 0, 1) & A_CHARTEXT, 'B');
    EXPECT_EQ(mvwinch(stdscr, 12, 40) & A_CHARTEXT, ' ');
    EXPECT_EQ(mvwinch(stdscr, 16, 30) & STYLE, static_cast<chtype>(A_NORMAL)); // no shadow left
}

using WindowDeathTest = WindowTest;

// EXPECT_EXIT runs its statement in a child process, so the test itself goes on and the box made
// here is still deleted by TearDown. Row -1 is turned down before newwin is called; the sub-window
// fails in curses because 20 x 50 at 0,0 lies outside its parent.
TEST_F(WindowDeathTest, WindowsThatCannotBeMadeEndTheProgram) {
    EXPECT_EXIT(kst_create_window(10, 40, -1, 3), testing::ExitedWithCode(255),
                "Can't make new window at \\(-1,3\\), size \\(10,40\\)\\.");
    WINDOW* box = kst_create_window(10, 40, 6, 19);
    EXPECT_EXIT(kst_create_subwindow(box, 20, 50, 0, 0), testing::ExitedWithCode(255),
                "Can't make sub-window at \\(0,0\\), size \\(20,50\\)\\.");
}

} // namespace
