/*
 * Exercises the two file-reading helpers of the tail box on temporary files, without a window. The
 * last_lines cases position a file and compare everything left to read from there. The get_line
 * cases set up a bare record and compare the rows that successive calls return, since each call
 * goes on where the previous one stopped.
 */
#include "widgets/widgets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "cli/kestro.h"

namespace {

struct file_closer {
    void operator()(FILE* f) const { fclose(f); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

// The rewind matters for get_line, which reads from the current position; after the write that is
// the end of the file.
file_ptr file_holding(const std::string& text) {
    file_ptr f(tmpfile());
    fwrite(text.data(), 1, text.size(), f.get());
    rewind(f.get());
    return f;
}

std::string rest_of(FILE* f) {
    std::string text;
    // An int keeps EOF apart from a byte of value 0xFF.
    for (int c; (c = fgetc(f)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

// Lines "row 0001" .. of equal length, enough of them to span several 8192-byte blocks.
std::string long_file(int count) {
    // Each line takes 9 bytes up to row 9999, so a test can find line k + 1 at offset 9 * k.
    std::string text;
    char line[32];
    for (int k = 1; k <= count; ++k) {
        snprintf(line, sizeof line, "row %04d\n", k);
        text += line;
    }
    return text;
}

// One line that fills a whole 8192-byte block, its newline included.
std::string block_line() {
    // As the file's last line it puts the edge of the backward scan exactly at its start, so the
    // newline that ends the search is the last byte of the block before.
    return std::string(8191, 'z') + "\n";
}

struct LastLinesCase {
    const char* name;
    std::string text;
    int n;
    std::string rest;
};

// The scan stops after newline n + 1 from the end: for "a\nb\nc\n" and 2 that is the one at offset
// 1, so reading starts at offset 2.
TEST(TailboxLastLinesTest, LeavesTheLastLinesToRead) {
    const LastLinesCase cases[] = {
        {"more lines than asked", "a\nb\nc\n", 2, "b\nc\n"},
        {"one line more than asked", "a\nb\nc\nd\n", 3, "b\nc\nd\n"},
        {"exactly as many", "a\nb\nc\n", 3, "a\nb\nc\n"},
        {"fewer", "a\nb\n", 5, "a\nb\n"},
        {"an unfinished last line comes after them", "a\nb\nc\nd", 2, "b\nc\nd"},
        {"empty file", "", 3, ""},
        {"none asked", "a\nb\n", 0, ""},
        {"across blocks", long_file(3000), 2000, long_file(3000).substr(9 * 1000)},
        {"the last block starts the lines", "first\n" + block_line(), 1, block_line()},
        {"the lines start before the last block", "first\nsecond\n" + block_line(), 2,
         "second\n" + block_line()},
    };
    for (const LastLinesCase& c : cases) {
        file_ptr f = file_holding(c.text);
        last_lines(f.get(), c.n);
        EXPECT_EQ(rest_of(f.get()), c.rest) << c.name;
    }
}

struct GetLineCase {
    const char* name;
    std::string text;
    int hscroll;
    bool tab_correct;
    int tab_len;
    std::vector<std::string> lines; // what successive calls return
};

// With tabs every 8 columns and an offset of 3, a leading tab loses 3 of its 8 blanks and leaves
// 5.
TEST(TailboxGetLineTest, ReadsLinesWithTheOffsetAndTabsApplied) {
    const std::string limit(KST_TAILBOX_LINE_MAX, 'x');
    const GetLineCase cases[] = {
        {"plain", "abc\ndef\n", 0, false, 8, {"abc", "def", ""}},
        {"scrolled", "abcdef\nxy\n", 2, false, 8, {"cdef", ""}},
        {"tab kept", "\tx\n", 0, false, 8, {"\tx"}},
        {"tab expanded", "ab\tc\n", 0, true, 4, {"ab  c"}},
        {"tab expanded from the true start", "\tx\n", 3, true, 8, {"     x"}},
        {"tab length below 1 counts as 8", "\tx\n", 0, true, 0, {"        x"}},
        {"no newline at the end", "tail", 0, false, 8, {"tail", ""}},
        {"a longer line goes on in the next call",
         limit + "rest\nnext\n",
         0,
         false,
         8,
         {limit, "rest", "next"}},
        {"a line of exactly the limit is whole", limit + "\nnext\n", 0, false, 8, {limit, "next"}},
    };
    saved_settings saved;
    for (const GetLineCase& c : cases) {
        kestro_state.tab_len = c.tab_len;
        file_ptr f = file_holding(c.text);
        auto box = std::make_unique<kst_tailbox>();
        box->callback.input = f.get();
        box->hscroll = c.hscroll;
        box->tab_correct = c.tab_correct;
        std::vector<std::string> got;
        // Each row is copied into a string at once, because get_line returns the record's own
        // buffer and the next call overwrites it.
        for (size_t k = 0; k < c.lines.size(); ++k)
            got.emplace_back(get_line(box.get()));
        EXPECT_EQ(got, c.lines) << c.name;
    }
}

} // namespace
