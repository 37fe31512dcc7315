// The message, info and yes/no boxes as a script's user meets them: what the box looks like,
// which keys and clicks close it with which exit status, scrolling a long text, and a terminal
// that changes size while the box is shown.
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

// Palette indices the shared helpers do not name.
constexpr int green = 2;
constexpr int magenta = 5;
constexpr int cyan = 6;

TEST(MsgboxScreenTest, MessageBoxIsDrawnAndClosedWithEnter) {
    Terminal t;
    t.run_kestro({"--title", "Note", "--msgbox", "Hello, world", "0", "0"});
    ASSERT_TRUE(t.wait_for_text("Hello, world")) << t.dump();
    // Centred on 24 x 80 with room for the shadow; a text that fits shows no percentage.
    // clang-format off
    const std::vector<std::string> box = {
        "+----Note------+",
        "| Hello, world |",
        "|              |",
        "+--------------+",
        "|   <  OK  >   |",
        "+--------------+",
    };
    // clang-format on
    EXPECT_EQ(area(t, {8, 31}, 6, 16), box) << t.dump();
    EXPECT_TRUE(colours_are(t.cell(9, 33), black, white)) << "text in kestro_color";
    EXPECT_TRUE(colours_are(t.cell(12, 35), white, blue)) << "OK in button_active_color";
    EXPECT_TRUE(t.cell(12, 35).bold);
    EXPECT_TRUE(colours_are(t.cell(12, 39), yellow, blue)) << "label in its active colour";
    EXPECT_TRUE(colours_are(t.cell(9, 47), black, black)) << "the shadow right of the box";
    EXPECT_TRUE(colours_are(t.cell(14, 40), black, black)) << "the shadow below the box";
    EXPECT_EQ(t.cursor(), (Pos{12, 38})) << "the cursor rests on the button's label";

    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

// A configuration that gives every part of a box a colour of its own, so that a part drawn in
// another part's colour shows (by default several of them are black on white).
const char* const distinct_colours = "kestro_color = (BLACK,WHITE,OFF)\n"
                                     "border_color = (RED,WHITE,OFF)\n"
                                     "border2_color = (GREEN,WHITE,OFF)\n"
                                     "title_color = (MAGENTA,WHITE,OFF)\n"
                                     "position_indicator_color = (CYAN,WHITE,OFF)\n";

struct ColouredCell {
    const char* part;
    Pos at;
    int fg;
};

// The frame, the separator, the title, the text and the percentage of a scrolling box, cell by
// cell; the message box and the yes/no box draw them in the same colours.
TEST(MsgboxScreenTest, EachPartOfTheBoxIsDrawnInItsColour) {
    // The 8 x 30 box sits at row 7, column 24: separator on row 12, buttons on row 13.
    const std::vector<ColouredCell> cells = {
        {"top left corner in border_color", {7, 24}, red},
        {"top edge in border_color", {7, 26}, red},
        {"left edge in border_color", {9, 24}, red},
        {"bottom left corner in border_color", {14, 24}, red},
        {"top right corner in border2_color", {7, 53}, green},
        {"right edge in border2_color", {9, 53}, green},
        {"bottom edge in border2_color", {14, 30}, green},
        {"title in title_color", {7, 37}, magenta},
        {"text in kestro_color", {8, 26}, black},
        {"separator's left tee in border_color", {12, 24}, red},
        {"separator line in border_color", {12, 30}, red},
        {"separator's right tee in border2_color", {12, 53}, green},
        {"percentage in position_indicator_color", {12, 48}, cyan},
        {"line after the percentage in border_color", {12, 51}, red},
        {"button row in kestro_color", {13, 25}, black},
    };
    for (const char* widget : {"--msgbox", "--yesno"}) {
        Terminal t;
        write_file(t.home() + "/.kestrorc", distinct_colours);
        t.run_kestro(
            {"--title", "Colours", widget, "1\\n2\\n3\\n4\\n5\\n6\\n7\\n8\\n9\\n10", "8", "30"});
        ASSERT_TRUE(t.wait_for_text("40%")) << widget << "\n" << t.dump();
        ASSERT_EQ(t.find("Colours"), (Pos{7, 34})) << t.dump();
        for (const ColouredCell& c : cells)
            EXPECT_TRUE(colours_are(t.cell(c.at.row, c.at.col), c.fg, white))
                << widget << ": " << c.part << " (" << t.cell(c.at.row, c.at.col).fg << ")";
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << widget;
        EXPECT_EQ(t.mode_faults(), "") << widget;
    }
}

// Keys and buttons that close a message box, with the exit status each one gives.
struct MessageCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<Input> inputs;
    int status;
};

TEST(MsgboxScreenTest, KeysAndButtonsEndTheMessageBox) {
    const std::vector<MessageCase> cases = {
        {"Esc", {}, {Key::Esc}, 255},
        {"space presses OK", {}, {std::string(" ")}, 0},
        {"hot key of OK", {}, {std::string("o")}, 0},
        {"Help by its hot key", {"--help-button"}, {std::string("h")}, 2},
        {"Help by Tab and Enter", {"--help-button"}, {Key::Tab, Key::Enter}, 2},
        {"Tab wraps back to OK", {"--help-button"}, {Key::Tab, Key::Tab, Key::Enter}, 0},
        {"Extra by Right and Enter", {"--extra-button"}, {Key::Right, Key::Enter}, 3},
        {"Enter under --no-ok", {"--no-ok", "--extra-button"}, {Key::Enter}, 0},
        {"^D leaves on Extra", {"--extra-button"}, {Key::Right, std::string("\x04")}, 3},
        {"--default-button help", {"--help-button", "--default-button", "help"}, {Key::Enter}, 2},
        {"--default-button cancel falls back to OK",
         {"--default-button", "cancel"},
         {Key::Enter},
         0},
    };
    for (const MessageCase& c : cases) {
        Terminal t;
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--msgbox", "Proceed.", "0", "0"});
        t.run_kestro(args, quick_escape());
        ASSERT_TRUE(t.wait_for_text("Proceed.")) << c.name << "\n" << t.dump();
        send(t, c.inputs);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(c.status)) << c.name;
        EXPECT_EQ(t.stderr_bytes(), "") << c.name;
        EXPECT_EQ(t.mode_faults(), "") << c.name;
    }
}

TEST(MsgboxScreenTest, StrayLetterRingsTheBell) {
    Terminal t;
    t.run_kestro({"--msgbox", "Proceed.", "0", "0"});
    ASSERT_TRUE(t.wait_for_text("Proceed.")) << t.dump();
    t.type("x");
    EXPECT_TRUE(t.wait_for([](const Terminal& s) { return s.bells() == 1; })) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(MsgboxScreenTest, InfoBoxReturnsAtOnceAndStaysOnTheScreen) {
    Terminal t;
    t.run_kestro({"--infobox", "Working...", "0", "0"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // clang-format off
    const std::vector<std::string> box = {
        "+--------------+",
        "| Working...   |",
        "+--------------+",
    };
    // clang-format on
    EXPECT_EQ(area(t, {10, 31}, 3, 16), box) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(MsgboxScreenTest, YesNoBoxShowsItsQuestionWithYesSelected) {
    Terminal t;
    t.run_kestro({"--title", "Question", "--yesno", "Go on?", "7", "40"});
    ASSERT_TRUE(t.wait_for_text("Go on?")) << t.dump();
    // clang-format off
    const std::vector<std::string> box = {
        "+--------------Question----------------+",
        "| Go on?                               |",
        "|                                      |",
        "|                                      |",
        "+--------------------------------------+",
        "|         < Yes >     < No  >          |",
        "+--------------------------------------+",
    };
    // clang-format on
    EXPECT_EQ(area(t, {8, 19}, 7, 40), box) << t.dump();
    const int buttons = 13;
    EXPECT_TRUE(colours_are(t.cell(buttons, 29), white, blue)) << "Yes in button_active_color";
    EXPECT_TRUE(colours_are(t.cell(buttons, 31), white, blue)) << "Y in the active key colour";
    EXPECT_TRUE(colours_are(t.cell(buttons, 32), yellow, blue)) << "es in the active label colour";
    EXPECT_TRUE(colours_are(t.cell(buttons, 41), black, white)) << "No in button_inactive_color";
    EXPECT_TRUE(colours_are(t.cell(buttons, 43), red, white)) << "N in the inactive key colour";

    // Moving to No swaps the colours and the cursor.
    t.send_key(Key::Right);
    ASSERT_TRUE(t.wait_for([&](const Terminal& s) {
        return colours_are(s.cell(buttons, 41), white, blue);
    })) << t.dump();
    EXPECT_TRUE(colours_are(t.cell(buttons, 29), black, white));
    EXPECT_EQ(t.cursor(), (Pos{buttons, 43}));
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(1));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

// Answers to a yes/no box, with the options in front of it and the exit status they give.
struct AnswerCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<Input> inputs;
    int status;
};

TEST(MsgboxScreenTest, YesNoAnswersGiveTheirExitStatus) {
    const std::vector<AnswerCase> cases = {
        {"Enter on Yes", {}, {Key::Enter}, 0},
        {"Right and Enter on No", {}, {Key::Right, Key::Enter}, 1},
        {"hot key n", {}, {std::string("n")}, 1},
        {"hot key Y", {}, {std::string("Y")}, 0},
        {"Esc", {}, {Key::Esc}, 255},
        {"Tab past No wraps to Yes", {}, {Key::Tab, Key::Tab, Key::Enter}, 0},
        {"Left from Yes wraps to No", {}, {Key::Left, Key::Enter}, 1},
        {"--defaultno selects No", {"--defaultno"}, {Key::Enter}, 1},
        {"--default-button no", {"--default-button", "no"}, {Key::Enter}, 1},
        {"Extra button", {"--extra-button"}, {Key::Right, Key::Enter}, 3},
        {"No after Extra", {"--extra-button"}, {Key::Right, Key::Right, Key::Enter}, 1},
        {"Help by its hot key", {"--help-button"}, {std::string("h")}, 2},
        {"--no-cancel keeps No's hot key", {"--no-cancel"}, {std::string("n")}, 1},
        {"Enter ignores --no-ok", {"--no-ok"}, {Key::Enter}, 0},
        {"--default-button extra",
         {"--extra-button", "--default-button", "extra"},
         {Key::Enter},
         3},
        {"--default-button help", {"--help-button", "--default-button", "help"}, {Key::Enter}, 2},
        {"^D leaves on No", {}, {Key::Right, std::string("\x04")}, 1},
        // b is also a paging key here; the hot key of the Back button wins in either case.
        {"hot key b of Back", {"--extra-button", "--extra-label", "Back"}, {std::string("b")}, 3},
        {"hot key B of Back", {"--extra-button", "--extra-label", "Back"}, {std::string("B")}, 3},
    };
    for (const AnswerCase& c : cases) {
        Terminal t;
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--yesno", "Go on?", "0", "0"});
        t.run_kestro(args, quick_escape());
        ASSERT_TRUE(t.wait_for_text("Go on?")) << c.name << "\n" << t.dump();
        send(t, c.inputs);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(c.status)) << c.name;
        EXPECT_EQ(t.stderr_bytes(), "") << c.name;
        EXPECT_EQ(t.mode_faults(), "") << c.name;
    }
}

TEST(MsgboxScreenTest, CancelStatusFollowsTheEnvironment) {
    RunOptions options;
    options.env = {{"KESTRO_CANCEL", "7"}};
    Terminal t;
    t.run_kestro({"--yesno", "Go on?", "0", "0"}, options);
    ASSERT_TRUE(t.wait_for_text("Go on?")) << t.dump();
    t.type("n");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(7));
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(MsgboxScreenTest, ChainedBoxesEndWithTheLastStatus) {
    Terminal t;
    t.run_kestro({"--msgbox", "One.", "0", "0", "--and-widget", "--yesno", "Two?", "0", "0"});
    ASSERT_TRUE(t.wait_for_text("One.")) << t.dump();
    t.send_key(Key::Enter);
    ASSERT_TRUE(t.wait_for_text("Two?")) << t.dump();
    EXPECT_FALSE(t.contains("One.")) << "the first box is gone\n" << t.dump();
    t.type("n");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(1));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

// Ten lines in a box with four text rows: the separator line shows how far the text has come.
TEST(MsgboxScreenTest, LongMessageScrollsWithThePercentageOnTheSeparator) {
    Terminal t;
    t.run_kestro({"--msgbox",
                  "line 1\\nline 2\\nline 3\\nline 4\\nline 5\\nline 6\\nline 7\\nline 8\\nline "
                  "9\\nline 10",
                  "8", "30"});
    ASSERT_TRUE(t.wait_for_text("40%")) << t.dump();
    const Pos corner{7, 24};
    // clang-format off
    EXPECT_EQ(area(t, {8, 24}, 5, 30), (std::vector<std::string>{
        "| line 1                     |",
        "| line 2                     |",
        "| line 3                     |",
        "| line 4                     |",
        "+-----------------------40%--+",
    })) << t.dump();
    // clang-format on
    EXPECT_TRUE(colours_are(t.cell(12, 48), blue, white)) << "position_indicator_color";
    EXPECT_EQ(t.row(corner.row), std::string(24, ' ') + "+----------------------------+");

    t.send_key(Key::PageDown);
    ASSERT_TRUE(t.wait_for_text("80%")) << t.dump();
    // clang-format off
    EXPECT_EQ(area(t, {8, 24}, 5, 30), (std::vector<std::string>{
        "| line 5                     |",
        "| line 6                     |",
        "| line 7                     |",
        "| line 8                     |",
        "+-----------------------80%--+",
    })) << t.dump();
    // clang-format on

    t.send_key(Key::End);
    ASSERT_TRUE(t.wait_for_text("100%")) << t.dump();
    // clang-format off
    EXPECT_EQ(area(t, {8, 24}, 5, 30), (std::vector<std::string>{
        "| line 7                     |",
        "| line 8                     |",
        "| line 9                     |",
        "| line 10                    |",
        "+-----------------------100%-+",
    })) << t.dump();
    // clang-format on

    // At the end Down cannot move, but it is a scrolling key: no bell.
    t.send_key(Key::Down);
    t.send_key(Key::Up);
    ASSERT_TRUE(t.wait_for_text("90%")) << t.dump();
    EXPECT_EQ(t.row(8), std::string(24, ' ') + "| line 6                     |");
    t.send_key(Key::Home);
    ASSERT_TRUE(t.wait_for_text("40%")) << t.dump();
    EXPECT_EQ(t.row(8), std::string(24, ' ') + "| line 1                     |");
    EXPECT_EQ(t.bells(), 0);

    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

// Wider than curses' largest window in columns, yet only some thousand lines once wrapped: the
// text is wrapped on a page just as tall as it needs, so it still scrolls.
TEST(MsgboxScreenTest, AVeryLongMessageStillScrolls) {
    std::string text;
    for (int i = 0; i < 8000; ++i)
        text += "word ";
    Terminal t;
    t.run_kestro({"--msgbox", text, "10", "40"});
    ASSERT_TRUE(t.wait_for_text("0%")) << t.dump();
    EXPECT_EQ(t.row(7), std::string(19, ' ') + "| word word word word word word word   |");
    t.send_key(Key::End);
    ASSERT_TRUE(t.wait_for_text("100%")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(MsgboxScreenTest, HlineTextSitsOnTheBottomBorder) {
    Terminal t;
    t.run_kestro({"--hline", "Press Enter", "--msgbox", "Placed.", "8", "30"});
    ASSERT_TRUE(t.wait_for_text("Placed.")) << t.dump();
    EXPECT_EQ(area(t, {14, 24}, 1, 30), std::vector<std::string>{"+------[Press Enter]---------+"})
        << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(MsgboxScreenTest, YesNoTextScrollsToo) {
    Terminal t;
    t.run_kestro({"--yesno", "one\\ntwo\\nthree\\nfour\\nfive", "7", "30"});
    ASSERT_TRUE(t.wait_for_text("60%")) << t.dump();
    t.type("j");
    ASSERT_TRUE(t.wait_for_text("80%")) << t.dump();
    // clang-format off
    EXPECT_EQ(area(t, {8, 24}, 7, 30), (std::vector<std::string>{
        "+----------------------------+",
        "| two                        |",
        "| three                      |",
        "| four                       |",
        "+-----------------------80%--+",
        "|     < Yes >   < No  >      |",
        "+----------------------------+",
    })) << t.dump();
    // clang-format on
    t.type("y");
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

// The frame is drawn with the terminal's line characters, or with plain ASCII on request.
TEST(MsgboxScreenTest, AsciiLinesDrawTheFrameInPlainCharacters) {
    struct Case {
        std::vector<std::string> options;
        char32_t corner;
        char32_t horizontal;
        char32_t vertical;
    };
    const std::vector<Case> cases = {
        {{}, U'\u250c', U'\u2500', U'\u2502'},
        {{"--ascii-lines"}, U'+', U'-', U'|'},
    };
    for (const Case& c : cases) {
        Terminal t;
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--msgbox", "Hello, world", "0", "0"});
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("Hello, world")) << t.dump();
        EXPECT_EQ(t.cell(8, 31).ch, c.corner) << t.dump();
        EXPECT_EQ(t.cell(8, 32).ch, c.horizontal);
        EXPECT_EQ(t.cell(9, 31).ch, c.vertical);
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
        EXPECT_EQ(t.mode_faults(), "");
    }
}

// A 10 x 40 box: centred in the room left by the shadow, or in the whole screen without one.
TEST(MsgboxScreenTest, NoShadowCentresTheBoxOnTheWholeScreen) {
    struct Case {
        std::vector<std::string> options;
        Pos corner;
        int right_of_box_bg;
    };
    const std::vector<Case> cases = {
        {{}, {6, 19}, black},
        {{"--no-shadow"}, {7, 20}, blue},
    };
    for (const Case& c : cases) {
        Terminal t;
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--msgbox", "Placed.", "10", "40"});
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("Placed.")) << t.dump();
        EXPECT_EQ(t.find("+------"), c.corner) << t.dump();
        EXPECT_EQ(t.find("Placed."), (Pos{c.corner.row + 1, c.corner.col + 2}));
        EXPECT_EQ(t.cell(c.corner.row + 1, c.corner.col + 40).bg, c.right_of_box_bg);
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
        EXPECT_EQ(t.mode_faults(), "");
    }
}

// The box is rebuilt for the new size, centred again, and keeps its scroll position and button.
TEST(MsgboxScreenTest, ResizeRebuildsTheBoxAtTheNewSize) {
    Terminal t;
    t.run_kestro({"--help-button", "--msgbox", "a\\nb\\nc\\nd\\ne\\nf", "8", "30"});
    ASSERT_TRUE(t.wait_for_text("66%")) << t.dump();
    EXPECT_EQ(t.find("+------"), (Pos{7, 24}));
    t.send_key(Key::Down);
    ASSERT_TRUE(t.wait_for_text("83%")) << t.dump();
    t.send_key(Key::Tab);
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        Pos help = s.find("Help");
        return help.row >= 0 && s.cell(help.row, help.col).bg == blue;
    })) << t.dump();

    t.resize(30, 100);
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return s.find("+------") == Pos{10, 34};
    })) << t.dump();
    ASSERT_TRUE(t.wait_for_text("83%")) << t.dump();
    // Nothing is left of the old box: the screen is blank around the new one.
    const std::string margin(34, ' ');
    EXPECT_EQ(t.rows(8, 19), (std::vector<std::string>{
                                 "",
                                 "",
                                 margin + "+----------------------------+",
                                 margin + "| b                          |",
                                 margin + "| c                          |",
                                 margin + "| d                          |",
                                 margin + "| e                          |",
                                 margin + "+-----------------------83%--+",
                                 margin + "|   <  OK  >  < Help >       |",
                                 margin + "+----------------------------+",
                                 "",
                                 "",
                             }))
        << t.dump();

    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(2)) << "Help stayed selected";
    EXPECT_EQ(t.mode_faults(), "");
}

// A click on a button ends the box with that button's status. The message box also answers a
// click in the middle of its button row with OK, where with two buttons there is only a gap.
TEST(MsgboxScreenTest, ClickOnAButtonEndsTheBox) {
    struct Case {
        std::vector<std::string> options;
        const char* widget;
        const char* label; // nullptr: the middle of the button row, row 13, column 19 + 18
        int status;
    };
    const std::vector<Case> cases = {
        {{}, "--msgbox", "OK", 0},
        {{"--extra-button", "--help-button"}, "--msgbox", "Extra", 3},
        {{"--extra-button", "--help-button"}, "--msgbox", "Help", 2},
        {{"--extra-button"}, "--msgbox", nullptr, 0},
        {{}, "--yesno", "No", 1},
        {{}, "--yesno", "Yes", 0},
        {{"--extra-button"}, "--yesno", "Extra", 3},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.widget) + " " + (c.label ? c.label : "gap");
        Terminal t;
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {c.widget, "Click a button.", "7", "40"});
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("Click a button.")) << name << "\n" << t.dump();
        ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.mouse_reporting(); }));
        const Pos at = c.label != nullptr ? t.find(c.label) : Pos{13, 37};
        ASSERT_GE(at.row, 0) << t.dump();
        if (c.label == nullptr) {
            ASSERT_EQ(t.cell(at.row, at.col).shown, ' ') << t.dump();
        }
        ASSERT_TRUE(t.click(at.row, at.col));
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(c.status)) << name;
        EXPECT_EQ(t.mode_faults(), "") << name;
    }
}

// The number of the last key read follows the box; a hot key counts as no key (-1), and so does
// the info box, which reads none.
TEST(MsgboxScreenTest, LastKeyIsWrittenAfterTheBox) {
    struct Case {
        const char* widget;
        std::vector<Input> inputs;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"--msgbox", {Key::Enter}, "10 "},
        {"--yesno", {Key::Enter}, "10 "},
        {"--yesno", {std::string("y")}, "-1 "},
        {"--infobox", {}, "-1 "},
    };
    for (const Case& c : cases) {
        Terminal t;
        t.run_kestro({"--last-key", c.widget, "Press a key.", "0", "0"});
        ASSERT_TRUE(t.wait_for_text("Press a key.")) << c.widget << "\n" << t.dump();
        send(t, c.inputs);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << c.widget;
        EXPECT_EQ(t.stderr_bytes(), c.result) << c.widget;
        EXPECT_EQ(t.mode_faults(), "") << c.widget;
    }
}

// Two rows besides the text for the buttons, and the box wide enough for them: at least 12
// columns inside a message box, 25 inside a yes/no box, more when the button row needs it.
TEST(MsgboxScreenTest, PrintSizeReportsTheBoxSize) {
    struct Case {
        std::vector<std::string> args;
        std::vector<Input> inputs;
        const char* size;
    };
    const std::vector<Case> cases = {
        {{"--msgbox", "Hello", "0", "0"}, {Key::Enter}, "Size: 5, 16\n"},
        {{"--msgbox", "Hello", "9", "33"}, {Key::Enter}, "Size: 9, 33\n"},
        {{"--infobox", "Hello", "0", "0"}, {}, "Size: 3, 16\n"},
        {{"--yesno", "Hello", "0", "0"}, {Key::Enter}, "Size: 5, 29\n"},
        {{"--extra-button", "--help-button", "--yesno", "Hello", "0", "0"},
         {Key::Enter},
         "Size: 5, 36\n"},
    };
    for (const Case& c : cases) {
        Terminal t;
        std::vector<std::string> args = {"--print-size"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("Hello")) << c.size << t.dump();
        send(t, c.inputs);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << c.size;
        EXPECT_EQ(t.stderr_bytes(), c.size);
        EXPECT_EQ(t.mode_faults(), "") << c.size;
    }
}

TEST(MsgboxScreenTest, TraceListsTheArguments) {
    Terminal t;
    const std::string trace = t.home() + "/trace";
    t.run_kestro({"--trace", trace, "--title", "T", "--msgbox", "Hi", "0", "0", "--and-widget",
                  "--yesno", "Go on?", "7", "40"});
    ASSERT_TRUE(t.wait_for_text("Hi")) << t.dump();
    t.send_key(Key::Enter);
    ASSERT_TRUE(t.wait_for_text("Go on?")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    const std::string text = read_file(trace);
    EXPECT_NE(text.find("# msgbox args:\n"
                        "#         title = T\n"
                        "#       message = Hi\n"
                        "#        height = 0\n"
                        "#         width = 0\n"
                        "#      pauseopt = 1\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("# yesno args:\n"
                        "#         title = <NULL>\n"
                        "#       message = Go on?\n"
                        "#        height = 7\n"
                        "#         width = 40\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
