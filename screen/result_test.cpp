/*
 * Checks where the result buffer lives and what it holds after texts are set, added, quoted and
 * separated. The functions under test share the global kestro_vars, so the fixture points it at
 * its own array before a test and frees any heap buffer afterwards. Table-driven tests repeat that
 * pair by hand around each row, which gives every row an empty buffer. A non-zero result_size is
 * the sign of a heap buffer, and the tests compare it with exact sizes.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cli/kestro.h"

namespace {

// The entry point's situation before a widget: its own array, empty and current.
class ResultTest : public testing::Test {
  protected:
    // Overwrites the buffer pointer without freeing it, so a test that may have moved to the heap
    // calls TearDown first.
    void SetUp() override {
        kestro_vars = kestro_vars_t{};
        kestro_vars.input_result = array;
        array[0] = '\0';
    }
    void TearDown() override {
        // The array belongs to the fixture and must not reach free(). The reset below makes a
        // second call harmless, as happens when a loop has already cleaned up.
        if (kestro_vars.result_size != 0) free(kestro_vars.input_result);
        kestro_vars = kestro_vars_t{};
    }
    bool in_array() const {
        return kestro_vars.input_result == array && kestro_vars.result_size == 0;
    }
    char array[2049];
};

struct GrowCase {
    size_t before;
    size_t added;
    int heap_size; // 0: still in the array
};

// An addition stays while both texts and the terminator need at most 2047 bytes: 2040 + 6 + 1
// fits, 2040 + 7 + 1 = 2048 moves to a heap buffer of twice the need.
const GrowCase add_cases[] = {
    {2040, 6, 0}, {2040, 7, 2 * 2048}, {0, 2046, 0}, {0, 2047, 2 * 2048}, {100, 3000, 2 * 3101},
};

TEST_F(ResultTest, AddStaysInTheArrayUntilFull) {
    for (const auto& c : add_cases) {
        SetUp();
        std::string first(c.before, 'a'), second(c.added, 'b');
        kst_add_result(first.c_str());
        char* result = kst_add_result(second.c_str());
        EXPECT_EQ(result, kestro_vars.input_result);
        EXPECT_EQ(std::string(result), first + second);
        EXPECT_EQ(kestro_vars.result_size, c.heap_size) << c.before << "+" << c.added;
        if (c.heap_size != 0) {
            EXPECT_STREQ(array, first.c_str()); // the array is left as it was
        }
        TearDown();
    }
}

TEST_F(ResultTest, AddWithoutBufferAndHeapGrowth) {
    kestro_vars.input_result = nullptr;
    // With no buffer at all, the first text gets twice its size with terminator: 2 * (3 + 1) = 8.
    EXPECT_STREQ(kst_add_result("abc"), "abc");
    EXPECT_EQ(kestro_vars.result_size, 8);
    kst_add_result("defg"); // need 8: reaches the size, so it grows
    EXPECT_STREQ(kestro_vars.input_result, "abcdefg");
    EXPECT_EQ(kestro_vars.result_size, 16);
    kst_add_result("h"); // need 9 of 16: in place
    EXPECT_EQ(kestro_vars.result_size, 16);
    EXPECT_STREQ(kestro_vars.input_result, "abcdefgh");
}

struct SetCase {
    bool start_on_heap;
    size_t length;
    int heap_size; // 0: in the array
};

// Setting may use one byte more of the array than adding: 2047 characters and the terminator still
// fit. A heap buffer gets at least 2048 bytes and is not given up for a short text, hence {true,
// 10, 2048}.
const SetCase set_cases[] = {
    {false, 10, 0}, {false, 2047, 0}, {false, 2048, 2049}, {true, 10, 2048}, {true, 5000, 5001},
};

TEST_F(ResultTest, SetReplacesTheText) {
    for (const auto& c : set_cases) {
        SetUp();
        if (c.start_on_heap) kst_set_result(std::string(3000, 'x').c_str());
        std::string text(c.length, 't');
        EXPECT_EQ(std::string(kst_set_result(text.c_str())), text);
        EXPECT_EQ(kestro_vars.result_size, c.heap_size) << c.start_on_heap << " " << c.length;
        if (c.heap_size == 0) {
            EXPECT_TRUE(in_array());
        }
        TearDown();
    }
    // Without an array even the one byte of an empty text gets the minimum heap buffer; the
    // fixture's TearDown frees it.
    SetUp();
    kestro_vars.input_result = nullptr;
    EXPECT_STREQ(kst_set_result(nullptr), "");
    EXPECT_EQ(kestro_vars.result_size, 2048);
}

TEST_F(ResultTest, TextsTakenFromTheResultItself) {
    kst_set_result(std::string(3000, 'x').append("tail").c_str());
    // Passes only if the tail is copied before the old buffer is freed.
    EXPECT_STREQ(kst_set_result(kestro_vars.input_result + 3000), "tail");
    kst_set_result(std::string(2100, 'y').c_str());
    // The need is 2100 + 2100 + 1 = 4201 against a size of 2101, so realloc may move the text
    // being read, and the source has to be found again by its offset.
    kst_add_result(kestro_vars.input_result); // outgrows the heap buffer while reading from it
    EXPECT_EQ(std::string(kestro_vars.input_result), std::string(4200, 'y'));
}

struct QuoteCase {
    bool single;
    const char* text;
    const char* expected;
};

// Both modes use the same list to decide whether quotes are needed, so a$b is quoted in single
// mode too, though its $ gets no backslash there. The other kind of quote does not call for
// quoting, and a tab is quoted but not escaped.
const QuoteCase quote_cases[] = {
    {false, "hello", "hello"},
    {false, "hello world", "\"hello world\""},
    {false, "a$b", "\"a\\$b\""},
    {false, "", "\"\""},
    {false, "say \"x\"", "\"say \\\"x\\\"\""},
    {false, "tab\there", "\"tab\there\""},
    {false, "two\nlines", "\"two\\\nlines\""},
    {false, "back\\slash", "\"back\\\\slash\""},
    {false, "*.c;rm", "\"\\*.c\\;rm\""},
    {false, "it's", "it's"},
    {true, "hello", "hello"},
    {true, "a$b", "'a$b'"},
    {true, "it's", "'it\\'s'"},
    {true, "", "''"},
    {true, "back\\slash", "'back\\\\slash'"},
    {true, "a\"b", "a\"b"},
};

TEST_F(ResultTest, QuotesForTheShell) {
    for (const auto& c : quote_cases) {
        SetUp();
        kestro_vars.single_quoted = c.single;
        EXPECT_STREQ(kst_add_quoted_text(c.text), c.expected)
            << (c.single ? "single: " : "double: ") << c.text;
        TearDown();
    }
}

TEST_F(ResultTest, ItemsQuoteOnlyWhenAsked) {
    kst_add_result_item("a b");
    kestro_vars.quoted = true;
    kst_add_result_item("a b");
    EXPECT_STREQ(kestro_vars.input_result, "a b\"a b\"");
}

// An output separator wins over separate_output, as the last case shows.
TEST_F(ResultTest, ItemSeparators) {
    const struct {
        const char* output_separator;
        bool separate_output;
        const char* expected;
    } cases[] = {{nullptr, false, "a b"}, {nullptr, true, "a\nb"}, {",", true, "a,b"}};
    for (const auto& c : cases) {
        SetUp();
        kestro_vars.output_separator = c.output_separator;
        kestro_vars.separate_output = c.separate_output;
        kst_add_result("a");
        kst_add_item_separator();
        kst_add_result("b");
        EXPECT_STREQ(kestro_vars.input_result, c.expected);
        TearDown();
    }
}

TEST_F(ResultTest, StartedWhenTextOrSeparator) {
    EXPECT_FALSE(kst_result_started());
    kst_add_result("x");
    EXPECT_TRUE(kst_result_started());
    // The text is still in the array, so starting over without TearDown loses no memory.
    SetUp();
    kestro_vars.output_separator = ",";
    EXPECT_TRUE(kst_result_started());
    kestro_vars = kestro_vars_t{};
    EXPECT_FALSE(kst_result_started());
}

TEST_F(ResultTest, NoteOutputCounts) {
    // The fixture does not reset kestro_state, so the count is compared with its earlier value and
    // put back at the end.
    int before = kestro_state.output_count;
    kst_note_output();
    kst_note_output();
    EXPECT_EQ(kestro_state.output_count, before + 2);
    kestro_state.output_count = before;
}

} // namespace
