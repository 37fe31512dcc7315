// The widgets' run functions, called by the widget table's adapters, and the key-binding tables
// each widget registers. Each widget's table lives at the top of that widget's own source file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "cli/kestro.h"
#include "interact/keys.h"

// Kinds of the list family that share one run function.
enum { KST_CHECKLIST_KIND = 1, KST_RADIOLIST_KIND = 2 };

// --- run functions (title first; items point into the argument array) ---
int kestro_yesno(const char* title, const char* prompt, int height, int width);
int kestro_msgbox(const char* title, const char* prompt, int height, int width, int pauseopt);
int kestro_textbox(const char* title, const char* file, int height, int width);
int kestro_editbox(const char* title, const char* file, int height, int width);
int kestro_tailbox(const char* title, const char* file, int height, int width, int bg_task);
int kestro_fselect(const char* title, const char* path, int height, int width);
int kestro_dselect(const char* title, const char* path, int height, int width);
int kestro_inputbox(const char* title, const char* prompt, int height, int width, const char* init,
                    int password);
int kestro_pause(const char* title, const char* prompt, int height, int width, int seconds);
int kestro_gauge(const char* title, const char* prompt, int height, int width, int percent);
int kestro_mixedgauge(const char* title, const char* prompt, int height, int width, int percent,
                      int item_count, char** items);
int kestro_menu(const char* title, const char* prompt, int height, int width, int menu_height,
                int item_count, char** items);
int kestro_checklist(const char* title, const char* prompt, int height, int width, int list_height,
                     int item_count, char** items, int kind);
int kestro_buildlist(const char* title, const char* prompt, int height, int width, int list_height,
                     int item_count, char** items, int reorder);
int kestro_treeview(const char* title, const char* prompt, int height, int width, int list_height,
                    int item_count, char** items, int flag);
int kestro_form(const char* title, const char* prompt, int height, int width, int form_height,
                int item_count, char** items);
int kestro_mixedform(const char* title, const char* prompt, int height, int width, int form_height,
                     int item_count, char** items);
int kestro_calendar(const char* title, const char* prompt, int height, int width, int day,
                    int month, int year);
int kestro_timebox(const char* title, const char* prompt, int height, int width, int hour,
                   int minute, int second);
int kestro_rangebox(const char* title, const char* prompt, int height, int width, int min_value,
                    int max_value, int default_value);
int kestro_prgbox(const char* title, const char* prompt, const char* command, int height,
                  int width);
int kestro_programbox(const char* title, const char* prompt, int height, int width);
int kestro_progressbox(const char* title, const char* prompt, int height, int width);

// After a resize the terminal may be too small for the box for a moment (a window manager's
// animation). kst_box_fits_screen says whether the box, as sized for the screen now, lies on it;
// while it does not, kst_wait_for_room shows a one-line notice and waits for the next resize, and
// the widget keeps its state. Only at start-up is a terminal too small for a box an error. The
// widget's --timeout goes on counting meanwhile; when it runs out, the wait throws kst_timed_out
// (keys.h) and the run ends as it would after ESC.
bool kst_box_fits_screen(int height, int width);
// The least a box needs of the terminal after a resize: the rows and columns of its fixed parts,
// lowered to the size it had at start-up (a script may ask for a box smaller than its parts).
struct kst_room_needed {
    int height = 0;
    int width = 0;
    bool started = false;
    // Whether a box of this size, for the screen as it is now, may be made: the first time (at
    // start-up, where a box too large is an error of its own) always, and after a resize when
    // it fits the screen with the room.
    bool allows(int box_height, int box_width);
};
void kst_wait_for_room();
// The same wait for at most the given milliseconds (a box that counts down goes on counting):
// true once a resize came, false when the time ran out first with the notice still shown.
bool kst_wait_for_room(int milliseconds);
// The opening every widget's box shares, once its final size is known: the size report and
// check, placement (centred, or at --begin), the window with its key table and button hot keys,
// the mouse origin and the two-tone frame. The caller draws what is inside.
WINDOW* kst_open_widget_box(int height, int width, const char* name, const key_binding* table,
                            const char** labels);
// The box's own copy of its prompt (empty for none), which the layout may change. Tabs become
// blanks, which the layout wants; the check and radio lists keep them unless --tab-correct.
kst_heap_text kst_prompt_copy(const char* prompt, bool tabs_to_blanks = true);

// --- tailbox.cpp: the tail boxes' record and its file reading ---
constexpr int KST_TAILBOX_LINE_MAX = 2048; // characters of one line read at a time
struct kst_tailbox_stream; // the lines kept from a file that cannot be seeked, such as a pipe
// One tail box: the input loop sees only the callback part; the record is released with free().
struct kst_tailbox {
    input_callback callback;
    WINDOW* text_window;
    const char** buttons; // nullptr for the background form
    int hscroll;          // characters skipped at the start of every line, 0 .. 2048
    int drawn_hscroll;
    bool tab_correct; // the box's own --tab-correct, kept for while later widgets run
    char line[KST_TAILBOX_LINE_MAX + 1];
    long long last_pos;         // file offset after the last repaint
    kst_tailbox_stream* stream; // nullptr for a file that can be seeked; released by on_free
};
// Positions the file before its last n lines.
void last_lines(FILE* file, int n);
// The next line of the box's file, with the horizontal offset applied.
const char* get_line(kst_tailbox* box);

// --- gauge.cpp: the gauge's record, a background reader of the script's lines, and the bar that
// the mixed gauge and the range box draw the same way ---
constexpr int KST_GAUGE_LINE_MAX = 1023;     // characters of one input line, its newline included
constexpr int KST_GAUGE_MESSAGE_SIZE = 1024; // the text of one "XXX" block and its terminator
// One gauge: the input loop sees only the callback part; the record is released with free().
struct kst_gauge {
    input_callback callback;
    kst_gauge* next_gauge; // the list of live gauges
    char* title;           // owned copy
    char* prompt;          // the owned command-line copy, or message
    char message[KST_GAUGE_MESSAGE_SIZE];
    int percent; // as the script wrote it, not clamped
    int height;
    int width;
};
kst_gauge* kst_gauge_create(const char* title, const char* text, int height, int width,
                            int percent);
void kst_gauge_set_percent(kst_gauge* gauge, int percent);
void kst_gauge_draw(kst_gauge* gauge);
bool kst_gauge_read(input_callback* cb);
bool kst_gauge_key(input_callback* cb, int key, int fkey, int* result);
void kst_gauge_release(input_callback* cb);
void kst_gauge_free(kst_gauge* gauge);
// A percentage line: a whole number as strtol reads it, ending at the end or at white space, not
// negative (a line without digits that is empty or starts with white space counts as 0).
bool kst_gauge_number(const char* line, int* value);
// How many of a bar's cells a share of per-hundred fills: none for a share below one cell, and
// never more than the bar has, whatever the share.
int kst_gauge_filled(int cells, long long share);
// Blanks a bar's cells in attr, from (row, column) on.
void kst_gauge_blank(WINDOW* win, int row, int column, int cells, chtype attr);
// The bar of a gauge box box_width wide on the given row: its cells from column 4 in gauge_color,
// the percentage in the middle, and the filled part inverted.
void kst_draw_gauge_bar(WINDOW* win, int row, int box_width, int percent);
// Shows the first filled cells of a bar with the colours of attr inverted, the text on them
// included, by toggling reverse video cell by cell.
void kst_gauge_invert(WINDOW* win, int row, int column, int filled, chtype attr);

// The range box's bar (rangebox.cpp): how the range maps onto the cells that fit the box.
struct kst_range_bar {
    int cells;         // the bar's width
    long long step;    // values per cell (a range wider than the bar), else cells per value
    int frame_column;  // where the bar's frame starts; its first cell is one further
    int number_column; // where the value is shown, right-aligned in digits columns
    int digits;        // the wider of the minimum and the maximum as "%d" writes them
};
kst_range_bar kst_range_bar_layout(int box_width, int min_value, int max_value);
// How many of the bar's cells a value fills (never more than the bar has).
int kst_range_bar_filled(const kst_range_bar& bar, int min_value, int max_value, int value);

// --- fselect.cpp: the selectors' name lists and path rules ---
// One list of the file selector: its directories or its files. The names lie end to end in one
// block, so that a directory of many entries costs its names and one offset each.
struct fselect_list {
    WINDOW* parent = nullptr;
    WINDOW* window = nullptr; // none for the file list of the directory selector
    int count = 0;
    int top = 0;     // the first name shown
    int current = 0; // the selected name
    int mouse_code = 0;
    std::string names;               // every name with its terminator
    std::vector<std::size_t> starts; // where each name begins in names
    const char* name(int i) const { return names.data() + starts[static_cast<std::size_t>(i)]; }
};
// Appends a copy of a name.
void add_to_list(fselect_list* list, const char* name);
// Empties a list and puts its top and current name back to 0.
void fselect_clear(fselect_list* list);
// The text after the last "/" of a path, or the whole path.
const char* fselect_last_part(const char* path);
// The directory a path names: the text up to and including its last "/", else "./".
std::string fselect_directory(const char* path);
// Lists the directory of path in sorted order: sub-directories (the current and parent entries
// and hidden names included) into directories, everything else into files unless it is null.
// Names that would make a path longer than 2047 characters, and entries that cannot be looked
// up, are left out; a directory that cannot be opened leaves both lists empty.
void fselect_read_directory(const char* path, fselect_list* directories, fselect_list* files);
// Selects the name closest to text (the longest common start, then the nearest next character);
// an empty text selects the first name. Scrolls a list of rows rows to show it; true when the
// selection moved.
bool fselect_match(fselect_list* list, const char* text, int rows);
// Whether an edit from the remembered path to the entry text changed the directory part.
bool fselect_directory_changed(const char* entry, const char* remembered, bool no_directories);
// What Space completes typed (the text after the last "/") to: the one name that begins with it
// (and a "/" when that name is the selected directory), or the longest start the names that
// begin with it share. The first two directories (the current and parent entries) are never
// offered. False when nothing begins with typed or the shared start is empty.
bool fselect_completion(const fselect_list& directories, const fselect_list& files,
                        const char* typed, std::string* replacement);

// --- editbox.cpp: the line array of the edit box and its moves ---
// The slots a line array is given when it must hold needed entries: 34, 66, 98, ...
int kst_line_slots(int needed);
// Makes room for needed entries (the lines and one more); a failure ends with "File too large".
void grow_line_array(std::vector<std::string>& lines, int* line_slots, int needed);
// Moves the current line towards target over count lines shown page at a time; true when the
// view moved. Out of range or already there: the bell and false.
bool editbox_scroll_to(int page, int count, int* top_line, int* current_line, int target);
// The byte offset of the character covering column; the line's length at its very end, else 0.
int column_to_offset(const char* line, int column);
// Runs the editor on the lines, which it changes in place; on OK they are the result.
int kst_editbox(const char* title, std::vector<std::string>& lines, int* line_slots, int height,
                int width);

// --- command.cpp: the command runner ---
// Runs the command through "sh -c" in a child process joined to the program by a pipe. Mode "r"
// reads the command's standard output and standard error, mode "w" writes its standard input;
// any other mode, or a pipe or process that cannot be made, gives nullptr. The caller closes the
// stream with fclose; the child is not waited for, but its process id goes to child when given.
FILE* kst_open_command(const char* command, const char* mode, pid_t* child = nullptr);
// The arguments the shell is started with: "sh", "-c" and the command, split by the argument
// files' quoting rules.
std::vector<std::string> kst_command_argv(const char* command);

// --- progressbox.cpp: the program boxes' line reading and the lines kept for a redraw ---
constexpr int KST_PROGRESS_LINE_MAX = 2048; // characters kept of one line
// Cuts the bytes read into the lines the box shows: a newline or a carriage return ends a line,
// characters past the limit are dropped, and with tab correction a tab becomes blanks up to the
// next tab stop.
class kst_progress_lines {
  public:
    kst_progress_lines(bool tab_correct, int tab_len);
    // Calls on_line(std::string_view) for every line the bytes complete.
    template <typename F> void feed(const char* data, std::size_t size, F&& on_line) {
        const char* end = data + size;
        while (data != end) {
            const char* stop = data;
            while (stop != end && *stop != '\n' && *stop != '\r')
                ++stop;
            append(data, static_cast<std::size_t>(stop - data));
            if (stop == end) break;
            on_line(std::string_view(line_));
            line_.clear();
            data = stop + 1;
        }
    }
    // The characters of a line whose end has not come yet.
    bool pending() const { return !line_.empty(); }
    std::string_view pending_line() const { return line_; }

  private:
    void append(const char* part, std::size_t size);
    bool tab_correct_;
    int tab_len_;
    std::string line_;
};
// The most recent lines, as many as a redraw of the text window can show.
class kst_progress_history {
  public:
    // Keeps at most rows lines from now on, dropping the oldest.
    void limit(int rows);
    void add(std::string_view line);
    int size() const { return count_; }
    // The k-th most recent line, 1 being the newest.
    const std::string& recent(int k) const;

  private:
    std::size_t ring_index(int k) const;
    std::vector<std::string> ring_;
    int newest_ = -1; // index in ring_ of the newest line
    int count_ = 0;
};

// --- binding tables (defined in the widget's own file) ---
extern const key_binding msgbox_bindings[];
extern const key_binding yesno_bindings[];
extern const key_binding inputbox_bindings[];
extern const key_binding inputbox2_bindings[];
extern const key_binding textbox_bindings[];
extern const key_binding searchbox_bindings[];
extern const key_binding pause_bindings[];
extern const key_binding menubox_bindings[];
extern const key_binding menu_bindings[];
extern const key_binding checklist_bindings[]; // also registered as "radiolist"
extern const key_binding buildlist_bindings[];
extern const key_binding treeview_bindings[];
extern const key_binding editbox_bindings[];
extern const key_binding editbox2_bindings[];
extern const key_binding formbox_bindings[];
extern const key_binding formfield_bindings[];
extern const key_binding progressbox_bindings[];
extern const key_binding tailbox_bindings[];
extern const key_binding calendar_bindings[];
extern const key_binding timebox_bindings[];
extern const key_binding fselect_bindings[]; // also registered as "dselect"
extern const key_binding fselect2_bindings[];
extern const key_binding rangebox_bindings[];

// Every built-in table with the name it is registered under, for checks that walk them all.
struct kst_named_bindings {
    const char* name;
    const key_binding* table;
};
extern const kst_named_bindings kst_builtin_bindings[];
extern const int kst_builtin_binding_count;
