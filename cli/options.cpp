// The program's command-line vocabulary: one table row per option name, the lookup that also
// understands negated spellings (--noshadow, --shadow, --nobeep), and the pass that applies the
// common options in front of a widget to the two settings records.
#include "cli/kestro.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <strings.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

#include "interact/keys.h"
#include "screen/screen.h"

namespace {

// Checked at compile time so a row's kind and the field it writes can never disagree.
template <typename Want, typename Field> consteval int typed_offset(size_t offset) {
    // Both types must match exactly: a row that declares a number for a bool field stops the build
    // here, which is what lets store_value write through a cast pointer.
    static_assert(std::is_same_v<Want, Field>, "option kind does not match the field's type");
    // Narrowed to int because the table's offset column also has to hold -1 for rows without a
    // field.
    return static_cast<int>(offset);
}

// Names the field twice on purpose, once for its declared type and once for its position, so that
// typed_offset can compare that type with the one the row's kind implies.
#define VARS_FIELD(type, field)                                                                    \
    typed_offset<type, decltype(kestro_vars_t::field)>(offsetof(kestro_vars_t, field))
#define STATE_FIELD(type, field)                                                                   \
    typed_offset<type, decltype(kestro_state_t::field)>(offsetof(kestro_state_t, field))
// These shorthands expand to three initializers in a row: the record, the kind and the field
// offset. They fill the columns between a row's code and its pass mask, so their order has to
// follow the members of kst_option.
#define VARS_FLAG(kind, field) kst_opt_record::vars, kst_opt_kind::kind, VARS_FIELD(bool, field)
#define VARS_NUMBER(field) kst_opt_record::vars, kst_opt_kind::number, VARS_FIELD(int, field)
#define VARS_TEXT(field) kst_opt_record::vars, kst_opt_kind::text, VARS_FIELD(const char*, field)
// The kind is separate from the field because a flag may clear a field: no-shadow is set_false on
// use_shadow, so giving the option by its own name stores false.
#define STATE_FLAG(kind, field) kst_opt_record::state, kst_opt_kind::kind, STATE_FIELD(bool, field)
#define STATE_NUMBER(field) kst_opt_record::state, kst_opt_kind::number, STATE_FIELD(int, field)
#define STATE_TEXT(field) kst_opt_record::state, kst_opt_kind::text, STATE_FIELD(const char*, field)
// For rows that store nothing. The kind still matters: set_true, number and text rows have their
// value worked out and traced, and a text row still consumes its parameter. The offset -1 is not a
// usable address, so the record has to be tested before field_address is called.
#define NOTHING(kind) kst_opt_record::none, kst_opt_kind::kind, -1

// Shared by the checklist and radiolist rows, which take the same arguments.
constexpr const char* checklist_param =
    "<text> <height> <width> <list height> <tag1> <item1> <status1>...";
// Shared by form and passwordform. Each item takes eight arguments, with its value in fourth
// place; secret_arguments relies on this layout.
constexpr const char* form_param = "<text> <height> <width> <form height> <label1> <l_y1> <l_x1> "
                                   "<item1> <i_y1> <i_x1> <flen1> <ilen1>...";

// To add an option: give it a row here (a new code in kst_opt when it means something new), a
// case in process_common_options' extra actions if storing the value is not all it does, and,
// for a widget, a row in the widget table with its adapter. --help lists it from this row.
// Names of one meaning share a code; a nullptr parameter text keeps the row out of --help.
// clang-format off
constexpr kst_option option_table[] = {
    // common and special options
    {"allow-close", kst_opt::allow_close, NOTHING(set_true), KST_PASS_COMMON, nullptr},
    {"and-widget", kst_opt::and_widget, NOTHING(none), KST_PASS_SPECIAL, nullptr},
    {"ascii-lines", kst_opt::ascii_lines, VARS_FLAG(set_true, ascii_lines), KST_PASS_COMMON, ""},
    {"aspect", kst_opt::aspect, STATE_NUMBER(aspect), KST_PASS_COMMON, "<ratio>"},
    {"auto-placement", kst_opt::auto_placement, NOTHING(set_true), KST_PASS_COMMON, nullptr},
    {"backtitle", kst_opt::backtitle, VARS_TEXT(backtitle), KST_PASS_COMMON, "<backtitle>"},
    {"beep", kst_opt::beep, VARS_FLAG(set_true, beep), KST_PASS_COMMON, ""},
    {"beep-after", kst_opt::beep_after, VARS_FLAG(set_true, beep_after), KST_PASS_COMMON, ""},
    {"begin", kst_opt::begin, VARS_FLAG(set_true, begin), KST_PASS_COMMON, "<y> <x>"},
    {"cancel-label", kst_opt::cancel_label, VARS_TEXT(cancel_label), KST_PASS_COMMON, "<str>"},
    {"clear", kst_opt::clear, VARS_FLAG(set_true, clear_screen), KST_PASS_COMMON, ""},
    {"color-mode", kst_opt::color_mode, STATE_NUMBER(color_mode), KST_PASS_COMMON, "<mask>"},
    {"colors", kst_opt::colors, VARS_FLAG(set_true, colors), KST_PASS_COMMON, ""},
    {"column-separator", kst_opt::column_separator, VARS_TEXT(column_separator), KST_PASS_COMMON, "<str>"},
    {"cr-wrap", kst_opt::cr_wrap, VARS_FLAG(set_true, cr_wrap), KST_PASS_COMMON, ""},
    {"create-rc", kst_opt::create_rc, NOTHING(none), KST_PASS_COMMON, nullptr},
    {"cursor-off-label", kst_opt::cursor_off_label, VARS_FLAG(set_true, cursor_off_label), KST_PASS_COMMON, ""},
    {"date-format", kst_opt::date_format, VARS_TEXT(date_format), KST_PASS_COMMON, "<str>"},
    {"default-button", kst_opt::default_button, NOTHING(text), KST_PASS_COMMON, "<str>"},
    {"default-item", kst_opt::default_item, VARS_TEXT(default_item), KST_PASS_COMMON, "<str>"},
    {"defaultno", kst_opt::defaultno, VARS_FLAG(set_true, defaultno), KST_PASS_COMMON, ""},
    {"erase-on-exit", kst_opt::erase_on_exit, VARS_FLAG(set_true, erase_on_exit), KST_PASS_COMMON, ""},
    {"exit-label", kst_opt::exit_label, VARS_TEXT(exit_label), KST_PASS_COMMON, "<str>"},
    {"extra-button", kst_opt::extra_button, VARS_FLAG(set_true, extra_button), KST_PASS_COMMON, ""},
    {"extra-label", kst_opt::extra_label, VARS_TEXT(extra_label), KST_PASS_COMMON, "<str>"},
    {"fixed-font", kst_opt::fixed_font, NOTHING(set_true), KST_PASS_COMMON, nullptr},
    {"help", kst_opt::help, NOTHING(none), KST_PASS_SPECIAL, ""},
    {"help-button", kst_opt::help_button, VARS_FLAG(set_true, help_button), KST_PASS_COMMON, ""},
    {"help-label", kst_opt::help_label, VARS_TEXT(help_label), KST_PASS_COMMON, "<str>"},
    {"help-status", kst_opt::help_status, VARS_FLAG(set_true, help_status), KST_PASS_COMMON, ""},
    {"help-tags", kst_opt::help_tags, VARS_FLAG(set_true, help_tags), KST_PASS_COMMON, ""},
    {"hfile", kst_opt::hfile, VARS_TEXT(hfile), KST_PASS_COMMON, "<str>"},
    {"hline", kst_opt::hline, VARS_TEXT(hline), KST_PASS_COMMON, "<str>"},
    {"icon", kst_opt::icon, NOTHING(text), KST_PASS_COMMON, nullptr},
    {"ignore", kst_opt::ignore, NOTHING(none), KST_PASS_COMMON, ""},
    {"input-fd", kst_opt::input_fd, NOTHING(none), KST_PASS_COMMON, "<fd>"},
    {"insecure", kst_opt::insecure, VARS_FLAG(set_true, insecure), KST_PASS_COMMON, ""},
    {"item-help", kst_opt::item_help, VARS_FLAG(set_true, item_help), KST_PASS_COMMON, ""},
    {"keep-colors", kst_opt::keep_colors, NOTHING(set_true), KST_PASS_COMMON, nullptr},
    {"keep-tite", kst_opt::keep_tite, VARS_FLAG(set_true, keep_tite), KST_PASS_COMMON, ""},
    {"keep-window", kst_opt::keep_window, VARS_FLAG(set_true, keep_window), KST_PASS_COMMON, ""},
    {"last-key", kst_opt::last_key, VARS_FLAG(set_true, last_key), KST_PASS_COMMON, ""},
    {"max-input", kst_opt::max_input, VARS_NUMBER(max_input), KST_PASS_COMMON, "<n>"},
    {"no-cancel", kst_opt::no_cancel, VARS_FLAG(set_true, no_cancel), KST_PASS_COMMON, ""},
    {"no-close", kst_opt::no_close, NOTHING(set_true), KST_PASS_COMMON, nullptr},
    {"no-collapse", kst_opt::no_collapse, VARS_FLAG(set_true, no_collapse), KST_PASS_COMMON, ""},
    {"no-hot-list", kst_opt::no_hot_list, VARS_FLAG(set_true, no_hot_list), KST_PASS_COMMON, ""},
    {"no-kill", kst_opt::no_kill, VARS_FLAG(set_true, no_kill), KST_PASS_COMMON, ""},
    {"no-label", kst_opt::no_label, VARS_TEXT(no_label), KST_PASS_COMMON, "<str>"},
    {"no-lines", kst_opt::no_lines, VARS_FLAG(set_true, no_lines), KST_PASS_COMMON, ""},
    {"no-mouse", kst_opt::no_mouse, STATE_FLAG(set_true, no_mouse), KST_PASS_COMMON, ""},
    {"no-nl-expand", kst_opt::no_nl_expand, VARS_FLAG(set_true, no_nl_expand), KST_PASS_COMMON, ""},
    {"no-ok", kst_opt::no_ok, VARS_FLAG(set_true, no_ok), KST_PASS_COMMON, ""},
    {"no-shadow", kst_opt::no_shadow, STATE_FLAG(set_false, use_shadow), KST_PASS_COMMON, ""},
    {"ok-label", kst_opt::ok_label, VARS_TEXT(ok_label), KST_PASS_COMMON, "<str>"},
    {"output-fd", kst_opt::output_fd, NOTHING(none), KST_PASS_COMMON, "<fd>"},
    {"output-separator", kst_opt::output_separator, VARS_TEXT(output_separator), KST_PASS_COMMON, "<str>"},
    {"print-maxsize", kst_opt::print_maxsize, NOTHING(none), KST_PASS_COMMON, ""},
    {"print-size", kst_opt::print_size, VARS_FLAG(set_true, print_size), KST_PASS_COMMON, ""},
    {"print-text-only", kst_opt::print_text_only, STATE_FLAG(set_true, print_text_only), KST_PASS_COMMON | KST_PASS_SPECIAL, "<text> <height> <width>"},
    {"print-text-size", kst_opt::print_text_size, NOTHING(none), KST_PASS_COMMON | KST_PASS_SPECIAL, "<text> <height> <width>"},
    {"print-version", kst_opt::print_version, NOTHING(none), KST_PASS_COMMON | KST_PASS_SPECIAL, ""},
    {"quoted", kst_opt::quoted, VARS_FLAG(set_true, quoted), KST_PASS_COMMON, ""},
    {"screen-center", kst_opt::screen_center, NOTHING(set_true), KST_PASS_COMMON, nullptr},
    {"scrollbar", kst_opt::scrollbar, STATE_FLAG(set_true, use_scrollbar), KST_PASS_COMMON, ""},
    {"separate-output", kst_opt::separate_output, VARS_FLAG(set_true, separate_output), KST_PASS_COMMON, ""},
    {"separate-widget", kst_opt::separate_widget, STATE_TEXT(separate_widget), KST_PASS_COMMON, "<str>"},
    {"separator", kst_opt::output_separator, VARS_TEXT(output_separator), KST_PASS_COMMON, nullptr},
    {"single-quoted", kst_opt::single_quoted, VARS_FLAG(set_true, single_quoted), KST_PASS_COMMON, ""},
    {"size-err", kst_opt::size_err, VARS_FLAG(set_true, size_err), KST_PASS_COMMON, ""},
    {"sleep", kst_opt::sleep, VARS_NUMBER(sleep_seconds), KST_PASS_COMMON, "<secs>"},
    {"smooth", kst_opt::smooth, NOTHING(set_true), KST_PASS_COMMON, nullptr},
    {"stderr", kst_opt::std_err, NOTHING(none), KST_PASS_COMMON, ""},
    {"stdout", kst_opt::std_out, NOTHING(none), KST_PASS_COMMON, ""},
    {"tab-correct", kst_opt::tab_correct, VARS_FLAG(set_true, tab_correct), KST_PASS_COMMON, ""},
    {"tab-len", kst_opt::tab_len, STATE_NUMBER(tab_len), KST_PASS_COMMON, "<n>"},
    {"time-format", kst_opt::time_format, VARS_TEXT(time_format), KST_PASS_COMMON, "<str>"},
    {"timeout", kst_opt::timeout, VARS_NUMBER(timeout_seconds), KST_PASS_COMMON, "<secs>"},
    {"title", kst_opt::title, VARS_TEXT(title), KST_PASS_COMMON, "<title>"},
    {"trim", kst_opt::trim, VARS_FLAG(set_true, trim), KST_PASS_COMMON, ""},
    {"under-mouse", kst_opt::under_mouse, NOTHING(set_true), KST_PASS_COMMON, nullptr},
    {"version", kst_opt::version, NOTHING(none), KST_PASS_COMMON | KST_PASS_SPECIAL, ""},
    {"visit-items", kst_opt::visit_items, STATE_FLAG(set_true, visit_items), KST_PASS_COMMON, ""},
    {"wmclass", kst_opt::wmclass, NOTHING(text), KST_PASS_COMMON, nullptr},
    {"yes-label", kst_opt::yes_label, VARS_TEXT(yes_label), KST_PASS_COMMON, "<str>"},
    {"cancel-button", kst_opt::cancel_label, VARS_TEXT(cancel_label), KST_PASS_COMMON, nullptr},
    {"fb", kst_opt::fb, NOTHING(set_true), KST_PASS_COMMON, nullptr},
    {"fullbutton", kst_opt::fb, NOTHING(set_true), KST_PASS_COMMON, nullptr},
    {"no-button", kst_opt::no_label, VARS_TEXT(no_label), KST_PASS_COMMON, nullptr},
    {"ok-button", kst_opt::ok_label, VARS_TEXT(ok_label), KST_PASS_COMMON, nullptr},
    {"scrolltext", kst_opt::scrollbar, STATE_FLAG(set_true, use_scrollbar), KST_PASS_COMMON, nullptr},
    {"topleft", kst_opt::begin, VARS_FLAG(set_true, begin), KST_PASS_COMMON, nullptr},
    {"yes-button", kst_opt::yes_label, VARS_TEXT(yes_label), KST_PASS_COMMON, nullptr},
    {"week-start", kst_opt::week_start, VARS_TEXT(week_start), KST_PASS_COMMON, "<str>"},
    {"iso-week", kst_opt::iso_week, VARS_FLAG(set_true, iso_week), KST_PASS_COMMON, nullptr},
    {"no-items", kst_opt::no_items, VARS_FLAG(set_true, no_items), KST_PASS_COMMON, ""},
    {"no-tags", kst_opt::no_tags, VARS_FLAG(set_true, no_tags), KST_PASS_COMMON, ""},
    {"reorder", kst_opt::reorder, VARS_FLAG(set_true, reorder), KST_PASS_COMMON, ""},
    {"noitem", kst_opt::no_items, VARS_FLAG(set_true, no_items), KST_PASS_COMMON, nullptr},
    {"notags", kst_opt::no_tags, VARS_FLAG(set_true, no_tags), KST_PASS_COMMON, nullptr},
    {"trace", kst_opt::trace, NOTHING(none), KST_PASS_COMMON, "<file>"},
    // widget options
    {"buildlist", kst_opt::buildlist, NOTHING(none), KST_PASS_WIDGET, "<text> <height> <width> <list-height> <tag1> <item1> <status1>..."},
    {"calendar", kst_opt::calendar, NOTHING(none), KST_PASS_WIDGET, "<text> <height> <width> <day> <month> <year>"},
    {"checklist", kst_opt::checklist, NOTHING(none), KST_PASS_WIDGET, checklist_param},
    {"dselect", kst_opt::dselect, NOTHING(none), KST_PASS_WIDGET, "<directory> <height> <width>"},
    {"editbox", kst_opt::editbox, NOTHING(none), KST_PASS_WIDGET, "<file> <height> <width>"},
    {"form", kst_opt::form, NOTHING(none), KST_PASS_WIDGET, form_param},
    {"fselect", kst_opt::fselect, NOTHING(none), KST_PASS_WIDGET, "<filepath> <height> <width>"},
    {"gauge", kst_opt::gauge, NOTHING(none), KST_PASS_WIDGET, "<text> <height> <width> [<percent>]"},
    {"guage", kst_opt::gauge, NOTHING(none), KST_PASS_WIDGET, nullptr},
    {"infobox", kst_opt::infobox, NOTHING(none), KST_PASS_WIDGET, "<text> <height> <width>"},
    {"inputbox", kst_opt::inputbox, NOTHING(none), KST_PASS_WIDGET, "<text> <height> <width> [<init>]"},
    {"inputmenu", kst_opt::inputmenu, NOTHING(none), KST_PASS_WIDGET, "<text> <height> <width> <menu height> <tag1> <item1>..."},
    {"menu", kst_opt::menu, NOTHING(none), KST_PASS_WIDGET, "<text> <height> <width> <menu height> <tag1> <item1>..."},
    {"mixedform", kst_opt::mixedform, NOTHING(none), KST_PASS_WIDGET, "<text> <height> <width> <form height> <label1> <l_y1> <l_x1> <item1> <i_y1> <i_x1> <flen1> <ilen1> <itype>..."},
    {"mixedgauge", kst_opt::mixedgauge, NOTHING(none), KST_PASS_WIDGET, "<text> <height> <width> <percent> <tag1> <item1>..."},
    {"msgbox", kst_opt::msgbox, NOTHING(none), KST_PASS_WIDGET, "<text> <height> <width>"},
    {"passwordbox", kst_opt::passwordbox, NOTHING(none), KST_PASS_WIDGET, "<text> <height> <width> [<init>]"},
    {"passwordform", kst_opt::passwordform, NOTHING(none), KST_PASS_WIDGET, form_param},
    {"pause", kst_opt::pause, NOTHING(none), KST_PASS_WIDGET, "<text> <height> <width> <seconds>"},
    {"prgbox", kst_opt::prgbox, NOTHING(none), KST_PASS_WIDGET, "<text> <command> <height> <width>"},
    {"programbox", kst_opt::programbox, NOTHING(none), KST_PASS_WIDGET, "<text> <height> <width>"},
    {"progressbox", kst_opt::progressbox, NOTHING(none), KST_PASS_WIDGET, "<text> <height> <width>"},
    {"radiolist", kst_opt::radiolist, NOTHING(none), KST_PASS_WIDGET, checklist_param},
    {"rangebox", kst_opt::rangebox, NOTHING(none), KST_PASS_WIDGET, "<text> <height> <width> <min-value> <max-value> <default-value>"},
    {"tailbox", kst_opt::tailbox, NOTHING(none), KST_PASS_WIDGET, "<file> <height> <width>"},
    {"tailboxbg", kst_opt::tailboxbg, NOTHING(none), KST_PASS_WIDGET, "<file> <height> <width>"},
    {"textbox", kst_opt::textbox, NOTHING(none), KST_PASS_WIDGET, "<file> <height> <width>"},
    {"timebox", kst_opt::timebox, NOTHING(none), KST_PASS_WIDGET, "<text> <height> <width> <hour> <minute> <second>"},
    {"treeview", kst_opt::treeview, NOTHING(none), KST_PASS_WIDGET, "<text> <height> <width> <list-height> <tag1> <item1> <status1> <depth1>..."},
    {"yesno", kst_opt::yesno, NOTHING(none), KST_PASS_WIDGET, "<text> <height> <width>"},
};
// clang-format on

#undef VARS_FIELD
#undef STATE_FIELD
#undef VARS_FLAG
#undef VARS_NUMBER
#undef VARS_TEXT
#undef STATE_FLAG
#undef STATE_NUMBER
#undef STATE_TEXT
#undef NOTHING

// Adding or removing a row stops the build until this number is updated as well.
static_assert(std::size(option_table) == 131, "101 common and special rows, 30 widget rows");

// Usage errors about an option's parameter quote at most this much of the option.
constexpr int QUOTE_LEN = 20;

// The format has to contain one %.*s, which takes QUOTE_LEN as its precision and then the option
// text. Callers carry on as if the value were valid after this call, so it must not return.
[[noreturn]] void parameter_error(const char* fmt, const char* option) {
    // Large enough for both formats used here: the numeric one has 33 fixed characters, plus at
    // most 20 quoted ones and the terminator, 54 in all.
    char message[80];
    snprintf(message, sizeof message, fmt, QUOTE_LEN, option);
    kst_usage_error(message);
}

// Returns the first row with this exact name that belongs to at least one pass in the mask, or
// nullptr. The text comes without its leading dashes. For instance, "msgbox" is found with
// KST_PASS_WIDGET but not with KST_PASS_COMMON, while "version" is found with either the common or
// the special mask.
const kst_option* exact_match(const char* text, unsigned mask) {
    for (const auto& row : option_table)
        if ((row.pass & mask) != 0 && strcmp(row.name, text) == 0) return &row;
    return nullptr;
}

// The negated spellings are tried through a small buffer: a text too long for it is longer than
// every name in the table and cannot match.
constexpr size_t NEGATED_NAME_SIZE = 48;

// Runs at compile time, which is why it measures names with char_traits instead of strlen.
constexpr size_t longest_name() {
    size_t longest = 0;
    for (const auto& row : option_table)
        longest = std::max(longest, std::char_traits<char>::length(row.name));
    return longest;
}
// The 4 is "no-" plus the terminator. The longest names, such as "column-separator", have 16
// characters, so 20 of the 48 bytes are needed today; a much longer new name would stop the build
// here rather than be missed by match_with_no.
static_assert(longest_name() + 4 <= NEGATED_NAME_SIZE);

// Looks for the row whose name is "no-" followed by the given text, so "shadow" finds no-shadow.
const kst_option* match_with_no(const char* rest, unsigned mask) {
    char name[NEGATED_NAME_SIZE];
    // The check comes before formatting so that a truncated name is never compared: 44 characters
    // just fit, 45 are turned away.
    if (strlen(rest) + 4 > sizeof name) return nullptr;
    snprintf(name, sizeof name, "no-%s", rest);
    return exact_match(name, mask);
}

// Tests the two letters alone, without a dash, so it holds for "no-shadow", "noshadow" and
// "notags" alike.
bool begins_with_no(const char* text) {
    return strncmp(text, "no", 2) == 0;
}

// A letter has to follow the two dashes, so a bare "--", a negative number such as "-5" and "--5"
// are not options. The tests run left to right and stop at the first failure, which keeps them
// from reading beyond the end of a short word.
bool looks_like_option(const char* token) {
    return token != nullptr && token[0] == '-' && token[1] == '-' &&
           isalpha(static_cast<unsigned char>(token[2])) != 0;
}

// A flag found by its own name takes the row's value; a negated spelling flips it unless the
// token and the name agree about starting with "no".
bool flag_value(const kst_option& row, const char* token) {
    // Skips the two dashes; the token has already been matched by kst_find_option, so they are
    // there.
    const char* text = token + 2;
    bool set_true = row.kind == kst_opt_kind::set_true;
    if (strcmp(text, row.name) == 0) return set_true;
    // Worked cases: "--nobeep" finds beep, only one of the two starts with "no", and the set_true
    // row gives false. "--noshadow" finds no-shadow, both start with "no", and the set_false row
    // gives false, the same as its own name. "--shadow" finds the same row, they disagree, and the
    // result is true.
    bool agree = begins_with_no(text) == begins_with_no(row.name);
    return set_true ? agree : !agree;
}

// Used for trace lines alone. It tells just two records apart, so callers first make sure that the
// row has one.
const char* record_name(kst_opt_record record) {
    return record == kst_opt_record::vars ? "kestro_vars" : "kestro_state";
}

// Turns a row into the address of its field in the live global record. The row must have a record:
// one built with NOTHING would give an address one byte before kestro_state.
char* field_address(const kst_option& row) {
    // The base is a char pointer because offsetof counts in bytes.
    char* base = row.record == kst_opt_record::vars ? reinterpret_cast<char*>(&kestro_vars)
                                                    : reinterpret_cast<char*>(&kestro_state);
    return base + row.field_offset;
}

const char* truth(bool value) {
    return value ? "TRUE" : "FALSE";
}

// Reads the row's parameter (if its kind has one) and stores it in the row's field.
void store_value(const kst_option& row, char** argv, int* index) {
    // Rows without a record still go through the switch, so that their parameter is consumed and
    // the value appears in the trace.
    bool stored = row.record != kst_opt_record::none;
    switch (row.kind) {
    case kst_opt_kind::set_true:
    case kst_opt_kind::set_false: {
        // The token as typed is needed here, not the row's name, because a negated spelling leads
        // to the same row. Flags have no parameter at this point, so the index still stands on the
        // option.
        bool value = flag_value(row, argv[*index]);
        if (!stored) {
            kst_trace_printf("#\t.. defer setting %s = %s\n", row.name, truth(value));
            break;
        }
        *reinterpret_cast<bool*>(field_address(row)) = value;
        kst_trace_printf("#\t.. set %s.%s = %s\n", record_name(row.record), row.name, truth(value));
        break;
    }
    case kst_opt_kind::number: {
        // Read before the test for a field, since this call moves the index past the parameter;
        // left where it was, the number would next be looked up as an option.
        int value = kst_option_number(argv, index);
        if (!stored) {
            kst_trace_printf("#\t.. defer setting %s = %d\n", row.name, value);
            break;
        }
        *reinterpret_cast<int*>(field_address(row)) = value;
        kst_trace_printf("#\t.. set %s.%s = %d\n", record_name(row.record), row.name, value);
        break;
    }
    case kst_opt_kind::text: {
        // The stored pointer refers to the argument itself, not to a copy, so the argument strings
        // have to stay in place and unchanged for as long as the records are used.
        const char* value = kst_option_string(argv, index);
        if (!stored) {
            kst_trace_printf("#\t.. defer setting %s = %s\n", row.name, value);
            break;
        }
        *reinterpret_cast<const char**>(field_address(row)) = value;
        kst_trace_printf("#\t.. set %s.%s = %s\n", record_name(row.record), row.name, value);
        break;
    }
    case kst_opt_kind::none:
        break;
    }
}

// Ties a button name accepted on the command line to the exit code it stands for. Several names
// may share a code, as "ok" and "yes" do.
struct button_name {
    const char* name;
    int code;
};

const button_name button_names[] = {
    {"ok", KST_OK},     {"yes", KST_OK},    {"cancel", KST_CANCEL},
    {"no", KST_CANCEL}, {"help", KST_HELP}, {"extra", KST_EXTRA},
};

// Accepts the names in any letter case, so "Yes" and "yes" both choose KST_OK. An unknown name
// ends in a usage error.
void set_default_button(const char* text) {
    for (const auto& button : button_names) {
        if (strcasecmp(text, button.name) != 0) continue;
        kestro_vars.default_button = button.code;
        // The two fields describe the same choice and are set together: "no" or "cancel" turns
        // defaultno on, and another button turns it off again if --defaultno came earlier.
        kestro_vars.defaultno = button.code == KST_CANCEL;
        return;
    }
    char message[80];
    snprintf(message, sizeof message, "Button name \"%.*s\" unknown", QUOTE_LEN, text);
    kst_usage_error(message);
}

// The arguments that hold a password: a password box's initial text, every value of a password
// form, and the values of a mixed form's hidden items (type bit 1). The trace is often kept or
// passed around, so the listing hides them as the boxes hide what is typed.
std::vector<bool> secret_arguments(int argc, char** argv) {
    constexpr int FIRST_ITEM = 5; // after the option, the text, the sizes and the form height
    constexpr int VALUE = 3;      // label, its row and column, then the value
    std::vector<bool> secret(static_cast<size_t>(std::max(argc, 0)), false);
    // Goes through the whole command line, not just the first widget, since several widgets can be
    // chained in one call.
    for (int j = 0; j < argc; ++j) {
        if (!kst_is_option(argv[j])) continue;
        const kst_opt code = kst_option_code(argv[j], KST_PASS_WIDGET);
        // The count includes the option itself and is capped at the arguments that remain, so the
        // positions computed below stay inside both argv and the vector.
        const int count = std::min(kst_count_tokens(argv + j), argc - j);
        // Position 4 follows the option, the text, the height and the width. It is optional, hence
        // the test that there are more than four tokens.
        if (code == kst_opt::passwordbox && count > 4) secret[static_cast<size_t>(j + 4)] = true;
        // Arguments per item: eight in a password form, nine in a mixed form, which adds the item
        // type at the end. A group of 0 means another widget and skips the loop.
        const int group = code == kst_opt::passwordform ? 8 : code == kst_opt::mixedform ? 9 : 0;
        // With a password form of 21 tokens, t takes the values 5 and 13, as 13 + 8 is still
        // within the count, and the arguments at j + 8 and j + 16 are marked.
        for (int t = FIRST_ITEM; group > 0 && t + group <= count; t += group) {
            // In a mixed form the last argument of the group is the type. Its lowest bit decides,
            // so types 1 and 3 are hidden while 0 and 2 are shown.
            const bool hidden = code == kst_opt::passwordform ||
                                (strtol(argv[j + t + group - 1], nullptr, 10) & 1) != 0;
            if (hidden) secret[static_cast<size_t>(j + t + VALUE)] = true;
        }
    }
    return secret;
}

} // namespace

// On entry the index stands on the option, and on return on the file name.
void kst_trace_option(int argc, char** argv, int* index) {
    // Taken even when a trace is already running, so that a repeated --trace still consumes its
    // file name.
    const char* path = kst_option_string(argv, index);
    if (kestro_state.trace_output != nullptr)
        kst_trace_printf("# ignore extra --trace option\n");
    else
        kst_trace_file(path);
    kst_trace_printf("# Parameters:\n");
    // Built after the trace has been set up, and before the first argument is written, so the
    // listing can replace passwords as it goes.
    const std::vector<bool> secret = secret_arguments(argc, argv);
    for (int j = 0; j < argc; ++j)
        kst_trace_printf("#\targv[%d] = %s\n", j,
                         secret[static_cast<size_t>(j)] ? KST_TRACE_HIDDEN : argv[j]);
}

namespace {

// Reports go to the configured output if one has been set up by now, otherwise to standard error.
FILE* report_stream() {
    return kestro_state.output != nullptr ? kestro_state.output : stderr;
}

// Curses keeps its counts at 0 until it first starts.
bool curses_never_sized() {
    return LINES < 1 && COLS < 1;
}

// Asks one descriptor for its terminal size and stores it in kestro_state. Returns false and
// leaves the state alone if the descriptor is negative or has no size to give, so callers can try
// the next one.
bool take_tty_size(int fd) {
    int rows = 0;
    int cols = 0;
    if (fd < 0 || kst_tty_size(fd, &rows, &cols) != 0) return false;
    kestro_state.screen_height = rows;
    kestro_state.screen_width = cols;
    return true;
}

// The stream the program reads from if one is set, else standard input. fileno can give -1, which
// take_tty_size turns down.
int input_descriptor() {
    return fileno(kestro_state.input != nullptr ? kestro_state.input : stdin);
}

// Without curses the only size there is comes from the terminal driver; the input may be a pipe,
// so the other standard streams are asked too. With no terminal on any of them (a script run
// from cron), LINES and COLUMNS stand in for it, else the 24 x 80 of a classic terminal.
void take_screen_size() {
    // The order matters, as evaluation stops at the first success: sizes from curses win, then the
    // input's terminal, then standard error, then standard output.
    if (!curses_never_sized() || take_tty_size(input_descriptor()) ||
        take_tty_size(STDERR_FILENO) || take_tty_size(STDOUT_FILENO))
        return;
    constexpr int CLASSIC_LINES = 24;
    constexpr int CLASSIC_COLUMNS = 80;
    int rows = 0;
    int cols = 0;
    // A variable counts only if it holds a number above 0. The two are judged separately, so with
    // LINES=50 and no COLUMNS the result is 50 x 80.
    kestro_state.screen_height =
        kst_getenv_number("LINES", &rows) && rows > 0 ? rows : CLASSIC_LINES;
    kestro_state.screen_width =
        kst_getenv_number("COLUMNS", &cols) && cols > 0 ? cols : CLASSIC_COLUMNS;
}

void report_maxsize(int argc, int index) {
    // Nothing follows the option, so there is no widget to run and the session is ended before the
    // report is written.
    if (index + 1 >= argc) {
        no_widget_needed = true;
        kst_end_session();
    }
    take_screen_size();
    FILE* out = report_stream();
    fflush(out);
    int shadow = kestro_state.use_shadow ? 1 : 0;
    // Curses' own counts come first; the sizes in kestro_state stand in while those are still 0.
    int lines = LINES > 0 ? LINES : kestro_state.screen_height;
    int cols = COLS > 0 ? COLS : kestro_state.screen_width;
    // A shadow takes one row and two columns, so a 24 x 80 terminal is reported as 23, 78 with
    // shadows and as 24, 80 without.
    fprintf(out, "MaxSize: %d, %d\n", lines - shadow, cols - 2 * shadow);
}

// --print-text-size / --print-text-only <text> [<height> [<width>]]: without reports the text
// and the numbers are only skipped.
void report_text(const kst_option& row, int argc, char** argv, int* index, bool reports) {
    int tokens = kst_count_tokens(argv + *index);
    if (reports) take_screen_size();
    // Copied into a string because the text is passed on below through a writable pointer; changes
    // made there must not reach the argument itself.
    std::string text = kst_option_string(argv, index);
    if (reports && *index + 1 >= argc) {
        no_widget_needed = true;
        kst_end_session();
    }
    int extra_lines = 0;
    int min_width = 0;
    if (*index + 1 < argc) {
        // The numbers are converted only when reporting; otherwise the index just steps over them.
        // Both ways must move the index by the same amount, or the next option would be looked for
        // in the wrong place.
        if (reports) extra_lines = kst_token_number(argv, *index + 1);
        ++*index;
        if (tokens != 1 && *index + 1 < argc) {
            if (reports) min_width = kst_token_number(argv, *index + 1);
            ++*index;
        }
    }
    if (!reports) return;

    // The text is read through c_str from here on, up to its first terminator, so it does not
    // matter if it has become shorter than the string's recorded length.
    kst_tidy_text(text.data());
    int height = 0;
    int width = 0;
    kst_auto_size(nullptr, text.c_str(), &height, &width, extra_lines, min_width);
    if (row.code == kst_opt::print_text_size) {
        // What is printed is the text's size held in kestro_state, not the local height and width,
        // which go to the drawing call.
        fprintf(report_stream(), "%d %d\n", kestro_state.text_height, kestro_state.text_width);
        return;
    }
    kestro_state.print_text_only = true;
    kst_draw_text(stdscr, text.c_str(), height, width);
    kestro_state.print_text_only = false;
}

// What an option does beyond storing its value. Runs for negated spellings too.
void extra_action(const kst_option& row, int argc, char** argv, int* index, bool reports) {
    switch (row.code) {
    case kst_opt::ascii_lines:
        // The two line styles exclude each other, so the later option on the command line wins.
        kestro_vars.no_lines = false;
        break;
    case kst_opt::no_lines:
        kestro_vars.ascii_lines = false;
        break;
    case kst_opt::begin:
        // topleft shares its code with begin but takes no parameters, so the name has to tell them
        // apart.
        if (strcmp(row.name, "topleft") == 0) {
            kestro_vars.begin_y = 0;
            kestro_vars.begin_x = 0;
        } else {
            // The row for begin is a plain flag, so its two numbers are read here, row first and
            // column second. Each call moves the index by one, so swapping the lines would swap
            // the coordinates.
            kestro_vars.begin_y = kst_option_number(argv, index);
            kestro_vars.begin_x = kst_option_number(argv, index);
        }
        break;
    case kst_opt::default_button:
        // store_value has already moved the index on to the button's name.
        set_default_button(argv[*index]);
        break;
    case kst_opt::defaultno:
        kestro_vars.default_button = KST_CANCEL;
        break;
    case kst_opt::no_mouse:
        mousemask(0, nullptr);
        break;
    case kst_opt::visit_items:
        kestro_state.visit_columns = 1;
        break;
    case kst_opt::iso_week:
        // Supplies a first day only if none was chosen: an earlier --week-start is kept, and a
        // later one overwrites this value.
        if (kestro_vars.week_start == nullptr) kestro_vars.week_start = "1";
        break;
    case kst_opt::trace:
        kst_trace_option(argc, argv, index);
        break;
    case kst_opt::print_maxsize:
        if (reports) report_maxsize(argc, *index);
        break;
    case kst_opt::print_version:
        if (reports) fprintf(report_stream(), "Version: %s\n", KESTRO_VERSION);
        break;
    case kst_opt::print_text_size:
        report_text(row, argc, argv, index, reports);
        break;
    case kst_opt::print_text_only:
        report_text(row, argc, argv, index, reports);
        // The flag means "writing the text now"; left on, later boxes would not be drawn.
        kestro_state.print_text_only = false;
        break;
    default:
        break;
    }
}

} // namespace

// Accepts text that is a number to its very end and fits an int. Empty or null text, "12abc" and
// out-of-range values give false and leave *value unchanged. With base 0, "0x10" reads as 16 and
// "010" as 8.
bool kst_whole_number(const char* text, int base, int* value) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    long number = strtol(text, &end, base);
    // Where long is wider than int, 3000000000 is converted without ERANGE, so the int limits have
    // to be checked too. Text without any digits is caught by the first test, because end then
    // still points at its start.
    if (*end != '\0' || errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
    *value = static_cast<int>(number);
    return true;
}

// Finds the row for a token as typed, dashes included, or returns nullptr. The exact name comes
// first, so a name that itself starts with "no", such as notags, is not taken for a negation.
const kst_option* kst_find_option(const char* token, unsigned mask) {
    if (!looks_like_option(token)) return nullptr;
    const char* text = token + 2;
    if (const kst_option* row = exact_match(text, mask)) return row;
    // Text without "no" can still be the opposite of a no- row: "--shadow" leads to no-shadow, and
    // flag_value then works out the reversed value.
    if (!begins_with_no(text)) return match_with_no(text, mask);
    // Drops "no-" or "no", whichever was typed. "--nocancel" leaves "cancel", which matches
    // no-cancel on the next line; "--no-beep" leaves "beep", which has no such row and is found by
    // its plain name in the last step.
    const char* rest = text + (text[2] == '-' ? 3 : 2);
    if (const kst_option* row = match_with_no(rest, mask)) return row;
    return exact_match(rest, mask);
}

// For callers that need only the meaning; spellings that share a code cannot be told apart by the
// result. A token without a row in these passes gives kst_opt::none.
kst_opt kst_option_code(const char* token, unsigned mask) {
    const kst_option* row = kst_find_option(token, mask);
    return row != nullptr ? row->code : kst_opt::none;
}

// Has two modes. Before the options have been recorded it judges by spelling; afterwards it goes
// by the recorded list.
bool kst_is_option(const char* token) {
    if (token == nullptr) return false;
    // Once recorded, only the recorded entries are options, so a word protected by "--" is not.
    if (char* const* list = kst_option_list()) {
        // Compares addresses, not text: of two equal words, only the one recorded counts. Callers
        // therefore have to pass the original argument pointer; a copy of the string would not be
        // found.
        for (; *list != nullptr; ++list)
            if (*list == token) return true;
        return false;
    }
    if (!looks_like_option(token)) return false;
    // Past the leading dashes and letter, only lower-case letters, digits and dashes may occur.
    // "--Title" or "--title=x" stops the program with an error instead of being taken as ordinary
    // text.
    if (token[strspn(token, "0123456789-abcdefghijklmnopqrstuvwxyz")] != '\0')
        kst_fatal_error("Invalid option \"%s\"", token);
    return true;
}

// Expects the index on the option and leaves it on the number. The null pointer that ends argv
// makes kst_whole_number fail, so a missing parameter gets the same error as a malformed one.
int kst_option_number(char** argv, int* index) {
    int value = 0;
    if (!kst_whole_number(argv[*index + 1], 0, &value))
        parameter_error("Expected a numeric-parameter for %.*s", argv[*index]);
    ++*index;
    return value;
}

// Takes the next word whatever it looks like, even one that starts with dashes; only the end of
// argv is an error. The result points into argv and belongs to it.
char* kst_option_string(char** argv, int* index) {
    if (argv[*index + 1] == nullptr)
        parameter_error("Expected a string-parameter for %.*s", argv[*index]);
    ++*index;
    return argv[*index];
}

// Applies common options from start onwards and returns the position of the first argument that is
// not one, or argc. With "--title Hi --msgbox ..." and start at 1, the title moves j to 2, the
// loop steps to 3, and 3 is returned. With reports false, the options that print something consume
// their arguments but stay silent.
int process_common_options(int argc, char** argv, int start, bool reports) {
    kst_trace_printf("# process_common_options, offset %d:%d\n", start, argc);
    int j = start;
    for (; j < argc; ++j) {
        kst_trace_printf("#\targv[%d] = %s\n", j, argv[j]);
        const kst_option* row = kst_find_option(argv[j], KST_PASS_COMMON);
        // Widget names, plain text and special-only options such as and-widget are not found with
        // the common mask and end the pass.
        if (row == nullptr) break;
        // The value is stored before the extra action, which relies on the position store_value
        // leaves in j.
        store_value(*row, argv, &j);
        extra_action(*row, argc, argv, &j, reports);
    }
    // A ratio or tab width below 1 would break sizing; such values mean the default.
    if (kestro_state.aspect < 1) kestro_state.aspect = KST_DEFAULT_ASPECT;
    if (kestro_state.tab_len < 1) kestro_state.tab_len = KST_DEFAULT_TAB_LEN;
    return j < argc ? j : argc;
}

// Copies the record as it stands; its text fields are pointers, so the copy shares their strings
// with the original.
void kst_snapshot_vars(kestro_vars_t* copy) {
    *copy = kestro_vars;
}

void kst_restore_snapshot(const kestro_vars_t* copy) {
    // A result built while the nested widget ran must survive the restore.
    char* result = kestro_vars.input_result;
    // The pointer and its size are saved together before the assignment overwrites them. The
    // snapshot's own pair is dropped, as it describes the result from before the nested widget.
    int size = kestro_vars.result_size;
    kestro_vars = *copy;
    kestro_vars.input_result = result;
    kestro_vars.result_size = size;
}

// The index is a position in the name table, not an exit code. A caller can count up from 0 until
// it gets nullptr, which comes at 6.
const char* kst_button_name(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(button_names))) return nullptr;
    return button_names[index].name;
}

// Gives read access to the whole table, including rows whose parameter text is nullptr. The table
// lives as long as the program, so the caller must not free it.
const kst_option* kst_option_rows(int* count) {
    *count = static_cast<int>(std::size(option_table));
    return option_table;
}
