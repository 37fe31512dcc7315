// The file selector shows a directory list and a file list above a path field; the directory
// selector is the same box without the file list. The path field takes the editing keys and is
// the result itself. Typing moves the lists to the names closest to what was typed, Space
// completes the last part of the path, and a "/" typed or completed reads the directory it names.

#include "widgets/widgets.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/screen.h"

constexpr key_binding fselect_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_DOWN, KSTK_ITEM_NEXT),
    KST_CHAR_KEY(KST_CTRL('N'), KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_NEXT, KSTK_ITEM_NEXT),
    KST_CHAR_KEY(KST_CTRL('P'), KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_UP, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(fselect_bindings));

constexpr key_binding fselect2_bindings[] = {
    KST_EDIT_KEYS,
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_DOWN, KSTK_ITEM_NEXT),
    KST_CHAR_KEY(KST_CTRL('N'), KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_NEXT, KSTK_ITEM_NEXT),
    KST_CHAR_KEY(KST_CTRL('P'), KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_UP, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(fselect2_bindings));

namespace {

// Focus values besides the button indices.
constexpr int ENTRY_FOCUS = -1;
constexpr int FILE_FOCUS = -2;
constexpr int DIRECTORY_FOCUS = -3;

// The selector's regions in the shared code space. All three decode as list rows: a click on row
// r of the directory list is row r, on row r of the file list row FILE_ROWS + r, and on the
// entry row ENTRY_ROWS or more (no list is that tall).
constexpr int FILE_ROWS = 10000;
constexpr int ENTRY_ROWS = 20000;
constexpr int DIRECTORY_MOUSE_CODE = KST_REGION_LIST;
constexpr int FILE_MOUSE_CODE = KST_REGION_LIST + FILE_ROWS;
constexpr int ENTRY_MOUSE_CODE = KST_REGION_LIST + ENTRY_ROWS;
// The border rows above and below each list page it. The file list's take the scroll arrows'
// codes over, so that a click anywhere on its border row pages it; the directory list's have
// codes of their own in the scroll arrows' range.
constexpr int DIRECTORY_PAGE_UP = 370;
constexpr int DIRECTORY_PAGE_DOWN = 367;
constexpr int FILE_PAGE_UP = KST_REGION_SCROLL_UP;
constexpr int FILE_PAGE_DOWN = KST_REGION_SCROLL_DOWN;
static_assert(DIRECTORY_PAGE_DOWN > KST_REGION_LAST_BUTTON && DIRECTORY_PAGE_UP < KST_REGION_LIST);

constexpr const char* DIRECTORIES_LABEL = "Directories";
constexpr const char* FILES_LABEL = "Files";

// The longest path the lists lead to, with room for a "/" after a directory's name.
constexpr std::size_t PATH_LIMIT = 2047;

struct directory_closer {
    void operator()(DIR* dir) const { closedir(dir); }
};

std::size_t common_start(const char* a, const char* b) {
    std::size_t n = 0;
    while (a[n] != '\0' && a[n] == b[n])
        ++n;
    return n;
}

// The names share their first bytes, but a completion must stop between two characters.
std::size_t whole_characters(const char* text, std::size_t length) {
    // The name is measured once, so its measurement is not kept.
    const kst_scoped_value<bool> purge(kestro_state.purge_text_cache, true);
    const std::size_t text_length = strlen(text);
    const int* starts = kst_char_indices(text);
    std::size_t whole = 0;
    for (int i = 0;; ++i) {
        const std::size_t start = static_cast<std::size_t>(starts[i]);
        if (start > length) break;
        whole = start;
        if (start >= text_length) break;
    }
    kst_drop_string_cache(text);
    return whole;
}

int closest_name(const fselect_list& list, const char* text) {
    int best = 0;
    std::size_t best_length = 0;
    int best_distance = INT_MAX;
    for (int i = 0; i < list.count; ++i) {
        const char* name = list.name(i);
        const std::size_t n = common_start(name, text);
        const int distance =
            std::abs(static_cast<unsigned char>(name[n]) - static_cast<unsigned char>(text[n]));
        if (n > best_length || (n == best_length && distance < best_distance)) {
            best = i;
            best_length = n;
            best_distance = distance;
        }
    }
    return best;
}

void keep_visible(fselect_list* list, int rows) {
    if (list->current < list->top)
        list->top = list->current;
    else if (list->current >= list->top + rows)
        list->top = list->current - rows + 1;
}

void sort_names(fselect_list* list) {
    if (list->count < 2) return;
    const char* names = list->names.data();
    std::sort(list->starts.begin(), list->starts.end(),
              [names](std::size_t a, std::size_t b) { return strcmp(names + a, names + b) < 0; });
}

} // namespace

void add_to_list(fselect_list* list, const char* name) {
    try {
        list->starts.push_back(list->names.size());
        list->names.append(name, strlen(name) + 1);
    } catch (const std::bad_alloc&) {
        kst_fatal_error("cannot allocate memory in add_to_list");
    } catch (const std::length_error&) {
        kst_fatal_error("cannot allocate memory in add_to_list");
    }
    ++list->count;
}

void fselect_clear(fselect_list* list) {
    // The storage goes too: a large directory left for a small one keeps nothing behind.
    std::string().swap(list->names);
    std::vector<std::size_t>().swap(list->starts);
    list->count = 0;
    list->top = 0;
    list->current = 0;
}

const char* fselect_last_part(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

std::string fselect_directory(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? std::string(path, static_cast<std::size_t>(slash - path) + 1) : "./";
}

void fselect_read_directory(const char* path, fselect_list* directories, fselect_list* files) {
    fselect_clear(directories);
    if (files != nullptr) fselect_clear(files);
    const std::string directory = fselect_directory(path);
    kst_trace_printf("opendir '%s'\n", directory.c_str());
    std::unique_ptr<DIR, directory_closer> dir(opendir(directory.c_str()));
    if (dir == nullptr) return;
    // Looked up from the open directory: the same entries as directory + name, without walking
    // the directory's path again for every one of them.
    const int fd = dirfd(dir.get());
    // Where every entry could be looked up, an entry that says what it is (anything but a link)
    // needs no lookup: a large directory then costs little more than reading it.
    const bool searchable = faccessat(fd, ".", X_OK, AT_EACCESS) == 0;
    while (const dirent* entry = readdir(dir.get())) {
        const char* name = entry->d_name;
        const std::size_t length = strlen(name);
        if (length == 0 || directory.size() + length + 2 > PATH_LIMIT) continue;
        bool is_directory = entry->d_type == DT_DIR;
        if (!searchable || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            if (fstatat(fd, name, &info, 0) != 0) continue;
            is_directory = S_ISDIR(info.st_mode);
        }
        if (is_directory)
            add_to_list(directories, name);
        else if (files != nullptr)
            add_to_list(files, name);
    }
    sort_names(directories);
    if (files != nullptr) sort_names(files);
}

bool fselect_match(fselect_list* list, const char* text, int rows) {
    const int before = list->current;
    if (*text == '\0')
        list->current = 0;
    else if (list->count > 0)
        list->current = closest_name(*list, text);
    if (list->current == before) return false;
    keep_visible(list, rows);
    return true;
}

bool fselect_directory_changed(const char* entry, const char* remembered, bool no_directories) {
    if (*remembered == '\0') return *entry == '\0' ? no_directories : strchr(entry, '/') != nullptr;
    const std::size_t n = common_start(entry, remembered);
    return strchr(entry + n, '/') != nullptr || strchr(remembered + n, '/') != nullptr;
}

bool fselect_completion(const fselect_list& directories, const fselect_list& files,
                        const char* typed, std::string* replacement) {
    const std::size_t typed_length = strlen(typed);
    const char* first = nullptr;
    bool first_is_selected = false;
    std::size_t shared = 0;
    int found = 0;
    auto consider = [&](const char* name, bool selected) {
        if (strncmp(name, typed, typed_length) != 0) return;
        if (found++ == 0) {
            first = name;
            first_is_selected = selected;
            shared = strlen(name);
        } else {
            shared = std::min(shared, common_start(first, name));
        }
    };
    for (int i = 2; i < directories.count; ++i)
        consider(directories.name(i), i == directories.current);
    for (int i = 0; i < files.count; ++i)
        consider(files.name(i), false);
    if (found == 0) return false;
    if (found == 1) {
        replacement->assign(first);
        if (first_is_selected) replacement->push_back('/');
        return !replacement->empty();
    }
    shared = whole_characters(first, shared);
    replacement->assign(first, shared);
    return shared > 0;
}

namespace {

// The box, its path field and its two lists; the windows go on every way out of the run
// function. The field's bindings are forgotten on their own, since --keep-window leaves the box
// standing.
struct selector {
    WINDOW* box = nullptr;
    WINDOW* entry = nullptr;
    int height = 0;
    int width = 0;
    int list_rows = 0;
    int list_width = 0;
    bool with_files = true;
    fselect_list directories;
    fselect_list files;

    selector() = default;
    selector(const selector&) = delete;
    selector& operator=(const selector&) = delete;
    ~selector() {
        if (entry != nullptr) kst_forget_window(entry);
        if (box != nullptr) kst_delete_window(box);
        kst_mouse_clear();
    }
};

void draw_entry(const selector& s, const char* text, int cursor) {
    kst_draw_field(s.entry, text, cursor, kst_attr(inputbox_color), 0, 0, s.width - 6, false, true);
}

// Makes a list's window at box column `column`, with its heading, frame and mouse region.
bool open_list(selector& s, fselect_list* list, int column, const char* label, int code) {
    list->parent = s.box;
    list->mouse_code = code;
    list->window = kst_create_derived_window(s.box, s.list_rows, s.list_width, 3, column);
    if (list->window == nullptr) return false;
    wattrset(s.box, kst_attr(kestro_color));
    wmove(s.box, 1, column - 1);
    kst_write_literal(s.box, label, s.width - column);
    kst_mouse_mkgrid(3, column, s.list_rows, s.list_width, code, s.list_rows, 1, 1);
    return true;
}

// The narrowest box sizing gives: both list labels and the buttons.
int narrowest_box(const char** labels) {
    int min_width =
        2 * std::max(kst_text_columns(DIRECTORIES_LABEL), kst_text_columns(FILES_LABEL)) + 8;
    kst_widen_for_buttons(labels, &min_width);
    return min_width;
}

// The box's size for the requested one on the screen as it is now.
void size_selector(const char* title, const char** labels, int* height, int* width) {
    const int extra_rows = *height != 0 ? 10 : 14;
    if (*height > 0) *height += 10;
    kst_auto_size(title, "", height, width, extra_rows, narrowest_box(labels));
}

// Creates and draws the box at the size size_selector gave; false when a part of it cannot be
// made.
bool lay_out(selector& s, const char* title, int height, int width, const char** labels) {
    s.box = kst_open_widget_box(height, width, "fselect", fselect_bindings, labels);
    s.height = height;
    s.width = width;
    const chtype box_attr = kst_attr(kestro_color);
    kst_draw_button_separator(s.box, kst_attr(border_color), kst_attr(border2_color), box_attr);
    kst_draw_box_title(s.box, title);
    wattrset(s.box, box_attr);

    s.entry = kst_create_derived_window(s.box, 1, width - 6, height - 5, 3);
    if (s.entry == nullptr) return false;
    kst_draw_box(s.box, height - 6, 2, 3, width - 4, kst_attr(menubox_border_color),
                 kst_attr(menubox_border2_color));
    kst_mouse_mkregion(height - 6, 2, 3, width - 4, ENTRY_MOUSE_CODE);
    kst_register_window(s.entry, "fselect2", fselect2_bindings);

    s.list_rows = height - 10;
    s.list_width = s.with_files ? (width - 8) / 2 : width - 6;
    if (!open_list(s, &s.directories, 3, DIRECTORIES_LABEL, DIRECTORY_MOUSE_CODE)) return false;
    return !s.with_files || open_list(s, &s.files, s.list_width + 5, FILES_LABEL, FILE_MOUSE_CODE);
}

int list_column(const selector& s, const fselect_list& list) {
    return getbegx(list.window) - getbegx(s.box);
}

// Draws only the rows on show, however long the list.
void show_list(const selector& s, const fselect_list& list) {
    WINDOW* win = list.window;
    if (win == nullptr) return;
    // The frame (and the blank list inside it) comes first: the indicators leave the percentage
    // of a scrolled list standing when the list no longer needs one.
    const int left = list_column(s, list);
    kst_draw_box(s.box, 2, left - 1, s.list_rows + 2, s.list_width + 2,
                 kst_attr(menubox_border_color), kst_attr(menubox_border2_color));
    kst_fill_area(win, s.list_rows, s.list_width, kst_attr(item_color));
    const int last = std::min(list.count, list.top + s.list_rows);
    for (int i = list.top; i < last; ++i) {
        wattrset(win, kst_attr(i == list.current ? item_selected_color : item_color));
        wmove(win, i - list.top, 0);
        kst_write_literal(win, list.name(i), s.list_width);
    }
    wmove(win, list.current - list.top, 0);
    wnoutrefresh(win);
    kst_draw_scroll_indicators(s.box, list.top, list.top, list.top + s.list_rows, list.count,
                               left + 1, left + s.list_width, 2, s.list_rows + 3,
                               kst_attr(menubox_border2_color), kst_attr(menubox_border_color));
}

void move_in_list(const selector& s, fselect_list* list, int by) {
    if (list->count == 0) return;
    const long long target = static_cast<long long>(list->current) + by;
    list->current = static_cast<int>(std::clamp<long long>(target, 0, list->count - 1));
    keep_visible(list, s.list_rows);
    show_list(s, *list);
}

void page_list(const selector& s, fselect_list* list, int direction) {
    if (list->count == 0)
        beep();
    else
        move_in_list(s, list, direction * s.list_rows);
}

// Lists the directory the entry names, with the names closest to its last part at the top.
void read_lists(selector& s, const char* text) {
    fselect_read_directory(text, &s.directories, s.with_files ? &s.files : nullptr);
    const char* typed = fselect_last_part(text);
    if (!fselect_match(&s.directories, typed, s.list_rows))
        fselect_match(&s.files, typed, s.list_rows);
    s.directories.top = s.directories.current;
    s.files.top = s.files.current;
    show_list(s, s.directories);
    show_list(s, s.files);
}

// The file list follows the typing only while the directory list does not.
void match_lists(selector& s, const char* text) {
    const char* typed = fselect_last_part(text);
    const bool moved = fselect_match(&s.directories, typed, s.list_rows);
    show_list(s, s.directories);
    if (moved) return;
    fselect_match(&s.files, typed, s.list_rows);
    show_list(s, s.files);
}

fselect_list* focused_list(selector& s, int focus) {
    fselect_list* list = focus == DIRECTORY_FOCUS ? &s.directories
                         : focus == FILE_FOCUS    ? &s.files
                                                  : nullptr;
    return list != nullptr && list->window != nullptr ? list : nullptr;
}

// The focus goes round the directory list, the file list, the entry and the buttons; a list
// without names is passed over.
int next_focus(selector& s, int focus, const char** labels, int step) {
    const int positions = kst_count_buttons(labels) + 3;
    int index = focus - DIRECTORY_FOCUS;
    for (;;) {
        index = (index + step + positions) % positions;
        const int candidate = index + DIRECTORY_FOCUS;
        const fselect_list* list = focused_list(s, candidate);
        if (candidate >= ENTRY_FOCUS || (list != nullptr && list->count > 0)) return candidate;
    }
}

// The page regions go over the list borders just before each key is read: drawing the scroll
// arrows moves the arrows' own regions back onto them.
void make_page_regions(const selector& s) {
    if (s.directories.window != nullptr) {
        const int left = list_column(s, s.directories);
        kst_mouse_mkregion(2, left, 1, s.list_width, DIRECTORY_PAGE_UP);
        kst_mouse_mkregion(s.list_rows + 3, left, 1, s.list_width, DIRECTORY_PAGE_DOWN);
    }
    if (s.files.window != nullptr) {
        const int left = list_column(s, s.files);
        kst_mouse_mkregion(2, left, 1, s.list_width, FILE_PAGE_UP);
        kst_mouse_mkregion(s.list_rows + 3, left, 1, s.list_width, FILE_PAGE_DOWN);
    }
}

void place_cursor(selector& s, int focus, const char* text, int cursor) {
    if (focus == ENTRY_FOCUS) {
        draw_entry(s, text, cursor);
        return;
    }
    if (const fselect_list* list = focused_list(s, focus))
        wmove(s.box, 3 + list->current - list->top, list_column(s, *list));
}

// Writes part after the last "/" of the entry, which is the result buffer and may move as it
// grows; false, with the text as it was, when the path would pass the input limit.
bool replace_last_part(char** text, int* cursor, const std::string& part) {
    const std::size_t keep = static_cast<std::size_t>(fselect_last_part(*text) - *text);
    if (keep + part.size() > static_cast<std::size_t>(kst_input_limit(-1))) return false;
    (*text)[keep] = '\0';
    kst_add_result(part.c_str());
    *text = kst_room_for_one_more_character();
    *cursor = static_cast<int>(keep + part.size());
    return true;
}

// Space: the selected name of a focused list, else the completion of what was typed.
bool complete(selector& s, char** text, int* cursor, int focus) {
    std::string part;
    if (const fselect_list* list = focused_list(s, focus)) {
        if (list->count == 0) return false;
        part = list->name(list->current);
    } else if (!fselect_completion(s.directories, s.files, fselect_last_part(*text), &part)) {
        return false;
    }
    return replace_last_part(text, cursor, part);
}

// A click; returns the code that ends the box, or KST_UNKNOWN.
int click(selector& s, int key, int* focus) {
    auto pick = [&](fselect_list* list, int row, int list_focus) {
        if (list->window == nullptr || list->top + row >= list->count) {
            beep();
            return;
        }
        list->current = list->top + row;
        show_list(s, *list);
        *focus = list_focus;
    };
    auto page = [&](fselect_list* list, int direction, int list_focus) {
        if (list->window == nullptr) return;
        *focus = list_focus;
        page_list(s, list, direction);
    };
    const kst_click c = kst_decode_click(key);
    switch (c.kind) {
    case kst_click_kind::row:
        if (c.value >= ENTRY_ROWS)
            *focus = ENTRY_FOCUS;
        else if (c.value >= FILE_ROWS)
            pick(&s.files, c.value - FILE_ROWS, FILE_FOCUS);
        else
            pick(&s.directories, c.value, DIRECTORY_FOCUS);
        break;
    case kst_click_kind::scroll:
        if (c.value == DIRECTORY_PAGE_DOWN || c.value == DIRECTORY_PAGE_UP)
            page(&s.directories, c.value == DIRECTORY_PAGE_DOWN ? 1 : -1, DIRECTORY_FOCUS);
        else if (c.value == FILE_PAGE_DOWN || c.value == FILE_PAGE_UP)
            page(&s.files, c.value == FILE_PAGE_DOWN ? 1 : -1, FILE_FOCUS);
        break;
    case kst_click_kind::button:
        if (kst_ok_buttoncode(c.value) >= 0) return kst_ok_buttoncode(c.value);
        break;
    case kst_click_kind::none:
        break;
    }
    return KST_UNKNOWN;
}

int run_selector(const char* title, const char* path, int height, int width, bool with_files) {
    const char** labels = kst_labels_ok_cancel();
    int focus = ENTRY_FOCUS;
    // The first pass reads no key: the editor is only asked to draw the entry.
    bool first_pass = true;
    if (kestro_vars.default_button >= 0) {
        focus = kst_default_button();
        first_pass = false;
    }
    kst_trace_printf("# %s args:\n", with_files ? "fselect" : "dselect");
    kst_trace_string("title", title);
    kst_trace_string("path", path);
    kst_trace_number("height", height);
    kst_trace_number("width", width);
    kst_note_output();

    // The entry is the result buffer itself, edited in place; it grows with the text.
    kst_set_result(path);
    char* text = kst_room_for_one_more_character();
    int cursor = static_cast<int>(strlen(text));
    // The entry text when the lists were last read: an edit that leaves its directory part
    // alone only moves the selections.
    std::string remembered;

    int result = KST_UNKNOWN;
    {
        selector s;
        s.with_files = with_files;
        bool rebuild = true;
        // A list row, and the narrowest box sizing gives.
        kst_room_needed room{.height = 11, .width = narrowest_box(labels)};
        while (result == KST_UNKNOWN) {
            if (rebuild) {
                int box_height = height;
                int box_width = width;
                size_selector(title, labels, &box_height, &box_width);
                // The typed path and the focus wait for a terminal the box fits on again.
                if (!room.allows(box_height, box_width)) {
                    kst_wait_for_room();
                    continue;
                }
                if (!lay_out(s, title, box_height, box_width, labels)) {
                    result = KST_ERROR;
                    break;
                }
                // The entry shows its path even while a button has the focus.
                draw_entry(s, text, cursor);
                rebuild = false;
            }
            if (fselect_directory_changed(text, remembered.c_str(), s.directories.count == 0)) {
                remembered = text;
                read_lists(s, text);
            } else if (focus == DIRECTORY_FOCUS || focus == FILE_FOCUS) {
                // Moving in a list must not be undone by matching the entry again.
                show_list(s, s.directories);
            } else {
                match_lists(s, text);
            }
            kst_draw_buttons(s.box, s.height - 2, 0, labels, focus, false, s.width);

            int key = 0;
            int fkey = 0;
            const bool redraw = first_pass;
            if (!first_pass) {
                make_page_regions(s);
                place_cursor(s, focus, text, cursor);
                // Beside background tasks the reader wakes with no key whenever their inputs
                // are idle; only a key decides anything.
                do
                    key = kst_getc_mouse(focus == ENTRY_FOCUS ? s.entry : s.box, &fkey);
                while (key == -1 && kestro_state.callback_list != nullptr);
                int code = KST_UNKNOWN;
                if (kst_result_key(key, fkey, &code)) {
                    int button = 0;
                    if (!kst_button_key(code, &button, &key, &fkey)) {
                        result = code;
                        break;
                    }
                    focus = button;
                }
            }
            first_pass = false;

            switch (fkey != 0 ? key : 0) {
            case KSTK_TOGGLE:
            case KSTK_SELECT:
                if (complete(s, &text, &cursor, focus)) {
                    draw_entry(s, text, cursor);
                    focus = ENTRY_FOCUS;
                } else {
                    beep();
                }
                continue;
            case KSTK_PAGE_NEXT:
            case KSTK_PAGE_PREV:
                if (fselect_list* list = focused_list(s, focus))
                    page_list(s, list, key == KSTK_PAGE_NEXT ? 1 : -1);
                else
                    beep();
                continue;
            case KSTK_ITEM_NEXT:
            case KSTK_ITEM_PREV: {
                const int step = key == KSTK_ITEM_NEXT ? 1 : -1;
                fselect_list* list = focused_list(s, focus);
                if (list != nullptr && list->count > 0)
                    move_in_list(s, list, step);
                else
                    focus = next_focus(s, focus, labels, step);
                continue;
            }
            case KSTK_FIELD_NEXT:
                focus = next_focus(s, focus, labels, 1);
                continue;
            case KSTK_FIELD_PREV:
                focus = next_focus(s, focus, labels, -1);
                continue;
            case KSTK_ENTER:
                result = focus >= 1 && !kestro_vars.no_ok ? kst_ok_buttoncode(focus) : KST_OK;
                continue;
            case KSTK_LEAVE:
                if (focus >= 0) {
                    result = kst_ok_buttoncode(focus);
                    continue;
                }
                break;
            case KEY_RESIZE:
                kst_catch_resize(s.box);
                // The lists are read again for the new layout.
                remembered.clear();
                fselect_clear(&s.directories);
                fselect_clear(&s.files);
                kst_forget_window(s.entry);
                kst_prepare_redraw(s.box);
                s.box = nullptr;
                s.entry = nullptr;
                s.directories.window = nullptr;
                s.files.window = nullptr;
                rebuild = true;
                continue;
            default:
                if (fkey != 0 && key >= KSTK_MOUSE_BASE) {
                    result = click(s, key, &focus);
                    continue;
                }
                break;
            }

            if (focus >= 0) {
                // On a button a letter is a hot key or nothing.
                const int button = fkey == 0 && key > 0 ? kst_match_button_hotkey(key, labels) : -2;
                if (button >= 0) result = kst_ok_buttoncode(button);
            } else {
                text = kst_room_for_one_more_character();
                if (kst_edit_line(text, &cursor, key, fkey, redraw) != 0) {
                    draw_entry(s, text, cursor);
                    focus = ENTRY_FOCUS;
                }
            }
        }

        if (kestro_vars.last_key) {
            if (kst_result_started()) kst_add_item_separator();
            kst_add_last_key(-1);
        }
    }
    return result;
}

} // namespace

int kestro_fselect(const char* title, const char* path, int height, int width) {
    return run_selector(title, path, height, width, true);
}

int kestro_dselect(const char* title, const char* path, int height, int width) {
    return run_selector(title, path, height, width, false);
}
