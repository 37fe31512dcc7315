// The tree view shows entries indented by their depth, joined by tree lines, and lets the user
// pick one of them.

#include "widgets/widgets.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <strings.h>
#include <vector>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/screen.h"
#include "widgets/items.h"

constexpr key_binding treeview_bindings[] = {
    KST_MARKED_LIST_KEYS,
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(treeview_bindings));

namespace {

constexpr const char* DEFAULT_STATES = " *";
// Each level of depth takes a vertical line and two blanks.
constexpr int LEVEL_COLUMNS = 3;

// Keys, clicks and resizes as the tree view answers them.
constexpr kst_list_rules treeview_rules = {
    .first_key = KSTK_ITEM_FIRST,
    .last_key = KSTK_ITEM_LAST,
    .unused_char = kst_unused::bell,
    .nul_is_nothing = true,
    .unused_key = kst_unused::nothing,
    .unused_click = kst_unused::bell,
    .click_presses_button = false,
    .arrows_page = true,
    .row_click_toggles = true,
    .space_chooses = false,
    .hotkey_text = kst_hotkey_text::shown,
    .grows_with_screen = false,
    .forget_kept_box = false,
};

// What the columns are worked out from, measured once per run: a long tree is walked only here.
struct tree_widths {
    int list = 0;   // kst_list_width: tags and texts, although the tags are not shown
    int shown = 0;  // the widest shown text (the tag under --no-items)
    int indent = 0; // the columns the deepest level pushes its text right
};

tree_widths measure_tree(const kst_list_item* items, const int* depths, int item_count) {
    const kst_list_widths widths = kst_measure_items(items, item_count);
    tree_widths w;
    w.list = widths.tag + (kestro_vars.no_items ? 0 : widths.text);
    w.shown = kestro_vars.no_items ? widths.tag : widths.text;
    const int deepest = item_count > 0 ? *std::max_element(depths, depths + item_count) : 0;
    // A huge depth must not overflow: the indentation is capped far beyond any screen anyway.
    w.indent = static_cast<int>(
        std::min<long long>(1LL * LEVEL_COLUMNS * std::max(deepest, 0), INT_MAX / 4));
    w.shown = std::min(w.shown, INT_MAX / 4);
    return w;
}

// The tree over the engine: its geometry, one layout pass at a time, its rows and its toggle.
// The list window is a sub-window with no bindings of its own: it goes with the main window.
class tree_view : public kst_list_view {
  public:
    tree_view(const char* title, const char* prompt, int list_height, kst_list_item* items,
              int item_count, const char* state_chars, const int* depths, bool check)
        : kst_list_view(treeview_rules, items, item_count), title_(title),
          list_height_(list_height), depths_(depths), check_(check),
          prompt_copy_(kst_prompt_copy(prompt)), widths_(measure_tree(items, depths, item_count)) {
        if (state_chars != nullptr && strlen(state_chars) > 1) state_chars_ = state_chars;
    }

    void lay_out(int height, int width, int place) override;
    void draw_row(int index, int row, bool selected) const override;
    int indicator_left() const override { return box_col + check_col_; }
    void place_cursor() override {
        wmove(main_window, box_row + page.current_row + 1, check_col_ + 3);
    }
    void toggle() override;
    // The item that is on, when known from the start.
    void note_on_item(int index) { on_item_ = index; }

  private:
    char state_char(int state) const {
        const int count = static_cast<int>(strlen(state_chars_));
        return state_chars_[std::clamp(state, 0, count - 1)];
    }

    const char* const title_;
    const int list_height_;
    const int* const depths_;
    const bool check_; // a check box that steps the current item; else one item is on
    const kst_heap_text prompt_copy_;
    const tree_widths widths_;
    const char* state_chars_ = DEFAULT_STATES;
    int check_col_ = 0;
    int text_col_ = 0;
    int on_item_ = KST_NOT_LOOKED_FOR; // with one item on: that item, -1 for none
};

// One row: the marker, a vertical line for each level above the item, then its text. Lines and
// text stop at the list window's right edge, so a deep level or a long text never spills into
// the next row.
void tree_view::draw_row(int index, int row, bool selected) const {
    WINDOW* win = list_window;
    const kst_list_item& item = items[index];
    attr_t saved_attr = 0;
    short saved_pair = 0;
    wattr_get(win, &saved_attr, &saved_pair, nullptr);

    wattrset(win, kst_attr(menubox_color));
    kst_clear_list_row(win, row, list_cols);

    char marker[8];
    snprintf(marker, sizeof marker, check_ ? "[%c]" : "(%c)", state_char(item.state));
    wattrset(win, kst_attr(selected ? check_selected_color : check_color));
    mvwaddnstr(win, row, check_col_, marker, std::max(0, list_cols - check_col_));

    wattrset(win, kst_attr(menubox_color));
    const chtype line_attr = kst_attr(selected ? item_selected_color : item_color);
    wattrset(win, line_attr);
    // A negative depth draws no lines and keeps the text at the first level's column.
    const int depth = std::max(depths_[index], 0);
    int col = text_col_;
    for (int level = 0; level < depth && col < list_cols; ++level) {
        wmove(win, row, col);
        waddch(win, kst_line_char(ACS_VLINE));
        for (int x = col + 1; x < col + LEVEL_COLUMNS && x < list_cols; ++x)
            waddch(win, ' ');
        col += LEVEL_COLUMNS;
    }
    if (col < list_cols) {
        wmove(win, row, col);
        // With the hot key drawn, the first character comes on top of the width it is given.
        const int room = list_cols - col - (kestro_vars.no_hot_list ? 0 : 1);
        const int limit = std::min(list_cols - check_col_ + 1, room);
        kst_draw_list_text(win, kestro_vars.no_items ? item.tag : item.text, limit, true, selected);
    }
    if (selected) kst_show_item_help(item.help);
    wattr_set(win, saved_attr, saved_pair, nullptr);
}

void tree_view::lay_out(int height, int width, int place) {
    const char* prompt = prompt_copy_.get();
    const kst_list_box box = {.name = "treeview",
                              .table = treeview_bindings,
                              .title = title_,
                              .prompt = prompt,
                              .list_height = list_height_,
                              .own_rows = 6,
                              .min_width = std::max(widths_.list + 10, 26),
                              .hline = true,
                              .prompt_margin = 5};
    int prompt_rows = 0;
    main_window = kst_open_list_box(box, item_count, labels, &height, &width, &prompt_rows);
    this->height = height;
    this->width = width;
    const int left = getbegx(main_window);
    const int top = getbegy(main_window);

    list_cols = width - 4;
    box_row = prompt_rows + 1;
    box_col = 1;
    list_rows = std::max(1, height - 6 - prompt_rows);
    page.page_items = std::min(item_count, list_rows);

    list_window =
        kst_create_subwindow(main_window, list_rows, list_cols, top + box_row + 1, left + 2);
    kst_draw_box(main_window, box_row, box_col, list_rows + 2, width - 2,
                 kst_attr(menubox_border_color), kst_attr(menubox_border2_color));

    // Centred on the widest row. A row as wide as the list would centre two columns left of the
    // window, where its marker could not be drawn: such rows start at the left edge instead.
    const int w = widths_.shown + widths_.indent;
    check_col_ = std::max(0, (width - 8 - std::min(w, list_cols)) / 2);
    text_col_ = check_col_ + 4;

    // An empty tree has no current item; its page stays at the top.
    place_item(place);
    kst_mouse_mkgrid(box_row + 1, 1, list_rows, width - 2, KST_REGION_LIST, 1, 1, 1);
    draw_page();
    draw_buttons();
    kst_trace_screen(main_window);
}

// Space or a click on the current item. The radio behaviour moves the one mark here and never
// takes it away; the check behaviour steps this item through the states.
void tree_view::toggle() {
    if (item_count == 0) {
        beep();
        return;
    }
    const int now = page.current();
    if (check_) {
        const int states = static_cast<int>(strlen(state_chars_));
        kst_list_item& item = items[now];
        item.state = item.state + 1 >= states ? 0 : item.state + 1;
    } else {
        // At most one item is on, so only that one need be switched off.
        if (on_item_ == KST_NOT_LOOKED_FOR) on_item_ = kst_first_on(items, item_count);
        if (on_item_ >= 0) items[on_item_].state = 0;
        items[now].state = 1;
        on_item_ = now;
    }
    draw_page();
}

// A depth is a decimal number read from the start of the token. The usual token, a few digits
// and nothing else, is read here; any other goes to strtol (blanks, a sign, a long number).
int parse_depth(const char* token) {
    // One digit, the most common depth by far, without the loop.
    const unsigned first = static_cast<unsigned char>(token[0]) - unsigned{'0'};
    if (first < 10 && token[1] == '\0') return static_cast<int>(first);
    int value = 0;
    int digits = 0;
    for (; digits < 9 && token[digits] >= '0' && token[digits] <= '9'; ++digits)
        value = value * 10 + (token[digits] - '0');
    if (digits > 0 && token[digits] == '\0') return value;
    const long number = strtol(token, nullptr, 10);
    return static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
}

// The items' depths, each read from its token, with a 0 after the last; each is written once,
// straight into the vector's storage.
std::vector<int> read_depths(char* const* tokens, int count, kst_item_tokens layout) {
    // The layout is read once: the depths written could otherwise be the options it reads.
    const std::ptrdiff_t per_item = layout.per_item();
    char* const* const first = tokens + layout.own_index();
    const auto depth = [&](std::ptrdiff_t i) {
        return i < count ? parse_depth(first[i * per_item]) : 0;
    };
    try {
        return std::vector<int>(kst_index_reader(depth, 0),
                                kst_index_reader(depth, std::ptrdiff_t{count} + 1));
    } catch (const std::exception&) { // no memory, or more depths than there can be
        kst_fatal_error("cannot allocate memory in kestro_treeview");
    }
}

// The tags of the items that are on, each after a separator when one is needed, so none follows
// the last; the check behaviour quotes a tag whenever it needs it.
void add_tag_list(const kst_list_item* items, int item_count, int flag) {
    const bool quote_all = flag == 1 && !kestro_vars.separate_output;
    for (int i = kst_next_on(items, 0, item_count); i < item_count;
         i = kst_next_on(items, i + 1, item_count)) {
        if (kst_result_started()) kst_add_item_separator();
        if (quote_all)
            kst_add_quoted_text(items[i].tag);
        else
            kst_add_result_item(items[i].tag);
    }
}

} // namespace

int kst_treeview_box(const char* title, const char* prompt, int height, int width, int list_height,
                     int item_count, kst_list_item* items, const char* state_chars,
                     const int* depths, int flag, int* current) {
    const int on_item = flag != 1 ? kst_keep_first_on(items, item_count) : KST_NOT_LOOKED_FOR;
    tree_view tree(title, prompt, list_height, items, item_count, state_chars, depths, flag == 1);
    tree.note_on_item(on_item);
    const int place = kst_default_list_index(items);
    kestro_state.plain_buttons = true;
    kst_note_output();

    const int result = tree.run(height, width, place);
    if (current != nullptr) *current = tree.page.current();
    return result;
}

int kestro_treeview(const char* title, const char* prompt, int height, int width, int list_height,
                    int item_count, char** tokens, int flag) {
    kst_trace_list_args("treeview", title, prompt, height, width, list_height, item_count);
    kst_trace_number("flag", flag);

    const int count = std::max(item_count, 0);
    // Each item's depth follows its status.
    const kst_item_tokens layout{.status = true, .own = 1};
    std::vector<kst_list_item> items =
        kst_build_list_items(tokens, count, layout, "kestro_treeview");
    const std::vector<int> depths = read_depths(tokens, count, layout);

    kst_aligned_columns aligned(&items[0].text, sizeof(kst_list_item), count);
    int current = 0;
    int code = kst_treeview_box(title, prompt, height, width, list_height, count, items.data(),
                                nullptr, depths.data(), flag, &current);

    switch (code) {
    case KST_OK:
    case KST_EXTRA:
        add_tag_list(items.data(), count, flag);
        kst_add_list_last_key();
        break;
    case KST_HELP: {
        // An empty tree has no current item to name.
        const char* text = "";
        if (count > 0) kst_help_result(&code, &text, &items[static_cast<std::size_t>(current)]);
        if (kestro_vars.help_status) {
            if (count > 0) {
                if (kestro_vars.separate_output)
                    kst_add_result_item(text);
                else
                    kst_add_quoted_text(text);
            }
            add_tag_list(items.data(), count, flag);
            kst_add_list_last_key();
        } else if (count > 0) {
            kst_add_result_item(text);
        }
        break;
    }
    default:
        break;
    }
    return code;
}
