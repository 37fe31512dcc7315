// The program and progress boxes as scripts use them: a build's output piped into a box that
// scrolls, a box that waits for OK once the output ends, and a command run by the box itself.
#include "harness/harness.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Key;
using harness::Terminal;

namespace {

// For the boxes that read standard input: the pipe lets a test choose when text arrives with
// write_stdin() and when the input ends with close_stdin(). The --prgbox tests do without it, as
// their text comes from the command.
harness::RunOptions piped() {
    harness::RunOptions options;
    options.stdin_pipe = true;
    return options;
}

// "line 1\n" .. "line <count>\n".
std::string numbered_lines(int count) {
    std::string text;
    for (int k = 1; k <= count; ++k)
        text += "line " + std::to_string(k) + "\n";
    return text;
}

// A 10 x 30 box on a 24 x 80 screen sits at row 6, column 24; without a text its text window is
// rows 7 to 14, of which a waiting box covers the last two with the separator and the button.
constexpr harness::Pos CORNER = {6, 24};

// Frame, blank and text are brought to 29 columns and the closing frame makes 30. resize() also
// cuts, so a text longer than 27 characters loses its end here.
std::string text_row(const std::string& text) {
    std::string row = "| " + text;
    row.resize(29, ' ');
    return row + "|";
}

// Holds for a 10 x 30 box on the 24 x 80 screen. After a resize to 30 x 100 the same box starts at
// row 9, column 34, and the tests call area() with that corner instead.
std::vector<std::string> box_rows(const Terminal& t) {
    return area(t, CORNER, 10, 30);
}

// The frame and the separator above the button look alike. The line below a box's text is a
// different one, with "|" at both ends, and is spelled out in the tests that expect it.
const std::string frame = "+----------------------------+";
const std::string separator = "+----------------------------+";
const std::string ok_row = "|         <  OK  >           |";

// The eight text rows of a box without buttons.
std::vector<std::string> progress_box(const std::vector<std::string>& lines) {
    // The result is 10 rows whatever is passed: missing lines become blank rows and lines past the
    // eighth are left out. A caller must therefore pass the lines expected to be visible, not the
    // whole input.
    std::vector<std::string> rows = {frame};
    for (size_t k = 0; k < 8; ++k)
        rows.push_back(text_row(k < lines.size() ? lines[k] : ""));
    rows.push_back(frame);
    return rows;
}

// The six text rows left above the separator of a box that waits for OK.
std::vector<std::string> program_box(const std::vector<std::string>& lines) {
    // Also 10 rows: a frame, six rows of text, separator, button and frame. It has two text rows
    // fewer than progress_box(), the ones that the separator and the button take.
    std::vector<std::string> rows = {frame};
    for (size_t k = 0; k < 6; ++k)
        rows.push_back(text_row(k < lines.size() ? lines[k] : ""));
    rows.push_back(separator);
    rows.push_back(ok_row);
    rows.push_back(frame);
    return rows;
}

// Both ends are included, so numbered(13, 20) gives the eight lines that fill a box without
// buttons. Unlike numbered_lines(), these carry no newline, as they stand for rows on the screen.
std::vector<std::string> numbered(int first, int last) {
    std::vector<std::string> lines;
    for (int k = first; k <= last; ++k)
        lines.push_back("line " + std::to_string(k));
    return lines;
}

// In these tests the button stands for the end of the output, because the box draws it once it has
// stopped reading. Waiting for it before reading the rows makes sure that the text has reached its
// final place.
bool shows_ok(const Terminal& t) {
    return t.contains("<  OK  >");
}

TEST(ProgressboxScreenTest, ShowsThreeLinesAndReturnsAtTheEndOfTheInput) {
    Terminal t;
    t.run_kestro({"--progressbox", "10", "30"}, piped());
    t.write_stdin("one\ntwo\nthree\n");
    ASSERT_TRUE(t.wait_for_text("three")) << t.dump();
    // The box must be compared while the input is still open: the progress box returns as soon as
    // the input ends, without waiting for a key.
    EXPECT_EQ(box_rows(t), progress_box({"one", "two", "three"})) << t.dump();
    t.close_stdin();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(ProgressboxScreenTest, TheProgramBoxWaitsForOkOnceTheInputEnds) {
    Terminal t;
    t.run_kestro({"--title", "Build", "--programbox", "10", "30"}, piped());
    t.write_stdin("one\ntwo\nthree\n");
    ASSERT_TRUE(t.wait_for_text("three")) << t.dump();
    // Standard input is still open here, so the box is still reading. The same check after
    // close_stdin() would have to find the button.
    EXPECT_FALSE(shows_ok(t)) << "no button while reading: " << t.dump();
    t.close_stdin();
    ASSERT_TRUE(t.wait_for(shows_ok)) << t.dump();
    std::vector<std::string> expected = program_box({"one", "two", "three"});
    // program_box() draws a plain top frame, so a box with a title needs its first row replaced.
    expected[0] = "+----------Build-------------+";
    EXPECT_EQ(box_rows(t), expected) << t.dump();
    EXPECT_TRUE(t.running());
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(ProgressboxScreenTest, TheTextStandsAboveALineOverTheOutput) {
    Terminal t;
    t.run_kestro({"--programbox", "Build log", "10", "30"}, piped());
    t.write_stdin("one\n");
    t.close_stdin();
    ASSERT_TRUE(t.wait_for(shows_ok)) << t.dump();
    // The text and the line below it take two of the six rows above the separator, which leaves
    // four for the output: "one" and three blank rows.
    EXPECT_EQ(box_rows(t), (std::vector<std::string>{
                               frame,
                               text_row("Build log"),
                               "|----------------------------|",
                               text_row("one"),
                               text_row(""),
                               text_row(""),
                               text_row(""),
                               separator,
                               ok_row,
                               frame,
                           }))
        << t.dump();
    t.type("o"); // the button's hot key
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(ProgressboxScreenTest, ACarriageReturnBeforeANewlineGivesAnEmptyLine) {
    Terminal t;
    t.run_kestro({"--programbox", "10", "30"}, piped());
    // A carriage return ends a line and so does the newline after it, which leaves an empty line
    // between them. The input gives "first", "", "second", "", "third" and "fourth": six lines,
    // just what fits above the separator.
    t.write_stdin("first\r\nsecond\r\nthird\rfourth\n");
    t.close_stdin();
    ASSERT_TRUE(t.wait_for(shows_ok)) << t.dump();
    EXPECT_EQ(box_rows(t), program_box({"first", "", "second", "", "third", "fourth"})) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
}

TEST(ProgressboxScreenTest, MoreLinesThanRowsLeaveTheLastOnesVisible) {
    Terminal t;
    t.run_kestro({"--progressbox", "10", "30"}, piped());
    t.write_stdin(numbered_lines(20));
    // The last line written is the one to wait for; once it shows, the earlier ones have already
    // scrolled. Of 20 lines in eight rows, 13 to 20 remain.
    ASSERT_TRUE(t.wait_for_text("line 20")) << t.dump();
    EXPECT_EQ(box_rows(t), progress_box(numbered(13, 20))) << t.dump();
    t.write_stdin(numbered_lines(21).substr(numbered_lines(20).size()));
    ASSERT_TRUE(t.wait_for_text("line 21")) << t.dump();
    EXPECT_EQ(box_rows(t), progress_box(numbered(14, 21))) << t.dump();
    t.close_stdin();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(ProgressboxScreenTest, AWaitingBoxMovesTheTextUpToFreeTheButtonRows) {
    Terminal t;
    t.run_kestro({"--programbox", "10", "30"}, piped());
    t.write_stdin(numbered_lines(20));
    ASSERT_TRUE(t.wait_for_text("line 20")) << t.dump();
    EXPECT_EQ(box_rows(t), progress_box(numbered(13, 20))) << t.dump();
    t.close_stdin();
    ASSERT_TRUE(t.wait_for(shows_ok)) << t.dump();
    EXPECT_EQ(box_rows(t), program_box(numbered(15, 20))) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
}

// With the colour-mode bit 2 the lines' colour escapes are interpreted, whatever --colors says.
TEST(ProgressboxScreenTest, TheColourModeInterpretsEscapesInTheLines) {
    Terminal t;
    t.run_kestro({"--color-mode", "2", "--programbox", "10", "30"}, piped());
    // The doubled backslashes are C++ spelling: the program reads \Z1 and \Zn. These take no
    // columns in the box, so the row reads "plain red done".
    t.write_stdin("plain \\Z1red\\Zn done\n");
    t.close_stdin();
    ASSERT_TRUE(t.wait_for(shows_ok)) << t.dump();
    EXPECT_EQ(box_rows(t), program_box({"plain red done"})) << t.dump();
    const harness::Pos red_word = t.find("red");
    EXPECT_EQ(t.cell(red_word.row, red_word.col).fg, red) << t.dump();
    // Two columns before "red" is the "n" of "plain", past the blank between them. Its black shows
    // that the colour starts at the escape and not at the start of the line.
    EXPECT_EQ(t.cell(red_word.row, red_word.col - 2).fg, black) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
}

TEST(ProgressboxScreenTest, TheTraceHoldsTheArgumentsAndEveryLineRead) {
    Terminal t;
    const std::string trace = t.home() + "/trace";
    t.run_kestro({"--trace", trace, "--title", "T", "--progressbox", "Text", "10", "30"}, piped());
    // The last line has no newline, yet the trace must hold a READ line for it. No key is sent
    // either, since the progress box returns at the end of its input.
    t.write_stdin("one\ntwo");
    t.close_stdin();
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // Read after the program has exited, so the trace is complete. The expected text stops right
    // after "fp = ", which leaves the value printed there unchecked.
    const std::string traced = read_file(trace);
    EXPECT_NE(traced.find("# progressbox args:\n"
                          "#         title = T\n"
                          "#       message = Text\n"
                          "#        height = 10\n"
                          "#         width = 30\n"
                          "#         pause = 0\n"
                          "#            fp = "),
              std::string::npos)
        << traced;
    EXPECT_NE(traced.find("READ one\nREAD two\n"), std::string::npos) << traced;
}

// However many lines came before it, a last line without its newline ends up above the separator.
class LastLineWithoutNewline : public testing::TestWithParam<int> {};

TEST_P(LastLineWithoutNewline, IsShownAboveTheSeparator) {
    const int count = GetParam();
    Terminal t;
    t.run_kestro({"--programbox", "10", "30"}, piped());
    std::string input = numbered_lines(count);
    // Takes off the last newline. The count must be at least 1, because pop_back() on an empty
    // string is undefined.
    input.pop_back();
    t.write_stdin(input);
    t.close_stdin();
    ASSERT_TRUE(t.wait_for(shows_ok)) << t.dump();
    EXPECT_EQ(box_rows(t), program_box(numbered(std::max(1, count - 5), count))) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
}

// The counts lie around the two limits of the window: 6 just fits above the separator, 7 and 8 fit
// while reading but reach into the rows that the button needs, and 9 has already scrolled.
INSTANTIATE_TEST_SUITE_P(Counts, LastLineWithoutNewline, testing::Values(1, 6, 7, 8, 9, 30),
                         [](const testing::TestParamInfo<int>& info) {
                             // GoogleTest allows letters, digits and underscores in these names,
                             // hence "30_lines" without a blank.
                             return std::to_string(info.param) + "_lines";
                         });

TEST(ProgressboxScreenTest, ASecondBoxOnTheCommandLineFindsNoInput) {
    Terminal t;
    t.run_kestro({"--progressbox", "10", "30", "--and-widget", "--title", "Second", "--programbox",
                  "10", "30"},
                 piped());
    t.write_stdin("for the first\n");
    // The first box has to be seen before the input closes, as the end of the input makes it give
    // way to the second.
    ASSERT_TRUE(t.wait_for_text("for the first")) << t.dump();
    t.close_stdin();
    ASSERT_TRUE(t.wait_for_text("Second")) << t.dump();
    ASSERT_TRUE(t.wait_for(shows_ok)) << t.dump();
    // The first box has read the input to its end, so the second meets the end at once: six blank
    // rows, and the button without further input.
    std::vector<std::string> expected = program_box({});
    expected[0] = "+----------Second------------+";
    EXPECT_EQ(box_rows(t), expected) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(ProgressboxScreenTest, TheCommandsStandardErrorIsShownToo) {
    Terminal t;
    t.run_kestro({"--prgbox", "echo to out; echo to err >&2; echo out again", "10", "30"});
    ASSERT_TRUE(t.wait_for(shows_ok)) << t.dump();
    // The line from standard error stands between the two from standard output, so the order in
    // which the command wrote them is kept.
    EXPECT_EQ(box_rows(t), program_box({"to out", "to err", "out again"})) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // What the command wrote on its standard error went into the box and didn't come out on the
    // program's own standard error.
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

// While the box waits for its key, signals such as a child's end (here sent by the command
// itself, twenty times over a quarter of a second so that some come early in any wait) are not
// a key and do not end the box. The command says on the terminal when it is done.
TEST(ProgressboxScreenTest, SignalsWhileTheBoxWaitsForAKeyDoNotEndIt) {
    Terminal t;
    // "exec >/dev/null 2>&1" gives up the command's hold on the box's pipe, so the box sees the
    // output end and starts waiting while the shell runs on. $PPID is the shell's parent, which
    // gets the signals. Twenty rounds of 0.013 seconds take about 0.26 seconds.
    t.run_kestro(
        {"--prgbox",
         "echo ready; exec >/dev/null 2>&1; i=0; while [ $i -lt 20 ]; do kill -CHLD $PPID; "
         "sleep 0.013; i=$((i + 1)); done; printf SIGNALLED >/dev/tty",
         "10", "30"});
    ASSERT_TRUE(t.wait_for(shows_ok)) << t.dump();
    // Enter must not be sent before the last signal, or the box would end by its key with part of
    // the signals still to come.
    ASSERT_TRUE(t.wait_for_text("SIGNALLED")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    EXPECT_EQ(t.mode_faults(), "");
}

// Quotes and backslashes are taken by the argument rules before the shell sees the command.
TEST(ProgressboxScreenTest, EscapedQuotesReachTheShellAsQuotes) {
    Terminal t;
    // The raw string passes the backslashes on, and the argument rules turn \" into a plain quote,
    // so the shell runs echo "a   b". The three blanks in the output prove it: without the quotes
    // the shell would split the words and echo would join them with one blank.
    t.run_kestro({"--prgbox", "Said:", R"(echo \"a   b\")", "10", "30"});
    ASSERT_TRUE(t.wait_for(shows_ok)) << t.dump();
    EXPECT_EQ(area(t, {7, 24}, 3, 30), (std::vector<std::string>{
                                           text_row("Said:"),
                                           "|----------------------------|",
                                           text_row("a   b"),
                                       }))
        << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
}

TEST(ProgressboxScreenTest, ACommandTheShellCannotFindShowsTheShellsMessage) {
    Terminal t;
    // The box is 60 columns wide to give the shell's message room on one row, because the checks
    // below look for the name and "not found" on the same row.
    t.run_kestro({"--prgbox", "no-such-command-here", "10", "60"});
    ASSERT_TRUE(t.wait_for(shows_ok)) << t.dump();
    const harness::Pos message = t.find("no-such-command-here");
    // Row 7 is the first text row of a box whose top is on row 6, so the message is the first line
    // of the output. Its exact wording differs between shells, which is why just its two parts are
    // looked for.
    ASSERT_EQ(message.row, 7) << t.dump();
    EXPECT_NE(t.row(message.row).find("not found"), std::string::npos) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

// The processes whose parent is pid, with their states ("Z" for a zombie).
std::vector<std::string> children_of(pid_t pid) {
    // Entries have the form "1234 S": the process number, a blank and the state. The callers rely
    // on both ends of it, std::stoi() for the number and back() for the state.
    std::vector<std::string> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    while (const dirent* entry = readdir(proc)) {
        const std::string stat = read_file(std::string("/proc/") + entry->d_name + "/stat");
        // "pid (name) state ppid ...": the name may hold blanks, so read after its parenthesis.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        // Both values must have been read before the parent is compared; a text that breaks off
        // early is skipped and not taken for a child of process 0.
        if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == pid)
            found.push_back(std::string(entry->d_name) + " " + state);
    }
    closedir(proc);
    return found;
}

// The program under test is this process's only child.
pid_t kestro_pid() {
    // With no child or more than one, the answer is -1, which the callers rule out before using
    // it. A test that calls this must therefore have just one program running. std::stoi() stops
    // at the blank after the number.
    const std::vector<std::string> mine = children_of(getpid());
    return mine.size() == 1 ? std::stoi(mine[0]) : -1;
}

TEST(ProgressboxScreenTest, TheEndedCommandIsReapedWhileTheBoxWaits) {
    Terminal t;
    t.run_kestro({"--prgbox", "echo done", "10", "30"});
    ASSERT_TRUE(t.wait_for(shows_ok)) << t.dump();
    const pid_t program = kestro_pid();
    ASSERT_GT(program, 0);
    // An ended child stays in /proc as a zombie until its parent has waited for it. An empty list
    // while the box is still open thus means that the command was reaped already, not merely that
    // it ended.
    EXPECT_EQ(children_of(program), std::vector<std::string>{});
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
}

// A command that closes its output and goes on is left running: the box neither waits for it
// nor ends it.
TEST(ProgressboxScreenTest, ACommandThatKeepsRunningIsNotWaitedFor) {
    Terminal t;
    // Closing both outputs ends the box's input although the command sleeps on for 30 seconds.
    t.run_kestro({"--prgbox", "echo leaving; exec >&- 2>&-; sleep 30", "10", "30"});
    ASSERT_TRUE(t.wait_for(shows_ok)) << t.dump();
    EXPECT_EQ(box_rows(t), program_box({"leaving"})) << t.dump();
    const pid_t program = kestro_pid();
    ASSERT_GT(program, 0);
    const std::vector<std::string> running = children_of(program);
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].back(), 'S') << "asleep, not a zombie";
    t.send_key(Key::Enter);
    // Five seconds are far fewer than the 30 of the sleep, so a box that waited for its command
    // would fail here.
    EXPECT_EQ(t.wait_exit(std::chrono::milliseconds(5000)), ExitStatus::exited(0));
    // The box leaves its command running, so the test ends it and no sleeping process outlives the
    // test for long.
    kill(std::stoi(running[0]), SIGTERM);
}

TEST(ProgressboxScreenTest, AResizeWhileReadingRedrawsTheMostRecentLines) {
    Terminal t;
    t.run_kestro({"--programbox", "10", "30"}, piped());
    t.write_stdin(numbered_lines(12));
    ASSERT_TRUE(t.wait_for_text("line 12")) << t.dump();
    t.resize(30, 100);
    // Centred on the larger screen: rows 9 to 18, columns 34 to 63.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.find("line 12").row == 17; }))
        << t.dump();
    std::vector<std::string> expected = progress_box(numbered(5, 12));
    EXPECT_EQ(area(t, {9, 34}, 10, 30), expected) << t.dump();
    t.write_stdin("line 13\n");
    ASSERT_TRUE(t.wait_for_text("line 13")) << t.dump();
    t.close_stdin();
    ASSERT_TRUE(t.wait_for(shows_ok)) << t.dump();
    // The line that came after the resize joins the ones kept from before it. Of the 13 lines the
    // last six, 8 to 13, stay above the separator.
    EXPECT_EQ(area(t, {9, 34}, 10, 30), program_box(numbered(8, 13))) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(ProgressboxScreenTest, AResizeWhileWaitingKeepsTheButtonRowsFree) {
    Terminal t;
    t.run_kestro({"--programbox", "10", "30"}, piped());
    t.write_stdin(numbered_lines(12));
    t.close_stdin();
    ASSERT_TRUE(t.wait_for(shows_ok)) << t.dump();
    t.resize(30, 100);
    // The button was on row 14 before the resize, so finding it on row 17 shows that the box has
    // been drawn in its new place.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.find("<  OK  >").row == 17; }))
        << t.dump();
    EXPECT_EQ(area(t, {9, 34}, 10, 30), program_box(numbered(7, 12))) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

} // namespace
