// The tree view shows entries indented by their depth, joined by tree lines, and lets the user
// pick one of them.

#include "widgets/widgets.h"

#include <algorithm>
#include <climits>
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

constexpr key_binding treeview_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_LEFT, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_HOME, KSTK_ITEM_FIRST),
    KST_FUNC_KEY(KEY_END, KSTK_ITEM_LAST),
    KST_FUNC_KEY(KEY_LL, KSTK_ITEM_LAST),
    KST_CHAR_KEY('+', KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_DOWN, KSTK_ITEM_NEXT),
    KST_CHAR_KEY(KST_CTRL('N'), KSTK_ITEM_NEXT),
    KST_CHAR_KEY('-', KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_UP, KSTK_ITEM_PREV),
    KST_CHAR_KEY(KST_CTRL('P'), KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KSTK_MOUSE(KST_REGION_SCROLL_DOWN), KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_FUNC_KEY(KSTK_MOUSE(KST_REGION_SCROLL_UP), KSTK_PAGE_PREV),
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(treeview_bindings));

namespace {

constexpr int LIST_FOCUS = -1;
constexpr const char* DEFAULT_STATES = " *";
// Each level of depth takes a vertical line and two blanks.
constexpr int LEVEL_COLUMNS = 3;

// The geometry of one layout pass and the windows it made; the windows and the mouse regions go
// on every way out of the engine. The list window is a sub-window with no bindings of its own:
// it goes with the main window.
struct tree_layout {
    WINDOW* main_window = nullptr;
    int marker_form = 0;
    int box_row = 0;
    int box_col = 1;
    int check_col = 0;
    int text_col = 0;
    int list_rows = 0;
    int list_cols = 0;
    WINDOW* list_window = nullptr;
    kst_list_item* items = nullptr;
    int item_count = 0;
    const int* depths = nullptr;
    const char* state_chars = DEFAULT_STATES;
    int height = 0;
    int width = 0;

    tree_layout() = default;
    tree_layout(const tree_layout&) = delete;
    tree_layout& operator=(const tree_layout&) = delete;
    ~tree_layout() {
        kst_mouse_clear();
        if (main_window != nullptr) kst_delete_window(main_window);
    }
};

// What the columns are worked out from, measured once per run: a long tree is walked only here.
struct tree_widths {
    int list = 0;   // kst_list_width: tags and texts, although the tags are not shown
    int shown = 0;  // the widest shown text (the tag under --no-items)
    int indent = 0; // the columns the deepest level pushes its text right
};

tree_widths measure_tree(const kst_list_item* items, const int* depths, int item_count) {
    tree_widths w;
    w.list = kst_list_width(item_count, items);
    int deepest = 0;
    for (int i = 0; i < item_count; ++i) {
        w.shown = std::max(w.shown,
                           kst_text_columns(kestro_vars.no_items ? items[i].tag : items[i].text));
        deepest = std::max(deepest, depths[i]);
    }
    // A huge depth must not overflow: the indentation is capped far beyond any screen anyway.
    w.indent = static_cast<int>(std::min<long long>(1LL * LEVEL_COLUMNS * deepest, INT_MAX / 4));
    w.shown = std::min(w.shown, INT_MAX / 4);
    return w;
}

char state_char(const tree_layout& t, int state) {
    const int count = static_cast<int>(strlen(t.state_chars));
    return t.state_chars[std::clamp(state, 0, count - 1)];
}

// One row: the marker, a vertical line for each level above the item, then its text. Lines and
// text stop at the list window's right edge, so a deep level or a long text never spills into
// the next row.
void draw_tree_row(const tree_layout& t, int index, int row, bool selected) {
    WINDOW* win = t.list_window;
    const kst_list_item& item = t.items[index];
    attr_t saved_attr = 0;
    short saved_pair = 0;
    wattr_get(win, &saved_attr, &saved_pair, nullptr);

    wattrset(win, kst_attr(menubox_color));
    wmove(win, row, 0);
    for (int x = 0; x < t.list_cols; ++x)
        waddch(win, ' ');

    char marker[8];
    snprintf(marker, sizeof marker, t.marker_form == 1 ? "[%c]" : "(%c)",
             state_char(t, item.state));
    wattrset(win, kst_attr(selected ? check_selected_color : check_color));
    mvwaddnstr(win, row, t.check_col, marker, std::max(0, t.list_cols - t.check_col));

    wattrset(win, kst_attr(menubox_color));
    const chtype line_attr = kst_attr(selected ? item_selected_color : item_color);
    wattrset(win, line_attr);
    // A negative depth draws no lines and keeps the text at the first level's column.
    const int depth = std::max(t.depths[index], 0);
    int col = t.text_col;
    for (int level = 0; level < depth && col < t.list_cols; ++level) {
        wmove(win, row, col);
        waddch(win, kst_line_char(ACS_VLINE));
        for (int x = col + 1; x < col + LEVEL_COLUMNS && x < t.list_cols; ++x)
            waddch(win, ' ');
        col += LEVEL_COLUMNS;
    }
    if (col < t.list_cols) {
        wmove(win, row, col);
        // With the hot key drawn, the first character comes on top of the width it is given.
        const int room = t.list_cols - col - (kestro_vars.no_hot_list ? 0 : 1);
        const int limit = std::min(t.list_cols - t.check_col + 1, room);
        kst_draw_list_text(win, kestro_vars.no_items ? item.tag : item.text, limit, true, selected);
    }
    if (selected) kst_show_item_help(item.help);
    wattr_set(win, saved_attr, saved_pair, nullptr);
}

void draw_tree_page(const tree_layout& t, const kst_list_page& p) {
    int y = 0;
    int x = 0;
    getyx(t.main_window, y, x);
    for (int r = 0; r < p.page_items && p.top_index + r < t.item_count; ++r)
        draw_tree_row(t, p.top_index + r, r, r == p.current_row);
    wnoutrefresh(t.list_window);
    kst_draw_scroll_indicators(t.main_window, p.top_index, p.top_index, p.top_index + p.page_items,
                               t.item_count, t.box_col + t.check_col, t.box_col + t.list_cols,
                               t.box_row, t.box_row + t.list_rows + 1,
                               kst_attr(menubox_border2_color), kst_attr(menubox_border_color));
    wmove(t.main_window, y, x);
}

// Makes and draws the box for the requested size and places item `place` on the page.
void lay_out(tree_layout& t, kst_list_page& p, const char* title, const char* prompt, int height,
             int width, int list_height, const tree_widths& widths, const char** labels, int place,
             int focus) {
    const int min_width = std::max(widths.list + 10, 26);
    if (list_height != 0) {
        kst_auto_size(title, prompt, &height, &width, kst_list_box_rows(list_height, 6), min_width);
    } else {
        kst_auto_size(title, prompt, &height, &width, 6, min_width);
        kst_list_height(&height, &list_height, t.item_count);
    }
    kst_widen_for_buttons(labels, &width);
    t.main_window = kst_open_widget_box(height, width, "treeview", treeview_bindings, labels);
    t.height = height;
    t.width = width;
    const int left = getbegx(t.main_window);
    const int top = getbegy(t.main_window);

    const chtype box_attr = kst_attr(kestro_color);
    kst_draw_button_separator(t.main_window, kst_attr(border_color), kst_attr(border2_color),
                              box_attr);
    kst_draw_box_title(t.main_window, title);
    kst_draw_hline_text(t.main_window, false);
    wattrset(t.main_window, box_attr);
    int prompt_rows = 0;
    kst_layout_text(t.main_window, prompt, height - 5, width, &prompt_rows, nullptr);

    t.list_cols = width - 4;
    t.box_row = prompt_rows + 1;
    t.box_col = 1;
    t.list_rows = std::max(1, height - 6 - prompt_rows);
    p.page_items = std::min(t.item_count, t.list_rows);

    t.list_window = kst_create_subwindow(t.main_window, t.list_rows, t.list_cols,
                                         top + t.box_row + 1, left + 2);
    kst_draw_box(t.main_window, t.box_row, t.box_col, t.list_rows + 2, width - 2,
                 kst_attr(menubox_border_color), kst_attr(menubox_border2_color));

    // Centred on the widest row. A row as wide as the list would centre two columns left of the
    // window, where its marker could not be drawn: such rows start at the left edge instead.
    const int w = widths.shown + widths.indent;
    t.check_col = std::max(0, (width - 8 - std::min(w, t.list_cols)) / 2);
    t.text_col = t.check_col + 4;

    // An empty tree has no current item; its page stays at the top.
    if (place < p.page_items || t.item_count == 0) {
        p.top_index = 0;
        p.current_row = t.item_count == 0 ? 0 : place;
    } else {
        p.top_index = place - p.page_items + 1;
        p.current_row = p.page_items - 1;
    }
    kst_mouse_mkgrid(t.box_row + 1, 1, t.list_rows, width - 2, KST_REGION_LIST, 1, 1, 1);
    draw_tree_page(t, p);
    kst_draw_buttons(t.main_window, height - 2, 0, labels, focus, false, width);
    kst_trace_screen(t.main_window);
}

// Moves the highlight to row r of the page, scrolling when r lies outside it.
void move_to_row(const tree_layout& t, kst_list_page& p, int r) {
    if (r == p.current_row || t.item_count == 0) return;
    if (r >= 0 && r < p.page_items) {
        p.current_row = r;
    } else if (r >= p.page_items) {
        p.top_index += r - p.page_items + 1;
        p.current_row = p.page_items - 1;
    } else {
        p.top_index += r;
        p.current_row = 0;
    }
    draw_tree_page(t, p);
}

// Space or a click on the current item. The radio behaviour moves the one mark here and never
// takes it away; the check behaviour steps this item through the states.
void toggle_current(const tree_layout& t, const kst_list_page& p) {
    if (t.item_count == 0) {
        beep();
        return;
    }
    const int now = p.current();
    if (t.marker_form == 1) {
        const int states = static_cast<int>(strlen(t.state_chars));
        kst_list_item& item = t.items[now];
        item.state = item.state + 1 >= states ? 0 : item.state + 1;
    } else {
        for (int i = 0; i < t.item_count; ++i)
            t.items[i].state = i == now ? 1 : 0;
    }
    draw_tree_page(t, p);
}

// The hot-key search over the shown texts (the tags under --no-items, where the item texts are
// all empty), from the item after the current one round to the current one.
bool find_hotkey(const tree_layout& t, kst_list_page& p) {
    const int raw = kst_last_key();
    const int now = p.current();
    for (int n = 1; n <= t.item_count; ++n) {
        const int i = (now + n) % t.item_count;
        const kst_list_item& item = t.items[i];
        if (kst_match_hotkey(raw, kestro_vars.no_items ? item.tag : item.text)) {
            kst_forget_last_key();
            move_to_row(t, p, i - p.top_index);
            return true;
        }
    }
    return false;
}

// A digit picks a row of the page; every other character that found nothing rings the bell.
void digit_or_bell(const tree_layout& t, kst_list_page& p, int key) {
    if (key >= '1' && key <= '9' && key - '0' <= p.page_items)
        move_to_row(t, p, key - '1');
    else
        beep();
}

int read_key(WINDOW* win, int* fkey) {
    // Beside background tasks the reader wakes with no key whenever their inputs are idle; only
    // a key decides anything.
    int key = 0;
    do
        key = kst_getc_mouse(win, fkey);
    while (key == -1 && kestro_state.callback_list != nullptr);
    return key;
}

int parse_depth(const char* token) {
    const long value = strtol(token, nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// The tags of the items that are on, each after a separator when one is needed, so none follows
// the last; the check behaviour quotes a tag whenever it needs it.
void add_tag_list(const kst_list_item* items, int item_count, int flag) {
    const bool quote_all = flag == 1 && !kestro_vars.separate_output;
    for (int i = 0; i < item_count; ++i) {
        if (items[i].state == 0) continue;
        if (kst_result_started()) kst_add_item_separator();
        if (quote_all)
            kst_add_quoted_text(items[i].tag);
        else
            kst_add_result_item(items[i].tag);
    }
}

void add_last_key_entry() {
    if (!kestro_vars.last_key) return;
    if (kst_result_started()) kst_add_item_separator();
    kst_add_last_key(-1);
}

} // namespace

int kst_treeview_box(const char* title, const char* prompt, int height, int width, int list_height,
                     int item_count, kst_list_item* items, const char* state_chars,
                     const int* depths, int flag, int* current) {
    int focus = kestro_state.visit_items ? LIST_FOCUS : kst_default_button();
    int place = kst_default_list_index(items);
    int result = KST_UNKNOWN;

    const kst_heap_text prompt_copy = kst_prompt_copy(prompt);
    const char** labels = kst_labels_ok_cancel();
    kestro_state.plain_buttons = true;
    kst_note_output();

    if (flag != 1) {
        bool kept = false;
        for (int i = 0; i < item_count; ++i) {
            if (items[i].state == 0) continue;
            if (kept) items[i].state = 0;
            kept = true;
        }
    }

    const tree_widths widths = measure_tree(items, depths, item_count);
    kst_list_page p;
    {
        tree_layout t;
        t.items = items;
        t.item_count = item_count;
        t.depths = depths;
        t.marker_form = flag == 1 ? 1 : 0;
        if (state_chars != nullptr && strlen(state_chars) > 1) t.state_chars = state_chars;
        bool rebuild = true;
        while (result == KST_UNKNOWN) {
            if (rebuild) {
                lay_out(t, p, title, prompt_copy.get(), height, width, list_height, widths, labels,
                        place, focus);
                rebuild = false;
            }
            if (focus == LIST_FOCUS)
                wmove(t.main_window, t.box_row + p.current_row + 1, t.check_col + 3);

            int fkey = 0;
            int key = read_key(t.main_window, &fkey);
            int code = KST_UNKNOWN;
            if (kst_result_key(key, fkey, &code)) {
                int button = 0;
                if (!kst_button_key(code, &button, &key, &fkey)) {
                    result = code;
                    break;
                }
                focus = button;
            }

            const int old_focus = focus;
            const kst_click click = kst_decode_click(key);
            if (fkey == 0) {
                if (key <= 0) {
                    // The character code 0 (and no key at all) means nothing here.
                } else if (kestro_state.visit_items && focus != LIST_FOCUS) {
                    const int hot = kst_match_button_hotkey(key, labels);
                    if (hot >= 0) {
                        focus = hot;
                        ungetch('\n');
                    } else {
                        digit_or_bell(t, p, key);
                    }
                } else if (!find_hotkey(t, p)) {
                    digit_or_bell(t, p, key);
                }
            } else if (click.kind == kst_click_kind::row) {
                const int offset = click.value;
                if (offset >= p.page_items) {
                    beep();
                } else {
                    p.current_row = offset;
                    toggle_current(t, p);
                }
            } else if (click.kind == kst_click_kind::button) {
                const int button_code = kst_ok_buttoncode(click.value);
                if (button_code >= 0)
                    result = button_code;
                else
                    beep();
            } else {
                if (click.kind == kst_click_kind::scroll) {
                    fkey = 1;
                    key = kst_translate_key(t.main_window, click.value, &fkey);
                }
                switch (key) {
                case KSTK_TOGGLE:
                    toggle_current(t, p);
                    break;
                case KSTK_ITEM_FIRST:
                    move_to_row(t, p, -p.top_index);
                    break;
                case KSTK_ITEM_LAST:
                    move_to_row(t, p, item_count - 1 - p.top_index);
                    break;
                case KSTK_PAGE_NEXT:
                case KSTK_PAGE_PREV:
                case KSTK_ITEM_NEXT:
                case KSTK_ITEM_PREV: {
                    int target = p.current_row;
                    if (kst_list_step(key, p, item_count, &target)) move_to_row(t, p, target);
                    break;
                }
                case KSTK_FIELD_NEXT:
                    focus = kst_focus_after(labels, focus);
                    break;
                case KSTK_FIELD_PREV:
                    focus = kst_focus_before(labels, focus);
                    break;
                case KSTK_ENTER:
                    result = kestro_vars.no_ok ? KST_OK : kst_ok_buttoncode(focus);
                    break;
                case KSTK_LEAVE:
                    // Under --no-ok with the list focused there is no button: the code is -1.
                    result = kst_ok_buttoncode(focus);
                    break;
                case KEY_RESIZE:
                    kst_catch_resize(t.main_window);
                    place = p.current();
                    kst_forget_window(t.main_window);
                    kst_prepare_redraw(t.main_window);
                    t.main_window = nullptr;
                    t.list_window = nullptr;
                    rebuild = true;
                    break;
                default:
                    break;
                }
            }
            if (focus != old_focus && !rebuild)
                kst_draw_buttons(t.main_window, t.height - 2, 0, labels, focus, false, t.width);
        }
    }
    if (current != nullptr) *current = p.current();
    return result;
}

int kestro_treeview(const char* title, const char* prompt, int height, int width, int list_height,
                    int item_count, char** tokens, int flag) {
    kst_trace_printf("# treeview args:\n");
    kst_trace_string("title", title);
    kst_trace_string("message", prompt);
    kst_trace_number("height", height);
    kst_trace_number("width", width);
    kst_trace_number("lheight", list_height);
    kst_trace_number("llength", item_count);
    kst_trace_number("flag", flag);

    const int count = std::max(item_count, 0);
    // Each item's depth follows its status.
    const kst_item_tokens layout{.status = true, .own = 1};
    std::vector<kst_list_item> items =
        kst_build_list_items(tokens, count, layout, "kestro_treeview");
    std::vector<int> depths = kst_zeroed_records<int>(count + 1, "kestro_treeview");
    for (int i = 0; i < count; ++i)
        depths[static_cast<std::size_t>(i)] = parse_depth(
            tokens[static_cast<std::ptrdiff_t>(i) * layout.per_item() + layout.own_index()]);

    kst_aligned_columns aligned(&items[0].text, sizeof(kst_list_item), count);
    int current = 0;
    int code = kst_treeview_box(title, prompt, height, width, list_height, count, items.data(),
                                nullptr, depths.data(), flag, &current);

    switch (code) {
    case KST_OK:
    case KST_EXTRA:
        add_tag_list(items.data(), count, flag);
        add_last_key_entry();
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
            add_last_key_entry();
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
