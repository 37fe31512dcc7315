// The forms as a script uses them: labels and fields where the arguments put them, the field
// editing and the moves between fields and buttons, a form taller than its window, the password
// and mixed forms, and the values in the captured stream with the exit status naming the button.
#include "harness/harness.h"

#include <ostream>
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

// The 12 x 50 box sits at row 5, column 14; its form window starts at screen row 8, column 17,
// so the labels start in column 17 and the fields in column 26.
constexpr int FORM_ROW = 8;
constexpr int LABEL_COL = 17;
constexpr int FIELD_COL = 26;
constexpr Pos OK_LABEL{15, 29};
constexpr Pos CANCEL_LABEL{15, 41};

std::vector<std::string> with(std::vector<std::string> front, std::vector<std::string> tail) {
    front.insert(front.end(), tail.begin(), tail.end());
    return front;
}

// Name and City are 20 columns wide, Zip 6; Name starts as Ada, Zip as 123.
// clang-format off
std::vector<std::string> three_fields(std::vector<std::string> options = {}) {
    return with(options, {"--form", "Your details:", "12", "50", "3",
                          "Name:", "1", "1", "Ada", "1", "10", "20", "0",
                          "City:", "2", "1", "", "2", "10", "20", "0",
                          "Zip:", "3", "1", "123", "3", "10", "6", "0"});
}
// clang-format on

bool cells_are(const Terminal& t, int row, int first, int count, int fg, int bg) {
    for (int c = first; c < first + count; ++c)
        if (!colours_are(t.cell(row, c), fg, bg)) return false;
    return true;
}

TEST(FormScreenTest, ThreeFieldsAreDrawnTypedAndReturned) {
    Terminal t;
    t.run_kestro(three_fields({"--title", "Who", "--output-separator", ":"}));
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    const std::vector<std::string> box = {
        "              +---------------------Who------------------------+",
        "              | Your details:                                  |",
        "              | +--------------------------------------------+ |",
        "              | |Name:    Ada                                | |",
        "              | |City:                                       | |",
        "              | |Zip:     123                                | |",
        "              | +--------------------------------------------+ |",
        "              |                                                |",
        "              |                                                |",
        "              +------------------------------------------------+",
        "              |           <  OK  >      <Cancel>               |",
        "              +------------------------------------------------+",
    };
    EXPECT_EQ(t.rows(5, 16), box) << t.dump();
    // The cursor starts at the first field's start; that field is the active one.
    EXPECT_TRUE(wait_for_cursor(t, Pos{FORM_ROW, FIELD_COL})) << t.dump();
    EXPECT_TRUE(cells_are(t, FORM_ROW, LABEL_COL, 9, black, white)) << "labels in menubox_color";
    EXPECT_TRUE(cells_are(t, FORM_ROW, FIELD_COL, 20, white, blue))
        << "the current field in form_active_text_color";
    EXPECT_TRUE(cells_are(t, FORM_ROW + 1, FIELD_COL, 20, white, 6)) << "form_text_color";
    EXPECT_TRUE(cells_are(t, FORM_ROW + 2, FIELD_COL, 6, white, 6)) << "six columns wide";
    EXPECT_TRUE(cells_are(t, FORM_ROW + 2, FIELD_COL + 6, 14, black, white)) << "then the form";

    t.type("Dr ");
    t.send_key(Key::Down);
    t.type("Paris");
    t.send_key(Key::Down);
    t.send_key(Key::End);
    t.type("45");
    ASSERT_TRUE(t.wait_for_text("12345")) << t.dump();
    EXPECT_EQ(t.row(FORM_ROW), "              | |Name:    Dr Ada                             | |");
    EXPECT_EQ(t.row(FORM_ROW + 1),
              "              | |City:    Paris                              | |");
    // Moving on drew the fields left behind in form_text_color again.
    EXPECT_TRUE(cells_are(t, FORM_ROW, FIELD_COL, 20, white, 6)) << t.dump();
    EXPECT_TRUE(cells_are(t, FORM_ROW + 2, FIELD_COL, 6, white, blue)) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "Dr Ada:Paris:12345:");
    EXPECT_EQ(t.mode_faults(), "");
}

// A field narrower than its text scrolls sideways to keep the cursor in it.
TEST(FormScreenTest, ANarrowFieldScrollsWithTheCursor) {
    Terminal t;
    t.run_kestro(three_fields());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.send_key(Key::Up);
    t.send_key(Key::End);
    t.type("4567890");
    ASSERT_TRUE(t.wait_for_text("67890")) << t.dump();
    EXPECT_EQ(t.row(FORM_ROW + 2),
              "              | |Zip:     67890                              | |");
    EXPECT_TRUE(wait_for_cursor(t, Pos{FORM_ROW + 2, FIELD_COL + 5})) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "Ada\n\n1234567890\n");
}

// The keys of a run, typed after the form is up, and what the script gets.
struct KeyCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<Input> strokes;
    int status;
    const char* result;
};

// clang-format off
const KeyCase key_cases[] = {
    {"enter on the fields is OK", {}, {Key::Enter}, 0, "Ada\n\n123\n"},
    {"down goes to the next field", {}, {Key::Down, std::string("!"), Key::Enter}, 0, "Ada\n!\n123\n"},
    {"down from the last field wraps to the first",
     {}, {Key::Down, Key::Down, Key::Down, std::string("!"), Key::Enter}, 0, "!Ada\n\n123\n"},
    {"up from the first field wraps to the last", {}, {Key::Up, std::string("!"), Key::Enter}, 0,
     "Ada\n\n!123\n"},
    {"ctrl-n and ctrl-p step between fields",
     {}, {Ctrl{'n'}, Ctrl{'n'}, Ctrl{'p'}, std::string("!"), Key::Enter}, 0, "Ada\n!\n123\n"},
    {"tab then enter presses OK", {}, {Key::Tab, Key::Enter}, 0, "Ada\n\n123\n"},
    {"tab twice then enter presses Cancel", {}, {Key::Tab, Key::Tab, Key::Enter}, 1, ""},
    {"tab past the last button comes back to the fields",
     {}, {Key::Tab, Key::Tab, Key::Tab, std::string("!"), Key::Enter}, 0, "!Ada\n\n123\n"},
    {"back-tab goes to the last button", {}, {Key::BackTab, Key::Enter}, 1, ""},
    {"right moves between the buttons", {}, {Key::Tab, Key::Right, Key::Enter}, 1, ""},
    {"down on the last button wraps to the first",
     {}, {Key::BackTab, Key::Down, Key::Enter}, 0, "Ada\n\n123\n"},
    {"space presses the focused button", {}, {Key::BackTab, std::string(" ")}, 1, ""},
    {"the hot key of Cancel on the buttons", {}, {Key::Tab, std::string("c")}, 1, ""},
    {"a capital C in a field is a character", {}, {std::string("C"), Key::Enter}, 0,
     "CAda\n\n123\n"},
    {"left and right move the cursor in a field",
     {}, {Key::Right, Key::Right, std::string("-"), Key::Left, Key::Left, std::string("+"),
          Key::Enter}, 0, "A+d-a\n\n123\n"},
    {"backspace and ctrl-u edit the field",
     {}, {Key::End, Key::Backspace, Key::Down, Key::Down, Ctrl{'u'}, std::string("9"), Key::Enter},
     0, "Ad\n\n9\n"},
    {"esc ends the form with nothing", {}, {std::string("x"), Key::Esc}, 255, ""},
    {"no-ok: enter on Cancel is OK", {"--no-ok"}, {Key::Tab, Key::Enter}, 0, "Ada\n\n123\n"},
    {"default button cancel starts on Cancel", {"--default-button", "cancel"}, {Key::Enter}, 1, ""},
    {"default item names the current field", {"--default-item", "Zip:"},
     {std::string("!"), Key::Enter}, 0, "Ada\n\n!123\n"},
    {"default item naming no label leaves the first", {"--default-item", "None"},
     {std::string("!"), Key::Enter}, 0, "!Ada\n\n123\n"},
    {"the extra button returns the fields", {"--extra-button"}, {Key::Tab, Key::Tab, Key::Enter},
     3, "Ada\n\n123\n"},
    {"help without item help names the label", {"--help-button"},
     {Key::Down, Key::BackTab, Key::Enter}, 2, "HELP City:"},
    {"help status adds the fields", {"--help-button", "--help-status"},
     {Key::Down, Key::BackTab, Key::Enter}, 2, "HELP City:\nAda\n\n123\n"},
    {"last key follows the fields", {"--last-key"}, {Key::Enter}, 0, "Ada\n\n123\n10\n"},
};
// clang-format on

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class FormKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(FormKeyTest, StatusAndResult) {
    const KeyCase& c = GetParam();
    Terminal t;
    t.run_kestro(three_fields(c.options), quick_escape());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    send(t, c.strokes);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(c.status)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), c.result);
    EXPECT_EQ(t.mode_faults(), "");
}

INSTANTIATE_TEST_SUITE_P(FormKeys, FormKeyTest, testing::ValuesIn(key_cases), case_name<KeyCase>);

// A field holds --max-input characters; without it 2048, whatever its input length says.
TEST(FormScreenTest, MaxInputLimitsWhatAFieldTakes) {
    {
        Terminal t;
        t.run_kestro(three_fields({"--max-input", "5"}));
        ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
        t.type("bcdef");
        ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.bells() >= 3; })) << t.dump();
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
        EXPECT_EQ(t.stderr_bytes(), "bcAda\n\n123\n");
        EXPECT_EQ(t.mode_faults(), "");
    }
    {
        Terminal t;
        t.run_kestro({"--form", "Long:", "10", "40", "1", "L:", "1", "1", "", "1", "4", "10", "3"});
        ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
        t.type(std::string(2050, 'x'));
        ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.bells() >= 2; })) << t.dump();
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
        EXPECT_EQ(t.stderr_bytes(), std::string(2048, 'x') + "\n");
        EXPECT_EQ(t.mode_faults(), "");
    }
}

// Six one-row items in a form window of three rows.
std::vector<std::string> six_fields() {
    std::vector<std::string> args = {"--form", "Six:", "0", "40", "3"};
    for (int i = 1; i <= 6; ++i) {
        const std::string n = std::to_string(i);
        for (const std::string& word : {"F" + n + ":", n, std::string("1"), "v" + n, n,
                                        std::string("5"), std::string("8"), std::string("0")})
            args.push_back(word);
    }
    return args;
}

TEST(FormScreenTest, ATallFormScrollsWithArrowsAndPercentages) {
    Terminal t;
    t.run_kestro(six_fields());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    const Pos corner = t.find("Six:");
    ASSERT_NE(corner.row, -1) << t.dump();
    const Pos frame{corner.row + 1, corner.col};
    const auto form = [&] { return area(t, frame, 5, 36); };
    // The arrows start five columns into the frame, the percentage eight before its end.
    EXPECT_EQ(form(), (std::vector<std::string>{
                          "+----------------------------------+",
                          "|F1: v1                            |",
                          "|F2: v2                            |",
                          "|F3: v3                            |",
                          "+-----v(+)-----------------50%-----+",
                      }))
        << t.dump();
    // Down past the last row shown brings the next row in: one row hidden above, two below.
    send(t, {Key::Down, Key::Down, Key::Down});
    ASSERT_TRUE(t.wait_for_text("F4: v4")) << t.dump();
    EXPECT_EQ(form(), (std::vector<std::string>{
                          "+-----^(-)-------------------------+",
                          "|F2: v2                            |",
                          "|F3: v3                            |",
                          "|F4: v4                            |",
                          "+-----v(+)-----------------66%-----+",
                      }))
        << t.dump();
    // One row hidden below: the down arrow still shows.
    t.send_key(Key::Down);
    ASSERT_TRUE(t.wait_for_text("F5: v5")) << t.dump();
    EXPECT_EQ(form()[4], "+-----v(+)-----------------83%-----+") << t.dump();
    t.send_key(Key::Down);
    ASSERT_TRUE(t.wait_for_text("F6: v6")) << t.dump();
    EXPECT_EQ(form(), (std::vector<std::string>{
                          "+-----^(-)-------------------------+",
                          "|F4: v4                            |",
                          "|F5: v5                            |",
                          "|F6: v6                            |",
                          "+--------------------------100%----+",
                      }))
        << t.dump();
    // On the last item Down would wrap round to a row out of view: a bell, no move.
    const int bells = t.bells();
    t.send_key(Key::Down);
    ASSERT_TRUE(t.wait_for([bells](const Terminal& s) { return s.bells() > bells; })) << t.dump();
    // Page up goes back a page at a time; the text typed stays with its field.
    t.type("!");
    t.send_key(Key::PageUp);
    t.send_key(Key::PageUp);
    ASSERT_TRUE(t.wait_for_text("F1: v1")) << t.dump();
    EXPECT_EQ(form()[4], "+-----v(+)-----------------50%-----+") << t.dump();
    // A click on the down arrow pages down.
    ASSERT_TRUE(t.click(frame.row + 4, frame.col + 6));
    ASSERT_TRUE(t.wait_for_text("F4: v4")) << t.dump();
    EXPECT_FALSE(t.contains("F1: v1")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "v1\nv2\nv3\nv4\nv5\n!v6\n");
    EXPECT_EQ(t.mode_faults(), "");
}

// Items of field length 0 or below are shown but never current, and never part of the result.
TEST(FormScreenTest, DisplayOnlyItemsAreShownButNotReturned) {
    Terminal t;
    // clang-format off
    t.run_kestro({"--form", "Mixed:", "12", "50", "3",
                  "Fixed:", "1", "1", "shown as is", "1", "10", "0", "0",
                  "Cut:", "2", "1", "abcdefghij", "2", "10", "-4", "0",
                  "Edit:", "3", "1", "e", "3", "10", "10", "0"});
    // clang-format on
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    EXPECT_EQ(t.row(FORM_ROW), "              | |Fixed:   shown as is                        | |");
    EXPECT_EQ(t.row(FORM_ROW + 1),
              "              | |Cut:     abcd                               | |");
    // The only editable item is current from the start.
    EXPECT_TRUE(wait_for_cursor(t, Pos{FORM_ROW + 2, FIELD_COL})) << t.dump();
    EXPECT_TRUE(cells_are(t, FORM_ROW, FIELD_COL, 11, 6, white)) << "form_item_readonly_color";
    EXPECT_TRUE(cells_are(t, FORM_ROW + 1, FIELD_COL, 4, 6, white)) << t.dump();
    // Movement never lands on a display-only item.
    send(t, {Key::Up, Key::Down, std::string("!"), Key::Enter});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "!e\n");
    EXPECT_EQ(t.mode_faults(), "");
}

// Without an editable item the focus starts on the buttons, and OK returns no text at all.
TEST(FormScreenTest, AFormWithoutFieldsStartsOnTheButtons) {
    Terminal t;
    t.run_kestro({"--form", "Note", "10", "40", "1", "Say", "1", "1", "hi", "1", "6", "0", "0"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    EXPECT_EQ(t.row(9), "                   | |Say  hi                           | |");
    const Pos ok = t.find("<  OK  >");
    EXPECT_TRUE(wait_for_cursor(t, Pos{ok.row, ok.col + 3})) << t.dump();
    EXPECT_TRUE(cells_are(t, 9, 27, 2, 6, white)) << "form_item_readonly_color";
    // Tab past Cancel does not reach the fields, since there is none to edit.
    send(t, {Key::Tab, Key::Tab});
    EXPECT_TRUE(wait_for_cursor(t, Pos{ok.row, ok.col + 3})) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

// The password form shows nothing of its fields (asterisks with --insecure), keeps the typed
// text and the result out of the trace, and still returns the passwords.
TEST(FormScreenTest, ThePasswordFormHidesItsFields) {
    for (const bool insecure : {false, true}) {
        Terminal t;
        const std::string trace_path = t.home() + "/trace";
        std::vector<std::string> args = {"--trace", trace_path};
        if (insecure) args.push_back("--insecure");
        // clang-format off
        args = with(args, {"--passwordform", "Secrets:", "12", "50", "2",
                           "Pin:", "1", "1", "", "1", "10", "20", "0",
                           "Word:", "2", "1", "old", "2", "10", "20", "0"});
        // clang-format on
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
        const std::string old_row =
            insecure ? "              | |Word:    ***" : "              | |Word:";
        EXPECT_EQ(t.row(FORM_ROW + 1).substr(0, old_row.size()), old_row) << t.dump();
        t.type("s3cret");
        t.send_key(Key::Down);
        t.send_key(Key::Tab);
        ASSERT_TRUE(wait_for_cursor(t, OK_LABEL)) << t.dump();
        EXPECT_EQ(t.row(FORM_ROW),
                  insecure ? "              | |Pin:     ******                             | |"
                           : "              | |Pin:                                        | |")
            << t.dump();
        EXPECT_FALSE(t.contains("s3cret")) << t.dump();
        EXPECT_FALSE(t.contains("old")) << t.dump();
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << insecure;
        EXPECT_EQ(t.stderr_bytes(), "s3cret\nold\n") << insecure;
        EXPECT_EQ(t.mode_faults(), "");

        const std::string trace = read_file(trace_path);
        EXPECT_NE(trace.find("# passwordform args:\n"), std::string::npos) << trace;
        EXPECT_EQ(trace.find("s3cret"), std::string::npos) << trace;
        EXPECT_EQ(password_key_traced(trace, "s3cret"), "") << trace;
        EXPECT_EQ(occurrences(trace, "chr * (ch=*, fkey=0)\n"), 6) << trace;
        EXPECT_NE(trace.find("# input_result: (hidden)\n"), std::string::npos) << trace;
        EXPECT_EQ(trace.find("# input_result:\n"), std::string::npos) << trace;
    }
}

// Type 2 is read-only: skipped by movement, drawn in form_item_readonly_color and still returned;
// type 1 is hidden, like a password form's fields.
TEST(FormScreenTest, TheMixedFormHasReadOnlyAndHiddenItems) {
    Terminal t;
    const std::string trace_path = t.home() + "/trace";
    // clang-format off
    t.run_kestro({"--trace", trace_path, "--mixedform", "Account:", "12", "50", "3",
                  "User:", "1", "1", "ada", "1", "10", "20", "0", "0",
                  "Host:", "2", "1", "fixed", "2", "10", "20", "0", "2",
                  "Pass:", "3", "1", "", "3", "10", "20", "0", "1"});
    // clang-format on
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    EXPECT_EQ(t.row(FORM_ROW + 1),
              "              | |Host:    fixed                              | |");
    EXPECT_TRUE(cells_are(t, FORM_ROW + 1, FIELD_COL, 20, 6, white)) << t.dump();
    t.type("!");
    t.send_key(Key::Down);
    // The read-only item is passed over: the cursor goes to the hidden field's start.
    ASSERT_TRUE(wait_for_cursor(t, Pos{FORM_ROW + 2, FIELD_COL})) << t.dump();
    t.type("s3cret");
    t.send_key(Key::Up);
    ASSERT_TRUE(wait_for_cursor(t, Pos{FORM_ROW, FIELD_COL})) << t.dump();
    EXPECT_EQ(t.row(FORM_ROW + 2),
              "              | |Pass:                                       | |");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "!ada\nfixed\ns3cret\n");
    EXPECT_EQ(t.mode_faults(), "");

    const std::string trace = read_file(trace_path);
    EXPECT_EQ(trace.find("s3cret"), std::string::npos) << trace;
    EXPECT_EQ(password_key_traced(trace, "s3cret"), "") << trace;
    EXPECT_EQ(occurrences(trace, "chr * (ch=*, fkey=0)\n"), 6) << trace;
    // The visible field's key is traced as it is.
    EXPECT_NE(trace.find("chr ! (ch=0x21, fkey=0)\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("# input_result: (hidden)\n"), std::string::npos) << trace;
}

// The help line shows the current item's help and is cleared on an item without one; the Help
// button then names that help text.
TEST(FormScreenTest, TheItemHelpLineFollowsTheCurrentItem) {
    Terminal t;
    RunOptions options;
    options.env = {{"KESTRO_ITEM_HELP", "6"}};
    // clang-format off
    t.run_kestro({"--item-help", "--help-button", "--form", "Help:", "12", "50", "2",
                  "One:", "1", "1", "", "1", "10", "10", "0", "first help",
                  "Two:", "2", "1", "", "2", "10", "10", "0", ""},
                 options);
    // clang-format on
    ASSERT_TRUE(t.wait_for_text("first help")) << t.dump();
    EXPECT_EQ(t.row(23), " first help");
    t.send_key(Key::Down);
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.row(23).empty(); })) << t.dump();
    t.send_key(Key::Up);
    ASSERT_TRUE(t.wait_for_text("first help")) << t.dump();
    t.send_key(Key::BackTab);
    t.send_key(Key::Enter);
    // The code is ITEM_HELP, which leaves as HELP unless KESTRO_ITEM_HELP names its own.
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(6));
    EXPECT_EQ(t.stderr_bytes(), "HELP first help");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(FormScreenTest, ClicksChooseAFieldOrAButton) {
    Terminal t;
    t.run_kestro(three_fields());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // On the Zip label, then on the City field.
    ASSERT_TRUE(t.click(FORM_ROW + 2, LABEL_COL + 1));
    ASSERT_TRUE(wait_for_cursor(t, Pos{FORM_ROW + 2, FIELD_COL})) << t.dump();
    ASSERT_TRUE(t.click(FORM_ROW + 1, FIELD_COL + 5));
    ASSERT_TRUE(wait_for_cursor(t, Pos{FORM_ROW + 1, FIELD_COL})) << t.dump();
    t.type("Rome");
    ASSERT_TRUE(t.wait_for_text("Rome")) << t.dump();
    ASSERT_TRUE(t.click(OK_LABEL.row, OK_LABEL.col));
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "Ada\nRome\n123\n");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(FormScreenTest, ClickingCancelEndsTheForm) {
    Terminal t;
    t.run_kestro(three_fields());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    ASSERT_TRUE(t.click(CANCEL_LABEL.row, CANCEL_LABEL.col + 2));
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(1));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

// A resize draws the form again in the new place with every field's text and the current field.
TEST(FormScreenTest, AResizeKeepsEveryFieldsText) {
    for (const char* form : {"--form", "--passwordform"}) {
        Terminal t;
        std::vector<std::string> args = three_fields({"--insecure"});
        args[1] = form;
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
        t.send_key(Key::Down);
        t.type("Oslo");
        ASSERT_TRUE(wait_for_cursor(t, Pos{FORM_ROW + 1, FIELD_COL + 4})) << t.dump();
        t.resize(30, 100);
        ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.find("Your details").row == 9; }))
            << t.dump();
        const bool shown = std::string(form) == "--form";
        EXPECT_EQ(
            t.row(11),
            shown ? "                        | |Name:    Ada                                | |"
                  : "                        | |Name:    ***                                | |")
            << t.dump();
        EXPECT_EQ(
            t.row(12),
            shown ? "                        | |City:    Oslo                               | |"
                  : "                        | |City:    ****                               | |")
            << t.dump();
        t.type("!");
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << form;
        EXPECT_EQ(t.stderr_bytes(), "Ada\nOslo!\n123\n") << form;
        EXPECT_EQ(t.mode_faults(), "") << form;
    }
}

} // namespace

namespace {

// In a UTF-8 locale a field's text is edited by characters and returned as the bytes typed.
TEST(FormScreenTest, AUtf8FieldIsEditedByCharacters) {
    RunOptions options;
    options.env = {{"LC_ALL", "C.UTF-8"}};
    Terminal t;
    t.run_kestro(
        {"--form", "Where:", "10", "40", "1", "City:", "1", "1", "Zürich", "1", "7", "10", "0"},
        options);
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return s.text_row(9).find("City: Zürich") != std::string::npos;
    })) << t.dump();
    send(t, {Key::End, Key::Backspace, Key::Left, Key::Left, Key::Left, Key::Backspace,
             std::string("ö")});
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return s.text_row(9).find("City: Zöric") != std::string::npos;
    })) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "Zöric\n");
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
