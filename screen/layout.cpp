// Text layout: prompts are tidied as the options ask, wrapped at blanks into their box (with the
// colour escapes of --colors taking no room), and boxes of height or width 0 are sized from
// their text so that its shape follows the aspect ratio. Measuring and --print-text-only work
// without curses, from the screen size the option code found.
#include "screen/screen.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "cli/kestro.h"
#include "interact/keys.h"

namespace {

constexpr int TAB_STOP = 8;
constexpr int ESCAPE_LENGTH = 3; // backslash, 'Z' and the code

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The code character must exist: a backslash and Z at the very end are plain text.
bool escape_at(const char* p) {
    return kestro_vars.colors && p[0] == '\\' && p[1] == 'Z' && p[2] != '\0';
}

// The column after the character at text, which starts at column.
int advance(int column, const char* text) {
    return *text == '\t' ? (column / TAB_STOP + 1) * TAB_STOP : column + kst_char_width(text);
}

int shadow_rows() {
    return kestro_state.use_shadow ? 1 : 0;
}

int aspect_ratio() {
    return kestro_state.aspect > 0 ? kestro_state.aspect : KST_DEFAULT_ASPECT;
}

// Sizes and margins come from the command line as any int (--begin, --print-text-size's
// numbers): arithmetic on them is done wider and brought back into range.
int clamp_int(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// ---- tidying ----

// Literal \n sequences become line breaks; real newlines become blanks unless --cr-wrap.
void tidy_escaped(char* text) {
    char* out = text;
    const char* in = text;
    while (*in != '\0') {
        char c = *in;
        if (c == '\\' && in[1] == 'n') {
            *out++ = '\n';
            in += 2;
            // "line\n" followed by a real line end must not give two breaks.
            const char* look = in;
            while (is_blank(*look))
                ++look;
            if (*look == '\n') in = look + 1;
            continue;
        }
        ++in;
        if (c == '\n') {
            if (kestro_vars.cr_wrap) {
                *out++ = '\n';
                continue;
            }
            int blanks = 0;
            for (const char* p = out; p > text && is_blank(p[-1]); --p)
                ++blanks;
            if (blanks < 2) *out++ = ' ';
            continue;
        }
        if (c == '\t' && !kestro_vars.no_collapse) c = ' ';
        *out++ = c;
    }
    *out = '\0';
}

void tidy_plain(char* text) {
    char* out = text;
    const char* in = text;
    while (*in != '\0') {
        char c = *in++;
        if (c == '\t' && !kestro_vars.no_collapse) c = ' ';
        if (kestro_vars.trim) {
            if (c == '\n' && !kestro_vars.cr_wrap) c = ' ';
            if (is_blank(c)) {
                // Nothing written yet counts as a blank, so trimmed text never starts with one.
                if (out == text || is_blank(out[-1])) continue;
                c = ' ';
            }
        } else if (c == ' ' && !kestro_vars.no_collapse && out > text && out[-1] == ' ') {
            continue;
        }
        *out++ = c;
    }
    *out = '\0';
}

// ---- writing ----

void apply_escape(WINDOW* win, char code, chtype* attr) {
    switch (code) {
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7': {
        short background = 0;
        if (win != nullptr && !kestro_state.print_text_only) {
            short pair = static_cast<short>(PAIR_NUMBER(getattrs(win)));
            short foreground = 0;
            if (pair > 0 && pair_content(pair, &foreground, &background) != OK) background = 0;
        }
        *attr = (*attr & ~A_COLOR) | kst_color_pair(code - '0', background);
        break;
    }
    case 'b':
        *attr |= A_BOLD;
        break;
    case 'B':
        *attr &= ~A_BOLD;
        break;
    case 'r':
        *attr |= A_REVERSE;
        break;
    case 'R':
        *attr &= ~A_REVERSE;
        break;
    case 'u':
        *attr |= A_UNDERLINE;
        break;
    case 'U':
        *attr &= ~A_UNDERLINE;
        break;
    case 'n':
        *attr = A_NORMAL;
        break;
    default:
        break;
    }
}

// A colour escape may pick a pair whose foreground equals its background; such text is drawn
// on white (black text) or black instead, so that it stays readable.
chtype readable(chtype attr) {
    short pair = static_cast<short>(PAIR_NUMBER(attr));
    if (pair == 0 || (attr & A_BOLD) != 0) return attr;
    short foreground = 0;
    short background = 0;
    if (pair_content(pair, &foreground, &background) != OK || foreground != background) return attr;
    return (attr & ~A_COLOR) | kst_color_pair(foreground, foreground == 0 ? COLOR_WHITE : 0);
}

// kst_write_escaped on at most `length` bytes: wrapping hands over exactly the part before its
// break, so a tab (which does not count against the limit) cannot pull in the next word.
void write_part(WINDOW* win, const char* text, size_t length, int limit, chtype* attr) {
    bool printing = kestro_state.print_text_only;
    FILE* out = kestro_state.output;
    if (length == 0 || *text == '\0' || limit < 1 || (!printing && win == nullptr)) {
        if (printing) fputc('\n', out);
        return;
    }
    int start_row = printing ? 0 : getcury(win);
    int used = 0;
    int out_column = 0;
    for (size_t i = 0; i < length && text[i] != '\0' && text[i] != '\n';) {
        if (escape_at(text + i) && i + ESCAPE_LENGTH <= length) {
            apply_escape(win, text[i + 2], attr);
            i += ESCAPE_LENGTH;
            continue;
        }
        // A character is written whole or not at all, also where the part ends inside it.
        const char* at = text + i;
        const int bytes = std::min<size_t>(kst_char_length(at), length - i);
        i += bytes;
        const bool tab = *at == '\t';
        const int width = tab ? 0 : kst_char_width(at);
        if (!tab) {
            if (used + width > limit) break;
            used += width;
        }
        if (printing) {
            if (tab) {
                do {
                    fputc(' ', out);
                } while (++out_column % TAB_STOP != 0);
            } else {
                fwrite(at, 1, static_cast<size_t>(bytes), out);
                out_column += width;
            }
            continue;
        }
        if (!kst_put_char(win, at, bytes, readable(*attr)) || getcury(win) != start_row) break;
    }
    if (printing) fputc('\n', out);
}

// Sizing reads no more than this; a file that ends later (a device such as /dev/zero never does)
// is measured by its start.
constexpr long long SIZING_READ_LIMIT = 1LL << 20;

struct descriptor {
    int fd;
    explicit descriptor(int opened) : fd(opened) {}
    ~descriptor() {
        if (fd >= 0) close(fd);
    }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
};

// Counts the columns of the UTF-8 characters in a stream read in blocks, where a character may
// start in one block and end in the next. Bytes that make no character count one column each,
// as every byte does outside UTF-8.
struct utf8_columns {
    char bytes[5] = {};
    int have = 0;
    int need = 0;

    // Takes c when it starts or continues a character; false hands it back to the caller.
    bool add(char c, long long* column) {
        const auto byte = static_cast<unsigned char>(c);
        if (have > 0) {
            if ((byte & 0xC0) == 0x80) {
                bytes[have++] = c;
                if (have == need) {
                    bytes[have] = '\0';
                    *column += kst_char_length(bytes) == need ? kst_char_width(bytes) : need;
                    have = 0;
                }
                return true;
            }
            flush(column);
        }
        if (byte < 0xC2 || byte > 0xF4) return false;
        bytes[0] = c;
        have = 1;
        need = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        return true;
    }
    void flush(long long* column) {
        *column += have;
        have = 0;
    }
};

} // namespace

int kst_open_no_wait(const char* path, bool reads_wait) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK);
    if (fd >= 0 && reads_wait) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

void kst_tidy_text(char* text) {
    if (text == nullptr) return;
    if (!kestro_vars.no_nl_expand && strstr(text, "\\n") != nullptr)
        tidy_escaped(text);
    else
        tidy_plain(text);
}

void kst_tabs_to_blanks(char* text) {
    if (text == nullptr || !kestro_vars.tab_correct) return;
    for (char* p = text; *p != '\0'; ++p)
        if (*p == '\t') *p = ' ';
}

int kst_escaped_width(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    int width = kst_text_columns(text);
    if (kestro_vars.colors) {
        for (const char* p = text; *p != '\0';) {
            if (escape_at(p)) {
                width -= ESCAPE_LENGTH;
                p += ESCAPE_LENGTH;
            } else {
                ++p;
            }
        }
    }
    return width;
}

void kst_write_escaped(WINDOW* win, const char* text, int limit, chtype* attr) {
    if (text == nullptr) text = "";
    write_part(win, text, strlen(text), limit, attr);
}

const char* kst_wrap_one_line(WINDOW* win, chtype* attr, const char* text, int left, int limit,
                              int* end_col) {
    if (text == nullptr) text = "";
    // A leading tab shifts the whole line by another tab stop.
    int base = left + (text[0] == '\t' ? TAB_STOP : 0);

    // Columns are counted in the text itself, escapes included; the allowance gives back the
    // columns that escapes take in the text but not on the screen.
    int column = 0;
    int allowance = 0;
    size_t i = 0;
    bool after_word = false;
    size_t mark = 0; // the first blank after the last word: where a line may break
    bool have_mark = false;
    int mark_column = 0;
    int mark_allowance = 0;
    size_t content_end = 0; // just past the last non-blank, for dropping trailing blanks
    int content_column = 0;
    int content_allowance = 0;
    for (;;) {
        if (escape_at(text + i)) {
            for (int k = 0; k < ESCAPE_LENGTH; ++k)
                column = advance(column, text + i + k);
            allowance += ESCAPE_LENGTH;
            i += ESCAPE_LENGTH;
            content_end = i;
            content_column = column;
            content_allowance = allowance;
            continue;
        }
        char c = text[i];
        if (c == '\0' || c == '\n') break;
        // Escapes are counted in column and in allowance alike, so column - allowance stays
        // small where limit + allowance could overflow.
        if (base + column - allowance >= limit) break;
        int next = advance(column, text + i);
        if (base + next - allowance > limit) break;
        const int bytes = kst_char_length(text + i);
        if (is_blank(c)) {
            if (after_word) {
                mark = i;
                have_mark = true;
                mark_column = column;
                mark_allowance = allowance;
            }
            after_word = false;
        } else {
            after_word = true;
            content_end = i + bytes;
            content_column = next;
            content_allowance = allowance;
        }
        column = next;
        i += bytes;
    }

    // Only the escapes before the break are in the written part; later ones are not.
    char stop = text[i];
    size_t cut = i;
    int cut_column = column;
    int cut_allowance = allowance;
    if (stop == '\0' || stop == '\n' || is_blank(stop)) {
        cut = content_end;
        cut_column = content_column;
        cut_allowance = content_allowance;
    } else if (have_mark) {
        cut = mark;
        cut_column = mark_column;
        cut_allowance = mark_allowance;
    }

    size_t rest = cut;
    if (cut == 0 && stop != '\0' && stop != '\n' && !is_blank(stop)) {
        // Not even one character fits: drop it unwritten, so that the caller moves on.
        *end_col = left;
        rest = kst_char_length(text);
    } else {
        if (win != nullptr || kestro_state.print_text_only)
            write_part(win, text, cut, cut_column - cut_allowance, attr);
        *end_col = base + cut_column - cut_allowance;
    }
    while (is_blank(text[rest]))
        ++rest;
    if (text[rest] == '\n') ++rest;
    kst_drop_string_cache(text);
    return text + rest;
}

void kst_layout_text(WINDOW* win, const char* text, int height, int width, int* rows, int* cols) {
    kestro_state.text_height = 0;
    kestro_state.text_width = 0;
    bool printing = kestro_state.print_text_only;
    bool measuring = win == nullptr && !printing;
    int row_limit = measuring ? height : clamp_int(height - 2LL);
    int col_limit = measuring ? width : clamp_int(width - 2LL);
    // Printing never touches the window: the text reports run before curses may have started.
    WINDOW* target = printing ? nullptr : win;
    if (text == nullptr) text = "";

    int row = 1;
    int max_col = 2;
    if (*text != '\0' && row_limit >= 1) {
        int saved_y = 0;
        int saved_x = 0;
        if (target != nullptr) getyx(target, saved_y, saved_x);
        chtype attr = A_NORMAL;
        const char* rest = text;
        while (*rest != '\0') {
            while (*rest == '\n' && row < row_limit) {
                ++row;
                ++rest;
            }
            if (target != nullptr) wmove(target, row, 2);
            int end_col = 0;
            rest = kst_wrap_one_line(target, &attr, rest, 2, col_limit, &end_col);
            max_col = std::max(max_col, end_col);
            if (*rest == '\0') break;
            if (++row > row_limit) break;
        }
        if (target != nullptr) wmove(target, saved_y, saved_x);
        row = std::min(row, row_limit); // the row past the limit was never used
    }
    if (rows != nullptr) *rows = row;
    if (cols != nullptr) *cols = max_col;
}

void kst_draw_text(WINDOW* win, const char* text, int height, int width) {
    int rows = 0;
    int cols = 0;
    kst_layout_text(win, text, height, width, &rows, &cols);
}

void kst_auto_size(const char* title, const char* prompt, int* height, int* width, int extra_lines,
                   int min_width) {
    kst_trace_printf("# kst_auto_size(%d,%d) limits %d,%d\n", *height, *width, extra_lines,
                     min_width);
    const int lines = kst_screen_lines();
    const int columns = kst_screen_cols();
    const int s = shadow_rows();
    const int aspect = aspect_ratio();
    const bool begin = kestro_vars.begin;
    const int row_margin = begin ? kestro_vars.begin_y : 1;
    const int free_rows = clamp_int(static_cast<long long>(lines) - s - row_margin);
    const int title_width = title != nullptr ? kst_text_columns(title) : 0;
    int req_height = *height;
    int req_width = *width;
    int h = 1;
    int w = 2;
    // Sizing only measures, even while --print-text-only has its flag up.
    const bool printing = kestro_state.print_text_only;
    auto measure = [&](int row_limit, int col_limit) {
        kestro_state.print_text_only = false;
        kst_layout_text(nullptr, prompt, row_limit, col_limit, &h, &w);
        kestro_state.print_text_only = printing;
    };

    bool sized = false; // the requested size stands as it is
    if (prompt != nullptr) {
        if (req_height > 0 && req_width > 0) {
            if (req_width >= title_width) {
                kestro_state.text_height = req_height;
                kestro_state.text_width = req_width;
                sized = true;
            } else {
                measure(req_height, title_width);
                w = title_width;
            }
        } else if (req_width <= 0) {
            int row_limit = req_height > 0 ? req_height : free_rows;
            if (strchr(prompt, '\n') != nullptr) {
                const int tall = lines - s - 1;
                const int wide = columns - 2 * s - 2;
                measure(tall, wide);
                int q = w / h;
                if (q > aspect) {
                    int w2 = static_cast<int>(w / (static_cast<double>(q) / aspect) + 4);
                    measure(tall, w2);
                    bool first = true;
                    while ((first ? aspect > static_cast<double>(w) / h : aspect > w / h) &&
                           w2 < wide) {
                        first = false;
                        w2 += 4;
                        measure(tall, w2);
                    }
                }
            } else {
                int n = kst_escaped_width(prompt);
                int limit = static_cast<int>(std::sqrt(static_cast<double>(n) * aspect));
                limit = std::max({limit, title_width, min_width});
                // The longest word must fit whole: lines start after a margin of 2 columns, so
                // a limit of just its length would still cut it.
                // (A word's length is its bytes, or in UTF-8 the columns of its characters.)
                const bool utf8 = kst_utf8_text();
                int run = 0;
                for (const char* p = prompt; *p != '\0'; p += kst_char_length(p)) {
                    const int step = utf8 ? kst_char_width(p) : 1;
                    run = isspace(static_cast<unsigned char>(*p)) ? 0 : run + step;
                    limit = std::max(limit, run + 2);
                }
                measure(row_limit, limit);
            }
            if (title_width > w) {
                measure(row_limit, title_width);
                w = title_width;
            }
        } else if (title_width > req_width) {
            measure(free_rows, title_width);
            w = title_width;
        } else if (req_height == 0) {
            // Taken literally, a given width with an automatic height leaves no room for the
            // text at all; measure it within the width the box will draw it in.
            measure(free_rows, req_width - 2);
            w = req_width;
        } else {
            h = req_height;
            w = req_width;
        }
    } else {
        // Without a prompt, "size from the content" means the largest box.
        if (req_height == 0) req_height = -1;
        if (req_width == 0) req_width = -1;
    }

    long long box_height = req_height;
    long long box_width = req_width;
    if (!sized) {
        kestro_state.text_height = h;
        kestro_state.text_width = w;
        if (min_width > w && req_width == 0) w = min_width;
        box_height = prompt != nullptr ? h + static_cast<long long>(extra_lines) + 2 : h;
        box_width = prompt != nullptr ? w + 4LL : w;
        if (req_height > 0) box_height = req_height;
        if (req_width > 0) box_width = req_width;
    }

    if (req_height < 0)
        box_height = static_cast<long long>(lines) - s - (begin ? kestro_vars.begin_y : 0);
    if (req_width < 0)
        box_width = static_cast<long long>(columns) - 2 * s - (begin ? kestro_vars.begin_x : 0);
    if (box_width > columns - 2 * s) {
        ++box_height;
        box_width = columns - 2 * s;
    }
    if (box_height > lines - s) box_height = lines - s;
    // A margin from --begin (or an unknown screen) can leave no room: keep a box that exists.
    *height = clamp_int(std::max(box_height, 1LL));
    *width = clamp_int(std::max(box_width, 1LL));
    kst_trace_printf("# ...kst_auto_size(%d,%d) also %d,%d\n", *height, *width,
                     kestro_state.text_height, kestro_state.text_width);
}

void kst_auto_sizefile(const char* title, const char* file, int* height, int* width,
                       int extra_lines, int min_width) {
    // Sizing never waits: a named pipe without a writer, or one that has nothing to say yet,
    // counts as what it has given so far.
    const descriptor in(kst_open_no_wait(file, false));
    if (in.fd < 0) kst_fatal_error("kst_auto_sizefile: Cannot open input file %s", file);
    const int lines = kst_screen_lines();
    const int columns = kst_screen_cols();
    const int s = shadow_rows();
    const bool begin = kestro_vars.begin;

    if (*height == -1 || *width == -1) {
        *height = clamp_int(static_cast<long long>(lines) - s - (begin ? kestro_vars.begin_y : 0));
        *width =
            clamp_int(static_cast<long long>(columns) - 2 * s - (begin ? kestro_vars.begin_x : 0));
    }
    if (*height == 0 || *width == 0) {
        const long long tab_len =
            kestro_state.tab_len > 0 ? kestro_state.tab_len : KST_DEFAULT_TAB_LEN;
        long long count = 0;
        long long longest = title != nullptr ? kst_text_columns(title) : 0;
        long long column = 0;
        // Once the box is as large as the screen allows both ways, no further text can change
        // its size.
        const long long rows_cap = static_cast<long long>(lines) - s - extra_lines - 2;
        const long long cols_cap = static_cast<long long>(columns) - 2 * s - 4;
        char buffer[8192];
        ssize_t got = 0;
        const bool utf8 = kst_utf8_text();
        utf8_columns sequence;
        for (long long total = 0; total < SIZING_READ_LIMIT; total += got) {
            if (count + 1 >= rows_cap && std::max(longest, column) >= cols_cap) break;
            got = read(in.fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                got = 0;
                continue;
            }
            if (got <= 0) break;
            for (ssize_t i = 0; i < got; ++i) {
                char c = buffer[i];
                if (utf8 && sequence.add(c, &column)) continue;
                if (c == '\n') {
                    ++count;
                    longest = std::max(longest, column);
                    column = 0;
                } else if (c == '\t' && kestro_vars.tab_correct) {
                    column = (column / tab_len + 1) * tab_len;
                } else {
                    ++column;
                }
            }
        }
        sequence.flush(&column);
        // The end of the file ends one more line, even right after a newline.
        ++count;
        longest = std::max(longest, column);
        long long rows = std::min<long long>(extra_lines + count + 2, lines - s);
        long long cols =
            std::min<long long>(std::max<long long>(min_width, longest + 4), columns - 2 * s);
        *height = clamp_int(rows);
        *width = clamp_int(cols);
        return;
    }
    *width = std::min(*width, columns - 2 * s);
    *height = std::min(*height, lines - s);
}

void kst_report_box_size(int height, int width) {
    if (!kestro_vars.print_size) return;
    fprintf(kestro_state.output, "Size: %d, %d\n", height, width);
    kst_trace_printf("# print size: %dx%d\n", height, width);
}

void kst_check_box_fits(int height, int width) {
    if (!kestro_vars.size_err) return;
    const int lines = kst_screen_lines();
    const int columns = kst_screen_cols();
    if (width > columns || height > lines)
        kst_fatal_error("Window too big. (height, width) = (%d, %d). Max allowed (%d, %d).", height,
                        width, lines, columns);
    if (kestro_state.use_shadow && (width > columns - 2 || height >= lines))
        kestro_state.use_shadow = false;
}

void kst_write_literal(WINDOW* win, const char* text, int limit) {
    int used = 0;
    for (const char* p = text != nullptr ? text : ""; *p != '\0';) {
        const int bytes = kst_char_length(p);
        // A tab reaches the next stop counted from the text's start, as the measuring does.
        const int width = *p == '\t' ? TAB_STOP - used % TAB_STOP : kst_char_width(p);
        if (used + width > limit) break;
        if (*p == '\t') {
            for (int k = 0; k < width; ++k)
                if (waddch(win, ' ') == ERR) return;
        } else if (!kst_put_char(win, p, bytes, A_NORMAL)) {
            return;
        }
        used += width;
        p += bytes;
    }
}

void kst_write_padded(WINDOW* win, const char* text, int width) {
    const int row = getcury(win);
    const long long last = getcurx(win) + static_cast<long long>(width) - 1;
    // Every step checks the row: at the window's edge the cursor wraps, and at the last cell it
    // cannot move at all.
    if (waddch(win, ' ') == ERR) return;
    for (const char* p = text != nullptr ? text : ""; *p != '\0';) {
        const int bytes = kst_char_length(p);
        // A wide character must fit whole before the last cell.
        const int reach = bytes > 1 ? kst_char_width(p) - 1 : 0;
        if (getcury(win) != row || getcurx(win) + reach >= last) break;
        if (!kst_put_char(win, p, bytes, A_NORMAL)) return;
        p += bytes;
    }
    do {
        if (waddch(win, ' ') == ERR) return;
    } while (getcury(win) == row && getcurx(win) <= last);
}
