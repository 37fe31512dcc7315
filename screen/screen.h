// The screen core: the curses session, text layout and sizing, the result buffer and the trace.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <curses.h>

// --- session.cpp: starting and ending curses on the right terminal ---
void init_kestro(FILE* input, FILE* output);
void kst_end_session();
// 25 ms unless ESCDELAY in the environment says otherwise (curses reads it when it starts).
void kst_set_escape_delay();
// The bytes and modes that give the terminal back to the shell, prepared while curses runs; the
// second is safe to call from a signal handler.
void kst_prepare_terminal_restore();
void kst_restore_terminal_from_signal();
// Drawing after the session has ended (a background box after a fatal error) brings curses back
// by itself; this ends it again.
void kst_end_resumed_curses();
int kst_open_terminal(char** path, int mode); // mode: O_RDONLY or O_WRONLY; descriptor or < 0
void kst_setup_colors();
chtype kst_color_pair(int foreground, int background);
void kst_fill_area(WINDOW* win, int rows, int cols, chtype attr);
void kst_clear_screen();
// The caller has sent curses' output so far to the terminal (keypad on, or a refresh).
void kst_drop_alternate_screen(FILE* stream);
chtype kst_line_char(chtype ch);
// Whether updating the terminal would change what it shows: changed lines or a clearing waiting.
// (Deleting a window makes curses compare every line once more, which alone changes nothing.)
bool kst_screen_changes_pending();
// Curses on the standard terminal without the rest of the session set-up (the lone --clear and
// --print-maxsize forms).
void kst_start_plain_curses();
// The screen size used by sizing: curses' counts, or screen_height/screen_width before curses runs.
int kst_screen_lines();
int kst_screen_cols();

// --- window.cpp: windows, boxes and the window list ---
// An entry of the window list: a box window, the window its shadow falls on (set only when
// shadows were on at creation) and the key wait the input loop last armed for it.
struct kst_window_node {
    kst_window_node* next; // the next older entry
    WINDOW* window;
    WINDOW* shadow_parent;
    int key_wait; // milliseconds, -1 = wait for ever
};
// An entry of the sub-window list.
struct kst_subwindow_node {
    kst_subwindow_node* next;
    WINDOW* parent;
    WINDOW* window;
    int key_wait;
};
// What kst_find_window found: one of the two entries, or neither.
struct kst_window_entry {
    kst_window_node* window;
    kst_subwindow_node* subwindow;
    explicit operator bool() const { return window != nullptr || subwindow != nullptr; }
};
WINDOW* kst_create_window_over(WINDOW* shadow_parent, int rows, int cols, int top, int left);
WINDOW* kst_create_window(int rows, int cols, int top, int left);
// top and left are screen coordinates; failure ends the program.
WINDOW* kst_create_subwindow(WINDOW* parent, int rows, int cols, int top, int left);
// top and left are relative to the parent; nullptr when curses cannot make it.
WINDOW* kst_create_derived_window(WINDOW* parent, int rows, int cols, int top, int left);
// Does nothing under --keep-window; sub-windows go with their parent.
void kst_delete_window(WINDOW* win);
kst_window_entry kst_find_window(WINDOW* win);
WINDOW* kst_parent_window(WINDOW* subwindow);
void kst_sync_cursor(WINDOW* parent, WINDOW* subwindow);
void kst_draw_shadow(kst_window_node* entry);
void kst_draw_box(WINDOW* win, int top, int left, int rows, int cols, chtype box_attr,
                  chtype border_attr);
void kst_draw_box2(WINDOW* win, int top, int left, int rows, int cols, chtype box_attr,
                   chtype border_attr, chtype border2_attr);
void kst_draw_box_title(WINDOW* win, const char* title);
void kst_draw_button_separator(WINDOW* win, chtype border_attr, chtype border2_attr,
                               chtype fill_attr);
void kst_draw_backtitle();
int kst_box_left(int width);
int kst_box_top(int height);
void kst_catch_resize(WINDOW* win);
void kst_prepare_redraw(WINDOW* win);

// --- layout.cpp: tidying, wrapping, auto-sizing and the size reports ---
void kst_tidy_text(char* text);
void kst_tabs_to_blanks(char* text);
int kst_escaped_width(const char* text);
void kst_write_escaped(WINDOW* win, const char* text, int limit, chtype* attr);
const char* kst_wrap_one_line(WINDOW* win, chtype* attr, const char* text, int left, int limit,
                              int* end_col);
void kst_layout_text(WINDOW* win, const char* text, int height, int width, int* rows, int* cols);
void kst_draw_text(WINDOW* win, const char* text, int height, int width);
void kst_auto_size(const char* title, const char* prompt, int* height, int* width, int extra_lines,
                   int min_width);
void kst_auto_sizefile(const char* title, const char* file, int* height, int* width,
                       int extra_lines, int min_width);
// Opens a file for reading without waiting for a writer (the open of a named pipe that has none
// would block with the screen taken); with reads_wait, reads then wait as usual. -1 on failure.
int kst_open_no_wait(const char* path, bool reads_wait);
void kst_report_box_size(int height, int width);
void kst_check_box_fits(int height, int width);
void kst_write_padded(WINDOW* win, const char* text, int width);
// Writes a text exactly as it is (a file name), within limit columns: control characters in their
// printable form, newlines and colour escapes included, and a tab as blanks to its stop.
void kst_write_literal(WINDOW* win, const char* text, int limit);

// --- result.cpp: the result buffer and shell quoting ---
char* kst_set_result(const char* text);
char* kst_add_result(const char* text);
char* kst_add_quoted_text(const char* text);
char* kst_add_result_item(const char* text);
bool kst_result_started();
void kst_add_item_separator();
void kst_note_output();
// A widget that edits its text in place in the result buffer makes room for one more character
// and the terminator before each edit, so that the buffer grows with the text and a --max-input
// as large as an int costs nothing up front. Returns the buffer, which may have moved.
char* kst_room_for_one_more_character();

// --- trace.cpp: the trace log ---
void kst_trace_file(const char* path);
void kst_trace_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void kst_trace_vprintf(const char* fmt, va_list ap);
void kst_trace_string(const char* name, const char* text);
void kst_trace_number(const char* name, int value);
void kst_trace_screen(WINDOW* win);
void kst_trace_key(int key, int fkey);
// A password must not reach the trace file, which is often kept or passed around. While keys are
// hidden, a typed character is traced as "chr * (ch=*, fkey=0)" (program keys, function keys and
// read errors keep their lines); a hidden result is traced as "# input_result: (hidden)".
inline constexpr const char* KST_TRACE_HIDDEN = "(hidden)";
void kst_trace_hide_keys(bool hide);
bool kst_trace_keys_hidden();
void kst_trace_hide_result(bool hide);
void kst_trace_result(const char* text);
// Hides typed characters from the key trace for as long as it lives, whatever way the scope is
// left; an enclosing hidden scope stays hidden.
class kst_trace_key_guard {
  public:
    explicit kst_trace_key_guard(bool hide) : previous_(kst_trace_keys_hidden()) {
        kst_trace_hide_keys(hide || previous_);
    }
    ~kst_trace_key_guard() { kst_trace_hide_keys(previous_); }
    kst_trace_key_guard(const kst_trace_key_guard&) = delete;
    kst_trace_key_guard& operator=(const kst_trace_key_guard&) = delete;

  private:
    bool previous_;
};
