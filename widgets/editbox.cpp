// The edit box loads a small file into an editable area and returns the edited text; the main
// window holds the buttons and the text sub-window takes the editing keys.

#include "widgets/widgets.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/screen.h"

constexpr key_binding editbox_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_FUNC_KEY(KEY_DOWN, KSTK_GRID_DOWN),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_GRID_RIGHT),
    KST_FUNC_KEY(KEY_LEFT, KSTK_GRID_LEFT),
    KST_FUNC_KEY(KEY_UP, KSTK_GRID_UP),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_HOME, KSTK_PAGE_FIRST),
    KST_FUNC_KEY(KEY_END, KSTK_PAGE_LAST),
    KST_FUNC_KEY(KEY_LL, KSTK_PAGE_LAST),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KSTK_MOUSE(KEY_NPAGE), KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_FUNC_KEY(KSTK_MOUSE(KEY_PPAGE), KSTK_PAGE_PREV),
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(editbox_bindings));

constexpr key_binding editbox2_bindings[] = {
    KST_EDIT_KEYS,
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_FUNC_KEY(KEY_DOWN, KSTK_GRID_DOWN),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_GRID_RIGHT),
    KST_FUNC_KEY(KEY_LEFT, KSTK_GRID_LEFT),
    KST_FUNC_KEY(KEY_UP, KSTK_GRID_UP),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_HOME, KSTK_PAGE_FIRST),
    KST_FUNC_KEY(KEY_END, KSTK_PAGE_LAST),
    KST_FUNC_KEY(KEY_LL, KSTK_PAGE_LAST),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KSTK_MOUSE(KEY_NPAGE), KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_FUNC_KEY(KSTK_MOUSE(KEY_PPAGE), KSTK_PAGE_PREV),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(editbox2_bindings));

int kst_line_slots(int needed) {
    return (needed | 31) + 3;
}

void grow_line_array(std::vector<std::string>& lines, int* line_slots, int needed) {
    if (*line_slots >= needed) return;
    if (needed > INT_MAX - 34) kst_fatal_error("File too large");
    try {
        lines.reserve(static_cast<std::size_t>(kst_line_slots(needed)));
    } catch (const std::exception&) {
        kst_fatal_error("File too large");
    }
    *line_slots = kst_line_slots(needed);
}

bool editbox_scroll_to(int page, int count, int* top_line, int* current_line, int target) {
    bool moved = true;
    if (target < 0) {
        if (*top_line == 0 && *current_line == 0) {
            beep();
            return false;
        }
        *top_line = 0;
        *current_line = 0;
    } else if (target >= count) {
        if (*current_line >= count - 1) {
            beep();
            return false;
        }
        *current_line = count - 1;
        *top_line = count - 1;
    } else if (target < *top_line) {
        *top_line = target;
        *current_line = target;
    } else if (target - *top_line < page) {
        *current_line = target;
        moved = false;
    } else {
        *current_line = target;
        *top_line = target;
    }
    if (count <= page)
        *top_line = 0;
    else if (*top_line > count - page)
        *top_line = count - page;
    return moved;
}

int column_to_offset(const char* line, int column) {
    const int length = static_cast<int>(strlen(line));
    const int* columns = kst_char_columns(line);
    const int* indices = kst_char_indices(line);
    int i = 0;
    for (; indices[i] < length; ++i)
        if (columns[i] <= column && column < columns[i + 1]) return indices[i];
    return length > 0 && column == columns[i] ? length : 0;
}

namespace {

constexpr int TEXT_FOCUS = -1;
constexpr int NO_BUTTON = 1000;
// The text window is one mouse region: a click on its cell (r, c) arrives as the key
// KSTK_MOUSE(TEXT_MOUSE_CODE) plus r times the window's width plus c.
constexpr int TEXT_MOUSE_CODE = 511;
// Clicks on the scroll arrows carry curses key codes, which the bindings turn into page keys.
constexpr int FIRST_CURSES_CODE = 257;

struct file_closer {
    void operator()(FILE* file) const { fclose(file); }
};

// The file's lines without their line ends; a last line without a newline counts as a line.
// Read in blocks and cut at once, so a large file costs one pass and about its own size.
std::vector<std::string> load_lines(const char* name) {
    struct stat status {};
    if (name == nullptr || stat(name, &status) != 0 || !S_ISREG(status.st_mode))
        kst_fatal_error("Not a file: %s", name != nullptr ? name : "");
    std::unique_ptr<FILE, file_closer> file(fopen(name, "rb"));
    if (file == nullptr) kst_fatal_error("Cannot open: %s", name);

    std::vector<std::string> lines;
    int line_slots = 0;
    try {
        long long left = static_cast<long long>(status.st_size);
        std::string line;
        std::vector<char> block(65536);
        bool pending = false; // a line has begun and not yet ended
        while (left > 0) {
            const std::size_t want = static_cast<std::size_t>(
                std::min<long long>(left, static_cast<long long>(block.size())));
            const std::size_t got = fread(block.data(), 1, want, file.get());
            if (got == 0) break;
            left -= static_cast<long long>(got);
            const char* p = block.data();
            const char* end = p + got;
            while (p < end) {
                const char* newline = static_cast<const char*>(memchr(p, '\n', end - p));
                const char* stop = newline != nullptr ? newline : end;
                line.append(p, stop);
                pending = true;
                if (newline == nullptr) break;
                if (lines.size() + 2 > lines.capacity())
                    lines.reserve(std::max<std::size_t>(34, lines.capacity() * 2));
                lines.push_back(std::move(line));
                line = std::string();
                pending = false;
                p = newline + 1;
            }
        }
        if (pending || lines.empty()) lines.push_back(std::move(line));
    } catch (const std::exception&) {
        kst_fatal_error("File too large");
    }
    if (lines.size() > static_cast<std::size_t>(INT_MAX - 34)) kst_fatal_error("File too large");
    grow_line_array(lines, &line_slots, static_cast<int>(lines.size()) + 1);
    return lines;
}

// What one layout pass made; released on every way out of the editor. The text window's
// bindings are forgotten on their own, since --keep-window leaves the box standing.
struct editbox_windows {
    WINDOW* box = nullptr;
    WINDOW* text = nullptr;
    int height = 0;
    int width = 0;
    int page = 0; // rows of the text window

    editbox_windows() = default;
    editbox_windows(const editbox_windows&) = delete;
    editbox_windows& operator=(const editbox_windows&) = delete;
    ~editbox_windows() {
        kst_mouse_clear();
        if (text != nullptr) kst_forget_window(text);
        if (box != nullptr) kst_delete_window(box);
    }
};

// Where the editor stands; kept across a resize.
struct editor {
    std::vector<std::string>& lines;
    int line_slots = 0;
    int current = 0;
    int top = 0;
    int offset = 0;      // the cursor's byte offset in the current line
    int view_column = 0; // the cursor's column in the shown part of the line
    int goal_column = -1;
    int focus = TEXT_FOCUS;
    const char** labels = nullptr;
    std::vector<char> buffer; // the current line while a key edits it

    explicit editor(std::vector<std::string>& text) : lines(text) {}
    int count() const { return static_cast<int>(lines.size()); }
    const char* line(int i) const { return lines[static_cast<std::size_t>(i)].c_str(); }
};

// The box's size for the requested one on the screen as it is now.
void size_box(const editor& e, const char* title, int* height, int* width) {
    int min_width = kst_screen_cols() * 3 / 4;
    kst_widen_for_buttons(e.labels, &min_width);
    kst_auto_size(title, "", height, width, kst_screen_lines() * 3 / 4, min_width);
}

void lay_out(editbox_windows& w, const editor& e, const char* title, int height, int width) {
    w.box = kst_open_widget_box(height, width, "editbox", editbox_bindings, e.labels);
    w.height = height;
    w.width = width;
    const chtype box_attr = kst_attr(kestro_color);
    kst_draw_button_separator(w.box, kst_attr(border_color), kst_attr(border2_color), box_attr);
    kst_draw_box_title(w.box, title);
    wattrset(w.box, box_attr);
    kst_draw_box(w.box, 1, 2, height - 4, width - 4, kst_attr(border_color),
                 kst_attr(border2_color));
    const int rows = std::max(height - 6, 1);
    const int cols = std::max(width - 6, 1);
    kst_mouse_mkgrid(2, 3, rows, cols, TEXT_MOUSE_CODE, rows * cols, 1, 0);
    w.text = kst_create_subwindow(w.box, rows, cols, getbegy(w.box) + 2, getbegx(w.box) + 3);
    kst_register_window(w.text, "editbox2", editbox2_bindings);
    w.page = rows;
}

// Every line is measured again when it is drawn; its measurement is dropped at once, so that
// neither a large file nor many edits fill the caches.
void draw_line(const editbox_windows& w, const editor& e, int index, bool current) {
    const int row = index - e.top;
    if (row < 0 || row >= w.page || index >= e.count()) return;
    const char* text = e.line(index);
    kst_draw_field(w.text, text, current ? e.offset : 0,
                   kst_attr(current ? form_active_text_color : form_text_color), row, 0,
                   getmaxx(w.text), false, false);
    kst_drop_string_cache(text);
}

void draw_page(const editbox_windows& w, const editor& e) {
    wbkgdset(w.text, kst_attr(kestro_color) | ' ');
    werase(w.text);
    for (int i = e.top; i < e.count() && i - e.top < w.page; ++i)
        if (i != e.current) draw_line(w, e, i, false);
    wnoutrefresh(w.text);
    kst_draw_scroll_indicators(w.box, e.top, e.top, e.top + w.page, e.count(), 2,
                               getmaxx(w.text) + 2, 1, w.page + 2, kst_attr(border2_color),
                               kst_attr(border_color));
    draw_line(w, e, e.current, e.focus == TEXT_FOCUS);
}

void draw_buttons(const editbox_windows& w, const editor& e) {
    if (e.focus == TEXT_FOCUS) {
        kst_draw_buttons(w.box, w.height - 2, 0, e.labels, NO_BUTTON, false, w.width);
        draw_line(w, e, e.current, true);
    } else {
        draw_line(w, e, e.current, false);
        kst_draw_buttons(w.box, w.height - 2, 0, e.labels, e.focus, false, w.width);
    }
}

int shown_column(const editbox_windows& w, const char* text, int offset) {
    int column = 0;
    kst_field_offset(text, offset, getmaxx(w.text), &column, nullptr);
    return column;
}

// After the current line changed: the cursor goes to the goal column of the new line.
void follow_goal(const editbox_windows& w, editor& e) {
    if (e.goal_column < 0) e.goal_column = e.view_column;
    e.offset = column_to_offset(e.line(e.current), e.goal_column);
    e.view_column = shown_column(w, e.line(e.current), e.offset);
}

// Moves to target through the scrolling rule; redraws what changed.
void move_to(const editbox_windows& w, editor& e, int target) {
    const int before = e.current;
    const bool moved = editbox_scroll_to(w.page, e.count(), &e.top, &e.current, target);
    if (e.current != before) follow_goal(w, e);
    if (moved) {
        draw_page(w, e);
    } else if (e.current != before) {
        draw_line(w, e, before, false);
        draw_line(w, e, e.current, true);
    }
}

void split_line(const editbox_windows& w, editor& e) {
    std::string& line = e.lines[static_cast<std::size_t>(e.current)];
    std::string tail;
    try {
        tail = line.substr(static_cast<std::size_t>(e.offset));
        grow_line_array(e.lines, &e.line_slots, e.count() + 2);
        line.erase(static_cast<std::size_t>(e.offset));
        e.lines.insert(e.lines.begin() + e.current + 1, std::move(tail));
    } catch (const std::exception&) {
        kst_fatal_error("cannot allocate memory in kst_editbox");
    }
    e.offset = 0;
    e.view_column = 0;
    e.goal_column = 0;
    editbox_scroll_to(w.page, e.count(), &e.top, &e.current, e.current + 1);
    draw_page(w, e);
}

// Backspace at the start of a line joins it to the one above. A joined line longer than the
// line-edit limit is refused with the bell, since cutting it would lose text.
void join_line(const editbox_windows& w, editor& e) {
    std::string& previous = e.lines[static_cast<std::size_t>(e.current - 1)];
    const std::string& line = e.lines[static_cast<std::size_t>(e.current)];
    if (!line.empty() &&
        previous.size() + line.size() > static_cast<std::size_t>(kst_input_limit(-1))) {
        beep();
        return;
    }
    const int join_at = static_cast<int>(previous.size());
    try {
        previous += line;
    } catch (const std::exception&) {
        kst_fatal_error("cannot allocate memory in kst_editbox");
    }
    e.lines.erase(e.lines.begin() + e.current);
    e.offset = join_at;
    e.goal_column = shown_column(w, previous.c_str(), join_at);
    editbox_scroll_to(w.page, e.count(), &e.top, &e.current, e.current - 1);
    e.offset = join_at;
    e.view_column = e.goal_column;
    draw_page(w, e);
}

// Hands one key to the line editor on a copy of the current line; true when it took the key.
bool edit_current(const editbox_windows& w, editor& e, int key, int fkey) {
    std::string& line = e.lines[static_cast<std::size_t>(e.current)];
    // The buffer grows with the lines: it holds the line, the one character a key may add (of at
    // most four bytes) and the terminator, so that a --max-input as large as an int costs nothing
    // up front. The line editor refuses a character that would pass the limit; a line loaded
    // longer than that can be edited and shortened without losing its end, but it cannot grow.
    const std::size_t room = line.size() + 4;
    try {
        if (e.buffer.size() < room + 1) e.buffer.resize(std::max(room + 1, 2 * e.buffer.size()));
    } catch (const std::bad_alloc&) {
        kst_fatal_error("cannot allocate memory in kst_editbox");
    }
    memcpy(e.buffer.data(), line.c_str(), line.size() + 1);
    e.offset = std::clamp(e.offset, 0, static_cast<int>(line.size()));
    char* text = e.buffer.data();
    if (kst_edit_line(text, &e.offset, key, fkey, false) == 0) return false;
    e.view_column = shown_column(w, text, e.offset);
    if (line != text) {
        try {
            line.assign(text);
        } catch (const std::bad_alloc&) {
            kst_fatal_error("cannot allocate memory in kst_editbox");
        }
    }
    kst_drop_string_cache(text);
    draw_line(w, e, e.current, true);
    e.goal_column = e.view_column;
    return true;
}

// A click on the text makes the clicked line current with the cursor on the clicked column.
void click_text(const editbox_windows& w, editor& e, int code, bool* buttons_changed) {
    const int cols = getmaxx(w.text);
    const int index = (code - TEXT_MOUSE_CODE) / cols + e.top;
    const int column = (code - TEXT_MOUSE_CODE) % cols;
    if (index >= e.count()) {
        beep();
        return;
    }
    const int before = e.current;
    e.current = index;
    e.offset = column_to_offset(e.line(index), column);
    e.view_column = shown_column(w, e.line(index), e.offset);
    e.goal_column = e.view_column;
    if (e.focus != TEXT_FOCUS) *buttons_changed = true;
    e.focus = TEXT_FOCUS;
    if (before != index) draw_line(w, e, before, false);
    draw_line(w, e, index, true);
}

// The lines go to the result a block at a time: appending measures the result each time, so
// one append per line would cost the square of a large file's size, and one text of the whole
// would hold it a third time.
void add_lines_to_result(std::vector<std::string>& lines) {
    constexpr std::size_t BLOCK = 1 << 20;
    const char* separator =
        kestro_vars.output_separator != nullptr ? kestro_vars.output_separator : "\n";
    std::string block;
    try {
        block.reserve(BLOCK);
        for (std::string& line : lines) {
            block += line;
            block += separator;
            std::string().swap(line);
            if (block.size() >= BLOCK) {
                kst_add_result(block.c_str());
                block.clear();
            }
        }
    } catch (const std::bad_alloc&) {
        kst_fatal_error("cannot allocate memory in kst_editbox");
    }
    kst_add_result(block.c_str());
    kst_add_last_key(1);
}

} // namespace

int kst_editbox(const char* title, std::vector<std::string>& lines, int* line_slots, int height,
                int width) {
    editor e(lines);
    e.line_slots = *line_slots;
    e.labels = kst_labels_ok_cancel();
    kst_trace_printf("# editbox args:\n");
    kst_trace_string("title", title);
    kst_trace_number("height", height);
    kst_trace_number("width", width);

    kestro_vars_t saved;
    kst_snapshot_vars(&saved);
    kestro_vars.separate_output = true;
    kst_note_output();
    // Lines are measured as they are drawn and forgotten after.
    const kst_scoped_value<bool> purge(kestro_state.purge_text_cache, true);

    int result = KST_UNKNOWN;
    {
        editbox_windows w;
        bool rebuild = true;
        bool buttons_changed = false;
        // The frames around one text row and one column.
        kst_room_needed room{.height = 7, .width = 7};
        while (result == KST_UNKNOWN) {
            if (rebuild) {
                int box_height = height;
                int box_width = width;
                size_box(e, title, &box_height, &box_width);
                // The lines wait, edited as they are, for a terminal the box fits on again.
                if (!room.allows(box_height, box_width)) {
                    kst_wait_for_room();
                    continue;
                }
                e.focus = kestro_vars.default_button >= 0 ? kst_default_button() : TEXT_FOCUS;
                lay_out(w, e, title, box_height, box_width);
                // A smaller window may leave the current line below the page.
                if (e.current - e.top >= w.page) e.top = e.current - w.page + 1;
                draw_page(w, e);
                draw_buttons(w, e);
                kst_trace_screen(w.box);
                rebuild = false;
            } else if (buttons_changed) {
                draw_buttons(w, e);
            }
            buttons_changed = false;
            const int before_focus = e.focus;

            int fkey = 0;
            int key = 0;
            do
                key = kst_getc_mouse(e.focus == TEXT_FOCUS ? w.text : w.box, &fkey);
            while (key == -1 && kestro_state.callback_list != nullptr);
            int code = KST_UNKNOWN;
            if (kst_result_key(key, fkey, &code)) {
                int button = 0;
                if (e.focus == TEXT_FOCUS || !kst_button_key(code, &button, &key, &fkey)) {
                    // With the text focused only Esc and a read error end the box.
                    if (e.focus != TEXT_FOCUS || code == KST_ESC || code == KST_ERROR) {
                        result = code;
                        break;
                    }
                } else {
                    e.focus = button;
                }
            }
            if (fkey != 0 && key >= KSTK_MOUSE_BASE) {
                const int region = key - KSTK_MOUSE_BASE;
                if (region >= TEXT_MOUSE_CODE) {
                    click_text(w, e, region, &buttons_changed);
                    continue;
                }
                if (region >= FIRST_CURSES_CODE) {
                    fkey = 1;
                    key = kst_translate_key(e.focus == TEXT_FOCUS ? w.text : w.box, region, &fkey);
                } else if (kst_ok_buttoncode(region) >= 0) {
                    result = kst_ok_buttoncode(region);
                    break;
                } else {
                    beep();
                    continue;
                }
            }

            if (e.focus == TEXT_FOCUS) {
                bool handled = true;
                switch (fkey != 0 ? key : 0) {
                case KSTK_PAGE_FIRST:
                    move_to(w, e, -1);
                    break;
                case KSTK_PAGE_LAST:
                    move_to(w, e, e.count());
                    break;
                case KSTK_PAGE_NEXT:
                    move_to(w, e, e.top + w.page);
                    break;
                case KSTK_PAGE_PREV:
                    move_to(w, e, e.current > e.top ? e.top : e.top - w.page);
                    break;
                case KSTK_GRID_UP:
                    move_to(w, e, e.current - 1);
                    break;
                case KSTK_GRID_DOWN:
                    move_to(w, e, e.current + 1);
                    break;
                case KSTK_DELETE_LEFT:
                    if (e.offset != 0)
                        handled = edit_current(w, e, key, fkey);
                    else if (e.current == 0)
                        beep();
                    else
                        join_line(w, e);
                    break;
                default:
                    handled = edit_current(w, e, key, fkey);
                    break;
                }
                if (handled) continue;
                if (fkey == 0) {
                    if (key > 0) beep();
                    continue;
                }
                if (key == KSTK_ENTER) {
                    split_line(w, e);
                    continue;
                }
            } else if (fkey == 0) {
                const int button = key > 0 ? kst_match_button_hotkey(key, e.labels) : -2;
                if (button >= 0) {
                    result = kst_ok_buttoncode(button);
                    break;
                }
                beep();
                continue;
            } else if (key == KSTK_ENTER) {
                result = kestro_vars.no_ok ? KST_OK : kst_ok_buttoncode(e.focus);
                break;
            }

            switch (key) {
            case KSTK_FIELD_NEXT:
            case KSTK_GRID_DOWN:
            case KSTK_GRID_RIGHT:
                // The cycle runs text, first button, ..., last button, text.
                e.focus = e.focus + 1 < kst_count_buttons(e.labels) ? e.focus + 1 : TEXT_FOCUS;
                break;
            case KSTK_FIELD_PREV:
            case KSTK_GRID_UP:
            case KSTK_GRID_LEFT:
                e.focus = e.focus == TEXT_FOCUS ? kst_count_buttons(e.labels) - 1 : e.focus - 1;
                break;
            case KSTK_TOGGLE:
                if (e.focus == TEXT_FOCUS)
                    beep();
                else
                    result = kst_ok_buttoncode(e.focus);
                break;
            case KSTK_LEAVE:
                if (e.focus != TEXT_FOCUS) result = kst_ok_buttoncode(e.focus);
                break;
            case KEY_RESIZE:
                kst_catch_resize(w.box);
                kst_forget_window(w.text);
                kst_prepare_redraw(w.box);
                w.box = nullptr;
                w.text = nullptr;
                rebuild = true;
                break;
            default:
                beep();
                break;
            }
            if (e.focus != before_focus) buttons_changed = true;
        }
    }
    if (result == KST_OK) add_lines_to_result(lines);
    kst_restore_snapshot(&saved);
    *line_slots = e.line_slots;
    return result;
}

int kestro_editbox(const char* title, const char* file, int height, int width) {
    std::vector<std::string> lines = load_lines(file);
    int line_slots = static_cast<int>(lines.capacity());
    return kst_editbox(title, lines, &line_slots, height, width);
}
