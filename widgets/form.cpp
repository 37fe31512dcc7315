// The forms show labelled fields that the user fills in (the password form hides what is typed,
// the mixed form gives each field its own type); the result is one value per line.

#include "widgets/widgets.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/screen.h"
#include "widgets/items.h"

constexpr key_binding formbox_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_CHAR_KEY(KST_CTRL('N'), KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_DOWN, KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_NEXT, KSTK_ITEM_NEXT),
    KST_CHAR_KEY(KST_CTRL('P'), KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_PREVIOUS, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_LEFT, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_UP, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(formbox_bindings));

constexpr key_binding formfield_bindings[] = {
    KST_EDIT_KEYS,
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_CHAR_KEY(KST_CTRL('N'), KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_DOWN, KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_NEXT, KSTK_ITEM_NEXT),
    KST_CHAR_KEY(KST_CTRL('P'), KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_PREVIOUS, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_LEFT, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_UP, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(formfield_bindings));

namespace {

constexpr int FIELDS_FOCUS = -1;
// Drawn with no button selected while the fields have the focus.
constexpr int NO_BUTTON = 1000;
// The form window is one list region whose rows are its cells: a click on cell (r, c) comes
// back as row r times the window's width plus c.
constexpr int FORM_MOUSE_CODE = KST_REGION_LIST;

bool editable(const kst_formitem& item) {
    return (item.type & KST_FORM_READ_ONLY) == 0 && item.field_length > 0;
}

bool hidden(const kst_formitem& item) {
    return (item.type & KST_FORM_HIDDEN) != 0;
}

// What an editable field holds (bytes, as the line editor counts them): its input length counts
// for nothing below 2048, so that --max-input alone limits what is typed.
int field_limit(const kst_formitem& item) {
    return kst_input_limit(std::min(std::max(item.input_length, 2047), INT_MAX - 1) + 1);
}

int top_row(const kst_formitem& item) {
    return std::min(item.label_row, item.value_row);
}

int bottom_row(const kst_formitem& item) {
    return std::max(item.label_row, item.value_row);
}

// The widths, input lengths and field buffers of every item, and the size of the form area.
void prepare_items(kst_formitem* items, int item_count, int* content_height, int* min_width) {
    long long height = 0;
    long long width = 0;
    for (int i = 0; i < item_count; ++i) {
        kst_formitem& item = items[i];
        if (item.field_length > 0) {
            if (item.input_length == 0) item.input_length = item.field_length;
            item.value_width = item.field_length;
            const int limit = field_limit(item);
            // A text longer than the field can hold is cut after the last whole character
            // that fits.
            const int length = static_cast<int>(strlen(item.value));
            const int* starts = kst_char_indices(item.value);
            int k = 0;
            while (starts[k] < length && starts[k + 1] <= limit)
                ++k;
            const std::size_t keep = static_cast<std::size_t>(starts[k]);
            try {
                item.value_buffer.assign(static_cast<std::size_t>(limit) + 1, '\0');
            } catch (const std::bad_alloc&) {
                kst_fatal_error("cannot allocate memory in make_FORM_ELTs");
            }
            memcpy(item.value_buffer.data(), item.value, keep);
            item.value = item.value_buffer.data();
        } else if (item.field_length < 0) {
            if (item.input_length == 0) item.input_length = -item.field_length;
            item.value_width = -item.field_length;
        } else if (item.input_length == 0) {
            item.input_length = item.value_width;
        }
        height = std::max({height, item.label_row + 1LL, item.value_row + 1LL});
        width = std::max({width, 1LL + item.label_col + item.label_width,
                          1LL + item.value_col + item.value_width});
    }
    *content_height = static_cast<int>(std::min<long long>(height, INT_MAX));
    *min_width = static_cast<int>(std::min<long long>(width, INT_MAX));
}

// What one layout pass made; the windows go on every way out of the engine. The form window's
// bindings are forgotten on their own, since --keep-window leaves the box standing.
struct form_layout {
    WINDOW* box = nullptr;
    WINDOW* form = nullptr;
    int height = 0;
    int width = 0;
    int frame_top = 0; // the box row of the form area's upper frame line
    int rows = 0;      // form rows shown

    form_layout() = default;
    form_layout(const form_layout&) = delete;
    form_layout& operator=(const form_layout&) = delete;
    ~form_layout() {
        kst_mouse_clear();
        if (form != nullptr) kst_forget_window(form);
        if (box != nullptr) kst_delete_window(box);
    }
};

// Where the run stands; kept across a resize.
struct form_state {
    kst_formitem* items = nullptr;
    int item_count = 0;
    int content_height = 0;
    int current = 0;
    int scroll = 0;
    int focus = FIELDS_FOCUS;
    int offset = 0;
    bool field_changed = true;
    bool no_editable = false;
    const char** labels = nullptr;

    kst_formitem& item() { return items[current]; }
    int button_count() const { return kst_count_buttons(labels); }
};

// The box's height and width and the form rows it shows, for the screen as it is now.
void size_form(const char* title, const char* prompt, int form_height, int min_width, int* height,
               int* width, int* rows) {
    const bool automatic = *height == 0 || *width == 0;
    kst_auto_size(title, prompt, height, width, 4, std::max(min_width, 24) + 2);
    const int shadow = kestro_state.use_shadow ? 1 : 0;
    if (automatic) {
        *rows = std::min(form_height, kst_screen_lines() - shadow - *height);
        *rows = std::max(*rows, 1);
        *height += *rows;
    } else {
        // A box of a given height shows the form rows left below the prompt and above the
        // buttons, so the form window never reaches past the frame.
        int prompt_height = 0;
        int prompt_width = *width;
        kst_auto_size(title, prompt, &prompt_height, &prompt_width, 0, *width);
        *rows = std::max(1, std::min(form_height, *height - prompt_height - 4));
    }
}

// Whether the box can be made on the screen as it is now, with its form window inside it: below
// the prompt rows lay_out gives the prompt.
bool form_fits(const char* prompt, int height, int width, int rows) {
    if (!kst_box_fits_screen(height, width) || width < 7) return false;
    int prompt_rows = 0;
    kst_layout_text(nullptr, prompt, height - 7, width - 2, &prompt_rows, nullptr);
    return prompt_rows + rows + 3 <= height;
}

void lay_out(form_layout& f, const form_state& s, const char* title, const char* prompt, int height,
             int width, int rows) {
    f.box = kst_open_widget_box(height, width, "formbox", formbox_bindings, s.labels);
    f.height = height;
    f.width = width;
    f.rows = rows;

    const chtype box_attr = kst_attr(kestro_color);
    kst_draw_button_separator(f.box, kst_attr(border_color), kst_attr(border2_color), box_attr);
    kst_draw_box_title(f.box, title);
    wattrset(f.box, box_attr);
    int prompt_rows = 0;
    kst_layout_text(f.box, prompt, height - 5, width, &prompt_rows, nullptr);

    f.frame_top = prompt_rows + 1;
    kst_draw_box(f.box, f.frame_top, 2, rows + 2, width - 4, kst_attr(menubox_border_color),
                 kst_attr(menubox_border2_color));
    f.form = kst_create_subwindow(f.box, rows, width - 6, getbegy(f.box) + f.frame_top + 1,
                                  getbegx(f.box) + 3);
    kst_register_window(f.form, "formfield", formfield_bindings);
    kst_mouse_mkgrid(f.frame_top + 1, 3, rows, width - 6, FORM_MOUSE_CODE, rows * (width - 6), 1,
                     0);
}

// The shown part of a label or value: at its row (when that row lies in the window) and column,
// at most width columns.
bool draw_text_at(WINDOW* win, const char* text, int cursor, chtype attr, int row, int col,
                  int width, bool is_hidden) {
    if (row < 0 || row >= getmaxy(win) || wmove(win, row, col) == ERR) return false;
    width = std::min(width, getmaxx(win) - col);
    if (width < 1) return false;
    kst_draw_field(win, text, cursor, attr, row, col, width, is_hidden, false);
    if (wmove(win, row, col + width) == ERR) wmove(win, row, getmaxx(win) - 1);
    return true;
}

void draw_current_field(const form_layout& f, form_state& s) {
    kst_formitem& item = s.item();
    if (item.value_width == 0) return;
    const int row = item.value_row - s.scroll;
    if (row < 0 || row >= f.rows) return;
    const int width = std::min(item.value_width, getmaxx(f.form) - item.value_col);
    if (width < 1) return;
    kst_draw_field(f.form, item.value, s.offset, kst_attr(form_active_text_color), row,
                   item.value_col, width, hidden(item), true);
}

void draw_form(const form_layout& f, form_state& s) {
    // The whole window is cleared first, so that a scroll or a resize leaves nothing of what was
    // shown before under a field that draws nothing (a hidden one).
    wbkgdset(f.form, kst_attr(menubox_color) | ' ');
    werase(f.form);
    for (int i = 0; i < s.item_count; ++i)
        kst_draw_formitem(f.form, s.items[i], s.scroll, i == s.current);
    wnoutrefresh(f.form);
    // The indicators take the row after the last one shown.
    kst_draw_scroll_indicators(f.box, s.scroll, s.scroll, s.scroll + f.rows, s.content_height, 3,
                               f.width - 4, f.frame_top, f.frame_top + f.rows + 1,
                               kst_attr(menubox_border2_color), kst_attr(menubox_border_color));
}

void draw_buttons(const form_layout& f, const form_state& s) {
    kst_show_item_help("");
    kst_draw_buttons(f.box, f.height - 2, 0, s.labels,
                     s.focus == FIELDS_FOCUS ? NO_BUTTON : s.focus, false, f.width);
}

void draw_plain(const form_layout& f, const form_state& s, int index) {
    kst_draw_formitem(f.form, s.items[index], s.scroll, false);
    wnoutrefresh(f.form);
}

void make_current(form_state& s, int index) {
    s.current = index;
    s.field_changed = true;
}

// Shows the rows from new_scroll on.
void scroll_to(const form_layout& f, form_state& s, int new_scroll) {
    s.scroll = new_scroll;
    draw_form(f, s);
}

// Moves to the next (step 1) or previous (step -1) editable item, scrolling it into view; an
// item that could be reached only by wrapping round and scrolling is not reached.
void move_to_editable(const form_layout& f, form_state& s, int step) {
    if (s.item_count <= 0) return;
    int found = s.current;
    bool wrapped = false;
    do {
        found += step;
        if (found >= s.item_count) {
            found = 0;
            wrapped = true;
        } else if (found < 0) {
            found = s.item_count - 1;
            wrapped = true;
        }
    } while (found != s.current && !editable(s.items[found]));
    if (found == s.current) return;

    const int top = top_row(s.items[found]);
    const int bottom = bottom_row(s.items[found]);
    int new_scroll = s.scroll;
    if (s.scroll < top - f.rows + 1)
        new_scroll = std::min(bottom, top - f.rows + 1);
    else if (bottom < s.scroll)
        new_scroll = bottom;
    if (new_scroll != s.scroll && wrapped) {
        beep();
        return;
    }
    draw_plain(f, s, s.current);
    make_current(s, found);
    if (new_scroll != s.scroll) scroll_to(f, s, new_scroll);
}

void page_move(const form_layout& f, form_state& s, int distance) {
    const int first = top_row(s.item());
    int target = s.scroll + distance;
    if (distance < 0 && first != s.scroll) target = s.scroll;
    int last_row = 0;
    for (int i = 0; i < s.item_count; ++i)
        last_row = std::max(last_row, bottom_row(s.items[i]));
    if ((distance < 0 && target < 0) || (distance > 0 && target > last_row)) {
        beep();
        return;
    }
    int chosen = s.current;
    for (int i = 0; i < s.item_count; ++i)
        if (editable(s.items[i]) &&
            std::abs(top_row(s.items[i]) - target) < std::abs(top_row(s.items[chosen]) - target))
            chosen = i;
    const int chosen_row = top_row(s.items[chosen]);
    if (chosen == s.current) {
        if (chosen_row == s.scroll)
            beep();
        else
            scroll_to(f, s, chosen_row);
        return;
    }
    draw_plain(f, s, s.current);
    make_current(s, chosen);
    if (chosen_row != s.scroll) scroll_to(f, s, chosen_row);
}

// A click on an editable item's label, on the gap between its label and its field on a shared
// row, or on its field makes it current; the focus stays where it is.
void mouse_select(const form_layout& f, form_state& s, int cell) {
    const int cols = getmaxx(f.form);
    const int column = cell % cols;
    const int row = cell / cols + s.scroll;
    for (int i = 0; i < s.item_count; ++i) {
        const kst_formitem& item = s.items[i];
        if (!editable(item)) continue;
        const int label_end = item.label_col + item.label_width;
        const bool on_label =
            row == item.label_row && column >= item.label_col && column < label_end;
        const bool on_gap = row == item.value_row && item.label_row == item.value_row &&
                            column >= label_end && column < item.value_col;
        const bool on_value = row == item.value_row && column >= item.value_col &&
                              column < item.value_col + item.input_length;
        if (on_label || on_gap || on_value) {
            if (i != s.current) draw_plain(f, s, s.current);
            make_current(s, i);
            return;
        }
    }
    beep();
}

void edit_field(const form_layout& f, form_state& s, int key, int fkey) {
    kst_formitem& item = s.item();
    if (!editable(item) || s.item_count <= 0) return;
    int result = 0;
    {
        const kst_scoped_value<int> limit(kestro_vars.max_input, field_limit(item));
        result = kst_edit_line(item.value, &s.offset, key, fkey, false);
    }
    if (result != 0) draw_current_field(f, s);
}

// The focus when it would come back to the fields: a form without editable items keeps it on
// the buttons.
int focus_on_fields(const form_state& s) {
    return s.no_editable ? 0 : FIELDS_FOCUS;
}

// Reads the next key and asks whether it ends the form. Keys typed into a hidden field are
// password characters: the trace shows that a key came, not which, also where the key is decided.
int read_key(WINDOW* win, int* fkey, bool secret, int* code, bool* decided) {
    const kst_trace_key_guard secret_keys(secret);
    int key = 0;
    // Beside background tasks the reader wakes with no key whenever their inputs are idle.
    do
        key = kst_getc_mouse(win, fkey);
    while (key == -1 && kestro_state.callback_list != nullptr);
    *decided = kst_result_key(key, *fkey, code);
    return key;
}

// Items whose field length is positive from first to last (inclusive).
int fields_between(const form_state& s, int first, int last) {
    int count = 0;
    for (int i = first; i <= last; ++i)
        if (s.items[i].field_length > 0) ++count;
    return count;
}

// The form's answer to one function key; true when the focus moved.
bool form_key(const form_layout& f, form_state& s, int key, int fkey, int* result) {
    const bool on_fields = s.focus == FIELDS_FOCUS;
    const int buttons = s.button_count();
    const int last_button = buttons - 1;
    const int before = s.focus;
    const kst_click click = kst_decode_click(key);
    if (click.kind == kst_click_kind::scroll)
        key = click.value == KST_REGION_SCROLL_DOWN ? KSTK_PAGE_NEXT : KSTK_PAGE_PREV;
    switch (key) {
    case KSTK_PAGE_NEXT:
        page_move(f, s, f.rows);
        break;
    case KSTK_PAGE_PREV:
        page_move(f, s, -f.rows);
        break;
    case KSTK_ITEM_NEXT:
        if (on_fields)
            move_to_editable(f, s, 1);
        else
            s.focus = (s.focus + 1) % buttons;
        break;
    case KSTK_ITEM_PREV:
        if (on_fields)
            move_to_editable(f, s, -1);
        else
            s.focus = (s.focus + buttons - 1) % buttons;
        break;
    case KSTK_FIELD_NEXT:
        s.focus = on_fields ? 0 : s.focus < last_button ? s.focus + 1 : focus_on_fields(s);
        break;
    case KSTK_FIELD_PREV:
        s.focus = on_fields ? last_button : s.focus > 0 ? s.focus - 1 : focus_on_fields(s);
        break;
    case KSTK_FORM_NEXT:
        if (on_fields) {
            if (fields_between(s, s.current, s.item_count - 1) == 1)
                s.focus = 0;
            else
                move_to_editable(f, s, 1);
        } else if (s.focus < last_button) {
            ++s.focus;
        } else {
            s.focus = focus_on_fields(s);
            if (s.focus == FIELDS_FOCUS) make_current(s, 0);
        }
        break;
    case KSTK_FORM_PREV:
        if (on_fields) {
            if (fields_between(s, 0, s.current) == 1)
                s.focus = last_button;
            else
                move_to_editable(f, s, -1);
        } else if (s.focus > 0) {
            --s.focus;
        } else {
            s.focus = focus_on_fields(s);
            if (s.focus == FIELDS_FOCUS) make_current(s, std::max(s.item_count - 1, 0));
        }
        break;
    case KSTK_GRID_LEFT:
    case KSTK_GRID_RIGHT:
        if (on_fields)
            edit_field(f, s, key, fkey);
        else
            s.focus = (s.focus + (key == KSTK_GRID_RIGHT ? 1 : buttons - 1)) % buttons;
        break;
    case KSTK_ENTER:
    case KSTK_TOGGLE:
        *result = on_fields || kestro_vars.no_ok ? KST_OK : kst_ok_buttoncode(s.focus);
        break;
    case KSTK_LEAVE:
        if (on_fields)
            edit_field(f, s, key, fkey);
        else
            *result = kst_ok_buttoncode(s.focus);
        break;
    default:
        if (click.kind == kst_click_kind::row) {
            mouse_select(f, s, click.value);
        } else if (click.kind == kst_click_kind::button) {
            const int code = kst_ok_buttoncode(click.value);
            if (code >= 0) *result = code;
        } else if (on_fields) {
            edit_field(f, s, key, fkey);
        }
        break;
    }
    return s.focus != before;
}

} // namespace

bool kst_draw_formitem(WINDOW* win, const kst_formitem& item, int scroll, bool is_current) {
    bool drawn = false;
    if (scroll <= item.label_row)
        drawn = draw_text_at(win, item.label, 0, kst_attr(menubox_color), item.label_row - scroll,
                             item.label_col, item.label_width, false);
    if (item.value_width != 0 && scroll <= item.value_row) {
        const kst_color_index color = !editable(item) ? form_item_readonly_color
                                      : is_current    ? form_active_text_color
                                                      : form_text_color;
        drawn = draw_text_at(win, item.value, 0, kst_attr(color), item.value_row - scroll,
                             item.value_col, item.value_width, hidden(item)) ||
                drawn;
    }
    return drawn;
}

int make_FORM_ELTs(const char* title, const char* prompt, int height, int width, int form_height,
                   int item_count, kst_formitem* items, int* current_out) {
    form_state s;
    s.items = items;
    s.item_count = item_count;
    s.labels = kst_labels_ok_cancel();
    s.focus = kestro_vars.default_button >= 0 ? kst_default_button() : FIELDS_FOCUS;
    if (kestro_vars.default_item != nullptr)
        for (int i = 0; i < item_count; ++i)
            if (strcmp(items[i].label, kestro_vars.default_item) == 0) {
                s.current = i;
                break;
            }
    int result = KST_UNKNOWN;

    kst_trace_printf("# %sform args:\n", kestro_vars.password_form != 0 ? "password" : "");
    kst_trace_string("title", title);
    kst_trace_string("message", prompt);
    kst_trace_number("height", height);
    kst_trace_number("width", width);
    kst_trace_number("lheight", form_height);
    kst_trace_number("llength", item_count);
    kst_trace_number("current", s.current);

    int min_width = 0;
    prepare_items(items, item_count, &s.content_height, &min_width);
    kst_widen_for_buttons(s.labels, &min_width);
    kst_note_output();
    if (form_height == 0) form_height = s.content_height;

    {
        form_layout f;
        kst_heap_text prompt_copy;
        bool rebuild = true;
        bool resized = false;
        bool buttons_changed = false;
        while (result == KST_UNKNOWN) {
            if (rebuild) {
                prompt_copy = kst_prompt_copy(prompt);
                int box_height = height;
                int box_width = width;
                int rows = 0;
                size_form(title, prompt_copy.get(), form_height, min_width, &box_height, &box_width,
                          &rows);
                // The typed values wait for a terminal the form fits on again.
                if (resized && !form_fits(prompt_copy.get(), box_height, box_width, rows)) {
                    kst_wait_for_room();
                    continue;
                }
                lay_out(f, s, title, prompt_copy.get(), box_height, box_width, rows);
                if (!editable(s.item())) {
                    s.current = 0;
                    while (s.current < item_count && !editable(s.item()))
                        ++s.current;
                    if (s.current >= item_count) {
                        s.no_editable = true;
                        s.current = 0;
                        if (s.focus == FIELDS_FOCUS) s.focus = 0;
                    }
                }
                // The current item starts in view, even when --default-item names one further
                // down.
                if (bottom_row(s.item()) >= s.scroll + f.rows)
                    s.scroll = std::max(0, bottom_row(s.item()) - f.rows + 1);
                if (top_row(s.item()) < s.scroll) s.scroll = top_row(s.item());
                draw_form(f, s);
                draw_buttons(f, s);
                rebuild = false;
            } else if (buttons_changed) {
                draw_buttons(f, s);
            }
            buttons_changed = false;

            const bool on_fields = s.focus == FIELDS_FOCUS;
            if (on_fields || s.field_changed) {
                if (s.field_changed) s.offset = 0;
                s.field_changed = false;
                if (on_fields) kst_show_item_help(s.item().help);
                if (editable(s.item())) draw_current_field(f, s);
                // The focused button keeps the cursor.
                if (!on_fields) draw_buttons(f, s);
            }

            int fkey = 0;
            int code = KST_UNKNOWN;
            bool decided = false;
            const int key =
                read_key(on_fields ? f.form : f.box, &fkey,
                         on_fields && hidden(s.item()) && editable(s.item()), &code, &decided);
            if (decided) {
                result = code;
                break;
            }
            if (fkey == 0) {
                if (on_fields) {
                    edit_field(f, s, key, fkey);
                } else if (key > 0) {
                    const int button = kst_match_button_hotkey(key, s.labels);
                    if (button >= 0) result = kst_ok_buttoncode(button);
                }
                continue;
            }
            if (key == KEY_RESIZE) {
                kst_catch_resize(f.box);
                kst_forget_window(f.form);
                kst_prepare_redraw(f.box);
                f.box = nullptr;
                f.form = nullptr;
                rebuild = true;
                resized = true;
                continue;
            }
            buttons_changed = form_key(f, s, key, fkey, &result);
        }
    }
    kst_trace_number("current", s.current);
    if (current_out != nullptr) *current_out = s.current;
    return result;
}

namespace {

// Rows and columns count from 1 on the command line; 0 also means the first.
int position(const char* token) {
    const long value = strtol(token, nullptr, 10);
    return value < 1 ? 0 : static_cast<int>(std::min<long>(value, INT_MAX) - 1);
}

int plain_number(const char* token) {
    return static_cast<int>(std::clamp<long>(strtol(token, nullptr, 10), INT_MIN, INT_MAX));
}

void add_fields(const kst_formitem* items, int item_count) {
    for (int i = 0; i < item_count; ++i) {
        if (items[i].field_length <= 0) continue;
        kst_add_result(items[i].value);
        kst_add_item_separator();
    }
    kst_add_last_key(1);
}

// Builds the items from their argument tokens (per_item of them each, the type among them when
// typed), runs the form and writes its result.
int run_form(const char* title, const char* prompt, int height, int width, int form_height,
             int item_count, char** tokens, bool typed, const char* operation) {
    kestro_vars_t saved;
    kst_snapshot_vars(&saved);
    kestro_vars.separate_output = true;

    const int count = std::max(item_count, 0);
    const int per_item = (typed ? 9 : 8) + (kestro_vars.item_help ? 1 : 0);
    std::vector<kst_formitem> items = kst_zeroed_records<kst_formitem>(count + 1, operation);
    bool secret = false;
    for (int i = 0; i < count; ++i) {
        char** token = tokens + static_cast<std::ptrdiff_t>(i) * per_item;
        kst_formitem& item = items[static_cast<std::size_t>(i)];
        item.label = token[0];
        item.label_width = kst_text_columns(item.label);
        item.label_row = position(token[1]);
        item.label_col = position(token[2]);
        item.value = token[3];
        item.value_width = kst_text_columns(item.value);
        item.value_row = position(token[4]);
        item.value_col = position(token[5]);
        item.field_length = plain_number(token[6]);
        item.input_length = plain_number(token[7]);
        item.type = typed ? plain_number(token[8]) : kestro_vars.password_form;
        if (kestro_vars.item_help) item.help = token[per_item - 1];
        if (hidden(item)) secret = true;
    }
    // The values of hidden fields are passwords; the trace must not show them as the result.
    kst_trace_hide_result(secret);

    int current = 0;
    int code =
        make_FORM_ELTs(title, prompt, height, width, form_height, count, items.data(), &current);
    switch (code) {
    case KST_OK:
    case KST_EXTRA:
        add_fields(items.data(), count);
        break;
    case KST_HELP: {
        const kst_formitem& item = items[static_cast<std::size_t>(current)];
        kst_add_result("HELP ");
        if (kestro_vars.item_help) {
            code = KST_ITEM_HELP;
            kst_add_result(kestro_vars.help_tags ? item.label : item.help);
        } else {
            kst_add_result(item.label);
        }
        if (kestro_vars.help_status) {
            kst_add_item_separator();
            add_fields(items.data(), count);
        }
        break;
    }
    default:
        break;
    }
    kst_restore_snapshot(&saved);
    return code;
}

} // namespace

int kestro_form(const char* title, const char* prompt, int height, int width, int form_height,
                int item_count, char** items) {
    return run_form(title, prompt, height, width, form_height, item_count, items, false,
                    "kestro_form");
}

int kestro_mixedform(const char* title, const char* prompt, int height, int width, int form_height,
                     int item_count, char** items) {
    return run_form(title, prompt, height, width, form_height, item_count, items, true,
                    "kestro_mixedform");
}
