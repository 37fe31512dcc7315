// Hostile and unlucky runs: command lines, files and terminals that once crashed the program, left
// the terminal raw or lost the user's answer. Each ends with the specified message and status and
// the terminal back in its normal mode.
#include "harness/harness.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Key;
using harness::RunOptions;
using harness::Terminal;

namespace {

struct placement_case {
    const char* name;
    std::string row;
    std::string column;
    std::string message;
};

void PrintTo(const placement_case& c, std::ostream* out) {
    *out << c.name;
}

class OffScreenBoxTest : public testing::TestWithParam<placement_case> {};

// curses keeps window places in short integers; a box past the screen's edge must be refused
// before curses wraps it around and draws outside its memory.
TEST_P(OffScreenBoxTest, EndsWithTheWindowErrorAndARestoredTerminal) {
    const placement_case& c = GetParam();
    Terminal t;
    t.run_kestro({"--begin", c.row, c.column, "--msgbox", "hi", "5", "20"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.stderr_bytes(), "\n" + c.message + "\n\n");
    EXPECT_EQ(t.mode_faults(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Placements, OffScreenBoxTest,
    testing::Values(placement_case{"FarBelow", "100000", "5",
                                   "Can't make new window at (100000,5), size (5,20)."},
                    placement_case{"FarRight", "5", "100000",
                                   "Can't make new window at (5,100000), size (5,20)."},
                    placement_case{"NearTheLimit", "2147483600", "0",
                                   "Can't make new window at (2147483600,0), size (5,20)."},
                    placement_case{
                        "AtTheLimit", "2147483647", "2147483647",
                        "Can't make new window at (2147483647,2147483647), size (5,20)."},
                    placement_case{"JustBelowTheScreen", "24", "0",
                                   "Can't make new window at (24,0), size (5,20)."}),
    [](const testing::TestParamInfo<placement_case>& info) { return info.param.name; });

// A box whose corner is on the screen keeps working; only its outside cells are lost.
TEST(OffScreenBoxTest, ABoxReachingPastTheBottomStillWorks) {
    Terminal t;
    t.run_kestro({"--begin", "21", "5", "--msgbox", "hi", "5", "20"});
    ASSERT_TRUE(t.wait_for_text("hi")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

struct fatal_case {
    const char* name;
    // "@name" stands for a file of that name in the test's HOME, "@" for HOME itself.
    std::vector<std::string> args;
    std::string message; // the first line of the error
};

void PrintTo(const fatal_case& c, std::ostream* out) {
    *out << c.name;
}

class FatalWithTailBoxTest : public testing::TestWithParam<fatal_case> {};

// The background boxes are removed after the message has been written; drawing them away must
// not take the terminal back from the shell or paint over the message.
TEST_P(FatalWithTailBoxTest, TheMessageIsTheLastThingOnARestoredTerminal) {
    const fatal_case& c = GetParam();
    Terminal t;
    write_file(t.home() + "/small.txt", "one\ntwo\n");
    std::vector<std::string> args;
    for (const std::string& arg : c.args)
        args.push_back(arg.starts_with("@") ? t.home() + "/" + arg.substr(1) : arg);
    RunOptions options;
    options.stdout_pipe = true; // standard error, with the message, is the terminal
    t.run_kestro(args, options);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    const harness::Pos message = t.find(c.message);
    ASSERT_NE(message.row, -1) << t.dump();
    EXPECT_GT(t.cursor().row, message.row) << "nothing is drawn after the message\n" << t.dump();
    EXPECT_EQ(t.mode_faults(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FatalWithTailBoxTest,
    testing::Values(fatal_case{"UsageErrorBehindABackgroundBox",
                               {"--tailboxbg", "@small.txt", "8", "50", "--and-widget", "--msgbox",
                                "hi"},
                               "Expected at least 3 tokens for --msgbox, have 1."},
                    fatal_case{"ADirectoryToFollow",
                               {"--tailbox", "@", "20", "70"},
                               "Error reading file in last_lines()."},
                    fatal_case{"AMissingFileBehindABackgroundBox",
                               {"--tailboxbg", "@small.txt", "8", "50", "--and-widget", "--textbox",
                                "/nonexistent", "0", "0"},
                               "Can't open input file /nonexistent"}),
    [](const testing::TestParamInfo<fatal_case>& info) { return info.param.name; });

// "Line 0000" .. "Line 1999": ten bytes a line, almost two of the viewer's blocks.
std::string numbered_lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        char line[16];
        snprintf(line, sizeof line, "Line %04d\n", i);
        text += line;
    }
    return text;
}

struct changed_file_case {
    const char* name;
    std::vector<Input> before; // keys pressed before the file changes
    std::string now;           // what the file holds then
    std::vector<Input> after;
    std::string top; // the text on the first row afterwards
};

void PrintTo(const changed_file_case& c, std::ostream* out) {
    *out << c.name;
}

class ChangedFileInViewerTest : public testing::TestWithParam<changed_file_case> {};

// The viewer reads its file again whenever it moves back. A file that shrank or was rewritten
// meanwhile is shown as it now is: no read outside the block, no internal error.
TEST_P(ChangedFileInViewerTest, ShowsTheFileAsItNowIs) {
    const changed_file_case& c = GetParam();
    Terminal t;
    const std::string path = t.home() + "/lines";
    write_file(path, numbered_lines(2000));
    // A 14 x 40 box: its text rows are 5 to 14, from column 21.
    t.run_kestro({"--textbox", path, "14", "40"});
    ASSERT_TRUE(t.wait_for_text("Line 0000")) << t.dump();
    send(t, c.before);
    ASSERT_TRUE(t.wait_for_text("Line 1999")) << t.dump();
    write_file(path, c.now);
    send(t, c.after);
    std::string top = c.top;
    top.resize(37, ' ');
    EXPECT_TRUE(t.wait_for([&](const Terminal& s) { return s.row(5).substr(21) == top + "|"; }))
        << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedFileInViewerTest,
    testing::Values(
        changed_file_case{
            "ShrunkThenPageUp", {Key::End}, "Short 1\nShort 2\n", {Key::PageUp}, "Short 1"},
        changed_file_case{"ShrunkThenUp", {Key::End}, "Short 1\nShort 2\n", {Key::Up}, "Short 1"},
        changed_file_case{"EmptiedThenUp", {Key::End}, "", {Key::Up}, ""},
        changed_file_case{
            "ShrunkThenEnd", {Key::End}, "Short 1\nShort 2\n", {Key::Home, Key::End}, "Short 1"},
        changed_file_case{"RewrittenWithoutNewlinesThenUp",
                          {Key::End},
                          std::string(20000, 'x'),
                          {Key::Up, Key::Up},
                          std::string(37, 'x')}),
    [](const testing::TestParamInfo<changed_file_case>& info) { return info.param.name; });

struct password_listing_case {
    const char* name;
    std::vector<std::string> args; // "@trace" and "@args" stand for files in the test's HOME
    std::string hidden_line;       // the listing's line for the initial text
};

void PrintTo(const password_listing_case& c, std::ostream* out) {
    *out << c.name;
}

class PasswordListingTest : public testing::TestWithParam<password_listing_case> {};

// The trace lists the argument array; a password box's initial text is hidden there too.
TEST_P(PasswordListingTest, TheInitialTextIsHiddenInTheArgumentListing) {
    const password_listing_case& c = GetParam();
    Terminal t;
    const std::string trace = t.home() + "/trace";
    write_file(t.home() + "/args", "--passwordbox Password: 10 40 Init9Secret\n");
    std::vector<std::string> args;
    for (const std::string& arg : c.args)
        args.push_back(arg.starts_with("@") ? t.home() + "/" + arg.substr(1) : arg);
    t.run_kestro(args);
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "Init9Secret");
    EXPECT_EQ(t.mode_faults(), "");
    const std::string traced = read_file(trace);
    EXPECT_EQ(traced.find("Init9Secret"), std::string::npos) << traced;
    EXPECT_NE(traced.find(c.hidden_line), std::string::npos) << traced;
}

INSTANTIATE_TEST_SUITE_P(
    Listings, PasswordListingTest,
    testing::Values(password_listing_case{"ALeadingTrace",
                                          {"--trace", "@trace", "--passwordbox", "Password:", "10",
                                           "40", "Init9Secret"},
                                          "#\targv[7] = (hidden)\n"},
                    password_listing_case{"ALaterTrace",
                                          {"--title", "T", "--trace", "@trace", "--passwordbox",
                                           "Password:", "10", "40", "Init9Secret"},
                                          "#\targv[9] = (hidden)\n"},
                    password_listing_case{"AnArgumentFile",
                                          {"--trace", "@trace", "--file", "@args"},
                                          "#\targv[7] = (hidden)\n"}),
    [](const testing::TestParamInfo<password_listing_case>& info) { return info.param.name; });

// A password form's values and a mixed form's hidden values are passwords as well; a mixed
// form's other values stay in the listing.
TEST(PasswordListingTest, FormPasswordsAreHiddenInTheArgumentListing) {
    struct form_case {
        std::vector<std::string> widget;
        std::string result;
    };
    const std::vector<form_case> cases = {
        {{"--passwordform", "Login", "10", "40", "0", "User:", "1", "1", "Form9Secret", "1", "10",
          "20", "0"},
         "Form9Secret\n"},
        {{"--mixedform", "Login", "10", "40", "0", "User:", "1", "1", "Visible9",
          "1",           "10",    "20", "0",  "0", "Key:",  "2", "1", "Mixed9Secret",
          "2",           "10",    "20", "0",  "1"},
         "Visible9\nMixed9Secret\n"},
    };
    for (const form_case& c : cases) {
        Terminal t;
        const std::string trace = t.home() + "/trace";
        std::vector<std::string> args = {"--trace", trace};
        args.insert(args.end(), c.widget.begin(), c.widget.end());
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
        EXPECT_EQ(t.stderr_bytes(), c.result);
        const std::string traced = read_file(trace);
        EXPECT_EQ(traced.find("Secret"), std::string::npos) << traced;
        // argv[11] is the first value; the mixed form's second value is argv[20].
        if (c.widget[0] == "--mixedform") {
            EXPECT_NE(traced.find("#\targv[11] = Visible9\n"), std::string::npos) << traced;
            EXPECT_NE(traced.find("#\targv[20] = (hidden)\n"), std::string::npos) << traced;
        } else {
            EXPECT_NE(traced.find("#\targv[11] = (hidden)\n"), std::string::npos) << traced;
        }
    }
}

struct max_input_case {
    const char* name;
    std::string max_input;
    size_t typed;    // characters typed into the field
    size_t returned; // characters in the result
};

void PrintTo(const max_input_case& c, std::ostream* out) {
    *out << c.name;
}

class MaxInputTest : public testing::TestWithParam<max_input_case> {};

// The field's buffer grows with the text, so a limit as large as an int costs nothing up front.
TEST_P(MaxInputTest, TheResultHoldsWhatWasTypedUpToTheLimit) {
    const max_input_case& c = GetParam();
    Terminal t;
    t.run_kestro({"--max-input", c.max_input, "--inputbox", "hi", "0", "0"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.stderr_bytes() << t.dump();
    t.type(std::string(c.typed, 'x'));
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), std::string(c.returned, 'x'));
    EXPECT_EQ(t.mode_faults(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Limits, MaxInputTest,
    testing::Values(max_input_case{"AsLargeAsAnInt", "2147483647", 3, 3},
                    max_input_case{"PastTheFixedArray", "2147483647", 5000, 5000},
                    max_input_case{"StillALimit", "3000", 3100, 3000}),
    [](const testing::TestParamInfo<max_input_case>& info) { return info.param.name; });

// The viewer's search pattern is such a field too.
TEST(MaxInputTest, TheViewerSearchesWithALimitAsLargeAsAnInt) {
    Terminal t;
    const std::string path = t.home() + "/lines";
    write_file(path, numbered_lines(100));
    // Within 1 GiB of address space; the sanitizers reserve far more for themselves.
#if defined(__SANITIZE_ADDRESS__)
    const std::string limit = "";
#else
    const std::string limit = "ulimit -v 1048576; ";
#endif
    t.run({"sh", "-c", limit + "exec \"$0\" \"$@\"", harness::kestro_binary(), "--max-input",
           "2147483647", "--textbox", path, "14", "40"});
    ASSERT_TRUE(t.wait_for_text("Line 0000")) << t.stderr_bytes() << t.dump();
    t.type("/Line 0050");
    t.send_key(Key::Enter);
    EXPECT_TRUE(t.wait_for([](const Terminal& s) { return s.row(5).find("Line 0050") == 21; }))
        << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

// A box that outlives the program (--no-kill) does not make a failed run a success.
TEST(NoKillTest, AFatalErrorBehindABackgroundBoxEndsWithTheErrorStatus) {
    Terminal t;
    const std::string log = t.home() + "/bg.log";
    write_file(log, "working\n");
    t.run_kestro({"--no-kill", "--tailboxbg", log, "8", "50", "--and-widget", "--textbox",
                  "/nonexistent", "0", "0"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    // The background process (ended with the terminal's process group) may add its id later.
    EXPECT_TRUE(t.stderr_bytes().starts_with("\nCan't open input file /nonexistent\n"))
        << testing::PrintToString(t.stderr_bytes());
}

struct pipe_case {
    const char* name;
    std::vector<std::string> args; // "@pipe" stands for a named pipe that nobody writes
    std::string message;
};

void PrintTo(const pipe_case& c, std::ostream* out) {
    *out << c.name;
}

class NamedPipeTest : public testing::TestWithParam<pipe_case> {};

// Opening a named pipe waits for a writer; with the screen taken that would hang the program with
// no key read. A pipe cannot be seeked, so the viewer ends with its error instead.
TEST_P(NamedPipeTest, EndsWithItsErrorInsteadOfWaitingForAWriter) {
    const pipe_case& c = GetParam();
    Terminal t;
    const std::string pipe = t.home() + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::vector<std::string> args;
    for (const std::string& arg : c.args)
        args.push_back(arg == "@pipe" ? pipe : arg);
    t.run_kestro(args);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), "\n" + c.message + "\n");
    EXPECT_EQ(t.mode_faults(), "");
}

// The tail boxes follow a pipe as it comes; their tests are with the tail box's.
INSTANTIATE_TEST_SUITE_P(Boxes, NamedPipeTest,
                         testing::Values(pipe_case{"AutoSizedViewer",
                                                   {"--textbox", "@pipe", "0", "0"},
                                                   "Cannot seek to end of file"}),
                         [](const testing::TestParamInfo<pipe_case>& info) {
                             return info.param.name;
                         });

// Auto-sizing reads no more than a screen can show; a file that never ends is shown like any.
TEST(EndlessFileTest, TheViewerSizesItselfAndEscStillEndsIt) {
    Terminal t;
    t.run_kestro({"--textbox", "/dev/zero", "0", "0"});
    ASSERT_TRUE(t.wait_for_text("< EXIT >")) << t.dump();
    t.send_key(Key::Esc);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255)) << t.dump();
    EXPECT_EQ(t.mode_faults(), "");
}

// Installers write --separate-output in front of a radio list as in front of a check list; there
// it has no effect, not even on the separator between chained results.
TEST(SeparateOutputRadioTest, IsAcceptedWithNoEffect) {
    Terminal t;
    t.run_kestro({"--inputbox", "Name:", "0", "0", "--and-widget", "--separate-output",
                  "--radiolist", "Pick one", "0", "0", "0", "a", "first", "on"});
    ASSERT_TRUE(t.wait_for_text("Name:")) << t.dump();
    t.type("x\r");
    ASSERT_TRUE(t.wait_for_text("Pick one")) << t.stderr_bytes() << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), "x\ta");
    EXPECT_EQ(t.mode_faults(), "");
}

struct report_case {
    const char* name;
    std::vector<std::string> args;
    int rows; // the terminal the report is compared with; without a terminal LINES and COLUMNS
    int cols; // say this size (unset: the 24 x 80 default)
    bool set_size;
};

void PrintTo(const report_case& c, std::ostream* out) {
    *out << c.name;
}

class ReportWithoutTerminalTest : public testing::TestWithParam<report_case> {};

// A script run without a terminal on any stream gets the report a terminal of that size gives.
TEST_P(ReportWithoutTerminalTest, MatchesATerminalOfTheSize) {
    const report_case& c = GetParam();
    RunOptions on_terminal;
    on_terminal.rows = c.rows;
    on_terminal.cols = c.cols;
    Terminal shown;
    shown.run_kestro(c.args, on_terminal);
    EXPECT_EQ(shown.wait_exit(), ExitStatus::exited(0));
    ASSERT_NE(shown.stderr_bytes(), "");

    Terminal t;
    RunOptions none;
    if (c.set_size)
        none.env = {{"LINES", std::to_string(c.rows)}, {"COLUMNS", std::to_string(c.cols)}};
    const std::string out = t.home() + "/out";
    std::vector<std::string> args = {"sh", "-c", "\"$0\" \"$@\" </dev/null >\"$OUT\" 2>&1 3>&-",
                                     harness::kestro_binary()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    none.env.emplace_back("OUT", out);
    t.run(args, none);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(read_file(out), shown.stderr_bytes());
}

const std::string long_text = [] {
    std::string text;
    for (int k = 0; k < 60; ++k)
        text += "word ";
    return text;
}();

INSTANTIATE_TEST_SUITE_P(
    Reports, ReportWithoutTerminalTest,
    testing::Values(
        report_case{"TextSize", {"--print-text-size", "hello world", "0", "0"}, 24, 80, false},
        report_case{"TextOnly", {"--print-text-only", "hello world", "0", "0"}, 24, 80, false},
        report_case{"TextSizeOfLinesAndColumns",
                    {"--print-text-size", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl", "0", "0"},
                    8,
                    30,
                    true},
        report_case{
            "TextOnlyOfLinesAndColumns", {"--print-text-only", long_text, "0", "0"}, 10, 40, true}),
    [](const testing::TestParamInfo<report_case>& info) { return info.param.name; });

class AutoSizedListTest : public testing::TestWithParam<const char*> {};

// A list height of 0 shows every item the screen has room for: all five on an empty screen.
TEST_P(AutoSizedListTest, ShowsEveryItemWithoutAScrollArrow) {
    Terminal t;
    std::vector<std::string> args = {GetParam(), "Pick one", "0", "0", "0"};
    for (const char* word : {"a", "one", "b", "two", "c", "three", "d", "four", "e", "five"}) {
        args.emplace_back(word);
        if (std::string(GetParam()) != "--menu" && word[1] != '\0') args.emplace_back("off");
    }
    t.run_kestro(args);
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    EXPECT_TRUE(t.contains("five")) << t.dump();
    EXPECT_FALSE(t.contains("v(+)")) << t.dump();
    t.send_key(Key::Esc);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.mode_faults(), "");
}

INSTANTIATE_TEST_SUITE_P(Lists, AutoSizedListTest,
                         testing::Values("--menu", "--checklist", "--radiolist"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param + 2);
                         });

// A click on a list's down arrow pages, in the menu as in the check list.
TEST(ScrollArrowClickTest, TheMenuPagesOnAClickOnItsArrow) {
    Terminal t;
    std::vector<std::string> args = {"--menu", "Numbers", "17", "40", "10"};
    for (int k = 1; k <= 40; ++k) {
        args.push_back("item" + std::to_string(k));
        args.push_back("Item number " + std::to_string(k));
    }
    t.run_kestro(args);
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // The list's bottom border, row 16, carries the down arrow at columns 26 to 29.
    ASSERT_EQ(t.row(16), "                   | +----v(+)------------------25%-----+ |") << t.dump();
    const int bells = t.bells();
    ASSERT_TRUE(t.click(16, 27)) << "mouse reporting on";
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.contains("item11"); })) << t.dump();
    EXPECT_EQ(t.bells(), bells) << "a page, not a flash";
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "item11");
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
