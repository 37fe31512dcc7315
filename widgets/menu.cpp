// The menu lets the user choose one entry from a scrolling list of tag and text pairs; the input
// menu also lets the user rename the chosen entry in place, with the line-editing keys.

#include "widgets/widgets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/screen.h"
#include "widgets/items.h"

constexpr key_binding menubox_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_FIELD_STEP_KEYS,
    KST_ITEM_STEP_KEYS,
    KST_FUNC_KEY(KEY_HOME, KSTK_PAGE_FIRST),
    KST_FUNC_KEY(KEY_END, KSTK_PAGE_LAST),
    KST_FUNC_KEY(KEY_LL, KSTK_PAGE_LAST),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(menubox_bindings));

constexpr key_binding menu_bindings[] = {
    KST_EDIT_KEYS,
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(menu_bindings));

namespace {

// Keys, clicks and resizes as the menu answers them.
constexpr kst_list_rules menu_rules = {
    .first_key = KSTK_PAGE_FIRST,
    .last_key = KSTK_PAGE_LAST,
    .unused_char = kst_unused::nothing,
    .nul_is_nothing = false,
    .unused_key = kst_unused::flash,
    .unused_click = kst_unused::flash,
    .click_presses_button = true,
    .arrows_page = true,
    .row_click_toggles = false,
    .space_chooses = true,
    .hotkey_text = kst_hotkey_text::tag,
    .grows_with_screen = true,
    .forget_kept_box = false,
};

// The kinds of cell draw_item draws.
enum { PLAIN_CELL = 0, CURRENT_CELL = 1, EDITED_CELL = 2 };

// Only the heap texts of a confirmed rename are owned; they live until the program ends.
std::vector<kst_heap_text>& renamed_texts() {
    static std::vector<kst_heap_text> texts;
    return texts;
}

// The menu over the engine: its geometry, one layout pass at a time, and its rows. The input
// menu draws each item as a three-row cell and renames the chosen one in place.
class menu_view : public kst_list_view {
  public:
    menu_view(const char* title, const char* prompt, int menu_height, kst_list_item* items,
              int item_count, kst_rename_function rename, bool input_menu)
        : kst_list_view(menu_rules, items, item_count), title_(title), prompt_(prompt),
          menu_height_(menu_height), rename_(rename), input_menu_(input_menu),
          widths_(kst_measure_items(items, item_count)) {
        if (input_menu) rows_per_item = 3;
    }

    void lay_out(int height, int width, int place) override;
    void draw_row(int index, int row, bool selected) const override;
    void finish_page() const override;
    void place_cursor() override {
        wmove(main_window,
              box_row + 1 + (input_menu_ ? page.current_row * 3 + 1 : page.current_row),
              box_col + tag_col_ + 1);
    }
    int choose(int code) override;

  private:
    void draw_item(const kst_list_item& item, int row, int kind) const;
    void choose_columns();
    int rename_current(const std::string& result_before);

    const char* const title_;
    const char* const prompt_;
    const int menu_height_;
    const kst_rename_function rename_;
    const bool input_menu_;
    const kst_list_widths widths_;
    kst_heap_text prompt_copy_;
    int tag_col_ = 0;
    int text_col_ = 0;
};

void menu_view::draw_item(const kst_list_item& item, int row, int kind) const {
    WINDOW* win = list_window;
    attr_t saved_attr = 0;
    short saved_pair = 0;
    wattr_get(win, &saved_attr, &saved_pair, nullptr);

    const int y = input_menu_ ? row * 3 + 1 : row;
    if (input_menu_) {
        wattrset(win, kst_attr(kind == PLAIN_CELL ? item_color : item_selected_color));
        for (int r = y - 1; r <= y + 1; ++r)
            kst_clear_list_row(win, r, list_cols);
    } else {
        wattrset(win, kst_attr(menubox_color));
        kst_clear_list_row(win, y, list_cols);
    }

    const bool both_cells = !kestro_vars.no_tags && !kestro_vars.no_items;
    const char* cell_text = item.text;
    bool cell_hotkey = false;
    if (both_cells) {
        wmove(win, y, tag_col_);
        kst_draw_list_text(win, item.tag, text_col_ - tag_col_ - 2, true, kind != PLAIN_CELL);
    } else {
        cell_text = kestro_vars.no_items ? item.tag : item.text;
        cell_hotkey = true;
    }

    int cell_col = text_col_;
    int cell_width = list_cols - text_col_;
    if (input_menu_) {
        const chtype frame = kst_attr(kind == PLAIN_CELL     ? item_color
                                      : kind == CURRENT_CELL ? item_selected_color
                                                             : kestro_color);
        kst_draw_box(win, y - 1, text_col_, 3, list_cols - 1 - text_col_ - tag_col_, frame, frame);
        cell_col = text_col_ + 1;
        cell_width = list_cols - text_col_ - 3;
    }
    wmove(win, y, cell_col);
    kst_draw_list_text(win, cell_text, cell_width, cell_hotkey, kind != PLAIN_CELL);
    if (kind != PLAIN_CELL) kst_show_item_help(item.help);
    wattr_set(win, saved_attr, saved_pair, nullptr);
}

void menu_view::draw_row(int index, int row, bool selected) const {
    draw_item(items[index], row, selected ? CURRENT_CELL : PLAIN_CELL);
}

// The input menu's rows below its last whole cell.
void menu_view::finish_page() const {
    if (!input_menu_) return;
    wattrset(list_window, kst_attr(menubox_color));
    for (int r = list_rows - list_rows % 3; r < list_rows; ++r)
        kst_clear_list_row(list_window, r, list_cols);
}

// The tag and text columns: centred in the plain menu, from the left in the input menu; a tag
// column too wide for the list gives up width in proportion.
void menu_view::choose_columns() {
    int tag_width = widths_.tag;
    const int text_width = widths_.text;
    const int avail = list_cols - 2;
    if (kestro_vars.no_tags || kestro_vars.no_items) {
        const int shown = kestro_vars.no_tags ? text_width : tag_width;
        tag_col_ = input_menu_ ? 0 : (avail - std::min(shown, avail)) / 2;
        text_col_ = tag_col_;
        return;
    }
    int total = tag_width + text_width;
    if (avail > 0 && total > avail) {
        const int limit = static_cast<int>(avail * 0.3);
        if (limit < tag_width)
            tag_width =
                std::max(limit, static_cast<int>(static_cast<double>(tag_width) * avail / total));
        total = avail;
    }
    tag_col_ = input_menu_ ? 0 : (avail - total) / 2;
    text_col_ = tag_col_ + tag_width + 2;
}

void menu_view::lay_out(int height, int width, int place) {
    prompt_copy_ = kst_prompt_copy(prompt_);
    const char* prompt = prompt_copy_.get();
    const bool tall = !input_menu_ && (height > 1 || width > 1);
    const int shrink = !input_menu_ && height == 0 && width == 0 && menu_height_ <= 1 ? 1 : 0;
    // The list's width as kst_list_width gives it: the item texts are empty under --no-items.
    const kst_list_box box = {.name = "menubox",
                              .table = menubox_bindings,
                              .title = title_,
                              .prompt = prompt,
                              .list_height = menu_height_,
                              .own_rows = 5 - shrink,
                              .min_width = std::max(widths_.tag + widths_.text + 10, 26),
                              .hline = true,
                              .prompt_margin = 5};
    int prompt_rows = 0;
    main_window = kst_open_list_box(box, item_count, labels, &height, &width, &prompt_rows);
    this->height = height;
    this->width = width;
    const int left = getbegx(main_window);
    const int top = getbegy(main_window);

    box_row = prompt_rows + 1;
    box_col = 2;
    list_cols = width - 6;
    // A list height of 0 asks for every item the screen has room for, which kst_list_height has
    // added to the box: no blank row is left under the list then.
    const bool fills = tall || (!input_menu_ && menu_height_ == 0);
    list_rows = std::max(1, height - prompt_rows - 7 + (fills ? 1 : 0));
    page.page_items = input_menu_
                          ? static_cast<int>(std::min<long long>(3LL * item_count, list_rows) / 3)
                          : std::min(item_count, list_rows);

    list_window =
        kst_create_subwindow(main_window, list_rows, list_cols, top + box_row + 1, left + 3);
    kst_register_window(list_window, "menu", menu_bindings);
    kst_bind_button_hotkeys(list_window, "menu", labels);
    kst_draw_box(main_window, box_row, box_col, list_rows + 2, list_cols + 2,
                 kst_attr(menubox_border_color), kst_attr(menubox_border2_color));
    choose_columns();

    place_item(place);
    // Made before the page draws its scroll arrows, whose own regions on the list's bottom border
    // then come first: a click on an arrow pages, as in the other lists.
    kst_mouse_mkgrid(box_row + 1, box_col, list_rows + 2, list_cols + 2, KST_REGION_LIST, 1, 1, 1);
    draw_page();
    kst_draw_buttons(main_window, height - 2, 0, labels, -1, false, width);
    kst_trace_screen(main_window);
}

// The input menu's rename: edits the current item's text in its cell. Returns the code that ends
// the widget, or KST_UNKNOWN to go on with the menu (a kept rename or an abandoned one).
int menu_view::rename_current(const std::string& result_before) {
    kst_list_item& item = items[page.current()];
    const std::size_t text_length = strlen(item.text);
    const std::size_t limit = static_cast<std::size_t>(kst_input_limit(static_cast<int>(
        std::max<std::size_t>(std::min<std::size_t>(text_length + 1, 1u << 30), 2048))));
    // The editor may grow the text up to its own limit, whatever the buffer was sized for.
    std::vector<char> buffer = kst_zeroed_records<char>(
        static_cast<int>(std::max(limit, static_cast<std::size_t>(kst_input_limit(-1))) + 1),
        "input_menu_edit");
    // A text longer than the editor's limit is cut to it.
    memcpy(buffer.data(), item.text, std::min(text_length, buffer.size() - 1));
    char* text = buffer.data();
    int cursor = 0;
    draw_item(item, page.current_row, EDITED_CELL);

    const int y = page.current_row * 3 + 1;
    const int field_col = text_col_ + 1;
    const int field_width = list_cols - text_col_ - 3;
    int key = 0;
    int fkey = 0;
    bool first = true;
    bool abandon = false;
    for (;;) {
        if (kst_edit_line(text, &cursor, key, fkey, first) != 0) {
            kst_draw_field(list_window, text, cursor, kst_attr(inputbox_color), y, field_col,
                           field_width, false, true);
            first = false;
            key = kst_list_read_key(list_window, &fkey, false);
            int code = KST_UNKNOWN;
            if (kst_result_key(key, fkey, &code)) {
                if (code == KST_CANCEL) {
                    abandon = true;
                    break;
                }
                flash();
            }
            continue;
        }
        if (fkey == 0 && key == KST_ESCAPE_CHAR) abandon = true;
        break;
    }

    if (!abandon) {
        const int code = rename_(items, page.current(), text);
        if (code != KST_UNKNOWN) return code;
        renamed_texts().emplace_back(kst_strclone(text));
        item.text = renamed_texts().back().get();
        draw_item(item, page.current_row, CURRENT_CELL);
    } else {
        draw_item(item, page.current_row, CURRENT_CELL);
        kst_set_result(result_before.c_str());
    }
    // The list window is a sub-window: refreshing the box alone would not show the cell.
    wnoutrefresh(list_window);
    draw_buttons();
    return KST_UNKNOWN;
}

// The chosen tag (or the HELP result) goes into the result; the input menu's Extra button
// renames the current item instead of ending.
int menu_view::choose(int code) {
    if (code == -1) return KST_UNKNOWN;
    const std::string result_before =
        kestro_vars.input_result != nullptr ? kestro_vars.input_result : "";
    const kst_list_item* chosen = item_count > 0 ? &items[page.current()] : nullptr;
    if ((code == KST_OK || code == KST_EXTRA) && chosen != nullptr) {
        kst_add_result_item(chosen->tag);
    } else if (code == KST_HELP && chosen != nullptr) {
        const char* text = "";
        kst_help_result(&code, &text, chosen);
        kst_add_result_item(text);
    }
    kst_add_list_last_key();
    if (input_menu_ && code == KST_EXTRA && chosen != nullptr) return rename_current(result_before);
    return code;
}

int menu_rename_result(kst_list_item* items, int current, const char* text) {
    kst_set_result("");
    kst_add_result("RENAMED ");
    kst_add_result_item(items[current].tag);
    kst_add_result(" ");
    kst_add_result_item(text);
    kst_add_list_last_key();
    return KST_EXTRA;
}

// Never called: passing it selects the plain menu.
int menu_no_rename(kst_list_item*, int, const char*) {
    return -1;
}

} // namespace

int kst_menubox(const char* title, const char* prompt, int height, int width, int menu_height,
                int item_count, kst_list_item* items, int* current, kst_rename_function rename) {
    menu_view menu(title, prompt, menu_height, items, item_count, rename, rename != menu_no_rename);
    const int place = kst_default_list_index(items);

    kst_trace_list_args("menubox", title, prompt, height, width, menu_height, item_count);
    kst_trace_number("rename", rename != nullptr ? 1 : 0);
    kestro_state.plain_buttons = true;
    kst_note_output();

    const int result = menu.run(height, width, place);
    const int index = menu.page.current();
    menu.close();
    kst_trace_number("current", index);
    if (current != nullptr) *current = index;
    return result;
}

int kestro_menu(const char* title, const char* prompt, int height, int width, int menu_height,
                int item_count, char** tokens) {
    std::vector<kst_list_item> items = kst_build_list_items(tokens, item_count, {}, "kestro_menu");
    const int count = std::max(item_count, 0);
    int current = 0;
    kst_aligned_columns aligned(&items[0].text, sizeof(kst_list_item), count);
    return kst_menubox(title, prompt, height, width, menu_height, count, items.data(), &current,
                       kestro_vars.input_menu_mode ? menu_rename_result : menu_no_rename);
}
