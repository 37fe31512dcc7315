// The edit box as a script uses it: a file shown as lines, typed into, split and joined, and the
// edited text in the captured stream; the file itself is never written.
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

// The 12 x 40 box sits at row 5, column 19; its text window shows six lines from screen row 7,
// column 22.
constexpr int TEXT_ROW = 7;
// Column 22 is the box's column 19 plus its border, a space and the left line of the text window's
// frame.
constexpr int TEXT_COL = 22;

// Options go in front of `--editbox`, because the file, the height and the width follow that word
// as its positional arguments. `options` is taken by value, so the caller's list stays as it was
// and the same case can be run again.
std::vector<std::string> editbox(const std::string& file, std::vector<std::string> options = {}) {
    options.insert(options.end(), {"--editbox", file, "12", "40"});
    return options;
}

// A file, the keys typed once the box is up, and what the script gets.
struct EditCase {
    // Identifies the case: `PrintTo` prints it when a check fails.
    const char* name;
    // The bytes written to the file before the run, and compared with the file again after it.
    // They may lack a final newline or be empty.
    const char* file;
    std::vector<std::string> options;
    // Everything typed, including the keys that leave the box. The cursor starts at the first
    // character of the first line. With "0123456789" above "abc", three Rights and a Down arrive
    // at column 3, the end of "abc", so an X gives "abcX"; End and Down come from column 10,
    // beyond "abc", so the X goes in front of it.
    std::vector<Input> strokes;
    int status;
    // The exact bytes expected on stderr. OK returns each line followed by a newline or the chosen
    // separator, so "one\ntwo" comes back with a newline added; Cancel and Esc return an empty
    // string.
    const char* result;
};

// Tab has to come first: it moves the focus from the text to OK, whereas Enter in the text would
// split the line. This must stay defined above `edit_cases`, whose initializers read it, since
// objects in one source file are initialized in the order they are written.
const std::vector<Input> press_ok = {Key::Tab, Key::Enter};

// Appends the Tab and Enter of `press_ok` to a case's own keys. Use it only while the focus is
// still in the text; after a Tab in `strokes`, the added one would move on to Cancel.
std::vector<Input> then_ok(std::vector<Input> strokes) {
    strokes.insert(strokes.end(), press_ok.begin(), press_ok.end());
    return strokes;
}

// clang-format off
const EditCase edit_cases[] = {
    {"a file without a final newline", "one\ntwo", {}, press_ok, 0, "one\ntwo\n"},
    {"an empty file is one empty line", "", {}, press_ok, 0, "\n"},
    {"a tab stays in its line", "a\tb\n", {}, press_ok, 0, "a\tb\n"},
    {"typing goes in at the cursor", "abc\n", {}, then_ok({Key::Right, std::string("X")}), 0,
     "aXbc\n"},
    {"enter splits the line at the cursor", "abcdef\n", {},
     then_ok({Key::Right, Key::Right, Key::Right, Key::Enter, std::string("X")}), 0,
     "abc\nXdef\n"},
    {"backspace at the start joins the line to the one above", "abc\ndef\n", {},
     then_ok({Key::Down, Key::Backspace, std::string("X")}), 0, "abcXdef\n"},
    {"a split joined again", "abcdef", {},
     then_ok({Key::Right, Key::Right, Key::Right, Key::Enter, Key::Backspace}), 0, "abcdef\n"},
    {"backspace at the very start changes nothing", "abc\n", {},
     then_ok({Key::Backspace, std::string("X")}), 0, "Xabc\n"},
    {"down from beyond a short line goes to its start", "0123456789\nabc\n", {},
     then_ok({Key::End, Key::Down, std::string("X")}), 0, "0123456789\nXabc\n"},
    {"down from its width goes to its end", "0123456789\nabc\n", {},
     then_ok({Key::Right, Key::Right, Key::Right, Key::Down, std::string("X")}), 0,
     "0123456789\nabcX\n"},
    {"the goal column outlives a shorter line", "0123456789\nab\n0123456789\n", {},
     then_ok({Key::Right, Key::Down, Key::Down, std::string("X")}), 0,
     "0123456789\nab\n0X123456789\n"},
    {"the output separator follows every line", "a\nb\n", {"--output-separator", "|"}, press_ok,
     0, "a|b|"},
    {"back-tab goes to the last button", "a\n", {}, {Key::BackTab, Key::Enter}, 1, ""},
    {"tab twice is Cancel", "a\n", {}, {Key::Tab, Key::Tab, Key::Enter}, 1, ""},
    {"space presses the focused button", "a\n", {}, {Key::Tab, std::string(" ")}, 0, "a\n"},
    {"cancel's hot key on the buttons", "a\n", {}, {Key::Tab, std::string("c")}, 1, ""},
    {"esc ends the box with nothing", "a\n", {}, {std::string("x"), Key::Esc}, 255, ""},
    {"last key follows the lines", "a\n", {"--last-key"}, press_ok, 0, "a\n10\n"},
    // A line holding --max-input characters beeps at a typed one and loses nothing, neither
    // then nor when the cursor only moves through it.
    {"typing into a full line changes nothing", "abcde\n", {"--max-input", "5"},
     then_ok({Key::End, std::string("f"), Key::Left, Key::Left}), 0, "abcde\n"},
    {"a full line can still be shortened", "abcde\n", {"--max-input", "5"},
     then_ok({Key::End, Key::Backspace, std::string("X")}), 0, "abcdX\n"},
    {"a longer line keeps its end when edited", "abcdef\n", {"--max-input", "3"},
     then_ok({Key::Right, Key::Backspace}), 0, "bcdef\n"},
    {"a join past the limit is refused", "abc\ndef\n", {"--max-input", "5"},
     then_ok({Key::Down, Key::Backspace}), 0, "abc\ndef\n"},
    // The line buffer grows with the line, so the largest limit costs nothing up front.
    {"the largest max input", "abc\n", {"--max-input", "2147483647"},
     then_ok({Key::End, std::string("xyz")}), 0, "abcxyz\n"},
};
// clang-format on

class EditboxEditTest : public testing::TestWithParam<EditCase> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// `EditCase`. Without it a failure would show the struct as raw bytes.
void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.name;
}

// Runs one row of `edit_cases` from start to exit in its own terminal, with its own file.
TEST_P(EditboxEditTest, StatusAndResult) {
    const EditCase& c = GetParam();
    Terminal t;
    const std::string file = t.home() + "/text";
    write_file(file, c.file);
    t.run_kestro(editbox(file, c.options), quick_escape());
    // The buttons on screen show that the box is up, so the keys are sent to a running box. ASSERT
    // stops here because typing into nothing would only add misleading failures.
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    send(t, c.strokes);
    // The exit is awaited before stderr and the file are read, so both are looked at in their
    // final state. EXPECT lets the remaining checks run when the status is wrong.
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(c.status)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), c.result);
    EXPECT_EQ(t.mode_faults(), "");
    EXPECT_EQ(read_file(file), c.file) << "the file is never written";
}

// `case_name` supplies the test's name suffix. GoogleTest requires these suffixes to be unique
// within the suite and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Editbox, EditboxEditTest, testing::ValuesIn(edit_cases),
                         case_name<EditCase>);

// The tab on the second line is drawn up to column 8: "two" takes three cells, five blanks follow,
// then the x. The result must still hold the tab itself, not the blanks.
TEST(EditboxScreenTest, TheLinesAreDrawnWithTheCurrentOneActive) {
    Terminal t;
    const std::string file = t.home() + "/text";
    write_file(file, "one\ntwo\tx\nthree");
    t.run_kestro(editbox(file, {"--title", "Edit"}));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    const std::vector<std::string> box = {
        "                   +----------------Edit------------------+",
        "                   | +----------------------------------+ |",
        "                   | |one                               | |",
        "                   | |two     x                         | |",
        "                   | |three                             | |",
        "                   | |                                  | |",
        "                   | |                                  | |",
        "                   | |                                  | |",
        "                   | +----------------------------------+ |",
        "                   +--------------------------------------+",
        "                   |       <  OK  >    <Cancel>           |",
        "                   +--------------------------------------+",
    };
    // Rows 5 to 16, both included, are the twelve rows of the box.
    EXPECT_EQ(t.rows(5, 16), box) << t.dump();
    EXPECT_TRUE(wait_for_cursor(t, Pos{TEXT_ROW, TEXT_COL})) << t.dump();
    // The text window is 34 columns wide: the box's 40 less two borders, two spaces and two frame
    // lines. Checking each column shows that the colour fills the whole line, past the end of its
    // text.
    for (int c = TEXT_COL; c < TEXT_COL + 34; ++c) {
        EXPECT_TRUE(colours_are(t.cell(TEXT_ROW, c), white, blue))
            << "form_active_text_color at column " << c;
        EXPECT_TRUE(colours_are(t.cell(TEXT_ROW + 1, c), white, 6))
            << "form_text_color at column " << c;
        // The file has three lines, so the fourth row is the first one without a line and has the
        // box's own colour.
        EXPECT_TRUE(colours_are(t.cell(TEXT_ROW + 3, c), black, white))
            << "kestro_color below the text at column " << c;
    }
    // Down moves the highlight; the line left behind is drawn plain again.
    t.send_key(Key::Down);
    // Waiting for the cursor first lets the redraw arrive before the colours of the two lines are
    // read.
    ASSERT_TRUE(wait_for_cursor(t, Pos{TEXT_ROW + 1, TEXT_COL})) << t.dump();
    EXPECT_TRUE(colours_are(t.cell(TEXT_ROW, TEXT_COL), white, 6)) << t.dump();
    EXPECT_TRUE(colours_are(t.cell(TEXT_ROW + 1, TEXT_COL), white, blue)) << t.dump();
    // Tab leaves the text: no line is active, OK has the cursor.
    t.send_key(Key::Tab);
    // The button row is row 15, and column 30 is the O of `<  OK  >`, whose bracket stands in
    // column 27.
    ASSERT_TRUE(wait_for_cursor(t, Pos{15, 30})) << t.dump();
    EXPECT_TRUE(colours_are(t.cell(TEXT_ROW + 1, TEXT_COL), white, 6)) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "one\ntwo\tx\nthree\n");
    EXPECT_EQ(t.mode_faults(), "");
}

// Twenty lines in a page of six: moving down past the page shows the next line first.
TEST(EditboxScreenTest, ALongFileScrollsAPageAtATime) {
    Terminal t;
    const std::string file = t.home() + "/text";
    std::string text;
    for (int i = 1; i <= 20; ++i)
        text += "line " + std::to_string(i) + "\n";
    write_file(file, text);
    t.run_kestro(editbox(file));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // Takes the window with its frame: six lines plus two frame rows, 34 columns plus two frame
    // columns. It reads the screen anew on each call, so index 0 is the top frame, 1 to 6 are the
    // lines and 7 is the bottom frame.
    const auto page = [&] { return area(t, Pos{TEXT_ROW - 1, 21}, 8, 36); };
    // The percentage is the last line shown out of all lines: 6 of 20 is 30%. Only the down arrow
    // is drawn, as nothing is hidden above.
    EXPECT_EQ(page(), (std::vector<std::string>{
                          "+----------------------------------+",
                          "|line 1                            |",
                          "|line 2                            |",
                          "|line 3                            |",
                          "|line 4                            |",
                          "|line 5                            |",
                          "|line 6                            |",
                          "+----v(+)------------------30%-----+",
                      }))
        << t.dump();
    send(t, {Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Down});
    ASSERT_TRUE(t.wait_for_text("line 7")) << t.dump();
    EXPECT_EQ(page(), (std::vector<std::string>{
                          "+----^(-)--------------------------+",
                          "|line 7                            |",
                          "|line 8                            |",
                          "|line 9                            |",
                          "|line 10                           |",
                          "|line 11                           |",
                          "|line 12                           |",
                          "+----v(+)------------------60%-----+",
                      }))
        << t.dump();
    EXPECT_TRUE(wait_for_cursor(t, Pos{TEXT_ROW, TEXT_COL})) << t.dump();
    // Page down from there reaches the end, where the last page is shown full: the second one
    // moves to the line after the page, line 19, and shows lines 15 to 20.
    t.send_key(Key::PageDown);
    t.send_key(Key::PageDown);
    ASSERT_TRUE(t.wait_for_text("line 20")) << t.dump();
    EXPECT_EQ(page()[1], "|line 15                           |") << t.dump();
    EXPECT_EQ(page()[7], "+--------------------------100%----+") << t.dump();
    EXPECT_TRUE(wait_for_cursor(t, Pos{TEXT_ROW + 4, TEXT_COL})) << t.dump();
    t.type("!");
    // Page up goes to the page's first line, at the column the cursor had.
    t.send_key(Key::PageUp);
    ASSERT_TRUE(wait_for_cursor(t, Pos{TEXT_ROW, TEXT_COL + 1})) << t.dump();
    send(t, {Key::Tab, Key::Enter});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    std::string edited = text;
    // Replacing zero characters inserts, so the expected text differs from the original by the one
    // "!" alone.
    edited.replace(edited.find("line 19"), 0, "!");
    EXPECT_EQ(t.stderr_bytes(), edited);
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(EditboxScreenTest, AClickPutsTheCursorOnTheClickedCell) {
    Terminal t;
    const std::string file = t.home() + "/text";
    write_file(file, "one\ntwo\nthree\n");
    t.run_kestro(editbox(file));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // The third row and third column point at the first "r" of "three". The typed X goes in before
    // that character, giving "thXree".
    ASSERT_TRUE(t.click(TEXT_ROW + 2, TEXT_COL + 2));
    ASSERT_TRUE(wait_for_cursor(t, Pos{TEXT_ROW + 2, TEXT_COL + 2})) << t.dump();
    t.type("X");
    ASSERT_TRUE(t.wait_for_text("thXree")) << t.dump();
    // Below the last line there is no line to go to.
    const int bells = t.bells();
    ASSERT_TRUE(t.click(TEXT_ROW + 5, TEXT_COL));
    // The count is taken before the click and compared with the one after it, so a bell rung
    // earlier cannot satisfy the wait. Waiting also makes sure that this click is handled before
    // the next one.
    ASSERT_TRUE(t.wait_for([bells](const Terminal& s) { return s.bells() > bells; })) << t.dump();
    // A click on OK presses it at once; no Tab or Enter is needed.
    ASSERT_TRUE(t.click(15, 30));
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "one\ntwo\nthXree\n");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(EditboxScreenTest, AResizeKeepsTheLinesAndTheCursor) {
    Terminal t;
    const std::string file = t.home() + "/text";
    write_file(file, "one\ntwo\n");
    t.run_kestro(editbox(file));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    send(t, {Key::Down, Key::End, std::string("!")});
    // The edit must be on screen before the size changes, so that the redraw is tested with text
    // that differs from the file.
    ASSERT_TRUE(t.wait_for_text("two!")) << t.dump();
    t.resize(30, 100);
    // The box moves down three rows with the larger screen: the first line goes from row 7 to row
    // 10, the second from row 8 to row 11.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.find("two!").row == 11; })) << t.dump();
    EXPECT_EQ(t.find("one").row, 10) << t.dump();
    // Typing without moving first shows where the cursor is: it must still be behind the "!" for
    // the line to become "two!?".
    t.type("?");
    ASSERT_TRUE(t.wait_for_text("two!?")) << t.dump();
    send(t, {Key::Tab, Key::Enter});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "one\ntwo!?\n");
    EXPECT_EQ(t.mode_faults(), "");
}

// Nothing is drawn for a file the box cannot load; the message names it.
TEST(EditboxScreenTest, WhatCannotBeLoadedEndsTheRun) {
    // This terminal only provides a path; the runs below each use a terminal of their own.
    Terminal t0;
    const std::string home = t0.home();
    // A directory exists but is not a file, and the second path does not exist at all. Both get
    // the same message.
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {home, "Not a file: " + home},
        {home + "/missing", "Not a file: " + home + "/missing"},
    };
    for (const auto& c : cases) {
        Terminal t;
        t.run_kestro(editbox(c.file));
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255)) << c.file;
        // Esc also leaves with status 255, but with empty output, so the message is what tells a
        // failed load apart.
        EXPECT_EQ(t.stderr_bytes(), "\n" + c.message + "\n") << c.file;
        EXPECT_EQ(t.mode_faults(), "") << c.file;
    }
}

} // namespace

namespace {

// In a UTF-8 locale the cursor moves by characters, so a split falls between two of them.
TEST(EditboxScreenTest, AUtf8LineIsSplitBetweenCharacters) {
    RunOptions options;
    options.env = {{"LC_ALL", "C.UTF-8"}};
    Terminal t;
    const std::string file = t.home() + "/text";
    // In UTF-8 both "ü" and "ß" take two bytes. Three Rights pass "g", "r" and "ü", which are four
    // bytes; three steps of one byte would stop in the middle of "ü" and the split would break it.
    write_file(file, "grüße\n");
    t.run_kestro(editbox(file), options);
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    send(t, {Key::Right, Key::Right, Key::Right, Key::Enter});
    // The blank after the text is part of the search, so the row must end there. The check of the
    // first row below uses the same means to show that "ße" is gone from it.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return s.text_row(TEXT_ROW + 1).find("ße ") != std::string::npos;
    })) << t.dump();
    EXPECT_NE(t.text_row(TEXT_ROW).find("grü "), std::string::npos) << t.dump();
    send(t, {Key::Tab, Key::Enter});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "grü\nße\n");
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
