#include "widgets/textbox_find.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A file holding `text`, removed with the fixture.
class FinderTest : public ::testing::Test {
  protected:
    void write(const std::string& text) {
        char path[] = "/tmp/kestro-finder-XXXXXX";
        fd_ = mkstemp(path);
        ASSERT_GE(fd_, 0);
        unlink(path);
        ASSERT_EQ(::write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        text_ = text;
    }
    void TearDown() override {
        if (fd_ >= 0) close(fd_);
    }

    kst_line_finder finder(const std::string& pattern, long chunk, long longest = 2048) {
        pattern_ = pattern;
        return kst_line_finder(fd_, static_cast<off_t>(text_.size()), pattern_, longest, chunk);
    }

    // The same answers, line by line: each line as its start and the offset of its end, where
    // its newline is unless it ends the file without one.
    std::vector<std::pair<size_t, size_t>> lines() const {
        std::vector<std::pair<size_t, size_t>> all;
        for (size_t start = 0; start < text_.size();) {
            const size_t end = std::min(text_.find('\n', start), text_.size());
            all.emplace_back(start, end);
            start = end + 1;
        }
        return all;
    }
    bool holds(const std::pair<size_t, size_t>& line) const {
        return text_.substr(line.first, line.second - line.first).find(pattern_) !=
               std::string::npos;
    }
    off_t expected_next(off_t from) const {
        for (const auto& line : lines())
            if (line.first >= static_cast<size_t>(from) && holds(line))
                return static_cast<off_t>(line.first);
        return -1;
    }
    off_t expected_last_end(off_t limit) const {
        off_t found = -1;
        for (const auto& line : lines())
            if (line.second < text_.size() && line.second < static_cast<size_t>(limit) &&
                holds(line))
                found = static_cast<off_t>(line.second + 1);
        return found;
    }

    std::string text_;
    std::string pattern_;
    int fd_ = -1;
};

// Forwards a line's start is named, backwards its end, which is where moving back one line from
// starts.
TEST_F(FinderTest, NamesTheFirstLineFromAndTheLastLineBeforeALineStart) {
    write("needle one\ntwo\nneedle three\nfour\n");
    kst_line_finder f = finder("needle", 8);
    EXPECT_EQ(f.next_line_from(0), 0);
    EXPECT_EQ(f.next_line_from(11), 15);
    EXPECT_EQ(f.next_line_from(28), -1);
    EXPECT_EQ(f.last_line_end_before(33), 28);
    EXPECT_EQ(f.last_line_end_before(15), 11);
    EXPECT_EQ(f.last_line_end_before(0), -1);
}

// Lines never hold a newline, nor more characters than a line keeps.
TEST_F(FinderTest, APatternNoLineCanHoldIsNotLookedFor) {
    write("ab\ncd\nabcd\n");
    EXPECT_EQ(finder("b\nc", 4).next_line_from(0), -1);
    EXPECT_EQ(finder("b\nc", 4).last_line_end_before(11), -1);
    EXPECT_EQ(finder("abcd", 4, 3).next_line_from(0), -1);
    EXPECT_EQ(finder("abc", 4, 3).next_line_from(0), 6);
}

// A byte that is everywhere is not worth looking for first: the answer stays the same.
TEST_F(FinderTest, APatternOfCommonBytesIsFoundInALongRunOfThem) {
    write(std::string(5000, 'e') + "\n" + std::string(3000, 'e') + "x\n");
    kst_line_finder f = finder("eex", 1024);
    EXPECT_EQ(f.next_line_from(0), 5001);
    EXPECT_EQ(f.last_line_end_before(static_cast<off_t>(text_.size())),
              static_cast<off_t>(text_.size()));
}

// Texts of few letters, so that matches are frequent and fall across every chunk boundary, read
// in chunks of a few bytes; the answers are those of reading line by line.
TEST_F(FinderTest, AnswersAsReadingLineByLineWhereverTheChunksEnd) {
    std::mt19937 random(19);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 120);
        const std::string letters = round % 2 == 0 ? "ab\n" : "aaab\n";
        for (int i = 0; i < length; ++i)
            text += letters[random() % letters.size()];
        if (random() % 2 == 0) text += '\n';
        std::string pattern;
        for (int i = 0, n = 1 + static_cast<int>(random() % 4); i < n; ++i)
            pattern += "ab"[random() % 2];
        if (fd_ >= 0) close(fd_);
        write(text);
        const long chunk = 1 + static_cast<long>(random() % 12);
        kst_line_finder f = finder(pattern, chunk);
        const std::string name =
            "text \"" + text + "\", pattern " + pattern + ", chunk " + std::to_string(chunk);
        for (size_t from = 0; from <= text.size(); ++from) {
            if (from > 0 && text[from - 1] != '\n') continue;
            EXPECT_EQ(f.next_line_from(static_cast<off_t>(from)),
                      expected_next(static_cast<off_t>(from)))
                << name << ", from " << from;
            EXPECT_EQ(f.last_line_end_before(static_cast<off_t>(from)),
                      expected_last_end(static_cast<off_t>(from)))
                << name << ", before " << from;
        }
    }
}

} // namespace
