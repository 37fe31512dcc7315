/*
 * Checks which key a click on a screen cell turns into, first by asking the region list directly
 * and then by sending clicks through the readers. A test draws regions, picks cells inside and
 * just outside them, and compares the key with 768 + code, plus the row or cell number for a list
 * or grid. DecodeClick adds the way back, from a key to a button, arrow or row. MouseReader queues
 * events in an in-memory curses screen and swaps the key source, which outlives a test and so has
 * to be reset.
 */
#include "interact/keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/cli_test_support.h"
#include "cli/kestro.h"
#include "screen/memory_screen_test.h"
#include "screen/screen.h"

namespace {

// Regions are process-wide: every test starts with none, the base at the screen corner, no code
// offset, and the trace captured in an anonymous file.
class MouseRegions : public testing::Test {
  protected:
    void SetUp() override {
        kst_mouse_clear();
        kst_mouse_origin(0, 0);
        // Setting the offset also traces a "# mouse_setcode 0" line, so it comes before the new
        // trace file is in place; the test that compares the whole trace expects region lines
        // only.
        kst_mouse_code_offset(0);
        kestro_state.trace_output = tmpfile();
    }
    void TearDown() override {
        fclose(kestro_state.trace_output);
        // Must be null before the offset is reset below, which traces and would otherwise write to
        // the closed stream.
        kestro_state.trace_output = nullptr;
        kst_mouse_code_offset(0);
        kst_mouse_origin(0, 0);
        kst_mouse_clear();
    }
    std::string traced() { return stream_text(kestro_state.trace_output); }
};

// The base is given as column, row but a region as y, x. Row 5 + 2 = 7 and column 10 + 3 = 13
// start it, and the key is 768 + 7 = 775. Column 19 and row 9 are the first cells past the ends.
TEST_F(MouseRegions, OrdinaryRegionIsPlacedFromTheBaseWithExclusiveEdges) {
    kst_mouse_origin(10, 5);           // column, row
    kst_mouse_mkregion(2, 3, 2, 6, 7); // rows 7..8, columns 13..18
    struct Case {
        int row, column, key;
    } cases[] = {
        {7, 13, 775}, {8, 18, 775}, {7, 12, -1}, {7, 19, -1}, {6, 13, -1}, {9, 13, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kst_mouse_key_at(c.row, c.column), c.key) << c.row << "," << c.column;
}

TEST_F(MouseRegions, DrawingTheSameCodeAgainMovesItsRegionAndTracesOnlyChanges) {
    kst_mouse_mkregion(20, 4, 1, 8, 0);
    kst_mouse_mkregion(20, 14, 1, 8, 1);
    kst_mouse_mkregion(20, 4, 1, 8, 0); // the same row of buttons again
    kst_mouse_mkregion(20, 14, 1, 8, 1);
    // Code 1 already has a region, so that one is overwritten and the count stays 2. It now covers
    // columns 16 to 23, which makes column 15 a miss.
    kst_mouse_mkregion(20, 16, 1, 8, 1); // the second button moved
    EXPECT_EQ(kst_mouse_region_count(), 2);
    EXPECT_EQ(kst_mouse_key_at(20, 15), -1);
    EXPECT_EQ(kst_mouse_key_at(20, 16), 769);
    // The number before the parentheses is the stored code of the region found, or 0 for a new
    // one: hence "0 (1)" when code 1 is first drawn and "1 (1)" when it moves. The identical
    // redraws trace nothing.
    EXPECT_EQ(traced(), "# mouse_mkregion 20,4 1x8 0 (0)\n"
                        "# mouse_mkregion 20,14 1x8 0 (1)\n"
                        "# mouse_mkregion 20,16 1x8 1 (1)\n");
}

TEST_F(MouseRegions, OrdinaryRegionsWinOverBigOnesAndNewerOverOlder) {
    kst_mouse_mkregion(0, 0, 10, 10, 1);
    kst_mouse_mkregion(2, 2, 2, 2, 2);             // newer, inside the first
    kst_mouse_mkgrid(0, 0, 10, 10, 511, 10, 1, 1); // newest of all, but a list
    EXPECT_EQ(kst_mouse_key_at(2, 2), 770);
    EXPECT_EQ(kst_mouse_key_at(5, 5), 769);
    // Different codes are needed for an overlap, since a second grid with the same code would
    // replace the first.
    kst_mouse_mkgrid(0, 20, 5, 5, 600, 5, 1, 1);
    kst_mouse_mkgrid(0, 20, 5, 5, 700, 5, 1, 1); // two lists overlap: the newer one
    EXPECT_EQ(kst_mouse_key_at(3, 22), 768 + 700 + 3);
}

// The grid is 12 columns wide, so a step of 4 gives 3 cells per row. Column 5 of row 1 is cell 5 /
// 4 + 1 * 3 = 4, and column 11 of row 2 is 2 + 2 * 3 = 8. Mode 1 ignores the column.
TEST_F(MouseRegions, BigRegionsDecodeTheClickedRowOrCell) {
    struct Case {
        int mode, step, row, column, key;
    } cases[] = {
        {1, 1, 3, 7, 768 + 511 + 3},      // one code per row
        {2, 4, 0, 9, 768 + 511 + 2},      // cells of 4 columns in a row
        {0, 4, 1, 5, 768 + 511 + 1 + 3},  // a 3-cells-wide grid, row by row
        {7, 4, 2, 11, 768 + 511 + 2 + 6}, // any other mode is a grid too
        {1, 0, 0, 0, 768 + 511},          // a step below 1 counts as 1
    };
    for (const Case& c : cases) {
        kst_mouse_clear();
        kst_mouse_mkgrid(0, 0, 5, 12, 511, 15, c.step, c.mode);
        EXPECT_EQ(kst_mouse_key_at(c.row, c.column), c.key) << "mode " << c.mode;
    }
}

TEST_F(MouseRegions, GridKeepsItsStepAndCellsAtLeastOne) {
    mouse_region* grid = kst_mouse_mkgrid(1, 2, 3, 4, 511, 0, 0, 1);
    EXPECT_EQ(grid->step, 1);
    EXPECT_EQ(grid->cells, 1);
    EXPECT_EQ(grid->code, -768 - 511);
    EXPECT_EQ(grid->mode, 1);
}

// The offset is added to the stored code, and regions are found again by that code; without it the
// second grid and arrow would move the first ones. For an arrow the key grows by 511. For a list
// it shrinks by 511: the right grid is stored as -768 - 511 + 511 = -768, so its third row gives 2
// + 768.
TEST_F(MouseRegions, CodeOffsetSeparatesTheBuildListsTwoLists) {
    kst_mouse_mkgrid(2, 0, 5, 10, 511, 5, 1, 1);
    kst_mouse_mkregion(1, 2, 1, 6, KEY_PPAGE);
    kst_mouse_code_offset(511);
    kst_mouse_mkgrid(2, 20, 5, 10, 511, 5, 1, 1);
    kst_mouse_mkregion(1, 22, 1, 6, KEY_PPAGE);
    EXPECT_EQ(kst_mouse_key_at(4, 1), 768 + 511 + 2);
    EXPECT_EQ(kst_mouse_key_at(4, 21), 768 + 2);
    EXPECT_EQ(kst_mouse_key_at(1, 2), 768 + 339);
    EXPECT_EQ(kst_mouse_key_at(1, 22), 768 + 511 + 339);
    EXPECT_NE(traced().find("# mouse_setcode 511\n"), std::string::npos);
}

// Each kind of region, as the widgets draw them, decoded back from the key its click gives.
struct ClickCase {
    // Becomes the suffix of the test's name, so it has to be unique within the suite.
    const char* name;
    bool two_lists;
    int code;   // the region's code
    int row;    // the row clicked within a list region; -1 for an ordinary region
    int offset; // the code offset the region is made under
    kst_click_kind kind;
    // For a row, its number counted from 0; for an arrow, the paging key with any right-hand
    // offset taken off; for a button, the code itself.
    int value;
    bool right;
};

class DecodeClick : public MouseRegions, public testing::WithParamInterface<ClickCase> {};

TEST_P(DecodeClick, AClickDecodesToWhatItsRegionStandsFor) {
    const ClickCase& c = GetParam();
    kst_mouse_code_offset(c.offset);
    if (c.row < 0)
        kst_mouse_mkregion(0, 0, 1, 6, c.code);
    else
        kst_mouse_mkgrid(0, 0, 10, 6, c.code, 10, 1, 1);
    // Column 1 lies inside the 6-column region of either kind, and a mode 1 list looks at the row
    // alone.
    const int key = kst_mouse_key_at(c.row < 0 ? 0 : c.row, 1);
    const kst_click click = kst_decode_click(key, c.two_lists);
    EXPECT_EQ(click.kind, c.kind);
    EXPECT_EQ(click.value, c.value);
    EXPECT_EQ(click.right, c.right);
    // The code field keeps the raw distance from 768, so unlike value it still includes the row
    // number or the right-hand offset.
    EXPECT_EQ(click.code, key - KSTK_MOUSE_BASE);
}

INSTANTIATE_TEST_SUITE_P(
    Regions, DecodeClick,
    testing::Values(
        ClickCase{"first_button", false, 0, -1, 0, kst_click_kind::button, 0, false},
        ClickCase{"third_button", false, 2, -1, 0, kst_click_kind::button, 2, false},
        ClickCase{"input_field", false, KST_REGION_FIELD, -1, 0, kst_click_kind::button,
                  KST_REGION_FIELD, false},
        ClickCase{"up_arrow", false, KST_REGION_SCROLL_UP, -1, 0, kst_click_kind::scroll, KEY_PPAGE,
                  false},
        ClickCase{"down_arrow", false, KST_REGION_SCROLL_DOWN, -1, 0, kst_click_kind::scroll,
                  KEY_NPAGE, false},
        ClickCase{"list_first_row", false, KST_REGION_LIST, 0, 0, kst_click_kind::row, 0, false},
        ClickCase{"list_fourth_row", false, KST_REGION_LIST, 3, 0, kst_click_kind::row, 3, false},
        ClickCase{"left_list_arrow", true, KST_REGION_SCROLL_UP, -1, 0, kst_click_kind::scroll,
                  KEY_PPAGE, false},
        ClickCase{"right_list_arrow", true, KST_REGION_SCROLL_DOWN, -1, KST_REGION_RIGHT_OFFSET,
                  kst_click_kind::scroll, KEY_NPAGE, true},
        ClickCase{"two_lists_row", true, KST_REGION_TWO_LISTS, 4, 0, kst_click_kind::row, 4, false},
        ClickCase{"two_lists_button", true, 1, -1, 0, kst_click_kind::button, 1, false}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// The last key, 767, is the boundary: 768 is already a click on code 0.
TEST(DecodeClickKeys, AnOrdinaryKeyIsNoClick) {
    for (int key :
         std::initializer_list<int>{-1, 0, 'a', KEY_DOWN, KSTK_ENTER, KSTK_MOUSE_BASE - 1}) {
        const kst_click click = kst_decode_click(key);
        EXPECT_EQ(click.kind, kst_click_kind::none) << key;
    }
}

TEST_F(MouseRegions, ClearLeavesTheNextWidgetNoRegions) {
    kst_mouse_mkregion(0, 0, 1, 6, 0);
    kst_mouse_mkgrid(1, 0, 5, 10, 511, 5, 1, 1);
    kst_mouse_clear();
    EXPECT_EQ(kst_mouse_region_count(), 0);
    EXPECT_EQ(kst_mouse_key_at(0, 0), -1);
    EXPECT_EQ(kst_mouse_key_at(2, 0), -1);
}

// A negative code sends the lookup to the big-region pass with mode -1 and step 0. The step is
// raised to 1, so the cell is 3 + 1 * 4 = 7 and the key 7 + 800 = 807.
TEST_F(MouseRegions, OrdinaryRegionWithANegativeCodeDoesNotDivideByZero) {
    kst_mouse_mkregion(0, 0, 2, 4, -800);
    EXPECT_GE(kst_mouse_key_at(1, 3), 0);
}

// The readers, over curses in memory: clicks are queued with ungetmouse, plain keys with ungetch,
// and the key source reads them back with wgetch.
class MouseReader : public MouseRegions {
  protected:
    void SetUp() override {
        MouseRegions::SetUp();
        ASSERT_TRUE(screen.started());
        // Curses reports only the events in this mask, so it has to include the button that
        // click() queues.
        mousemask(BUTTON1_PRESSED, nullptr);
        kst_set_mouse_key_source(queued_key);
    }
    void TearDown() override {
        kst_set_mouse_key_source(nullptr);
        MouseRegions::TearDown();
    }
    // Stands in for kst_getc and, like the readers, accepts a null window. KEY_MOUSE is above 255,
    // so a click sets fkey.
    static int queued_key(WINDOW* win, int* fkey) {
        ++reads;
        int key = wgetch(win != nullptr ? win : stdscr);
        *fkey = key > 255 ? 1 : 0;
        return key;
    }
    // ungetmouse queues the event together with a KEY_MOUSE key, which is what wgetch then
    // returns. A failed assertion here leaves only this helper, not the calling test.
    static void click(int row, int column) {
        MEVENT event{};
        event.y = row;
        event.x = column;
        event.bstate = BUTTON1_PRESSED;
        ASSERT_EQ(ungetmouse(&event), OK);
    }
    // Static because the key source is a plain function; it carries over between tests, so a test
    // that checks it zeroes it first.
    static inline int reads = 0;
    memory_screen screen;
};

TEST_F(MouseReader, ClickOnAButtonOrAnArrowBecomesItsRegionKey) {
    kst_mouse_mkregion(20, 4, 1, 8, 0);
    kst_mouse_mkregion(20, 14, 1, 8, 1);
    kst_mouse_mkregion(5, 3, 1, 6, KEY_PPAGE);
    struct Case {
        int row, column, key;
    } cases[] = {{20, 15, 769}, {5, 3, 1107}, {20, 4, 768}};
    for (const Case& c : cases) {
        click(c.row, c.column);
        int fkey = 0;
        EXPECT_EQ(kst_getc_mouse(stdscr, &fkey), c.key);
        // fkey still describes the KEY_MOUSE that was read, although the returned key has been
        // replaced.
        EXPECT_NE(fkey, 0);
    }
}

TEST_F(MouseReader, OrdinaryKeysPassUnchanged) {
    ungetch('a');
    int fkey = 1;
    EXPECT_EQ(kst_getc_mouse(stdscr, &fkey), 'a');
    EXPECT_EQ(fkey, 0);
}

TEST_F(MouseReader, LoopingReaderWaitsOnAfterAMissedClick) {
    kst_mouse_mkregion(0, 0, 1, 6, 3);
    ungetch('x');  // read last: curses hands back pushed keys newest first
    click(10, 10); // outside every region
    reads = 0;
    int fkey = 0;
    EXPECT_EQ(kst_getc_mouse(stdscr, &fkey), 'x');
    EXPECT_EQ(reads, 2);
}

TEST_F(MouseReader, OnceReaderHandsBackKeyMouseAfterAMissedClick) {
    ungetch('x');
    click(10, 10);
    int fkey = 0;
    // The missed click uses up one read, leaving 'x' queued for the next call.
    EXPECT_EQ(kst_getc_mouse_once(stdscr, &fkey), KEY_MOUSE);
    EXPECT_EQ(kst_getc_mouse_once(stdscr, &fkey), 'x');
}

// With no event queued getmouse fails, which counts as a miss. The looping reader would go on to
// read again with nothing waiting.
TEST_F(MouseReader, MouseKeyWithoutAnEventIsAMiss) {
    ungetch(KEY_MOUSE);
    int fkey = 0;
    EXPECT_EQ(kst_getc_mouse_once(stdscr, &fkey), KEY_MOUSE);
}

TEST_F(MouseReader, ClickIsTracedAbsoluteAndRelativeToTheWindow) {
    WINDOW* win = newwin(5, 10, 2, 3);
    // Matches the window's corner, column 3 and row 2, so the region at 3,7 covers screen row 5,
    // columns 10 and 11.
    kst_mouse_origin(3, 2);
    kst_mouse_mkregion(3, 7, 1, 2, 4);
    click(5, 10);
    int fkey = 0;
    EXPECT_EQ(kst_getc_mouse(win, &fkey), 772);
    EXPECT_NE(traced().find("# mouse-click abs 5,10 (rel 3,7)\n"), std::string::npos);
    click(5, 10);
    EXPECT_EQ(kst_getc_mouse(nullptr, &fkey), 772); // no window: relative to -1,-1
    EXPECT_NE(traced().find("# mouse-click abs 5,10 (rel 6,11)\n"), std::string::npos);
    delwin(win);
}

} // namespace
