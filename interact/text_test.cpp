/*
 * Checks that text is measured, cut, edited, scrolled and folded by whole characters in a UTF-8
 * locale, and by single bytes in the C locale. The fixture switches the locale of the whole
 * process and then has the text code reread it, in that order, around each test. One table drives
 * the checks of single characters; the other tests pass literal bytes to the measuring and editing
 * functions and compare columns, byte offsets and buffer contents.
 */
#include "interact/text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "cli/kestro.h"
#include "interact/keys.h"

namespace {

// Measures in a UTF-8 locale, and puts the C locale back for the tests that follow.
class Utf8TextTest : public testing::Test {
  protected:
    void SetUp() override {
        // A missing locale ends the setup here and skips the test body, though TearDown still
        // runs.
        ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
        kst_note_locale();
        kestro_vars.max_input = 0;
        kst_clear_string_caches();
    }
    void TearDown() override {
        setlocale(LC_ALL, "C");
        // The UTF-8 flag outlives the test and changes only through this call, so it must follow
        // setlocale.
        kst_note_locale();
        kst_clear_string_caches();
    }

    // The editor gets a bare pointer without a size, so the buffer needs spare room for what it
    // inserts.
    static std::vector<char> field(const char* text) {
        std::vector<char> buffer(2049 + 1, '\0');
        strcpy(buffer.data(), text);
        return buffer;
    }

  private:
    saved_settings saved;
};

struct char_case {
    const char* name;
    const char* text;
    int length;
    // Bytes that form no showable character are drawn like M-C, hence 3. U+0085 decodes properly
    // but has no wcwidth, so its lead byte counts alone.
    int width;
    // For E6 97 A5 the payload bits join as 0x6000 + 0x5C0 + 0x25 = 0x65E5; a rejected sequence
    // gives its first byte.
    int code;
};

// A character of several bytes only where the bytes are valid UTF-8 the locale can show.
const char_case char_cases[] = {
    {"ascii", "a", 1, 1, 'a'},
    {"two bytes", "\xc3\xa9", 2, 1, 0xE9},
    {"double width", "\xe6\x97\xa5", 3, 2, 0x65E5},
    {"four bytes", "\xf0\x9f\x98\x80", 4, 2, 0x1F600},
    {"combining mark", "\xcc\x81", 2, 0, 0x301},
    {"stray continuation", "\xa9", 1, 3, 0xA9},
    {"overlong slash", "\xc0\xaf", 1, 3, 0xC0},
    {"surrogate", "\xed\xa0\x80", 1, 3, 0xED},
    {"cut off", "\xe6\x97", 1, 3, 0xE6},
    {"C1 control", "\xc2\x85", 1, 3, 0xC2},
};

class CharTest : public Utf8TextTest, public testing::WithParamInterface<char_case> {};

TEST_P(CharTest, LengthWidthAndCode) {
    const char_case& c = GetParam();
    EXPECT_EQ(kst_char_length(c.text), c.length);
    EXPECT_EQ(kst_char_width(c.text), c.width);
    EXPECT_EQ(kst_char_code(c.text), c.code);
}

INSTANTIATE_TEST_SUITE_P(Text, CharTest, testing::ValuesIn(char_cases), [](const auto& info) {
    std::string name = info.param.name;
    // Test names may hold only letters, digits and underscores.
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    return name;
});

TEST_F(Utf8TextTest, TextsAreMeasuredInColumns) {
    // The literal is split because a hex escape would swallow the following e as another digit.
    EXPECT_EQ(kst_text_columns("Gr\xc3\xb6\xc3\x9f"
                               "e"),
              5);
    EXPECT_EQ(kst_text_columns("\xe6\x97\xa5\xe6\x9c\xac"), 4);
    EXPECT_EQ(kst_text_columns("e\xcc\x81t\xc3\xa9"), 3);
    // The tab runs from column 1 to the stop at 8, and b ends at 9.
    EXPECT_EQ(kst_text_columns("a\tb"), 9);
    // Measured alone and through the column array alike, past the plain bytes at the start.
    const char* mixed = "Plain words, Gr\xc3\xb6\xc3\x9f"
                        "e \xe6\x97\xa5\xe6\x9c\xac\tand a stray \xa9 byte";
    EXPECT_EQ(kst_text_columns(mixed), kst_char_columns(mixed)[strlen(mixed)]);
}

TEST_F(Utf8TextTest, CuttingNeverSplitsACharacter) {
    const char* text = "a\xe6\x97\xa5\xe6\x9c\xac"; // a, then two double-width characters
    // Two columns hold a and not the whole of the next character; three hold it.
    EXPECT_EQ(kst_fit_characters(text, 2, 0), 1);
    EXPECT_EQ(kst_fit_characters(text, 3, 0), 4);
    // A fourth column would show only half of the second wide character, so the count stays at 1 +
    // 3 bytes.
    EXPECT_EQ(kst_fit_characters(text, 4, 0), 4);
    EXPECT_EQ(kst_fit_characters(text, 5, 0), 7);
}

TEST_F(Utf8TextTest, TheCLocaleKeepsEveryByteACharacter) {
    setlocale(LC_ALL, "C");
    kst_note_locale();
    EXPECT_FALSE(kst_utf8_text());
    EXPECT_EQ(kst_char_length("\xe6\x97\xa5"), 1);
    EXPECT_EQ(kst_text_columns("\xc3\xa9"), kst_byte_columns(0xC3) + kst_byte_columns(0xA9));
    char out[4];
    EXPECT_EQ(kst_encode_char(0xE9, out), 1);
    EXPECT_EQ(kst_encode_char(0x65E5, out), 0);
}

TEST_F(Utf8TextTest, TypedCharactersAreInsertedAndDeletedWhole) {
    std::vector<char> text = field("");
    int cursor = 0;
    // The cursor is a byte offset: 1 + 1 + 2 + 2 + 1 = 7.
    for (int key : {int{'G'}, int{'r'}, 0xFC, 0xDF, int{'e'}})
        kst_edit_line(text.data(), &cursor, key, 0, false);
    EXPECT_STREQ(text.data(), "Gr\xc3\xbc\xc3\x9f"
                              "e");
    EXPECT_EQ(cursor, 7);
    kst_edit_line(text.data(), &cursor, KSTK_GRID_LEFT, KSTK_GRID_LEFT, false);
    EXPECT_EQ(cursor, 6);
    kst_edit_line(text.data(), &cursor, KSTK_DELETE_LEFT, KSTK_DELETE_LEFT, false);
    EXPECT_STREQ(text.data(), "Gr\xc3\xbc"
                              "e");
    EXPECT_EQ(cursor, 4);
    kst_edit_line(text.data(), &cursor, 0x65E5, 0, false);
    EXPECT_STREQ(text.data(), "Gr\xc3\xbc\xe6\x97\xa5"
                              "e");
    kst_edit_line(text.data(), &cursor, KSTK_FINAL, KSTK_FINAL, false);
    // From the end, the two deletes are expected to take e and then the three-byte character.
    kst_edit_line(text.data(), &cursor, KSTK_DELETE_RIGHT, KSTK_DELETE_RIGHT, false);
    kst_edit_line(text.data(), &cursor, KSTK_DELETE_RIGHT, KSTK_DELETE_RIGHT, false);
    EXPECT_STREQ(text.data(), "Gr\xc3\xbc");
    EXPECT_EQ(cursor, 4);
}

TEST_F(Utf8TextTest, TheInputLimitCountsBytesAndRefusesAPartCharacter) {
    kestro_vars.max_input = 4;
    std::vector<char> text = field("abc");
    int cursor = 3;
    // Two more bytes would make 5, over the limit of 4, so neither is stored; the single byte of d
    // still fits.
    kst_edit_line(text.data(), &cursor, 0xE9, 0, false);
    EXPECT_STREQ(text.data(), "abc");
    kst_edit_line(text.data(), &cursor, 'd', 0, false);
    EXPECT_STREQ(text.data(), "abcd");
}

TEST_F(Utf8TextTest, AFieldScrollsByColumnsOfWholeCharacters) {
    // Four double-width characters in a field of five columns: with the cursor at the end the
    // first shown is the third, so that two of them and the cursor fit.
    const char* text = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x96\x87";
    // Neither start value is a valid result, so an output left unset fails the test.
    int column = -1;
    int first = -1;
    kst_field_offset(text, 12, 5, &column, &first);
    EXPECT_EQ(first, 6);
    EXPECT_EQ(column, 4);
}

TEST_F(Utf8TextTest, HotKeysFoldNonAsciiLetters) {
    EXPECT_EQ(kst_fold_char(0xE9), 0xC9);
    EXPECT_EQ(kst_fold_char('a'), 'A');
    // Two bytes back stands a continuation byte of length 1; three back, a character of length 3
    // ends exactly at offset 4.
    EXPECT_EQ(kst_prev_char("a\xe6\x97\xa5", 4), 1);
    EXPECT_EQ(kst_prev_char("ab", 2), 1);
}

} // namespace
