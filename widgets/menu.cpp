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
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_LEFT, KSTK_FIELD_PREV),
    KST_CHAR_KEY('+', KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_DOWN, KSTK_ITEM_NEXT),
    KST_CHAR_KEY(KST_CTRL('N'), KSTK_ITEM_NEXT),
    KST_CHAR_KEY('-', KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_UP, KSTK_ITEM_PREV),
    KST_CHAR_KEY(KST_CTRL('P'), KSTK_ITEM_PREV),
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

constexpr int LIST_FOCUS = -1;
// The kinds of cell draw_menu_item draws.
enum { PLAIN_CELL = 0, CURRENT_CELL = 1, EDITED_CELL = 2 };

// Only the heap texts of a confirmed rename are owned; they live until the program ends.
std::vector<kst_heap_text>& renamed_texts() {
    static std::vector<kst_heap_text> texts;
    return texts;
}

// The geometry of one layout pass and the windows it made; the windows go on every way out of
// the engine. The list window's bindings are forgotten on their own, since --keep-window leaves
// the box standing.
struct menu_layout {
    WINDOW* main_window = nullptr;
    WINDOW* list_window = nullptr;
    int height = 0;
    int width = 0;
    int box_row = 0;
    int box_col = 0;
    int tag_col = 0;
    int text_col = 0;
    int list_rows = 0;
    int list_cols = 0;
    kst_list_item* items = nullptr;
    int item_count = 0;
    bool input_menu = false;

    menu_layout() = default;
    menu_layout(const menu_layout&) = delete;
    menu_layout& operator=(const menu_layout&) = delete;
    ~menu_layout() {
        kst_mouse_clear();
        if (list_window != nullptr) kst_forget_window(list_window);
        if (main_window != nullptr) kst_delete_window(main_window);
    }
};

// An input menu whose list is too low for one cell shows none, but still has a current item:
// the page arithmetic counts one row so that the current index stays inside the list.
int page_rows(const kst_list_page& p) {
    return std::max(p.page_items, 1);
}

void draw_menu_item(const menu_layout& m, const kst_list_item& item, int row, int kind) {
    WINDOW* win = m.list_window;
    attr_t saved_attr = 0;
    short saved_pair = 0;
    wattr_get(win, &saved_attr, &saved_pair, nullptr);

    const int y = m.input_menu ? row * 3 + 1 : row;
    if (m.input_menu) {
        wattrset(win, kst_attr(kind == PLAIN_CELL ? item_color : item_selected_color));
        for (int r = y - 1; r <= y + 1; ++r) {
            wmove(win, r, 0);
            for (int x = 0; x < m.list_cols; ++x)
                waddch(win, ' ');
        }
    } else {
        wattrset(win, kst_attr(menubox_color));
        wmove(win, y, 0);
        for (int x = 0; x < m.list_cols; ++x)
            waddch(win, ' ');
    }

    const bool both_cells = !kestro_vars.no_tags && !kestro_vars.no_items;
    const char* cell_text = item.text;
    bool cell_hotkey = false;
    if (both_cells) {
        wmove(win, y, m.tag_col);
        kst_draw_list_text(win, item.tag, m.text_col - m.tag_col - 2, true, kind != PLAIN_CELL);
    } else {
        cell_text = kestro_vars.no_items ? item.tag : item.text;
        cell_hotkey = true;
    }

    int cell_col = m.text_col;
    int cell_width = m.list_cols - m.text_col;
    if (m.input_menu) {
        const chtype frame = kst_attr(kind == PLAIN_CELL     ? item_color
                                      : kind == CURRENT_CELL ? item_selected_color
                                                             : kestro_color);
        kst_draw_box(win, y - 1, m.text_col, 3, m.list_cols - 1 - m.text_col - m.tag_col, frame,
                     frame);
        cell_col = m.text_col + 1;
        cell_width = m.list_cols - m.text_col - 3;
    }
    wmove(win, y, cell_col);
    kst_draw_list_text(win, cell_text, cell_width, cell_hotkey, kind != PLAIN_CELL);
    if (kind != PLAIN_CELL) kst_show_item_help(item.help);
    wattr_set(win, saved_attr, saved_pair, nullptr);
}

// Draws only the rows of the visible page, whatever the length of the list.
void draw_menu_page(const menu_layout& m, const kst_list_page& p) {
    for (int i = 0; i < p.page_items && p.top_index + i < m.item_count; ++i)
        draw_menu_item(m, m.items[p.top_index + i], i,
                       i == p.current_row ? CURRENT_CELL : PLAIN_CELL);
    if (m.input_menu) {
        wattrset(m.list_window, kst_attr(menubox_color));
        for (int r = m.list_rows - m.list_rows % 3; r < m.list_rows; ++r) {
            wmove(m.list_window, r, 0);
            for (int x = 0; x < m.list_cols; ++x)
                waddch(m.list_window, ' ');
        }
    }
    wnoutrefresh(m.list_window);
    kst_draw_scroll_indicators(m.main_window, p.top_index, p.top_index, p.top_index + p.page_items,
                               m.item_count, m.box_col, m.box_col + m.list_cols, m.box_row,
                               m.box_row + m.list_rows + 1, kst_attr(menubox_border2_color),
                               kst_attr(menubox_border_color));
}

// The widest tag and item text, measured once per run: a long list is walked only here.
struct list_widths {
    int tag = 0;
    int text = 0;
};

list_widths measure_items(const kst_list_item* items, int item_count) {
    list_widths w;
    for (int i = 0; i < item_count; ++i) {
        w.tag = std::max(w.tag, kst_text_columns(items[i].tag));
        w.text = std::max(w.text, kst_text_columns(items[i].text));
    }
    return w;
}

// The tag and text columns: centred in the plain menu, from the left in the input menu; a tag
// column too wide for the list gives up width in proportion.
void choose_columns(menu_layout& m, list_widths widths) {
    int tag_width = widths.tag;
    const int text_width = widths.text;
    const int avail = m.list_cols - 2;
    if (kestro_vars.no_tags || kestro_vars.no_items) {
        const int shown = kestro_vars.no_tags ? text_width : tag_width;
        m.tag_col = m.input_menu ? 0 : (avail - std::min(shown, avail)) / 2;
        m.text_col = m.tag_col;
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
    m.tag_col = m.input_menu ? 0 : (avail - total) / 2;
    m.text_col = m.tag_col + tag_width + 2;
}

// Makes and draws the box for the requested size and places item `place` on the page.
void lay_out(menu_layout& m, kst_list_page& p, const char* title, const char* prompt, int height,
             int width, int menu_height, list_widths widths, const char** labels, int place) {
    const bool tall = !m.input_menu && (height > 1 || width > 1);
    const int shrink = !m.input_menu && height == 0 && width == 0 && menu_height <= 1 ? 1 : 0;
    // The list's width as kst_list_width gives it: the item texts are empty under --no-items.
    const int min_width = std::max(widths.tag + widths.text + 10, 26);
    if (menu_height != 0) {
        kst_auto_size(title, prompt, &height, &width, kst_list_box_rows(menu_height, 5 - shrink),
                      min_width);
    } else {
        kst_auto_size(title, prompt, &height, &width, 5 - shrink, min_width);
        kst_list_height(&height, &menu_height, m.item_count);
    }
    kst_widen_for_buttons(labels, &width);
    m.main_window = kst_open_widget_box(height, width, "menubox", menubox_bindings, labels);
    m.height = height;
    m.width = width;
    const int left = getbegx(m.main_window);
    const int top = getbegy(m.main_window);

    const chtype box_attr = kst_attr(kestro_color);
    const chtype border_attr = kst_attr(border_color);
    const chtype border2_attr = kst_attr(border2_color);
    kst_draw_button_separator(m.main_window, border_attr, border2_attr, box_attr);
    kst_draw_box_title(m.main_window, title);
    kst_draw_hline_text(m.main_window, false);
    wattrset(m.main_window, box_attr);
    int prompt_rows = 0;
    kst_layout_text(m.main_window, prompt, height - 5, width, &prompt_rows, nullptr);

    m.box_row = prompt_rows + 1;
    m.box_col = 2;
    m.list_cols = width - 6;
    m.list_rows = std::max(1, height - prompt_rows - 7 + (tall ? 1 : 0));
    p.page_items = m.input_menu
                       ? static_cast<int>(std::min<long long>(3LL * m.item_count, m.list_rows) / 3)
                       : std::min(m.item_count, m.list_rows);

    m.list_window = kst_create_subwindow(m.main_window, m.list_rows, m.list_cols,
                                         top + m.box_row + 1, left + 3);
    kst_register_window(m.list_window, "menu", menu_bindings);
    kst_bind_button_hotkeys(m.list_window, "menu", labels);
    kst_draw_box(m.main_window, m.box_row, m.box_col, m.list_rows + 2, m.list_cols + 2,
                 kst_attr(menubox_border_color), kst_attr(menubox_border2_color));
    choose_columns(m, widths);

    if (place >= page_rows(p)) {
        p.top_index = place - page_rows(p) + 1;
        p.current_row = page_rows(p) - 1;
    } else {
        p.top_index = 0;
        p.current_row = place;
    }
    draw_menu_page(m, p);
    kst_mouse_mkgrid(m.box_row + 1, m.box_col, m.list_rows + 2, m.list_cols + 2, KST_REGION_LIST, 1,
                     1, 1);
    kst_draw_buttons(m.main_window, height - 2, 0, labels, -1, false, width);
    kst_trace_screen(m.main_window);
}

// Moves the highlight to row t of the page, scrolling when t lies outside it.
void move_to_row(const menu_layout& m, kst_list_page& p, int t) {
    if (t == p.current_row) return;
    if (t >= 0 && t < page_rows(p)) {
        p.current_row = t;
    } else if (t >= page_rows(p)) {
        p.top_index += t - page_rows(p) + 1;
        p.current_row = page_rows(p) - 1;
    } else {
        p.top_index += t;
        p.current_row = 0;
    }
    draw_menu_page(m, p);
}

// Appends the --last-key entry after a result.
void add_last_key_entry() {
    if (!kestro_vars.last_key) return;
    if (kst_result_started()) kst_add_item_separator();
    kst_add_last_key(-1);
}

int read_key(WINDOW* win, int* fkey, bool with_mouse) {
    // Beside background tasks the reader wakes with no key whenever their inputs are idle; only
    // a key decides anything.
    int key = 0;
    do
        key = with_mouse ? kst_getc_mouse(win, fkey) : kst_getc(win, fkey);
    while (key == -1 && kestro_state.callback_list != nullptr);
    return key;
}

// The input menu's rename: edits the current item's text in its cell. Returns the code that ends
// the widget, or KST_UNKNOWN to go on with the menu (a kept rename or an abandoned one).
int input_menu_edit(const menu_layout& m, const kst_list_page& p, kst_rename_function rename,
                    const std::string& result_before, const char** labels, int focus) {
    kst_list_item& item = m.items[p.current()];
    const std::size_t text_length = strlen(item.text);
    const std::size_t limit = static_cast<std::size_t>(kst_input_limit(static_cast<int>(
        std::max<std::size_t>(std::min<std::size_t>(text_length + 1, 1u << 30), 2048))));
    std::vector<char> buffer;
    try {
        // The editor may grow the text up to its own limit, whatever the buffer was sized for.
        buffer.assign(std::max(limit, static_cast<std::size_t>(kst_input_limit(-1))) + 1, '\0');
    } catch (const std::bad_alloc&) {
        kst_fatal_error("cannot allocate memory in input_menu_edit");
    }
    // A text longer than the editor's limit is cut to it.
    memcpy(buffer.data(), item.text, std::min(text_length, buffer.size() - 1));
    char* text = buffer.data();
    int cursor = 0;
    draw_menu_item(m, item, p.current_row, EDITED_CELL);

    const int y = p.current_row * 3 + 1;
    const int field_col = m.text_col + 1;
    const int field_width = m.list_cols - m.text_col - 3;
    int key = 0;
    int fkey = 0;
    bool first = true;
    bool abandon = false;
    for (;;) {
        if (kst_edit_line(text, &cursor, key, fkey, first) != 0) {
            kst_draw_field(m.list_window, text, cursor, kst_attr(inputbox_color), y, field_col,
                           field_width, false, true);
            first = false;
            key = read_key(m.list_window, &fkey, false);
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
        const int code = rename(m.items, p.current(), text);
        if (code != KST_UNKNOWN) return code;
        renamed_texts().emplace_back(kst_strclone(text));
        item.text = renamed_texts().back().get();
        draw_menu_item(m, item, p.current_row, CURRENT_CELL);
    } else {
        draw_menu_item(m, item, p.current_row, CURRENT_CELL);
        kst_set_result(result_before.c_str());
    }
    // The list window is a sub-window: refreshing the box alone would not show the cell.
    wnoutrefresh(m.list_window);
    kst_draw_buttons(m.main_window, m.height - 2, 0, labels, focus, false, m.width);
    return KST_UNKNOWN;
}

int menu_rename_result(kst_list_item* items, int current, const char* text) {
    kst_set_result("");
    kst_add_result("RENAMED ");
    kst_add_result_item(items[current].tag);
    kst_add_result(" ");
    kst_add_result_item(text);
    add_last_key_entry();
    return KST_EXTRA;
}

// Never called: passing it selects the plain menu.
int menu_no_rename(kst_list_item*, int, const char*) {
    return -1;
}

} // namespace

int kst_menubox(const char* title, const char* prompt, int height, int width, int menu_height,
                int item_count, kst_list_item* items, int* current, kst_rename_function rename) {
    const bool input_menu = rename != menu_no_rename;
    const char** labels = kst_labels_ok_cancel();
    int focus = kestro_state.visit_items ? LIST_FOCUS : kst_default_button();
    int place = kst_default_list_index(items);
    int result = KST_UNKNOWN;

    kst_trace_printf("# menubox args:\n");
    kst_trace_string("title", title);
    kst_trace_string("message", prompt);
    kst_trace_number("height", height);
    kst_trace_number("width", width);
    kst_trace_number("lheight", menu_height);
    kst_trace_number("llength", item_count);
    kst_trace_number("rename", rename != nullptr ? 1 : 0);
    kestro_state.plain_buttons = true;
    kst_note_output();

    list_widths widths = measure_items(items, item_count);
    const int start_lines = kst_screen_lines();
    const int start_cols = kst_screen_cols();
    int box_height = height;
    int box_width = width;
    kst_list_page p;
    {
        menu_layout m;
        m.items = items;
        m.item_count = item_count;
        m.input_menu = input_menu;
        bool rebuild = true;
        kst_heap_text prompt_copy;
        while (result == KST_UNKNOWN) {
            if (rebuild) {
                prompt_copy = kst_prompt_copy(prompt);
                lay_out(m, p, title, prompt_copy.get(), box_height, box_width, menu_height, widths,
                        labels, place);
                kst_draw_buttons(m.main_window, m.height - 2, 0, labels, focus, false, m.width);
                rebuild = false;
            }
            if (focus == LIST_FOCUS)
                wmove(m.main_window,
                      m.box_row + 1 + (input_menu ? p.current_row * 3 + 1 : p.current_row),
                      m.box_col + m.tag_col + 1);

            int fkey = 0;
            int key = read_key(m.main_window, &fkey, true);
            int code = KST_UNKNOWN;
            if (kst_result_key(key, fkey, &code)) {
                int button = 0;
                if (!kst_button_key(code, &button, &key, &fkey)) {
                    result = code;
                    break;
                }
                focus = button;
            }

            int target = p.current_row;
            code = KST_UNKNOWN;
            const kst_click click = kst_decode_click(key);
            if (fkey == 0) {
                const int button = kestro_state.visit_items && focus != LIST_FOCUS
                                       ? kst_match_button_hotkey(key, labels)
                                       : -1;
                bool found = false;
                if (button >= 0) {
                    focus = button;
                    ungetch('\n');
                    found = true;
                } else if (!(kestro_state.visit_items && focus != LIST_FOCUS)) {
                    const int raw = kst_last_key();
                    const int now = p.current();
                    for (int n = 1; n <= item_count; ++n) {
                        const int i = (now + n) % item_count;
                        if (kst_match_hotkey(raw,
                                             kestro_vars.no_tags ? items[i].text : items[i].tag)) {
                            kst_forget_last_key();
                            target = i - p.top_index;
                            found = true;
                            break;
                        }
                    }
                }
                if (!found && key >= '1' && key <= '9' && key - '0' <= p.page_items)
                    target = key - '1';
            } else if (click.kind == kst_click_kind::row) {
                const int offset = click.value / (input_menu ? 3 : 1);
                if (offset >= p.page_items)
                    beep();
                else
                    target = offset;
            } else if (click.kind != kst_click_kind::none) {
                // The menu binds no arrow keys: any click but a row's must be a button's.
                if (kst_ok_buttoncode(click.code) != -1) {
                    focus = click.code;
                    ungetch('\n');
                } else {
                    flash();
                }
            } else {
                switch (key) {
                case KSTK_PAGE_FIRST:
                    target = -p.top_index;
                    break;
                case KSTK_PAGE_LAST:
                    target = item_count - 1 - p.top_index;
                    break;
                case KSTK_PAGE_NEXT:
                case KSTK_PAGE_PREV:
                case KSTK_ITEM_NEXT:
                case KSTK_ITEM_PREV:
                    kst_list_step(key, p, item_count, &target);
                    break;
                case KSTK_FIELD_NEXT:
                    focus = kst_focus_after(labels, focus);
                    break;
                case KSTK_FIELD_PREV:
                    focus = kst_focus_before(labels, focus);
                    break;
                case KSTK_ENTER:
                case KSTK_TOGGLE:
                    code = kestro_vars.no_ok ? KST_OK : kst_ok_buttoncode(focus);
                    break;
                case KSTK_LEAVE:
                    code = kst_ok_buttoncode(focus);
                    break;
                case KEY_RESIZE:
                    kst_catch_resize(m.main_window);
                    box_height = kst_screen_lines() >= start_lines
                                     ? height + kst_screen_lines() - start_lines
                                     : height;
                    box_width = kst_screen_cols() >= start_cols
                                    ? width + kst_screen_cols() - start_cols
                                    : width;
                    place = p.current();
                    kst_forget_window(m.list_window);
                    kst_forget_window(m.main_window);
                    kst_prepare_redraw(m.main_window);
                    m.main_window = nullptr;
                    m.list_window = nullptr;
                    rebuild = true;
                    continue;
                default:
                    flash();
                    break;
                }
            }
            if (item_count > 0) move_to_row(m, p, target);
            kst_draw_buttons(m.main_window, m.height - 2, 0, labels, focus, false, m.width);

            if (code == KST_UNKNOWN || code == -1) continue;
            // Choosing.
            const std::string result_before =
                kestro_vars.input_result != nullptr ? kestro_vars.input_result : "";
            const kst_list_item* chosen = item_count > 0 ? &items[p.current()] : nullptr;
            if ((code == KST_OK || code == KST_EXTRA) && chosen != nullptr) {
                kst_add_result_item(chosen->tag);
            } else if (code == KST_HELP && chosen != nullptr) {
                const char* text = "";
                kst_help_result(&code, &text, chosen);
                kst_add_result_item(text);
            }
            add_last_key_entry();
            if (input_menu && code == KST_EXTRA && chosen != nullptr) {
                result = input_menu_edit(m, p, rename, result_before, labels, focus);
                continue;
            }
            result = code;
        }
    }
    const int index = p.current();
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
