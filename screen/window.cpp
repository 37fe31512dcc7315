// Windows, boxes and the window list. Every box and sub-window is registered so that shadows can
// be drawn and erased where boxes overlap, a deleted box's hole can be repainted from what is
// still listed, and the input loop can find the window a key was read on with its key wait.
#include "screen/screen.h"

#include <array>
#include <cstdlib>

#include "cli/kestro.h"
#include "interact/keys.h"

namespace {

// Entries are zeroed C records on the heap: the lists are plain linked lists in kestro_state.
template <typename Node> Node* allocate_node() {
    return static_cast<Node*>(calloc(1, sizeof(Node)));
}

// Marks every line of a window changed and schedules it, so the next update repaints it whole.
void repaint_later(WINDOW* win) {
    touchwin(win);
    wnoutrefresh(win);
}

// The window's area extended by one row below and one column to the right: a box's own
// neighbourhood, where another box's shadow is drawn on that box rather than on the screen.
bool near_window(WINDOW* win, int y, int x) {
    int top = getbegy(win);
    int left = getbegx(win);
    return y >= top && y <= top + getmaxy(win) && x >= left && x <= left + getmaxx(win);
}

// True when the screen cell lies in the shadow of the window.
bool in_shadow_of(WINDOW* win, int y, int x) {
    int top = getbegy(win);
    int left = getbegx(win);
    int rows = getmaxy(win);
    int cols = getmaxx(win);
    bool right_columns =
        x >= left + cols && x <= left + cols + 1 && y >= top + 1 && y <= top + rows;
    bool bottom_row = y == top + rows && x >= left + 2 && x <= left + cols + 1;
    return right_columns || bottom_row;
}

// One shadow cell, at a position relative to the entry's shadow parent. Returns the window it
// changed, or nullptr.
WINDOW* shadow_cell(const kst_window_node* entry, int rel_y, int rel_x, bool drawing) {
    WINDOW* parent = entry->shadow_parent;
    int y = parent != nullptr ? getbegy(parent) + rel_y : rel_y - 1;
    int x = parent != nullptr ? getbegx(parent) + rel_x : rel_x - 1;

    WINDOW* target = stdscr;
    if (kestro_state.window_list != nullptr) {
        for (const kst_window_node* p = kestro_state.window_list; p != nullptr; p = p->next) {
            if (p->window == nullptr || p->window == entry->window || p->window == parent) continue;
            if (near_window(p->window, y, x)) {
                target = p->window;
                break;
            }
        }
        // Where another box's shadow overlaps this one, erasing must leave that shadow in place.
        if (!drawing) {
            for (const kst_window_node* p = kestro_state.window_list; p != nullptr; p = p->next) {
                if (p->window != nullptr && p->window != entry->window &&
                    in_shadow_of(p->window, y, x))
                    return nullptr;
            }
        }
    }

    int target_y = y - getbegy(target);
    int target_x = x - getbegx(target);
    if (target_y < 0 || target_x < 0 || wmove(target, target_y, target_x) == ERR) return nullptr;
    chtype attr = drawing ? kst_attr(shadow_color) : getattrs(target);
    // A shadow falling on a line character must not turn it into the plain letter it is coded as.
    attr |= winch(target) & A_ALTCHARSET;
    wchgat(target, 1, attr & ~A_COLOR, static_cast<short>(PAIR_NUMBER(attr)), nullptr);
    return target;
}

// The shadow area: the row below the box shifted two columns right, and the two columns right of
// the box from its second row down.
void apply_shadow(const kst_window_node* entry, bool drawing) {
    WINDOW* win = entry->window;
    if (win == nullptr) return;
    WINDOW* parent = entry->shadow_parent;
    int rows = getmaxy(win);
    int cols = getmaxx(win);
    int y = getbegy(win) - (parent != nullptr ? getbegy(parent) : 0);
    int x = getbegx(win) - (parent != nullptr ? getbegx(parent) : 0);
    // The changed windows are scheduled in the order they were changed, a run of cells on one
    // window once after its last cell.
    WINDOW* pending = nullptr;
    auto cell = [&](int cell_y, int cell_x) {
        WINDOW* changed = shadow_cell(entry, cell_y, cell_x, drawing);
        if (changed == nullptr || changed == pending) return;
        if (pending != nullptr) wnoutrefresh(pending);
        pending = changed;
    };
    for (int i = y + 1; i < y + rows; ++i) {
        cell(i, x + cols);
        cell(i, x + cols + 1);
    }
    for (int j = x + 2; j <= x + cols + 1; ++j)
        cell(y + rows, j);
    if (pending != nullptr) wnoutrefresh(pending);
    if (parent != nullptr) wnoutrefresh(parent);
}

bool listed_window(WINDOW* win) {
    for (const kst_window_node* p = kestro_state.window_list; p != nullptr; p = p->next)
        if (p->window == win) return true;
    return false;
}

// The list runs newest first; the boxes are repainted oldest first.
void repaint_from_oldest(const kst_window_node* p) {
    if (p == nullptr) return;
    repaint_from_oldest(p->next);
    repaint_later(p->window);
}

// Repaints what is still listed over the hole a deleted box leaves. Shadow parents go first and
// each box after the ones it was drawn over, so that a repaint cannot bury a newer box.
void repaint_listed() {
    for (const kst_window_node* p = kestro_state.window_list; p != nullptr; p = p->next)
        if (p->shadow_parent != nullptr && !listed_window(p->shadow_parent))
            repaint_later(p->shadow_parent);
    repaint_from_oldest(kestro_state.window_list);
}

// Unlinks the window's entries from the window list; the last one found is returned, earlier
// duplicates are freed.
kst_window_node* unlink_window(WINDOW* win) {
    kst_window_node* found = nullptr;
    kst_window_node** slot = &kestro_state.window_list;
    while (*slot != nullptr) {
        kst_window_node* node = *slot;
        if (node->window == win) {
            *slot = node->next;
            free(found);
            found = node;
        } else {
            slot = &node->next;
        }
    }
    return found;
}

// Drops the sub-window-list entry of a sub-window deleted directly, so no entry outlives it.
void unlink_subwindow(WINDOW* win) {
    kst_subwindow_node** slot = &kestro_state.subwindow_list;
    while (*slot != nullptr) {
        kst_subwindow_node* node = *slot;
        if (node->window == win) {
            *slot = node->next;
            free(node);
        } else {
            slot = &node->next;
        }
    }
}

// Deletes the registered sub-windows of a window, their own sub-windows first: curses refuses to
// delete a window that still has sub-windows.
void delete_subwindows(WINDOW* parent) {
    for (;;) {
        kst_subwindow_node** slot = &kestro_state.subwindow_list;
        while (*slot != nullptr && (*slot)->parent != parent)
            slot = &(*slot)->next;
        if (*slot == nullptr) return;
        kst_subwindow_node* node = *slot;
        *slot = node->next;
        WINDOW* child = node->window;
        free(node);
        delete_subwindows(child);
        kst_forget_window(child);
        delwin(child);
    }
}

void register_subwindow(WINDOW* parent, WINDOW* win) {
    auto* node = allocate_node<kst_subwindow_node>();
    if (node != nullptr) { // without memory the sub-window just goes unregistered
        node->parent = parent;
        node->window = win;
        node->key_wait = -1;
        node->next = kestro_state.subwindow_list;
        kestro_state.subwindow_list = node;
    }
    keypad(win, TRUE);
}

void remove_window(WINDOW* win) {
    if (kestro_state.callback_list != nullptr) repaint_later(stdscr);
    kst_window_node* found = unlink_window(win);
    repaint_listed();
    if (found != nullptr && kestro_state.window_list != nullptr && found->window != nullptr &&
        found->shadow_parent != nullptr)
        apply_shadow(found, false);
    delete_subwindows(win);
    unlink_subwindow(win);
    kst_forget_window(win);
    delwin(win);
    free(found);
}

// A box frame's cells, a character and its attributes, by row (top, middle, bottom) and column
// (left, middle, right). A frame one cell high or wide is its top row or its left column.
using frame_cells = std::array<std::array<chtype, 3>, 3>;

int frame_part(int index, int count) {
    return index == 0 ? 0 : index == count - 1 ? 2 : 1;
}

constexpr chtype GLYPH_BITS = A_CHARTEXT | A_ALTCHARSET;

// A cell in the window's attribute set to the cell's own, as adding the character leaves it.
void put_cell(WINDOW* win, int y, int x, chtype cell) {
    if (wmove(win, y, x) == ERR) return;
    wattrset(win, static_cast<int>(cell & ~GLYPH_BITS));
    waddch(win, cell & GLYPH_BITS);
}

// The same for a run of cells within one row of the window, drawn as one line.
void put_line(WINDOW* win, int y, int x, chtype cell, int count) {
    if (count <= 0 || wmove(win, y, x) == ERR) return;
    wattrset(win, static_cast<int>(cell & ~GLYPH_BITS));
    whline(win, cell & GLYPH_BITS, count);
}

// curses keeps a window's place and size in short integers and trusts them when it copies the
// window to the screen: a box placed past the screen's edge (--begin 100000 5) would wrap around
// there and be drawn outside curses' memory. A box may reach past the bottom or the right edge,
// where its outside cells are lost, but its corner must be on the screen.
bool fits_screen(int rows, int cols, int top, int left) {
    const int lines = kst_screen_lines();
    const int columns = kst_screen_cols();
    return top >= 0 && left >= 0 && top < lines && left < columns && rows > 0 && cols > 0 &&
           rows <= lines && cols <= columns;
}

} // namespace

WINDOW* kst_create_window_over(WINDOW* shadow_parent, int rows, int cols, int top, int left) {
    auto* entry = fits_screen(rows, cols, top, left) ? allocate_node<kst_window_node>() : nullptr;
    WINDOW* win = entry != nullptr ? newwin(rows, cols, top, left) : nullptr;
    if (win == nullptr) {
        free(entry);
        kst_fatal_error("Can't make new window at (%d,%d), size (%d,%d).\n", top, left, rows, cols);
    }
    entry->window = win;
    entry->key_wait = -1;
    entry->next = kestro_state.window_list;
    kestro_state.window_list = entry;
    if (kestro_state.use_shadow) {
        entry->shadow_parent = shadow_parent;
        kst_draw_shadow(entry);
    }
    keypad(win, TRUE);
    return win;
}

WINDOW* kst_create_window(int rows, int cols, int top, int left) {
    return kst_create_window_over(stdscr, rows, cols, top, left);
}

WINDOW* kst_create_subwindow(WINDOW* parent, int rows, int cols, int top, int left) {
    WINDOW* win = parent != nullptr ? subwin(parent, rows, cols, top, left) : nullptr;
    if (win == nullptr)
        kst_fatal_error("Can't make sub-window at (%d,%d), size (%d,%d).\n", top, left, rows, cols);
    register_subwindow(parent, win);
    return win;
}

WINDOW* kst_create_derived_window(WINDOW* parent, int rows, int cols, int top, int left) {
    WINDOW* win = parent != nullptr ? derwin(parent, rows, cols, top, left) : nullptr;
    if (win != nullptr) register_subwindow(parent, win);
    return win;
}

void kst_delete_window(WINDOW* win) {
    if (kestro_vars.keep_window) return;
    if (win != nullptr) remove_window(win);
    // Once the session has ended (a fatal error removes the background boxes after its message),
    // an update would take the terminal back from the shell and paint over the message. With
    // nothing repainted and the cursor where the terminal has it, there is nothing to show.
    if (!isendwin() && (kst_screen_changes_pending() || getcury(newscr) != getcury(curscr) ||
                        getcurx(newscr) != getcurx(curscr)))
        doupdate();
}

kst_window_entry kst_find_window(WINDOW* win) {
    for (kst_window_node* p = kestro_state.window_list; p != nullptr; p = p->next)
        if (p->window == win) return {p, nullptr};
    for (kst_subwindow_node* p = kestro_state.subwindow_list; p != nullptr; p = p->next)
        if (p->window == win) return {nullptr, p};
    return {nullptr, nullptr};
}

WINDOW* kst_parent_window(WINDOW* subwindow) {
    for (const kst_subwindow_node* p = kestro_state.subwindow_list; p != nullptr; p = p->next)
        if (p->window == subwindow) return p->parent;
    return nullptr;
}

void kst_sync_cursor(WINDOW* parent, WINDOW* subwindow) {
    if (subwindow == nullptr) return;
    if (parent != nullptr) {
        int y = getcury(subwindow) + getbegy(subwindow) - getbegy(parent);
        int x = getcurx(subwindow) + getbegx(subwindow) - getbegx(parent);
        wmove(parent, y, x);
    }
    wnoutrefresh(subwindow);
    doupdate();
}

void kst_draw_shadow(kst_window_node* entry) {
    if (entry != nullptr) apply_shadow(entry, true);
}

void kst_draw_box(WINDOW* win, int top, int left, int rows, int cols, chtype box_attr,
                  chtype border_attr) {
    kst_draw_box2(win, top, left, rows, cols, box_attr, border_attr, box_attr);
}

void kst_draw_box2(WINDOW* win, int top, int left, int rows, int cols, chtype box_attr,
                   chtype border_attr, chtype border2_attr) {
    chtype saved = getattrs(win);
    const frame_cells frame = {{
        {kst_line_char(ACS_ULCORNER) | border_attr, kst_line_char(ACS_HLINE) | border_attr,
         kst_line_char(ACS_URCORNER) | border2_attr},
        {kst_line_char(ACS_VLINE) | border_attr, ' ' | box_attr,
         kst_line_char(ACS_VLINE) | border2_attr},
        {kst_line_char(ACS_LLCORNER) | border_attr, kst_line_char(ACS_HLINE) | border2_attr,
         kst_line_char(ACS_LRCORNER) | border2_attr},
    }};
    const bool inside_window =
        top >= 0 && left >= 0 && top + rows <= getmaxy(win) && left + cols <= getmaxx(win);
    if (inside_window && rows >= 2 && cols >= 2) {
        // The middle of each row as one line. The last cell is still added on its own, so the
        // cursor ends where adding every cell would leave it.
        for (int i = 0; i < rows; ++i) {
            const auto& row = frame[frame_part(i, rows)];
            put_cell(win, top + i, left, row[0]);
            put_line(win, top + i, left + 1, row[1], cols - 2);
            put_cell(win, top + i, left + cols - 1, row[2]);
        }
    } else {
        // Each cell is placed on its own: a rectangle reaching past the window's edge must lose
        // its outside cells, not wrap them onto the next row.
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                put_cell(win, top + i, left + j, frame[frame_part(i, rows)][frame_part(j, cols)]);
    }
    wattrset(win, saved);
}

void kst_draw_box_title(WINDOW* win, const char* title) {
    if (title == nullptr || win == nullptr) return;
    chtype saved = getattrs(win);
    int cols = getmaxx(win);
    int left = (cols - kst_escaped_width(title)) / 2 - 1;
    if (left < 0) left = 0;
    chtype attr = kst_attr(title_color);
    wattrset(win, attr);
    wmove(win, 0, left);
    kst_write_escaped(win, title, cols - left, &attr);
    wattrset(win, saved);
    kst_drop_string_cache(title);
}

void kst_draw_button_separator(WINDOW* win, chtype border_attr, chtype border2_attr,
                               chtype fill_attr) {
    int rows = getmaxy(win);
    int cols = getmaxx(win);
    // A window too low for a button row has no such rows; writing at the cursor instead would
    // draw the line over whatever the cursor was left on.
    if (rows >= 3) {
        wattrset(win, border_attr);
        wmove(win, rows - 3, 0);
        waddch(win, kst_line_char(ACS_LTEE));
        for (int j = 1; j < cols - 1; ++j)
            waddch(win, kst_line_char(ACS_HLINE));
        wattrset(win, border2_attr);
        mvwaddch(win, rows - 3, cols - 1, kst_line_char(ACS_RTEE));
    }
    wattrset(win, fill_attr);
    if (wmove(win, rows - 2, 1) != ERR) {
        for (int j = 0; j < cols - 2; ++j)
            waddch(win, ' ');
    }
}

void kst_draw_backtitle() {
    const char* text = kestro_vars.backtitle;
    if (text != nullptr) {
        int cols = getmaxx(stdscr);
        chtype attr = kst_attr(screen_color);
        wattrset(stdscr, attr);
        wmove(stdscr, 0, 1);
        kst_write_escaped(stdscr, text, cols - 2, &attr);
        int width = kst_text_columns(text);
        wattrset(stdscr, kst_attr(screen_color));
        for (int j = width; j < cols; ++j)
            waddch(stdscr, ' ');
        wmove(stdscr, 1, 1);
        for (int j = 1; j < cols - 1; ++j)
            waddch(stdscr, kst_line_char(ACS_HLINE));
    }
    wnoutrefresh(stdscr);
}

int kst_box_left(int width) {
    if (kestro_vars.begin) return kestro_vars.begin_x;
    return (kst_screen_cols() - (kestro_state.use_shadow ? 2 : 0) - width) / 2;
}

int kst_box_top(int height) {
    if (kestro_vars.begin) return kestro_vars.begin_y;
    return (kst_screen_lines() - (kestro_state.use_shadow ? 1 : 0) - height) / 2;
}

void kst_catch_resize(WINDOW* win) {
    kestro_state.resize_pending = true;
    kst_trace_screen(win);
    // A held resize sends a burst of events; one redraw must answer all of them.
    constexpr int QUIET_READS = 10;
    int caught = 1;
    wtimeout(win, 50);
    for (int reads = 0; reads < QUIET_READS; ++reads) {
        int key = wgetch(win);
        if (key == KEY_RESIZE) {
            ++caught;
            reads = 0; // this read is the first of the next ten
        } else if (key != ERR) {
            ungetch(key);
            break;
        }
    }
    kst_window_entry entry = kst_find_window(win);
    wtimeout(win, entry.window != nullptr ? entry.window->key_wait : -1);
    kst_trace_printf("# caught %d KEY_RESIZE key%s\n", caught, caught == 1 ? "" : "s");
}

void kst_prepare_redraw(WINDOW* win) {
    kst_clear_screen();
    kst_draw_backtitle();
    kst_delete_window(win);
    kst_mouse_clear();
}
