// How the boxes take the user's answer, seen from the terminal: where the buttons sit and how the
// selected one is coloured, hot keys that share a letter with a paging key, time-outs, a resize,
// windows kept on the screen by a chain, and the terminal left in order by every way out.
#include "harness/harness.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::Cell;
using harness::ExitStatus;
using harness::Key;
using harness::Pos;
using harness::RunOptions;
using harness::Terminal;

namespace {

// A 7 x 40 yes/no box and a 10 x 40 input box on a 24 x 80 screen both start at column 19; their
// button rows are screen rows 13 and 14.
constexpr int BOX_COLUMN = 19;

struct ButtonRowCase {
    const char* name;
    std::vector<std::string> args;
    int row;
    const char* picture; // the row inside the frame, 40 columns
    int second;          // where the second button starts in the box
};

// Two buttons of six-column labels in 40 columns leave 24 free: a gap of 4, a margin of 8 and a
// step of 12. Yes and No have five-column labels: 26 free, a gap of 5, a margin of 10.
TEST(InteractionScreenTest, ButtonsSitWhereTheSpacingPutsThem) {
    const std::vector<ButtonRowCase> cases = {
        {"input box",
         {"--inputbox", "Name:", "10", "40"},
         14,
         "|       <  OK  >    <Cancel>           |",
         20},
        {"yes/no box labelled OK and Cancel",
         {"--yes-label", "OK", "--no-label", "Cancel", "--yesno", "Go on?", "7", "40"},
         13,
         "|       <  OK  >    <Cancel>           |",
         20},
        {"yes/no box",
         {"--yesno", "Go on?", "7", "40"},
         13,
         "|         < Yes >     < No  >          |",
         22},
    };
    for (const ButtonRowCase& c : cases) {
        Terminal t;
        t.run_kestro(c.args);
        const std::vector<std::string> picture = {c.picture};
        ASSERT_TRUE(t.wait_for([&](const Terminal& s) {
            return area(s, {c.row, BOX_COLUMN}, 1, 40) == picture;
        })) << c.name
            << "\n"
            << t.dump();
        // The mouse regions lie where the buttons are drawn: a click on the second one.
        ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.mouse_reporting(); }));
        ASSERT_TRUE(t.click(c.row, BOX_COLUMN + c.second + 1));
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(1)) << c.name;
        EXPECT_EQ(t.mode_faults(), "") << c.name;
    }
}

struct CellColour {
    int col; // in the box
    int fg;
    int bg;
    bool bold;
};

// Brackets in the button colour, the hot key in the key colour and the rest of the label, its
// padding included, in the label colour; active and inactive variants. Bold marks the colours
// that are highlighted by default: all active ones and the inactive label.
TEST(InteractionScreenTest, EachCellOfAButtonHasItsColour) {
    Terminal t;
    t.run_kestro({"--yes-label", "OK", "--no-label", "Cancel", "--yesno", "Go on?", "7", "40"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // The cursor is placed last, on the selected label's first letter.
    EXPECT_TRUE(t.wait_for([](const Terminal& s) {
        return s.cursor() == Pos{13, BOX_COLUMN + 11};
    })) << t.dump();
    const std::vector<CellColour> cells = {
        {8, white, blue, true},    // < of OK
        {9, yellow, blue, true},   // padding
        {11, white, blue, true},   // O, the hot key
        {12, yellow, blue, true},  // K
        {15, white, blue, true},   // >
        {20, black, white, false}, // < of Cancel
        {21, red, white, false},   // C, the hot key
        {22, black, white, true},  // a
        {27, black, white, false}, // >
    };
    for (const CellColour& c : cells) {
        const Cell cell = t.cell(13, BOX_COLUMN + c.col);
        EXPECT_TRUE(colours_are(cell, c.fg, c.bg))
            << "column " << c.col << ": " << cell.fg << " on " << cell.bg;
        EXPECT_EQ(cell.bold, c.bold) << "column " << c.col;
    }
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

struct HotKeyCase {
    const char* name;
    std::vector<std::string> options;
    std::string key;
    int status;
};

// The hot key is a label's first capital letter not taken by an earlier label, in either case.
TEST(InteractionScreenTest, HotKeysFollowTheLabels) {
    const std::vector<HotKeyCase> cases = {
        {"o of OK", {"--yes-label", "OK", "--no-label", "Cancel"}, "o", 0},
        {"C of Cancel", {"--yes-label", "OK", "--no-label", "Cancel"}, "C", 1},
        {"E of Extra", {"--extra-button"}, "e", 3},
        {"O of Start Over, whose S is taken",
         {"--yes-label", "Stop", "--no-label", "Start Over"},
         "o",
         1},
        {"H of Help beside Extra", {"--extra-button", "--help-button"}, "H", 2},
    };
    for (const HotKeyCase& c : cases) {
        Terminal t;
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--yesno", "Go on?", "0", "0"});
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("Go on?")) << c.name << "\n" << t.dump();
        t.type(c.key);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(c.status)) << c.name;
        EXPECT_EQ(t.mode_faults(), "") << c.name;
    }
}

// A user binding of B takes the letter back from the Back button: B pages back through the text.
TEST(InteractionScreenTest, ABindingOfTheHotKeyLetterWinsOverTheButton) {
    Terminal t;
    const std::string rc = t.home() + "/keys.rc";
    write_file(rc, "bindkey yesno \\102 PAGE_PREV\n");
    RunOptions options;
    options.env = {{"KESTRORC", rc}};
    t.run_kestro({"--extra-button", "--extra-label", "Back", "--yesno",
                  "1\\n2\\n3\\n4\\n5\\n6\\n7\\n8\\n9\\n10", "8", "40"},
                 options);
    ASSERT_TRUE(t.wait_for_text("< Back >")) << t.dump();
    ASSERT_TRUE(t.wait_for_text("40%")) << t.dump();
    t.send_key(Key::End);
    ASSERT_TRUE(t.wait_for_text("100%")) << t.dump();
    t.type("B");
    ASSERT_TRUE(t.wait_for_text("60%")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

// Page by page to the end: the last page shows the last lines and 100%, and one more page down
// cannot move but is no stray key either.
TEST(InteractionScreenTest, PagingDownReachesTheEndOfALongText) {
    Terminal t;
    t.run_kestro({"--msgbox", "1\\n2\\n3\\n4\\n5\\n6\\n7\\n8\\n9\\n10", "8", "30"});
    ASSERT_TRUE(t.wait_for_text("40%")) << t.dump();
    t.send_key(Key::PageDown);
    ASSERT_TRUE(t.wait_for_text("80%")) << t.dump();
    t.send_key(Key::PageDown);
    ASSERT_TRUE(t.wait_for_text("100%")) << t.dump();
    // clang-format off
    EXPECT_EQ(area(t, {8, 24}, 5, 30), (std::vector<std::string>{
        "| 7                          |",
        "| 8                          |",
        "| 9                          |",
        "| 10                         |",
        "+-----------------------100%-+",
    })) << t.dump();
    // clang-format on
    t.send_key(Key::PageDown);
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.bells(), 0);
    EXPECT_EQ(t.mode_faults(), "");
}

struct TimeoutCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
    int status;
    const char* err;
};

// Nobody answers: the box ends as if Esc had been pressed, or, when the script asked for a status
// of its own, the program ends with it.
TEST(InteractionScreenTest, ATimeOutEndsTheBox) {
    const std::vector<TimeoutCase> cases = {
        {"like Esc", {}, 255, ""},
        {"with KESTRO_TIMEOUT", {{"KESTRO_TIMEOUT", "5"}}, 5, "\ntimeout\n"},
    };
    for (const TimeoutCase& c : cases) {
        RunOptions options;
        options.env = c.env;
        Terminal t;
        t.run_kestro({"--timeout", "1", "--msgbox", "Waiting.", "0", "0"}, options);
        ASSERT_TRUE(t.wait_for_text("Waiting.")) << c.name << "\n" << t.dump();
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(c.status)) << c.name;
        EXPECT_EQ(t.stderr_bytes(), c.err) << c.name;
        EXPECT_EQ(t.mode_faults(), "") << c.name;
    }
}

// Without --hfile the help-file key has nothing to show: it is consumed, and the box goes on as
// before.
TEST(InteractionScreenTest, HelpFileKeyWithoutAHelpFileIsConsumed) {
    Terminal t;
    t.run_kestro({"--msgbox", "Read me.", "0", "0"});
    ASSERT_TRUE(t.wait_for_text("Read me.")) << t.dump();
    std::vector<std::string> before = t.rows();
    t.send_key(Key::F1);
    t.send_ctrl('e');
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.rows(), before);
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

// The help viewer has clicks of its own; once it is gone the box under it answers clicks again.
TEST(InteractionScreenTest, AfterTheHelpFileTheBoxStillAnswersClicks) {
    Terminal t;
    write_file(t.home() + "/help.txt", "Some help.\n");
    t.run_kestro({"--hfile", t.home() + "/help.txt", "--yesno", "Go on?", "7", "40"});
    ASSERT_TRUE(t.wait_for_text("Go on?")) << t.dump();
    t.send_key(Key::F1);
    ASSERT_TRUE(t.wait_for_text("Some help.")) << t.dump();
    t.send_key(Key::Enter);
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return !s.contains("Some help.") && s.contains("Go on?");
    })) << t.dump();
    harness::Pos no = t.find("< No  >");
    ASSERT_GE(no.row, 0) << t.dump();
    ASSERT_TRUE(t.click(no.row, no.col + 3));
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(1)) << t.dump();
    EXPECT_EQ(t.mode_faults(), "");
}

// The help viewer builds its own EXIT row; a tail box under it keeps its EXIT and Help buttons.
TEST(InteractionScreenTest, AfterTheHelpFileATailBoxKeepsItsButtons) {
    Terminal t;
    write_file(t.home() + "/help.txt", "Some help.\n");
    write_file(t.home() + "/log", "a line\n");
    t.run_kestro({"--hfile", t.home() + "/help.txt", "--help-button", "--tailbox",
                  t.home() + "/log", "10", "50"});
    ASSERT_TRUE(t.wait_for_text("< Help >")) << t.dump();
    t.send_key(Key::F1);
    ASSERT_TRUE(t.wait_for_text("Some help.")) << t.dump();
    t.send_key(Key::Enter);
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return !s.contains("Some help.") && s.contains("a line");
    })) << t.dump();
    // A resize draws the row again from the box's labels.
    t.resize(30, 100);
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.find("< EXIT >").row == 17; }))
        << t.dump();
    EXPECT_TRUE(t.contains("< Help >")) << t.dump();
    harness::Pos help = t.find("< Help >");
    ASSERT_TRUE(t.click(help.row, help.col + 3));
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(2)) << t.dump();
    EXPECT_EQ(t.mode_faults(), "");
}

// A smaller terminal: the yes/no box is centred again, whole, with No still selected.
TEST(InteractionScreenTest, AResizeCentresTheYesNoBoxOnTheNewSize) {
    Terminal t;
    t.run_kestro({"--yesno", "Go on?", "7", "40"});
    ASSERT_TRUE(t.wait_for_text("Go on?")) << t.dump();
    t.send_key(Key::Right);
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return colours_are(s.cell(13, BOX_COLUMN + 22), white, blue);
    })) << t.dump();

    t.resize(15, 50);
    // Row (15 - 1 - 7) / 2 = 3, column (50 - 2 - 40) / 2 = 4; nothing else on the screen.
    // clang-format off
    const std::vector<std::string> screen = {
        "",
        "",
        "",
        "    +--------------------------------------+",
        "    | Go on?                               |",
        "    |                                      |",
        "    |                                      |",
        "    +--------------------------------------+",
        "    |         < Yes >     < No  >          |",
        "    +--------------------------------------+",
        "",
        "",
        "",
        "",
        "",
    };
    // clang-format on
    EXPECT_TRUE(t.wait_for([&](const Terminal& s) { return s.rows() == screen; })) << t.dump();
    EXPECT_TRUE(colours_are(t.cell(8, 4 + 22), white, blue)) << "No is still selected";
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(1));
    EXPECT_EQ(t.mode_faults(), "");
}

// A box of a chain that ends leaves its picture on the screen for the next box to draw over.
// With --keep-window it also stays a window: the next box's shadow falls on its frame instead of
// blanking it, and when the next box ends the kept box is drawn again over the hole.
TEST(InteractionScreenTest, KeepWindowKeepsTheFirstBoxOfAChain) {
    // The 12 x 60 box sits at row 5, column 9; the 5 x 16 one at row 9, column 31, its shadow
    // row on the first box's separator, row 14.
    // clang-format off
    const std::vector<std::string> first = {
        "+----------------------------------------------------------+",
        "| First box, kept.                                         |",
        "|                                                          |",
        "|                                                          |",
        "|                                                          |",
        "|                                                          |",
        "|                                                          |",
        "|                                                          |",
        "|                                                          |",
        "+----------------------------------------------------------+",
        "|                         <  OK  >                         |",
        "+----------------------------------------------------------+",
    };
    // clang-format on
    Terminal t;
    t.run_kestro({"--keep-window", "--msgbox", "First box, kept.", "12", "60", "--and-widget",
                  "--msgbox", "Second.", "0", "0"});
    ASSERT_TRUE(t.wait_for([&](const Terminal& s) {
        return area(s, {5, 9}, 12, 60) == first;
    })) << t.dump();
    t.send_key(Key::Enter);
    ASSERT_TRUE(t.wait_for_text("Second.")) << t.dump();
    EXPECT_EQ(t.find("First box, kept."), (Pos{6, 11})) << t.dump();
    const std::string separator = "         +" + std::string(58, '-') + "+";
    EXPECT_TRUE(t.wait_for([&](const Terminal& s) {
        return s.row(14) == separator && colours_are(s.cell(14, 40), black, black);
    })) << "the second box's shadow on the first box's line\n"
        << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(area(t, {5, 9}, 12, 60), first) << t.dump();
    EXPECT_EQ(t.mode_faults(), "");
}

struct FatalCase {
    const char* name;
    std::vector<std::string> args;
    const char* err;
};

// Errors found once the screen is in use (in the arguments of the box after the first) end the
// program, with the terminal given back first.
TEST(InteractionScreenTest, AnErrorAfterTheScreenStartedRestoresTheTerminal) {
    const std::vector<FatalCase> cases = {
        {"unknown option in a chain",
         {"--msgbox", "a", "0", "0", "--and-widget", "--bogus", "x"},
         "\nUnknown option --bogus.\nUse --help to list options.\n\n\n"},
        {"too few arguments in a chain",
         {"--msgbox", "a", "0", "0", "--and-widget", "--yesno", "b"},
         "\nExpected at least 3 tokens for --yesno, have 1.\nUse --help to list options.\n\n\n"},
    };
    for (const FatalCase& c : cases) {
        Terminal t;
        t.run_kestro(c.args);
        ASSERT_TRUE(t.wait_for_text("OK")) << c.name << "\n" << t.dump();
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255)) << c.name;
        EXPECT_EQ(t.stderr_bytes(), c.err) << c.name;
        EXPECT_EQ(t.mode_faults(), "") << c.name;
    }
}

} // namespace
