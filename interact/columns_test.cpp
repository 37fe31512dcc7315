// Column alignment: how rows are cut at the separator, the widths the columns get, what happens
// without a separator, who owns the rewritten texts, and the way out when memory runs short.
#include "interact/keys.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "cli/kestro.h"
#include "widgets/items.h"

#if defined(__SANITIZE_ADDRESS__)
// C linkage makes this name match the symbol that the sanitizer runtime exports, and the build
// without the sanitizer never refers to it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes the program holds on the heap right now. The sanitizer's allocator counts exactly; the C
// library's figure drifts by a few blocks that its per-size caches hold, so without the sanitizer
// only a leak of (nearly) every row shows, and single leaked rows are left to the sanitizer build.
#if defined(__SANITIZE_ADDRESS__)
std::size_t heap_in_use() {
    return __sanitizer_get_current_allocated_bytes();
}
// With no allowance, the heap test accepts no growth at all under the sanitizer.
constexpr std::size_t heap_noise_per_row = 0;
#else
std::size_t heap_in_use() {
    return mallinfo2().uordblks;
}
constexpr std::size_t heap_noise_per_row = 1;
#endif

// The separator is a global that aligning and freeing both read, so each test sets it first. Only
// the pointer is saved, and TearDown puts it back even when an ASSERT ends the test body early.
class ColumnsTest : public testing::Test {
  protected:
    void SetUp() override { saved_ = kestro_vars.column_separator; }
    void TearDown() override { kestro_vars.column_separator = saved_; }

    // Rows laid out as the list widgets lay them out: one text field per list-item record.
    static std::vector<kst_list_item> items_of(const std::vector<const char*>& texts) {
        // The extra zeroed record keeps &items[0] valid for an empty list and marks where the rows
        // end. The helpers below therefore pass size() - 1 as the count.
        std::vector<kst_list_item> items(texts.size() + 1, kst_list_item{});
        for (std::size_t i = 0; i < texts.size(); ++i)
            items[i] = kst_list_item{"tag", texts[i], "help", static_cast<int>(i)};
        return items;
    }

    // The address of the first text field with the record size as stride leads from one text to
    // the next, past the tag, help and state in between.
    static void align(std::vector<kst_list_item>& items) {
        kst_align_columns(&items[0].text, sizeof(kst_list_item),
                          static_cast<int>(items.size() - 1));
    }

    // Call this with the separator in the same state as at align(), because the free function
    // reads it again. Cleared in between, the copies would stay allocated; set only afterwards,
    // free() would get the caller's own texts.
    static void release(std::vector<kst_list_item>& items) {
        kst_free_aligned_columns(&items[0].text, sizeof(kst_list_item),
                                 static_cast<int>(items.size() - 1));
    }

  private:
    const char* saved_ = nullptr;
};

// expected[i] belongs to rows[i] and includes the padding at the end, since every row is filled up
// to the full width. A row may be null, which aligns like an empty text.
struct AlignCase {
    const char* name;
    const char* separator;
    std::vector<const char*> rows;
    std::vector<std::string> expected;
};

// In the first case the widest cells are 3, 2 and 2, so with two gaps each row has 9 bytes, and
// "x" gets eight spaces. The multibyte case holds only while kst_utf8_text() is false: the
// two-byte character then counts as 2 and needs no padding beside "ab".
const AlignCase align_cases[] = {
    {"MixedLengths", "|", {"a|bb|c", "aaa|b|cc", "x"}, {"a   bb c ", "aaa b  cc", "x        "}},
    {"NoRowHasSeparator", "|", {"ab", "abcd", ""}, {"ab  ", "abcd", "    "}},
    {"AdjacentSeparatorsKeepColumns", "|", {"a||c", "x|y|z"}, {"a   c", "x y z"}},
    {"TwoCharacterSeparator", "::", {"a::b::c", "cc::d"}, {"a  b c", "cc d  "}},
    {"SeparatorAtEnd", "|", {"a|", "bb|c"}, {"a   ", "bb c"}},
    {"SeparatorAtStart", "|", {"|a", "b|c"}, {"  a", "b c"}},
    {"OnlySeparators", "|", {"||", "a"}, {"   ", "a  "}},
    {"MatchesDoNotOverlap", "aa", {"xaaay"}, {"x ay"}},
    {"CaseSensitive", "X", {"axb", "AXB"}, {"axb  ", "A   B"}},
    {"TabsCountAsOneByte", "|", {"a\tb|c", "wxyz|d"}, {"a\tb  c", "wxyz d"}},
    {"ControlBytesCountAsOneByte", "|", {"\x01\x1b|z", "abc|\x7f"}, {"\x01\x1b  z", "abc \x7f"}},
    {"MultibyteTextCountsBytes", "|", {"\xc3\xa9|a", "ab|c"}, {"\xc3\xa9 a", "ab c"}},
    {"EmptyRows", "|", {"", ""}, {"", ""}},
    {"MissingTextIsEmpty", "|", {nullptr, "a|b"}, {"   ", "a b"}},
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the one from ColumnsTest.
class ColumnsAlignTest : public ColumnsTest, public testing::WithParamInterface<AlignCase> {};

TEST_P(ColumnsAlignTest, RewritesEveryRow) {
    const AlignCase& c = GetParam();
    kestro_vars.column_separator = c.separator;
    std::vector<kst_list_item> items = items_of(c.rows);
    align(items);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        // This has to stop the test, because building a std::string from a null pointer is
        // undefined.
        ASSERT_NE(items[i].text, nullptr);
        EXPECT_EQ(std::string(items[i].text), c.expected[i]) << "row " << i;
        // This compares addresses, not characters. Even a row whose text needs no change must be a
        // new allocation, since release() frees it.
        EXPECT_NE(items[i].text, c.rows[i]) << "row " << i << " is not a copy";
        EXPECT_STREQ(items[i].tag, "tag");
        EXPECT_STREQ(items[i].help, "help");
        EXPECT_EQ(items[i].state, static_cast<int>(i));
    }
    // The record after the last row lies outside the count and must stay zeroed.
    EXPECT_EQ(items.back().tag, nullptr);
    EXPECT_EQ(items.back().text, nullptr);
    release(items);
}

INSTANTIATE_TEST_SUITE_P(Columns, ColumnsAlignTest, testing::ValuesIn(align_cases),
                         [](const testing::TestParamInfo<AlignCase>& info) {
                             return std::string(info.param.name);
                         });

class ColumnsNoSeparatorTest : public ColumnsTest,
                               public testing::WithParamInterface<const char*> {};

// Both parameters make separator() return null. The comparisons are of pointers, and the rows are
// string literals, which must never reach free().
TEST_P(ColumnsNoSeparatorTest, TextsAreNeitherCopiedNorFreed) {
    kestro_vars.column_separator = GetParam();
    std::vector<const char*> rows = {"a|bb", "c"};
    std::vector<kst_list_item> items = items_of(rows);
    align(items);
    EXPECT_EQ(items[0].text, rows[0]);
    EXPECT_EQ(items[1].text, rows[1]);
    release(items);
    EXPECT_EQ(items[0].text, rows[0]);
    EXPECT_EQ(items[1].text, rows[1]);
}

INSTANTIATE_TEST_SUITE_P(Columns, ColumnsNoSeparatorTest, testing::Values(nullptr, ""),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param == nullptr ? "Absent" : "Empty");
                         });

TEST_F(ColumnsTest, ZeroRowsTouchNothing) {
    kestro_vars.column_separator = "|";
    std::vector<kst_list_item> items = items_of({});
    align(items);
    release(items);
    EXPECT_EQ(items[0].text, nullptr);
}

// A first round fills the allocator's caches; after it, a leak shows as growth per round.
TEST_F(ColumnsTest, AlignAndFreeLeaveTheHeapAsTheyFoundIt) {
    kestro_vars.column_separator = "|";
    std::vector<std::string> texts;
    // Each row has four cells, the third empty. The widths come to 6, 3, 0 and 1, so with three
    // gaps every aligned text is 13 bytes plus the terminator.
    for (int i = 0; i < 500; ++i)
        texts.push_back(std::string(static_cast<std::size_t>(i % 7), 'x') + "|" +
                        std::to_string(i) + "||z");
    std::vector<const char*> rows;
    // The pointers are taken only once texts is complete, because a growing vector moves its
    // strings, and a short string may hold its characters inside the object.
    for (const std::string& text : texts)
        rows.push_back(text.c_str());
    std::vector<kst_list_item> items = items_of(rows);
    auto round = [&] {
        // release() leaves every text null, so without this reset later rounds would align only
        // empty rows.
        for (std::size_t i = 0; i < rows.size(); ++i)
            items[i].text = rows[i];
        align(items);
        release(items);
    };

    constexpr std::size_t rounds = 10;
    round();
    std::size_t before = heap_in_use();
    for (std::size_t i = 0; i < rounds; ++i)
        round();
    std::size_t after = heap_in_use();
    // Without the sanitizer the allowance is 10 x 500 x 1 = 5000 bytes, while leaking every copy
    // would add at least 5000 x 14 = 70000.
    EXPECT_LE(after, before + rounds * rows.size() * heap_noise_per_row);
}

TEST_F(ColumnsTest, GuardReleasesWhatItAlignedEvenIfTheSeparatorChanges) {
    kestro_vars.column_separator = "|";
    std::vector<kst_list_item> items = items_of({"a|b", "cc|d"});
    {
        kst_aligned_columns guard(&items[0].text, sizeof(kst_list_item), 2);
        EXPECT_STREQ(items[0].text, "a  b");
        EXPECT_STREQ(items[1].text, "cc d");
        // The guard decided at construction that it owns the texts, so its destructor must free
        // them although the separator is now gone. The null texts below show that it did.
        kestro_vars.column_separator = nullptr;
    }
    EXPECT_EQ(items[0].text, nullptr);
    EXPECT_EQ(items[1].text, nullptr);
}

TEST_F(ColumnsTest, GuardWithoutSeparatorLeavesTextsAlone) {
    kestro_vars.column_separator = "";
    const char* row = "a|b";
    std::vector<kst_list_item> items = items_of({row});
    {
        kst_aligned_columns guard(&items[0].text, sizeof(kst_list_item), 1);
        // The converse: a guard that aligned nothing must not free the literal once a separator
        // appears.
        kestro_vars.column_separator = "|";
    }
    EXPECT_EQ(items[0].text, row);
}

struct ExhaustionCase {
    const char* name;
    std::size_t rows;
    std::size_t row_length;
    bool staircase; // row i opens with i separators, so every row spans every column
    // In RowTexts this must exceed the scratch arrays, about 1.2 MB with 8-byte sizes, but not the
    // copies. Each of the 200 columns is 50000 wide, so a copy takes about 10 MB and three pass 25
    // MiB.
    std::size_t headroom;
};

// The first case has rows too long for the scratch arrays; in the second the scratch is small
// but every aligned row is about rows x row_length bytes, so the row copies run out.
const ExhaustionCase exhaustion_cases[] = {
    {"ScratchArrays", 1, 64u << 20, false, 32u << 20},
    {"RowTexts", 200, 50000, true, 25u << 20},
};

class ColumnsExhaustionTest : public ColumnsTest,
                              public testing::WithParamInterface<ExhaustionCase> {};

TEST_P(ColumnsExhaustionTest, EndsTheProgram) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the cap leaves";
#else
    const ExhaustionCase& c = GetParam();
    kestro_vars.column_separator = "|";
    // The block runs in a child process, so the cap does not outlive it. The rows are built before
    // the cap is set, which leaves align() as the step that runs out.
    EXPECT_EXIT(
        {
            std::vector<std::string> texts;
            for (std::size_t i = 0; i < c.rows; ++i)
                texts.push_back(std::string(c.staircase ? i : 0, '|') +
                                std::string(c.row_length, 'x'));
            std::vector<const char*> rows;
            for (const std::string& text : texts)
                rows.push_back(text.c_str());
            std::vector<kst_list_item> items = items_of(rows);
            cap_address_space(c.headroom);
            align(items);
        },
        testing::ExitedWithCode(255), "\ncannot allocate memory in kst_align_columns\n");
#endif
}

INSTANTIATE_TEST_SUITE_P(Columns, ColumnsExhaustionTest, testing::ValuesIn(exhaustion_cases),
                         [](const testing::TestParamInfo<ExhaustionCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
