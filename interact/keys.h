// The interaction framework: key codes and binding tables, the configuration file and the colour
// table, and later the input loop, buttons, editing and mouse support.
#pragma once

#include <cstdio>
#include <curses.h>

// The key space: -1 no key, 0..255 characters, 256..511 curses codes, then the program's own.
enum : int {
    KSTK_MIN = 512,
    KSTK_OK,           // 513
    KSTK_CANCEL,
    KSTK_EXTRA,
    KSTK_HELP,
    KSTK_ESC,
    KSTK_PAGE_FIRST,
    KSTK_PAGE_LAST,
    KSTK_PAGE_NEXT,
    KSTK_PAGE_PREV,
    KSTK_ITEM_FIRST,
    KSTK_ITEM_LAST,
    KSTK_ITEM_NEXT,
    KSTK_ITEM_PREV,
    KSTK_FIELD_FIRST,
    KSTK_FIELD_LAST,
    KSTK_FIELD_NEXT,
    KSTK_FIELD_PREV,
    KSTK_FORM_FIRST,
    KSTK_FORM_LAST,
    KSTK_FORM_NEXT,
    KSTK_FORM_PREV,
    KSTK_GRID_UP,
    KSTK_GRID_DOWN,
    KSTK_GRID_LEFT,
    KSTK_GRID_RIGHT,
    KSTK_DELETE_LEFT,
    KSTK_DELETE_RIGHT,
    KSTK_DELETE_ALL,
    KSTK_ENTER,
    KSTK_BEGIN,
    KSTK_FINAL,
    KSTK_SELECT,
    KSTK_HELPFILE,
    KSTK_TRACE,
    KSTK_TOGGLE,
    KSTK_LEAVE,        // 548
    KSTK_MOUSE_BASE = 768,
};
static_assert(KSTK_LEAVE == 548, "program key codes end at 548");

#define KSTK_MOUSE(n) (KSTK_MOUSE_BASE + (n))

// One row of a binding table; a negative is_function_key ends the table.
struct key_binding {
    int is_function_key;
    int curses_key;
    int kestro_key;
};

// A key name and its value, for the bindkey vocabulary in both directions.
struct kst_key_name {
    const char* name;
    int code;
};

// --- bindings.cpp: binding tables, lookup and the written form ---
extern const kst_key_name kestro_key_names[]; // 36 rows, OK .. LEAVE
extern const int kestro_key_name_count;
extern const kst_key_name curses_key_names[]; // 92 rows, ESC .. UNDO
extern const int curses_key_name_count;
int kst_apply_erase_kill(int curses_key);
void kst_register_window(WINDOW* win, const char* name, const key_binding* table);
void kst_bind_button_hotkeys(WINDOW* win, const char* name, const char** labels);
void kst_forget_window(WINDOW* win);
int kst_translate_key(WINDOW* win, int key, int* fkey);
bool kst_result_key(int kestro_key, int fkey, int* result);
bool kst_button_key(int code, int* button, int* kestro_key, int* fkey);
bool kst_button_key_no_cancel(int code, int* button, int* kestro_key, int* fkey);
bool kst_add_user_binding(char* text);
void kst_write_bindings(FILE* out, WINDOW* win);
void kst_write_user_bindings(FILE* out);
// Empties the binding list, so that each unit test starts from a clean process state.
void kst_clear_bindings();
// Fixes the terminal's erase and kill characters for the erase/kill mapping, so that tests can
// stand in for a terminal; kst_reset_erase_kill asks the terminal again.
void kst_set_erase_kill(int erase, int kill);
void kst_reset_erase_kill();

// Rows of a binding table: a plain character, a curses (or mouse) key, and the end mark.
#define KST_CTRL(c) ((c) & 0x1f)
#define KST_CHAR_KEY(c, code) {0, (c), (code)}
#define KST_FUNC_KEY(k, code) {1, (k), (code)}
#define KST_END_KEYS {-1, 0, 0}

// Row groups that many tables share.
#define KST_HELP_KEYS                                                                           \
    KST_CHAR_KEY(KST_CTRL('E'), KSTK_HELPFILE), KST_FUNC_KEY(KEY_F(1), KSTK_HELPFILE),          \
        KST_FUNC_KEY(KEY_HELP, KSTK_HELPFILE)
#define KST_ENTER_KEYS                                                                          \
    KST_CHAR_KEY(KST_CTRL('J'), KSTK_ENTER), KST_CHAR_KEY(KST_CTRL('M'), KSTK_ENTER),           \
        KST_FUNC_KEY(KEY_ENTER, KSTK_ENTER), KST_CHAR_KEY(KST_CTRL('D'), KSTK_LEAVE)
#define KST_EDIT_KEYS                                                                           \
    KST_FUNC_KEY(KEY_HOME, KSTK_BEGIN), KST_CHAR_KEY(KST_CTRL('U'), KSTK_DELETE_ALL),           \
        KST_CHAR_KEY(KST_CTRL('H'), KSTK_DELETE_LEFT),                                          \
        KST_FUNC_KEY(KEY_BACKSPACE, KSTK_DELETE_LEFT), KST_CHAR_KEY(127, KSTK_DELETE_RIGHT),   \
        KST_FUNC_KEY(KEY_DC, KSTK_DELETE_RIGHT), KST_FUNC_KEY(KEY_END, KSTK_FINAL),             \
        KST_FUNC_KEY(KEY_LEFT, KSTK_GRID_LEFT), KST_FUNC_KEY(KEY_RIGHT, KSTK_GRID_RIGHT)

// True when a table's last row is the end mark; each widget file checks its tables with it.
template <std::size_t N> constexpr bool kst_bindings_terminated(const key_binding (&table)[N]) {
    return table[N - 1].is_function_key < 0;
}

// --- colors.cpp: the colour table ---
// To add a colour: a value here, a row in the table in colors.cpp, and the count below.
enum kst_color_index : int {
    screen_color, shadow_color, kestro_color, title_color, border_color, button_active_color,
    button_inactive_color, button_key_active_color, button_key_inactive_color,
    button_label_active_color, button_label_inactive_color, inputbox_color, inputbox_border_color,
    searchbox_color, searchbox_title_color, searchbox_border_color, position_indicator_color,
    menubox_color, menubox_border_color, item_color, item_selected_color, tag_color,
    tag_selected_color, tag_key_color, tag_key_selected_color, check_color, check_selected_color,
    uarrow_color, darrow_color, itemhelp_color, form_active_text_color, form_text_color,
    form_item_readonly_color, gauge_color, border2_color, inputbox_border2_color,
    searchbox_border2_color, menubox_border2_color,
    KST_COLOR_COUNT
};
static_assert(KST_COLOR_COUNT == 38, "the colour table has 38 entries");

struct kst_color_entry {
    const char* name;
    const char* comment;
    chtype attr;   // monochrome default until colours are set up
    int fg;
    int bg;
    int hilite;    // 1 on, 0 off, -1 given as neither (counts as on)
    int ul;
    int rv;
};
extern kst_color_entry kst_colors[KST_COLOR_COUNT];
#define kst_attr(index) (kst_colors[(index)].attr)

// --- rc.cpp: the run-time configuration file ---
int kst_parse_rc();
void kst_create_rc(const char* path);

// --- input.cpp: the input loop (only the terminal-size query exists so far) ---
int kst_tty_size(int fd, int* rows, int* cols);

// --- edit.cpp: text measuring (line editing comes later) ---
// Display column where each character of the text starts; entry strlen(text) is the text's width
// and the entry after it is -1. The array stays valid until the same text is measured again.
const int* kst_char_columns(const char* text);
int kst_text_columns(const char* text);
// Forgets the measurement of a text when purge_text_cache is set.
void kst_drop_string_cache(const char* text);
