// The tail box follows a growing file, showing its last lines; the background form keeps doing so
// while later widgets run, and may outlive the program.

#include "widgets/widgets.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/screen.h"

constexpr key_binding tailbox_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_CHAR_KEY('0', KSTK_BEGIN),
    KST_FUNC_KEY(KEY_BEG, KSTK_BEGIN),
    KST_CHAR_KEY('H', KSTK_GRID_LEFT),
    KST_CHAR_KEY('h', KSTK_GRID_LEFT),
    KST_FUNC_KEY(KEY_LEFT, KSTK_GRID_LEFT),
    KST_CHAR_KEY('L', KSTK_GRID_RIGHT),
    KST_CHAR_KEY('l', KSTK_GRID_RIGHT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_GRID_RIGHT),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(tailbox_bindings));

// A pipe cannot be seeked back to its last lines, so what comes through it is kept instead: as
// many complete lines as the box shows, then the line still being written. Each line is cut where
// no row of the box could reach it, and all of them together stay bounded however long they are.
struct kst_tailbox_stream {
    std::string text;                // the kept lines with their newlines, then the unfinished one
    std::deque<std::size_t> starts;  // where each kept complete line starts in text
    std::size_t unfinished = 0;      // where the line still being written starts in text
    bool cutting = false;            // that line has reached its cap: the rest of it is dropped
    std::size_t keep = 0;            // complete lines kept: the rows the box shows
    unsigned long long received = 0; // bytes read from the pipe so far
    unsigned long long drawn = 0;    // received at the last repaint
};

namespace {

constexpr int BLOCK_SIZE = 8192;
// The most bytes one row takes from a line: the characters scrolled off (up to four bytes each)
// and the bytes stored.
constexpr std::size_t ROW_BYTES = 5 * KST_TAILBOX_LINE_MAX;
// The kept lines of a pipe together stay below this, also in a box of many rows.
constexpr std::size_t KEPT_BYTES_MAX = std::size_t{16} << 20;
// What one poll takes from a pipe at most, so that a writer that never pauses cannot hold up the
// keys.
constexpr std::size_t READ_PER_POLL = std::size_t{1} << 20;
// A prefix of dropped lines is removed once it is this long and longer than what is kept.
constexpr std::size_t DROPPED_BYTES_MIN = std::size_t{64} << 10;

// The code of the tail box that finished last. The input loop may finish a focused box itself and
// free its record before the box's own loop sees the key; that loop then takes the code from here.
int finished_code = KST_OK;

kst_tailbox* as_tailbox(input_callback* cb) {
    return reinterpret_cast<kst_tailbox*>(cb);
}

bool still_listed(const input_callback* cb) {
    for (const input_callback* p = kestro_state.callback_list; p != nullptr; p = p->next)
        if (p == cb) return true;
    return false;
}

// The rows of the box: one fewer than its text window has, so that the last row stays empty.
int shown_rows(const kst_tailbox* box) {
    return std::max(getmaxy(box->callback.window) - (box->callback.bg_task ? 3 : 5), 0);
}

// A pipe or socket is followed as it comes. A terminal is not: reading it would take the keys.
bool cannot_seek(FILE* file) {
    const int fd = fileno(file);
    return lseek(fd, 0, SEEK_CUR) < 0 && errno == ESPIPE && isatty(fd) == 0;
}

// Once the screen is set up, descriptor 0 is the terminal the keys come from, and what the script
// piped in has moved to pipe_input; a box told to follow the standard input follows that.
std::string followed_path(const char* path) {
    const std::string name = path;
    const bool names_stdin =
        name == "/dev/stdin" || name == "/dev/fd/0" || name == "/proc/self/fd/0";
    FILE* piped = kestro_state.pipe_input;
    if (!names_stdin || piped == nullptr || piped == stdin) return name;
    return "/proc/self/fd/" + std::to_string(fileno(piped));
}

std::size_t line_cap(std::size_t keep) {
    return std::min(std::max<std::size_t>(keep, 1) * ROW_BYTES, KEPT_BYTES_MAX / (keep + 1));
}

std::size_t first_kept(const kst_tailbox_stream& s) {
    return s.starts.empty() ? s.unfinished : s.starts.front();
}

// Drops the lines beyond what the box shows, and now and then the bytes they took.
void drop_old_lines(kst_tailbox_stream& s) {
    while (s.starts.size() > s.keep)
        s.starts.pop_front();
    const std::size_t dropped = first_kept(s);
    if (dropped < DROPPED_BYTES_MIN || dropped < s.text.size() - dropped) return;
    s.text.erase(0, dropped);
    for (std::size_t& start : s.starts)
        start -= dropped;
    s.unfinished -= dropped;
}

void keep_bytes(kst_tailbox_stream& s, const char* bytes, std::size_t size) {
    const std::size_t cap = line_cap(s.keep);
    while (size > 0) {
        const char* newline = static_cast<const char*>(memchr(bytes, '\n', size));
        const std::size_t part =
            newline != nullptr ? static_cast<std::size_t>(newline - bytes) : size;
        if (!s.cutting) {
            const std::size_t room = cap - std::min(cap, s.text.size() - s.unfinished);
            s.text.append(bytes, std::min(part, room));
            s.cutting = part > room;
        }
        if (newline == nullptr) return;
        s.text += '\n';
        s.starts.push_back(s.unfinished);
        s.unfinished = s.text.size();
        s.cutting = false;
        drop_old_lines(s);
        bytes += part + 1;
        size -= part + 1;
    }
}

// Takes what the pipe has now, without waiting. With no writer left the pipe reads as ended; the
// descriptor stays open, so that the lines of the next writer arrive on it.
void read_stream(kst_tailbox* box) {
    kst_tailbox_stream& s = *box->stream;
    if (box->callback.input == nullptr) return;
    const int fd = fileno(box->callback.input);
    char block[BLOCK_SIZE];
    for (std::size_t total = 0; total < READ_PER_POLL;) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (got < 0) kst_fatal_error("Error moving file pointer in get_line().");
        if (got == 0) return;
        keep_bytes(s, block, static_cast<std::size_t>(got));
        s.received += static_cast<unsigned long long>(got);
        total += static_cast<std::size_t>(got);
    }
}

void set_kept_lines(kst_tailbox_stream& s, int rows) {
    s.keep = static_cast<std::size_t>(rows);
    drop_old_lines(s);
}

void release_stream(input_callback* cb) {
    const std::unique_ptr<kst_tailbox_stream> stream(reinterpret_cast<kst_tailbox*>(cb)->stream);
}

// Where the rows' bytes come from: the file, read from its position, or the text kept from a pipe.
struct file_bytes {
    FILE* file;
    int next() {
        const int ch = file != nullptr ? getc(file) : EOF;
        if (ch == EOF && file != nullptr && ferror(file))
            kst_fatal_error("Error moving file pointer in get_line().");
        return ch;
    }
    void put_back(int ch) { ungetc(ch, file); }
};

struct kept_bytes {
    const std::string& text;
    std::size_t at;
    int next() { return at < text.size() ? static_cast<unsigned char>(text[at++]) : EOF; }
    void put_back(int) { --at; }
};

// The next row from the bytes: from column -hscroll to a newline or the end, at most the line
// limit stored; the rest of a longer line is the next row.
template <class Bytes> const char* read_row(kst_tailbox* box, Bytes& bytes) {
    const int tab_len = kestro_state.tab_len > 0 ? kestro_state.tab_len : KST_DEFAULT_TAB_LEN;
    const int shift = box->hscroll;
    int column = -shift; // where the next character lands; negative ones are scrolled off
    int stored = 0;
    const bool utf8 = kst_utf8_text();
    bool kept = false; // whether the last character's first byte was stored
    for (;;) {
        if (stored >= KST_TAILBOX_LINE_MAX) {
            // A line of exactly the limit is whole: its newline must not make an empty row.
            const int next = bytes.next();
            if (next != '\n' && next != EOF) bytes.put_back(next);
            break;
        }
        const int ch = bytes.next();
        if (ch == EOF || ch == '\n') break;
        if (ch == '\t' && box->tab_correct) {
            const long long true_column = static_cast<long long>(column) + shift;
            const long long stop = (true_column / tab_len + 1) * tab_len;
            for (long long c = true_column; c < stop && stored < KST_TAILBOX_LINE_MAX; ++c) {
                if (column >= 0) box->line[stored++] = ' ';
                ++column;
            }
        } else if (utf8 && (ch & 0xC0) == 0x80) {
            // The rest of a character of several bytes goes where its first byte went.
            if (kept) box->line[stored++] = static_cast<char>(ch);
        } else {
            kept = column >= 0;
            if (kept) box->line[stored++] = static_cast<char>(ch);
            ++column;
        }
    }
    box->line[stored] = '\0';
    return box->line;
}

void seek_or_die(FILE* file, off_t offset, int whence) {
    if (fseeko(file, offset, whence) != 0)
        kst_fatal_error("Error moving file pointer in last_lines().");
}

// Blanks the rest of row r, unless writing the line has already left it.
void blank_rest_of_row(WINDOW* win, int r) {
    while (getcury(win) == r)
        if (waddch(win, ' ') == ERR) break;
}

template <class Bytes> void draw_rows(kst_tailbox* box, int n, Bytes& bytes) {
    WINDOW* text = box->text_window;
    const int text_width = getmaxx(text);
    const chtype text_attr = kst_attr(kestro_color);
    for (int r = 0; r < n; ++r) {
        wmove(text, r, 0);
        const char* line = read_row(box, bytes);
        wattrset(text, text_attr);
        if ((kestro_state.color_mode & 2) != 0) {
            kst_scoped_value<bool> colors(kestro_vars.colors, true);
            chtype attr = text_attr;
            wmove(text, r, 1);
            kst_write_escaped(text, line, text_width - 1, &attr);
            wattrset(text, text_attr);
        } else {
            kst_write_padded(text, line, text_width);
        }
        blank_rest_of_row(text, r);
    }
}

void kst_tailbox_repaint(kst_tailbox* box) {
    WINDOW* win = box->callback.window;
    FILE* file = box->callback.input;
    if (file == nullptr) return;
    int cursor_y = 0;
    int cursor_x = 0;
    getyx(win, cursor_y, cursor_x);
    box->drawn_hscroll = box->hscroll;
    const int n = shown_rows(box);
    if (kst_tailbox_stream* stream = box->stream; stream != nullptr) {
        kept_bytes bytes{stream->text, first_kept(*stream)};
        draw_rows(box, n, bytes);
        stream->drawn = stream->received;
    } else {
        last_lines(file, n);
        file_bytes bytes{file};
        draw_rows(box, n, bytes);
        box->last_pos = ftello(file);
    }
    wnoutrefresh(box->text_window);
    wmove(win, cursor_y, cursor_x);
    wrefresh(win);
}

// Whether something came through the pipe since the last repaint, reading what has come.
bool stream_changed(kst_tailbox* box) {
    read_stream(box);
    return box->stream->received != box->stream->drawn;
}

bool size_differs(const kst_tailbox* box) {
    struct stat st {};
    return fstat(fileno(box->callback.input), &st) == 0 &&
           static_cast<long long>(st.st_size) != box->last_pos;
}

// A file is always readable, so the poll runs every time the keys are read. Answering "changed"
// only after a repaint lets the reader hand its empty reads back to the widget in front, which
// may be a tail box that follows its own file on them.
bool kst_tailbox_poll(input_callback* cb) {
    kst_tailbox* box = as_tailbox(cb);
    if (cb->input == nullptr) return false;
    if (box->stream != nullptr ? !stream_changed(box) : !size_differs(box)) return false;
    kst_tailbox_repaint(box);
    return true;
}

// Repaints when bytes have arrived after the position of the last repaint.
void follow_file(kst_tailbox* box) {
    FILE* file = box->callback.input;
    if (file == nullptr) return;
    if (box->stream != nullptr) {
        if (stream_changed(box)) kst_tailbox_repaint(box);
        return;
    }
    clearerr(file);
    const int byte = getc(file);
    if (byte == EOF) return;
    ungetc(byte, file);
    if (size_differs(box)) kst_tailbox_repaint(box);
}

bool kst_tailbox_key(input_callback* cb, int key, int fkey, int* result) {
    // The record may be gone already, so it is only compared, never read, until it is found.
    if (!still_listed(cb)) {
        *result = finished_code;
        return false;
    }
    kst_tailbox* box = as_tailbox(cb);
    int code = KST_UNKNOWN;
    if (fkey == 0) {
        if (kst_match_button_hotkey(key, box->buttons) == 0)
            code = KST_OK;
        else if (key == -1)
            follow_file(box);
        else if (key == KST_ESCAPE_CHAR)
            code = KST_ESC;
        else
            beep();
    } else {
        switch (key) {
        case KSTK_GRID_RIGHT:
            if (box->hscroll <= KST_TAILBOX_LINE_MAX - 1) ++box->hscroll;
            break;
        case KSTK_GRID_LEFT:
            if (box->hscroll >= 1) --box->hscroll;
            break;
        case KSTK_BEGIN:
            box->hscroll = 0;
            break;
        case KSTK_ENTER:
            code = KST_OK;
            break;
        default: {
            // The row has no Cancel button: its second button is Help (or Extra). Decoded once,
            // so that the click leaves one line in the trace.
            const int button_code =
                key >= KSTK_MOUSE_BASE ? kst_ok_buttoncode_no_cancel(key - KSTK_MOUSE_BASE) : -1;
            if (button_code != -1)
                code = button_code;
            else
                beep();
            break;
        }
        }
    }
    if (box->hscroll != box->drawn_hscroll) kst_tailbox_repaint(box);
    if (code == KST_UNKNOWN) return true;
    finished_code = code;
    *result = code;
    return false;
}

// One layout pass, at the start and after each resize: the box for the requested size, its text
// window, the record and the first repaint. The record is made on the first pass; after a resize
// it is moved to the new windows, so that no record is left pointing at deleted windows, and it
// starts again at the first column, as a new record would.
// The box's size for the requested one on the screen as it is now; stream says whether the file
// is followed as a pipe.
void size_box(bool stream, const char* title, const char* path, int min_width, int* height,
              int* width) {
    if (stream && (*height == 0 || *width == 0)) {
        // Measuring the text would read the pipe and take its lines from the box: a side sized by
        // the text takes the whole screen instead.
        int full_height = -1;
        int full_width = -1;
        kst_auto_sizefile(title, path, &full_height, &full_width, 2, min_width);
        if (*height == 0) *height = full_height;
        if (*width == 0) *width = full_width;
    }
    kst_auto_sizefile(title, path, height, width, 2, min_width);
}

kst_tailbox* lay_out(kst_tailbox* box, FILE* file, const char* title, const char* path, int height,
                     int width, int* min_width, const char** labels) {
    const bool background = labels == nullptr;
    const int edge = background ? 2 : 4;
    const bool stream = box != nullptr ? box->stream != nullptr : cannot_seek(file);
    size_box(stream, title, path, *min_width, &height, &width);
    WINDOW* win = kst_open_widget_box(height, width, "tailbox", tailbox_bindings, labels);
    WINDOW* text =
        kst_create_subwindow(win, height - edge, width - 2, getbegy(win) + 1, getbegx(win) + 1);
    // The background form has no button row; its text window covers the separator's row.
    if (!background)
        kst_draw_button_separator(win, kst_attr(border_color), kst_attr(border2_color),
                                  kst_attr(kestro_color));
    kst_draw_box_title(win, title);
    kst_draw_hline_text(win, false);
    if (!background) {
        kst_widen_for_buttons(labels, min_width);
        kst_draw_buttons(win, height - 2, 0, labels, 0, false, width);
    }
    wmove(win, height - edge, 2);
    wnoutrefresh(win);

    if (box == nullptr) {
        box = static_cast<kst_tailbox*>(calloc(1, sizeof(kst_tailbox)));
        if (box == nullptr) kst_fatal_error("cannot allocate memory in kestro_tailbox");
        box->callback.input = file;
        box->callback.bg_task = background;
        box->callback.keep_in_background = background && kestro_vars.no_kill;
        box->callback.on_key = kst_tailbox_key;
        box->callback.on_input = background ? kst_tailbox_poll : nullptr;
        box->buttons = labels;
        box->tab_correct = kestro_vars.tab_correct;
        if (stream) {
            // Not waiting for a writer: the keys are read between polls of the pipe.
            const int flags = fcntl(fileno(file), F_GETFL);
            if (flags != -1) fcntl(fileno(file), F_SETFL, flags | O_NONBLOCK);
            box->stream = std::make_unique<kst_tailbox_stream>().release();
            box->callback.on_free = release_stream;
        }
    }
    box->callback.window = win;
    box->text_window = text;
    box->hscroll = 0;
    box->drawn_hscroll = 0;
    kst_attach_callback(&box->callback);

    if (box->stream != nullptr) {
        set_kept_lines(*box->stream, shown_rows(box));
        read_stream(box);
    }
    kst_fill_area(text, height - edge, width - 2, kst_attr(kestro_color));
    kst_tailbox_repaint(box);
    kst_trace_screen(win);
    return box;
}

} // namespace

void last_lines(FILE* file, int n) {
    seek_or_die(file, 0, SEEK_END);
    const off_t end = ftello(file);
    if (end < 0) kst_fatal_error("Error moving file pointer in last_lines().");
    off_t target = 0;
    long long newlines = 0;
    bool found = false;
    char block[BLOCK_SIZE];
    for (off_t block_end = end; block_end > 0 && !found;) {
        const off_t start = block_end - std::min<off_t>(block_end, BLOCK_SIZE);
        seek_or_die(file, start, SEEK_SET);
        const size_t got = fread(block, 1, static_cast<size_t>(block_end - start), file);
        if (ferror(file)) kst_fatal_error("Error reading file in last_lines().");
        for (size_t i = got; i-- > 0;) {
            if (block[i] == '\n' && ++newlines == static_cast<long long>(n) + 1) {
                target = start + static_cast<off_t>(i) + 1;
                found = true;
                break;
            }
        }
        block_end = start;
    }
    seek_or_die(file, target, SEEK_SET);
}

const char* get_line(kst_tailbox* box) {
    file_bytes bytes{box->callback.input};
    return read_row(box, bytes);
}

int kestro_tailbox(const char* title, const char* file, int height, int width, int bg_task) {
    const bool background = bg_task != 0;
    kst_trace_printf("# tailbox args:\n");
    kst_trace_string("title", title);
    kst_trace_string("filename", file);
    kst_trace_number("height", height);
    kst_trace_number("width", width);
    kst_trace_number("bg_task", bg_task);

    // The open must not wait for a writer of a named pipe, with the screen taken and no key read.
    const std::string path = followed_path(file);
    const int fd = kst_open_no_wait(path.c_str(), true);
    FILE* input = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (input == nullptr) {
        if (fd >= 0) close(fd);
        kst_fatal_error("Can't open input file in kestro_tailbox().");
    }
    const char** labels = background ? nullptr : kst_labels_exit();
    int min_width = 12;
    kst_tailbox* box =
        lay_out(nullptr, input, title, path.c_str(), height, width, &min_width, labels);
    if (background) {
        kst_mouse_clear();
        return KST_OK;
    }

    // The record outlives the loop: its window and file go when the program ends.
    int result = KST_OK;
    // A text row between the frame and the buttons, and the buttons' width.
    kst_widen_for_buttons(labels, &min_width);
    kst_room_needed room{.height = 5, .width = min_width};
    room.allows(getmaxy(box->callback.window), getmaxx(box->callback.window));
    for (;;) {
        int fkey = 0;
        const int key = kst_getc_mouse(box->callback.window, &fkey);
        if (fkey != 0 && key == KEY_RESIZE && still_listed(&box->callback)) {
            WINDOW* win = box->callback.window;
            kst_catch_resize(win);
            kst_prepare_redraw(win);
            kst_widen_for_buttons(labels, &min_width);
            // What the file holds waits for a terminal the box fits on again.
            for (;;) {
                int box_height = height;
                int box_width = width;
                size_box(box->stream != nullptr, title, path.c_str(), min_width, &box_height,
                         &box_width);
                if (room.allows(box_height, box_width)) break;
                kst_wait_for_room();
            }
            box = lay_out(box, input, title, path.c_str(), height, width, &min_width, labels);
            continue;
        }
        if (!kst_tailbox_key(&box->callback, key, fkey, &result)) break;
    }
    kst_mouse_clear();
    return result;
}
