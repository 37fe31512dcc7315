// The widget table: how many tokens each widget option may have, and the adapters that turn a
// widget's positional tokens into the arguments of its run function. Also the --help text, which
// is generated from the option rows.
#include "cli/kestro.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "screen/screen.h"
#include "widgets/widgets.h"

namespace {

// Whether tokens 1 to n all exist in the array (which may run past the widget's own tokens).
bool has_token(char** av, int n) {
    // Stops at the first null entry, so the scan does not read past the terminator even when n
    // lies far beyond it. Entry 0 is not examined.
    for (int k = 1; k <= n; ++k)
        if (av[k] == nullptr) return false;
    return true;
}

// A numeric argument whose token is missing from the array is 0.
int number_at(char** av, int n) {
    // A token that is present but is not a number ends the program in kst_token_number; 0 stands
    // for absence alone.
    return has_token(av, n) ? kst_token_number(av, n) : 0;
}

// Gives an empty string for a missing token, so callers get a valid pointer either way.
const char* text_at(char** av, int n) {
    return has_token(av, n) ? av[n] : "";
}

// Text, height and width from consecutive tokens starting at the given one.
void take_box(char** av, int first, kst_widget_args* a) {
    a->text = text_at(av, first);
    a->height = number_at(av, first + 1);
    a->width = number_at(av, first + 2);
}

// The items that the given number of item tokens make, per_item tokens each.
int whole_items(int tokens, int per_item) {
    char message[256];
    // Covers zero tokens too, so a caller for which an empty list is legal has to handle that
    // before calling. The code relies on kst_usage_error ending the program: nothing here returns
    // an error value.
    if (tokens < per_item) {
        snprintf(message, sizeof message, "Expected %d arguments, found only %d", per_item, tokens);
        kst_usage_error(message);
    }
    // A partial last item is refused, not dropped: 5 tokens at 3 per item leave 2 over and report
    // "found extra 2".
    if (tokens % per_item != 0) {
        snprintf(message, sizeof message, "Expected %d arguments, found extra %d", per_item,
                 tokens % per_item);
        kst_usage_error(message);
    }
    return tokens / per_item;
}

// Token 4 is the list (or form) height; the items follow it, up to the widget's last token
// (tokens counts the widget option too), so the long list is not counted again.
void take_items(char** av, int tokens, int per_item, kst_widget_args* a) {
    a->numbers[0] = number_at(av, 4);
    // The array may end before the list height, as in "--buildlist t 0 0". The scan then finds the
    // null terminator, because av + 5 would point beyond the array. The consumed count stays as
    // the caller set it.
    if (!has_token(av, 4)) {
        int end = 1;
        while (av[end] != nullptr)
            ++end;
        a->items = av + end; // the terminator: an empty list
        a->item_count = 0;
        return;
    }
    a->items = av + 5;
    // With 9 tokens and 2 per item, the 4 tokens after the first 5 make 2 items. An empty list is
    // settled here, since whole_items would treat it as an error.
    a->item_count = tokens > 5 && !kst_is_option(av[5]) ? whole_items(tokens - 5, per_item) : 0;
    // The 5 stands for the widget option, text, height, width and list height; 2 items of 2 tokens
    // give 5 + 4 = 9.
    a->consumed = 5 + per_item * a->item_count;
}

// Item help adds a token to every item; --no-items takes the item text away.
int item_tokens(int fixed) {
    // The fixed count leaves out the item text. A menu passes 1, which gives 2 tokens per item
    // normally, 3 with item help, 1 with --no-items, and 2 with both.
    return fixed + (kestro_vars.no_items ? 0 : 1) + (kestro_vars.item_help ? 1 : 0);
}

// Optional trailing numbers of the pickers: -1 when the widget's tokens stop short of them.
void take_optional(char** av, int tokens, kst_widget_args* a) {
    // The count includes the widget option at index 0, so token 4 + k belongs to the widget once
    // there are 5 + k tokens. With 6 tokens the first two numbers are read and the third is -1.
    for (int k = 0; k < 3; ++k)
        a->numbers[k] = tokens >= 5 + k ? number_at(av, 4 + k) : -1;
}

// offset_add works both ways: it brings in the number of tokens, where 0 or less asks for a count,
// and takes back the number consumed.
kst_widget_args convert(kst_opt code, char** av, int* offset_add) {
    kst_widget_args a = kst_convert_widget_args(code, av, *offset_add);
    *offset_add = a.consumed;
    return a;
}

// Like the other adapters, converts first, which stores the consumed count through add before the
// box runs, and then returns the result code of the box.
int yesno_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::yesno, av, add);
    return kestro_yesno(title, a.text, a.height, a.width);
}

// Shares its run function with infobox_adapter; the last argument, 1 here and 0 there, is what
// tells the two apart.
int msgbox_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::msgbox, av, add);
    return kestro_msgbox(title, a.text, a.height, a.width, 1);
}

int infobox_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::infobox, av, add);
    return kestro_msgbox(title, a.text, a.height, a.width, 0);
}

int textbox_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::textbox, av, add);
    return kestro_textbox(title, a.text, a.height, a.width);
}

int editbox_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::editbox, av, add);
    return kestro_editbox(title, a.text, a.height, a.width);
}

// The foreground and background variants differ in the last argument alone, 0 here and 1 in
// tailboxbg_adapter.
int tailbox_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::tailbox, av, add);
    return kestro_tailbox(title, a.text, a.height, a.width, 0);
}

int tailboxbg_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::tailboxbg, av, add);
    return kestro_tailbox(title, a.text, a.height, a.width, 1);
}

int fselect_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::fselect, av, add);
    return kestro_fselect(title, a.text, a.height, a.width);
}

int dselect_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::dselect, av, add);
    return kestro_dselect(title, a.text, a.height, a.width);
}

// The initial text is null when the widget has no fifth token, so the run function must accept
// null. The final 0 becomes 1 for the password variant.
int inputbox_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::inputbox, av, add);
    return kestro_inputbox(title, a.text, a.height, a.width, a.init, 0);
}

int passwordbox_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::passwordbox, av, add);
    return kestro_inputbox(title, a.text, a.height, a.width, a.init, 1);
}

int pause_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::pause, av, add);
    return kestro_pause(title, a.text, a.height, a.width, a.numbers[0]);
}

int gauge_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::gauge, av, add);
    return kestro_gauge(title, a.text, a.height, a.width, a.numbers[0]);
}

int mixedgauge_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::mixedgauge, av, add);
    return kestro_mixedgauge(title, a.text, a.height, a.width, a.numbers[0], a.item_count, a.items);
}

int menu_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::menu, av, add);
    return kestro_menu(title, a.text, a.height, a.width, a.numbers[0], a.item_count, a.items);
}

int inputmenu_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::inputmenu, av, add);
    kestro_vars.input_menu_mode = true;
    kestro_vars.extra_button = true;
    // Owns the default label for the length of this call. It stays null when a label was already
    // given, and that label is then left alone.
    kst_heap_text rename;
    if (kestro_vars.extra_label == nullptr) {
        rename.reset(kst_strclone("Rename"));
        kestro_vars.extra_label = rename.get();
    }
    int code = kestro_menu(title, a.text, a.height, a.width, a.numbers[0], a.item_count, a.items);
    // The global still points at text that rename owns, so it is cleared before rename goes out of
    // scope. The test on rename keeps a label set by the user.
    if (rename != nullptr) kestro_vars.extra_label = nullptr;
    return code;
}

int checklist_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::checklist, av, add);
    return kestro_checklist(title, a.text, a.height, a.width, a.numbers[0], a.item_count, a.items,
                            KST_CHECKLIST_KIND);
}

int radiolist_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::radiolist, av, add);
    return kestro_checklist(title, a.text, a.height, a.width, a.numbers[0], a.item_count, a.items,
                            KST_RADIOLIST_KIND);
}

// The two-list and tree boxes show no tags, whatever the options say.
int buildlist_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::buildlist, av, add);
    // Set after the conversion, which reads no_items and item_help but not no_tags, so hiding the
    // tags has no effect on how tokens are split into items.
    kst_scoped_value<bool> no_tags(kestro_vars.no_tags, true);
    return kestro_buildlist(title, a.text, a.height, a.width, a.numbers[0], a.item_count, a.items,
                            kestro_vars.reorder ? 1 : 0);
}

int treeview_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::treeview, av, add);
    kst_scoped_value<bool> no_tags(kestro_vars.no_tags, true);
    return kestro_treeview(title, a.text, a.height, a.width, a.numbers[0], a.item_count, a.items,
                           0);
}

int form_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::form, av, add);
    return kestro_form(title, a.text, a.height, a.width, a.numbers[0], a.item_count, a.items);
}

int passwordform_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::passwordform, av, add);
    // kestro_form gets the same arguments as in form_adapter; this variable is the one thing that
    // marks the call as a password form.
    kst_scoped_value<int> password(kestro_vars.password_form, 1);
    return kestro_form(title, a.text, a.height, a.width, a.numbers[0], a.item_count, a.items);
}

int mixedform_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::mixedform, av, add);
    return kestro_mixedform(title, a.text, a.height, a.width, a.numbers[0], a.item_count, a.items);
}

int calendar_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::calendar, av, add);
    // Numbers left off the command line arrive as -1, which the run function has to tell from real
    // values.
    return kestro_calendar(title, a.text, a.height, a.width, a.numbers[0], a.numbers[1],
                           a.numbers[2]);
}

int timebox_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::timebox, av, add);
    return kestro_timebox(title, a.text, a.height, a.width, a.numbers[0], a.numbers[1],
                          a.numbers[2]);
}

int rangebox_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::rangebox, av, add);
    return kestro_rangebox(title, a.text, a.height, a.width, a.numbers[0], a.numbers[1],
                           a.numbers[2]);
}

int prgbox_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::prgbox, av, add);
    // The command comes before the height here, unlike the order of the converted fields in the
    // structure's other uses.
    return kestro_prgbox(title, a.text, a.command, a.height, a.width);
}

// The pipe is the box's to read; once it has run, nothing else may touch it.
int programbox_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::programbox, av, add);
    int code = kestro_programbox(title, a.text, a.height, a.width);
    kestro_state.pipe_input = nullptr;
    return code;
}

int progressbox_adapter(const char* title, char** av, int* add) {
    kst_widget_args a = convert(kst_opt::progressbox, av, add);
    int code = kestro_progressbox(title, a.text, a.height, a.width);
    kestro_state.pipe_input = nullptr;
    return code;
}

// To add a widget: a code in kst_opt, a widget row in the option table (with its --help text), a
// run function in widgets/widgets.h, its conversion in kst_convert_widget_args, an adapter and a
// row here. Token counts include the widget option; a maximum of 0 means no limit.
// clang-format off
constexpr kst_widget_row widget_table[] = {
    {kst_opt::yesno, 4, 4, yesno_adapter},
    {kst_opt::msgbox, 4, 4, msgbox_adapter},
    {kst_opt::infobox, 4, 4, infobox_adapter},
    {kst_opt::textbox, 4, 4, textbox_adapter},
    {kst_opt::menu, 6, 0, menu_adapter},
    {kst_opt::inputmenu, 6, 0, inputmenu_adapter},
    {kst_opt::checklist, 7, 0, checklist_adapter},
    {kst_opt::radiolist, 7, 0, radiolist_adapter},
    {kst_opt::inputbox, 4, 5, inputbox_adapter},
    {kst_opt::passwordbox, 4, 5, passwordbox_adapter},
    {kst_opt::gauge, 4, 5, gauge_adapter},
    {kst_opt::pause, 5, 5, pause_adapter},
    {kst_opt::prgbox, 4, 5, prgbox_adapter},
    {kst_opt::programbox, 3, 4, programbox_adapter},
    {kst_opt::progressbox, 3, 4, progressbox_adapter},
    {kst_opt::passwordform, 13, 0, passwordform_adapter},
    {kst_opt::form, 13, 0, form_adapter},
    {kst_opt::mixedgauge, 5, 0, mixedgauge_adapter},
    {kst_opt::mixedform, 13, 0, mixedform_adapter},
    {kst_opt::tailbox, 4, 4, tailbox_adapter},
    {kst_opt::tailboxbg, 4, 4, tailboxbg_adapter},
    {kst_opt::calendar, 4, 7, calendar_adapter},
    {kst_opt::dselect, 4, 5, dselect_adapter},
    {kst_opt::editbox, 4, 4, editbox_adapter},
    {kst_opt::fselect, 4, 5, fselect_adapter},
    {kst_opt::timebox, 4, 7, timebox_adapter},
    {kst_opt::buildlist, 4, 0, buildlist_adapter},
    {kst_opt::rangebox, 5, 7, rangebox_adapter},
    {kst_opt::treeview, 4, 0, treeview_adapter},
};
// clang-format on
static_assert(std::size(widget_table) == 29);

// Each head and tail line is a format given one text: the version for the first line, the
// program's own name for the others.
const char* const usage_head[] = {
    "ckestro (Zippet Kestro!) version %s",
    "Copyright 2026 the kestro developers",
    "This is free software; see the source for copying conditions.",
    "This program comes with NO WARRANTY, to the extent permitted by law.",
    "",
    "* Display kestro boxes from shell scripts *",
    "",
    "Usage: %s <options> { --and-widget <options> }",
    "where options are \"common\" options, followed by \"box\" options",
    "",
    "Special options:",
    "  [--create-rc \"file\"]",
};

// The empty first line ends the list of box options; the usage tests look for it to find where
// that list stops.
const char* const usage_tail[] = {
    "",
    "Auto-size with height and width = 0. Maximize with height and width = -1.",
    "Global-auto-size if also menu_height/list_height = 0.",
};

// Common options share lines; a line is broken once its entries pass this width.
constexpr int USAGE_WIDTH = 75;

void write_lines(FILE* out, const char* const* lines, size_t count, const char* first_arg,
                 const char* arg) {
    // The lines are used as printf formats, so a literal percent sign in one must be doubled.
    // Lines without %s ignore the extra argument, which printf allows. With a null first_arg the
    // first line gets arg like the rest.
    for (size_t k = 0; k < count; ++k) {
        fprintf(out, lines[k], k == 0 && first_arg != nullptr ? first_arg : arg);
        fputc('\n', out);
    }
}

} // namespace

// Turns a widget's tokens into named arguments. av[0] is the widget option and the array must end
// in a null pointer. Token limits are not checked here; they stand in widget_table. Number and
// item errors end the program through kst_usage_error.
kst_widget_args kst_convert_widget_args(kst_opt code, char** av, int tokens) {
    // Zeroing matters: fields that a case does not set, such as init, command or the spare
    // numbers, reach the adapters as null or 0.
    kst_widget_args a{};
    if (tokens <= 0) tokens = kst_count_tokens(av);
    // The default is to consume the whole run of tokens; cases that work out their own figure
    // overwrite it below.
    a.consumed = tokens;
    switch (code) {
    case kst_opt::yesno:
    case kst_opt::msgbox:
    case kst_opt::infobox:
    case kst_opt::textbox:
    case kst_opt::editbox:
    case kst_opt::tailbox:
    case kst_opt::tailboxbg:
        take_box(av, 1, &a);
        a.consumed = 4;
        break;
    case kst_opt::fselect:
    case kst_opt::dselect:
        // consumed keeps the full count, so a fifth token, which the table permits, is stepped
        // over as well.
        take_box(av, 1, &a);
        break;
    case kst_opt::inputbox:
    case kst_opt::passwordbox:
        take_box(av, 1, &a);
        // The count has to be tested, not just the array: in "--inputbox t 10 40 --title x" entry
        // 4 exists but is the next option, and the count of 4 leaves init null.
        a.init = tokens >= 5 ? av[4] : nullptr;
        break;
    case kst_opt::pause:
        take_box(av, 1, &a);
        a.numbers[0] = number_at(av, 4);
        break;
    case kst_opt::gauge:
        take_box(av, 1, &a);
        // Without the test on tokens, an option following "--gauge t 6 50" would be read as the
        // percentage and end the program with a usage error.
        a.numbers[0] = tokens >= 5 ? number_at(av, 4) : 0;
        break;
    case kst_opt::mixedgauge:
        take_box(av, 1, &a);
        take_items(av, tokens, 2, &a);
        break;
    case kst_opt::menu:
    case kst_opt::inputmenu:
        take_box(av, 1, &a);
        take_items(av, tokens, item_tokens(1), &a);
        break;
    case kst_opt::checklist:
    case kst_opt::radiolist:
    case kst_opt::buildlist:
        take_box(av, 1, &a);
        // These items have two fixed tokens besides the text: "a x on" is one item, or "a on" with
        // --no-items.
        take_items(av, tokens, item_tokens(2), &a);
        break;
    case kst_opt::treeview:
        take_box(av, 1, &a);
        take_items(av, tokens, item_tokens(3), &a);
        // Replaces the figure that take_items worked out from the items with the full token count.
        a.consumed = tokens;
        break;
    case kst_opt::form:
    case kst_opt::passwordform:
        take_box(av, 1, &a);
        // The table's minimum of 13 tokens is the 5 leading ones plus one item of 8. Item help
        // makes it 9 per item.
        take_items(av, tokens, 8 + (kestro_vars.item_help ? 1 : 0), &a);
        break;
    case kst_opt::mixedform:
        take_box(av, 1, &a);
        take_items(av, tokens, 9 + (kestro_vars.item_help ? 1 : 0), &a);
        break;
    case kst_opt::calendar:
    case kst_opt::timebox:
        take_box(av, 1, &a);
        take_optional(av, tokens, &a);
        break;
    case kst_opt::rangebox:
        take_box(av, 1, &a);
        a.numbers[0] = number_at(av, 4);
        a.numbers[1] = number_at(av, 5);
        // Without a third number the first is used again: "1 10" gives 1, 10, 1, while "1 10 5"
        // gives 1, 10, 5.
        a.numbers[2] = tokens >= 7 ? number_at(av, 6) : a.numbers[0];
        break;
    case kst_opt::prgbox:
        // Without its optional text the command comes first.
        if (tokens >= 5) {
            // Five tokens are known to exist here, so the two texts are taken directly; the other
            // branch uses text_at because its token may be missing.
            a.text = av[1];
            a.command = av[2];
            a.height = number_at(av, 3);
            a.width = number_at(av, 4);
        } else {
            a.text = "";
            a.command = text_at(av, 1);
            a.height = number_at(av, 2);
            a.width = number_at(av, 3);
        }
        break;
    case kst_opt::programbox:
    case kst_opt::progressbox:
        if (tokens >= 4) {
            take_box(av, 1, &a);
        } else {
            // Starting at 0 makes token 1 the height and token 2 the width. It also puts the
            // widget option itself into text, which is why the next line must replace it.
            take_box(av, 0, &a);
            a.text = "";
        }
        break;
    default:
        break;
    }
    return a;
}

// Returns null for a code that is not a widget, which kst_show_usage uses as a filter. The row
// lives in a constant table, so the pointer stays valid.
const kst_widget_row* kst_find_widget(kst_opt code) {
    for (const auto& row : widget_table)
        if (row.code == code) return &row;
    return nullptr;
}

// Three things must hold: the word is spelled like an option, it was recorded as one, and the
// option table knows it. Thus an unknown "--hi-there" remains an argument, and so does a "--title"
// protected by the marker.
bool kst_ends_tokens(const char* word) {
    return kst_may_be_option(word) && kst_is_option(word) &&
           kst_find_option(word, KST_PASS_ALL) != nullptr;
}

int kst_count_tokens(char** av) {
    // Entry 0 is counted without being looked at, so the result is at least 1 and av[0] must not
    // be the terminator.
    int count = 1;
    while (av[count] != nullptr && !kst_ends_tokens(av[count]))
        ++count;
    return count;
}

int kst_count_items(char** av, int per_item) {
    // kst_count_tokens does not examine entry 0, so an empty list or one that begins with an
    // option has to be caught here.
    if (av[0] == nullptr || kst_is_option(av[0])) return 0;
    return whole_items(kst_count_tokens(av), per_item);
}

int kst_token_number(char** av, int index) {
    int value = 0;
    // Base 10 is fixed, so "0x10" is refused. The index must name an existing token; number_at
    // checks that for the conversions.
    if (!kst_whole_number(av[index], 10, &value)) {
        char message[256];
        // The precision cuts the option name to 20 characters, which keeps the message well within
        // its buffer.
        snprintf(message, sizeof message, "Expected a number for token %d of %.*s", index, 20,
                 av[0]);
        kst_usage_error(message);
    }
    return value;
}

void kst_show_usage() {
    kst_end_session();
    kestro_state.output = stdout;
    FILE* out = kestro_state.output;

    int count = 0;
    const kst_option* rows = kst_option_rows(&count);
    std::vector<const kst_option*> sorted;
    sorted.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        sorted.push_back(&rows[k]);
    // Pointers are sorted, since the rows are constant. strcmp puts a name before its longer
    // forms, so "beep" precedes "beep-after".
    std::sort(sorted.begin(), sorted.end(), [](const kst_option* a, const kst_option* b) {
        return strcmp(a->name, b->name) < 0;
    });

    const char* program = kst_program_name != nullptr ? kst_program_name : "kestro";
    // Keeps the part after the last slash: "/usr/local/bin/kestro" is shown as "kestro".
    if (const char* slash = strrchr(program, '/')) program = slash + 1;
    write_lines(out, usage_head, std::size(usage_head), KESTRO_VERSION, program);

    fputs("Common options:\n ", out);
    int width = 0;
    for (const kst_option* row : sorted) {
        // A null help_param hides an option, while an empty one lists it without a parameter.
        if ((row->pass & KST_PASS_COMMON) == 0 || row->help_param == nullptr) continue;
        // The 6 covers the space, bracket and two dashes before the name, the space before the
        // parameter and the closing bracket. An option without a parameter is thus counted one
        // column too wide.
        int length = static_cast<int>(strlen(row->name) + strlen(row->help_param)) + 6;
        width += length;
        // The first four entries count 17 + 19 + 26 + 10 = 72. "beep-after" adds 16, and 88 is
        // past the limit, so it opens a new line and the width restarts at 16.
        if (width > USAGE_WIDTH) {
            fputs("\n ", out);
            width = length;
        }
        fprintf(out, " [--%s%s%s]", row->name, *row->help_param != '\0' ? " " : "",
                row->help_param);
    }

    fputs("\nBox options:\n", out);
    for (const kst_option* row : sorted) {
        if ((row->pass & KST_PASS_WIDGET) == 0 || row->help_param == nullptr ||
            kst_find_widget(row->code) == nullptr)
            continue;
        // Names are padded to 12 columns, the length of "passwordform", so the parameters line up.
        fprintf(out, "  --%-12s %s\n", row->name, row->help_param);
    }
    write_lines(out, usage_tail, std::size(usage_tail), nullptr, program);
    kst_exit_with_status(KST_OK);
}
