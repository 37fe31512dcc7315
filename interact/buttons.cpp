// Button rows: which labels a widget shows, how a button index turns into the exit code, the
// hot-key letters, and how the row is measured, centred and drawn with a mouse region per button.
// Widgets own the current index; everything here is computed afresh from the settings, so that a
// chained widget with other options gets its own row.
#include "interact/keys.h"

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <new>

#include "cli/kestro.h"
#include "screen/screen.h"

namespace {

const char* label_or(const char* label, const char* fallback) {
    return label != nullptr ? label : fallback;
}

const char* ok_label() {
    return label_or(kestro_vars.ok_label, "OK");
}
const char* extra_label() {
    return label_or(kestro_vars.extra_label, "Extra");
}
const char* cancel_label() {
    return label_or(kestro_vars.cancel_label, "Cancel");
}
const char* help_label() {
    return label_or(kestro_vars.help_label, "Help");
}
const char* exit_label() {
    return label_or(kestro_vars.exit_label, "EXIT");
}
const char* yes_label() {
    return label_or(kestro_vars.yes_label, "Yes");
}
const char* no_label() {
    return label_or(kestro_vars.no_label, "No");
}

using label_array = const char* [KST_MAX_BUTTON_ROW];
kst_label_rows rows{};

// A row must keep at least one button, or the widget could not be closed from it; OK comes back
// and --no-ok stays off for the rest of this widget so that the codes agree with the row.
void keep_one_button(label_array& labels, int& count) {
    if (count > 0) return;
    kst_trace_printf("# ignore --nook, since at least one button is needed\n");
    kestro_vars.no_ok = false;
    labels[count++] = ok_label();
}

// A capital letter of the label's character set: any byte isupper takes, and in UTF-8 any
// character the locale has as upper case.
bool is_capital(int code) {
    if (code <= 0) return false;
    if (code < 0x80 || (code < 256 && !kst_utf8_text())) return isupper(code) != 0;
    return kst_utf8_text() && iswupper(static_cast<wint_t>(code)) != 0;
}

std::vector<int> hotkeys_or_die(const char** labels, const char* operation) {
    try {
        return kst_button_hotkeys(labels);
    } catch (const std::bad_alloc&) {
        kst_fatal_error("cannot allocate memory in %s", operation);
    }
}

// Writes a character of a label the way the column count measured it, never past the end of the
// row: at the window's edge the cursor would wrap onto the next line. Every byte the count took as
// not printable (control bytes, and high bytes the locale does not print) is drawn in its
// printable form one cell at a time, since curses would otherwise draw the form itself and wrap
// it; a wide character is drawn only where it fits whole.
void put_label_char(WINDOW* win, int row, const char* text, int bytes) {
    if (bytes > 1) {
        if (getcury(win) == row && getcurx(win) + kst_char_width(text) <= getmaxx(win))
            kst_put_char(win, text, bytes, 0);
        return;
    }
    const auto ch = static_cast<unsigned char>(*text);
    if (!isprint(ch)) {
        for (const char* shown = unctrl(ch); shown != nullptr && *shown != '\0'; ++shown)
            if (getcury(win) != row || waddch(win, static_cast<unsigned char>(*shown)) == ERR)
                return;
    } else if (getcury(win) == row) {
        waddch(win, ch);
    }
}

void put_blanks(WINDOW* win, int row, int count) {
    for (int i = 0; i < count && getcury(win) == row; ++i)
        if (waddch(win, ' ') == ERR) return;
}

constexpr int TAB_STOP = 8;

// Draws the label's bytes with tabs expanded from the label's own start, so that the drawn width
// is the measured one; the first hot-key letter gets the key colour.
void put_label(WINDOW* win, int row, const char* label, int hotkey, chtype label_attr,
               chtype key_attr) {
    bool marked = kestro_state.plain_buttons || hotkey == 0;
    int column = 0;
    for (const char* p = label; *p != '\0';) {
        const int bytes = kst_char_length(p);
        wattrset(win, label_attr);
        if (*p == '\t') {
            int next = (column / TAB_STOP + 1) * TAB_STOP;
            put_blanks(win, row, next - column);
            column = next;
            ++p;
            continue;
        }
        if (!marked && kst_char_code(p) == hotkey) {
            marked = true;
            wattrset(win, key_attr);
        }
        put_label_char(win, row, p, bytes);
        column += kst_char_width(p);
        p += bytes;
    }
    wattrset(win, label_attr);
}

// Columns of the label's own leading blanks, for the cursor's place on the first visible letter.
int leading_blank_columns(const char* label) {
    int column = 0;
    for (const char* p = label; *p == ' ' || *p == '\t'; ++p)
        column = *p == '\t' ? (column / TAB_STOP + 1) * TAB_STOP : column + 1;
    return column;
}

// The OK row: OK, Extra, Cancel and Help as the settings ask.
void fill_ok_cancel(label_array& labels) {
    int count = 0;
    if (!kestro_vars.no_ok) labels[count++] = ok_label();
    if (kestro_vars.extra_button) labels[count++] = extra_label();
    if (!kestro_vars.no_cancel) labels[count++] = cancel_label();
    if (kestro_vars.help_button) labels[count++] = help_label();
    keep_one_button(labels, count);
    labels[count] = nullptr;
}

} // namespace

kst_label_rows kst_save_label_rows() {
    return rows;
}

void kst_restore_label_rows(const kst_label_rows& saved) {
    rows = saved;
}

const char** kst_labels_ok_cancel() {
    fill_ok_cancel(rows.ok_cancel);
    return rows.ok_cancel;
}

const char** kst_labels_ok_only() {
    label_array& labels = rows.ok_only;
    int count = 0;
    if (!kestro_vars.no_ok) labels[count++] = ok_label();
    if (kestro_vars.extra_button) labels[count++] = extra_label();
    if (kestro_vars.help_button) labels[count++] = help_label();
    keep_one_button(labels, count);
    labels[count] = nullptr;
    return labels;
}

const char** kst_labels_exit() {
    label_array& labels = rows.exit;
    int count = 0;
    if (kestro_vars.extra_button) {
        // With an Extra button the row is the OK row without Cancel, so that the buttons keep
        // the positions that the OK-row decoding expects. It is built apart, so that a widget
        // using the OK row itself keeps it.
        kestro_vars_t saved;
        kst_snapshot_vars(&saved);
        kestro_vars.no_cancel = true;
        label_array row;
        fill_ok_cancel(row);
        kst_restore_snapshot(&saved);
        while (row[count] != nullptr) {
            labels[count] = row[count];
            ++count;
        }
    } else {
        if (!kestro_vars.no_ok) labels[count++] = exit_label();
        if (kestro_vars.help_button) labels[count++] = help_label();
        if (count == 0) labels[count++] = exit_label();
    }
    labels[count] = nullptr;
    return labels;
}

const char** kst_labels_yes_no() {
    label_array& labels = rows.yes_no;
    int count = 0;
    labels[count++] = yes_label();
    if (kestro_vars.extra_button) labels[count++] = extra_label();
    labels[count++] = no_label();
    if (kestro_vars.help_button) labels[count++] = help_label();
    labels[count] = nullptr;
    return labels;
}

int kst_ok_buttoncode(int button) {
    int code = -1;
    if (button <= 0 && !kestro_vars.no_ok) {
        code = KST_OK;
    } else {
        int position = kestro_vars.no_ok ? 0 : 1;
        if (kestro_vars.extra_button && code < 0 && button == position++) code = KST_EXTRA;
        if (!kestro_vars.no_cancel && code < 0 && button == position++) code = KST_CANCEL;
        if (kestro_vars.help_button && code < 0 && button == position) code = KST_HELP;
    }
    kst_trace_printf("# kst_ok_buttoncode(%d) = %d:%s\n", button, code, kst_result_name(code));
    return code;
}

int kst_ok_buttoncode_no_cancel(int button) {
    kestro_vars_t saved;
    kst_snapshot_vars(&saved);
    kestro_vars.no_cancel = true;
    int code = kst_ok_buttoncode(button);
    kst_restore_snapshot(&saved);
    return code;
}

int kst_yes_no_code(int button) {
    if (kestro_vars.extra_button) return kst_ok_buttoncode(button);
    switch (button) {
    case 0:
        return KST_OK;
    case 1:
        return KST_CANCEL;
    case 2:
        return kestro_vars.help_button ? KST_HELP : -1;
    default:
        return -1;
    }
}

int kst_default_button() {
    int result = 0;
    if (kestro_vars.default_button >= 0) {
        for (int i = 0;; ++i) {
            int code = kst_ok_buttoncode(i);
            if (code < 0) break;
            if (code == kestro_vars.default_button) {
                result = i;
                break;
            }
        }
    }
    kst_trace_printf("# kst_default_button() = %d\n", result);
    return result;
}

int kst_button_index_after(int current, int wrap) {
    if (current < 0) return current + 1;
    return kst_ok_buttoncode(current + 1) != -1 ? current + 1 : wrap;
}

int kst_button_index_before(int current, int lowest) {
    if (current - 1 >= lowest) return current - 1;
    int last = 0;
    for (int i = 1; kst_ok_buttoncode(i) != -1; ++i)
        last = i;
    return last;
}

int kst_focus_after(const char** labels, int current) {
    if (current < 0) current = -1;
    return current + 1 < kst_count_buttons(labels) ? current + 1 : -kestro_state.visit_columns;
}

int kst_focus_before(const char** labels, int current) {
    if (-kestro_state.visit_columns < current) return current - 1;
    return std::max(kst_count_buttons(labels) - 1, 0);
}

int kst_count_buttons(const char** labels) {
    int count = 0;
    while (labels != nullptr && labels[count] != nullptr)
        ++count;
    return count;
}

std::vector<int> kst_button_hotkeys(const char** labels) {
    std::vector<int> keys(static_cast<size_t>(kst_count_buttons(labels)), 0);
    for (size_t i = 0; i < keys.size(); ++i) {
        for (const char* p = labels[i]; *p != '\0'; p += kst_char_length(p)) {
            const int code = kst_char_code(p);
            if (is_capital(code) && std::find(keys.begin(), keys.end(), code) == keys.end()) {
                keys[i] = code;
                break;
            }
        }
    }
    return keys;
}

int kst_first_capital(const char* text) {
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; p += kst_char_length(p))
        if (is_capital(kst_char_code(p))) return kst_char_code(p);
    return -1;
}

// The translated key is not used: a binding may have turned the letter into a program key, while
// the hot key is a property of what was typed.
int kst_match_button_hotkey(int /*key*/, const char** labels) {
    if (labels == nullptr) return -2;
    int typed = kst_last_key();
    if (typed >= 1) typed = kst_fold_char(typed);
    std::vector<int> keys = hotkeys_or_die(labels, "kst_match_button_hotkey");
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] != 0 && keys[i] == typed) {
            kst_forget_last_key();
            return static_cast<int>(i);
        }
    }
    return -2;
}

int kst_button_cell_width(const char** labels, bool vertical, int* total) {
    int count = kst_count_buttons(labels);
    int width = 0;
    for (int i = 0; i < count; ++i)
        width = std::max(width, kst_text_columns(labels[i]));
    // Short labels share one cell size, so that OK and Cancel buttons look alike; the odd and
    // even minimums keep a label centred in its cell. An empty row (width 0) counts as even.
    if (width % 2 == 0 && width < 6)
        width = 6;
    else if (width % 2 == 1 && width < 5)
        width = 5;
    if (vertical) width = 5;
    if (total != nullptr) *total = vertical ? count : count * width;
    return width;
}

kst_button_layout kst_button_spacing(int count, int cell_width, int available) {
    kst_button_layout layout{};
    const int total = count * (cell_width + 2);
    const int free = available - total;
    layout.gap = free / (count + 3);
    layout.margin = 2 * layout.gap;
    if (layout.gap <= 0) {
        layout.gap = std::max(free / (count + 1), 1);
        layout.margin = layout.gap;
    }
    // Every button has the same cell, so the rounded-up average is just one button's width; an
    // empty row has no average to take.
    const int button = count > 0 ? (total + count - 1) / count : cell_width + 2;
    layout.step = button + layout.gap;
    layout.fits = free >= 0 && layout.gap > 0;
    return layout;
}

void kst_widen_for_buttons(const char** labels, int* width) {
    int count = kst_count_buttons(labels);
    if (count == 0 || width == nullptr) return;
    int cell = kst_button_cell_width(labels, false, nullptr);
    int needed = 1;
    while (!kst_button_spacing(count, cell, needed).fits)
        ++needed;
    needed += 4;
    int screen = kst_screen_cols();
    if (screen > 0) needed = std::min(needed, screen);
    *width = std::max(*width, needed);
}

void kst_draw_buttons(WINDOW* win, int y, int x, const char** labels, int selected, bool vertical,
                      int limit) {
    if (win == nullptr) return;
    const chtype saved_attr = getattrs(win);
    int final_y = getcury(win);
    int final_x = getcurx(win);
    kst_mouse_origin(getbegx(win), getbegy(win));

    const int count = kst_count_buttons(labels);
    const int cell = kst_button_cell_width(labels, vertical, nullptr);
    int row = y;
    int col = x;
    int step = 0;
    if (vertical) {
        row = y + 1;
    } else {
        kst_button_layout layout = kst_button_spacing(count, cell, limit);
        col = x + layout.margin;
        step = layout.step;
    }
    const std::vector<int> hotkeys = hotkeys_or_die(labels, "kst_draw_buttons");

    for (int i = 0; i < count; ++i) {
        if ((vertical ? row : col) >= limit) break;
        const char* label = labels[i];
        const int width = kst_text_columns(label);
        const int spare = cell - width;
        int before = 0;
        int after = 0;
        if (spare == 1) {
            after = 1;
        } else if (spare > 0) {
            before = spare / 2;
            after = spare - before;
        }
        kst_mouse_mkregion(row, col + 1, 1, before + width + after, i);

        const bool active = i == selected || (i == 0 && selected < 0);
        const chtype bracket = kst_attr(active ? button_active_color : button_inactive_color);
        const chtype text =
            kst_attr(active ? button_label_active_color : button_label_inactive_color);
        const chtype key = kst_attr(active ? button_key_active_color : button_key_inactive_color);

        wattrset(win, bracket);
        if (wmove(win, row, col) != ERR) {
            waddch(win, '<');
            wattrset(win, text);
            put_blanks(win, row, before);
            put_label(win, row, label, hotkeys[static_cast<size_t>(i)], text, key);
            put_blanks(win, row, after);
            wattrset(win, bracket);
            if (getcury(win) == row) waddch(win, '>');
            if (!kestro_vars.cursor_off_label)
                wmove(win, row, col + 1 + before + leading_blank_columns(label));
            if (i == selected) {
                final_y = getcury(win);
                final_x = getcurx(win);
            }
        }
        if (vertical)
            ++row;
        else
            col += step;
    }
    wmove(win, final_y, final_x);
    wrefresh(win);
    wattrset(win, saved_attr);
}
