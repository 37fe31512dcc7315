// The screen core: the curses session, text layout and sizing, the result buffer and the trace.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <curses.h>

// --- session.cpp: starting and ending curses on the right terminal ---
void init_kestro(FILE* input, FILE* output);
void kst_end_session();
int kst_open_terminal(char** path, int mode); // mode: O_RDONLY or O_WRONLY; descriptor or < 0
void kst_setup_colors();
chtype kst_color_pair(int foreground, int background);
void kst_fill_area(WINDOW* win, int rows, int cols, chtype attr);
void kst_clear_screen();
void kst_drop_alternate_screen(FILE* stream);
chtype kst_line_char(chtype ch);
// Curses on the standard terminal without the rest of the session set-up (the lone --clear and
// --print-maxsize forms).
void kst_start_plain_curses();
// The screen size used by sizing: curses' counts, or screen_height/screen_width before curses runs.
int kst_screen_lines();
int kst_screen_cols();

// --- window.cpp: windows, boxes and the window list (only the back title so far) ---
void kst_draw_backtitle();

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
void kst_report_box_size(int height, int width);
void kst_check_box_fits(int height, int width);
void kst_write_padded(WINDOW* win, const char* text, int width);

// --- result.cpp: the result buffer and shell quoting ---
char* kst_set_result(const char* text);
char* kst_add_result(const char* text);
char* kst_add_quoted_text(const char* text);
char* kst_add_result_item(const char* text);
bool kst_result_started();
void kst_add_item_separator();
void kst_note_output();

// --- trace.cpp: the trace log ---
void kst_trace_file(const char* path);
void kst_trace_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void kst_trace_vprintf(const char* fmt, va_list ap);
void kst_trace_string(const char* name, const char* text);
void kst_trace_number(const char* name, int value);
void kst_trace_screen(WINDOW* win);
void kst_trace_key(int key, int fkey);
