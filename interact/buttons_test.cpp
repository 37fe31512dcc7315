/*
 * Checks the button rows from the settings to the screen: the labels a row holds, the code an
 * index decodes to, movement between buttons, hot keys, measuring and drawing. The settings are
 * globals, so a table-driven test applies a case's options first, then builds or decodes. That
 * order matters, because building a row can itself change a setting that decoding reads. Drawing
 * tests run on a curses screen in memory and read the cells back, as characters or as one letter
 * per colour. Expected pictures and columns follow from the cell width and spacing arithmetic, so
 * a change there moves many of them at once.
 */
#include "interact/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "cli/kestro.h"
#include "screen/memory_screen_test.h"
#include "screen/screen.h"

namespace {

// Copies the labels up to the terminating null, so that a comparison is by content and not by
// pointer. A null list gives an empty vector.
std::vector<std::string> texts(const char** labels) {
    std::vector<std::string> result;
    for (int i = 0; labels != nullptr && labels[i] != nullptr; ++i)
        result.emplace_back(labels[i]);
    return result;
}

// The settings a button row depends on; labels left null keep their defaults.
struct button_options {
    bool no_ok = false;
    bool no_cancel = false;
    bool extra = false;
    bool help = false;
    const char* ok = nullptr;
    const char* extra_label = nullptr;
    const char* cancel = nullptr;
    const char* help_label = nullptr;
    const char* exit = nullptr;
    const char* yes = nullptr;
    const char* no = nullptr;
    // A negative value makes kst_default_button skip its search and answer index 0.
    int default_button = -1;
};

// Assigns all twelve fields, defaults included, so that nothing carries over from the case before.
// This also undoes keep_one_button, which clears no_ok while a row is built. The label pointers
// are stored as they are, so the strings must outlive their use; the cases pass literals.
void apply(const button_options& o) {
    kestro_vars.no_ok = o.no_ok;
    kestro_vars.no_cancel = o.no_cancel;
    kestro_vars.extra_button = o.extra;
    kestro_vars.help_button = o.help;
    kestro_vars.ok_label = o.ok;
    kestro_vars.extra_label = o.extra_label;
    kestro_vars.cancel_label = o.cancel;
    kestro_vars.help_label = o.help_label;
    kestro_vars.exit_label = o.exit;
    kestro_vars.yes_label = o.yes;
    kestro_vars.no_label = o.no;
    kestro_vars.default_button = o.default_button;
}

class ButtonsTest : public testing::Test {
  protected:
    void SetUp() override { reset_records(); }

  private:
    // As a member it is constructed before SetUp and destroyed after TearDown, so its lifetime
    // spans every settings change a test makes.
    saved_settings saved;
};

// Curses drawing into memory: a screen on /dev/null, whose cells are read back with mvwinch.
class ButtonsScreenTest : public ButtonsTest {
  protected:
    void SetUp() override {
        ButtonsTest::SetUp();
        // One distinct attribute per button colour, so that each cell tells which one drew it.
        kst_colors[button_active_color].attr = A_REVERSE;
        kst_colors[button_inactive_color].attr = A_BOLD;
        kst_colors[button_label_active_color].attr = A_UNDERLINE;
        kst_colors[button_label_inactive_color].attr = A_DIM;
        kst_colors[button_key_active_color].attr = A_BLINK;
        kst_colors[button_key_inactive_color].attr = A_STANDOUT;
        // A fatal failure in SetUp keeps the test body from running, so no test draws without a
        // screen.
        ASSERT_TRUE(screen.started());
        // Some tests compare the exact number of regions, so they must start from none.
        kst_mouse_clear();
        // The mouse test expects KSTK_MOUSE(i) for button i, which holds only with no offset in
        // force.
        kst_mouse_code_offset(0);
    }
    // Runs before the members are destroyed, so the windows go while the screen object still
    // exists. The origin is reset because kst_draw_buttons moves it to the corner of the window it
    // drew in.
    void TearDown() override {
        kst_mouse_clear();
        kst_mouse_origin(0, 0);
        for (WINDOW* win : windows)
            delwin(win);
    }

    // The fixture keeps the window and deletes it in TearDown; a test must not delete it as well.
    WINDOW* window(int rows, int cols, int top = 0, int left = 0) {
        WINDOW* win = newwin(rows, cols, top, left);
        windows.push_back(win);
        return win;
    }

    // Reads the characters of a whole row with the attributes masked off. mvwinch moves the
    // window's cursor, so a test that checks the cursor must do so before calling this.
    static std::string row_text(WINDOW* win, int row) {
        std::string text;
        for (int col = 0; col < getmaxx(win); ++col)
            text += static_cast<char>(mvwinch(win, row, col) & A_CHARTEXT);
        return text;
    }

    // One letter per cell naming the colour that drew it: B/L/K the active bracket, label and
    // key colours, b/l/k the inactive ones, '.' a cell no button colour touched.
    static std::string row_colors(WINDOW* win, int row, int from, int to) {
        struct named {
            chtype attr;
            char letter;
        };
        const named names[] = {{A_REVERSE, 'B'}, {A_UNDERLINE, 'L'}, {A_BLINK, 'K'},
                               {A_BOLD, 'b'},    {A_DIM, 'l'},       {A_STANDOUT, 'k'}};
        std::string text;
        for (int col = from; col < to; ++col) {
            // The attributes are compared as a whole, so a cell must carry exactly one of the six
            // to get its letter. A mixture, or one not in the table, shows as '?' and fails the
            // comparison visibly.
            chtype attr = mvwinch(win, row, col) & A_ATTRIBUTES;
            char letter = attr == A_NORMAL ? '.' : '?';
            for (const named& n : names)
                if (attr == n.attr) letter = n.letter;
            text += letter;
        }
        return text;
    }

    memory_screen screen;
    std::vector<WINDOW*> windows;
};

enum class row_kind { ok_cancel, ok_only, exit, yes_no };
// Chosen apart from the row kind because the OK-only and exit rows have no Cancel button: their
// indices agree with the codes only when decoding treats Cancel as switched off.
enum class decoder { ok, ok_no_cancel, yes_no };

// The result points into an array shared by all rows of that kind, so the next build of the same
// kind overwrites it. Building may also turn no_ok off in the settings.
const char** build(row_kind kind) {
    switch (kind) {
    case row_kind::ok_cancel:
        return kst_labels_ok_cancel();
    case row_kind::ok_only:
        return kst_labels_ok_only();
    case row_kind::exit:
        return kst_labels_exit();
    case row_kind::yes_no:
        return kst_labels_yes_no();
    }
    return nullptr;
}

// Works from the current settings and not from the labels, so it must follow build. With --no-ok
// and --no-cancel, build puts OK back and clears no_ok; index 0 then gives 0, where decoding first
// would give -1.
int decode(decoder how, int index) {
    switch (how) {
    case decoder::ok:
        return kst_ok_buttoncode(index);
    case decoder::ok_no_cancel:
        return kst_ok_buttoncode_no_cancel(index);
    case decoder::yes_no:
        return kst_yes_no_code(index);
    }
    return -1;
}

// What keep_one_button traces when a row would come out empty. The exit row without Extra puts its
// EXIT label back by itself and traces nothing, so its --no-ok case expects an empty trace.
const char* const IGNORE_NO_OK = "# ignore --nook, since at least one button is needed\n";

// Each row of buttons as the widgets get it: its labels, the row drawn centred in 40 columns,
// the code of every index (and of the index after the last), and what building it traced.
TEST_F(ButtonsScreenTest, LabelListsFollowTheOptions) {
    // The first case shows how a picture comes about: the widest label has 6 columns, so two
    // buttons with brackets take 16 of 40. The 24 free columns give a gap of 24 / 5 = 4 and a
    // margin of 8, and OK gets two blanks on either side.
    struct Case {
        row_kind kind;
        button_options options;
        decoder how;
        std::vector<std::string> labels;
        const char* row;
        // One entry longer than the labels: the last -1 shows that decoding stops where the row
        // does.
        std::vector<int> codes;
        const char* trace;
    };
    // clang-format off
    const Case cases[] = {
        {row_kind::ok_cancel, {}, decoder::ok, {"OK", "Cancel"},
         "        <  OK  >    <Cancel>            ", {0, 1, -1}, ""},
        {row_kind::ok_cancel, {.extra = true, .help = true}, decoder::ok,
         {"OK", "Extra", "Cancel", "Help"},
         "  <  OK  > <Extra > <Cancel> < Help >   ", {0, 3, 1, 2, -1}, ""},
        {row_kind::ok_cancel, {.no_ok = true, .extra = true}, decoder::ok, {"Extra", "Cancel"},
         "        <Extra >    <Cancel>            ", {3, 1, -1}, ""},
        {row_kind::ok_cancel, {.no_ok = true, .no_cancel = true}, decoder::ok, {"OK"},
         "                <  OK  >                ", {0, -1}, IGNORE_NO_OK},
        {row_kind::ok_cancel, {.no_cancel = true, .help = true}, decoder::ok, {"OK", "Help"},
         "        <  OK  >    < Help >            ", {0, 2, -1}, ""},
        {row_kind::ok_cancel, {.ok = "Go", .cancel = "Stop"}, decoder::ok, {"Go", "Stop"},
         "        <  Go  >    < Stop >            ", {0, 1, -1}, ""},
        {row_kind::ok_only, {}, decoder::ok_no_cancel, {"OK"},
         "                <  OK  >                ", {0, -1}, ""},
        {row_kind::ok_only, {.extra = true, .help = true, .extra_label = "More"},
         decoder::ok_no_cancel, {"OK", "More", "Help"},
         "    <  OK  >  < More >  < Help >        ", {0, 3, 2, -1}, ""},
        {row_kind::ok_only, {.no_ok = true}, decoder::ok_no_cancel, {"OK"},
         "                <  OK  >                ", {0, -1}, IGNORE_NO_OK},
        {row_kind::exit, {}, decoder::ok_no_cancel, {"EXIT"},
         "                < EXIT >                ", {0, -1}, ""},
        {row_kind::exit, {.help = true, .exit = "Done"}, decoder::ok_no_cancel, {"Done", "Help"},
         "        < Done >    < Help >            ", {0, 2, -1}, ""},
        {row_kind::exit, {.extra = true}, decoder::ok_no_cancel, {"OK", "Extra"},
         "          < OK  >     <Extra>           ", {0, 3, -1}, ""},
        {row_kind::exit, {.no_ok = true, .help = true}, decoder::ok_no_cancel, {"Help"},
         "                < Help >                ", {2, -1}, ""},
        // Nothing decodes here; the text viewer ends with OK for --no-ok itself.
        {row_kind::exit, {.no_ok = true}, decoder::ok_no_cancel, {"EXIT"},
         "                < EXIT >                ", {-1, -1}, ""},
        {row_kind::yes_no, {}, decoder::yes_no, {"Yes", "No"},
         "          < Yes >     < No  >           ", {0, 1, -1}, ""},
        {row_kind::yes_no, {.help = true}, decoder::yes_no, {"Yes", "No", "Help"},
         "    < Yes  >  <  No  >  < Help >        ", {0, 1, 2, -1}, ""},
        {row_kind::yes_no, {.extra = true, .extra_label = "Back"}, decoder::yes_no,
         {"Yes", "Back", "No"}, "    < Yes  >  < Back >  <  No  >        ", {0, 3, 1, -1}, ""},
        {row_kind::yes_no, {.yes = "Sure", .no = "Nope"}, decoder::yes_no, {"Sure", "Nope"},
         "        < Sure >    < Nope >            ", {0, 1, -1}, ""},
    };
    // clang-format on
    WINDOW* win = window(3, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        apply(c.options);
        captured_stream trace;
        // Tracing is on just for the build, since decoding would add a line of its own for most
        // indices.
        kestro_state.trace_output = trace.get();
        const char** labels = build(c.kind);
        kestro_state.trace_output = nullptr;
        EXPECT_EQ(trace.text(), c.trace);
        EXPECT_EQ(texts(labels), c.labels);
        EXPECT_EQ(kst_count_buttons(labels), static_cast<int>(c.labels.size()));
        // The window is reused, and a row with fewer buttons would leave parts of the last one
        // standing.
        werase(win);
        kst_draw_buttons(win, 1, 0, labels, 0, false, 40);
        EXPECT_EQ(row_text(win, 1), c.row);
        std::vector<int> codes;
        // Runs one index past the last label, to match the extra entry in codes.
        for (int i = 0; i <= static_cast<int>(c.labels.size()); ++i)
            codes.push_back(decode(c.how, i));
        EXPECT_EQ(codes, c.codes);
    }
}

// With Extra on, index 1 is the first position after OK and decodes to 3. Index 7 matches no
// position, stays -1 and is traced all the same.
TEST_F(ButtonsTest, ButtonCodesAreTraced) {
    captured_stream trace;
    kestro_state.trace_output = trace.get();
    kestro_vars.extra_button = true;
    kst_ok_buttoncode(1);
    kst_ok_buttoncode(7);
    kestro_state.trace_output = nullptr;
    EXPECT_EQ(trace.text(), "# kst_ok_buttoncode(1) = 3:EXTRA\n"
                            "# kst_ok_buttoncode(7) = -1:ERROR\n");
}

// An index of 0 or below means OK while OK is shown. Under --no-ok the positions count from 0, so
// -1 matches none of them.
TEST_F(ButtonsTest, NegativeIndicesDecodeAsOkOnlyWhenOkIsShown) {
    EXPECT_EQ(kst_ok_buttoncode(-1), KST_OK);
    kestro_vars.no_ok = true;
    EXPECT_EQ(kst_ok_buttoncode(-1), -1);
    // Without an Extra button the yes/no decoder switches on the exact index, so a negative one is
    // -1 whatever no_ok says.
    EXPECT_EQ(kst_yes_no_code(-1), -1);
}

// With Extra on, the exit row borrows the OK row with no_cancel forced on, and
// kst_ok_buttoncode_no_cancel forces it too. Both must put the snapshot back, or a later row would
// lose its Cancel button.
TEST_F(ButtonsTest, ExitRowLeavesTheSettingsAsTheyWere) {
    kestro_vars.extra_button = true;
    kestro_vars.no_ok = true;
    kst_labels_exit();
    EXPECT_FALSE(kestro_vars.no_cancel);
    EXPECT_TRUE(kestro_vars.no_ok);
    kst_ok_buttoncode_no_cancel(1);
    EXPECT_FALSE(kestro_vars.no_cancel);
}

// The search decodes indices from 0 until the wanted code turns up or a negative code ends the
// row. Under --no-ok with Extra, index 0 is Extra and index 1 Cancel, so a Cancel default gives 1.
// A code whose button is not shown falls back to 0.
TEST_F(ButtonsTest, DefaultButtonIsTheIndexOfTheChosenCode) {
    struct Case {
        button_options options;
        int index;
    };
    const Case cases[] = {
        {{}, 0},
        {{.default_button = KST_CANCEL}, 1},
        {{.no_cancel = true, .default_button = KST_CANCEL}, 0},
        {{.extra = true, .default_button = KST_EXTRA}, 1},
        {{.extra = true, .help = true, .default_button = KST_HELP}, 3},
        {{.default_button = KST_HELP}, 0},
        {{.no_ok = true, .extra = true, .default_button = KST_CANCEL}, 1},
        {{.no_ok = true, .default_button = KST_OK}, 0},
        {{.no_ok = true, .help = true, .default_button = KST_HELP}, 1},
    };
    for (const Case& c : cases) {
        apply(c.options);
        EXPECT_EQ(kst_default_button(), c.index) << "default " << c.options.default_button;
    }
}

// The trace shows the search stopping at the match: index 2 is not decoded.
TEST_F(ButtonsTest, DefaultButtonIsTraced) {
    kestro_vars.default_button = KST_CANCEL;
    captured_stream trace;
    kestro_state.trace_output = trace.get();
    kst_default_button();
    kestro_state.trace_output = nullptr;
    EXPECT_EQ(trace.text(), "# kst_ok_buttoncode(0) = 0:OK\n"
                            "# kst_ok_buttoncode(1) = 1:CANCEL\n"
                            "# kst_default_button() = 1\n");
}

TEST_F(ButtonsTest, MovingBetweenButtons) {
    struct Case {
        button_options options;
        // How many focus places lie before the buttons, numbered from -1 downwards. With 2,
        // stepping back from -1 gives -2; with 1, it wraps to the last button.
        int visit_columns;
        const char* what;
        int from;
        // The focus functions take no such value; their cases leave it 0 and it appears just in
        // the failure message.
        int limit; // the wrap value, or the lowest index
        int to;
    };
    const Case cases[] = {
        {{}, 0, "after", -1, 0, 0},
        {{}, 0, "after", -3, 0, -2},
        {{}, 0, "after", 0, 0, 1},
        {{}, 0, "after", 1, 0, 0},
        {{}, 0, "after", 1, -1, -1},
        {{.extra = true, .help = true}, 0, "after", 2, 0, 3},
        {{}, 0, "before", 1, 0, 0},
        {{}, 0, "before", 0, 0, 1},
        {{}, 0, "before", 0, -1, -1},
        {{.extra = true, .help = true}, 0, "before", 0, 0, 3},
        {{.no_cancel = true}, 0, "before", 0, 0, 0},
        {{}, 0, "focus after", 0, 0, 1},
        {{}, 0, "focus after", 1, 0, 0},
        {{}, 1, "focus after", 1, 0, -1},
        {{}, 0, "focus after", -3, 0, 0},
        {{}, 0, "focus before", 1, 0, 0},
        {{}, 0, "focus before", 0, 0, 1},
        {{}, 1, "focus before", 0, 0, -1},
        {{}, 1, "focus before", -1, 0, 1},
        {{}, 2, "focus before", -1, 0, -2},
    };
    for (const Case& c : cases) {
        apply(c.options);
        kestro_state.visit_columns = c.visit_columns;
        // The index functions ask the decoder and the focus functions count labels, so the row is
        // built from the same settings for the two to agree.
        const char** labels = kst_labels_ok_cancel();
        const std::string what = c.what;
        int to = what == "after"         ? kst_button_index_after(c.from, c.limit)
                 : what == "before"      ? kst_button_index_before(c.from, c.limit)
                 : what == "focus after" ? kst_focus_after(labels, c.from)
                                         : kst_focus_before(labels, c.from);
        EXPECT_EQ(to, c.to) << what << " " << c.from << " (" << c.limit << ", visit "
                            << c.visit_columns << ")";
    }
}

// Labels are served in order and a letter goes to the first that claims it. After Cancel takes C,
// Close has no other capital and gets 0, while CLose moves on to L. The high-byte case depends on
// the locale not counting those bytes as capitals.
TEST_F(ButtonsTest, HotKeysAreTheFirstCapitalNotTakenBefore) {
    struct Case {
        std::vector<const char*> labels;
        std::vector<int> keys;
    };
    // clang-format off
    const Case cases[] = {
        {{"Yes", "No"}, {'Y', 'N'}},
        {{"OK", "Extra", "Cancel", "Help"}, {'O', 'E', 'C', 'H'}},
        {{"Cancel", "Close"}, {'C', 0}},
        {{"Cancel", "CLose"}, {'C', 'L'}},
        {{"ok", "go on"}, {0, 0}},
        {{"my Yes", "yes"}, {'Y', 0}},
        {{"\xc9t\xe9", "Zu"}, {0, 'Z'}},
        {{}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::vector<const char*> labels = c.labels;
        // The row functions find the end of a list by its null entry, so it has to be added to the
        // copy.
        labels.push_back(nullptr);
        EXPECT_EQ(kst_button_hotkeys(labels.data()), c.keys) << c.labels.size() << " labels";
    }
    EXPECT_TRUE(kst_button_hotkeys(nullptr).empty());
}

// Unlike the hot keys, this looks at one text alone and reports a missing capital as -1, not 0.
// Null reads as an empty text.
TEST_F(ButtonsTest, FirstCapital) {
    EXPECT_EQ(kst_first_capital("Cancel"), 'C');
    EXPECT_EQ(kst_first_capital("go Back"), 'B');
    EXPECT_EQ(kst_first_capital("none"), -1);
    EXPECT_EQ(kst_first_capital(""), -1);
    EXPECT_EQ(kst_first_capital(nullptr), -1);
}

// The widest label decides the cell: Yes has 3 columns, an odd width, so it grows to 5, while
// Cancel has 6 and stays. In "Tab\tx" the tab reaches column 8 and x makes 9. A control byte
// counts as its two-column printable form. In a vertical row the cell is 5 and the total is the
// number of rows.
TEST_F(ButtonsTest, CellWidthRoundsShortLabelsUp) {
    struct Case {
        std::vector<const char*> labels;
        bool vertical;
        int cell;
        int total;
    };
    const Case cases[] = {
        {{"Yes", "No"}, false, 5, 10},
        {{"OK", "Cancel"}, false, 6, 12},
        {{"Go"}, false, 6, 6},
        {{"A"}, false, 5, 5},
        {{"Abcdefg", "OK"}, false, 7, 14},
        {{"Tab\tx"}, false, 9, 9},
        {{"^\x01"}, false, 5, 5},
        {{}, false, 6, 0},
        {{"OK", "Cancel", "Help"}, true, 5, 3},
    };
    for (const Case& c : cases) {
        std::vector<const char*> labels = c.labels;
        labels.push_back(nullptr);
        // A start value that no case expects, so a total left unwritten shows up.
        int total = -1;
        EXPECT_EQ(kst_button_cell_width(labels.data(), c.vertical, &total), c.cell)
            << c.labels.size() << " labels";
        EXPECT_EQ(total, c.total);
    }
}

TEST_F(ButtonsTest, SpacingCentresTheRow) {
    struct Case {
        int count, cell, available;
        // The step runs from one opening bracket to the next: cell, two brackets and gap, so 6 + 2
        // + 4 = 12 in the first case.
        int margin, gap, step;
        // Turns on the free space alone, because the gap is raised to at least 1 even when the
        // buttons do not fit. At 15 columns the space is -1 and the row fails; at 16 it is 0 and
        // fits.
        bool fits;
    };
    // clang-format off
    const Case cases[] = {
        {2, 6, 40, 8, 4, 12, true},   // free 24: the gap is a fifth of it
        {1, 6, 20, 6, 3, 11, true},
        {2, 6, 20, 1, 1, 9, true},    // free 4: too little for n + 3 gaps
        {2, 6, 16, 1, 1, 9, true},    // exactly the buttons
        {2, 6, 15, 1, 1, 9, false},
        {4, 6, 40, 2, 1, 9, true},
        {0, 6, 10, 6, 3, 11, true},   // an empty row divides by nothing
    };
    // clang-format on
    for (const Case& c : cases) {
        kst_button_layout layout = kst_button_spacing(c.count, c.cell, c.available);
        SCOPED_TRACE(testing::Message() << c.count << "x" << c.cell << " in " << c.available);
        EXPECT_EQ(layout.margin, c.margin);
        EXPECT_EQ(layout.gap, c.gap);
        EXPECT_EQ(layout.step, c.step);
        EXPECT_EQ(layout.fits, c.fits);
    }
}

// OK and Cancel first fit at 16 columns, and 4 more are added, which gives 20. A width that is
// already larger is kept.
TEST_F(ButtonsScreenTest, WideningMakesRoomForTheRowUpToTheScreen) {
    const char* ok_cancel[] = {"OK", "Cancel", nullptr};
    int width = 10;
    kst_widen_for_buttons(ok_cancel, &width);
    EXPECT_EQ(width, 20);
    width = 30;
    kst_widen_for_buttons(ok_cancel, &width);
    EXPECT_EQ(width, 30);

    // A label as wide as the screen would need 6 columns more than there are, so the result is cut
    // to COLS.
    const std::string wide(static_cast<size_t>(COLS), 'x');
    const char* wide_row[] = {wide.c_str(), nullptr};
    width = 10;
    kst_widen_for_buttons(wide_row, &width);
    EXPECT_EQ(width, COLS);

    // An empty row asks for no room, so the width stays even though it is tiny.
    const char* empty[] = {nullptr};
    width = 3;
    kst_widen_for_buttons(empty, &width);
    EXPECT_EQ(width, 3);
}

// In "BLLKLLLB" the padding has the label colour and only the O has the key colour. An index of 5
// matches no button, and unlike -1 it does not make the first one look active.
TEST_F(ButtonsScreenTest, ColourPicturesOfTheDrawnRow) {
    struct Case {
        std::vector<const char*> labels;
        int selected;
        bool plain;
        const char* chars;
        const char* colors;
    };
    const Case cases[] = {
        {{"OK", "Cancel"}, 0, false, "<  OK  >    <Cancel>", "BLLKLLLB....bklllllb"},
        {{"OK", "Cancel"}, 1, false, "<  OK  >    <Cancel>", "bllklllb....BKLLLLLB"},
        // No button is selected: the first one still looks chosen.
        {{"OK", "Cancel"}, -1, false, "<  OK  >    <Cancel>", "BLLKLLLB....bklllllb"},
        {{"OK", "Cancel"}, 5, false, "<  OK  >    <Cancel>", "bllklllb....bklllllb"},
        {{"OK", "Cancel"}, 1, true, "<  OK  >    <Cancel>", "bllllllb....BLLLLLLB"},
        // The key colour marks only the first occurrence of the hot key.
        {{"NoNo", "Cancel"}, 0, false, "< NoNo >    <Cancel>", "BLKLLLLB....bklllllb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.labels[0] << " selected " << c.selected);
        // Plain buttons treat the key letter as already marked, so no cell gets a key colour.
        kestro_state.plain_buttons = c.plain;
        std::vector<const char*> labels = c.labels;
        labels.push_back(nullptr);
        WINDOW* win = window(3, 40);
        kst_draw_buttons(win, 1, 0, labels.data(), c.selected, false, 40);
        // Cancel sets a cell of 6 in these cases, so the row starts at margin 8 and covers 8 + 4 +
        // 8 = 20 columns.
        EXPECT_EQ(row_text(win, 1).substr(8, 20), c.chars);
        EXPECT_EQ(row_colors(win, 1, 8, 28), std::string(c.colors));
    }
}

// The leading blank makes the second label 7 columns wide, so the buttons start at columns 8 and
// 21. For OK the cursor lands on 8 + 1 + 2 = 11; for Cancel on 21 + 1 + 1 = 23.
TEST_F(ButtonsScreenTest, CursorRestsOnTheSelectedLabel) {
    const char* labels[] = {"OK", " Cancel", nullptr};
    WINDOW* win = window(3, 40);
    struct Case {
        int selected;
        bool cursor_off;
        int col;
    };
    const Case cases[] = {
        {0, false, 11}, // the O after "<  "
        {1, false, 23}, // past the label's own leading blank
        {1, true, 30},  // after the closing bracket
        {-1, false, 3}, // unselected: where it was
    };
    for (const Case& c : cases) {
        kestro_vars.cursor_off_label = c.cursor_off;
        wattrset(win, A_NORMAL);
        // A place off the button row, so the unselected case can show that drawing returns the
        // cursor to where it found it.
        wmove(win, 0, 3);
        kst_draw_buttons(win, 1, 0, labels, c.selected, false, 40);
        EXPECT_EQ(getcury(win), c.selected < 0 ? 0 : 1) << "selected " << c.selected;
        EXPECT_EQ(getcurx(win), c.col) << "selected " << c.selected;
        EXPECT_EQ(getattrs(win), A_NORMAL);
    }
}

// The window starts at row 3, column 10, so button row 3 is screen row 6 and OK's bracket at
// column 8 is screen column 18. The region covers the six cells between the brackets, 19 to 24,
// padding included.
TEST_F(ButtonsScreenTest, EachButtonGetsAMouseRegionOverItsLabel) {
    const char* labels[] = {"OK", "Cancel", nullptr};
    WINDOW* win = window(5, 40, 3, 10); // regions are in screen coordinates
    kst_draw_buttons(win, 3, 0, labels, 0, false, 40);
    EXPECT_EQ(kst_mouse_region_count(), 2);
    EXPECT_EQ(kst_mouse_key_at(6, 18), -1); // OK's opening bracket
    EXPECT_EQ(kst_mouse_key_at(6, 19), KSTK_MOUSE(0));
    EXPECT_EQ(kst_mouse_key_at(6, 24), KSTK_MOUSE(0));
    EXPECT_EQ(kst_mouse_key_at(6, 25), -1);
    EXPECT_EQ(kst_mouse_key_at(6, 31), KSTK_MOUSE(1));
    EXPECT_EQ(kst_mouse_key_at(6, 36), KSTK_MOUSE(1));
    EXPECT_EQ(kst_mouse_key_at(5, 31), -1);
    // Drawing again must not pile up regions: the count stays at two.
    kst_draw_buttons(win, 3, 0, labels, 1, false, 40);
    EXPECT_EQ(kst_mouse_region_count(), 2);
}

// Three buttons need 24 columns, so the gap and margin drop to 1 and the buttons would start at 1,
// 10 and 19. Cancel starts inside the limit of 12 and is cut after its C, but keeps its region;
// Help is skipped.
TEST_F(ButtonsScreenTest, RowIsCutAtTheLimitAndNeverWraps) {
    const char* labels[] = {"OK", "Cancel", "Help", nullptr};
    WINDOW* win = window(3, 12);
    kst_draw_buttons(win, 1, 0, labels, 2, false, 12);
    EXPECT_EQ(row_text(win, 1), " <  OK  > <C");
    EXPECT_EQ(row_text(win, 2), "            ");
    EXPECT_EQ(kst_mouse_region_count(), 2); // Help starts beyond the limit
}

// Each of these bytes is drawn as the two cells ~A, so the label measures 10 columns and starts at
// column 15. The third byte reaches the edge after its first cell, and its second cell must not
// appear on the next row.
TEST_F(ButtonsScreenTest, HighBytesAtTheEdgeNeverWrap) {
    const char* labels[] = {"OK", "\x81\x81\x81\x81\x81", nullptr};
    WINDOW* win = window(3, 20);
    kst_draw_buttons(win, 1, 0, labels, 0, false, 20);
    EXPECT_EQ(row_text(win, 1), " <    OK    > <~A~A~");
    EXPECT_EQ(row_text(win, 2), std::string(20, ' '));
}

// For a vertical row the limit counts window rows and the first button goes one row below y. The
// cursor ends on the N, at column 2 + 1 + 1 = 4; it is checked first because row_text moves it.
TEST_F(ButtonsScreenTest, VerticalRowStartsBelowTheGivenRow) {
    const char* labels[] = {"Yes", "No", nullptr};
    WINDOW* win = window(6, 20);
    kst_draw_buttons(win, 0, 2, labels, 1, true, 6);
    EXPECT_EQ(getcury(win), 2);
    EXPECT_EQ(getcurx(win), 4);
    EXPECT_EQ(row_text(win, 0), "                    ");
    EXPECT_EQ(row_text(win, 1), "  < Yes >           ");
    EXPECT_EQ(row_text(win, 2), "  < No  >           ");
}

// Tabs count from the label's start, not the window's edge. A stands at column 7, so B comes at
// 15, where a tab written by curses would put it at 16. The newline is drawn as ^J, since a real
// one would leave the row.
TEST_F(ButtonsScreenTest, ControlCharactersAndTabsKeepTheirMeasuredWidth) {
    const char* labels[] = {"A\tB", "x\ny", nullptr};
    WINDOW* win = window(3, 40);
    kst_draw_buttons(win, 1, 0, labels, 0, false, 40);
    EXPECT_EQ(row_text(win, 1), "      <A       B>   <  x^Jy   >         ");
    EXPECT_EQ(row_text(win, 2), std::string(40, ' '));
}

// The hot key is matched against what was typed, whatever a binding turned it into, and a match
// leaves no last key for --last-key to report.
TEST_F(ButtonsScreenTest, TypedHotKeySelectsItsButton) {
    struct Case {
        std::vector<const char*> labels;
        bool plain;
        int typed;
        int button;
        int last_key_after;
    };
    const Case cases[] = {
        {{"Yes", "No"}, false, 'y', 0, -1},
        {{"Yes", "No"}, false, 'Y', 0, -1},
        {{"Yes", "No"}, false, 'n', 1, -1},
        {{"Yes", "No"}, true, 'N', 1, -1}, // plain buttons still match
        {{"Yes", "No"}, false, 'x', -2, 'x'},
        {{"Yes", "No"}, false, KEY_DOWN, -2, KEY_DOWN},
        {{"Cancel", "Close"}, false, 'c', 0, -1},
        {{"ok", "No"}, false, 0, -2, 0}, // a label without a hot key matches nothing
        {{"Yes", "Back", "No"}, false, 'b', 1, -1},
    };
    // The input loop reads only from windows of the window list.
    WINDOW* win = kst_create_window(3, 40, 0, 0);
    keypad(win, TRUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "typed " << c.typed);
        kestro_state.plain_buttons = c.plain;
        std::vector<const char*> labels = c.labels;
        labels.push_back(nullptr);
        // Queues the key so that kst_getc reads it back without a terminal. This makes it the last
        // key, which is what the matching looks at.
        ASSERT_EQ(ungetch(c.typed), OK);
        int fkey = 0;
        kst_getc(win, &fkey);
        ASSERT_EQ(kst_last_key(), c.typed);
        // The first argument is a key that none of the labels could match, which shows that the
        // translated key is ignored.
        EXPECT_EQ(kst_match_button_hotkey(KSTK_PAGE_PREV, labels.data()), c.button);
        EXPECT_EQ(kst_last_key(), c.last_key_after);
    }
    EXPECT_EQ(kst_match_button_hotkey('Y', nullptr), -2);
    // Made by kst_create_window and not by the fixture's helper, so TearDown does not know of it.
    kst_delete_window(win);
}

// The row has 8388608 labels. Their hot keys are ints, 32 MiB at four bytes each, which is twice
// the 16 MiB allowed, so the vector throws and hotkeys_or_die ends the program with a message
// naming the caller.
TEST_F(ButtonsScreenTest, RunningOutOfMemoryWhileDrawingEndsTheProgram) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address-space limit does not apply under the address sanitizer";
#endif
    WINDOW* win = window(3, 40);
    auto draw_under_limit = [win] {
        // So many labels that their hot-key array cannot fit in what is left.
        std::vector<const char*> labels((8u << 20) + 1, "OK");
        labels.back() = nullptr;
        // Comes after the label list is allocated, since that list is itself larger than the limit
        // and would fail first.
        cap_address_space(16u << 20);
        kst_draw_buttons(win, 1, 0, labels.data(), 0, false, 40);
    };
    // The death test runs the lambda in a child process, so neither the limit nor the exit reaches
    // the other tests.
    EXPECT_EXIT(draw_under_limit(), testing::ExitedWithCode(255),
                "cannot allocate memory in kst_draw_buttons");
}

} // namespace
