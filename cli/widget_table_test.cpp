/*
 * Checks the widget table from lookup to help text: rows and their limits, token and item
 * counting, conversion into kst_widget_args, and the generated usage. Args holds the words of a
 * case, and at(1) is the first of them. Conversions depend on the global kestro_vars, so tests
 * that set it start from a fresh value. Errors end the process and are checked in child processes,
 * and the usage tests share one captured copy of the text.
 */
#include "cli/kestro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/cli_test_support.h"

namespace {

TEST(WidgetTable, EveryListedWidgetOptionHasARow) {
    int count = 0;
    const kst_option* rows = kst_option_rows(&count);
    // A set counts a code once even if several option rows carry it, so the total below is the
    // number of distinct widgets.
    std::set<kst_opt> codes;
    for (int k = 0; k < count; ++k) {
        if ((rows[k].pass & KST_PASS_WIDGET) == 0) continue;
        const kst_widget_row* widget = kst_find_widget(rows[k].code);
        ASSERT_NE(widget, nullptr) << rows[k].name;
        EXPECT_EQ(widget->code, rows[k].code);
        // The smallest legal widget is the option with a height and a width, as in "--programbox
        // 10 40".
        EXPECT_GE(widget->min_tokens, 3) << rows[k].name;
        EXPECT_TRUE(widget->max_tokens == 0 || widget->max_tokens >= widget->min_tokens)
            << rows[k].name;
        EXPECT_NE(widget->adapter, nullptr) << rows[k].name;
        codes.insert(rows[k].code);
    }
    EXPECT_EQ(codes.size(), 29u);
    // An ordinary option has no row, and the lookup has to say so with null.
    EXPECT_EQ(kst_find_widget(kst_opt::title), nullptr);
}

TEST(WidgetTokens, CountStopsAtTheNextOption) {
    struct Case {
        std::initializer_list<const char*> words;
        int tokens; // counted from entry 1
    } cases[] = {
        {{"--msgbox", "hi", "10", "20"}, 4},
        {{"--msgbox", "hi", "10", "20", "--and-widget", "--yesno", "q", "0", "0"}, 4},
        {{"--msgbox", "hi", "10", "20", "--title", "t"}, 4},
        // Recorded, but no option of the table: an argument.
        {{"--msgbox", "--hi-there", "10", "20"}, 4},
        // Protected by the marker, so not recorded as an option.
        {{"--msgbox", "--", "--title", "10", "20"}, 4},
        {{"--menu", "t", "0", "0", "0", "a", "b", "--nocancel"}, 7},
        {{"--msgbox"}, 1},
    };
    for (const auto& c : cases) {
        Args args(c.words);
        // In the row with the marker the expected 4 covers "--msgbox", "--title", "10" and "20":
        // the bare "--" is not counted, and the word after it does not stop the count.
        EXPECT_EQ(kst_count_tokens(args.at(1)), c.tokens) << *c.words.begin() << " " << c.tokens;
    }
}

TEST(WidgetTokens, ItemCounts) {
    struct Case {
        std::initializer_list<const char*> words; // entry 1 is the first item token
        int per_item;
        int items;
    } cases[] = {
        {{"a", "b", "c", "d"}, 2, 2},
        {{"a", "b", "c", "d", "--and-widget"}, 4, 1},
        {{"--title", "a"}, 1, 0},
        {{}, 3, 0},
    };
    for (const auto& c : cases) {
        // The case without words puts the null terminator at entry 1, which must give 0 items and
        // no error.
        Args args(c.words);
        EXPECT_EQ(kst_count_items(args.at(1), c.per_item), c.items) << c.per_item;
    }
}

TEST(WidgetTokensDeathTest, ItemCountErrors) {
    struct Case {
        std::initializer_list<const char*> words;
        int per_item;
        const char* message;
    } cases[] = {
        {{"a"}, 2, "Expected 2 arguments, found only 1"},
        {{"a", "b", "c"}, 2, "Expected 2 arguments, found extra 1"},
        {{"a", "b", "c", "d", "e", "--yesno"}, 3, "Expected 3 arguments, found extra 2"},
    };
    for (const auto& c : cases) {
        Args args(c.words);
        EXPECT_EXIT(kst_count_items(args.at(1), c.per_item), testing::ExitedWithCode(255),
                    usage_pattern(c.message))
            << c.message;
    }
}

TEST(WidgetTokens, NumbersAreDecimal) {
    // The four values cover both signs and zero; negative numbers must pass because a height or
    // width of -1 asks for maximizing.
    Args args({"--msgbox", "10", "-3", "+4", "0"});
    EXPECT_EQ(kst_token_number(args.at(1), 1), 10);
    EXPECT_EQ(kst_token_number(args.at(1), 2), -3);
    EXPECT_EQ(kst_token_number(args.at(1), 3), 4);
    EXPECT_EQ(kst_token_number(args.at(1), 4), 0);
}

// Hexadecimal is refused here, although numbers from the environment accept it. The long option
// name shows the cut at 20 characters: two dashes and the letters a to r.
TEST(WidgetTokensDeathTest, NumberErrors) {
    struct Case {
        const char* widget;
        const char* token;
        const char* message;
    } cases[] = {
        {"--msgbox", "10x", "Expected a number for token 1 of --msgbox"},
        {"--msgbox", "0x10", "Expected a number for token 1 of --msgbox"},
        {"--msgbox", "", "Expected a number for token 1 of --msgbox"},
        {"--msgbox", "99999999999", "Expected a number for token 1 of --msgbox"},
        {"--abcdefghijklmnopqrstuvwxyz", "x",
         "Expected a number for token 1 of --abcdefghijklmnopqr"},
    };
    for (const auto& c : cases) {
        Args args({c.widget, c.token});
        EXPECT_EXIT(kst_token_number(args.at(1), 1), testing::ExitedWithCode(255),
                    usage_pattern(c.message))
            << c.message;
    }
}

// One command line with its expected conversion. A null command or init means that the field must
// stay unset, which is different from an empty string.
struct ConvertCase {
    std::initializer_list<const char*> words; // from the widget option on
    // This and the next field are copied into kestro_vars before converting, because they change
    // how many tokens an item has.
    bool item_help;
    bool no_items;
    const char* text;
    const char* command;
    const char* init;
    int height;
    int width;
    int numbers[3];
    int item_count;
    // Tokens used up, counting the widget option: a menu with two items of two tokens gives 5 + 4
    // = 9.
    int consumed;
};

// clang-format off
const ConvertCase convert_cases[] = {
    {{"--yesno", "Go on?", "7", "40"}, false, false, "Go on?", nullptr, nullptr, 7, 40, {0, 0, 0}, 0, 4},
    {{"--msgbox", "hi", "0", "-1", "--and-widget"}, false, false, "hi", nullptr, nullptr, 0, -1, {0, 0, 0}, 0, 4},
    {{"--inputbox", "t", "10", "40", "start"}, false, false, "t", nullptr, "start", 10, 40, {0, 0, 0}, 0, 5},
    {{"--inputbox", "t", "10", "40"}, false, false, "t", nullptr, nullptr, 10, 40, {0, 0, 0}, 0, 4},
    {{"--passwordbox", "t", "10", "40", "--title", "x"}, false, false, "t", nullptr, nullptr, 10, 40, {0, 0, 0}, 0, 4},
    {{"--fselect", "/tmp", "10", "40"}, false, false, "/tmp", nullptr, nullptr, 10, 40, {0, 0, 0}, 0, 4},
    {{"--pause", "t", "0", "0", "30"}, false, false, "t", nullptr, nullptr, 0, 0, {30, 0, 0}, 0, 5},
    {{"--gauge", "t", "6", "50", "40"}, false, false, "t", nullptr, nullptr, 6, 50, {40, 0, 0}, 0, 5},
    {{"--gauge", "t", "6", "50"}, false, false, "t", nullptr, nullptr, 6, 50, {0, 0, 0}, 0, 4},
    {{"--mixedgauge", "t", "0", "0", "50", "a", "1", "b", "2"}, false, false, "t", nullptr, nullptr, 0, 0, {50, 0, 0}, 2, 9},
    {{"--menu", "t", "0", "0", "0", "a", "x", "b", "y", "--and-widget"}, false, false, "t", nullptr, nullptr, 0, 0, {0, 0, 0}, 2, 9},
    {{"--menu", "t", "0", "0", "0", "a", "x", "h"}, true, false, "t", nullptr, nullptr, 0, 0, {0, 0, 0}, 1, 8},
    {{"--menu", "t", "0", "0", "0", "a", "b", "c"}, false, true, "t", nullptr, nullptr, 0, 0, {0, 0, 0}, 3, 8},
    {{"--inputmenu", "t", "0", "0", "3", "a", "x"}, false, false, "t", nullptr, nullptr, 0, 0, {3, 0, 0}, 1, 7},
    {{"--checklist", "t", "0", "0", "0", "a", "x", "on", "b", "y", "off"}, false, false, "t", nullptr, nullptr, 0, 0, {0, 0, 0}, 2, 11},
    {{"--radiolist", "t", "0", "0", "0", "a", "on", "h"}, true, true, "t", nullptr, nullptr, 0, 0, {0, 0, 0}, 1, 8},
    {{"--buildlist", "t", "0", "0", "0", "a", "x", "on"}, false, false, "t", nullptr, nullptr, 0, 0, {0, 0, 0}, 1, 8},
    // The list height and the items may be missing altogether.
    {{"--buildlist", "t", "0", "0"}, false, false, "t", nullptr, nullptr, 0, 0, {0, 0, 0}, 0, 4},
    {{"--treeview", "t", "0", "0", "0", "a", "x", "on", "1", "b", "y", "off", "2"}, false, false, "t", nullptr, nullptr, 0, 0, {0, 0, 0}, 2, 13},
    {{"--form", "t", "0", "0", "0", "L", "1", "1", "v", "1", "5", "10", "20"}, false, false, "t", nullptr, nullptr, 0, 0, {0, 0, 0}, 1, 13},
    {{"--passwordform", "t", "0", "0", "0", "L", "1", "1", "v", "1", "5", "10", "20", "h"}, true, false, "t", nullptr, nullptr, 0, 0, {0, 0, 0}, 1, 14},
    {{"--mixedform", "t", "0", "0", "0", "L", "1", "1", "v", "1", "5", "10", "20", "0"}, false, false, "t", nullptr, nullptr, 0, 0, {0, 0, 0}, 1, 14},
    {{"--calendar", "t", "0", "0"}, false, false, "t", nullptr, nullptr, 0, 0, {-1, -1, -1}, 0, 4},
    {{"--calendar", "t", "0", "0", "24", "12", "2026"}, false, false, "t", nullptr, nullptr, 0, 0, {24, 12, 2026}, 0, 7},
    {{"--timebox", "t", "0", "0", "12"}, false, false, "t", nullptr, nullptr, 0, 0, {12, -1, -1}, 0, 5},
    {{"--rangebox", "t", "0", "0", "1", "10"}, false, false, "t", nullptr, nullptr, 0, 0, {1, 10, 1}, 0, 6},
    {{"--rangebox", "t", "0", "0", "1", "10", "5"}, false, false, "t", nullptr, nullptr, 0, 0, {1, 10, 5}, 0, 7},
    {{"--prgbox", "ls", "10", "40"}, false, false, "", "ls", nullptr, 10, 40, {0, 0, 0}, 0, 4},
    {{"--prgbox", "Files", "ls", "10", "40"}, false, false, "Files", "ls", nullptr, 10, 40, {0, 0, 0}, 0, 5},
    {{"--programbox", "10", "40"}, false, false, "", nullptr, nullptr, 10, 40, {0, 0, 0}, 0, 3},
    {{"--progressbox", "t", "10", "40"}, false, false, "t", nullptr, nullptr, 10, 40, {0, 0, 0}, 0, 4},
};
// clang-format on

void expect_text(const char* actual, const char* expected, const std::string& where) {
    // Keeps null apart from "": prgbox without a text must give an empty string, while a missing
    // init must be null.
    if (expected == nullptr)
        EXPECT_EQ(actual, nullptr) << where;
    else
        EXPECT_STREQ(actual, expected) << where;
}

TEST(WidgetAdapters, ConvertTokens) {
    for (const auto& c : convert_cases) {
        Args args(c.words);
        char** av = args.at(1);
        // Starts from default settings, or item_help and no_items of an earlier row would change
        // the item size in this one.
        kestro_vars = kestro_vars_t{};
        kestro_vars.item_help = c.item_help;
        kestro_vars.no_items = c.no_items;
        kst_opt code = kst_option_code(av[0], KST_PASS_WIDGET);
        // No token count is passed, so the function has to find the end of the widget itself; rows
        // that go on with "--and-widget" or "--title" depend on that.
        kst_widget_args a = kst_convert_widget_args(code, av);
        std::ostringstream where;
        for (const char* word : c.words)
            where << word << " ";
        expect_text(a.text, c.text, where.str());
        expect_text(a.command, c.command, where.str());
        expect_text(a.init, c.init, where.str());
        EXPECT_EQ(a.height, c.height) << where.str();
        EXPECT_EQ(a.width, c.width) << where.str();
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(a.numbers[k], c.numbers[k]) << where.str() << k;
        EXPECT_EQ(a.item_count, c.item_count) << where.str();
        // An empty list may begin at the array's terminator and not at entry 5, so its position is
        // not compared.
        if (c.item_count > 0) {
            // Compares addresses: the items must be the caller's own array entries, not a copy.
            EXPECT_EQ(a.items, av + 5) << where.str();
        }
        EXPECT_EQ(a.consumed, c.consumed) << where.str();
    }
    // Leaves the defaults behind for tests that run later in this process.
    kestro_vars = kestro_vars_t{};
}

TEST(WidgetAdaptersDeathTest, ConversionErrors) {
    struct Case {
        std::initializer_list<const char*> words;
        const char* message;
    } cases[] = {
        {{"--msgbox", "hi", "10x", "20"}, "Expected a number for token 2 of --msgbox"},
        {{"--menu", "t", "0", "0", "0", "a", "b", "c"}, "Expected 2 arguments, found extra 1"},
        {{"--checklist", "t", "0", "0", "0", "a", "b"}, "Expected 3 arguments, found only 2"},
        {{"--calendar", "t", "0", "0", "1", "May"}, "Expected a number for token 5 of --calendar"},
    };
    for (const auto& c : cases) {
        Args args(c.words);
        // Goes through the adapter found in the table, so lookup, conversion and error are tested
        // together. The error comes up during conversion, before the box's run function is
        // reached, so a null title does no harm. The 0 in consumed asks for the tokens to be
        // counted.
        EXPECT_EXIT(
            {
                kestro_vars = kestro_vars_t{};
                int consumed = 0;
                kst_find_widget(kst_option_code(args.at(1)[0], KST_PASS_WIDGET))
                    ->adapter(nullptr, args.at(1), &consumed);
            },
            testing::ExitedWithCode(255), usage_pattern(c.message))
            << c.message;
    }
}

// The usage text, written by a child process that then exits; captured once.
const std::vector<std::string>& usage_lines() {
    static std::vector<std::string> lines;
    // Later calls reuse the lines. After a failed capture the list is still empty, so the next
    // call tries again.
    if (!lines.empty()) return lines;
    char path[] = "/tmp/kestro-usageXXXXXX";
    // mkstemp creates the file and writes its real name into path. The descriptor is closed at
    // once because the child opens the file again by name.
    int fd = mkstemp(path);
    if (fd < 0) return lines;
    close(fd);
    // Standard output is redirected in the child alone, so the test's own output is untouched.
    // Status 3 marks a failed redirect, which cannot pass for the expected 0. The program name has
    // a directory so that its removal is tested too.
    EXPECT_EXIT(
        {
            if (freopen(path, "w", stdout) == nullptr) _exit(3);
            kst_program_name = "/usr/local/bin/kestro";
            kst_show_usage();
        },
        testing::ExitedWithCode(0), "");
    if (FILE* f = fopen(path, "r")) {
        // fgets would split a line longer than 511 characters, so usage lines must stay shorter
        // than that to arrive whole.
        char line[512];
        while (fgets(line, sizeof line, f) != nullptr) {
            std::string text = line;
            // The newline is dropped so that lines can be compared with plain strings.
            if (!text.empty() && text.back() == '\n') text.pop_back();
            lines.push_back(text);
        }
        fclose(f);
    }
    unlink(path);
    return lines;
}

// The lines after the one equal to `from`, up to (not including) the one equal to `to`.
std::vector<std::string> usage_section(const std::string& from, const std::string& to) {
    std::vector<std::string> out;
    bool inside = false;
    for (const auto& line : usage_lines()) {
        // The order of the three tests keeps both boundary lines out: the end is checked before a
        // line is stored, and the start takes effect after. An end line met before the start is
        // ignored, which matters when the end is the empty line.
        if (inside && line == to) break;
        if (inside) out.push_back(line);
        if (line == from) inside = true;
    }
    return out;
}

TEST(UsageText, HeadNamesVersionAndProgram) {
    const std::vector<std::string>& lines = usage_lines();
    ASSERT_GT(lines.size(), 12u);
    EXPECT_EQ(lines[0], "ckestro (Zippet Kestro!) version " KESTRO_VERSION);
    EXPECT_EQ(lines[7], "Usage: kestro <options> { --and-widget <options> }");
    EXPECT_EQ(lines[10], "Special options:");
    EXPECT_EQ(lines[11], "  [--create-rc \"file\"]");
    // The head has 12 lines, 0 to 11, so the common options begin at 12. The tail has three, which
    // puts its empty line third from the end.
    EXPECT_EQ(lines[12], "Common options:");
    EXPECT_EQ(lines.end()[-3], "");
    EXPECT_EQ(lines.back(), "Global-auto-size if also menu_height/list_height = 0.");
}

TEST(UsageText, CommonOptionsAreListedSortedAndWrapped) {
    std::vector<std::string> common = usage_section("Common options:", "Box options:");
    ASSERT_GE(common.size(), 2u);
    // Entries are counted as name + parameter + 6 columns; a line breaks past 75.
    EXPECT_EQ(common[0], "  [--ascii-lines] [--aspect <ratio>] [--backtitle <backtitle>] [--beep]");
    // rfind with position 0 can match at the start alone, so this checks the prefix of the line.
    EXPECT_EQ(common[1].rfind("  [--beep-after] [--begin <y> <x>]", 0), 0u);
    std::vector<std::string> names;
    for (const auto& line : common) {
        // The limit is one more than 75 because the space that opens a line is not part of the
        // counted width.
        EXPECT_LE(line.size(), 76u) << line;
        EXPECT_EQ(line.rfind("  [--", 0), 0u) << line;
        for (size_t at = line.find("[--"); at != std::string::npos; at = line.find("[--", at + 1))
            names.push_back(line.substr(at + 3, line.find_first_of(" ]", at) - at - 3));
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    std::set<std::string> listed(names.begin(), names.end());
    EXPECT_TRUE(listed.count("version"));
    EXPECT_TRUE(listed.count("print-version"));
    EXPECT_FALSE(listed.count("help"));
    int count = 0;
    const kst_option* rows = kst_option_rows(&count);
    for (int k = 0; k < count; ++k) {
        bool shown = (rows[k].pass & KST_PASS_COMMON) != 0 && rows[k].help_param != nullptr;
        // Compares both ways: an option that should be shown must be listed, and a hidden one must
        // not be.
        EXPECT_EQ(listed.count(rows[k].name) == 1, shown) << rows[k].name;
    }
}

TEST(UsageText, BoxOptionsListEveryWidgetOnce) {
    // The section ends at the first empty line after the heading, which is the first line of the
    // usage tail.
    std::vector<std::string> box = usage_section("Box options:", "");
    EXPECT_EQ(box.size(), 29u);
    std::set<std::string> names;
    for (const auto& line : box) {
        ASSERT_EQ(line.rfind("  --", 0), 0u) << line;
        // Skips the two spaces and two dashes, then reads up to the padding.
        names.insert(line.substr(4, line.find(' ', 4) - 4));
    }
    // Together with the line count this rules out duplicates: 29 lines with 29 different names.
    EXPECT_EQ(names.size(), 29u);
    EXPECT_TRUE(names.count("gauge"));
    EXPECT_FALSE(names.count("guage"));
    // "msgbox" has 6 letters, so 6 columns of padding and the separating space make the 7 spaces
    // expected here. "passwordform" fills all 12 columns and keeps a single space.
    EXPECT_TRUE(std::find(box.begin(), box.end(), "  --msgbox       <text> <height> <width>") !=
                box.end());
    EXPECT_TRUE(std::find(box.begin(), box.end(),
                          "  --passwordform <text> <height> <width> <form height> <label1> "
                          "<l_y1> <l_x1> <item1> <i_y1> <i_x1> <flen1> <ilen1>...") != box.end());
}

} // namespace
