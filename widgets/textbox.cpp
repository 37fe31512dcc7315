// The text viewer pages through a file in both directions and searches it; the search string is
// typed into a small box of its own. The file is read in blocks and walked backwards by seeking
// and reading again, so that a file of any size is shown with the same small amount of memory.

#include "widgets/widgets.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/screen.h"
#include "widgets/textbox_find.h"

constexpr key_binding textbox_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_CHAR_KEY('J', KSTK_GRID_DOWN),
    KST_CHAR_KEY('j', KSTK_GRID_DOWN),
    KST_FUNC_KEY(KEY_DOWN, KSTK_GRID_DOWN),
    KST_CHAR_KEY('H', KSTK_GRID_LEFT),
    KST_CHAR_KEY('h', KSTK_GRID_LEFT),
    KST_FUNC_KEY(KEY_LEFT, KSTK_GRID_LEFT),
    KST_CHAR_KEY('L', KSTK_GRID_RIGHT),
    KST_CHAR_KEY('l', KSTK_GRID_RIGHT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_GRID_RIGHT),
    KST_CHAR_KEY('K', KSTK_GRID_UP),
    KST_CHAR_KEY('k', KSTK_GRID_UP),
    KST_FUNC_KEY(KEY_UP, KSTK_GRID_UP),
    KST_CHAR_KEY('g', KSTK_PAGE_FIRST),
    KST_FUNC_KEY(KEY_HOME, KSTK_PAGE_FIRST),
    KST_CHAR_KEY('G', KSTK_PAGE_LAST),
    KST_FUNC_KEY(KEY_END, KSTK_PAGE_LAST),
    KST_FUNC_KEY(KEY_LL, KSTK_PAGE_LAST),
    KST_CHAR_KEY(' ', KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_CHAR_KEY('B', KSTK_PAGE_PREV),
    KST_CHAR_KEY('b', KSTK_PAGE_PREV),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_CHAR_KEY('0', KSTK_BEGIN),
    KST_FUNC_KEY(KEY_BEG, KSTK_BEGIN),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(textbox_bindings));

constexpr key_binding searchbox_bindings[] = {
    KST_EDIT_KEYS,
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(searchbox_bindings));

namespace {

constexpr long BLOCK_SIZE = 10240;
// Stepping back re-reads a block that reaches this far past the old block's start, so that
// reading on forwards right after moving back finds its text already in the buffer.
constexpr long BACK_STEP = BLOCK_SIZE / 2;
// Characters kept of one line; the rest of a longer line is skipped.
constexpr int LINE_LIMIT = 2048;
constexpr int MAX_LEFT_COLUMN = 2048;
// Without --tab-correct a tab counts up to the next multiple of this many columns of its line
// when the characters to show are chosen.
constexpr int SHOWN_TAB_STOP = 8;
constexpr int MIN_WIDTH = 12;

void set_position(int fd, off_t where) {
    const off_t got = lseek(fd, where, SEEK_SET);
    if (got == static_cast<off_t>(-1))
        kst_fatal_error("Cannot set file position to %ld", static_cast<long>(where));
    if (got != where)
        kst_fatal_error("Cannot set file position to %ld (actual %ld)\n", static_cast<long>(where),
                        static_cast<long>(got));
}

off_t file_position(int fd) {
    const off_t where = lseek(fd, 0, SEEK_CUR);
    if (where == static_cast<off_t>(-1)) kst_fatal_error("Cannot get file position");
    return where;
}

// Up to one block from the file position; a block is only short at the end of the file.
long read_block(int fd, char* into) {
    return kst_read_fully(fd, into, BLOCK_SIZE);
}

// The file and the one block of it in memory, with the line last read from it.
//
// Tabs are expanded while a line is copied out of the block rather than in the block itself: the
// block then keeps the file's own bytes (its offsets are file offsets, wherever the tabs are), it
// never grows, and a tab stop counts from the start of its line even where the line began in the
// previous block. However large --tab-len is, a line holds at most LINE_LIMIT characters.
struct text_view {
    int fd = -1;
    off_t file_size = 0;
    off_t block_start = 0; // file offset of buffer[0]
    long bytes_read = 0;   // bytes in the buffer
    long read_pos = 0;     // next byte to read in the buffer
    std::vector<char> buffer;
    std::array<char, LINE_LIMIT + 1> line{};
    int line_length = 0;
    int left_column = 0;
    bool at_top = true;  // the page shown starts at the beginning of the file
    bool at_end = false; // the last line read ended at the end of the file
    bool tab_correct = false;
    long long tab_len = KST_DEFAULT_TAB_LEN;
    timespec seen_change{};    // the file's modification time when its size was last taken
    bool moved_to_end = false; // a re-read found the file shorter and went on from its end

    explicit text_view(const char* path);
    ~text_view() {
        if (fd >= 0) close(fd);
    }
    text_view(const text_view&) = delete;
    text_view& operator=(const text_view&) = delete;

    void load_block_at(off_t start);
    bool load_next_block();
    bool load_previous_block();
    void read_text_line();
    void back_lines(int n);
    void go_to_first_block();
    void go_to_last_block();
    void go_to_line(off_t line);
    bool follow_changes();
    bool line_contains(const char* pattern) const {
        return std::string_view(line.data(), static_cast<size_t>(line_length)).find(pattern) !=
               std::string_view::npos;
    }

  private:
    void append_to_line(const char* from, long length);
    bool take_size();
    void restart_at_end();
};

text_view::text_view(const char* path) {
    try {
        buffer.assign(static_cast<size_t>(BLOCK_SIZE) + 1, '\0');
    } catch (const std::bad_alloc&) {
        kst_fatal_error("cannot allocate memory in xalloc");
    }
    tab_correct = kestro_vars.tab_correct;
    if (kestro_state.tab_len > 0) tab_len = kestro_state.tab_len;
    // A named pipe cannot be seeked, and fails below like any pipe.
    fd = kst_open_no_wait(path, true);
    if (fd < 0) kst_fatal_error("Can't open input file %s", path);
    file_size = lseek(fd, 0, SEEK_END);
    if (file_size == static_cast<off_t>(-1)) kst_fatal_error("Cannot seek to end of file");
    take_size();
    load_block_at(0);
}

// Takes the file's size and modification time; true when either differs from before.
bool text_view::take_size() {
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    const bool changed = st.st_size != file_size || st.st_mtim.tv_sec != seen_change.tv_sec ||
                         st.st_mtim.tv_nsec != seen_change.tv_nsec;
    file_size = st.st_size;
    seen_change = st.st_mtim;
    return changed;
}

// The text the reader stood in is gone: it goes on from the end of what the file now holds.
void text_view::restart_at_end() {
    take_size();
    load_block_at(std::max<off_t>(file_size - BLOCK_SIZE, 0));
    read_pos = bytes_read;
    at_end = true;
    moved_to_end = true;
}

// A log being written or a file saved from an editor changes under the viewer. The block in
// memory is read again where it stands, so that the page shows the file as it now is; true when
// the file has changed.
bool text_view::follow_changes() {
    if (!take_size()) return false;
    if (block_start + read_pos > file_size) {
        restart_at_end();
        moved_to_end = false;
        return true;
    }
    const long pos = read_pos;
    load_block_at(block_start);
    read_pos = std::min(pos, bytes_read);
    if (at_end && block_start + read_pos < file_size) at_end = false;
    return true;
}

void text_view::load_block_at(off_t start) {
    set_position(fd, start);
    block_start = start;
    bytes_read = read_block(fd, buffer.data());
    buffer[static_cast<size_t>(bytes_read)] = '\0';
}

// False at the end of the file; also when the file has shrunk since it was opened, so that a
// shorter file cannot keep the reader waiting for bytes that never come.
bool text_view::load_next_block() {
    const off_t next = block_start + bytes_read;
    if (next >= file_size) return false;
    const long got = read_block(fd, buffer.data());
    if (got == 0) return false;
    block_start = next;
    bytes_read = got;
    buffer[static_cast<size_t>(got)] = '\0';
    read_pos = 0;
    return true;
}

// Loads the block before the buffer's start, which then lies inside the new block at read_pos.
// False (with at_top set) when the buffer already starts the file.
bool text_view::load_previous_block() {
    const off_t p = file_position(fd);
    if (p <= bytes_read) {
        at_top = true;
        read_pos = 0;
        return false;
    }
    const off_t old_start = p - bytes_read;
    off_t new_start = 0;
    if (old_start > BACK_STEP - 1) {
        const off_t step = -(static_cast<off_t>(bytes_read) + BACK_STEP);
        new_start = lseek(fd, step, SEEK_CUR);
        kst_trace_printf("# Lseek returned %ld, expected %ld\n", static_cast<long>(new_start),
                         static_cast<long>(step));
        if (new_start == static_cast<off_t>(-1))
            kst_fatal_error("Cannot set file position to %ld", static_cast<long>(p + step));
        if (new_start != p + step)
            kst_fatal_error("Cannot set file position to %ld (actual %ld)\n",
                            static_cast<long>(p + step), static_cast<long>(new_start));
    } else {
        set_position(fd, 0);
    }
    block_start = new_start;
    bytes_read = read_block(fd, buffer.data());
    buffer[static_cast<size_t>(bytes_read)] = '\0';
    const off_t wanted = old_start - new_start;
    read_pos = static_cast<long>(std::min<off_t>(wanted, bytes_read));
    // Short of the old block's start: the file has shrunk since that block was read.
    if (read_pos < wanted) restart_at_end();
    if (read_pos == 0) {
        at_top = true;
        return false;
    }
    return true;
}

void text_view::append_to_line(const char* from, long length) {
    if (!tab_correct) {
        const long room = LINE_LIMIT - line_length;
        const long taken = std::min(length, room);
        if (taken > 0) {
            memcpy(line.data() + line_length, from, static_cast<size_t>(taken));
            line_length += static_cast<int>(taken);
        }
        return;
    }
    for (long i = 0; i < length && line_length < LINE_LIMIT; ++i) {
        if (from[i] != '\t') {
            line[static_cast<size_t>(line_length++)] = from[i];
            continue;
        }
        const long long stop = (line_length / tab_len + 1) * tab_len;
        const int end = static_cast<int>(std::min<long long>(stop, LINE_LIMIT));
        while (line_length < end)
            line[static_cast<size_t>(line_length++)] = ' ';
    }
}

void text_view::read_text_line() {
    at_end = false;
    line_length = 0;
    for (;;) {
        if (read_pos >= bytes_read) {
            // An unterminated last line leaves read_pos at the end of the buffer.
            if (!load_next_block()) {
                at_end = true;
                break;
            }
            continue;
        }
        const char* from = buffer.data() + read_pos;
        const long available = bytes_read - read_pos;
        const auto* newline =
            static_cast<const char*>(memchr(from, '\n', static_cast<size_t>(available)));
        const long length = newline != nullptr ? newline - from : available;
        append_to_line(from, length);
        read_pos += length;
        if (newline != nullptr) {
            ++read_pos;
            break;
        }
    }
    line[static_cast<size_t>(line_length)] = '\0';
}

// Moves back to the start of the n-th line before the read position; the line just read counts
// as the first. Hitting the file's start stops there with at_top set.
//
// A file rewritten since its lines were read may hold no newline where the line just read ended;
// the scan then starts where the reader stands. A file that has shrunk past the reader makes it
// go on from the file's new end, counting the n lines from there.
void text_view::back_lines(int n) {
    at_top = false;
    moved_to_end = false;
    bool stepped = false;
    if (!at_end) {
        if (read_pos == 0 && !load_previous_block()) return;
        if (!moved_to_end && read_pos > 0 && buffer[static_cast<size_t>(read_pos - 1)] == '\n') {
            --read_pos;
            stepped = true;
        }
    }
    if (n <= 0) {
        if (stepped) ++read_pos;
        return;
    }
    long i = read_pos;
    for (int k = 0; k < n;) {
        const void* hit = i > 0 ? memrchr(buffer.data(), '\n', static_cast<size_t>(i)) : nullptr;
        if (hit != nullptr) {
            i = static_cast<const char*>(hit) - buffer.data();
            ++k;
            continue;
        }
        read_pos = 0;
        moved_to_end = false;
        if (!load_previous_block()) return;
        if (moved_to_end) k = 0;
        i = read_pos;
    }
    read_pos = i + 1;
}

void text_view::go_to_first_block() {
    if (block_start != 0) load_block_at(0);
    read_pos = 0;
}

void text_view::go_to_last_block() {
    if (block_start + bytes_read < file_size) {
        const off_t start = std::max<off_t>(file_size - BLOCK_SIZE, 0);
        if (lseek(fd, start, SEEK_SET) != start) kst_fatal_error("Cannot seek to end of file");
        block_start = start;
        bytes_read = read_block(fd, buffer.data());
        buffer[static_cast<size_t>(bytes_read)] = '\0';
    }
    read_pos = bytes_read;
}

// Stands at the line starting at `line`, with the text before it in the buffer as moving back
// would have left it.
void text_view::go_to_line(off_t line) {
    load_block_at(std::max<off_t>(line - BACK_STEP, 0));
    read_pos = static_cast<long>(std::min<off_t>(line - block_start, bytes_read));
}

// Where the reader stood, so that a search that finds nothing can put it back.
struct view_mark {
    off_t block_start;
    long read_pos;
    bool at_top;
    bool at_end;
};

view_mark mark_of(const text_view& v) {
    return {v.block_start, v.read_pos, v.at_top, v.at_end};
}

void return_to(text_view& v, const view_mark& m) {
    v.load_block_at(m.block_start);
    v.read_pos = std::min(m.read_pos, v.bytes_read);
    v.at_top = m.at_top;
    v.at_end = m.at_end;
}

// Printable ASCII, most of any text, takes one byte and one column in every locale, and needs
// no look-up.
bool plain_ascii(char c) {
    return c >= ' ' && c <= '~';
}

// Columns the character at text takes when it starts at column `column`.
int shown_columns(const char* text, int column) {
    if (plain_ascii(*text)) return 1;
    if (*text == '\t') return (column / SHOWN_TAB_STOP + 1) * SHOWN_TAB_STOP - column;
    return kst_char_width(text);
}

// Bytes of the line's character at text; a NUL byte read from the file is one as well.
int shown_bytes(const char* text) {
    if (plain_ascii(*text)) return 1;
    return std::max(1, kst_char_length(text));
}

// The windows of one build of the box; they and the mouse regions go on every way out.
struct viewer_windows {
    WINDOW* box = nullptr;
    WINDOW* text = nullptr;
    int height = 0;
    int width = 0;
    std::vector<chtype> cells; // one text row being drawn
    // A new box gets its buttons with its first page, after the text, so that the terminal gets
    // the whole box in one update instead of an empty frame first and the text after it.
    const char** labels = nullptr;
    int focus = 0;
    bool buttons_due = false;

    viewer_windows() = default;
    viewer_windows(const viewer_windows&) = delete;
    viewer_windows& operator=(const viewer_windows&) = delete;
    ~viewer_windows() {
        kst_mouse_clear();
        if (box != nullptr) kst_delete_window(box);
    }
    int rows() const { return getmaxy(text); }
};

// Reads the next line and draws it on text row `row`, from the horizontal scroll position on.
void print_text_line(viewer_windows& w, text_view& v, int row) {
    v.read_text_line();
    const int cols = getmaxx(w.text);
    const chtype attr = kst_attr(kestro_color);
    const char* text = v.line.data();
    const int length = v.line_length;

    // The first character shown is the last one that starts before the scroll position, so the
    // first step right still shows the line's start.
    int first = 0;
    int first_column = 0;
    int column = 0;
    for (int i = 0; i <= length && column < v.left_column;) {
        first = i;
        first_column = column;
        if (i == length) break;
        column += shown_columns(text + i, column);
        i += shown_bytes(text + i);
    }

    w.cells.assign(static_cast<size_t>(cols), ' ' | attr);
    if ((kestro_state.color_mode & 2) != 0) {
        mvwaddchnstr(w.text, row, 0, w.cells.data(), cols);
        wmove(w.text, row, 1);
        const kst_scoped_value<bool> escapes(kestro_vars.colors, true);
        chtype escaped_attr = attr;
        kst_write_escaped(w.text, text + first, cols - 1, &escaped_attr);
        return;
    }
    const int shown = cols - 1; // after the leading blank
    int cell = 1;
    column = first_column;
    // Characters of several bytes are drawn over their blank cells once the row is written, and
    // only where they fit whole.
    struct wide_char {
        int cell;
        int at;
        int bytes;
    };
    std::vector<wide_char> wide;
    for (int i = first; i < length && column - first_column < shown && cell < cols;) {
        const int bytes = std::min(shown_bytes(text + i), length - i);
        if (bytes > 1) {
            const int width = kst_char_width(text + i);
            if (cell + width > cols) break;
            wide.push_back({cell, i, bytes});
            cell += width;
            column += width;
            i += bytes;
            continue;
        }
        const unsigned char ch = static_cast<unsigned char>(text[i++]);
        const int width = shown_columns(text + i - 1, column);
        column += width;
        if (ch == '\t') {
            // A tab written to the window ends at the window's next tab stop, which lies one
            // column off the line's own stops because of the leading blank; its blanks are
            // already in place.
            const int stop = TABSIZE > 0 ? TABSIZE : SHOWN_TAB_STOP;
            cell = (cell / stop + 1) * stop;
            continue;
        }
        if (isprint(ch)) {
            w.cells[static_cast<size_t>(cell++)] = ch | attr;
            continue;
        }
        const char* form = unctrl(ch);
        if (form == nullptr || *form == '\0') form = "?";
        for (; *form != '\0' && cell < cols; ++form)
            w.cells[static_cast<size_t>(cell++)] = static_cast<unsigned char>(*form) | attr;
    }
    // Written without moving the cursor: the last cell of the last row must not scroll the window.
    mvwaddchnstr(w.text, row, 0, w.cells.data(), cols);
    if (wide.empty()) return;
    int y = 0;
    int x = 0;
    getyx(w.text, y, x);
    for (const wide_char& c : wide) {
        wmove(w.text, row, c.cell);
        kst_put_char(w.text, text + c.at, c.bytes, attr);
    }
    wmove(w.text, y, x);
}

// The percentage is how much of the file lies before the end of the page. Offsets past the int
// range are scaled down together, so that files beyond 2 GiB keep a true percentage.
void draw_indicators(const viewer_windows& w, const text_view& v) {
    const long long end = v.block_start + v.read_pos;
    long long last = end;
    long long total = v.file_size;
    while (total > INT_MAX) {
        total >>= 1;
        last >>= 1;
    }
    // Halving can make the two meet while text remains below the page, which must keep its mark.
    if (end < v.file_size && last >= total) last = total - 1;
    // Only whether text lies above the page counts for the marks.
    const int first = v.at_top ? 0 : 1;
    kst_draw_scroll_indicators(w.box, first, static_cast<int>(last), static_cast<int>(last),
                               static_cast<int>(total), 0, w.width - 2, 0, w.height - 3,
                               kst_attr(border_color), kst_attr(border_color));
}

void draw_buttons(const viewer_windows& w, const char** labels, int focus) {
    kst_draw_buttons(w.box, w.height - 2, 0, labels, focus, false, w.width);
}

// Draws a page from the read position; returns the number of rows it used, the row on which the
// end of the file was reached included, so that moving back that many lines returns to its top.
int draw_page(viewer_windows& w, text_view& v) {
    int count = 0;
    bool passed_end = false;
    for (int row = 0; row < w.rows(); ++row) {
        print_text_line(w, v, row);
        if (!passed_end) ++count;
        if (v.at_end) passed_end = true;
    }
    touchwin(w.text);
    wnoutrefresh(w.text);
    if (w.buttons_due) {
        w.buttons_due = false;
        draw_buttons(w, w.labels, w.focus);
    }
    kst_trace_screen(w.box);
    draw_indicators(w, v);
    return count;
}

void scroll_text(WINDOW* text, int lines) {
    scrollok(text, TRUE);
    wscrl(text, lines);
    scrollok(text, FALSE);
}

int narrowest_box(const char** labels) {
    int min_width = MIN_WIDTH;
    kst_widen_for_buttons(labels, &min_width);
    return min_width;
}

// The box's size for the requested one on the screen as it is now.
void size_box(const char* title, const char* file, const char** labels, int* height, int* width) {
    kst_auto_sizefile(title, file, height, width, 2, narrowest_box(labels));
}

// After a resize: shows the notice until the box, sized for the screen as it is, has the room.
void wait_for_room(kst_room_needed& room, const char* title, const char* file, const char** labels,
                   int height, int width) {
    for (;;) {
        int box_height = height;
        int box_width = width;
        size_box(title, file, labels, &box_height, &box_width);
        if (room.allows(box_height, box_width)) return;
        kst_wait_for_room();
    }
}

void build_box(viewer_windows& w, const char* title, const char* file, int height, int width,
               const char** labels, int focus) {
    size_box(title, file, labels, &height, &width);
    w.box = kst_open_widget_box(height, width, "textbox", textbox_bindings, labels);
    w.height = height;
    w.width = width;
    // A box too small for a text row still gets one, so that paging always has a page.
    w.text = kst_create_subwindow(w.box, std::max(height - 4, 1), std::max(width - 2, 1),
                                  getbegy(w.box) + 1, getbegx(w.box) + 1);
    kst_mouse_mkgrid(0, 0, height - 2, width, KST_REGION_LIST, 1, 1, 1);
    kst_draw_button_separator(w.box, kst_attr(border_color), kst_attr(border2_color),
                              kst_attr(kestro_color));
    kst_draw_box_title(w.box, title);
    w.labels = labels;
    w.focus = focus;
    w.buttons_due = true;
    wbkgdset(w.text, kst_attr(kestro_color) | ' ');
    wattrset(w.text, kst_attr(kestro_color));
    werase(w.text);
}

enum class search_answer { cancelled, search, resized };

// The search box over the text: edits the pattern in place. On a resize the search key is
// pushed back behind the resize, so that the box opens again on the rebuilt viewer. The buffer
// grows with the pattern, not with --max-input, which may be as large as an int.
search_answer ask_pattern(const viewer_windows& w, std::vector<char>& buffer, int search_key) {
    char* pattern = buffer.data();
    static const char title[] = "Search";
    const int title_width = kst_text_columns(title);
    const int box_width = std::min(std::max(title_width + 6, 30), getmaxx(w.text) - 2);
    const int top = getbegy(w.text) + (w.height - 7) / 2;
    const int left = getbegx(w.text) + (w.width - box_width - 2) / 2;
    if (box_width < 3 || top < 0 || left < 0 || top + 3 > LINES || left + box_width > COLS) {
        beep();
        return search_answer::cancelled;
    }
    WINDOW* box = kst_create_window_over(w.box, 3, box_width, top, left);
    kst_register_window(box, "searchbox", searchbox_bindings);
    kst_draw_box2(box, 0, 0, 3, box_width, kst_attr(searchbox_color),
                  kst_attr(searchbox_border_color), kst_attr(searchbox_border2_color));
    const int shown = std::min(title_width, box_width - 4);
    wattrset(box, kst_attr(searchbox_title_color));
    mvwaddnstr(box, 0, (box_width - shown) / 2, title, shown);

    const chtype field_attr = kst_attr(searchbox_color);
    int cursor = static_cast<int>(strlen(pattern));
    kst_draw_field(box, pattern, cursor, field_attr, 1, 1, box_width - 2, false, true);
    search_answer answer = search_answer::cancelled;
    for (;;) {
        int fkey = 0;
        const int key = kst_getc(box, &fkey);
        if (key == -1) {
            // Beside background tasks an idle poll returns no key; without them the input failed,
            // and waiting on would never end.
            if (kestro_state.callback_list == nullptr) break;
            napms(50);
            continue;
        }
        if ((fkey == 0 && key == KST_ESCAPE_CHAR) || (fkey != 0 && key == KSTK_ESC)) break;
        if (fkey != 0 && key == KSTK_ENTER) {
            if (*pattern != '\0') answer = search_answer::search;
            break;
        }
        if (fkey != 0 && key == KEY_RESIZE) {
            ungetch(search_key);
            ungetch(KEY_RESIZE);
            answer = search_answer::resized;
            break;
        }
        if (strlen(pattern) + 2 > buffer.size()) {
            buffer.resize(buffer.size() * 2, '\0');
            pattern = buffer.data();
        }
        if (kst_edit_line(pattern, &cursor, key, fkey, false) != 0)
            kst_draw_field(box, pattern, cursor, field_attr, 1, 1, box_width - 2, false, true);
    }
    kst_delete_window(box);
    return answer;
}

// Searches from the page shown (whose first `count` rows hold text) for a line holding the
// pattern; on success the reader stands at that line's start, otherwise at the page's start.
void search_text(text_view& v, int count, const char* pattern, bool forward) {
    const view_mark before = mark_of(v);
    bool found = false;
    // Whether a line may hold the pattern shows in its bytes, unless --tab-correct can turn the
    // file's tabs into the pattern's blanks; then every line is read and tested.
    std::optional<kst_line_finder> finder;
    if (!v.tab_correct || strpbrk(pattern, " \t") == nullptr)
        finder.emplace(v.fd, v.file_size, pattern, LINE_LIMIT);
    if (forward) {
        // From the page's second line: the first is already in view.
        v.back_lines(count - 1);
        for (;;) {
            if (finder) {
                const off_t line = finder->next_line_from(v.block_start + v.read_pos);
                if (line < 0) break;
                v.go_to_line(line);
            }
            v.read_text_line();
            if (v.line_contains(pattern)) {
                found = true;
                break;
            }
            if (v.at_end) break;
        }
    } else {
        v.back_lines(count + 1);
        for (;;) {
            const off_t line = v.block_start + v.read_pos;
            v.read_text_line();
            if (v.line_contains(pattern)) {
                found = true;
                break;
            }
            if (v.at_top) break;
            if (!finder) {
                v.back_lines(2);
                continue;
            }
            // To the candidate line's start, as stepping back line by line would have come.
            const off_t end = finder->last_line_end_before(line);
            if (end < 0) break;
            v.go_to_line(end);
            v.at_end = false;
            v.back_lines(1);
        }
    }
    if (found) {
        v.back_lines(1);
        return;
    }
    beep();
    return_to(v, before);
    v.back_lines(count);
}

// A button's code; the EXIT button under --no-ok has none and ends the viewer like OK.
int button_code(int button) {
    const int code = kst_ok_buttoncode_no_cancel(button);
    return code >= 0 ? code : KST_OK;
}

} // namespace

int kestro_textbox(const char* title, const char* file, int height, int width) {
    kst_trace_printf("# textbox args:\n");
    kst_trace_string("title", title);
    kst_trace_string("filename", file);
    kst_trace_number("height", height);
    kst_trace_number("width", width);

    const char** labels = kst_labels_exit();

    // The scroll marks keep clear of the box's title, which they know as --title's text; the
    // help viewer's title is its own.
    const kst_scoped_value<const char*> shown_title(kestro_vars.title, title);

    int focus = kst_default_button();
    std::vector<char> pattern(static_cast<size_t>(LINE_LIMIT) + 1, '\0');
    const char* path = file != nullptr ? file : "";
    text_view v(path);
    int result = KST_UNKNOWN;
    {
        viewer_windows w;
        build_box(w, title, path, height, width, labels, focus);
        // A text row between the frame and the buttons, and the buttons' width.
        kst_room_needed room{.height = 5, .width = narrowest_box(labels)};
        room.allows(w.height, w.width);
        int count = draw_page(w, v);
        while (result == KST_UNKNOWN) {
            int fkey = 0;
            int key = kst_getc_mouse(w.box, &fkey);
            // Beside background tasks the reader wakes with no key whenever their inputs are idle.
            if (key == -1 && kestro_state.callback_list != nullptr) continue;
            int code = KST_UNKNOWN;
            if (kst_result_key(key, fkey, &code)) {
                if (kst_button_key_no_cancel(code, &focus, &key, &fkey))
                    result = button_code(focus);
                else
                    result = code;
                break;
            }
            if (key == -1) continue; // a failed read at the end of a resize burst
            // The page is read again when the file has changed, before the key moves it.
            if (v.follow_changes()) {
                v.back_lines(count);
                count = draw_page(w, v);
            }

            if (fkey == 0) {
                const int hot = kst_match_button_hotkey(key, labels);
                if (hot >= 0) {
                    result = button_code(hot);
                    break;
                }
                const bool forward = key == '/' || key == 'n';
                const bool opens_box = key == '/' || key == '?';
                if ((key != '/' && key != '?' && key != 'n' && key != 'N') ||
                    (forward ? v.at_end : v.at_top) || (!opens_box && pattern[0] == '\0')) {
                    beep();
                    continue;
                }
                if (opens_box) {
                    const search_answer answer = ask_pattern(w, pattern, key);
                    if (answer == search_answer::resized) continue;
                    if (answer == search_answer::cancelled) {
                        v.back_lines(count);
                        count = draw_page(w, v);
                        continue;
                    }
                }
                search_text(v, count, pattern.data(), forward);
                count = draw_page(w, v);
                continue;
            }

            switch (key) {
            case KSTK_PAGE_FIRST:
                if (v.at_top) break;
                v.at_top = true;
                v.go_to_first_block();
                count = draw_page(w, v);
                break;
            case KSTK_PAGE_LAST:
                v.at_end = true;
                v.go_to_last_block();
                v.back_lines(w.rows());
                count = draw_page(w, v);
                break;
            case KSTK_PAGE_NEXT:
            case KSTK_MOUSE(KST_REGION_SCROLL_DOWN):
                if (v.at_end) break;
                v.at_top = false;
                count = draw_page(w, v);
                break;
            case KSTK_PAGE_PREV:
            case KSTK_MOUSE(KST_REGION_SCROLL_UP):
                if (v.at_top) break;
                v.back_lines(count + w.rows());
                count = draw_page(w, v);
                break;
            case KSTK_GRID_UP:
                if (v.at_top) break;
                v.back_lines(count + 1);
                scroll_text(w.text, -1);
                print_text_line(w, v, 0);
                // Read on past the rest of the page, so that the position is after it again.
                count = 1;
                for (int row = 1; row < w.rows() && !v.at_end; ++row) {
                    v.read_text_line();
                    ++count;
                }
                wnoutrefresh(w.text);
                draw_indicators(w, v);
                break;
            case KSTK_GRID_DOWN:
                if (v.at_end) break;
                v.at_top = false;
                scroll_text(w.text, 1);
                print_text_line(w, v, w.rows() - 1);
                wnoutrefresh(w.text);
                draw_indicators(w, v);
                break;
            case KSTK_GRID_LEFT:
            case KSTK_GRID_RIGHT:
            case KSTK_BEGIN: {
                const int before = v.left_column;
                if (key == KSTK_GRID_LEFT && v.left_column > 0) --v.left_column;
                if (key == KSTK_GRID_RIGHT && v.left_column < MAX_LEFT_COLUMN) ++v.left_column;
                if (key == KSTK_BEGIN) v.left_column = 0;
                if (v.left_column == before) break;
                v.back_lines(count);
                count = draw_page(w, v);
                break;
            }
            case KSTK_FIELD_NEXT:
            case KSTK_FIELD_PREV:
                focus = key == KSTK_FIELD_NEXT ? kst_focus_after(labels, focus)
                                               : kst_focus_before(labels, focus);
                focus = std::max(focus, 0);
                draw_buttons(w, labels, focus);
                break;
            case KSTK_ENTER:
                result = kestro_vars.no_ok ? KST_OK : button_code(focus);
                break;
            case KSTK_LEAVE:
                result = button_code(focus);
                break;
            case KEY_RESIZE:
                kst_catch_resize(w.box);
                v.back_lines(count);
                kst_forget_window(w.box);
                kst_prepare_redraw(w.box);
                w.box = nullptr;
                w.text = nullptr;
                // The place in the text and the focus wait for a terminal the box fits on again.
                wait_for_room(room, title, path, labels, height, width);
                build_box(w, title, path, height, width, labels, focus);
                count = draw_page(w, v);
                break;
            default:
                if (key >= KSTK_MOUSE_BASE)
                    result = button_code(key - KSTK_MOUSE_BASE);
                else
                    beep();
                break;
            }
        }
        // The help viewer runs inside another widget, whose result buffer is not its own.
        if (!kestro_vars.showing_help_file) kst_add_last_key(-1);
    }
    return result;
}
