/*
 * Checks the line editor, the width counting, the cache of column arrays and the field drawing
 * against expected strings and numbers. The base fixture resets settings and caches around each
 * test, because cache entries outlive a test and are found by address. Editing is driven by a
 * table whose rows feed their keys one after another into one buffer and cursor, then compare the
 * end state. Several width tests play two routes against each other, the direct count and the
 * cached array. Drawing tests add a window prefilled with dots, so that a cell touched outside the
 * field shows.
 */
#include "interact/keys.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "cli/kestro.h"
#include "screen/memory_screen_test.h"

namespace {

// Settings and caches as a fresh run has them.
class EditTest : public testing::Test {
  protected:
    // A max_input of 0 selects the default limit of 2048 bytes. With purging off,
    // kst_drop_string_cache returns at once, so the tests that expect entries to go switch it on
    // themselves.
    void SetUp() override {
        kestro_vars.max_input = 0;
        kestro_vars.insecure = false;
        kestro_state.purge_text_cache = false;
        // The cache is static and shared by the tests of one process; those that count entries
        // need to start from zero.
        kst_clear_string_caches();
    }
    // Entries keep the bare address of a text, and the test's own texts are gone after this.
    void TearDown() override { kst_clear_string_caches(); }

    // A text with room for the default input limit, as the widgets give the editor.
    static std::vector<char> field(const char* text) {
        // The editor inserts in place and does not know the buffer's size, only the limit. 2048
        // bytes of text and the terminator need 2049, which leaves one byte to spare.
        std::vector<char> buffer(2049 + 1, '\0');
        strcpy(buffer.data(), text);
        return buffer;
    }

  private:
    // As a member it is constructed before SetUp changes the settings and destroyed after
    // TearDown.
    saved_settings saved;
};

// An fkey of 0 makes key a character to insert; any other value makes it a command or curses key
// code. The same number can therefore mean two things, and the pair has to travel together.
struct key_press {
    int key;
    int fkey;
};

key_press ch(int c) {
    return {c, 0};
}
key_press fk(int k) {
    return {k, 1};
}
const key_press LEFT = fk(KSTK_GRID_LEFT);
const key_press RIGHT = fk(KSTK_GRID_RIGHT);

// One run of the editor. The result is 1 when the key was consumed, even if it only beeped, and 0
// when it is left to the calling widget; last_result is compared with the answer to the final key
// alone.
struct edit_case {
    const char* name;
    const char* text;
    int cursor;
    std::vector<key_press> keys;
    const char* expected_text;
    int expected_cursor;
    int last_result;
};

// The cursor is a byte offset, and one past the end is taken as the end: in "ab" a cursor of 7
// counts as 2, so one step left gives 1. LeftTwiceRight goes 3, 2, 1, 2. TypeHighByte expects 0xe9
// to be stored as one byte, which holds for a single-byte encoding but not for UTF-8. Rows ending
// in 0 also check that text and cursor are left as they were.
const edit_case edit_cases[] = {
    {"TypeIntoEmpty", "", 0, {ch('a'), ch('b'), ch('c')}, "abc", 3, 1},
    {"TypeInTheMiddle", "ac", 1, {ch('b')}, "abc", 2, 1},
    {"TypeATab", "ab", 1, {ch('\t')}, "a\tb", 2, 1},
    {"TypeHighByte", "", 0, {ch(0xe9)}, "\xe9", 1, 1},
    {"BackspaceAtStart", "abc", 0, {fk(KSTK_DELETE_LEFT)}, "abc", 0, 1},
    {"BackspaceInTheMiddle", "abc", 2, {fk(KSTK_DELETE_LEFT)}, "ac", 1, 1},
    {"BackspaceAtEnd", "abc", 3, {fk(KSTK_DELETE_LEFT), fk(KSTK_DELETE_LEFT)}, "a", 1, 1},
    {"DeleteAtEnd", "abc", 3, {fk(KSTK_DELETE_RIGHT)}, "ab", 2, 1},
    {"DeleteUnderCursor", "abc", 1, {fk(KSTK_DELETE_RIGHT)}, "ac", 1, 1},
    {"DeleteFirst", "abc", 0, {fk(KSTK_DELETE_RIGHT)}, "bc", 0, 1},
    {"DeleteOnlyCharacterAtEnd", "x", 1, {fk(KSTK_DELETE_RIGHT)}, "", 0, 1},
    {"DeleteOnlyCharacterAtStart", "x", 0, {fk(KSTK_DELETE_RIGHT)}, "", 0, 1},
    {"DeleteInEmpty", "", 0, {fk(KSTK_DELETE_RIGHT)}, "", 0, 1},
    {"DeleteAll", "abc", 2, {fk(KSTK_DELETE_ALL)}, "", 0, 1},
    {"HomeThenType", "abc", 2, {fk(KSTK_BEGIN), ch('>')}, ">abc", 1, 1},
    {"EndThenType", "abc", 0, {fk(KSTK_FINAL), ch('!')}, "abc!", 4, 1},
    {"LeftAtStart", "abc", 0, {fk(KSTK_GRID_LEFT)}, "abc", 0, 1},
    {"RightAtEnd", "abc", 3, {fk(KSTK_GRID_RIGHT)}, "abc", 3, 1},
    {"LeftTwiceRight", "abc", 3, {LEFT, LEFT, RIGHT}, "abc", 2, 1},
    {"CursorPastTheEndCountsAsTheEnd", "ab", 7, {fk(KSTK_GRID_LEFT)}, "ab", 1, 1},
    {"TypeWithCursorPastTheEnd", "ab", 7, {ch('c')}, "abc", 3, 1},
    {"FormKeyBeepsAndIsConsumed", "abc", 1, {fk(KSTK_FORM_NEXT)}, "abc", 1, 1},
    {"PageKeyBeepsAndIsConsumed", "abc", 1, {fk(KSTK_PAGE_NEXT)}, "abc", 1, 1},
    {"CursesKeyBeepsAndIsConsumed", "abc", 1, {fk(KEY_NPAGE)}, "abc", 1, 1},
    {"EnterIsForTheWidget", "abc", 1, {fk(KSTK_ENTER)}, "abc", 1, 0},
    {"FieldNextIsForTheWidget", "abc", 1, {fk(KSTK_FIELD_NEXT)}, "abc", 1, 0},
    {"FieldPrevIsForTheWidget", "abc", 1, {fk(KSTK_FIELD_PREV)}, "abc", 1, 0},
    {"UpIsForTheWidget", "abc", 1, {fk(KSTK_GRID_UP)}, "abc", 1, 0},
    {"DownIsForTheWidget", "abc", 1, {fk(KSTK_GRID_DOWN)}, "abc", 1, 0},
    {"ResizeIsForTheWidget", "abc", 1, {fk(KEY_RESIZE)}, "abc", 1, 0},
    {"NoFunctionKeyIsForTheWidget", "abc", 1, {fk(-1)}, "abc", 1, 0},
    {"ClickIsForTheWidget", "abc", 1, {fk(KSTK_MOUSE(105))}, "abc", 1, 0},
    {"EscapeIsForTheWidget", "abc", 1, {ch(27)}, "abc", 1, 0},
    {"NoCharacterIsForTheWidget", "abc", 1, {ch(-1)}, "abc", 1, 0},
};

// Joining the fixture with the parameter interface gives each table row its own test, with fresh
// settings and an empty cache.
class EditLineTest : public EditTest, public testing::WithParamInterface<edit_case> {};

TEST_P(EditLineTest, AppliesKeys) {
    const edit_case& c = GetParam();
    std::vector<char> text = field(c.text);
    int cursor = c.cursor;
    // The editor answers only 0 or 1, so a row without keys would fail here instead of passing by
    // accident.
    int result = -1;
    for (const key_press& press : c.keys)
        result = kst_edit_line(text.data(), &cursor, press.key, press.fkey, false);
    EXPECT_STREQ(text.data(), c.expected_text);
    EXPECT_EQ(cursor, c.expected_cursor);
    EXPECT_EQ(result, c.last_result);
}

// Test names come from the rows, so a row's name must be unique and made of letters and digits
// only, as googletest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(Edit, EditLineTest, testing::ValuesIn(edit_cases),
                         [](const testing::TestParamInfo<edit_case>& info) {
                             return std::string(info.param.name);
                         });

// Key 0 is answered before the editor looks at fkey, the text or the cursor, hence the same result
// for both values of fkey.
TEST_F(EditTest, KeyZeroAnswersTheRedrawFlag) {
    std::vector<char> text = field("abc");
    int cursor = 1;
    for (int fkey : {0, 1}) {
        EXPECT_EQ(kst_edit_line(text.data(), &cursor, 0, fkey, true), 1);
        EXPECT_EQ(kst_edit_line(text.data(), &cursor, 0, fkey, false), 0);
    }
    EXPECT_STREQ(text.data(), "abc");
    EXPECT_EQ(cursor, 1);
}

// The limit counts bytes after the insertion: 4 + 1 = 5 is accepted, 5 + 1 is refused. The refused
// key still returns 1, since it was consumed with a beep.
TEST_F(EditTest, TypingAtMaxInputChangesNothing) {
    kestro_vars.max_input = 5;
    std::vector<char> text = field("abcd");
    int cursor = 2;
    EXPECT_EQ(kst_edit_line(text.data(), &cursor, 'x', 0, false), 1);
    EXPECT_STREQ(text.data(), "abxcd");
    EXPECT_EQ(kst_edit_line(text.data(), &cursor, 'y', 0, false), 1);
    EXPECT_STREQ(text.data(), "abxcd");
    EXPECT_EQ(cursor, 3);
}

// Only insertion checks the limit. Typing would make 7 bytes against a limit of 3 and is refused,
// while the deletion from 6 to 5 goes through although 5 is still too long.
TEST_F(EditTest, ATextAlreadyPastTheLimitOnlyShrinks) {
    kestro_vars.max_input = 3;
    std::vector<char> text = field("abcdef");
    int cursor = 6;
    kst_edit_line(text.data(), &cursor, 'x', 0, false);
    EXPECT_STREQ(text.data(), "abcdef");
    kst_edit_line(text.data(), &cursor, KSTK_DELETE_LEFT, 1, false);
    EXPECT_STREQ(text.data(), "abcde");
}

TEST_F(EditTest, WithoutMaxInputTheLimitIs2048) {
    std::vector<char> text = field(std::string(2047, 'a').c_str());
    int cursor = 2047;
    kst_edit_line(text.data(), &cursor, 'b', 0, false);
    EXPECT_EQ(strlen(text.data()), 2048u);
    kst_edit_line(text.data(), &cursor, 'c', 0, false);
    EXPECT_EQ(strlen(text.data()), 2048u);
    // The last byte accepted must survive the refused 'c', and the cursor must stay behind it.
    EXPECT_EQ(text[2047], 'b');
    EXPECT_EQ(cursor, 2048);
}

// A request counts only from 1 up to the limit in force. With max_input 5, a request of 3 gives 3,
// while 10 and -1 both give 5; a max_input of 0 or below falls back to 2048.
TEST_F(EditTest, InputLimit) {
    struct {
        int max_input;
        int requested;
        int expected;
    } const cases[] = {
        {0, -1, 2048}, {0, 10, 10}, {0, 2048, 2048}, {0, 3000, 2048}, {0, 0, 2048},
        {5, 3, 3},     {5, 5, 5},   {5, 10, 5},      {5, -1, 5},      {-4, -1, 2048},
    };
    for (const auto& c : cases) {
        kestro_vars.max_input = c.max_input;
        EXPECT_EQ(kst_input_limit(c.requested), c.expected)
            << "max_input " << c.max_input << ", requested " << c.requested;
    }
}

struct width_case {
    const char* text;
    std::vector<int> columns; // entries 0 .. length, then the -1 mark
};

// A tab's width depends on where it starts: in "abcdefg\t\t" the first goes from 7 to 8, the
// second from 8 to 16. Control bytes take two columns, so "\x7f\t" goes 0, 2, 8.
TEST_F(EditTest, MeasuresTabsAndControlCharacters) {
    const width_case cases[] = {
        {"", {0, -1}},
        {"abc", {0, 1, 2, 3, -1}},
        {"\t", {0, 8, -1}},
        {"a\tb", {0, 1, 8, 9, -1}},
        {"abcdefgh\t", {0, 1, 2, 3, 4, 5, 6, 7, 8, 16, -1}},
        {"abcdefg\t\t", {0, 1, 2, 3, 4, 5, 6, 7, 8, 16, -1}},
        {"\x01", {0, 2, -1}},
        {"a\033b", {0, 1, 3, 4, -1}},
        {"\x7f\t", {0, 2, 8, -1}},
    };
    for (const width_case& c : cases) {
        const int length = static_cast<int>(strlen(c.text));
        const int* columns = kst_char_columns(c.text);
        // A freshly computed array has length + 2 entries: one per byte offset, the end of the
        // text, and the -1 mark.
        EXPECT_EQ(std::vector<int>(columns, columns + length + 2), c.columns) << c.text;
        EXPECT_EQ(kst_text_columns(c.text), c.columns[length]) << c.text;
        // These texts are ASCII, where each character is one byte, so character i starts at byte
        // i; the entry after the last character holds the length.
        const int* indices = kst_char_indices(c.text);
        for (int i = 0; i <= length; ++i)
            EXPECT_EQ(indices[i], i) << c.text;
    }
    EXPECT_EQ(kst_text_columns(nullptr), 0);
}

// The width is counted from the bytes on each call, so a change in place shows at once. "a\tcd"
// gives 1, then 8, then 10; the two control bytes give 2 + 2.
TEST_F(EditTest, ChangedTextIsMeasuredAgain) {
    char text[] = "abcd";
    EXPECT_EQ(kst_text_columns(text), 4);
    text[1] = '\t';
    EXPECT_EQ(kst_text_columns(text), 10);
    strcpy(text, "\x01\x02");
    EXPECT_EQ(kst_text_columns(text), 4);
}

// The copy of a shortened text still matches its front, so the longer array is kept: the widths
// up to the new end are right, but the entry after it is left over from the longer text.
TEST_F(EditTest, ShortenedTextReusesTheLongerArray) {
    // The array for this text is 0, 1, 8, 9, 10, -1.
    char text[] = "a\tbc";
    const int* before = kst_char_columns(text);
    EXPECT_EQ(kst_text_columns(text), 10);
    // The copy still begins with "a\t", and the byte after the cut, 'b', is no UTF-8 continuation
    // byte, so the entry counts as current.
    text[2] = '\0';
    const int* after = kst_char_columns(text);
    EXPECT_EQ(after, before);
    EXPECT_EQ(kst_text_columns(text), 8);
    EXPECT_EQ(after[2], 8);
    // The 9 is where 'b' used to end. A reader of the array must therefore stop at the text's
    // length and not search for the -1 mark.
    EXPECT_EQ(after[3], 9) << "stale: not the -1 mark";
    text[2] = 'b';
    EXPECT_EQ(kst_text_columns(text), 10);
}

// kst_text_columns adds no entry, so the first one counted comes from kst_char_columns. Entries
// are matched by address and kind together, which is why the index array takes a second one.
TEST_F(EditTest, RepeatedMeasuringKeepsOneEntryPerTextAndKind) {
    const char* label = "label";
    kst_text_columns(label);
    kst_text_columns(label);
    kst_char_columns(label);
    EXPECT_EQ(kst_string_cache_count(), 1);
    kst_char_indices(label);
    EXPECT_EQ(kst_string_cache_count(), 2);
    kst_drop_string_cache(label);
    EXPECT_EQ(kst_string_cache_count(), 2) << "dropping is only done when purging";
}

TEST_F(EditTest, PurgingLeavesNoEntriesAndTheSameWidths) {
    kestro_state.purge_text_cache = true;
    std::string text = "12%";
    for (const char* value : {"12%", "\t50%", "100%", "7"}) {
        text = value; // the gauge rewrites its texts in place
        // The leading tab of "\t50%" reaches column 8 and three characters follow, hence 11; the
        // other texts are one column per byte.
        EXPECT_EQ(kst_text_columns(text.c_str()), value[0] == '\t' ? 11 : int(strlen(value)));
        EXPECT_EQ(kst_string_cache_count(), 0);
    }
    kst_char_columns(text.c_str());
    kst_char_indices(text.c_str());
    // One call has to release both kinds of array kept for this address.
    kst_drop_string_cache(text.c_str());
    EXPECT_EQ(kst_string_cache_count(), 0);
}

TEST_F(EditTest, DroppingOneTextKeepsTheOthers) {
    kestro_state.purge_text_cache = true;
    const char* first = "first";
    const char* second = "second\t";
    const int* second_columns = kst_char_columns(second);
    kst_char_columns(first);
    kst_char_indices(first);
    kst_drop_string_cache(first);
    EXPECT_EQ(kst_string_cache_count(), 1);
    // An unchanged pointer shows that the entry was found again and not recomputed; the value
    // below shows that its contents survived too. "second" ends at column 6 and the tab takes it
    // to 8.
    EXPECT_EQ(kst_char_columns(second), second_columns);
    EXPECT_EQ(second_columns[7], 8);
}

// A long list scrolled through: every text is measured right, the texts drawn last keep their
// arrays, and the cache does not keep one entry for every text it ever measured.
TEST_F(EditTest, ManyTextsAreKeptApartInAFewEntries) {
    std::vector<std::string> texts;
    for (int i = 0; i < 500; ++i)
        texts.push_back(std::string(static_cast<std::size_t>(i % 17), '\t') + std::to_string(i));
    // Leading tabs take 8 columns each and the digits follow from there: text 20 has 20 % 17 = 3
    // tabs, so 24 + 2 = 26.
    auto width_of = [](std::size_t i) {
        return static_cast<int>(i % 17) * 8 + static_cast<int>(std::to_string(i).size());
    };
    // The list is complete before the first measurement, since a growing vector could move short
    // strings to other addresses, and the address is what identifies a text in the cache.
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(kst_char_columns(texts[i].c_str())[texts[i].size()], width_of(i));
    // The cache has 64 entries; the bound is looser, so the size may be changed a little without
    // breaking the test.
    EXPECT_LT(kst_string_cache_count(), 100);

    const std::string& label = texts.back();
    // Measuring the label makes it the most recently used entry. The next 20 texts push out the 20
    // oldest of the 64, so the label keeps its place and its array.
    const int* label_columns = kst_char_columns(label.c_str());
    for (std::size_t i = 0; i < 20; ++i)
        kst_char_columns(texts[i].c_str());
    EXPECT_EQ(kst_char_columns(label.c_str()), label_columns) << "a text drawn again is kept";
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(kst_text_columns(texts[i].c_str()), width_of(i));
}

// The width alone is counted without the cache, eight bytes at a time while they are plain:
// it must agree with the column array wherever a tab, a control or a high byte stands.
TEST_F(EditTest, WidthAgreesWithTheColumnsWhereverASpecialByteStands) {
    // Space and '~' are the two ends of the plain range, 0x1f and 0x7f the bytes just outside it.
    for (const char special : {'\t', '\x01', '\x1f', '\x7f', '\x80', '\xff', '~', ' '}) {
        // Lengths up to 20 cover texts shorter than a word of 8, texts ending on a word or a block
        // of 16, and those with a remainder.
        for (std::size_t length = 1; length <= 20; ++length) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string text(length, 'x');
                text[at] = special;
                // A new string may sit at an address measured before with other bytes; the
                // comparison with the entry's copy is what forces a new array then.
                const int* columns = kst_char_columns(text.c_str());
                EXPECT_EQ(kst_text_columns(text.c_str()), columns[length])
                    << "byte " << int(static_cast<unsigned char>(special)) << " at " << at << " of "
                    << length;
            }
        }
    }
}

// Plain texts are measured 16 bytes at a time from wherever they start: a tab, a control or a
// high byte is caught on either side of every block boundary, at every start within a block.
TEST_F(EditTest, WidthIsRightAcrossTheBlockBoundaries) {
    // The alignment makes start the exact offset within a block. The longest case needs 15 + 48 +
    // 1 = 64 bytes, so the buffer also contains the whole blocks read around the text.
    alignas(16) char buffer[96];
    for (std::size_t start = 0; start < 16; ++start) {
        for (std::size_t length = 0; length <= 48; ++length) {
            // The round with at equal to length has no special byte and checks a wholly plain
            // text.
            for (std::size_t at = 0; at <= length; ++at) {
                // The terminator and the special byte of the round before have to be wiped out
                // first.
                memset(buffer, 'x', sizeof buffer);
                char* text = buffer + start;
                text[length] = '\0';
                if (at < length) text[at] = at % 2 == 0 ? '\t' : '\x80';
                EXPECT_EQ(kst_text_columns(text), kst_char_columns(text)[length])
                    << "start " << start << ", length " << length << ", special at " << at;
            }
        }
    }
}

// Every byte value is told plain or not alike by the block check and the column array.
TEST_F(EditTest, WidthIsRightForEveryByteValue) {
    alignas(16) char buffer[48];
    // Zero is left out because it would end the text.
    for (int value = 1; value < 256; ++value) {
        // These positions are the edges of the first two blocks of 16 and one place inside the
        // first; the terminator at 40 falls in the third.
        for (const std::size_t at : {0, 7, 15, 16, 31}) {
            memset(buffer, 'x', sizeof buffer);
            buffer[40] = '\0';
            buffer[at] = static_cast<char>(value);
            EXPECT_EQ(kst_text_columns(buffer), kst_char_columns(buffer)[40])
                << "byte " << value << " at " << at;
        }
    }
}

// A text that ends at the end of its page is measured without touching the next one, which is
// made unreadable here.
TEST_F(EditTest, WidthReadsNothingPastThePageOfTheTerminator) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* pages =
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    char* end = static_cast<char*>(pages) + page;
    // From here a read at or past end faults and kills the test process, so finishing the loop is
    // itself part of the check.
    ASSERT_EQ(mprotect(end, page, PROT_NONE), 0);
    // The text starts length + 1 bytes before the page's end. From length 15 on its first 16 bytes
    // fit in the page and can be read in one load; shorter ones must take the aligned way.
    for (std::size_t length = 0; length <= 40; ++length) {
        memset(end - 64, 'y', 64);
        end[-1] = '\0';
        const char* text = end - 1 - length;
        EXPECT_EQ(kst_text_columns(text), static_cast<int>(length));
        const char* texts[] = {text};
        EXPECT_EQ(kst_widest_text(texts, sizeof texts[0], 1), static_cast<int>(length));
    }
    munmap(pages, 2 * page);
}

// The widest of a field of records, as the list widgets measure their tags and texts.
TEST_F(EditTest, WidestTextOfAFieldOfRecords) {
    // The fields around the pointer make the stride larger than a pointer, so stepping by the
    // wrong distance would pick up something that is not a text.
    struct record {
        int before;
        const char* text;
        double after;
    };
    const record records[] = {{1, "short", 0}, {2, nullptr, 0}, {3, "a\tb", 0}, {4, "x", 0}};
    // "a\tb" is the widest at 9: 1, then 8, then 9. The null text counts 0, and a count of 0 reads
    // no record at all.
    EXPECT_EQ(kst_widest_text(&records[0].text, sizeof(record), 4), 9);
    EXPECT_EQ(kst_widest_text(&records[0].text, sizeof(record), 2), 5);
    EXPECT_EQ(kst_widest_text(&records[0].text, sizeof(record), 0), 0);
    EXPECT_EQ(kst_string_cache_count(), 0) << "a width alone is not kept";
}

// The expected cursor_column is counted from the field's left edge, while cursor and first_visible
// are byte offsets in the text.
struct offset_case {
    const char* text;
    int cursor;
    int width;
    int cursor_column;
    int first_visible;
};

// The cursor's character must end before the field's last column. For 30 characters, cursor 15 and
// width 10, starting at 6 would end it at column 10, so the field starts at 7 and the cursor
// stands at 8. In the last two rows no start fits: the offset stays 0 and the plain column is
// returned, even where it lies outside the field.
TEST_F(EditTest, FieldOffset) {
    const std::string thirty(30, 'x');
    const offset_case cases[] = {
        {"abc", 3, 10, 3, 0},
        {"abc", 1, 10, 1, 0},
        {"", 0, 10, 0, 0},
        {thirty.c_str(), 30, 10, 9, 21},
        {thirty.c_str(), 0, 10, 0, 0},
        {thirty.c_str(), 15, 10, 8, 7},
        {"a\tb", 3, 10, 9, 0},
        {"a\tbcdef", 7, 10, 5, 2},
        {"a\tbcdef", 1, 5, 1, 0},
        {"abc", 2, 0, 2, 0},
    };
    for (const offset_case& c : cases) {
        int column = -1;
        int first = -1;
        kst_field_offset(c.text, c.cursor, c.width, &column, &first);
        EXPECT_EQ(column, c.cursor_column) << c.text << " at " << c.cursor << " in " << c.width;
        EXPECT_EQ(first, c.first_visible) << c.text << " at " << c.cursor << " in " << c.width;
    }
    int column = -1;
    // Either result may be passed as null when the caller does not want it.
    kst_field_offset("abc", 2, 10, &column, nullptr);
    EXPECT_EQ(column, 2);
}

// The result is an end offset from the beginning of the text, not a count from start: limit 3 from
// offset 2 gives 5. A tab that does not fit whole is left out, so "a\tb" gives 1 at limit 5 and 2
// at limit 8. A start outside the text is pulled to its nearest end: 99 acts as 3, -5 as 0.
TEST_F(EditTest, FitCharacters) {
    struct {
        const char* text;
        int limit;
        int start;
        int expected;
    } const cases[] = {
        {"abcdef", 3, 0, 3}, {"abcdef", 3, 2, 5}, {"abc", 10, 0, 3},
        {"", 5, 0, 0},       {"a\tb", 5, 0, 1},   {"a\tb", 8, 0, 2},
        {"abc", 0, 0, 0},    {"abc", 1, 99, 3},   {"abc", 1, -5, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kst_fit_characters(c.text, c.limit, c.start), c.expected)
            << c.text << " in " << c.limit << " from " << c.start;
}

TEST_F(EditTest, RunningOutOfMemoryInTheCacheEndsTheProgram) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the cap leaves";
#else
    auto measure_under_limit = [] {
        // The column array of this text needs four times its size.
        std::string text(32u << 20, 'x');
        // The text is allocated before the cap, so that the request that fails is the one for the
        // column array, about 128 MB.
        cap_address_space(16u << 20);
        kst_char_columns(text.c_str());
    };
    // The statement runs in a child process, so neither the cap nor the exit reaches the other
    // tests.
    EXPECT_EXIT(measure_under_limit(), testing::ExitedWithCode(255),
                "\ncannot allocate memory in load_cache\n");
#endif
}

// Curses in memory on a 24 x 80 screen; fields are drawn into a window and read back cell by cell.
class EditFieldTest : public EditTest {
  protected:
    void SetUp() override {
        EditTest::SetUp();
        // Bold tells the cells drawn by the field from the dots, which have no attribute.
        kst_colors[inputbox_color].attr = A_BOLD;
        // A failure here leaves SetUp before the window is made; win is then still null, which
        // TearDown allows for.
        ASSERT_TRUE(screen.started());
        win = newwin(3, 20, 2, 4);
        // Dots show which cells a drawing left alone.
        for (int y = 0; y < 3; ++y)
            mvwaddstr(win, y, 0, std::string(20, '.').c_str());
        wmove(win, 0, 0);
    }
    // The window is deleted here because the screen member is destroyed only after TearDown.
    void TearDown() override {
        if (win != nullptr) delwin(win);
        EditTest::TearDown();
    }

    // The mask strips attributes and colour, which attrs() reads separately.
    std::string row(int y) const {
        std::string text;
        for (int x = 0; x < getmaxx(win); ++x)
            text += static_cast<char>(mvwinch(win, y, x) & A_CHARTEXT);
        return text;
    }
    chtype attrs(int y, int x) const { return mvwinch(win, y, x) & A_ATTRIBUTES; }
    // Reading cells moves the cursor, so where the drawing left it is kept here.
    void draw(const char* text, int cursor, int x, int width, bool hidden, bool force = true) {
        // Fields go on the middle row of three, so that output spilling above or below would
        // overwrite dots.
        kst_draw_field(win, text, cursor, kst_attr(inputbox_color), 1, x, width, hidden, force);
        cursor_y = getcury(win);
        cursor_x = getcurx(win);
    }

    memory_screen screen;
    WINDOW* win = nullptr;
    int cursor_y = -1;
    int cursor_x = -1;
};

TEST_F(EditFieldTest, DrawsTheTextAndBlanksInTheFieldColour) {
    draw("hello", 5, 2, 10, false);
    EXPECT_EQ(row(1), "..hello     ........");
    for (int x = 2; x < 12; ++x)
        EXPECT_EQ(attrs(1, x), A_BOLD) << "column " << x;
    EXPECT_EQ(attrs(1, 12), A_NORMAL);
    EXPECT_EQ(cursor_y, 1);
    EXPECT_EQ(cursor_x, 7);
    EXPECT_EQ(row(0), std::string(20, '.'));
    EXPECT_EQ(row(2), std::string(20, '.'));
}

TEST_F(EditFieldTest, LongTextScrollsToKeepTheCursorVisible) {
    const std::string text = "abcdefghijklmnopqrstuvwxyz0123";
    draw(text.c_str(), 30, 2, 10, false);
    // The cursor stands after 30 characters and needs a spare column, so the field starts at
    // offset 21, 'v': nine characters, one blank, and the cursor on that blank.
    EXPECT_EQ(row(1), "..vwxyz0123 ........");
    EXPECT_EQ(cursor_x, 2 + 9);
    draw(text.c_str(), 0, 2, 10, false);
    // With the cursor at the start, text may fill all ten columns; the spare one is needed only
    // after the cursor's character.
    EXPECT_EQ(row(1), "..abcdefghij........");
    EXPECT_EQ(cursor_x, 2);
}

TEST_F(EditFieldTest, TabsAndControlCharactersTakeTheirColumns) {
    draw("a\tb\x01", 4, 0, 15, false);
    // The tab is drawn as seven blanks up to column 8, 'b' ends at 9, and the control byte takes
    // two columns as ^A, which puts the cursor at 11.
    EXPECT_EQ(row(1), "a       b^A    .....");
    EXPECT_EQ(cursor_x, 11);
}

TEST_F(EditFieldTest, FieldIsCutAtTheWindowEdge) {
    draw("abcdefgh", 8, 15, 10, false);
    // Only 20 - 15 = 5 columns are left of the ten asked for. The cursor after 8 characters then
    // needs the text to start at offset 4, 'e'.
    EXPECT_EQ(row(1), "...............efgh ");
    EXPECT_EQ(cursor_x, 19);
}

TEST_F(EditFieldTest, HugeFieldWidthIsCutAtTheWindowEdge) {
    draw("abc", 3, 15, INT_MAX, false);
    EXPECT_EQ(row(1), "...............abc  ");
    // Filling beyond the edge would wrap onto this row.
    EXPECT_EQ(row(2), std::string(20, '.'));
    EXPECT_EQ(cursor_x, 18);
}

TEST_F(EditFieldTest, ShorterTextClearsTheRestOfTheField) {
    draw("abcdefgh", 8, 2, 10, false);
    draw("ab", 2, 2, 10, false);
    EXPECT_EQ(row(1), "..ab        ........");
}

TEST_F(EditFieldTest, PasswordShowsNothingAndKeepsTheCursorAtTheStart) {
    draw("secret", 6, 3, 10, true);
    // A hidden field is not even blanked: the dots remain, so nothing on the screen gives away the
    // length of the text.
    EXPECT_EQ(row(1), std::string(20, '.'));
    EXPECT_EQ(cursor_y, 1);
    EXPECT_EQ(cursor_x, 3);
    wmove(win, 0, 0);
    draw("secret", 6, 3, 10, true, false);
    EXPECT_EQ(cursor_y, 0) << "without force the cursor stays where it was";
    EXPECT_EQ(cursor_x, 0);
}

TEST_F(EditFieldTest, InsecurePasswordShowsOneAsteriskPerCharacter) {
    kestro_vars.insecure = true;
    draw("secret", 6, 3, 10, true);
    // Six asterisks are followed by four blanks, because filling counts the asterisks drawn and
    // not the columns of the text.
    EXPECT_EQ(row(1), "...******    .......");
    EXPECT_EQ(attrs(1, 3), A_BOLD);
}

// The widgets' loop: edit, then redraw the field, as a person typing sees it.
TEST_F(EditFieldTest, TypingRedrawsTheField) {
    std::vector<char> text = field("");
    int cursor = 0;
    // Key 0 with redraw set stands for the first pass of the loop, where the field is drawn before
    // a key is read.
    ASSERT_EQ(kst_edit_line(text.data(), &cursor, 0, 0, true), 1);
    for (int key : {'h', 'e', 'y', 'o'})
        kst_edit_line(text.data(), &cursor, key, 0, false);
    kst_edit_line(text.data(), &cursor, KSTK_GRID_LEFT, 1, false);
    // After "heyo" the cursor is at 4, one step left makes it 3, and deleting to the left removes
    // 'y' and leaves it at 2. Drawn from column 1, that is column 3.
    kst_edit_line(text.data(), &cursor, KSTK_DELETE_LEFT, 1, false);
    draw(text.data(), cursor, 1, 6, false);
    EXPECT_EQ(row(1), ".heo   .............");
    EXPECT_EQ(cursor_x, 3);
}

} // namespace
