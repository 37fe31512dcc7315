// The check list lets the user switch any number of entries on and off; the radio list is the
// same list where switching one entry on switches the others off.

#include "widgets/widgets.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <strings.h>
#include <vector>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/screen.h"
#include "widgets/items.h"

// Registered as "checklist" by the check list and as "radiolist" by the radio list.
constexpr key_binding checklist_bindings[] = {
    KST_MARKED_LIST_KEYS,
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(checklist_bindings));

namespace {

constexpr const char* DEFAULT_STATES = " *";

// Keys, clicks and resizes as the check and radio lists answer them.
constexpr kst_list_rules checklist_rules = {
    .first_key = KSTK_ITEM_FIRST,
    .last_key = KSTK_ITEM_LAST,
    .unused_char = kst_unused::bell,
    .nul_is_nothing = false,
    .unused_key = kst_unused::nothing,
    .unused_click = kst_unused::bell,
    .click_presses_button = false,
    .arrows_page = true,
    .row_click_toggles = true,
    .space_chooses = false,
    .hotkey_text = kst_hotkey_text::tag,
    .grows_with_screen = false,
    .forget_kept_box = true,
};

// The check or radio list over the engine: its geometry, one layout pass at a time, its rows
// and its toggle.
class check_view : public kst_list_view {
  public:
    check_view(const char* name, const char* title, const char* prompt, int list_height,
               kst_list_item* items, int item_count, const char* states, bool checklist)
        : kst_list_view(checklist_rules, items, item_count), name_(name), title_(title),
          prompt_(prompt), list_height_(list_height), checklist_(checklist),
          widths_(kst_measure_items(items, item_count)) {
        if (states != nullptr && strlen(states) > 1) {
            state_chars_ = states;
            state_count_ = static_cast<int>(std::min<std::size_t>(strlen(states), INT_MAX));
        }
    }

    void lay_out(int height, int width, int place) override;
    void draw_row(int index, int row, bool selected) const override;
    int indicator_left() const override { return box_col + check_col_; }
    void place_cursor() override {
        wmove(main_window, box_row + page.current_row + 1, box_col + check_col_ + 2);
    }
    void toggle() override;
    // The radio list's item that is on, when known from the start.
    void note_on_item(int index) { on_item_ = index; }

  private:
    void draw_cell(int row, int col, const char* text, bool hotkey, bool selected) const;
    void draw_item(const kst_list_item& item, int row, bool selected) const;
    void redraw_current() const;
    void choose_columns();

    const char* const name_;
    const char* const title_;
    const char* const prompt_;
    const int list_height_;
    const bool checklist_; // the check list's "[*]" markers; else the radio list's "(*)"
    const kst_list_widths widths_;
    const char* state_chars_ = DEFAULT_STATES;
    int state_count_ = 2;
    kst_heap_text prompt_copy_;
    int check_col_ = 0;
    int text_col_ = 0;
    int on_item_ = KST_NOT_LOOKED_FOR; // the radio list's item that is on, -1 for none
};

// Draws a tag or text from a column of a list row, cut at the window's right edge: the hot-key
// form would otherwise run on into the next row.
void check_view::draw_cell(int row, int col, const char* text, bool hotkey, bool selected) const {
    const int room = std::min(list_cols, getmaxx(list_window)) - col;
    if (room <= 0) return;
    const int limit = getmaxx(list_window) - check_col_ + 1;
    // The hot-key form always shows the first character and gives the rest the width; under
    // --no-hot-list the text is drawn plainly and may use the whole room.
    const bool hot_form = hotkey && !kestro_vars.no_hot_list && text != nullptr && *text != '\0';
    const int lead = hot_form ? kst_char_columns(text)[1] : 0;
    const int width = std::min(limit, room - lead);
    wmove(list_window, row, col);
    kst_draw_list_text(list_window, text, width, hotkey, selected);
}

void check_view::draw_item(const kst_list_item& item, int row, bool selected) const {
    WINDOW* win = list_window;
    attr_t saved_attr = 0;
    short saved_pair = 0;
    wattr_get(win, &saved_attr, &saved_pair, nullptr);

    wattrset(win, kst_attr(menubox_color));
    kst_clear_list_row(win, row, list_cols);

    const int state = std::clamp(item.state, 0, state_count_ - 1);
    char marker[8];
    snprintf(marker, sizeof marker, checklist_ ? "[%c]" : "(%c)", state_chars_[state]);
    wmove(win, row, check_col_);
    wattrset(win, kst_attr(selected ? check_selected_color : check_color));
    waddstr(win, marker);
    wattrset(win, kst_attr(menubox_color));
    waddch(win, ' ');

    if (!kestro_vars.no_tags && !kestro_vars.no_items) {
        draw_cell(row, getcurx(win), item.tag, true, selected);
        draw_cell(row, text_col_, item.text, false, selected);
    } else {
        draw_cell(row, text_col_, kestro_vars.no_items ? item.tag : item.text, true, selected);
    }
    if (selected) kst_show_item_help(item.help);
    wattr_set(win, saved_attr, saved_pair, nullptr);
}

void check_view::draw_row(int index, int row, bool selected) const {
    draw_item(items[index], row, selected);
}

// Redraws the current row alone, leaving the main window's cursor where it was.
void check_view::redraw_current() const {
    int y = 0;
    int x = 0;
    getyx(main_window, y, x);
    draw_item(items[page.current()], page.current_row, true);
    wnoutrefresh(list_window);
    wmove(main_window, y, x);
}

// The marker and text columns: the rows are centred when they fit, and a tag column too wide
// for the list gives up width in proportion. A marker left of the window would not be drawn at
// all, so the rows never start before the window's first column.
void check_view::choose_columns() {
    int tag_width = widths_.tag;
    const int text_width = widths_.text;
    const int avail = list_cols - 6;
    if (kestro_vars.no_tags || kestro_vars.no_items) {
        const int shown = kestro_vars.no_tags ? text_width : tag_width;
        check_col_ = std::max(0, (avail - std::min(list_cols, shown)) / 2);
        text_col_ = check_col_ + 4;
        return;
    }
    const int total = tag_width + text_width;
    if (avail > 0 && total > avail) {
        const int limit = static_cast<int>(avail * 0.25);
        if (tag_width > limit)
            tag_width =
                std::max(limit, static_cast<int>(static_cast<double>(tag_width) * avail / total));
        check_col_ = 0;
    } else {
        check_col_ = std::max(0, (avail - total) / 2);
    }
    text_col_ = check_col_ + tag_width + 6;
}

void check_view::lay_out(int height, int width, int place) {
    prompt_copy_ = kst_prompt_copy(prompt_, kestro_vars.tab_correct);
    const char* prompt = prompt_copy_.get();
    const bool tall = height > 1 || width > 1;
    const int shrink = height == 0 && width == 0 ? 1 : 0;
    // kst_list_width's measure: the item texts are empty under --no-items.
    const kst_list_box box = {.name = name_,
                              .table = checklist_bindings,
                              .title = title_,
                              .prompt = prompt,
                              .list_height = list_height_,
                              .own_rows = list_height_ > 1 ? 5 : 5 - shrink,
                              .min_width = std::max(widths_.tag + widths_.text + 10, 26),
                              .hline = false,
                              .prompt_margin = 5};
    int prompt_rows = 0;
    main_window = kst_open_list_box(box, item_count, labels, &height, &width, &prompt_rows);
    this->height = height;
    this->width = width;
    const int left = getbegx(main_window);
    const int top = getbegy(main_window);

    list_cols = width - 6;
    box_row = prompt_rows + 1;
    box_col = 2;
    // A list height of 0 asks for every item the screen has room for, which kst_list_height has
    // added to the box: no blank row is left under the list then.
    const bool fills = tall || list_height_ == 0;
    list_rows = std::max(1, height - prompt_rows - 7 + (fills ? 1 : 0));
    // At least 1, so that a list box too low for the list still has a current row.
    page.page_items = std::max(1, std::min(item_count, list_rows));

    list_window =
        kst_create_subwindow(main_window, list_rows, list_cols, top + box_row + 1, left + 3);
    kst_draw_box(main_window, box_row, box_col, list_rows + 2, list_cols + 2,
                 kst_attr(menubox_border_color), kst_attr(menubox_border2_color));
    choose_columns();

    place_item(place);
    draw_page();
    kst_mouse_mkgrid(box_row + 1, box_col, list_rows, list_cols + 2, KST_REGION_LIST, 1, 1, 1);
    draw_buttons();
    kst_trace_screen(main_window);
}

// Space on the current item: the check list steps its state; the radio list switches the
// others off, and an item that is on stays on.
void check_view::toggle() {
    if (item_count <= 0) return;
    const int current = page.current();
    kst_list_item& item = items[current];
    const int next = item.state + 1 >= state_count_ ? 0 : item.state + 1;
    if (checklist_) {
        item.state = next;
        redraw_current();
        return;
    }
    // At most one item is on, so only that one need be switched off.
    if (on_item_ == KST_NOT_LOOKED_FOR) on_item_ = kst_first_on(items, item_count);
    if (on_item_ >= 0 && on_item_ != current) items[on_item_].state = 0;
    on_item_ = current;
    if (item.state == 0) {
        item.state = 1;
        draw_page();
    } else {
        item.state = next == 0 ? 1 : next;
        redraw_current();
    }
}

// The tags of the items that are on, then the --last-key entry. Under separate output every
// entry ends with its separator; otherwise a separator goes between them, and the check list
// quotes a tag that needs it even without --quoted, so that a shell can split the line.
void add_tag_list(const kst_list_item* items, int item_count, bool checklist) {
    const bool separate = kestro_vars.separate_output;
    for (int i = kst_next_on(items, 0, item_count); i < item_count;
         i = kst_next_on(items, i + 1, item_count)) {
        if (separate) {
            kst_add_result_item(items[i].tag);
            kst_add_item_separator();
            continue;
        }
        if (kst_result_started()) kst_add_item_separator();
        if (checklist)
            kst_add_quoted_text(items[i].tag);
        else
            kst_add_result_item(items[i].tag);
    }
    kst_add_last_key(separate ? -1 : 0);
}

void write_result(int* code, const kst_list_item* items, int item_count, int current,
                  bool checklist) {
    switch (*code) {
    case KST_OK:
    case KST_EXTRA:
        add_tag_list(items, item_count, checklist);
        break;
    case KST_HELP: {
        if (item_count <= 0) break;
        const char* text = "";
        kst_help_result(code, &text, &items[current]);
        if (!kestro_vars.help_status) {
            kst_add_result_item(text);
        } else {
            if (kestro_vars.separate_output) {
                kst_add_result_item(text);
                kst_add_item_separator();
            } else {
                kst_add_quoted_text(text);
            }
            add_tag_list(items, item_count, checklist);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

int kst_checklist_box(const char* title, const char* prompt, int height, int width, int list_height,
                      int item_count, kst_list_item* items, const char* states, bool checklist,
                      int* current) {
    const char* name = checklist ? "checklist" : "radiolist";
    check_view list(name, title, prompt, list_height, items, item_count, states, checklist);
    const int place = kst_default_list_index(items);

    kst_trace_list_args(name, title, prompt, height, width, list_height, item_count);
    kst_trace_string("states", states);
    kst_trace_number("flag", checklist ? 1 : 0);
    kst_trace_number("current", current != nullptr ? *current : 0);

    // The radio rule holds from the start: the first item given as on wins.
    if (!checklist) list.note_on_item(kst_keep_first_on(items, item_count));
    kestro_state.plain_buttons = true;
    kst_note_output();

    const int result = list.run(height, width, place);
    if (current != nullptr) *current = list.page.current();
    return result;
}

int kestro_checklist(const char* title, const char* prompt, int height, int width, int list_height,
                     int item_count, char** tokens, int kind) {
    const bool checklist = kind != KST_RADIOLIST_KIND;
    // The radio list's one tag is never put on a line of its own.
    kst_scoped_value<bool> separate(kestro_vars.separate_output,
                                    checklist && kestro_vars.separate_output);

    const int count = std::max(item_count, 0);
    std::vector<kst_list_item> items =
        kst_build_list_items(tokens, count, {.status = true}, "kestro_checklist");
    int current = 0;
    int code = KST_UNKNOWN;
    {
        kst_aligned_columns aligned(&items[0].text, sizeof(kst_list_item), count);
        code = kst_checklist_box(title, prompt, height, width, list_height, count, items.data(),
                                 nullptr, checklist, &current);
    }
    write_result(&code, items.data(), count, current, checklist);
    return code;
}
