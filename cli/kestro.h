// The command line and run control: the two settings records, the result codes, the option
// vocabulary, and the operations that read the command line and end the program.
#pragma once

#include <cstdarg>
#include <cstdio>

// Version string reported by --version, --print-version, the usage text and the trace header.
#define KESTRO_VERSION "0.1-20261222"

// Result codes returned by every widget run function; also the default exit statuses.
enum kst_result_code : int {
    KST_UNKNOWN = -2, // inside widgets: not decided yet
    KST_ERROR = -1,
    KST_OK = 0,
    KST_CANCEL = 1,
    KST_HELP = 2,
    KST_EXTRA = 3,
    KST_ITEM_HELP = 4,
    KST_TIMEOUT = 5,
    KST_ESC = 255,
};

struct input_callback;     // a polled input source (input loop)
struct kst_window_node;    // an entry of the window list (windows)
struct kst_subwindow_node; // an entry of the sub-window list (windows)

// What one widget is run with. Cleared before every widget by init_result and rebuilt from
// KESTROOPTS and the common options in front of the widget. Texts point into the argument array
// or the KESTROOPTS token list, which live for the whole run; the record owns none of them.
struct kestro_vars_t {
    bool beep_after;
    bool beep;
    bool begin;
    bool no_kill;
    bool colors;
    bool cr_wrap;
    bool defaultno;
    bool clear_screen;
    bool extra_button;
    bool help_button;
    bool help_status;
    bool input_menu_mode;
    bool insecure;
    bool item_help;
    bool keep_window;
    bool no_cancel;
    bool no_collapse;
    bool print_size;
    bool separate_output;
    bool single_quoted;
    bool size_err;
    bool tab_correct;
    bool trim;
    const char* backtitle;
    const char* cancel_label;
    const char* default_item;
    const char* exit_label;
    const char* extra_label;
    const char* help_label;
    char* input_result;
    const char* no_label;
    const char* ok_label;
    const char* title;
    const char* yes_label;
    int begin_x;
    int begin_y;
    int max_input;
    int sleep_seconds;
    int timeout_seconds;
    int result_size;
    int password_form;
    bool keep_tite;
    bool ascii_lines;
    bool no_lines;
    bool no_ok;
    bool quoted;
    const char* column_separator;
    const char* output_separator;
    const char* date_format;
    const char* time_format;
    const char* hline;
    const char* hfile;
    bool showing_help_file;
    bool no_nl_expand;
    int default_button;
    bool no_tags;
    bool no_items;
    bool last_key;
    bool help_tags;
    const char* week_start;
    bool iso_week;
    bool reorder;
    int pause_poll;
    bool erase_on_exit;
    bool cursor_off_label;
    bool no_hot_list;
};

// What lasts for the whole run. Cleared once at program start and never reset.
struct kestro_state_t {
    input_callback* callback_list;
    input_callback* focused_callback;
    kst_window_node* window_list;
    kst_subwindow_node* subwindow_list;
    FILE* output;
    FILE* pipe_input;
    FILE* screen_output;
    bool screen_initialised;
    bool use_colors;
    bool use_scrollbar;
    bool use_shadow;
    bool visit_items;
    const char* separate_widget;
    int aspect;
    int output_count;
    int tab_len;
    FILE* input;
    FILE* trace_output;
    bool no_mouse;
    int visit_columns;
    bool purge_text_cache;
    bool plain_buttons;
    bool print_text_only;
    int text_height;
    int text_width;
    int screen_height;
    int screen_width;
    bool resize_pending;
    int color_mode;
};

extern kestro_vars_t kestro_vars;
extern kestro_state_t kestro_state;

// Default aspect ratio and tab length, used whenever a source leaves them below 1.
constexpr int KST_DEFAULT_ASPECT = 9;
constexpr int KST_DEFAULT_TAB_LEN = 8;

// Option codes: names that mean the same thing share a code. The entry point and
// process_common_options switch on these.
// clang-format off
enum class kst_opt : int {
    none = 0,
    // common and special options
    allow_close = 1, and_widget, ascii_lines, aspect, auto_placement, backtitle, beep, beep_after,
    begin, cancel_label, clear, color_mode, colors, column_separator, cr_wrap, create_rc,
    cursor_off_label, date_format, default_button, default_item, defaultno, erase_on_exit,
    exit_label, extra_button, extra_label, fixed_font, help, help_button, help_label, help_status,
    help_tags, hfile, hline, icon, ignore, input_fd, insecure, item_help, keep_colors, keep_tite,
    keep_window, last_key, max_input, no_cancel, no_close, no_collapse, no_hot_list, no_kill,
    no_label, no_lines, no_mouse, no_nl_expand, no_ok, no_shadow, ok_label, output_fd,
    output_separator, print_maxsize, print_size, print_text_only, print_text_size, print_version,
    quoted, screen_center, scrollbar, separate_output, separate_widget, single_quoted, size_err,
    sleep, smooth, std_err, std_out, tab_correct, tab_len, time_format, timeout, title, trim,
    under_mouse, version, visit_items, wmclass, yes_label, fb, week_start, iso_week, no_items,
    no_tags, reorder, trace,
    // widget options
    buildlist = 200, calendar, checklist, dselect, editbox, form, fselect, gauge, infobox,
    inputbox, inputmenu, menu, mixedform, mixedgauge, msgbox, passwordbox, passwordform, pause,
    prgbox, programbox, progressbox, radiolist, rangebox, tailbox, tailboxbg, textbox, timebox,
    treeview, yesno,
};
// clang-format on

// Pass bits of an option row.
enum : unsigned {
    KST_PASS_COMMON = 1,
    KST_PASS_WIDGET = 2,
    KST_PASS_SPECIAL = 4,
    KST_PASS_ALL = 7,
};

// What an option row writes.
enum class kst_opt_record { none, state, vars };
enum class kst_opt_kind { none, set_false, set_true, number, text };

// One row of the option table.
struct kst_option {
    const char* name; // without the leading dashes
    kst_opt code;
    kst_opt_record record;
    kst_opt_kind kind;
    int field_offset; // byte offset of the field in its record; -1 for none
    unsigned pass;
    const char* help_param; // parameter text shown by --help; nullptr = not listed
};

// Holds a setting at a value for the guard's lifetime and puts the old value back, so that one
// widget (or one drawing call) can change an option without it leaking into the next.
template <typename T> class kst_scoped_value {
  public:
    kst_scoped_value(T& setting, T value) : setting_(setting), saved_(setting) { setting_ = value; }
    ~kst_scoped_value() { setting_ = saved_; }
    kst_scoped_value(const kst_scoped_value&) = delete;
    kst_scoped_value& operator=(const kst_scoped_value&) = delete;

  private:
    T& setting_;
    T saved_;
};

// --- run.cpp: entry point, widget loop and the ways out ---
int kst_run(int argc, char** argv);
[[noreturn]] void kst_exit_with_status(int code);
[[noreturn]] void kst_fatal_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void kst_usage_error(const char* message);
bool kst_getenv_number(const char* name, int* value);
const char* kst_result_name(int code);
int kst_sleep_milliseconds(int seconds); // --sleep's pause, saturating instead of overflowing
char* kst_strclone(const char* text);    // heap copy; free() it
extern const char* kst_program_name;     // argv[0]
extern bool no_widget_needed;            // a report ended the command line: no widget is required

// --- options.cpp: option table, lookup and common options ---
const kst_option* kst_find_option(const char* token, unsigned mask);
kst_opt kst_option_code(const char* token, unsigned mask);
bool kst_is_option(const char* token);
int kst_option_number(char** argv, int* index);
char* kst_option_string(char** argv, int* index);
int process_common_options(int argc, char** argv, int start, bool reports);
void kst_snapshot_vars(kestro_vars_t* copy);
void kst_restore_snapshot(const kestro_vars_t* copy);
const kst_option* kst_option_rows(int* count); // the whole table, in table order
// --trace's parameter: opens the trace (or notes a repeat) and lists the argument array in it.
void kst_trace_option(int argc, char** argv, int* index);
// The whole text as an integer in the given strtol base, within int range.
bool kst_whole_number(const char* text, int base, int* value);

// --- widget_table.cpp: widget rows, adapters and the usage text ---
using kst_widget_adapter = int (*)(const char* title, char** av, int* offset_add);
struct kst_widget_row {
    kst_opt code;
    int min_tokens; // including the widget option itself
    int max_tokens; // 0 = no limit
    kst_widget_adapter adapter;
};
const kst_widget_row* kst_find_widget(kst_opt code);
int kst_count_tokens(char** av);
int kst_count_items(char** av, int per_item);
int kst_token_number(char** av, int index);
[[noreturn]] void kst_show_usage();
// A widget's positional arguments as its adapter hands them to the run function.
struct kst_widget_args {
    const char* text;    // prompt, file or path; "" when the widget form has none
    const char* command; // --prgbox only
    const char* init;    // --inputbox/--passwordbox initial text, or nullptr
    int height;
    int width;
    int numbers[3]; // list/form height or percent or seconds, then the pickers' values
    int item_count;
    char** items; // into the argument array
    int consumed; // tokens the widget takes, its option included
};
kst_widget_args kst_convert_widget_args(kst_opt code, char** av);

// --- argv.cpp: argument files, KESTROOPTS and the tokenizer ---
char** kst_string_to_argv(char* text); // nullptr when the text holds no token; free() the array
int kst_argv_count(char** argv);
void kst_argv_remove(int* argcp, char*** argvp, int index, int count);
const char* kst_getenv_text(const char* name);
void unescape_argv(int* argcp, char*** argvp);
void init_result(char* buffer);
char* const* kst_option_list(); // recorded options, NULL-terminated; nullptr until built
