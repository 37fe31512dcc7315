#include "interact/keys.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <strings.h>
#include <sys/resource.h>
#include <vector>

#include "cli/cli_test_support.h"
#include "cli/kestro.h"
#include "widgets/widgets.h"

namespace {

// Windows are only compared, never used, so any distinct addresses stand in for them.
char window_storage[4];
WINDOW* const win_a = reinterpret_cast<WINDOW*>(&window_storage[0]);
WINDOW* const win_b = reinterpret_cast<WINDOW*>(&window_storage[1]);

bool bindkey(const char* line) {
    std::string copy = line; // the reader cuts the text up in place
    return kst_add_user_binding(copy.data());
}

std::string written_bindings(WINDOW* win) {
    captured_stream out;
    kst_write_bindings(out.get(), win);
    return out.text();
}

struct translation {
    int key;
    int fkey;
};

translation translate(WINDOW* win, int key, int fkey) {
    int result = kst_translate_key(win, key, &fkey);
    return {result, fkey};
}

class BindingsTest : public testing::Test {
  protected:
    void SetUp() override {
        kst_clear_bindings();
        // A terminal whose erase and kill characters leave every table row as it is.
        kst_set_erase_kill(8, 21);
        kestro_vars = kestro_vars_t{};
        kestro_state = kestro_state_t{};
    }
    void TearDown() override {
        kestro_state.trace_output = nullptr;
        kst_clear_bindings();
        kst_reset_erase_kill();
    }
};

// The written key of a one-row table registered on its own.
std::string written_key(int is_function_key, int key) {
    kst_clear_bindings();
    const key_binding table[] = {{is_function_key, key, KSTK_OK}, KST_END_KEYS};
    kst_register_window(win_a, "t", table);
    std::string text = written_bindings(win_a);
    kst_clear_bindings();
    const std::string head = "# key bindings for t widgets\nbindkey t ";
    if (text.compare(0, head.size(), head) != 0) return "?" + text;
    size_t end = text.find(' ', head.size());
    return text.substr(head.size(), end - head.size());
}

// --- bindkey words ---

struct key_word_case {
    const char* word;
    bool accepted;
    int fkey;
    int key;
};

const key_word_case key_word_cases[] = {
    {"^A", true, 0, 1},
    {"^a", true, 0, 1},
    {"^?", true, 0, 127},
    {"^[", true, 0, 27},
    {"~A", true, 0, 129},
    {"~?", true, 0, 255},
    {"\\s", true, 0, ' '},
    {"\\033", true, 0, 27},
    {"\\7", true, 0, 7},
    {"\\377", true, 0, 255},
    {"\\\\", true, 0, '\\'},
    {"\\t", true, 0, 9},
    {"\\n", true, 0, 10},
    {"F12", true, 1, 276},
    {"f1", true, 1, KEY_F(1)},
    {"F0", true, 1, KEY_F0},
    {"F503", true, 1, 767},
    {"npage", true, 1, KEY_NPAGE},
    {"NPage", true, 1, KEY_NPAGE},
    {"SRSUME", true, 1, KEY_SRSUME},
    {"undo", true, 1, KEY_UNDO},
    {"esc", true, 0, 27},
    {"DEL", true, 0, 127},
    {"TAB", true, 0, 9},
    {"FF", true, 0, 12},
    // A lone printable character is the character itself, as the written form has it.
    {"x", true, 0, 'x'},
    {"F", true, 0, 'F'},
    {"^", true, 0, '^'},
    {"~", true, 0, '~'},
    {"\\q", false, 0, 0},
    {"\\", false, 0, 0},
    {"\\0123", false, 0, 0},
    {"\\400", false, 0, 0},
    {"\\8", false, 0, 0},
    {"\\sx", false, 0, 0},
    {"F12x", false, 0, 0},
    {"F504", false, 0, 0},
    {"F99999999999999999999", false, 0, 0},
    {"^AB", false, 0, 0},
    {"xy", false, 0, 0},
    {"PGDN", false, 0, 0},
    {"BREAK", false, 0, 0},
    {"RESIZE", false, 0, 0},
    {"MOUSE", false, 0, 0},
    {"F1x", false, 0, 0},
};

TEST_F(BindingsTest, BindkeyKeyWords) {
    for (const auto& c : key_word_cases) {
        SCOPED_TRACE(c.word);
        std::string expected_row = "bindkey w " + written_key(c.fkey, c.key) + " ITEM_NEXT";
        std::string line = std::string("w ") + c.word + " ITEM_NEXT";
        ASSERT_EQ(bindkey(line.c_str()), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(written_bindings(nullptr), "");
            continue;
        }
        EXPECT_EQ(written_bindings(nullptr).rfind(
                      "# key bindings for w widgets (user-defined)\n" + expected_row, 0),
                  0u);
        if (c.key <= 510) {
            translation t = translate(nullptr, c.key, c.fkey);
            EXPECT_EQ(t.key, KSTK_ITEM_NEXT);
            EXPECT_EQ(t.fkey, KSTK_ITEM_NEXT);
        }
        kst_clear_bindings();
    }
}

TEST_F(BindingsTest, BindkeyLineShape) {
    EXPECT_FALSE(bindkey(""));
    EXPECT_FALSE(bindkey("menubox"));
    EXPECT_FALSE(bindkey("menubox ^N"));
    EXPECT_FALSE(bindkey("menubox ^N NOT_A_KEY"));
    EXPECT_FALSE(bindkey("menubox ^N KSTK_ITEM_NEXT"));
    EXPECT_EQ(written_bindings(nullptr), "");

    EXPECT_TRUE(bindkey("textbox ^F page_next   # comment"));
    EXPECT_TRUE(bindkey("textbox\t^B\tPAGE_PREV"));
    EXPECT_EQ(written_bindings(nullptr), "# key bindings for textbox widgets (user-defined)\n"
                                         "bindkey textbox ^B PAGE_PREV\n"
                                         "bindkey textbox ^F PAGE_NEXT\n");
}

TEST_F(BindingsTest, FirstBindingOfAKeyForAWidgetStays) {
    EXPECT_TRUE(bindkey("menubox ^N ITEM_PREV"));
    EXPECT_TRUE(bindkey("MENUBOX ^N PAGE_NEXT"));
    EXPECT_EQ(written_bindings(nullptr), "# key bindings for menubox widgets (user-defined)\n"
                                         "bindkey menubox ^N ITEM_PREV\n");
}

TEST_F(BindingsTest, UserEntriesAreSortedByNameThenKey) {
    ASSERT_TRUE(bindkey("* ^A OK"));
    ASSERT_TRUE(bindkey("menubox ^C OK"));
    ASSERT_TRUE(bindkey("Checklist ^D OK"));
    ASSERT_TRUE(bindkey("menubox ^A CANCEL"));
    ASSERT_TRUE(bindkey("checklist ^B OK"));
    ASSERT_TRUE(bindkey("* ^N ITEM_NEXT"));
    // Names equal but for case keep their arrival order; the header follows the name ignoring
    // case. The "*" row for ^A is shadowed, with no window, by the menubox row.
    EXPECT_EQ(written_bindings(nullptr), "# key bindings for Checklist widgets (user-defined)\n"
                                         "bindkey Checklist ^D OK\n"
                                         "bindkey checklist ^B OK\n"
                                         "# key bindings for menubox widgets (user-defined)\n"
                                         "bindkey menubox ^A CANCEL\n"
                                         "bindkey menubox ^C OK\n"
                                         "# key bindings for all widgets (user-defined)\n"
                                         "bindkey * ^A OK\t# overridden by CANCEL\n"
                                         "bindkey * ^N ITEM_NEXT\n");
    captured_stream out;
    kst_write_user_bindings(out.get());
    EXPECT_EQ(out.text(), written_bindings(nullptr));
}

// The ordering and first-binding rules taken literally, one walk of the whole list per line, to
// hold the reader of many lines to them.
struct rule_model {
    struct entry {
        std::string name;
        int key;
        std::string line;
    };
    std::vector<entry> entries;
    int erase = 8;
    int kill = 21;

    int mapped(int key) const {
        if (key == 8 && erase > 0) return erase;
        if (key == 127) return erase == 127 ? 8 : 127;
        if (key == 21 && kill > 0) return kill;
        return key;
    }
    bool precedes(const std::string& name, int key, const entry& other) const {
        bool all = name == "*";
        bool other_all = other.name == "*";
        if (all != other_all) return !all;
        int order = strcasecmp(name.c_str(), other.name.c_str());
        if (order != 0) return order < 0;
        if (name != other.name) return false;
        return mapped(key) < mapped(other.key);
    }
    void add(const std::string& name, int key, const std::string& line) {
        for (const entry& e : entries)
            if (strcasecmp(e.name.c_str(), name.c_str()) == 0 && mapped(e.key) == key) return;
        auto at = entries.begin();
        while (at != entries.end() && !precedes(name, key, *at))
            ++at;
        entries.insert(at, {name, key, line});
    }
    std::string written() const {
        std::string text;
        for (const entry& e : entries)
            text += e.line + "\n";
        return text;
    }
};

// The bindkey lines of the written user bindings, without headers and override notes.
std::string written_user_lines() {
    captured_stream out;
    kst_write_user_bindings(out.get());
    std::string lines;
    std::istringstream in(out.text());
    for (std::string line; std::getline(in, line);)
        if (line.rfind("bindkey ", 0) == 0) lines += line.substr(0, line.find('\t')) + "\n";
    return lines;
}

struct many_lines_case {
    const char* label;
    int erase, kill;             // the terminal's characters while the first half is read
    int later_erase, later_kill; // and while the second half is
};

class BindingsManyLinesTest : public testing::TestWithParam<many_lines_case> {
  protected:
    void SetUp() override { kst_clear_bindings(); }
    void TearDown() override {
        kst_clear_bindings();
        kst_reset_erase_kill();
    }
};

// Names equal but for case, "*", and keys that the erase/kill mapping moves (^H, ^U, DEL), so
// that the first binding of a key, the order by key and the arrival order all come into play.
TEST_P(BindingsManyLinesTest, LinesAreKeptAsTheRulesSay) {
    const many_lines_case& c = GetParam();
    const char* names[] = {"menu", "Menu", "MENU", "list", "*", "a", "B"};
    const struct {
        const char* word;
        int key;
    } keys[] = {{"^A", 1}, {"^B", 2}, {"^C", 3}, {"^F", 6}, {"^H", 8}, {"^U", 21}, {"^?", 127}};
    const char* programs[] = {"OK", "CANCEL", "ITEM_NEXT"};
    rule_model model;
    unsigned state = 7;
    for (int line = 0; line < 3000; ++line) {
        const bool later = line >= 1500;
        model.erase = later ? c.later_erase : c.erase;
        model.kill = later ? c.later_kill : c.kill;
        kst_set_erase_kill(model.erase, model.kill);
        state = state * 1103515245u + 12345u;
        const auto& name = names[(state >> 8) % std::size(names)];
        const auto& key = keys[(state >> 12) % std::size(keys)];
        const auto& program = programs[(state >> 16) % std::size(programs)];
        const std::string text = std::string(name) + " " + key.word + " " + program;
        ASSERT_TRUE(bindkey(text.c_str())) << text;
        model.add(name, key.key, "bindkey " + text);
    }
    EXPECT_EQ(written_user_lines(), model.written());
}

INSTANTIATE_TEST_SUITE_P(Terminals, BindingsManyLinesTest,
                         testing::Values(many_lines_case{"PlainErase", 8, 21, 8, 21},
                                         many_lines_case{"DelEraseAndOtherKill", 127, 3, 127, 3},
                                         many_lines_case{"EraseChangingHalfWay", 8, 21, 127, 3}),
                         [](const testing::TestParamInfo<many_lines_case>& info) {
                             return info.param.label;
                         });

TEST_F(BindingsTest, UserBindingsNeedNoOutput) {
    captured_stream out;
    kst_write_user_bindings(out.get());
    EXPECT_EQ(out.text(), "");
    ASSERT_TRUE(bindkey("* ^A OK"));
    kst_write_user_bindings(nullptr);
    kst_write_bindings(nullptr, nullptr);
}

// --- lookup ---

TEST_F(BindingsTest, UserBindingsWinAndNamedWinsOverStar) {
    ASSERT_TRUE(bindkey("menubox ^N ITEM_PREV"));
    ASSERT_TRUE(bindkey("* ^N ITEM_NEXT"));
    ASSERT_TRUE(bindkey("MENUBOX ^P PAGE_NEXT")); // names match exactly in lookup
    kst_register_window(win_a, "menubox", menubox_bindings);
    kst_register_window(win_b, "checklist", checklist_bindings);

    EXPECT_EQ(translate(win_a, KST_CTRL('N'), 0).key, KSTK_ITEM_PREV);
    EXPECT_EQ(translate(win_b, KST_CTRL('N'), 0).key, KSTK_ITEM_NEXT);
    EXPECT_EQ(translate(win_a, KST_CTRL('P'), 0).key, KSTK_ITEM_PREV);
    // An unregistered window still sees the "*" bindings.
    WINDOW* other = reinterpret_cast<WINDOW*>(&window_storage[2]);
    EXPECT_EQ(translate(other, KST_CTRL('N'), 0).key, KSTK_ITEM_NEXT);
    EXPECT_EQ(translate(other, KST_CTRL('P'), 0).key, KST_CTRL('P'));
}

TEST_F(BindingsTest, BindingForOneWindowNameStaysThere) {
    ASSERT_TRUE(bindkey("inputbox2 ^A BEGIN"));
    kst_register_window(win_a, "inputbox", inputbox_bindings);
    kst_register_window(win_b, "inputbox2", inputbox2_bindings);
    EXPECT_EQ(translate(win_b, KST_CTRL('A'), 0).key, KSTK_BEGIN);
    translation t = translate(win_a, KST_CTRL('A'), 0);
    EXPECT_EQ(t.key, KST_CTRL('A'));
    EXPECT_EQ(t.fkey, 0);
}

TEST_F(BindingsTest, EarlierRowOfATableWins) {
    kst_register_window(win_a, "msgbox", msgbox_bindings);
    translation t = translate(win_a, KEY_DOWN, 1);
    EXPECT_EQ(t.key, KSTK_GRID_DOWN);
    EXPECT_EQ(t.fkey, KSTK_GRID_DOWN);
    EXPECT_EQ(translate(win_a, KEY_RIGHT, 1).key, KSTK_FIELD_NEXT);
    EXPECT_EQ(translate(win_a, '\t', 0).key, KSTK_FIELD_NEXT);
    // A plain row never matches a function key of the same value, and the reverse.
    EXPECT_EQ(translate(win_a, 'j', 1).key, 'j');
    t = translate(win_a, 'x', 0);
    EXPECT_EQ(t.key, 'x');
    EXPECT_EQ(t.fkey, 0);
}

TEST_F(BindingsTest, MouseAndResizeKeysPassUnchanged) {
    EXPECT_EQ(translate(win_a, 'j', 0).key, 'j'); // empty list
    kst_register_window(win_a, "checklist", checklist_bindings);
    translation t = translate(win_a, KSTK_MOUSE(KEY_NPAGE), 1);
    EXPECT_EQ(t.key, KSTK_MOUSE(KEY_NPAGE));
    EXPECT_EQ(t.fkey, 1);
    EXPECT_EQ(translate(win_a, KEY_RESIZE, 1).key, KEY_RESIZE);
    EXPECT_EQ(translate(win_a, KEY_MOUSE, 1).key, KEY_MOUSE);
    EXPECT_EQ(translate(win_a, KEY_NPAGE, 1).key, KSTK_PAGE_NEXT);
}

TEST_F(BindingsTest, ButtonHotKeyProtectedFromTableRows) {
    kst_register_window(win_a, "yesno", yesno_bindings);
    const char* labels[] = {"Yes", "Back", "No", "Help", nullptr};
    kst_bind_button_hotkeys(win_a, "yesno", labels);
    for (int key : {'b', 'B'}) {
        translation t = translate(win_a, key, 0);
        EXPECT_EQ(t.key, 'B');
        EXPECT_EQ(t.fkey, 0);
    }
    // Y, N and H are no table characters, so they get no entry of their own.
    translation t = translate(win_a, 'y', 0);
    EXPECT_EQ(t.key, 'y');
    EXPECT_EQ(translate(win_a, KEY_PPAGE, 1).key, KSTK_PAGE_PREV);
    // The hot-key entry shares the window's name, so no second header comes between them.
    EXPECT_EQ(written_bindings(win_a).rfind("# key bindings for yesno widgets\n"
                                            "bindkey yesno B kestro66\n"
                                            "bindkey yesno ^E HELPFILE\n",
                                            0),
              0u);

    kst_forget_window(win_a);
    EXPECT_EQ(written_bindings(win_a), "");
    EXPECT_EQ(translate(win_a, 'b', 0).key, 'b');
}

TEST_F(BindingsTest, UserBindingSuppressesHotKeyProtection) {
    ASSERT_TRUE(bindkey("yesno \\102 PAGE_PREV"));
    kst_register_window(win_a, "yesno", yesno_bindings);
    const char* labels[] = {"Yes", "Back", "No", nullptr};
    kst_bind_button_hotkeys(win_a, "yesno", labels);
    for (int key : {'b', 'B'}) {
        translation t = translate(win_a, key, 0);
        EXPECT_EQ(t.key, KSTK_PAGE_PREV);
        EXPECT_EQ(t.fkey, KSTK_PAGE_PREV);
    }
}

TEST_F(BindingsTest, HotKeyEntryWrittenWithOverrideNotes) {
    const key_binding table[] = {
        KST_CHAR_KEY('b', KSTK_PAGE_PREV),
        KST_CHAR_KEY('B', KSTK_PAGE_PREV),
        KST_END_KEYS,
    };
    kst_register_window(win_a, "yesno", table);
    const char* labels[] = {"Back", nullptr};
    kst_bind_button_hotkeys(win_a, "yesno", labels);
    kst_bind_button_hotkeys(win_a, "yesno", nullptr);
    EXPECT_EQ(written_bindings(win_a), "# key bindings for yesno widgets\n"
                                       "bindkey yesno B kestro66\n"
                                       "bindkey yesno b PAGE_PREV\t# overridden by kestro66\n"
                                       "bindkey yesno B PAGE_PREV\t# overridden by kestro66\n");
}

TEST_F(BindingsTest, ForgetWindowKeepsOthers) {
    ASSERT_TRUE(bindkey("* ^N ITEM_NEXT"));
    kst_register_window(win_a, "menubox", menubox_bindings);
    kst_register_window(win_a, "menu", menu_bindings);
    kst_register_window(win_b, "checklist", checklist_bindings);
    kst_forget_window(win_a);
    kst_forget_window(nullptr);
    EXPECT_EQ(written_bindings(win_a), "");
    EXPECT_NE(written_bindings(win_b), "");
    EXPECT_EQ(written_bindings(nullptr), "# key bindings for all widgets (user-defined)\n"
                                         "bindkey * ^N ITEM_NEXT\n");
}

// --- the terminal's erase and kill characters ---

struct erase_kill_case {
    int erase;
    int kill;
    int key;
    int mapped;
};

const erase_kill_case erase_kill_cases[] = {
    {127, 21, 8, 127},
    {127, 21, 127, 8},
    {8, 21, 127, 127},
    {8, 21, 8, 8},
    {-1, -1, 8, 8},
    {-1, -1, 127, 127},
    {-1, -1, 21, 21},
    {127, 11, 21, 11},
    {0x88, 0x95, 8, 8},
    {0x88, 0x95, 21, 21},
    {0, 0, 8, 8},
    {127, 11, 'a', 'a'},
    {127, 11, KEY_BACKSPACE, KEY_BACKSPACE},
};

TEST_F(BindingsTest, EraseKillMapping) {
    for (const auto& c : erase_kill_cases) {
        SCOPED_TRACE(testing::Message() << c.erase << "/" << c.kill << " key " << c.key);
        kst_set_erase_kill(c.erase, c.kill);
        EXPECT_EQ(kst_apply_erase_kill(c.key), c.mapped);
    }
}

TEST_F(BindingsTest, TerminalWithDelAsEraseSwapsTheDeleteKeys) {
    kst_set_erase_kill(127, 21);
    kst_register_window(win_a, "inputbox2", inputbox2_bindings);
    EXPECT_EQ(translate(win_a, 127, 0).key, KSTK_DELETE_LEFT);
    EXPECT_EQ(translate(win_a, 8, 0).key, KSTK_DELETE_RIGHT);
    EXPECT_EQ(translate(win_a, KEY_BACKSPACE, 1).key, KSTK_DELETE_LEFT);
    std::string text = written_bindings(win_a);
    EXPECT_NE(text.find("bindkey inputbox2 ^? DELETE_LEFT\n"), std::string::npos) << text;
    EXPECT_NE(text.find("bindkey inputbox2 ^H DELETE_RIGHT\n"), std::string::npos) << text;
}

// --- results and buttons ---

struct flags {
    bool no_ok = false;
    bool no_cancel = false;
    bool extra_button = false;
    bool help_button = false;
};

void apply(const flags& f) {
    kestro_vars.no_ok = f.no_ok;
    kestro_vars.no_cancel = f.no_cancel;
    kestro_vars.extra_button = f.extra_button;
    kestro_vars.help_button = f.help_button;
}

struct result_case {
    flags settings;
    int key;
    int fkey;
    bool ends;
    int result;
};

const result_case result_cases[] = {
    {{}, KSTK_OK, KSTK_OK, true, KST_OK},
    {{.no_ok = true}, KSTK_OK, KSTK_OK, false, 0},
    {{}, KSTK_CANCEL, KSTK_CANCEL, true, KST_CANCEL},
    {{.no_cancel = true}, KSTK_CANCEL, KSTK_CANCEL, false, 0},
    {{}, KSTK_EXTRA, KSTK_EXTRA, false, 0},
    {{.extra_button = true}, KSTK_EXTRA, KSTK_EXTRA, true, KST_EXTRA},
    {{}, KSTK_HELP, KSTK_HELP, false, 0},
    {{.help_button = true}, KSTK_HELP, KSTK_HELP, true, KST_HELP},
    {{}, KSTK_ESC, KSTK_ESC, true, KST_ESC},
    {{}, 27, 0, true, KST_ESC},
    {{}, 27, 1, false, 0},
    {{}, -1, 0, true, KST_ERROR},
    {{}, 'a', 0, false, 0},
    {{}, KSTK_ENTER, KSTK_ENTER, false, 0},
    {{}, KEY_DOWN, 1, false, 0},
};

TEST_F(BindingsTest, ResultKeys) {
    for (const auto& c : result_cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " fkey " << c.fkey);
        apply(c.settings);
        int result = 1234;
        EXPECT_EQ(kst_result_key(c.key, c.fkey, &result), c.ends);
        EXPECT_EQ(result, c.ends ? c.result : 1234);
        EXPECT_FALSE(kestro_state.resize_pending);
    }
}

TEST_F(BindingsTest, ResizeHoldsOffReadErrorsUntilTheNextKey) {
    int result = 1234;
    EXPECT_FALSE(kst_result_key(KEY_RESIZE, 1, &result));
    EXPECT_TRUE(kestro_state.resize_pending);
    EXPECT_FALSE(kst_result_key(-1, 0, &result));
    EXPECT_FALSE(kst_result_key(-1, 0, &result));
    EXPECT_TRUE(kestro_state.resize_pending);
    EXPECT_TRUE(kst_result_key(27, 0, &result));
    EXPECT_EQ(result, KST_ESC);
    EXPECT_FALSE(kestro_state.resize_pending);

    EXPECT_FALSE(kst_result_key(KEY_RESIZE, 1, &result));
    EXPECT_FALSE(kst_result_key('a', 0, &result)); // clears the resize, ends nothing
    EXPECT_FALSE(kestro_state.resize_pending);
    EXPECT_TRUE(kst_result_key(-1, 0, &result));
    EXPECT_EQ(result, KST_ERROR);

    EXPECT_FALSE(kst_result_key(KEY_RESIZE, 1, &result));
    EXPECT_TRUE(kst_result_key(KSTK_OK, KSTK_OK, &result));
    EXPECT_EQ(result, KST_OK);
}

TEST_F(BindingsTest, ResultKeyTraceLine) {
    captured_stream trace;
    kestro_state.trace_output = trace.get();
    int result = 0;
    kst_result_key(KSTK_OK, KSTK_OK, &result);
    EXPECT_EQ(trace.text(), "# kst_result_key(kestro_key=513, fkey=513)\n");
}

struct button_case {
    flags settings;
    int code;
    int button; // -1: no such button
};

const button_case button_cases[] = {
    {{}, KST_OK, 0},
    {{.no_ok = true}, KST_OK, -1},
    {{}, KST_EXTRA, -1},
    {{.extra_button = true}, KST_EXTRA, 1},
    {{.no_ok = true, .extra_button = true}, KST_EXTRA, 0},
    {{}, KST_CANCEL, 1},
    {{.extra_button = true}, KST_CANCEL, 2},
    {{.no_ok = true}, KST_CANCEL, 0},
    {{.no_cancel = true}, KST_CANCEL, -1},
    {{}, KST_HELP, -1},
    {{.help_button = true}, KST_HELP, 2},
    {{.extra_button = true, .help_button = true}, KST_HELP, 3},
    {{.no_ok = true, .no_cancel = true, .help_button = true}, KST_HELP, 0},
    {{.no_ok = true, .extra_button = true, .help_button = true}, KST_HELP, 2},
    {{}, KST_ESC, -1},
    {{}, KST_ITEM_HELP, -1},
    {{}, KST_ERROR, -1},
};

TEST_F(BindingsTest, ButtonForAResult) {
    for (const auto& c : button_cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        apply(c.settings);
        int button = -9;
        int key = -9;
        int fkey = -9;
        EXPECT_EQ(kst_button_key(c.code, &button, &key, &fkey), c.button >= 0);
        EXPECT_EQ(button, c.button >= 0 ? c.button : -9);
        EXPECT_EQ(key, c.button >= 0 ? KSTK_ENTER : -9);
        EXPECT_EQ(fkey, c.button >= 0 ? KSTK_ENTER : -9);
    }
}

TEST_F(BindingsTest, ButtonKeyTraceLine) {
    captured_stream trace;
    kestro_state.trace_output = trace.get();
    kestro_vars.extra_button = true;
    int button = 0;
    int key = 0;
    int fkey = 0;
    ASSERT_TRUE(kst_button_key(KST_CANCEL, &button, &key, &fkey));
    EXPECT_EQ(trace.text(), "# kst_button_key(1:CANCEL) button 2\n");
}

TEST_F(BindingsTest, ButtonKeyWithoutCancel) {
    kestro_vars.help_button = true;
    int button = -9;
    int key = -9;
    int fkey = -9;
    EXPECT_FALSE(kst_button_key_no_cancel(KST_CANCEL, &button, &key, &fkey));
    EXPECT_FALSE(kestro_vars.no_cancel);
    EXPECT_TRUE(kst_button_key_no_cancel(KST_HELP, &button, &key, &fkey));
    EXPECT_EQ(button, 1);
    EXPECT_FALSE(kestro_vars.no_cancel);
}

// --- written forms ---

struct written_case {
    int is_function_key;
    int key;
    const char* text;
};

const written_case written_cases[] = {
    {0, ' ', "\\s"},
    {0, '\\', "\\\\"},
    {0, 27, "^["},
    {0, 127, "^?"},
    {0, 255, "~?"},
    {0, 0, "^@"},
    {0, 1, "^A"},
    {0, 9, "^I"},
    {0, 128, "~@"},
    {0, 159, "~_"},
    {0, 160, "\\240"},
    {0, 254, "\\376"},
    {0, 'a', "a"},
    {0, '~', "~"},
    {1, 256, "\\000"},
    {1, 257, "\\001"},
    {1, KEY_DOWN, "DOWN"},
    {1, KEY_BACKSPACE, "BACKSPACE"},
    {1, KEY_F0, "F0"},
    {1, KEY_F(1), "F1"},
    {1, KEY_NPAGE, "NPAGE"},
    {1, KEY_SRSUME, "SRSUME"},
    {1, KEY_UNDO, "UNDO"},
    {1, KEY_MOUSE, "F145"},
    {1, KEY_RESIZE, "F146"},
    {1, 767, "F503"},
    {1, KSTK_MOUSE(KEY_NPAGE), "MOUSE-NPAGE"},
    {1, KSTK_MOUSE(5), "MOUSE-^E"},
    {1, KSTK_MOUSE(511 + KEY_NPAGE), "MOUSE-MOUSE-Q"},
};

TEST_F(BindingsTest, WrittenKeyForms) {
    for (const auto& c : written_cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(written_key(c.is_function_key, c.key), c.text);
    }
}

// Whatever --create-rc writes for a key has to read back as the same key.
TEST_F(BindingsTest, WrittenKeysReadBack) {
    std::vector<written_case> keys;
    for (int key = 0; key <= 255; ++key)
        keys.push_back({0, key, nullptr});
    for (int key = KEY_DOWN; key < KSTK_MOUSE_BASE; ++key)
        keys.push_back({1, key, nullptr});
    for (const auto& c : keys) {
        SCOPED_TRACE(c.key);
        std::string word = written_key(c.is_function_key, c.key);
        std::string line = "w " + word + " OK";
        ASSERT_TRUE(bindkey(line.c_str())) << line;
        // Keys that translation passes through carry an override note after the row.
        EXPECT_EQ(written_bindings(nullptr).rfind(
                      "# key bindings for w widgets (user-defined)\nbindkey " + line, 0),
                  0u);
        // Keys that translation passes through unchanged cannot show their flag this way.
        if (c.key != KEY_MOUSE && c.key != KEY_RESIZE && c.key <= 510) {
            EXPECT_EQ(translate(nullptr, c.key, c.is_function_key).key, KSTK_OK) << line;
        }
        kst_clear_bindings();
    }
}

TEST_F(BindingsTest, ProgramKeyWithoutNameIsWrittenAsNumber) {
    const key_binding table[] = {KST_CHAR_KEY('x', 600), KST_CHAR_KEY('y', KSTK_MIN), KST_END_KEYS};
    kst_register_window(win_a, "t", table);
    EXPECT_EQ(written_bindings(win_a), "# key bindings for t widgets\n"
                                       "bindkey t x kestro600\n"
                                       "bindkey t y kestro512\n");
}

TEST_F(BindingsTest, MessageBoxBindingsWritten) {
    kst_register_window(win_a, "msgbox", msgbox_bindings);
    EXPECT_EQ(written_bindings(win_a), "# key bindings for msgbox widgets\n"
                                       "bindkey msgbox ^E HELPFILE\n"
                                       "bindkey msgbox F1 HELPFILE\n"
                                       "bindkey msgbox HELP HELPFILE\n"
                                       "bindkey msgbox ^J ENTER\n"
                                       "bindkey msgbox ^M ENTER\n"
                                       "bindkey msgbox ENTER ENTER\n"
                                       "bindkey msgbox ^D LEAVE\n"
                                       "bindkey msgbox DOWN GRID_DOWN\n"
                                       "bindkey msgbox UP GRID_UP\n"
                                       "bindkey msgbox HOME PAGE_FIRST\n"
                                       "bindkey msgbox END PAGE_LAST\n"
                                       "bindkey msgbox NPAGE PAGE_NEXT\n"
                                       "bindkey msgbox PPAGE PAGE_PREV\n"
                                       "bindkey msgbox J GRID_DOWN\n"
                                       "bindkey msgbox j GRID_DOWN\n"
                                       "bindkey msgbox K GRID_UP\n"
                                       "bindkey msgbox k GRID_UP\n"
                                       "bindkey msgbox g PAGE_FIRST\n"
                                       "bindkey msgbox G PAGE_LAST\n"
                                       "bindkey msgbox F PAGE_NEXT\n"
                                       "bindkey msgbox f PAGE_NEXT\n"
                                       "bindkey msgbox B PAGE_PREV\n"
                                       "bindkey msgbox b PAGE_PREV\n"
                                       "bindkey msgbox \\s ENTER\n"
                                       "bindkey msgbox DOWN FIELD_NEXT\t# overridden by GRID_DOWN\n"
                                       "bindkey msgbox RIGHT FIELD_NEXT\n"
                                       "bindkey msgbox ^I FIELD_NEXT\n"
                                       "bindkey msgbox UP FIELD_PREV\t# overridden by GRID_UP\n"
                                       "bindkey msgbox BTAB FIELD_PREV\n"
                                       "bindkey msgbox LEFT FIELD_PREV\n");
}

TEST_F(BindingsTest, MouseRowsCarryNoOverrideNote) {
    kst_register_window(win_a, "buildlist", buildlist_bindings);
    std::string text = written_bindings(win_a);
    EXPECT_NE(text.find("bindkey buildlist MOUSE-NPAGE PAGE_NEXT\n"), std::string::npos) << text;
    EXPECT_NE(text.find("bindkey buildlist MOUSE-MOUSE-Q PAGE_NEXT\n"), std::string::npos) << text;
}

// --- registration ---

TEST_F(BindingsTest, RegistrationTrace) {
    captured_stream trace;
    kestro_state.trace_output = trace.get();
    ASSERT_TRUE(bindkey("* ^N ITEM_NEXT"));
    const key_binding first[] = {KST_CHAR_KEY('x', KSTK_OK), KST_END_KEYS};
    const key_binding second[] = {KST_CHAR_KEY('y', KSTK_CANCEL), KST_END_KEYS};
    kst_register_window(win_a, "menu", first);
    kst_register_window(win_a, "menu", second); // replaces the rows, silently
    EXPECT_EQ(trace.text(), "# kst_register_window menu\n"
                            "# key bindings for all widgets (user-defined)\n"
                            "bindkey * ^N ITEM_NEXT\n"
                            "# key bindings for menu widgets\n"
                            "bindkey menu x OK\n"
                            "# ...done kst_register_window menu\n");
    EXPECT_EQ(translate(win_a, 'y', 0).key, KSTK_CANCEL);
    EXPECT_EQ(translate(win_a, 'x', 0).key, 'x');
}

TEST_F(BindingsTest, RegistrationTraceWithoutUserBindings) {
    captured_stream trace;
    kestro_state.trace_output = trace.get();
    const key_binding table[] = {KST_CHAR_KEY('x', KSTK_OK), KST_END_KEYS};
    kst_register_window(win_b, "pause", table);
    EXPECT_EQ(trace.text(), "# kst_register_window pause\n"
                            "# key bindings for pause widgets\n"
                            "bindkey pause x OK\n"
                            "# ...done kst_register_window pause\n");
}

TEST_F(BindingsTest, WindowEntriesKeepRegistrationOrder) {
    const key_binding first[] = {KST_CHAR_KEY('x', KSTK_OK), KST_END_KEYS};
    const key_binding second[] = {KST_CHAR_KEY('x', KSTK_CANCEL), KST_END_KEYS};
    kst_register_window(win_a, "editbox", first);
    kst_register_window(win_a, "editbox2", second);
    // The window takes the first registered name; both entries take part.
    EXPECT_EQ(translate(win_a, 'x', 0).key, KSTK_OK);
    EXPECT_EQ(written_bindings(win_a), "# key bindings for editbox widgets\n"
                                       "bindkey editbox x OK\n"
                                       "# key bindings for editbox2 widgets\n"
                                       "bindkey editbox2 x CANCEL\t# overridden by OK\n");
}

// --- the built-in tables ---

bool is_named_curses_key(int code) {
    for (int j = 0; j < curses_key_name_count; ++j)
        if (curses_key_names[j].code == code && code > 256) return true;
    return false;
}

bool is_named_program_key(int code) {
    for (int j = 0; j < kestro_key_name_count; ++j)
        if (kestro_key_names[j].code == code) return true;
    return false;
}

TEST(BindingsBuiltinTables, EveryRowResolves) {
    ASSERT_EQ(kst_builtin_binding_count, 25);
    constexpr int max_rows = 64;
    std::vector<std::string> names;
    for (int t = 0; t < kst_builtin_binding_count; ++t) {
        const kst_named_bindings& entry = kst_builtin_bindings[t];
        SCOPED_TRACE(entry.name);
        names.push_back(entry.name);
        int row = 0;
        for (; row < max_rows && entry.table[row].is_function_key >= 0; ++row) {
            const key_binding& b = entry.table[row];
            SCOPED_TRACE(row);
            EXPECT_TRUE(is_named_program_key(b.kestro_key));
            if (b.is_function_key == 0) {
                EXPECT_GE(b.curses_key, 0);
                EXPECT_LE(b.curses_key, 255);
            } else {
                EXPECT_EQ(b.is_function_key, 1);
                bool function_key = b.curses_key >= KEY_F0 && b.curses_key <= KEY_F(63);
                EXPECT_TRUE(is_named_curses_key(b.curses_key) || function_key ||
                            b.curses_key >= KSTK_MOUSE_BASE);
            }
        }
        EXPECT_LT(row, max_rows) << "table not terminated";
        EXPECT_GT(row, 0);
    }
    for (const char* name : {"radiolist", "dselect", "checklist", "fselect", "editbox2"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// Tables that are one by definition, written out under their own names: the rows must read
// the same, one for one, apart from the name.
struct SameTablesCase {
    const char* name;
    const char* first;
    const char* second;
};

class BindingsSameTables : public BindingsTest, public testing::WithParamInterface<SameTablesCase> {
  protected:
    static const key_binding* table_named(const char* name) {
        for (int t = 0; t < kst_builtin_binding_count; ++t)
            if (strcmp(kst_builtin_bindings[t].name, name) == 0)
                return kst_builtin_bindings[t].table;
        return nullptr;
    }
    // The written rows with the widget's name taken out of them.
    static std::string rows_of(const char* name) {
        kst_clear_bindings();
        kst_register_window(win_a, name, table_named(name));
        std::string text = written_bindings(win_a);
        const std::string word = std::string(" ") + name;
        for (std::size_t at; (at = text.find(word)) != std::string::npos;)
            text.erase(at, word.size());
        return text;
    }
};

TEST_P(BindingsSameTables, WriteTheSameRows) {
    const SameTablesCase& c = GetParam();
    ASSERT_NE(table_named(c.first), nullptr);
    ASSERT_NE(table_named(c.second), nullptr);
    const std::string first = rows_of(c.first);
    EXPECT_GT(std::count(first.begin(), first.end(), '\n'), 10);
    EXPECT_EQ(first, rows_of(c.second));
}

INSTANTIATE_TEST_SUITE_P(
    Builtin, BindingsSameTables,
    testing::Values(SameTablesCase{"message_and_yes_no_boxes", "msgbox", "yesno"},
                    SameTablesCase{"check_list_and_tree_view", "checklist", "treeview"},
                    SameTablesCase{"check_list_and_radio_list", "checklist", "radiolist"}),
    [](const testing::TestParamInfo<SameTablesCase>& info) {
        return std::string(info.param.name);
    });

TEST(BindingsKeyNames, TablesHoldTheWholeVocabulary) {
    ASSERT_EQ(kestro_key_name_count, 36);
    ASSERT_EQ(curses_key_name_count, 92);
    EXPECT_STREQ(kestro_key_names[0].name, "OK");
    EXPECT_EQ(kestro_key_names[0].code, 513);
    EXPECT_STREQ(kestro_key_names[35].name, "LEAVE");
    EXPECT_EQ(kestro_key_names[35].code, 548);
    for (int j = 0; j < kestro_key_name_count; ++j)
        EXPECT_EQ(kestro_key_names[j].code, 513 + j);
    EXPECT_STREQ(curses_key_names[0].name, "ESC");
    EXPECT_EQ(curses_key_names[5].code, 127);
    EXPECT_EQ(curses_key_names[6].code, 258);
    EXPECT_STREQ(curses_key_names[91].name, "UNDO");
    EXPECT_EQ(curses_key_names[91].code, 408);
}

// The list lives until the program exits: destroying a very long one (a configuration file with
// many bindkey lines) must not recurse once per entry and overflow the stack.
[[noreturn]] void exit_with_long_binding_list() {
    // A small stack, so that the outcome does not depend on the machine's limit.
    rlimit limit{};
    getrlimit(RLIMIT_STACK, &limit);
    limit.rlim_cur = 96 * 1024;
    setrlimit(RLIMIT_STACK, &limit);
    static const key_binding table[] = {KST_CHAR_KEY('x', KSTK_OK), KST_END_KEYS};
    static char windows[4000];
    kst_clear_bindings();
    for (char& w : windows)
        kst_register_window(reinterpret_cast<WINDOW*>(&w), "t", table);
    exit(0);
}

TEST(BindingsDeathTest, LongListIsDestroyedAtExit) {
    EXPECT_EXIT(exit_with_long_binding_list(), testing::ExitedWithCode(0), "");
}

} // namespace
