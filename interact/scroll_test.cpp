/*
 * Draws the border marks of a scrolled area into a small window and reads back characters,
 * attributes and mouse regions cell by cell. Most tests go through draw(), which uses the first
 * row as the current one and passes different top and bottom attributes; the others call the
 * arrow, help text or colour merging functions directly. Expected positions follow from the
 * fixture's constants, and the mouse origin is set to the window's corner so that regions land on
 * the cells drawn.
 */
#include "interact/keys.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "cli/cli_test_support.h"
#include "cli/kestro.h"
#include "screen/memory_screen_test.h"
#include "screen/screen.h"

namespace {

// Line-drawing characters are ordinary character codes with the alternate-set bit, so the bit has
// to be compared too, or a plain letter could pass for a line.
constexpr chtype GLYPH = A_CHARTEXT | A_ALTCHARSET;

// Draws into a 12 x 41 box on curses in memory and reads the cells back. The colours the
// indicators use get attributes of their own, so that each cell tells who drew it.
class ScrollIndicators : public testing::Test {
  protected:
    // The bar gets rows 2 to 9, 8 cells, and the percentage columns 31 to 34. BOTTOM is one row
    // above the window's last, where the help text goes, so the two don't overwrite each other.
    static constexpr int TOP = 1, BOTTOM = 10, LEFT = 2, RIGHT = 38;

    void SetUp() override {
        ASSERT_TRUE(screen_.started());
        kst_colors[uarrow_color].attr = A_BOLD;
        kst_colors[darrow_color].attr = A_UNDERLINE;
        kst_colors[position_indicator_color].attr = A_DIM;
        kst_colors[border_color].attr = A_BLINK;
        kst_colors[menubox_border_color].attr = A_NORMAL;
        kst_colors[menubox_border2_color].attr = A_INVIS;
        kestro_vars.title = nullptr;
        kestro_vars.hline = nullptr;
        kestro_vars.ascii_lines = false;
        kestro_vars.no_lines = false;
        kestro_state.use_scrollbar = false;
        kst_mouse_clear();
        win_ = newwin(12, 41, 3, 5);
        kst_mouse_origin(getbegx(win_), getbegy(win_));
    }
    // The window has to go here, while screen_ still exists: members are destroyed only after
    // TearDown.
    void TearDown() override {
        delwin(win_);
        kst_mouse_clear();
        kst_mouse_origin(0, 0);
    }

    // mvwinch moves the window's cursor, so reading a cell spoils any later check of the cursor
    // position.
    chtype glyph(int row, int column) { return mvwinch(win_, row, column) & GLYPH; }
    // Drops the alternate-set bit so that a line character compares equal to the bare attribute it
    // was drawn with.
    chtype attrs(int row, int column) {
        return mvwinch(win_, row, column) & A_ATTRIBUTES & ~A_ALTCHARSET;
    }
    std::string text(int row, int column, int count) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += static_cast<char>(mvwinch(win_, row, column + i) & A_CHARTEXT);
        return s;
    }
    // The scroll bar column as a picture: '#' thumb, '|' track, '.' untouched.
    std::string bar() {
        // Read from top to bottom, one character for each of the 8 rows between the borders.
        std::string s;
        for (int row = TOP + 1; row < BOTTOM; ++row) {
            chtype g = glyph(row, RIGHT);
            s += g == (ACS_BLOCK & GLYPH) ? '#' : g == (ACS_VLINE & GLYPH) ? '|' : '.';
        }
        return s;
    }
    void draw(int first, int last, int total) {
        kst_draw_scroll_indicators(win_, first, first, last, total, LEFT, RIGHT, TOP, BOTTOM,
                                   A_STANDOUT, A_NORMAL);
    }

    // The same left + 5 that kst_draw_scroll_indicators passes on as the arrows' column.
    static constexpr int ARROW = LEFT + 5;
    WINDOW* win_ = nullptr;

  private:
    saved_settings saved_;
    memory_screen screen_;
};

TEST_F(ScrollIndicators, FirstPageShowsTheDownArrowAndHalfWay) {
    draw(0, 5, 10);
    EXPECT_EQ(glyph(BOTTOM, ARROW), ACS_DARROW & GLYPH);
    EXPECT_EQ(attrs(BOTTOM, ARROW), A_UNDERLINE);
    EXPECT_EQ(text(BOTTOM, ARROW + 1, 3), "(+)");
    EXPECT_EQ(attrs(BOTTOM, ARROW + 3), A_UNDERLINE);
    // With nothing above, the arrow and its "(-)" give way to four line cells in the top border's
    // attribute, which also wipes an arrow left by an earlier page.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(glyph(TOP, ARROW + i), ACS_HLINE & GLYPH) << i;
        EXPECT_EQ(attrs(TOP, ARROW + i), A_STANDOUT) << i;
    }
    EXPECT_EQ(text(BOTTOM, RIGHT - 7, 3), "50%");
    EXPECT_EQ(attrs(BOTTOM, RIGHT - 7), A_DIM);
    // "50%" takes three of the four cells, and the fourth is filled in the border colour.
    EXPECT_EQ(glyph(BOTTOM, RIGHT - 4), ACS_HLINE & GLYPH);
    EXPECT_EQ(attrs(BOTTOM, RIGHT - 4), A_BLINK);
}

TEST_F(ScrollIndicators, LastPageShowsTheUpArrowAndAHundred) {
    draw(5, 10, 10);
    EXPECT_EQ(glyph(TOP, ARROW), ACS_UARROW & GLYPH);
    EXPECT_EQ(text(TOP, ARROW + 1, 3), "(-)");
    EXPECT_EQ(attrs(TOP, ARROW + 1), A_BOLD);
    EXPECT_EQ(glyph(BOTTOM, ARROW), ACS_HLINE & GLYPH);
    EXPECT_EQ(attrs(BOTTOM, ARROW), A_NORMAL);
    EXPECT_EQ(text(BOTTOM, RIGHT - 7, 4), "100%");
}

// 1 * 100 / 20 gives 5, and 30 of 20 would be 150 but is clamped to 100. In the last case
// everything up to the total is shown, yet a first row of 1 still means more above, so the
// percentage is drawn.
TEST_F(ScrollIndicators, PercentageFillsItsSlotWithTheBorderLine) {
    struct Case {
        int first, last, total;
        const char* shown;
    } cases[] = {
        {0, 1, 20, "5%"},
        {0, 0, 20, "0%"},
        {1, 30, 20, "100%"},
        {1, 1, 1, "100%"},
    };
    for (const Case& c : cases) {
        werase(win_);
        draw(c.first, c.last, c.total);
        int n = static_cast<int>(std::string(c.shown).size());
        EXPECT_EQ(text(BOTTOM, RIGHT - 7, n), c.shown);
        for (int i = n; i < 4; ++i)
            EXPECT_EQ(glyph(BOTTOM, RIGHT - 7 + i), ACS_HLINE & GLYPH);
    }
}

// Without a scroll bar and with nothing above or below, the percentage is skipped and its cells
// stay blank, while the arrow positions still get their lines.
TEST_F(ScrollIndicators, NothingButLinesWhenAllFits) {
    draw(0, 5, 5);
    EXPECT_EQ(text(BOTTOM, RIGHT - 7, 4), "    ");
    EXPECT_EQ(glyph(TOP, ARROW), ACS_HLINE & GLYPH);
    EXPECT_EQ(glyph(BOTTOM, ARROW), ACS_HLINE & GLYPH);
}

// The bar has m = 8 cells. For 10, 15, 20 the thumb size is 6 * 8 / 21, cut to 2; the end is 15 *
// 8 / 20 + 0.5, cut to 6; the beginning is 80 / 21, cut to 3. As 2 is less than 6 - 3, the start
// moves on to 4, leaving cells 4 and 5.
TEST_F(ScrollIndicators, ScrollBarShowsTheThumbOnItsTrack) {
    kestro_state.use_scrollbar = true;
    struct Case {
        int first, last, total;
        const char* picture;
    } cases[] = {
        {0, 5, 20, "##||||||"},      {10, 15, 20, "||||##||"}, {15, 20, 20, "||||||##"},
        {0, 8, 8, "########"},       // everything shown: no track left to see
        {0, 0, 0, "........"},       // an empty list has no bar
        {0, INT_MAX, 1, ".#######"}, // a last row far past the total
        {0, 5, INT_MAX, "||||||||"}, // a total at the top of the range
    };
    for (const Case& c : cases) {
        werase(win_);
        draw(c.first, c.last, c.total);
        EXPECT_EQ(bar(), c.picture) << c.first << " " << c.last << " " << c.total;
    }
    werase(win_);
    draw(0, 5, 20);
    EXPECT_EQ(attrs(TOP + 1, RIGHT), A_DIM | A_REVERSE);
    // The track uses the attributes the window had before drawing, here none, plus reverse.
    EXPECT_EQ(attrs(BOTTOM - 1, RIGHT), A_REVERSE);
}

// The scroll bar setting alone makes the percentage appear, and a total of 0 is taken as 100
// instead of being divided by.
TEST_F(ScrollIndicators, EmptyListWithScrollBarShowsAHundred) {
    kestro_state.use_scrollbar = true;
    draw(0, 0, 0);
    EXPECT_EQ(text(BOTTOM, RIGHT - 7, 4), "100%");
}

TEST_F(ScrollIndicators, ThumbNeverClimbsOntoTheTopBorder) {
    kestro_state.use_scrollbar = true;
    // Current row 5 lies past last row 1: the end comes to 0 and the beginning to 1, so the start
    // would be -1 and one thumb cell would fall on TOP. Raising the start to 0 leaves no cells to
    // draw.
    kst_draw_scroll_indicators(win_, 0, 5, 1, 20, LEFT, RIGHT, TOP, BOTTOM, A_STANDOUT, A_NORMAL);
    EXPECT_EQ(glyph(TOP, RIGHT), ' ');
}

TEST_F(ScrollIndicators, ArrowsAreMouseRegionsThatPage) {
    draw(3, 5, 10);
    int top_row = getbegy(win_) + TOP;
    int bottom_row = getbegy(win_) + BOTTOM;
    int column = getbegx(win_) + ARROW;
    // The region starts one column before the arrow and is 6 wide, so ARROW + 4 is its last
    // column.
    EXPECT_EQ(kst_mouse_key_at(top_row, column - 1), KSTK_MOUSE(KEY_PPAGE));
    EXPECT_EQ(kst_mouse_key_at(top_row, column + 4), KSTK_MOUSE(KEY_PPAGE));
    EXPECT_EQ(kst_mouse_key_at(top_row, column + 5), -1);
    EXPECT_EQ(kst_mouse_key_at(bottom_row, column), KSTK_MOUSE(KEY_NPAGE));
}

TEST_F(ScrollIndicators, LongTitleHidesTheUpArrowButKeepsItsRegion) {
    // These 35 characters centred in 41 columns start at (41 - 35) / 2 = 3, before the arrow's
    // limit of 7 + 5 = 12. "Short" starts at 18 and leaves room. The check applies because the
    // window has no parent and the arrow is on its top line.
    kestro_vars.title = "A title that fills most of the line";
    kst_draw_scroll_arrows_in(win_, true, true, ARROW, 0, BOTTOM, A_STANDOUT, A_NORMAL);
    EXPECT_EQ(glyph(0, ARROW), ' ');
    EXPECT_EQ(glyph(BOTTOM, ARROW), ACS_DARROW & GLYPH);
    EXPECT_EQ(kst_mouse_key_at(getbegy(win_), getbegx(win_) + ARROW), KSTK_MOUSE(KEY_PPAGE));

    kestro_vars.title = "Short";
    kst_draw_scroll_arrows_in(win_, true, true, ARROW, 0, BOTTOM, A_STANDOUT, A_NORMAL);
    EXPECT_EQ(glyph(0, ARROW), ACS_UARROW & GLYPH);
}

TEST_F(ScrollIndicators, AsciiLinesReplaceArrowsAndLines) {
    kestro_vars.ascii_lines = true;
    draw(3, 5, 10);
    EXPECT_EQ(text(TOP, ARROW, 4), "^(-)");
    EXPECT_EQ(text(BOTTOM, ARROW, 4), "v(+)");
    werase(win_);
    draw(0, 10, 10);
    EXPECT_EQ(text(TOP, ARROW, 4), "----");
}

// Without the percentage 39 columns are available, and (39 - 4 - 2) / 2 = 16. With it there are
// 32, and 13 + 4 = 17.
TEST_F(ScrollIndicators, HelpLineIsCentredAndMakesRoomForThePercentage) {
    kestro_vars.hline = "Help";
    kst_draw_hline_text(win_, false);
    EXPECT_EQ(text(11, 16, 6), "[Help]");
    werase(win_);
    kst_draw_hline_text(win_, true);
    EXPECT_EQ(text(11, 17, 6), "[Help]");
}

// The text needs more than its length + 2 of the 39 columns: 36 characters just fit, starting at
// column 0, and 37 do not.
TEST_F(ScrollIndicators, HelpLineTooLongForTheBoxIsLeftOut) {
    std::string fits(41 - 5, 'x');
    kestro_vars.hline = fits.c_str();
    kst_draw_hline_text(win_, false);
    EXPECT_EQ(text(11, 0, 3), "[xx");
    werase(win_);
    std::string too_long(41 - 4, 'x');
    kestro_vars.hline = too_long.c_str();
    kst_draw_hline_text(win_, false);
    EXPECT_EQ(text(11, 0, 41), std::string(41, ' '));
}

TEST_F(ScrollIndicators, CursorAndAttributesSurviveDrawing) {
    kestro_vars.hline = "Help";
    kestro_state.use_scrollbar = true;
    wmove(win_, 4, 6);
    wattrset(win_, A_BOLD);
    draw(3, 5, 10);
    // The cursor is checked without reading any cell first, since glyph() and text() would move
    // it.
    EXPECT_EQ(getcury(win_), 4);
    EXPECT_EQ(getcurx(win_), 6);
    EXPECT_EQ(getattrs(win_), static_cast<int>(A_BOLD));
}

TEST_F(ScrollIndicators, ArrowTakesTheBordersBackgroundInColour) {
    // Pairs can be defined and read only once colours have started.
    ASSERT_EQ(start_color(), OK);
    init_pair(60, COLOR_MAGENTA, COLOR_RED);
    init_pair(61, COLOR_GREEN, COLOR_CYAN);
    kst_colors[uarrow_color].attr = COLOR_PAIR(60);
    kst_draw_scroll_arrows_in(win_, true, false, ARROW, TOP, BOTTOM, COLOR_PAIR(61), A_NORMAL);
    short foreground = 0;
    short background = 0;
    // The merged pair's number is not fixed, so the test looks up its colours: the foreground
    // comes from the arrow's pair 60, the background from the border's pair 61.
    short pair = static_cast<short>(PAIR_NUMBER(mvwinch(win_, TOP, ARROW)));
    ASSERT_EQ(pair_content(pair, &foreground, &background), OK);
    EXPECT_EQ(foreground, COLOR_MAGENTA);
    EXPECT_EQ(background, COLOR_CYAN);
}

TEST_F(ScrollIndicators, MergeKeepsAWhenAPairCannotBeRead) {
    // Before colours start no pair can be read.
    EXPECT_EQ(kst_merge_colors(A_BOLD | COLOR_PAIR(3), COLOR_PAIR(4)), A_BOLD | COLOR_PAIR(3));
}

} // namespace
