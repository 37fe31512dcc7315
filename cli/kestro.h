// The command line and run control: the two settings records, the result codes, the option
// vocabulary, and the operations that read the command line and end the program.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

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
    bool beep_after;          // sound the bell after the widget ends
    bool beep;                // recorded only; nothing acts on it
    bool begin;               // place the box at begin_y/begin_x instead of centring it
    bool no_kill;             // background tail boxes of this widget outlive the last widget
    bool colors;              // interpret colour and attribute escapes in text
    bool cr_wrap;             // newlines in prompt text stay line breaks
    bool defaultno;           // the No/Cancel button is the default
    bool clear_screen;        // clear the screen after the widget
    bool extra_button;        // show the Extra button
    bool help_button;         // show the Help button
    bool help_status;         // help results of lists also carry the tags that are on
    bool input_menu_mode;     // set while the input menu runs
    bool insecure;            // password fields echo an asterisk per character
    bool item_help;           // list and form items carry a help text
    bool keep_window;         // the widget's window stays on the screen when the widget ends
    bool no_cancel;           // no Cancel button
    bool no_collapse;         // blank runs in prompt text are not collapsed
    bool print_size;          // write each box's final size to the output stream
    bool separate_output;     // list results one item per line
    bool single_quoted;       // quote results with single quotes
    bool size_err;            // check requested sizes against the screen and fail
    bool tab_correct;         // tabs in prompts become blanks; viewers expand tabs to tab_len stops
    bool trim;                // trim blanks in prompt text
    const char* backtitle;    // back title on the top screen line
    const char* cancel_label; // label of the Cancel button
    const char* default_item; // tag of the item selected first
    const char* exit_label;   // label of the Exit button
    const char* extra_label;  // label of the Extra button
    const char* help_label;   // label of the Help button
    char* input_result;       // the current result buffer
    const char* no_label;     // label of the No button
    const char* ok_label;     // label of the OK button
    const char* title;        // box title, passed to every widget
    const char* yes_label;    // label of the Yes button
    int begin_x;              // column of the box's top left corner under --begin
    int begin_y;              // row of the box's top left corner under --begin
    int max_input;            // longest text an input field accepts
    int sleep_seconds;        // pause after the widget
    int timeout_seconds;      // time-out of key waits
    int result_size;   // size of the heap result buffer; 0 while the entry point's array is used
    int password_form; // 1 while the password form runs
    bool keep_tite;    // keep the terminal's alternate-screen switching
    bool ascii_lines;  // draw lines with ASCII characters
    bool no_lines;     // draw lines as blanks
    bool no_ok;        // no OK button
    bool quoted;       // quote every result item
    const char* column_separator; // separator of aligned item columns
    const char* output_separator; // separator between result items
    const char* date_format;      // result format of the calendar
    const char* time_format;      // result format of the time box
    const char* hline;            // text in the bottom border line
    const char* hfile;            // file shown by the help-file key
    bool showing_help_file; // set while the help file is shown, so that it is not opened twice
    bool no_nl_expand;      // backslash-n in prompt text is not turned into a newline
    int default_button;     // result code of the default button, -1 for none
    bool no_tags;           // lists do not show tags
    bool no_items;          // list items have no item text
    bool last_key;          // append the last key to the result
    bool help_tags;         // help results carry the item's tag
    const char* week_start; // first day of the week in the calendar
    bool iso_week;          // ISO week numbering in the calendar
    bool reorder;           // the build list keeps selections in selection order
    int pause_poll;         // while non-zero, key waits return every 10 milliseconds
    bool erase_on_exit;     // erase the screen when the session ends
    bool cursor_off_label;  // button labels are drawn without placing the cursor on them
    bool no_hot_list;       // list items show no hot-key highlight
};

// What lasts for the whole run. Cleared once at program start and never reset.
struct kestro_state_t {
    input_callback* callback_list;      // registered background callbacks
    input_callback* focused_callback;   // the background box that receives keys now
    kst_window_node* window_list;       // open windows, newest first
    kst_subwindow_node* subwindow_list; // sub-windows with their parent windows
    FILE* output; // where results and reports go; standard error unless the early scan changed it
    FILE* pipe_input;    // the standard input the program started with, once the terminal took it
    FILE* screen_output; // the stream curses draws on
    bool screen_initialised;     // the curses session is running
    bool use_colors;             // colours on
    bool use_scrollbar;          // scroll bars in lists and text views
    bool use_shadow;             // boxes cast a shadow
    bool visit_items;            // Tab also visits the list
    const char* separate_widget; // written between the results of chained widgets; a tab when none
    int aspect;            // width-to-height ratio of auto-sizing; KST_DEFAULT_ASPECT when below 1
    int output_count;      // how many widgets have produced result text
    int tab_len;           // tab width of the text viewers; KST_DEFAULT_TAB_LEN when below 1
    FILE* input;           // where keys are read from; standard input unless --input-fd
    FILE* trace_output;    // the trace file, or none
    bool no_mouse;         // mouse events off
    int visit_columns;     // list columns Tab visits before the buttons: 0, 1, or 2 (build list)
    bool purge_text_cache; // drop a text's cached column data after drawing it
    bool plain_buttons;    // set by the list widgets: buttons are drawn without hot-key highlight
    bool print_text_only;  // text layout writes the text to the output stream instead of drawing it
    int text_height;       // height found by the last text layout
    int text_width;        // width found by the last text layout
    int screen_height;     // terminal rows while curses is not running
    int screen_width;      // terminal columns while curses is not running
    bool resize_pending;   // a terminal resize was caught and not yet handled
    int color_mode; // --color-mode's mask; 2: viewers interpret colour escapes in the shown text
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

// --- common.cpp: the settings records, the ways out and the helpers every layer calls ---
// The process status a result code leaves with, after the KESTRO_* overrides.
int kst_mapped_status(int code);
[[noreturn]] void kst_exit_with_status(int code);
[[noreturn]] void kst_fatal_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void kst_usage_error(const char* message);
bool kst_getenv_number(const char* name, int* value);
const char* kst_result_name(int code);
int kst_sleep_milliseconds(int seconds); // --sleep's pause, saturating instead of overflowing
char* kst_strclone(const char* text);    // heap copy; free() it, or hold it in a kst_heap_text
extern const char* kst_program_name;     // argv[0]
extern bool no_widget_needed;            // a report ended the command line: no widget is required

// Frees a heap text (from kst_strclone or malloc) on every way out of its owner's scope.
struct kst_free_text {
    void operator()(char* text) const { free(text); }
};
using kst_heap_text = std::unique_ptr<char, kst_free_text>;

// --- run.cpp: the entry point and the widget loop ---
int kst_run(int argc, char** argv);

// --- options.cpp: option table, lookup and common options ---
const kst_option* kst_find_option(const char* token, unsigned mask);
kst_opt kst_option_code(const char* token, unsigned mask);
bool kst_is_option(const char* token);
// Only a word that starts with "--" may be an option: any other is an argument, told apart
// without a lookup (the words of a long list are mostly such). The word is an entry of an
// argument array, never null.
inline bool kst_may_be_option(const char* token) {
    return token[0] == '-' && token[1] == '-';
}
// The first of argv[from] .. argv[to - 1] that may be an option, else to. The plain words of a
// long list are passed over four at a time.
inline int kst_next_option_word(char* const* argv, int from, int to) {
    for (; from + 4 <= to; from += 4) {
        if (kst_may_be_option(argv[from])) return from;
        if (kst_may_be_option(argv[from + 1])) return from + 1;
        if (kst_may_be_option(argv[from + 2])) return from + 2;
        if (kst_may_be_option(argv[from + 3])) return from + 3;
    }
    for (; from < to; ++from)
        if (kst_may_be_option(argv[from])) return from;
    return to;
}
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
// The button names --default-button accepts, in table order; nullptr past the last.
const char* kst_button_name(int index);

// --- widget_table.cpp: widget rows, adapters and the usage text ---
// offset_add: on the way in, the widget's tokens when the caller has counted them already (else
// 0); on the way out, the tokens the widget consumed.
using kst_widget_adapter = int (*)(const char* title, char** av, int* offset_add);
struct kst_widget_row {
    kst_opt code;
    int min_tokens; // including the widget option itself
    int max_tokens; // 0 = no limit
    kst_widget_adapter adapter;
};
const kst_widget_row* kst_find_widget(kst_opt code);
// Whether a word ends a widget's tokens: an option the table knows. Every count of a widget's
// tokens stops at the same words.
bool kst_ends_tokens(const char* word);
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
// tokens: the widget's tokens as kst_count_tokens counts them, when counted already (0: counts
// them), so that a long list is walked once.
kst_widget_args kst_convert_widget_args(kst_opt code, char** av, int tokens = 0);

// --- argv.cpp: argument files, KESTROOPTS and the tokenizer ---
char** kst_string_to_argv(char* text); // nullptr when the text holds no token; free() the array
int kst_argv_count(char** argv);
void kst_argv_remove(int* argcp, char*** argvp, int index, int count);
const char* kst_getenv_text(const char* name);
void unescape_argv(int* argcp, char*** argvp);
// The places of the words that may be options (kst_may_be_option) in the argument array that
// unescape_argv left, in order, so that the passes after it visit those instead of every word of
// a long list. A pass that takes words out of the array, or puts other texts in their places,
// keeps the places right.
std::vector<int>& kst_option_word_places();
void init_result(char* buffer);
char* const* kst_option_list(); // recorded options, NULL-terminated; nullptr until built
void kst_set_argument_file_limit(std::size_t bytes); // 1 GiB unless a test sets it

// --- option_docs.cpp: what each option does, for the manual page and the shell completion ---
enum class kst_completes { nothing, file, directory, button }; // what a shell completes after it
struct kst_option_doc {
    kst_opt code; // every row of the option table with this code shares the text
    kst_completes completes;
    bool ignored;     // accepted for compatibility only, without effect
    const char* text; // plain sentences; a word spelled --name is an option name
};
const kst_option_doc* kst_option_docs(int* count);
