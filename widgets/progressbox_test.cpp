/*
 * Checks the text handling behind the progress box without opening a window: the splitter that
 * cuts raw input into lines, and the ring that keeps the newest of them. Each row of the table
 * gets a fresh splitter, which is fed the pieces in order and then asked for its finished lines
 * and its unfinished rest. The history tests call limit before add, because add stores nothing
 * while the ring is empty.
 */
#include "widgets/widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

struct SplitCase {
    const char* name;
    bool tab_correct;
    int tab_len;
    std::vector<std::string> pieces; // fed one after another, as reads deliver them
    std::vector<std::string> lines;
    // The text left without a line end after the last piece; empty means that pending() must be
    // false.
    std::string pending;
};

class ProgressLinesTest : public testing::TestWithParam<SplitCase> {};

TEST_P(ProgressLinesTest, CutsTheInputIntoLines) {
    const SplitCase& c = GetParam();
    kst_progress_lines splitter(c.tab_correct, c.tab_len);
    std::vector<std::string> lines;
    for (const std::string& piece : c.pieces)
        splitter.feed(piece.data(), piece.size(),
                      [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(splitter.pending(), !c.pending.empty());
    EXPECT_EQ(std::string(splitter.pending_line()), c.pending);
}

// Must stay above split_cases: both are built at start-up in file order, and the table copies this
// string.
const std::string long_line = std::string(KST_PROGRESS_LINE_MAX, 'x');

// A tab fills up to the next stop: "ab" is 2 columns wide, so 6 blanks follow at length 8. The
// control character also counts as 2 columns.
const SplitCase split_cases[] = {
    {"newlines", false, 8, {"a\nbb\n"}, {"a", "bb"}, ""},
    {"line_across_reads", false, 8, {"hel", "lo\nwor", "ld"}, {"hello"}, "world"},
    {"carriage_return_then_newline", false, 8, {"a\r\nb\r"}, {"a", "", "b"}, ""},
    {"empty_lines", false, 8, {"\n\n"}, {"", ""}, ""},
    {"past_the_limit_dropped", false, 8, {long_line, "yyy\nnext\n"}, {long_line, "next"}, ""},
    {"tab_kept", false, 8, {"a\tb\n"}, {"a\tb"}, ""},
    {"tab_to_stop", true, 8, {"ab\tc\n\td\n"}, {"ab      c", "        d"}, ""},
    {"tab_length", true, 4, {"abcd\te\n"}, {"abcd    e"}, ""},
    {"tab_stop_after_control", true, 8, {"\x01\tz\n"}, {"\x01      z"}, ""},
    {"tab_at_the_limit",
     true,
     8,
     {std::string(KST_PROGRESS_LINE_MAX - 3, 'x') + "\tz\n"},
     {std::string(KST_PROGRESS_LINE_MAX - 3, 'x') + "   "},
     ""},
};

INSTANTIATE_TEST_SUITE_P(Inputs, ProgressLinesTest, testing::ValuesIn(split_cases),
                         [](const testing::TestParamInfo<SplitCase>& info) {
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits and underscores.
                             return std::string(info.param.name);
                         });

std::vector<std::string> newest_first(const kst_progress_history& history) {
    std::vector<std::string> lines;
    for (int k = 1; k <= history.size(); ++k)
        lines.push_back(history.recent(k));
    return lines;
}

TEST(ProgressHistoryTest, KeepsOnlyAsManyLinesAsTheWindowHasRows) {
    kst_progress_history history;
    history.limit(3);
    for (const char* line : {"1", "2", "3", "4", "5"})
        history.add(line);
    EXPECT_EQ(newest_first(history), (std::vector<std::string>{"5", "4", "3"}));
}

TEST(ProgressHistoryTest, ASmallerWindowDropsTheOldestAndALargerOneKeepsWhatIsThere) {
    kst_progress_history history;
    history.limit(4);
    for (const char* line : {"1", "2", "3", "4", "5"})
        history.add(line);
    history.limit(2);
    EXPECT_EQ(newest_first(history), (std::vector<std::string>{"5", "4"}));
    history.limit(5);
    EXPECT_EQ(newest_first(history), (std::vector<std::string>{"5", "4"}));
    // 6, 7 and 8 take the free slots 2 to 4, then 9 wraps round to slot 0 and replaces "4".
    for (const char* line : {"6", "7", "8", "9"})
        history.add(line);
    EXPECT_EQ(newest_first(history), (std::vector<std::string>{"9", "8", "7", "6", "5"}));
}

} // namespace
