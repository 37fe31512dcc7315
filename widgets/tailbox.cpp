// The tail box follows a growing file, showing its last lines; the background form keeps doing so
// while later widgets run, and may outlive the program.

#include "widgets/widgets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

namespace {

constexpr int BLOCK_SIZE = 8192;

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

void seek_or_die(FILE* file, off_t offset, int whence) {
    if (fseeko(file, offset, whence) != 0)
        kst_fatal_error("Error moving file pointer in last_lines().");
}

// Blanks the rest of row r, unless writing the line has already left it.
void blank_rest_of_row(WINDOW* win, int r) {
    while (getcury(win) == r)
        if (waddch(win, ' ') == ERR) break;
}

void kst_tailbox_repaint(kst_tailbox* box) {
    WINDOW* win = box->callback.window;
    WINDOW* text = box->text_window;
    FILE* file = box->callback.input;
    if (file == nullptr) return;
    int cursor_y = 0;
    int cursor_x = 0;
    getyx(win, cursor_y, cursor_x);
    box->drawn_hscroll = box->hscroll;
    // One row fewer than the text window has, so that its last row stays empty.
    const int n = std::max(getmaxy(win) - (box->callback.bg_task ? 3 : 5), 0);
    const int text_width = getmaxx(text);
    const chtype text_attr = kst_attr(kestro_color);

    last_lines(file, n);
    for (int r = 0; r < n; ++r) {
        wmove(text, r, 0);
        const char* line = get_line(box);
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
    wnoutrefresh(text);
    box->last_pos = ftello(file);
    wmove(win, cursor_y, cursor_x);
    wrefresh(win);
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
    if (cb->input == nullptr || !size_differs(box)) return false;
    kst_tailbox_repaint(box);
    return true;
}

// Repaints when bytes have arrived after the position of the last repaint.
void follow_file(kst_tailbox* box) {
    FILE* file = box->callback.input;
    if (file == nullptr) return;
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
kst_tailbox* lay_out(kst_tailbox* box, FILE* file, const char* title, const char* path, int height,
                     int width, int* min_width, const char** labels) {
    const bool background = labels == nullptr;
    const int edge = background ? 2 : 4;
    kst_auto_sizefile(title, path, &height, &width, 2, *min_width);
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
    }
    box->callback.window = win;
    box->text_window = text;
    box->hscroll = 0;
    box->drawn_hscroll = 0;
    kst_attach_callback(&box->callback);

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
    FILE* file = box->callback.input;
    const int tab_len = kestro_state.tab_len > 0 ? kestro_state.tab_len : KST_DEFAULT_TAB_LEN;
    const int shift = box->hscroll;
    int column = -shift; // where the next character lands; negative ones are scrolled off
    int stored = 0;
    const bool utf8 = kst_utf8_text();
    bool kept = false; // whether the last character's first byte was stored
    for (;;) {
        if (stored >= KST_TAILBOX_LINE_MAX) {
            // A line of exactly the limit is whole: its newline must not make an empty row.
            const int next = getc(file);
            if (next != '\n' && next != EOF) ungetc(next, file);
            break;
        }
        const int ch = file != nullptr ? getc(file) : EOF;
        if (ch == EOF) {
            if (file != nullptr && ferror(file))
                kst_fatal_error("Error moving file pointer in get_line().");
            break;
        }
        if (ch == '\n') break;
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

int kestro_tailbox(const char* title, const char* file, int height, int width, int bg_task) {
    const bool background = bg_task != 0;
    kst_trace_printf("# tailbox args:\n");
    kst_trace_string("title", title);
    kst_trace_string("filename", file);
    kst_trace_number("height", height);
    kst_trace_number("width", width);
    kst_trace_number("bg_task", bg_task);

    // The open must not wait for a writer of a named pipe, with the screen taken and no key read.
    const int fd = kst_open_no_wait(file, true);
    FILE* input = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (input == nullptr) {
        if (fd >= 0) close(fd);
        kst_fatal_error("Can't open input file in kestro_tailbox().");
    }
    const char** labels = background ? nullptr : kst_labels_exit();
    int min_width = 12;
    kst_tailbox* box = lay_out(nullptr, input, title, file, height, width, &min_width, labels);
    if (background) {
        kst_mouse_clear();
        return KST_OK;
    }

    // The record outlives the loop: its window and file go when the program ends.
    int result = KST_OK;
    for (;;) {
        int fkey = 0;
        const int key = kst_getc_mouse(box->callback.window, &fkey);
        if (fkey != 0 && key == KEY_RESIZE && still_listed(&box->callback)) {
            WINDOW* win = box->callback.window;
            kst_catch_resize(win);
            kst_prepare_redraw(win);
            kst_widen_for_buttons(labels, &min_width);
            box = lay_out(box, input, title, file, height, width, &min_width, labels);
            continue;
        }
        if (!kst_tailbox_key(&box->callback, key, fkey, &result)) break;
    }
    kst_mouse_clear();
    return result;
}
