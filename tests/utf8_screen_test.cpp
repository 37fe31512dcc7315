// Text in a UTF-8 locale: prompts, items and fields in other languages are drawn as characters
// in their display columns, typed characters of several bytes are edited whole, bytes that are
// not UTF-8 keep their printable form, and every result holds exactly the bytes given or typed.
#include "harness/harness.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Key;
using harness::RunOptions;
using harness::Terminal;

namespace {

RunOptions in_locale(const char* locale) {
    RunOptions options;
    options.env = {{"LC_ALL", locale}};
    return options;
}

RunOptions utf8() {
    return in_locale("C.UTF-8");
}

bool shows(const Terminal& t, const std::string& text) {
    for (int r = 0; r < t.height(); ++r)
        if (t.text_row(r).find(text) != std::string::npos) return true;
    return false;
}

bool wait_for_utf8(Terminal& t, const std::string& text) {
    return t.wait_for([&text](const Terminal& s) { return shows(s, text); });
}

std::vector<std::string> text_rows(const Terminal& t, int first, int last) {
    std::vector<std::string> out;
    for (int r = first; r <= last; ++r)
        out.push_back(t.text_row(r));
    return out;
}

std::string dump_utf8(const Terminal& t) {
    std::string out;
    for (int r = 0; r < t.height(); ++r)
        out += t.text_row(r) + "\n";
    return out;
}

TEST(Utf8ScreenTest, PromptsInThreeLanguagesAreWrappedByColumns) {
    Terminal t;
    t.run_kestro({"--title", "Größe", "--msgbox",
                  "Wählen Sie eine Größe. Français, ça va très bien. 日本語の文章を表示します。",
                  "0", "0"},
                 utf8());
    ASSERT_TRUE(wait_for_utf8(t, "<  OK  >")) << dump_utf8(t);
    // 26 columns of text: each line is as wide on the screen as it is counted, whatever its
    // bytes (the Japanese line is 39 bytes for 26 columns).
    const std::vector<std::string> box = {
        "                       ┌───────────Größe──────────────┐",
        "                       │ Wählen Sie eine Größe.       │",
        "                       │ Français, ça va très bien.   │",
        "                       │ 日本語の文章を表示します。   │",
        "                       ├──────────────────────────────┤",
        "                       │           <  OK  >           │",
        "                       └──────────────────────────────┘",
    };
    EXPECT_EQ(text_rows(t, 8, 14), box) << dump_utf8(t);
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(Utf8ScreenTest, TheTextReportsCountColumns) {
    // Within 30 columns the text is one line: six columns for 日本語, a blank and five for Größe
    // after the margin of 2 reach column 14 (its bytes would reach 19). Sized from the text, its
    // eleven columns give a line limit of 9, which the two words take a line each.
    Terminal t;
    t.run_kestro({"--print-text-size", "日本語 Größe", "5", "30", "--print-text-only",
                  "日本語 Größe", "5", "30", "--print-text-size", "日本語 Größe", "0", "0",
                  "--infobox", "x", "3", "10"},
                 utf8());
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "1 14\n日本語 Größe\n2 8\n");
}

TEST(Utf8ScreenTest, MenuItemsOfMixedWidthLineUpAndAHotKeyMayBeAnyLetter) {
    Terminal t;
    t.run_kestro({"--menu", "Sprache:", "12", "40", "4", "de", "Deutsch", "Éfr", "Français", "ja",
                  "日本語", "zh", "中文"},
                 utf8());
    ASSERT_TRUE(wait_for_utf8(t, "Français")) << dump_utf8(t);
    // The tags are two and three columns wide (Éfr is four bytes), the texts up to eight.
    const std::vector<std::string> list = {
        "                   │ │          de   Deutsch            │ │",
        "                   │ │          Éfr  Français           │ │",
        "                   │ │          ja   日本語             │ │",
        "                   │ │          zh   中文               │ │",
    };
    EXPECT_EQ(text_rows(t, 8, 11), list) << dump_utf8(t);
    // A small é finds the tag that starts with a capital É.
    t.type("é");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "Éfr");
}

TEST(Utf8ScreenTest, ColumnsOfACheckListAreAlignedByDisplayWidth) {
    Terminal t;
    t.run_kestro({"--column-separator", "|", "--checklist", "Pick:", "12", "50", "3", "a",
                  "日本|one", "off", "b", "xy|two", "on"},
                 utf8());
    ASSERT_TRUE(wait_for_utf8(t, "two")) << dump_utf8(t);
    // 日本 is four columns and six bytes: the cells after it start in one column for both rows.
    EXPECT_EQ(t.text_row(8), "              │ │              [ ] a  日本 one               │ │")
        << dump_utf8(t);
    EXPECT_EQ(t.text_row(9), "              │ │              [*] b  xy   two               │ │")
        << dump_utf8(t);
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "b");
}

TEST(Utf8ScreenTest, TypedCharactersAreEditedWhole) {
    Terminal t;
    t.run_kestro({"--inputbox", "Name:", "10", "40"}, utf8());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.type("Grüße 日本");
    ASSERT_TRUE(wait_for_utf8(t, "Grüße 日本")) << dump_utf8(t);
    // Backspace takes 本, Left steps over 日 and the blank, then ß goes.
    t.send_key(Key::Backspace);
    t.send_key(Key::Left);
    t.send_key(Key::Left);
    t.send_key(Key::Left);
    t.send_key(Key::Backspace);
    ASSERT_TRUE(wait_for_utf8(t, "Grüe 日")) << dump_utf8(t);
    t.type("ß");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "Grüße 日");
}

TEST(Utf8ScreenTest, MaxInputNeverCutsACharacter) {
    Terminal t;
    t.run_kestro({"--max-input", "4", "--inputbox", "Name:", "10", "40"}, utf8());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // Three bytes fit; the two of ü would make five, so it is refused.
    t.type("abcü");
    t.type("d");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "abcd");
}

TEST(Utf8ScreenTest, APasswordIsMaskedOnceForEachCharacter) {
    Terminal t;
    t.run_kestro({"--insecure", "--passwordbox", "Secret:", "10", "40"}, utf8());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.type("äö日");
    ASSERT_TRUE(t.wait_for_text("***")) << t.dump();
    EXPECT_FALSE(t.contains("****")) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "äö日");
}

TEST(Utf8ScreenTest, AViewerLineOfDoubleWidthCharactersIsCutBetweenThem) {
    Terminal t;
    const std::string file = t.home() + "/wide.txt";
    // 30 double-width characters: the 18 columns of the text window hold nine of them.
    std::string line;
    for (int i = 0; i < 30; ++i)
        line += "日";
    write_file(file, "Grüße\n" + line + "\n");
    t.run_kestro({"--textbox", file, "8", "22"}, utf8());
    ASSERT_TRUE(wait_for_utf8(t, "Grüße")) << dump_utf8(t);
    const std::string row = t.text_row(9);
    const std::string nine = "│ 日日日日日日日日日 │";
    EXPECT_NE(row.find(nine), std::string::npos) << dump_utf8(t);
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
}

TEST(Utf8ScreenTest, InvalidBytesKeepTheirPrintableFormAndPassThrough) {
    Terminal t;
    t.run_kestro(
        {"--menu", "Bad \xff byte", "12", "40", "4", "t\xc3", "caf\xc3\xa9 \xe9", "u", "ok"},
        utf8());
    ASSERT_TRUE(wait_for_utf8(t, "Bad ~? byte")) << dump_utf8(t);
    EXPECT_TRUE(shows(t, "tM-C")) << dump_utf8(t);
    EXPECT_TRUE(shows(t, "café M-i")) << dump_utf8(t);
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "t\xc3");
}

// In the C locale every byte is a character of one cell (0x9F in its printable form ~_), so the
// sizes and the result are those of the bytes.
TEST(Utf8ScreenTest, TheCLocaleCountsBytes) {
    Terminal t;
    t.run_kestro({"--print-text-size", "日本語 Größe", "0", "0", "--menu", "Wählen", "0", "0", "0",
                  "Größe", "x"},
                 in_locale("C"));
    ASSERT_TRUE(t.wait_for_text("~_e")) << t.dump();
    EXPECT_NE(t.row(t.find("~_e").row).find("Gr   ~_e"), std::string::npos) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "3 18\nGröße");
}

} // namespace

namespace {

// Sized from its file, the viewer counts the columns of the file's characters: thirty
// double-width characters are 60 columns (90 bytes), so the box is 64 wide.
TEST(Utf8ScreenTest, AViewerSizedFromItsFileCountsColumns) {
    Terminal t;
    const std::string file = t.home() + "/wide.txt";
    std::string line;
    for (int i = 0; i < 30; ++i)
        line += "日";
    write_file(file, line + "\n");
    t.run_kestro({"--print-size", "--textbox", file, "0", "0"}, utf8());
    ASSERT_TRUE(wait_for_utf8(t, line)) << dump_utf8(t);
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "Size: 6, 64\n");
}

} // namespace
