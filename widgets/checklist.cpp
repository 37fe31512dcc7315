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
static_assert(kst_bindings_terminated(checklist_bindings));

namespace {

constexpr int LIST_FOCUS = -1;
constexpr const char* DEFAULT_STATES = " *";

// The geometry of one layout pass and the windows it made; the windows go on every way out of
// the engine.
struct check_layout {
    WINDOW* main_window = nullptr;
    WINDOW* list_window = nullptr;
    int height = 0;
    int width = 0;
    int box_row = 0;
    int box_col = 0;
    int check_col = 0;
    int text_col = 0;
    int marker_form = 0; // 1: the check list's "[*]"; else the radio list's "(*)"
    int list_rows = 0;
    int list_cols = 0;
    kst_list_item* items = nullptr;
    int item_count = 0;
    const char* state_chars = DEFAULT_STATES;
    int state_count = 2;

    check_layout() = default;
    check_layout(const check_layout&) = delete;
    check_layout& operator=(const check_layout&) = delete;
    ~check_layout() {
        kst_mouse_clear();
        if (main_window != nullptr) {
            // Under --keep-window the box stays on the screen, but its keys are done with.
            kst_forget_window(main_window);
            kst_delete_window(main_window);
        }
    }
};

// Draws a tag or text from a column of a list row, cut at the window's right edge: the hot-key
// form would otherwise run on into the next row.
void draw_cell(const check_layout& c, int row, int col, const char* text, bool hotkey,
               bool selected) {
    const int room = std::min(c.list_cols, getmaxx(c.list_window)) - col;
    if (room <= 0) return;
    const int limit = getmaxx(c.list_window) - c.check_col + 1;
    // The hot-key form always shows the first character and gives the rest the width; under
    // --no-hot-list the text is drawn plainly and may use the whole room.
    const bool hot_form = hotkey && !kestro_vars.no_hot_list && text != nullptr && *text != '\0';
    const int lead = hot_form ? kst_char_columns(text)[1] : 0;
    const int width = std::min(limit, room - lead);
    wmove(c.list_window, row, col);
    kst_draw_list_text(c.list_window, text, width, hotkey, selected);
}

void draw_check_item(const check_layout& c, const kst_list_item& item, int row, bool selected) {
    WINDOW* win = c.list_window;
    attr_t saved_attr = 0;
    short saved_pair = 0;
    wattr_get(win, &saved_attr, &saved_pair, nullptr);

    wattrset(win, kst_attr(menubox_color));
    wmove(win, row, 0);
    for (int x = 0; x < c.list_cols; ++x)
        waddch(win, ' ');

    const int state = std::clamp(item.state, 0, c.state_count - 1);
    char marker[8];
    snprintf(marker, sizeof marker, c.marker_form == 1 ? "[%c]" : "(%c)", c.state_chars[state]);
    wmove(win, row, c.check_col);
    wattrset(win, kst_attr(selected ? check_selected_color : check_color));
    waddstr(win, marker);
    wattrset(win, kst_attr(menubox_color));
    waddch(win, ' ');

    if (!kestro_vars.no_tags && !kestro_vars.no_items) {
        draw_cell(c, row, getcurx(win), item.tag, true, selected);
        draw_cell(c, row, c.text_col, item.text, false, selected);
    } else {
        draw_cell(c, row, c.text_col, kestro_vars.no_items ? item.tag : item.text, true, selected);
    }
    if (selected) kst_show_item_help(item.help);
    wattr_set(win, saved_attr, saved_pair, nullptr);
}

// Draws only the rows of the visible page, whatever the length of the list.
void draw_check_page(const check_layout& c, const kst_list_page& p) {
    int y = 0;
    int x = 0;
    getyx(c.main_window, y, x);
    for (int i = 0; i < p.page_items && p.top_index + i < c.item_count; ++i)
        draw_check_item(c, c.items[p.top_index + i], i, i == p.current_row);
    wnoutrefresh(c.list_window);
    kst_draw_scroll_indicators(c.main_window, p.top_index, p.top_index, p.top_index + p.page_items,
                               c.item_count, c.box_col + c.check_col, c.box_col + c.list_cols,
                               c.box_row, c.box_row + c.list_rows + 1,
                               kst_attr(menubox_border2_color), kst_attr(menubox_border_color));
    wmove(c.main_window, y, x);
}

// Redraws the current row alone, leaving the main window's cursor where it was.
void redraw_current(const check_layout& c, const kst_list_page& p) {
    int y = 0;
    int x = 0;
    getyx(c.main_window, y, x);
    draw_check_item(c, c.items[p.current()], p.current_row, true);
    wnoutrefresh(c.list_window);
    wmove(c.main_window, y, x);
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

// The marker and text columns: the rows are centred when they fit, and a tag column too wide
// for the list gives up width in proportion. A marker left of the window would not be drawn at
// all, so the rows never start before the window's first column.
void choose_columns(check_layout& c, list_widths widths) {
    int tag_width = widths.tag;
    const int text_width = widths.text;
    const int avail = c.list_cols - 6;
    if (kestro_vars.no_tags || kestro_vars.no_items) {
        const int shown = kestro_vars.no_tags ? text_width : tag_width;
        c.check_col = std::max(0, (avail - std::min(c.list_cols, shown)) / 2);
        c.text_col = c.check_col + 4;
        return;
    }
    const int total = tag_width + text_width;
    if (avail > 0 && total > avail) {
        const int limit = static_cast<int>(avail * 0.25);
        if (tag_width > limit)
            tag_width =
                std::max(limit, static_cast<int>(static_cast<double>(tag_width) * avail / total));
        c.check_col = 0;
    } else {
        c.check_col = std::max(0, (avail - total) / 2);
    }
    c.text_col = c.check_col + tag_width + 6;
}

// Makes and draws the box for the requested size and places item `place` on the page.
void lay_out(check_layout& c, kst_list_page& p, const char* title, const char* prompt, int height,
             int width, int list_height, list_widths widths, const char** labels, const char* name,
             int focus, int place) {
    const bool tall = height > 1 || width > 1;
    const int shrink = height == 0 && width == 0 ? 1 : 0;
    // kst_list_width's measure: the item texts are empty under --no-items.
    const int min_width = std::max(widths.tag + widths.text + 10, 26);
    if (list_height > 1) {
        kst_auto_size(title, prompt, &height, &width, kst_list_box_rows(list_height, 5), min_width);
    } else if (list_height != 0) {
        kst_auto_size(title, prompt, &height, &width, kst_list_box_rows(list_height, 5 - shrink),
                      min_width);
    } else {
        kst_auto_size(title, prompt, &height, &width, 5 - shrink, min_width);
        kst_list_height(&height, &list_height, c.item_count);
    }
    kst_widen_for_buttons(labels, &width);
    c.main_window = kst_open_widget_box(height, width, name, checklist_bindings, labels);
    c.height = height;
    c.width = width;
    const int left = getbegx(c.main_window);
    const int top = getbegy(c.main_window);

    const chtype box_attr = kst_attr(kestro_color);
    kst_draw_button_separator(c.main_window, kst_attr(border_color), kst_attr(border2_color),
                              box_attr);
    kst_draw_box_title(c.main_window, title);
    wattrset(c.main_window, box_attr);
    int prompt_rows = 0;
    kst_layout_text(c.main_window, prompt, height - 5, width, &prompt_rows, nullptr);

    c.list_cols = width - 6;
    c.box_row = prompt_rows + 1;
    c.box_col = 2;
    c.list_rows = std::max(1, height - prompt_rows - 7 + (tall ? 1 : 0));
    // At least 1, so that a list box too low for the list still has a current row.
    p.page_items = std::max(1, std::min(c.item_count, c.list_rows));

    c.list_window = kst_create_subwindow(c.main_window, c.list_rows, c.list_cols,
                                         top + c.box_row + 1, left + 3);
    kst_draw_box(c.main_window, c.box_row, c.box_col, c.list_rows + 2, c.list_cols + 2,
                 kst_attr(menubox_border_color), kst_attr(menubox_border2_color));
    choose_columns(c, widths);

    if (place >= p.page_items - 1) {
        p.top_index = std::max(0, place - p.page_items + 1);
        p.current_row = p.page_items - 1;
    } else {
        p.top_index = 0;
        p.current_row = place;
    }
    draw_check_page(c, p);
    kst_mouse_mkgrid(c.box_row + 1, c.box_col, c.list_rows, c.list_cols + 2, KST_REGION_LIST, 1, 1,
                     1);
    kst_draw_buttons(c.main_window, height - 2, 0, labels, focus, false, width);
    kst_trace_screen(c.main_window);
}

// Moves the highlight to row t of the page, scrolling when t lies outside it.
void move_to_row(const check_layout& c, kst_list_page& p, int t) {
    if (t == p.current_row) return;
    if (t >= 0 && t < p.page_items) {
        p.current_row = t;
    } else if (t >= p.page_items) {
        p.top_index += t - p.page_items + 1;
        p.current_row = p.page_items - 1;
    } else {
        p.top_index += t;
        p.current_row = 0;
    }
    draw_check_page(c, p);
}

// Space on the current item: the check list steps its state; the radio list switches the
// others off, and an item that is on stays on.
void toggle_current(const check_layout& c, const kst_list_page& p) {
    if (c.item_count <= 0) return;
    const int current = p.current();
    kst_list_item& item = c.items[current];
    const int next = item.state + 1 >= c.state_count ? 0 : item.state + 1;
    if (c.marker_form == 1) {
        item.state = next;
        redraw_current(c, p);
        return;
    }
    for (int i = 0; i < c.item_count; ++i)
        if (i != current) c.items[i].state = 0;
    if (item.state == 0) {
        item.state = 1;
        draw_check_page(c, p);
    } else {
        item.state = next == 0 ? 1 : next;
        redraw_current(c, p);
    }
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

// The tags of the items that are on, then the --last-key entry. Under separate output every
// entry ends with its separator; otherwise a separator goes between them, and the check list
// quotes a tag that needs it even without --quoted, so that a shell can split the line.
void add_tag_list(const kst_list_item* items, int item_count, bool checklist) {
    const bool separate = kestro_vars.separate_output;
    for (int i = 0; i < item_count; ++i) {
        if (items[i].state == 0) continue;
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
    const char** labels = kst_labels_ok_cancel();
    int focus = kestro_state.visit_items ? LIST_FOCUS : kst_default_button();
    int place = kst_default_list_index(items);
    int result = KST_UNKNOWN;

    kst_trace_printf("# %s args:\n", name);
    kst_trace_string("title", title);
    kst_trace_string("message", prompt);
    kst_trace_number("height", height);
    kst_trace_number("width", width);
    kst_trace_number("lheight", list_height);
    kst_trace_number("llength", item_count);
    kst_trace_string("states", states);
    kst_trace_number("flag", checklist ? 1 : 0);
    kst_trace_number("current", current != nullptr ? *current : 0);

    // The radio rule holds from the start: the first item given as on wins.
    if (!checklist) {
        bool seen = false;
        for (int i = 0; i < item_count; ++i) {
            if (items[i].state == 0) continue;
            if (seen) items[i].state = 0;
            seen = true;
        }
    }
    kestro_state.plain_buttons = true;
    kst_note_output();

    const list_widths widths = measure_items(items, item_count);
    kst_list_page p;
    {
        check_layout c;
        c.items = items;
        c.item_count = item_count;
        c.marker_form = checklist ? 1 : 0;
        if (states != nullptr && strlen(states) > 1) {
            c.state_chars = states;
            c.state_count = static_cast<int>(std::min<std::size_t>(strlen(states), INT_MAX));
        }
        bool rebuild = true;
        kst_heap_text prompt_copy;
        while (result == KST_UNKNOWN) {
            if (rebuild) {
                prompt_copy = kst_prompt_copy(prompt, kestro_vars.tab_correct);
                lay_out(c, p, title, prompt_copy.get(), height, width, list_height, widths, labels,
                        name, focus, place);
                rebuild = false;
            }
            if (focus == LIST_FOCUS)
                wmove(c.main_window, c.box_row + p.current_row + 1, c.box_col + c.check_col + 2);

            int fkey = 0;
            int key = read_key(c.main_window, &fkey);
            int code = KST_UNKNOWN;
            if (kst_result_key(key, fkey, &code)) {
                int button = 0;
                if (!kst_button_key(code, &button, &key, &fkey)) {
                    result = code;
                    break;
                }
                focus = button;
            }
            // A click on a scroll arrow stands for the curses key its region carries.
            kst_click click = kst_decode_click(key);
            if (fkey != 0 && click.kind == kst_click_kind::scroll) {
                fkey = 1;
                key = kst_translate_key(c.main_window, click.value, &fkey);
                click = kst_decode_click(key);
            }

            int target = p.current_row;
            if (fkey == 0) {
                const bool on_button = kestro_state.visit_items && focus != LIST_FOCUS;
                const int button = on_button ? kst_match_button_hotkey(key, labels) : -1;
                bool found = false;
                if (button >= 0) {
                    focus = button;
                    ungetch('\n');
                    found = true;
                } else if (!on_button) {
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
                if (!found) {
                    if (key >= '1' && key <= '9' && key - '0' <= p.page_items)
                        target = key - '1';
                    else
                        beep();
                }
            } else if (click.kind == kst_click_kind::row) {
                const int offset = click.value;
                if (offset >= p.page_items || p.top_index + offset >= item_count) {
                    beep();
                } else {
                    move_to_row(c, p, offset);
                    toggle_current(c, p);
                    target = offset;
                }
            } else if (click.kind != kst_click_kind::none) {
                // An arrow whose binding is gone lands here too, and rings.
                code = kst_ok_buttoncode(click.code);
                if (code >= 0)
                    result = code;
                else
                    beep();
            } else {
                switch (key) {
                case KSTK_TOGGLE:
                    toggle_current(c, p);
                    break;
                case KSTK_ITEM_FIRST:
                    target = -p.top_index;
                    break;
                case KSTK_ITEM_LAST:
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
                    result = kestro_vars.no_ok ? KST_OK : kst_ok_buttoncode(focus);
                    break;
                case KSTK_LEAVE:
                    result = kst_ok_buttoncode(focus);
                    break;
                case KEY_RESIZE:
                    // The box goes back to the size it was asked for; the states and the
                    // current item stay.
                    kst_catch_resize(c.main_window);
                    place = p.current();
                    kst_forget_window(c.main_window);
                    kst_prepare_redraw(c.main_window);
                    c.main_window = nullptr;
                    c.list_window = nullptr;
                    rebuild = true;
                    continue;
                default:
                    break;
                }
            }
            if (result != KST_UNKNOWN) break;
            if (item_count > 0) move_to_row(c, p, target);
            kst_draw_buttons(c.main_window, c.height - 2, 0, labels, focus, false, c.width);
        }
    }
    if (current != nullptr) *current = p.current();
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
