// The interaction framework: key codes and binding tables, the configuration file and the colour
// table, and later the input loop, buttons, editing and mouse support.
#pragma once

#include <cstdio>
#include <forward_list>
#include <curses.h>
#include <vector>

#include "interact/text.h"

// The key space: -1 no key, 0..255 characters, 256..511 curses codes, then the program's own.
enum : int {
    KSTK_MIN = 512,
    KSTK_OK, // 513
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
    KSTK_LEAVE, // 548
    KSTK_MOUSE_BASE = 768,
};
static_assert(KSTK_LEAVE == 548, "program key codes end at 548");

#define KSTK_MOUSE(n) (KSTK_MOUSE_BASE + (n))

// The Escape character, as a plain key (fkey 0) before any binding maps it.
constexpr int KST_ESCAPE_CHAR = 27;

// The mouse-region code space: what the code of a region stands for. A click on a region comes
// back as KSTK_MOUSE(code), and on row r of a list region as KSTK_MOUSE(code) + r.
// 0 .. KST_REGION_LAST_BUTTON: the button of a button row with that index; the codes no button
// row reaches serve other single regions (the input box's field frame).
constexpr int KST_REGION_FIELD = 105;
constexpr int KST_REGION_LAST_BUTTON = 256;
// Above the buttons and below the list: a scroll arrow, by the curses key it carries, which the
// widget's bindings turn into a paging key.
constexpr int KST_REGION_SCROLL_UP = KEY_PPAGE;
constexpr int KST_REGION_SCROLL_DOWN = KEY_NPAGE;
// A list: one code per row of its page, from this one on (the curses key maximum).
constexpr int KST_REGION_LIST = 511;
// The build list makes its right-hand list's scroll arrows under this code offset, so that they
// are told from the left list's, and both lists' rows from the list code under it.
constexpr int KST_REGION_RIGHT_OFFSET = 511;
constexpr int KST_REGION_TWO_LISTS = KST_REGION_LIST + KST_REGION_RIGHT_OFFSET;
static_assert(KST_REGION_SCROLL_UP > KST_REGION_LAST_BUTTON &&
              KST_REGION_SCROLL_UP < KST_REGION_LIST);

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
#define KST_CTRL(c) ((c)&0x1f)
#define KST_CHAR_KEY(c, code)                                                                      \
    { 0, (c), (code) }
#define KST_FUNC_KEY(k, code)                                                                      \
    { 1, (k), (code) }
#define KST_END_KEYS                                                                               \
    { -1, 0, 0 }

// Row groups that many tables share.
#define KST_HELP_KEYS                                                                              \
    KST_CHAR_KEY(KST_CTRL('E'), KSTK_HELPFILE), KST_FUNC_KEY(KEY_F(1), KSTK_HELPFILE),             \
        KST_FUNC_KEY(KEY_HELP, KSTK_HELPFILE)
#define KST_ENTER_KEYS                                                                             \
    KST_CHAR_KEY(KST_CTRL('J'), KSTK_ENTER), KST_CHAR_KEY(KST_CTRL('M'), KSTK_ENTER),              \
        KST_FUNC_KEY(KEY_ENTER, KSTK_ENTER), KST_CHAR_KEY(KST_CTRL('D'), KSTK_LEAVE)
#define KST_EDIT_KEYS                                                                              \
    KST_FUNC_KEY(KEY_HOME, KSTK_BEGIN), KST_CHAR_KEY(KST_CTRL('U'), KSTK_DELETE_ALL),              \
        KST_CHAR_KEY(KST_CTRL('H'), KSTK_DELETE_LEFT),                                             \
        KST_FUNC_KEY(KEY_BACKSPACE, KSTK_DELETE_LEFT), KST_CHAR_KEY(127, KSTK_DELETE_RIGHT),       \
        KST_FUNC_KEY(KEY_DC, KSTK_DELETE_RIGHT), KST_FUNC_KEY(KEY_END, KSTK_FINAL),                \
        KST_FUNC_KEY(KEY_LEFT, KSTK_GRID_LEFT), KST_FUNC_KEY(KEY_RIGHT, KSTK_GRID_RIGHT)

// The list tables' rows: Tab and the arrows across between the list and the buttons, the keys to
// the first and last item, and the steps to the next and previous item.
#define KST_FIELD_STEP_KEYS                                                                        \
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT), KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),        \
        KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV), KST_FUNC_KEY(KEY_LEFT, KSTK_FIELD_PREV)
#define KST_ITEM_END_KEYS                                                                          \
    KST_FUNC_KEY(KEY_HOME, KSTK_ITEM_FIRST), KST_FUNC_KEY(KEY_END, KSTK_ITEM_LAST),                \
        KST_FUNC_KEY(KEY_LL, KSTK_ITEM_LAST)
#define KST_ITEM_STEP_KEYS                                                                         \
    KST_CHAR_KEY('+', KSTK_ITEM_NEXT), KST_FUNC_KEY(KEY_DOWN, KSTK_ITEM_NEXT),                     \
        KST_CHAR_KEY(KST_CTRL('N'), KSTK_ITEM_NEXT), KST_CHAR_KEY('-', KSTK_ITEM_PREV),            \
        KST_FUNC_KEY(KEY_UP, KSTK_ITEM_PREV), KST_CHAR_KEY(KST_CTRL('P'), KSTK_ITEM_PREV)
// The whole table of a list with markers (the check and radio lists and the tree view): they
// answer the same keys by definition, so their tables are one.
#define KST_MARKED_LIST_KEYS                                                                       \
    KST_HELP_KEYS, KST_ENTER_KEYS, KST_FIELD_STEP_KEYS, KST_ITEM_END_KEYS, KST_ITEM_STEP_KEYS,     \
        KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),                                                   \
        KST_FUNC_KEY(KSTK_MOUSE(KST_REGION_SCROLL_DOWN), KSTK_PAGE_NEXT),                          \
        KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),                                                   \
        KST_FUNC_KEY(KSTK_MOUSE(KST_REGION_SCROLL_UP), KSTK_PAGE_PREV),                            \
        KST_CHAR_KEY(' ', KSTK_TOGGLE)

// True when a table's last row is the end mark; each widget file checks its tables with it.
template <std::size_t N> constexpr bool kst_bindings_terminated(const key_binding (&table)[N]) {
    return table[N - 1].is_function_key < 0;
}

// --- colors.cpp: the colour table ---
// To add a colour: a value here, a row in the table in colors.cpp, and the count below.
enum kst_color_index : int {
    screen_color,
    shadow_color,
    kestro_color,
    title_color,
    border_color,
    button_active_color,
    button_inactive_color,
    button_key_active_color,
    button_key_inactive_color,
    button_label_active_color,
    button_label_inactive_color,
    inputbox_color,
    inputbox_border_color,
    searchbox_color,
    searchbox_title_color,
    searchbox_border_color,
    position_indicator_color,
    menubox_color,
    menubox_border_color,
    item_color,
    item_selected_color,
    tag_color,
    tag_selected_color,
    tag_key_color,
    tag_key_selected_color,
    check_color,
    check_selected_color,
    uarrow_color,
    darrow_color,
    itemhelp_color,
    form_active_text_color,
    form_text_color,
    form_item_readonly_color,
    gauge_color,
    border2_color,
    inputbox_border2_color,
    searchbox_border2_color,
    menubox_border2_color,
    KST_COLOR_COUNT
};
static_assert(KST_COLOR_COUNT == 38, "the colour table has 38 entries");

struct kst_color_entry {
    const char* name;
    const char* comment;
    chtype attr; // monochrome default until colours are set up
    int fg;
    int bg;
    int hilite; // 1 on, 0 off, -1 given as neither (counts as on)
    int ul;
    int rv;
};
extern kst_color_entry kst_colors[KST_COLOR_COUNT];
#define kst_attr(index) (kst_colors[(index)].attr)

// --- rc.cpp: the run-time configuration file ---
int kst_parse_rc();
void kst_create_rc(const char* path);

// --- input.cpp: the input loop, background callbacks, the last key and the help file ---
// One polled input source. Owners (gauges, tail boxes) put it first in a record of their own,
// allocate the whole record with kst_alloc_callback and hand it over; only kst_detach_callback
// frees it, after on_free has released what the owner's part holds (the memory is released with
// free(), so members with destructors must be destroyed by on_free).
struct input_callback {
    input_callback* next;
    FILE* input; // polled for readability; may be nullptr
    WINDOW* window;
    bool keep_in_background; // keep servicing it in a background process at the end
    bool bg_task;            // runs behind other widgets (read by the owners' drawing)
    // Keys typed while it has the focus, and -1 in the background process; false: finished.
    bool (*on_key)(input_callback* cb, int key, int fkey, int* result);
    bool keep_window;            // leave the window in place when the record goes
    input_callback** owner_slot; // cleared when the record goes; may be nullptr
    void (*on_free)(input_callback* cb);
    bool (*on_input)(input_callback* cb); // input is readable; true: it changed the screen
    bool input_ready;
};
// A zero-filled record of the given size (the owner's record with input_callback first).
input_callback* kst_alloc_callback(std::size_t size);
int kst_getc(WINDOW* win, int* fkey);
// For a wait outside kst_getc that stands in for a key read (the wait for room after a resize):
// whether the --timeout of the last key wait has run out since kst_getc armed it. When it has,
// it is reported as kst_getc reports it, and with KESTRO_TIMEOUT set the program ends there.
bool kst_timeout_ran_out();
// What such a wait throws then: the run that called the widget ends it as after ESC, which
// takes the widget's state with it.
struct kst_timed_out {};
int kst_arm_timeout(WINDOW* win, bool have_inputs);
void kst_attach_callback(input_callback* cb);
void kst_attach_callback_owned(input_callback** owner_slot, void (*on_free)(input_callback* cb));
void kst_detach_callback(input_callback* cb);
int kst_poll_inputs();
bool kst_service_callbacks(int key, int fkey, int* result);
// leave_code: the result the calling process leaves with when the boxes are detached (OK after a
// run, the failure's code after a fatal error).
void kst_continue_in_background(int* result, int leave_code);
void kst_refresh_window(WINDOW* win);
int kst_last_key();
void kst_forget_last_key();
void kst_add_last_key(int mode);
int kst_show_helpfile(const char* title, const char* path, int height, int width);
int kst_tty_size(int fd, int* rows, int* cols);

// --- edit.cpp: text measuring through the string caches, and one-line field editing ---
// Byte index where each character of the text starts (entries 0 .. strlen(text)).
const int* kst_char_indices(const char* text);
// Display column where each character of the text starts; entry strlen(text) is the text's width.
// Freshly computed, the entry after it is -1; a text shortened in place reuses its longer array,
// so only entries 0 .. strlen(text) can be relied on. The array stays valid until the same text
// is measured again with other contents, its entries are dropped, or the cache has made room for
// dozens of other texts since it was last asked for (it keeps what the screen shows).
const int* kst_char_columns(const char* text);
// The text's width, counted without keeping anything.
int kst_text_columns(const char* text);
// The widest of count texts (none counts 0) whose pointers stand stride bytes apart, as one field
// of an array of records does.
int kst_widest_text(const char* const* first_text, std::size_t stride, int count);
// The same for two fields side by side (the pointers at first[0] and first[1] of each record),
// in one walk: the widest of each in widest[0] and widest[1].
void kst_widest_text_pair(const char* const* first, std::size_t stride, int count, int widest[2]);
// Width of one byte other than a tab (a tab's width depends on where it stands).
int kst_byte_columns(unsigned char ch);
// Forgets the measurements of a text when purge_text_cache is set.
void kst_drop_string_cache(const char* text);
// Forgets every measurement, whatever purge_text_cache says, so that tests start clean.
void kst_clear_string_caches();
// How many measurements the caches hold.
int kst_string_cache_count();
// For a field of width columns: the column of the cursor (a byte offset) within the field and the
// first character shown. Either out pointer may be null.
void kst_field_offset(const char* text, int cursor, int width, int* cursor_column,
                      int* first_visible);
// The largest k such that characters 0 .. k of the text end within limit columns counted from the
// start of character start.
int kst_fit_characters(const char* text, int limit, int start);
// Applies one key to text (with room for kst_input_limit(-1) characters and the terminator) and
// its cursor. Returns 1 when the key belonged to the field, 0 when the caller must act on it;
// the key 0 returns redraw.
int kst_edit_line(char* text, int* cursor, int key, int fkey, bool redraw);
void kst_draw_field(WINDOW* win, const char* text, int cursor, chtype attr, int row, int x,
                    int width, bool hidden, bool force);
// The limit for a text of requested length: requested when it is positive and within max_input
// (2048 when max_input is not set), else that maximum.
int kst_input_limit(int requested);

// --- scroll.cpp: scroll arrows, position percentage, scroll bar and the --hline text ---
void kst_draw_hline_text(WINDOW* win, bool room_for_percent);
void kst_draw_scroll_arrows_in(WINDOW* win, bool more_above, bool more_below, int x, int top,
                               int bottom, chtype top_attr, chtype bottom_attr);
void kst_draw_scroll_arrows(WINDOW* win, bool more_above, bool more_below, int x, int top,
                            int bottom);
// last is one past the last row shown; left/right/top/bottom are window coordinates.
void kst_draw_scroll_indicators(WINDOW* win, int first, int current, int last, int total, int left,
                                int right, int top, int bottom, chtype top_attr,
                                chtype bottom_attr);
chtype kst_merge_colors(chtype a, chtype b);

// --- mouse.cpp: mouse regions and the mouse-aware key readers ---
// One clickable rectangle in screen coordinates, right and bottom edges exclusive. An ordinary
// region has mode -1 and keeps its code plus the code offset; a big region (a list or a grid)
// keeps -768 - code plus the offset and turns the clicked row or cell into a key of its own.
struct mouse_region {
    int x0, y0;
    int x1, y1;
    int code;
    int mode;  // -1 ordinary; 1 one code per row; 2 one per cell in a row; else a grid
    int step;  // cell width (at least 1); 0 for an ordinary region
    int cells; // given by the caller, kept only
};
void kst_mouse_origin(int column, int row);
void kst_mouse_code_offset(int offset);
mouse_region* kst_mouse_mkregion(int y, int x, int height, int width, int code);
mouse_region* kst_mouse_mkgrid(int y, int x, int height, int width, int code, int cells, int step,
                               int mode);
void kst_mouse_clear();
// A widget's regions, origin and code offset, put aside while another widget (the help viewer)
// runs over it; saving leaves no regions behind, restoring replaces whatever is there.
struct kst_mouse_saved {
    std::forward_list<mouse_region> regions;
    int column = 0, row = 0, offset = 0;
};
kst_mouse_saved kst_mouse_save();
void kst_mouse_restore(kst_mouse_saved&& saved);
// What a key from the mouse-aware readers stands for: nothing of the mouse's (an ordinary key),
// a button by its index, a scroll arrow by the curses key it carries, or a row of a list's page.
enum class kst_click_kind { none, button, scroll, row };
struct kst_click {
    kst_click_kind kind = kst_click_kind::none;
    int value = 0;      // the button index, the scroll arrow's curses key, or the row
    bool right = false; // two lists: the arrow is the right-hand list's
    int code = -1;      // the region's code as the click delivered it, offset included
};
// Decodes a key in the region code space; with two_lists, as the build list lays it out (rows
// from KST_REGION_TWO_LISTS, the right list's arrows under KST_REGION_RIGHT_OFFSET).
kst_click kst_decode_click(int key, bool two_lists = false);
// The key a click at a screen position stands for (768 and more), or -1 outside every region.
int kst_mouse_key_at(int row, int column);
int kst_mouse_region_count();
int kst_getc_mouse(WINDOW* win, int* fkey);
int kst_getc_mouse_once(WINDOW* win, int* fkey);
// Replaces the key source under the readers (kst_getc unless set); nullptr restores it.
void kst_set_mouse_key_source(int (*source)(WINDOW* win, int* fkey));

// --- buttons.cpp: button rows, their codes, hot keys, layout and drawing ---
// Label lists are NULL-terminated and rebuilt in static arrays on each call: a widget that needs
// two lists at once must not ask for the same kind twice.
// The rows are kept in shared storage that the next call for the same row fills again, so a
// widget run inside another (the help viewer) saves them first and puts them back after.
constexpr int KST_MAX_BUTTON_ROW = 5; // the longest row (four buttons) and its end mark
struct kst_label_rows {
    const char* ok_cancel[KST_MAX_BUTTON_ROW];
    const char* ok_only[KST_MAX_BUTTON_ROW];
    const char* exit[KST_MAX_BUTTON_ROW];
    const char* yes_no[KST_MAX_BUTTON_ROW];
};
kst_label_rows kst_save_label_rows();
void kst_restore_label_rows(const kst_label_rows& saved);
const char** kst_labels_ok_cancel();
const char** kst_labels_ok_only();
const char** kst_labels_exit();
const char** kst_labels_yes_no();
int kst_ok_buttoncode(int button);
int kst_ok_buttoncode_no_cancel(int button);
int kst_yes_no_code(int button);
int kst_default_button();
int kst_button_index_after(int current, int wrap);
int kst_button_index_before(int current, int lowest);
int kst_focus_after(const char** labels, int current);
int kst_focus_before(const char** labels, int current);
int kst_count_buttons(const char** labels);
// One hot-key character per label, 0 where a label has none.
std::vector<int> kst_button_hotkeys(const char** labels);
int kst_first_capital(const char* text);
int kst_match_button_hotkey(int key, const char** labels);
// Width of each label cell; *total (when given) receives the row's length: count x cell width
// across, the count of rows down.
int kst_button_cell_width(const char** labels, bool vertical, int* total);
struct kst_button_layout {
    int margin; // columns before the first button
    int gap;    // columns between two buttons
    int step;   // from one button's start to the next
    bool fits;
};
kst_button_layout kst_button_spacing(int count, int cell_width, int available);
void kst_widen_for_buttons(const char** labels, int* width);
void kst_draw_buttons(WINDOW* win, int y, int x, const char** labels, int selected, bool vertical,
                      int limit);

// --- columns.cpp: column alignment of list item texts ---
// The rows are count text pointers, the first at first_text and each next one stride bytes
// further (the text field of consecutive list-item records). With kestro_vars.column_separator
// set, every row is replaced by a heap copy whose cells line up in columns; the copies belong to
// the caller until kst_free_aligned_columns, called with the same arguments, releases them.
// Without a separator both do nothing.
void kst_align_columns(const char** first_text, std::size_t stride, int count);
void kst_free_aligned_columns(const char** first_text, std::size_t stride, int count);

// Aligns the rows for the guard's lifetime, so that every way out of a list widget releases the
// copies. It frees only what it aligned, even if the separator changes meanwhile.
class kst_aligned_columns {
  public:
    kst_aligned_columns(const char** first_text, std::size_t stride, int count);
    ~kst_aligned_columns();
    kst_aligned_columns(const kst_aligned_columns&) = delete;
    kst_aligned_columns& operator=(const kst_aligned_columns&) = delete;

  private:
    const char** first_text_;
    std::size_t stride_;
    int count_;
    bool aligned_;
};
