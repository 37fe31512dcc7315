// The build list shows two lists side by side and lets the user move entries between them, the
// right-hand list being the selection.

#include "widgets/widgets.h"

#include <algorithm>
#include <cstddef>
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

constexpr key_binding buildlist_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_FIELD_STEP_KEYS,
    KST_ITEM_END_KEYS,
    KST_ITEM_STEP_KEYS,
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KSTK_MOUSE(KST_REGION_SCROLL_DOWN), KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KSTK_MOUSE(KST_REGION_RIGHT_OFFSET + KST_REGION_SCROLL_DOWN), KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_FUNC_KEY(KSTK_MOUSE(KST_REGION_SCROLL_UP), KSTK_PAGE_PREV),
    KST_FUNC_KEY(KSTK_MOUSE(KST_REGION_RIGHT_OFFSET + KST_REGION_SCROLL_UP), KSTK_PAGE_PREV),
    KST_CHAR_KEY('^', KSTK_GRID_LEFT),
    KST_CHAR_KEY('$', KSTK_GRID_RIGHT),
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(buildlist_bindings));

namespace {

constexpr int LEFT = 0;
constexpr int RIGHT = 1;
constexpr const char* side_names[] = {"left", "right"};
constexpr int LEFT_FOCUS = -2;
constexpr int RIGHT_FOCUS = -1;
// Both lists' rows are one region code space: row r of the left list is row r, row r of the
// right list is row page_rows + 1 + r.

int side_of(const kst_list_item& item) {
    return item.state != 0 ? RIGHT : LEFT;
}

struct column_view {
    WINDOW* window = nullptr;
    int box_row = 0;
    int box_col = 0;
    int top_item = 0;
    // Item indices in display order.
    std::vector<int> entries;
    // Whether display order is index order: always for the left list, for the right one
    // unless it keeps the order of selection.
    bool in_index_order = true;
};

// The geometry of one layout pass and the windows it made; the windows go on every way out of
// the engine (the list windows are sub-windows and go with the main window).
struct buildlist_layout {
    WINDOW* main_window = nullptr;
    int height = 0;
    int width = 0;
    kst_list_item* items = nullptr;
    int item_count = 0;
    int page_rows = 1;
    int tag_col = 0;
    int text_col = 0;
    column_view columns[2];

    buildlist_layout() = default;
    buildlist_layout(const buildlist_layout&) = delete;
    buildlist_layout& operator=(const buildlist_layout&) = delete;
    ~buildlist_layout() {
        kst_mouse_clear();
        if (main_window != nullptr) kst_delete_window(main_window);
    }
};

// The item's position in a list, -1 when it is not there.
int position_of(const buildlist_layout& l, int item, int list) {
    const column_view& c = l.columns[list];
    const std::vector<int>& e = c.entries;
    const auto found = c.in_index_order ? std::lower_bound(e.begin(), e.end(), item)
                                        : std::find(e.begin(), e.end(), item);
    return found == e.end() || *found != item ? -1 : static_cast<int>(found - e.begin());
}

int entry_count(const buildlist_layout& l, int list) {
    return static_cast<int>(l.columns[list].entries.size());
}

int first_in_column(const buildlist_layout& l, int list) {
    return l.columns[list].entries.empty() ? -1 : l.columns[list].entries.front();
}

void build_column(buildlist_layout& l, int list) {
    std::vector<int>& e = l.columns[list].entries;
    e.clear();
    for (int i = 0; i < l.item_count; ++i)
        if (side_of(l.items[i]) == list) e.push_back(i);
}

// Both lists refilled in one pass over the items: the items that are on go right one by one,
// and each run of items between them goes left in one go.
void build_columns(buildlist_layout& l) {
    std::vector<int>& left = l.columns[LEFT].entries;
    std::vector<int>& right = l.columns[RIGHT].entries;
    left.clear();
    right.clear();
    const int count = l.item_count;
    const auto index = [](std::ptrdiff_t i) { return static_cast<int>(i); };
    try {
        for (int from = 0;;) {
            const int on = kst_next_on(l.items, from, count);
            left.insert(left.end(), kst_index_reader(index, from), kst_index_reader(index, on));
            if (on >= count) break;
            right.push_back(on);
            from = on + 1;
        }
    } catch (const std::bad_alloc&) {
        kst_fatal_error("cannot allocate memory in kst_buildlist");
    }
}

// After the item's state changed: the item moves to the list its state now puts it in, where
// it takes its place in index order (both lists are in index order when the right one does not
// keep the order of selection), without filling both lists again.
void move_to_its_column(buildlist_layout& l, int item) {
    const int side = side_of(l.items[item]);
    std::vector<int>& from = l.columns[side == RIGHT ? LEFT : RIGHT].entries;
    std::vector<int>& to = l.columns[side].entries;
    const auto at = std::lower_bound(from.begin(), from.end(), item);
    if (at != from.end() && *at == item) from.erase(at);
    const auto place = std::lower_bound(to.begin(), to.end(), item);
    if (place != to.end() && *place == item) return;
    try {
        to.insert(place, item);
    } catch (const std::bad_alloc&) {
        kst_fatal_error("cannot allocate memory in kst_buildlist");
    }
}

int next_in_column(const buildlist_layout& l, int item, int list) {
    const int pos = position_of(l, item, list);
    if (pos < 0) return first_in_column(l, list);
    if (pos + 1 >= entry_count(l, list)) return item;
    return l.columns[list].entries[static_cast<std::size_t>(pos) + 1];
}

int previous_in_column(const buildlist_layout& l, int item, int list) {
    const int pos = position_of(l, item, list);
    return pos > 0 ? l.columns[list].entries[static_cast<std::size_t>(pos) - 1] : item;
}

// Looks outwards from start, one step before and one after; the earlier item wins a tie.
int nearest_with_state(const kst_list_item* items, int item_count, int start, int side) {
    for (int distance = 0; distance < item_count; ++distance) {
        if (start - distance >= 0 && side_of(items[start - distance]) == side)
            return start - distance;
        if (start + distance < item_count && side_of(items[start + distance]) == side)
            return start + distance;
    }
    return start;
}

int advance_in_column(const buildlist_layout& l, int pos, int count, int list) {
    const int last = std::min(entry_count(l, list), l.item_count) - 1;
    return std::max(pos, std::min(pos + count, last));
}

void set_top(buildlist_layout& l, int list, int item) {
    if (l.columns[list].top_item == item) return;
    l.columns[list].top_item = item;
    kst_trace_printf("# set top of %s column to %d\n", side_names[list], item);
}

void fix_top_item(buildlist_layout& l, int item, int list) {
    const int cur = position_of(l, item, list);
    const int top = position_of(l, l.columns[list].top_item, list);
    int new_top = l.columns[list].top_item;
    if (cur < top) {
        new_top = cur < l.page_rows ? first_in_column(l, list) : item;
    } else if (cur - top < l.page_rows) {
        if (cur < l.page_rows) new_top = first_in_column(l, list);
    } else {
        new_top = l.columns[list].entries[static_cast<std::size_t>(cur + 1 - l.page_rows)];
    }
    kst_trace_printf("# fix_top_item(cur_item %d, %s) ->top_item %d\n", item, side_names[list],
                     new_top);
    set_top(l, list, new_top);
}

void draw_columns(const buildlist_layout& l, int current) {
    int saved_y = 0;
    int saved_x = 0;
    getyx(l.main_window, saved_y, saved_x);
    const bool both_cells = !kestro_vars.no_tags && !kestro_vars.no_items;
    for (int list = LEFT; list <= RIGHT; ++list) {
        const column_view& c = l.columns[list];
        WINDOW* win = c.window;
        const int cols = getmaxx(win);
        const int top = std::max(position_of(l, c.top_item, list), 0);
        const int shown = std::clamp(entry_count(l, list) - top, 0, l.page_rows);
        for (int row = 0; row < shown; ++row) {
            const int index = c.entries[static_cast<std::size_t>(top + row)];
            const kst_list_item& item = l.items[index];
            const bool selected = index == current;
            wattrset(win, kst_attr(menubox_color));
            kst_clear_list_row(win, row, cols);
            if (both_cells) {
                wmove(win, row, l.tag_col);
                kst_draw_list_text(win, item.tag, l.text_col - l.tag_col - 1, true, selected);
                waddch(win, ' ');
            }
            wmove(win, row, l.text_col);
            // Cut at the window's edge: a character written past it would wrap onto the next row.
            kst_draw_list_text(win, kestro_vars.no_items ? item.tag : item.text, cols - l.text_col,
                               !both_cells, selected);
            if (selected) kst_show_item_help(item.help);
        }
        wattrset(win, kst_attr(menubox_color));
        for (int row = shown; row < l.page_rows; ++row)
            kst_clear_list_row(win, row, cols);
        wnoutrefresh(win);
        kst_mouse_code_offset(list == LEFT ? 0 : KST_REGION_RIGHT_OFFSET);
        // The arrows and the percentage count positions in this list: an item index as the
        // first shown row would show "more above" for a right list that starts past item 0,
        // and with no length given no list would ever show "more below".
        kst_draw_scroll_indicators(l.main_window, top, top, top + shown, entry_count(l, list),
                                   c.box_col + l.tag_col, c.box_col + cols, c.box_row,
                                   c.box_row + l.page_rows + 1, kst_attr(menubox_border2_color),
                                   kst_attr(menubox_border_color));
    }
    wmove(l.main_window, saved_y, saved_x);
    kst_mouse_code_offset(0);
}

// kst_list_width from the widths measured once.
int list_width(kst_list_widths widths) {
    return widths.tag + (kestro_vars.no_items ? 0 : widths.text);
}

void choose_columns(buildlist_layout& l, int half, kst_list_widths widths) {
    const int avail = half - 6;
    if (kestro_vars.no_items || kestro_vars.no_tags) {
        const int shown = kestro_vars.no_items ? widths.tag : widths.text;
        l.tag_col = (avail - std::min(shown, avail)) / 2;
        l.text_col = l.tag_col;
        return;
    }
    int tag_width = widths.tag;
    const int total = widths.tag + widths.text;
    if (avail > 0 && total > avail) {
        const int limit = static_cast<int>(avail * 0.25);
        if (tag_width > limit)
            tag_width =
                std::max(limit, static_cast<int>(static_cast<double>(tag_width) * avail / total));
        l.tag_col = 0;
    } else {
        l.tag_col = (avail - total) / 2;
    }
    l.text_col = l.tag_col + tag_width + 2;
}

// Makes and draws the box for the requested size, around the lists' current contents.
void lay_out(buildlist_layout& l, const char* title, const char* prompt, int height, int width,
             int list_height, kst_list_widths widths, const char** labels, int current) {
    const kst_list_box box = {.name = "buildlist",
                              .table = buildlist_bindings,
                              .title = title,
                              .prompt = prompt,
                              .list_height = list_height,
                              .own_rows = 6,
                              .min_width = std::max(2 * list_width(widths) + 13, 26),
                              .hline = false,
                              .prompt_margin = 4,
                              // Two lists a column wide in their frames, and the gaps.
                              .least_width = 8};
    int prompt_rows = 0;
    l.main_window = kst_open_list_box(box, l.item_count, labels, &height, &width, &prompt_rows);
    l.height = height;
    l.width = width;

    const int half = std::max((width - 8) / 2, 1);
    l.page_rows = std::max(1, height - 6 - prompt_rows);
    const int left = getbegx(l.main_window);
    const int top = getbegy(l.main_window);
    for (int list = LEFT; list <= RIGHT; ++list) {
        column_view& c = l.columns[list];
        c.box_row = prompt_rows + 1;
        c.box_col = list == LEFT ? 2 : half + 5;
        c.window = kst_create_subwindow(l.main_window, l.page_rows, half, top + c.box_row + 1,
                                        left + c.box_col + 1);
        kst_draw_box(l.main_window, c.box_row, c.box_col, l.page_rows + 2, half + 2,
                     kst_attr(menubox_border_color), kst_attr(menubox_border2_color));
    }
    choose_columns(l, half, widths);

    if (current >= 0) {
        const int list = side_of(l.items[current]);
        const int lowest = std::max(0, current - std::min(l.page_rows, l.item_count) + 1);
        const std::vector<int>& e = l.columns[list].entries;
        const auto first =
            std::find_if(e.begin(), e.end(), [lowest](int i) { return i >= lowest; });
        set_top(l, list, first != e.end() ? *first : first_in_column(l, list));
        set_top(l, 1 - list, 0);
        // A reordered right list need not be in index order: keep the current item on the page.
        const int pos = position_of(l, current, list);
        const int top_pos = position_of(l, l.columns[list].top_item, list);
        if (pos < top_pos || pos - top_pos >= l.page_rows) fix_top_item(l, current, list);
    }

    kst_mouse_mkgrid(l.columns[LEFT].box_row + 1, l.columns[LEFT].box_col, l.page_rows, half + 2,
                     KST_REGION_TWO_LISTS, 1, 1, 1);
    kst_mouse_mkgrid(l.columns[RIGHT].box_row + 1, l.columns[RIGHT].box_col, l.page_rows, half + 2,
                     KST_REGION_TWO_LISTS + l.page_rows + 1, 1, 1, 1);
}

// Brings the target into view, scrolling the current list a row at a time, and makes it
// current. A target in the other list is not in the current list (its position is -1): the
// current list goes back to its first page and the target simply becomes current.
void move_to(buildlist_layout& l, int* current, int target) {
    if (target == *current || target < 0 || *current < 0) return;
    const int list = side_of(l.items[*current]);
    column_view& c = l.columns[list];
    int top = position_of(l, c.top_item, list);
    const int bottom = advance_in_column(l, top, l.page_rows, list);
    const int now = position_of(l, target, list);
    kst_trace_printf("# <--CHOICE %d\n", target);
    kst_trace_printf("# <--topITM %d\n", c.top_item);
    kst_trace_printf("# <--now_at %d\n", now);
    kst_trace_printf("# <--at_top %d\n", top);
    kst_trace_printf("# <--at_bot %d\n", bottom);
    // The walks step by position, so that a jump across a long list costs one pass. The trace
    // shows every step; with no trace open the list goes there at once.
    const std::vector<int>& e = c.entries;
    const bool tracing = kestro_state.trace_output != nullptr;
    if (now >= bottom) {
        if (!tracing && now >= top + l.page_rows) {
            top = now + 1 - l.page_rows;
            set_top(l, list, e[static_cast<std::size_t>(top)]);
        }
        int tries = 0;
        while (now >= top + l.page_rows) {
            if (++tries > l.item_count) {
                kst_trace_printf("# OOPS-forward\n");
                break;
            }
            kst_trace_printf("# ...at_bot %d (now %d vs %d)\n", bottom, now, top + l.page_rows);
            ++top;
            const int next_top = e[static_cast<std::size_t>(top)];
            kst_trace_printf("# ...topITM %d\n", next_top);
            kst_trace_printf("# ...at_top %d (diff %d)\n", top, now - top);
            set_top(l, list, next_top);
        }
    } else if (now < top) {
        if (!tracing) {
            top = std::max(now, 0);
            set_top(l, list, e[static_cast<std::size_t>(top)]);
        }
        int tries = 0;
        while (top > now && top > 0) {
            if (++tries > l.item_count) {
                kst_trace_printf("# OOPS-backward\n");
                break;
            }
            --top;
            set_top(l, list, e[static_cast<std::size_t>(top)]);
            kst_trace_printf("# ...at_top %d (now %d)\n", top, now);
            kst_trace_printf("# ...topITM %d\n", c.top_item);
        }
    }
    kst_trace_printf("# -->now_at %d\n", now);
    *current = target;
}

// Moves the current item to the other list; the highlight stays in its list when it can.
void toggle_item(buildlist_layout& l, int* current, int state_count, bool reorder) {
    const int c = *current;
    const int list = side_of(l.items[c]);
    int next = next_in_column(l, c, list);
    if (next == c) next = previous_in_column(l, c, list);
    kst_trace_printf("# cur_item %d, new_choice:%d\n", c, next);

    kst_list_item& item = l.items[c];
    item.state = item.state + 1 >= state_count ? 0 : item.state + 1;
    if (reorder) {
        build_column(l, LEFT);
        std::vector<int>& right = l.columns[RIGHT].entries;
        if (side_of(item) == RIGHT) {
            if (std::find(right.begin(), right.end(), c) == right.end()) right.push_back(c);
        } else {
            right.erase(std::remove(right.begin(), right.end(), c), right.end());
        }
    } else {
        move_to_its_column(l, c);
    }
    if (l.columns[list].top_item == c) set_top(l, list, next);
    fix_top_item(l, c, side_of(item));
    *current = next;
}

// What a typed character picks: the next item of the current list whose text starts with it,
// else the item a digit numbers (counted over the whole array, within the page's reach); -1 for
// nothing.
int typed_target(const buildlist_layout& l, int current, int key, int bottom) {
    if (current >= 0) {
        const int list = side_of(l.items[current]);
        const std::vector<int>& e = l.columns[list].entries;
        const int found = kst_find_hotkey(
            static_cast<int>(e.size()), position_of(l, current, list), kestro_vars.no_tags,
            [&](int i) -> const kst_list_item& { return l.items[e[static_cast<std::size_t>(i)]]; });
        if (found >= 0) return e[static_cast<std::size_t>(found)];
    }
    if (key >= '1' && key <= '9' && key - '0' <= bottom) return key - '1';
    return -1;
}

// A click decoded: an item to toggle, a key to handle as if pressed, or a button's code.
struct click_action {
    int item = -1;
    int key = 0;
    int result = KST_UNKNOWN;
};

click_action decode_click(buildlist_layout& l, const kst_click& click, int list) {
    click_action action;
    if (click.kind == kst_click_kind::row) {
        const int clicked = click.value / (l.page_rows + 1);
        const int row = click.value % (l.page_rows + 1);
        if (clicked <= RIGHT) {
            // Rows count from what the clicked list itself shows.
            const int pos = std::max(position_of(l, l.columns[clicked].top_item, clicked), 0) + row;
            if (pos < entry_count(l, clicked))
                action.item = l.columns[clicked].entries[static_cast<std::size_t>(pos)];
        }
        kst_trace_printf("# MOUSE column %d, row %d ->item %d\n", clicked, row, action.item);
        if (action.item < 0)
            beep();
        else if (clicked != list)
            fix_top_item(l, action.item, clicked);
    } else if (click.kind == kst_click_kind::scroll) {
        // The scroll arrows: page keys on the current list's own, a switch on the other's.
        const int owner = click.right ? RIGHT : LEFT;
        if (owner == list) {
            int fkey = 1;
            action.key = kst_translate_key(l.main_window, click.value, &fkey);
        } else {
            action.key = owner == LEFT ? KSTK_GRID_LEFT : KSTK_GRID_RIGHT;
        }
    } else {
        const int button_code = kst_ok_buttoncode(click.value);
        if (button_code >= 0)
            action.result = button_code;
        else
            beep();
    }
    return action;
}

// With reorder the array takes the display order, so that the result follows it.
void store_display_order(buildlist_layout& l, int* current) {
    std::vector<kst_list_item> ordered;
    try {
        ordered.reserve(static_cast<std::size_t>(l.item_count));
    } catch (const std::bad_alloc&) {
        kst_fatal_error("cannot allocate memory in kst_buildlist");
    }
    int new_current = -1;
    for (int list = LEFT; list <= RIGHT; ++list)
        for (int index : l.columns[list].entries) {
            if (index == *current) new_current = static_cast<int>(ordered.size());
            ordered.push_back(l.items[index]);
        }
    std::copy(ordered.begin(), ordered.end(), l.items);
    *current = new_current;
}

// Sets the lists' share of the button cycle for the build list's two lists, and puts it back.
class visit_columns_scope {
  public:
    explicit visit_columns_scope(bool visit) : visit_(visit) {
        if (kestro_state.visit_columns != 0) kestro_state.visit_columns = 2;
    }
    ~visit_columns_scope() { kestro_state.visit_columns = visit_ ? 1 : 0; }
    visit_columns_scope(const visit_columns_scope&) = delete;
    visit_columns_scope& operator=(const visit_columns_scope&) = delete;

  private:
    bool visit_;
};

// A tag with a blank must stay one word for the shell even without --quoted; one tag per line
// needs no quoting.
void add_tag(const char* tag) {
    if (kestro_vars.separate_output)
        kst_add_result_item(tag);
    else
        kst_add_quoted_text(tag);
}

void add_tag_list(const kst_list_item* items, int item_count) {
    for (int i = kst_next_on(items, 0, item_count); i < item_count;
         i = kst_next_on(items, i + 1, item_count)) {
        if (kst_result_started()) kst_add_item_separator();
        add_tag(items[i].tag);
    }
}

} // namespace

int kst_buildlist(const char* title, const char* prompt, int height, int width, int list_height,
                  int item_count, kst_list_item* items, const char* states, bool reorder,
                  int* current) {
    const bool visit = kestro_state.visit_items;
    const char** labels = kst_labels_ok_cancel();
    const int state_count =
        states != nullptr && strlen(states) > 1 ? static_cast<int>(strlen(states)) : 2;
    kestro_state.plain_buttons = true;
    visit_columns_scope visit_scope(visit);

    buildlist_layout l;
    l.items = items;
    l.item_count = std::max(item_count, 0);
    try {
        for (column_view& c : l.columns)
            c.entries.reserve(static_cast<std::size_t>(l.item_count) + 2);
    } catch (const std::bad_alloc&) {
        kst_fatal_error("cannot allocate memory in kst_buildlist");
    }
    l.columns[RIGHT].in_index_order = !reorder;
    build_columns(l);
    int result = KST_UNKNOWN;

    // An empty build list has no current item (-1): the list keys have nothing to act on.
    int current_item = first_in_column(l, l.columns[LEFT].entries.empty() ? RIGHT : LEFT);
    if (kestro_vars.default_item != nullptr && l.item_count > 0)
        current_item = kst_default_list_index(items);
    int focus = kst_default_button();
    if (visit)
        focus =
            current_item >= 0 && side_of(items[current_item]) == RIGHT ? RIGHT_FOCUS : LEFT_FOCUS;
    kst_note_output();

    const kst_list_widths widths = kst_measure_items(items, l.item_count);
    kst_heap_text prompt_copy;
    bool rebuild = true;
    bool changed = true;
    while (result == KST_UNKNOWN) {
        if (rebuild) {
            prompt_copy = kst_prompt_copy(prompt);
            lay_out(l, title, prompt_copy.get(), height, width, list_height, widths, labels,
                    current_item);
            kst_draw_buttons(l.main_window, l.height - 2, 0, labels, focus, false, l.width);
            rebuild = false;
            changed = true;
        }
        const int list = current_item >= 0 ? side_of(items[current_item]) : LEFT;
        const column_view& c = l.columns[list];
        const int top = position_of(l, c.top_item, list);
        const int bottom = advance_in_column(l, top, l.page_rows, list);
        kst_trace_printf("# ** state %d:%d top %d (%d:%d:%d) %s\n", current_item, l.item_count - 1,
                         c.top_item, top, bottom, -1, side_names[list]);
        if (changed) {
            draw_columns(l, current_item);
            kst_trace_screen(l.main_window);
            changed = false;
        }
        if (focus < 0 && current_item >= 0) {
            const int row = position_of(l, current_item, list) - std::max(top, 0);
            const int y = c.box_row + 1 + row;
            const int x = c.box_col + l.tag_col + 1;
            kst_trace_printf("# ...visit row %d (%d,%d)\n", row, y, x);
            wmove(l.main_window, y, x);
        }

        int fkey = 0;
        int key = kst_list_read_key(l.main_window, &fkey);
        int code = KST_UNKNOWN;
        if (kst_result_key(key, fkey, &code)) {
            int button = 0;
            if (!kst_button_key(code, &button, &key, &fkey)) {
                result = code;
                break;
            }
            focus = button;
        }

        const int before = current_item;
        const int focus_before = focus;
        const int tops_before[2] = {l.columns[LEFT].top_item, l.columns[RIGHT].top_item};
        int target = current_item;
        bool toggle = false;
        if (fkey == 0) {
            const int button = visit && focus >= 0 ? kst_match_button_hotkey(key, labels) : -1;
            if (button >= 0) {
                focus = button;
                ungetch('\n');
            } else {
                target = typed_target(l, current_item, key, bottom);
                if (target < 0) {
                    beep();
                    target = current_item;
                } else if (side_of(items[target]) != list) {
                    // A digit may name an item of the other list, which becomes the current
                    // one: scroll that list so that the item shows.
                    fix_top_item(l, target, side_of(items[target]));
                }
            }
        } else {
            const kst_click click = kst_decode_click(key, true);
            if (click.kind != kst_click_kind::none) {
                const click_action action = decode_click(l, click, list);
                key = action.key;
                result = action.result;
                if (action.item >= 0) {
                    current_item = action.item;
                    toggle = true;
                }
            }
            const std::vector<int>& e = c.entries;
            const int pos = current_item >= 0 ? position_of(l, current_item, list) : -1;
            bool grid_left = false;
            bool grid_right = false;
            switch (key) {
            case KSTK_TOGGLE:
                if (current_item >= 0)
                    toggle = true;
                else
                    beep();
                break;
            case KSTK_ITEM_FIRST:
                if (!e.empty()) target = e.front();
                break;
            case KSTK_ITEM_LAST:
                if (!e.empty()) target = e.back();
                break;
            case KSTK_ITEM_NEXT:
                if (current_item >= 0) target = next_in_column(l, current_item, list);
                break;
            case KSTK_ITEM_PREV:
                if (current_item >= 0) target = previous_in_column(l, current_item, list);
                break;
            case KSTK_PAGE_PREV:
                // Compared by position: a reordered right list is not in index order.
                if (pos > std::max(top, 0))
                    target = e[static_cast<std::size_t>(std::max(top, 0))];
                else if (top > 0)
                    target = e[static_cast<std::size_t>(std::max(0, top - l.page_rows))];
                break;
            case KSTK_PAGE_NEXT:
                if (pos >= 0)
                    target = e[static_cast<std::size_t>(
                        std::min(pos + l.page_rows, static_cast<int>(e.size()) - 1))];
                break;
            case KSTK_GRID_LEFT:
                grid_left = true;
                break;
            case KSTK_GRID_RIGHT:
                grid_right = true;
                break;
            case KSTK_FIELD_NEXT:
                if (visit && focus == LEFT_FOCUS) {
                    focus = RIGHT_FOCUS;
                    grid_right = true;
                } else {
                    focus = kst_focus_after(labels, focus);
                    grid_left = focus == LEFT_FOCUS;
                }
                break;
            case KSTK_FIELD_PREV:
                if (visit && focus == RIGHT_FOCUS) {
                    focus = LEFT_FOCUS;
                    grid_left = true;
                } else {
                    focus = kst_focus_before(labels, focus);
                    grid_right = focus == RIGHT_FOCUS;
                }
                break;
            case KSTK_ENTER:
                result = kestro_vars.no_ok ? KST_OK : kst_ok_buttoncode(focus);
                break;
            case KSTK_LEAVE:
                result = kst_ok_buttoncode(focus);
                break;
            case KEY_RESIZE:
                // The list windows are sub-windows: they go with the box.
                kst_catch_resize(l.main_window);
                kst_take_down_for_resize(&l.main_window, nullptr);
                rebuild = true;
                continue;
            default:
                break;
            }
            if (current_item >= 0 && grid_left) {
                target = nearest_with_state(items, l.item_count, current_item, LEFT);
                fix_top_item(l, target, LEFT);
            } else if (current_item >= 0 && grid_right) {
                const std::vector<int>& right = l.columns[RIGHT].entries;
                if (!reorder)
                    target = nearest_with_state(items, l.item_count, current_item, RIGHT);
                else if (!right.empty())
                    target = right.back();
                fix_top_item(l, target, RIGHT);
            }
        }
        if (result != KST_UNKNOWN) break;

        if (toggle) {
            toggle_item(l, &current_item, state_count, reorder);
            changed = true;
        } else if (target != current_item) {
            move_to(l, &current_item, target);
        }
        // fix_top_item may scroll a list without moving the highlight.
        if (current_item != before || l.columns[LEFT].top_item != tops_before[LEFT] ||
            l.columns[RIGHT].top_item != tops_before[RIGHT])
            changed = true;
        if (focus != focus_before)
            kst_draw_buttons(l.main_window, l.height - 2, 0, labels, focus, false, l.width);
    }

    if (reorder) store_display_order(l, &current_item);
    if (current != nullptr) *current = current_item;
    return result;
}

int kestro_buildlist(const char* title, const char* prompt, int height, int width, int list_height,
                     int item_count, char** tokens, int reorder) {
    kst_trace_list_args("buildlist", title, prompt, height, width, list_height, item_count);
    kst_trace_number("order", reorder != 0 ? 1 : 0);

    const int count = std::max(item_count, 0);
    std::vector<kst_list_item> items =
        kst_build_list_items(tokens, count, {.status = true}, "kestro_buildlist");

    int current = -1;
    kst_aligned_columns aligned(&items[0].text, sizeof(kst_list_item), count);
    int code = kst_buildlist(title, prompt, height, width, list_height, count, items.data(),
                             nullptr, reorder != 0, &current);
    switch (code) {
    case KST_OK:
    case KST_EXTRA:
        add_tag_list(items.data(), count);
        kst_add_list_last_key();
        break;
    case KST_HELP: {
        const char* text = "";
        if (current >= 0)
            kst_help_result(&code, &text, &items[static_cast<std::size_t>(current)]);
        else
            kst_add_result("HELP ");
        if (kestro_vars.help_status) {
            add_tag(text);
            add_tag_list(items.data(), count);
            kst_add_list_last_key();
        } else {
            kst_add_result_item(text);
        }
        break;
    }
    default:
        break;
    }
    return code;
}
