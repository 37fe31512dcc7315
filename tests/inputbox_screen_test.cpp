// The input and password boxes as a script uses them: the box on the terminal, the typed text in
// the captured stream, the exit status naming the button, and the terminal restored afterwards.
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

// The 10 x 40 box on a 24 x 80 screen sits at row 6, column 19 (the shadow takes a row and two
// columns); its field's text row is screen row 9 from column 22, its buttons on row 14.
constexpr int FIELD_ROW = 9;
constexpr int FIELD_COLUMN = 22;
constexpr Pos OK_LABEL{14, 30};
constexpr Pos CANCEL_LABEL{14, 40};

std::vector<std::string> inputbox(std::vector<std::string> tail = {}) {
    std::vector<std::string> args = {"--inputbox", "Name:", "10", "40"};
    args.insert(args.end(), tail.begin(), tail.end());
    return args;
}

// The cursor is placed at the end of a screen update, so it is waited for like the screen.
bool cursor_reaches(Terminal& t, Pos at) {
    return t.wait_for([at](const Terminal& s) { return s.cursor() == at; });
}

std::string field_text(const Terminal& t) {
    return t.row(FIELD_ROW);
}

// One keystroke of a test's input: a named key, a control letter or plain text.
Input key(Key k) {
    return k;
}
Input ctrl(char letter) {
    return Ctrl{letter};
}
Input text(std::string s) {
    return s;
}

TEST(InputboxScreenTest, TypedTextAndEnterWriteTheText) {
    Terminal t;
    t.run_kestro({"--title", "Who", "--inputbox", "Name:", "10", "40"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    EXPECT_TRUE(cursor_reaches(t, Pos{FIELD_ROW, FIELD_COLUMN})) << t.dump();
    t.type("Ada Lovelace");
    ASSERT_TRUE(t.wait_for_text("Ada Lovelace")) << t.dump();
    const std::vector<std::string> box = {
        "                   +----------------Who-------------------+",
        "                   | Name:                                |",
        "                   | +----------------------------------+ |",
        "                   | |Ada Lovelace                      | |",
        "                   | +----------------------------------+ |",
        "                   |                                      |",
        "                   |                                      |",
        "                   +--------------------------------------+",
        "                   |       <  OK  >    <Cancel>           |",
        "                   +--------------------------------------+",
    };
    EXPECT_EQ(t.rows(6, 15), box) << t.dump();
    EXPECT_TRUE(cursor_reaches(t, Pos{FIELD_ROW, FIELD_COLUMN + 12})) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "Ada Lovelace");
    EXPECT_EQ(t.mode_faults(), "");
}

// The initial text abcdef, the keys, and the text the box returns on Enter.
struct EditCase {
    const char* name;
    std::vector<Input> strokes;
    const char* result;
};

TEST(InputboxScreenTest, TheInitialTextIsShownAndEdited) {
    const EditCase cases[] = {
        {"enter keeps it", {}, "abcdef"},
        {"backspace", {key(Key::Backspace)}, "abcde"},
        {"left twice then backspace",
         {key(Key::Left), key(Key::Left), key(Key::Backspace)},
         "abcef"},
        {"left then insert", {key(Key::Left), text("X")}, "abcdeXf"},
        {"home then delete", {key(Key::Home), key(Key::Delete)}, "bcdef"},
        {"home then insert", {key(Key::Home), text("X")}, "Xabcdef"},
        {"home then end", {key(Key::Home), key(Key::End), text("!")}, "abcdef!"},
        {"delete at the end", {key(Key::Delete)}, "abcde"},
        {"backspace at the start", {key(Key::Home), key(Key::Backspace)}, "abcdef"},
        {"ctrl-u then new text", {ctrl('u'), text("new")}, "new"},
        {"space is a character", {text(" g")}, "abcdef g"},
        {"a capital letter is a character", {text("C")}, "abcdefC"},
    };
    for (const EditCase& c : cases) {
        Terminal t;
        t.run_kestro(inputbox({"abcdef"}));
        ASSERT_TRUE(t.wait_for_text("<Cancel>")) << c.name << t.dump();
        EXPECT_EQ(field_text(t), "                   | |abcdef                            | |")
            << c.name;
        EXPECT_TRUE(cursor_reaches(t, Pos{FIELD_ROW, FIELD_COLUMN + 6})) << c.name;
        send(t, c.strokes);
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << c.name;
        EXPECT_EQ(t.stderr_bytes(), c.result) << c.name;
        EXPECT_EQ(t.mode_faults(), "") << c.name;
    }
}

// The harness's pseudo-terminal has DEL as its erase character, like most terminals: the
// terminal's own erase key deletes to the left, and ^H, now the other delete, to the right.
TEST(InputboxScreenTest, OnATerminalWhoseEraseIsDelBothDeleteKeysWork) {
    const EditCase cases[] = {
        {"DEL deletes left", {key(Key::Left), text("\x7f")}, "abcdf"},
        {"^H deletes right", {key(Key::Left), ctrl('h')}, "abcde"},
        {"^H at the start", {key(Key::Home), ctrl('h')}, "bcdef"},
    };
    for (const EditCase& c : cases) {
        Terminal t;
        t.run_kestro(inputbox({"abcdef"}));
        ASSERT_TRUE(t.wait_for_text("<Cancel>")) << c.name << t.dump();
        EXPECT_EQ(t.modes().c_cc[VERASE], 0177) << c.name;
        send(t, c.strokes);
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << c.name;
        EXPECT_EQ(t.stderr_bytes(), c.result) << c.name;
        EXPECT_EQ(t.mode_faults(), "") << c.name;
    }
}

// Tab goes from the field to OK, then to Cancel, and from Cancel back to the field; back-tab
// goes the other way round.
struct FocusCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<Input> strokes;
    ExitStatus status;
    const char* result;
};

TEST(InputboxScreenTest, FocusMovesBetweenTheFieldAndTheButtons) {
    const FocusCase cases[] = {
        {"tab to OK", {}, {key(Key::Tab)}, ExitStatus::exited(0), "abc"},
        {"tab to Cancel", {}, {key(Key::Tab), key(Key::Tab)}, ExitStatus::exited(1), ""},
        {"tab round to the field",
         {},
         {key(Key::Tab), key(Key::Tab), key(Key::Tab), text("d")},
         ExitStatus::exited(0),
         "abcd"},
        {"back-tab to Cancel", {}, {key(Key::BackTab)}, ExitStatus::exited(1), ""},
        {"down to OK then right to Cancel",
         {},
         {key(Key::Down), key(Key::Right)},
         ExitStatus::exited(1),
         ""},
        {"up to Cancel", {}, {key(Key::Up)}, ExitStatus::exited(1), ""},
        {"space presses Cancel", {}, {key(Key::BackTab), text(" ")}, ExitStatus::exited(1), ""},
        {"hot key C on a button", {}, {key(Key::Tab), text("c")}, ExitStatus::exited(1), ""},
        {"no-ok: Enter on Cancel is OK",
         {"--no-ok"},
         {key(Key::Tab)},
         ExitStatus::exited(0),
         "abc"},
        {"default button cancel", {"--default-button", "cancel"}, {}, ExitStatus::exited(1), ""},
        {"defaultno starts on Cancel", {"--defaultno"}, {}, ExitStatus::exited(1), ""},
        {"default button ok starts on OK",
         {"--default-button", "ok"},
         {text("x")},
         ExitStatus::exited(0),
         "abc"},
        {"extra and help buttons",
         {"--extra-button", "--help-button"},
         {key(Key::BackTab)},
         ExitStatus::exited(2),
         "abc"},
        {"extra button",
         {"--extra-button"},
         {key(Key::Tab), key(Key::Tab)},
         ExitStatus::exited(3),
         "abc"},
    };
    for (const FocusCase& c : cases) {
        Terminal t;
        std::vector<std::string> args = c.args;
        for (const std::string& a : inputbox({"abc"}))
            args.push_back(a);
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("<Cancel>")) << c.name << t.dump();
        send(t, c.strokes);
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), c.status) << c.name;
        EXPECT_EQ(t.stderr_bytes(), c.result) << c.name;
        EXPECT_EQ(t.mode_faults(), "") << c.name;
    }
}

// The focused button is drawn in the active colours and carries the cursor.
TEST(InputboxScreenTest, TabShowsTheFocusOnTheButtons) {
    Terminal t;
    t.run_kestro(inputbox());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    const harness::Cell cancel_inactive = t.cell(CANCEL_LABEL.row, CANCEL_LABEL.col - 1);
    t.send_key(Key::Tab);
    t.send_key(Key::Tab);
    ASSERT_TRUE(cursor_reaches(t, CANCEL_LABEL)) << t.dump();
    const harness::Cell cancel_active = t.cell(CANCEL_LABEL.row, CANCEL_LABEL.col - 1);
    const harness::Cell ok_now = t.cell(OK_LABEL.row, OK_LABEL.col - 3);
    EXPECT_EQ(cancel_active.shown, '<');
    EXPECT_TRUE(cancel_active.bold);
    EXPECT_FALSE(cancel_inactive.bold);
    EXPECT_FALSE(ok_now.bold);
    // A letter that is no button's hot key only rings the bell while a button has the focus.
    const int bells = t.bells();
    t.type("x");
    ASSERT_TRUE(t.wait_for([bells](const Terminal& s) { return s.bells() > bells; })) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(1));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(InputboxScreenTest, EscEndsTheBoxWith255AndWritesNothing) {
    Terminal t;
    t.run_kestro(inputbox({"abc"}), quick_escape());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.type("d");
    t.send_key(Key::Esc);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(InputboxScreenTest, ThePasswordBoxShowsNothingAndReturnsTheText) {
    Terminal t;
    t.run_kestro({"--passwordbox", "Password:", "10", "40"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.type("s3cret word");
    // Moving to OK shows that the typing has been taken in.
    t.send_key(Key::Tab);
    ASSERT_TRUE(cursor_reaches(t, OK_LABEL)) << t.dump();
    EXPECT_EQ(field_text(t), "                   | |                                  | |");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "s3cret word");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(InputboxScreenTest, ThePasswordCursorStaysAtTheFieldStart) {
    Terminal t;
    t.run_kestro({"--passwordbox", "Password:", "10", "40", "given"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // Back from the buttons, the one update that places the cursor ends in the field's start.
    t.send_key(Key::Tab);
    ASSERT_TRUE(cursor_reaches(t, OK_LABEL)) << t.dump();
    t.send_key(Key::BackTab);
    EXPECT_TRUE(cursor_reaches(t, Pos{FIELD_ROW, FIELD_COLUMN})) << t.dump();
    EXPECT_EQ(field_text(t), "                   | |                                  | |");
    t.send_key(Key::Backspace);
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "give");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(InputboxScreenTest, InsecureShowsOneAsteriskPerCharacter) {
    Terminal t;
    t.run_kestro({"--insecure", "--passwordbox", "Password:", "10", "40"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.type("s3cret");
    ASSERT_TRUE(t.wait_for_text("******")) << t.dump();
    EXPECT_EQ(field_text(t), "                   | |******                            | |");
    EXPECT_TRUE(cursor_reaches(t, Pos{FIELD_ROW, FIELD_COLUMN + 6}));
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "s3cret");
    EXPECT_EQ(t.mode_faults(), "");
}

// x=$(kestro --stdout --inputbox ...): the box on the terminal, the text in the captured output.
TEST(InputboxScreenTest, StdoutPutsTheResultInTheCapturedOutput) {
    RunOptions options;
    options.stdout_pipe = true;
    Terminal t;
    std::vector<std::string> args = {"--stdout"};
    for (const std::string& a : inputbox())
        args.push_back(a);
    t.run_kestro(args, options);
    ASSERT_TRUE(t.wait_for_text("Name:")) << t.dump();
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.type("piped");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stdout_bytes(), "piped");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(InputboxScreenTest, MaxInputLimitsTheLength) {
    Terminal t;
    t.run_kestro({"--max-input", "5", "--inputbox", "Name:", "10", "40", "ab"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.type("cdefgh");
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.bells() >= 3; })) << t.dump();
    EXPECT_EQ(field_text(t), "                   | |abcde                             | |");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "abcde");
    EXPECT_EQ(t.mode_faults(), "");
}

// Beyond 2048 characters the field needs more room than the result's fixed array offers.
TEST(InputboxScreenTest, MaxInputBeyondTheResultArrayKeepsEveryCharacter) {
    const std::string init(2040, 'a');
    const std::string typed(20, 'b');
    Terminal t;
    t.run_kestro({"--max-input", "3000", "--inputbox", "Name:", "10", "40", init});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.type(typed);
    ASSERT_TRUE(t.wait_for_text(std::string(20, 'b'))) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), init + typed);
    EXPECT_EQ(t.mode_faults(), "");
}

// A character of several bytes typed where the buffer has room for one more byte only: the
// buffer grows by a whole character, not by a byte.
TEST(InputboxScreenTest, AWideCharacterAtTheEndOfTheResultArrayIsKeptWhole) {
    const std::string init(2047, 'a');
    harness::RunOptions options;
    options.env = {{"LC_ALL", "C.UTF-8"}};
    Terminal t;
    t.run_kestro({"--max-input", "3000", "--inputbox", "Name:", "10", "40", init}, options);
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.type("\u20ac\u20ac");
    ASSERT_TRUE(t.wait_for_text("a?? ")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), init + "\u20ac\u20ac");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(InputboxScreenTest, ChainedBoxesWriteTheirResultsWithTheWidgetSeparator) {
    struct Case {
        std::vector<std::string> options;
        const char* result;
    };
    const Case cases[] = {
        {{}, "first\tsecond"},
        {{"--separate-widget", ","}, "first,second"},
    };
    for (const Case& c : cases) {
        Terminal t;
        std::vector<std::string> args = c.options;
        for (const char* a :
             {"--inputbox", "One:", "10", "40", "--and-widget", "--inputbox", "Two:", "10", "40"})
            args.push_back(a);
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("One:")) << t.dump();
        t.type("first\r");
        // The second box starts with an empty field of its own.
        ASSERT_TRUE(t.wait_for_text("Two:")) << t.dump();
        EXPECT_TRUE(t.wait_for([](const Terminal& s) {
            return field_text(s) == "                   | |                                  | |";
        })) << t.dump();
        t.type("second\r");
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
        EXPECT_EQ(t.stderr_bytes(), c.result);
        EXPECT_EQ(t.mode_faults(), "");
    }
}

TEST(InputboxScreenTest, MouseClicksChooseButtonsAndTheField) {
    Terminal t;
    t.run_kestro(inputbox({"abc"}));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.send_key(Key::Tab);
    ASSERT_TRUE(cursor_reaches(t, OK_LABEL)) << t.dump();
    // A click on the field's frame gives it the focus back.
    ASSERT_TRUE(t.click(FIELD_ROW - 1, FIELD_COLUMN + 10));
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.cursor().row == FIELD_ROW; }))
        << t.dump();
    t.type("d");
    ASSERT_TRUE(t.wait_for_text("abcd")) << t.dump();
    ASSERT_TRUE(t.click(CANCEL_LABEL.row, CANCEL_LABEL.col + 2));
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(1));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(InputboxScreenTest, AResizeRebuildsTheBoxAndKeepsTheText) {
    Terminal t;
    t.run_kestro(inputbox({"abc"}));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.type("d");
    ASSERT_TRUE(t.wait_for_text("abcd")) << t.dump();
    t.resize(30, 100);
    // The box is centred again: row (30 - 1 - 10) / 2 = 9, column (100 - 2 - 40) / 2 = 29.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return s.row(12) == "                             | |abcd                              | |";
    })) << t.dump();
    t.type("e\r");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "abcde");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(InputboxScreenTest, LastKeyFollowsTheText) {
    Terminal t;
    t.run_kestro({"--last-key", "--inputbox", "Name:", "10", "40", "abc"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.type("\r");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "abc 10 ");
    EXPECT_EQ(t.mode_faults(), "");
}

// A long initial text widens an automatic box to show it whole, up to the screen's width.
TEST(InputboxScreenTest, ALongInitialTextWidensTheBox) {
    const std::string init = "a text of thirty characters..";
    Terminal t;
    t.run_kestro({"--no-shadow", "--inputbox", "Name:", "0", "0", init});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    const Pos at = t.find(init);
    // The field shows the text and the cursor after it with room to spare.
    EXPECT_EQ(t.row(at.row).substr(at.col - 3), "| |" + init + "     | |") << t.dump();
    t.type("\r");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), init);
    EXPECT_EQ(t.mode_faults(), "");
}

// A box 16 columns wide has a field of 16 - 6 = 10 columns; with both dimensions given the box
// keeps that width, and without Cancel the lone OK button needs no more. The 8 x 16 box sits at
// row 7, column 31, so the field's text row is screen row 10 from column 34.
TEST(InputboxScreenTest, ATenColumnFieldScrollsAThirtyCharacterText) {
    constexpr int ROW = 10;
    constexpr int LEFT = 31;
    constexpr int FIELD = LEFT + 3;
    const std::string init = "abcdefghijklmnopqrstuvwxyz0123";
    // Each step's keys follow the previous steps'. The view starts at the first character that
    // keeps the cursor's character and one more column inside the field.
    struct Step {
        const char* name;
        std::vector<Input> strokes;
        const char* row; // the box's columns on the field's row
        int cursor;      // the cursor's column within the field
    };
    const Step steps[] = {
        {"opened: the end, cursor in the tenth column", {}, "| |vwxyz0123 | |", 9},
        {"home: the start", {key(Key::Home)}, "| |abcdefghij| |", 0},
        {"8 right: the cursor on the ninth column", std::vector<Input>(8, key(Key::Right)),
         "| |abcdefghij| |", 8},
        {"1 more right: the view scrolls by one", {key(Key::Right)}, "| |bcdefghijk| |", 8},
        {"6 more right: it scrolls with the cursor", std::vector<Input>(6, key(Key::Right)),
         "| |hijklmnopq| |", 8},
        {"end: the end again", {key(Key::End)}, "| |vwxyz0123 | |", 9},
    };
    Terminal t;
    t.run_kestro({"--no-cancel", "--inputbox", "Name:", "8", "16", init});
    ASSERT_TRUE(t.wait_for_text("<  OK  >")) << t.dump();
    for (const Step& s : steps) {
        send(t, s.strokes);
        const Pos cursor{ROW, FIELD + s.cursor};
        EXPECT_TRUE(t.wait_for([&](const Terminal& now) {
            return area(now, {ROW, LEFT}, 1, 16)[0] == s.row && now.cursor() == cursor;
        })) << s.name
            << t.dump();
    }
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), init);
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(InputboxScreenTest, AnInitialTextWiderThanTheScreenTakesTheWholeWidth) {
    Terminal t;
    t.run_kestro({"--no-shadow", "--inputbox", "Name:", "0", "0", std::string(100, 'x')});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    const Pos prompt = t.find("| Name:");
    EXPECT_EQ(t.row(prompt.row), "| Name:" + std::string(72, ' ') + "|") << t.dump();
    t.type("\r");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), std::string(100, 'x'));
    EXPECT_EQ(t.mode_faults(), "");
}

// A prompt taller than the box leaves its last rows out rather than the field; the --hline text
// sits on the bottom border.
TEST(InputboxScreenTest, ATallPromptLeavesRoomForTheField) {
    Terminal t;
    t.run_kestro({"--hline", "Type a name", "--inputbox", "1\\n2\\n3\\n4\\n5\\n6", "10", "40"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    const std::vector<std::string> box = {
        "                   +--------------------------------------+",
        "                   | 1                                    |",
        "                   | 2                                    |",
        "                   | 3                                    |",
        "                   | +----------------------------------+ |",
        "                   | |                                  | |",
        "                   | +----------------------------------+ |",
        "                   +--------------------------------------+",
        "                   |       <  OK  >    <Cancel>           |",
        "                   +-----------[Type a name]--------------+",
    };
    EXPECT_EQ(t.rows(6, 15), box) << t.dump();
    EXPECT_TRUE(cursor_reaches(t, Pos{11, FIELD_COLUMN})) << t.dump();
    t.type("x\r");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "x");
    EXPECT_EQ(t.mode_faults(), "");
}

// Palette indices the shared helpers do not name.
constexpr int green = 2;
constexpr int magenta = 5;

struct ColouredCell {
    const char* part;
    Pos at;
    int fg;
    int bg;
};

// Every part of the box in a colour of its own (by default several are black on white), so that
// a part drawn in another part's colour shows.
TEST(InputboxScreenTest, EachPartOfTheBoxIsDrawnInItsColour) {
    const std::vector<ColouredCell> cells = {
        {"box's top left corner in border_color", {6, 19}, red, white},
        {"box's left edge in border_color", {7, 19}, red, white},
        {"box's right edge in border2_color", {7, 58}, green, white},
        {"box's bottom edge in border2_color", {15, 30}, green, white},
        {"title in title_color", {6, 35}, magenta, white},
        {"prompt in kestro_color", {7, 21}, black, white},
        {"field frame's top left corner in border2_color", {8, 21}, green, white},
        {"field frame's top edge in border2_color", {8, 30}, green, white},
        {"field frame's left edge in border2_color", {9, 21}, green, white},
        {"field frame's right edge in border_color", {9, 56}, red, white},
        {"field frame's bottom edge in border_color", {10, 30}, red, white},
        {"field text in inputbox_color", {9, 22}, blue, yellow},
        {"field's blank end in inputbox_color", {9, 50}, blue, yellow},
        {"separator's left tee in border_color", {13, 19}, red, white},
        {"separator's right tee in border2_color", {13, 58}, green, white},
    };
    Terminal t;
    write_file(t.home() + "/.kestrorc", "kestro_color = (BLACK,WHITE,OFF)\n"
                                        "border_color = (RED,WHITE,OFF)\n"
                                        "border2_color = (GREEN,WHITE,OFF)\n"
                                        "title_color = (MAGENTA,WHITE,OFF)\n"
                                        "inputbox_color = (BLUE,YELLOW,OFF)\n");
    t.run_kestro({"--title", "Colours", "--inputbox", "Name:", "10", "40", "abc"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    ASSERT_TRUE(t.wait_for_text("abc")) << t.dump();
    ASSERT_EQ(t.find("Colours"), (Pos{6, 34})) << t.dump();
    for (const ColouredCell& c : cells) {
        const harness::Cell cell = t.cell(c.at.row, c.at.col);
        EXPECT_TRUE(colours_are(cell, c.fg, c.bg))
            << c.part << " (" << cell.fg << " on " << cell.bg << ")";
    }
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

// The size an automatic box gets: five rows besides the prompt (six when only one dimension is
// automatic), at least 26 columns inside, or room for a long initial text.
TEST(InputboxScreenTest, PrintSizeReportsTheBoxSize) {
    struct Case {
        std::vector<std::string> args;
        const char* size;
    };
    const Case cases[] = {
        {{"--inputbox", "Name:", "0", "0"}, "Size: 8, 30\n"},
        {{"--inputbox", "Name:", "0", "40"}, "Size: 9, 40\n"},
        {{"--inputbox", "Name:", "12", "0"}, "Size: 12, 30\n"},
        {{"--inputbox", "Name:", "0", "0", std::string(30, 'x')}, "Size: 8, 41\n"},
        {{"--passwordbox", "Name:", "0", "0", std::string(30, 'x')}, "Size: 8, 41\n"},
        {{"--no-shadow", "--inputbox", "Name:", "0", "0", std::string(100, 'x')}, "Size: 9, 80\n"},
    };
    for (const Case& c : cases) {
        Terminal t;
        std::vector<std::string> args = {"--print-size"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        t.run_kestro(args, quick_escape());
        ASSERT_TRUE(t.wait_for_text("<Cancel>")) << c.size << t.dump();
        t.send_key(Key::Esc);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255)) << c.size;
        EXPECT_EQ(t.stderr_bytes(), c.size);
        EXPECT_EQ(t.mode_faults(), "") << c.size;
    }
}

TEST(InputboxScreenTest, TraceListsTheArguments) {
    Terminal t;
    const std::string trace = t.home() + "/trace";
    t.run_kestro({"--trace", trace, "--title", "T", "--inputbox", "Name:", "10", "40", "abc",
                  "--and-widget", "--passwordbox", "Secret:", "0", "0"});
    ASSERT_TRUE(t.wait_for_text("Name:")) << t.dump();
    t.send_key(Key::Enter);
    ASSERT_TRUE(t.wait_for_text("Secret:")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    const std::string text = read_file(trace);
    EXPECT_NE(text.find("# inputbox args:\n"
                        "#         title = T\n"
                        "#       message = Name:\n"
                        "#        height = 10\n"
                        "#         width = 40\n"
                        "#          init = abc\n"
                        "#      password = 0\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("# inputbox args:\n"
                        "#         title = <NULL>\n"
                        "#       message = Secret:\n"
                        "#        height = 0\n"
                        "#         width = 0\n"
                        "#          init = <NULL>\n"
                        "#      password = 1\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(t.mode_faults(), "");
}

// A background tail box makes the key reader return every 10 ms without a key; the input box
// must go on waiting for the user's keys instead of ending at the first empty read.
TEST(InputboxScreenTest, BesideABackgroundTailBoxTheBoxWaitsForKeys) {
    Terminal t;
    const std::string log = t.home() + "/log";
    write_file(log, "a line\n");
    t.run_kestro(
        {"--tailboxbg", log, "6", "30", "--and-widget", "--inputbox", "Name:", "10", "40"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.stderr_bytes() << t.dump();
    t.type("abc");
    ASSERT_TRUE(t.wait_for_text("abc")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "abc");
    // Without --no-kill the tail box ends with the program and the terminal is restored.
    EXPECT_EQ(t.mode_faults(), "");
}

// --timeout also applies while the keys are read in the field.
TEST(InputboxScreenTest, ATimeoutEndsTheBoxLikeEsc) {
    Terminal t;
    t.run_kestro({"--timeout", "1", "--inputbox", "Name:", "10", "40", "abc"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
