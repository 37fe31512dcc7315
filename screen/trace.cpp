// The trace log: plain-text lines describing what the program was given, what it decided and
// which keys it read. Every call costs one test of the stream while no trace file is open.
#include "screen/screen.h"

#include <cstring>
#include <ctime>
#include <string>

#include "cli/kestro.h"
#include "interact/keys.h"

namespace {

// Read errors arrive in bursts; the key trace writes the first and counts the rest.
int err_run = 0;
// Set while a password field reads keys, and for a widget whose result is a password.
bool keys_hidden = false;
bool result_hidden = false;

FILE* trace_stream() {
    return kestro_state.trace_output;
}

void write_stamped(const char* label) {
    time_t now = time(nullptr);
    char stamp[64];
    // ctime's fixed form, with its own trailing newline.
    if (ctime_r(&now, stamp) == nullptr) snprintf(stamp, sizeof stamp, "?\n");
    fprintf(trace_stream(), "%s %s", label, stamp);
    fflush(trace_stream());
}

// The character a window cell is shown as in a dump.
char dump_char(chtype cell) {
    chtype ch = cell & (A_CHARTEXT | A_ALTCHARSET);
    if (ch == ACS_ULCORNER || ch == ACS_URCORNER || ch == ACS_LLCORNER || ch == ACS_LRCORNER ||
        ch == ACS_LTEE || ch == ACS_RTEE)
        return '+';
    if (ch == ACS_HLINE) return '-';
    if (ch == ACS_VLINE) return '|';
    if (ch == ACS_UARROW) return '^';
    if (ch == ACS_DARROW) return 'v';
    if (cell == static_cast<chtype>(ERR)) return '.';
    int byte = static_cast<int>(ch & A_CHARTEXT);
    const char* printable = unctrl(static_cast<chtype>(byte));
    return printable != nullptr && strlen(printable) == 1 ? printable[0] : '.';
}

// The key's name as the trace shows it.
void key_name(int key, int fkey, char* out, size_t size) {
    const char* name = nullptr;
    if (fkey != 0) {
        if (key == KSTK_MIN) {
            name = "MIN";
        } else if (key >= KSTK_MIN) {
            for (int j = 0; j < kestro_key_name_count; ++j)
                if (kestro_key_names[j].code == key) name = kestro_key_names[j].name;
        } else {
            name = keyname(key);
        }
        if (name != nullptr && key >= KSTK_MIN) {
            snprintf(out, size, "KSTK_%s", name);
            return;
        }
    } else if (key == -1) {
        name = "ERR";
    } else if (key >= 0 && key <= 255 && !(kst_utf8_text() && key >= 0x80)) {
        name = unctrl(static_cast<chtype>(key));
    } else {
        // A typed character of several bytes is named by its own bytes.
        char bytes[5] = {};
        if (kst_encode_char(key, bytes) > 0) {
            snprintf(out, size, "%s", bytes);
            return;
        }
    }
    snprintf(out, size, "%s", name != nullptr ? name : "UNKNOWN");
}

} // namespace

void kst_trace_file(const char* path) {
    if (path != nullptr) {
        if (trace_stream() != nullptr) return;
        kestro_state.trace_output = fopen(path, "a");
        if (trace_stream() == nullptr) return; // tracing simply stays off
        write_stamped("## opened at");
        kst_trace_printf("## kestro %s\n", KESTRO_VERSION);
        kst_trace_printf("## quor: confmode\n");
    } else if (trace_stream() != nullptr) {
        write_stamped("## closed at");
        fclose(trace_stream());
        kestro_state.trace_output = nullptr;
    }
}

void kst_trace_vprintf(const char* fmt, va_list ap) {
    if (trace_stream() == nullptr) return;
    vfprintf(trace_stream(), fmt, ap);
    fflush(trace_stream());
}

void kst_trace_printf(const char* fmt, ...) {
    if (trace_stream() == nullptr) return;
    va_list ap;
    va_start(ap, fmt);
    kst_trace_vprintf(fmt, ap);
    va_end(ap);
}

void kst_trace_string(const char* name, const char* text) {
    if (trace_stream() == nullptr) return;
    if (text == nullptr) text = "<NULL>";
    bool first = true;
    while (*text != '\0') {
        const char* newline = strchr(text, '\n');
        int length =
            newline != nullptr ? static_cast<int>(newline - text) : static_cast<int>(strlen(text));
        if (first)
            kst_trace_printf("#%14s = %.*s\n", name, length, text);
        else
            kst_trace_printf("#+%13s%.*s\n", " ", length, text);
        first = false;
        text += length;
        if (*text == '\n') ++text; // a final newline adds no empty line
    }
}

void kst_trace_number(const char* name, int value) {
    kst_trace_printf("#%14s = %d\n", name, value);
}

void kst_trace_screen(WINDOW* win) {
    if (trace_stream() == nullptr) return;
    // A key read on a sub-window dumps the whole box it belongs to.
    for (WINDOW* parent = kst_parent_window(win); parent != nullptr && parent != stdscr;
         parent = kst_parent_window(win))
        win = parent;
    if (win == nullptr) return;
    int cursor_y = 0;
    int cursor_x = 0;
    getyx(win, cursor_y, cursor_x);
    int rows = getmaxy(win);
    int cols = getmaxx(win);
    kst_trace_printf("window %dx%d at %d,%d\n", rows, cols, getbegy(win), getbegx(win));
    std::string line;
    for (int y = 0; y < rows; ++y) {
        line.clear();
        for (int x = 0; x < cols; ++x)
            line += dump_char(mvwinch(win, y, x));
        kst_trace_printf("%3d:%s\n", y, line.c_str());
    }
    wmove(win, cursor_y, cursor_x);
    fflush(trace_stream());
}

void kst_trace_key(int key, int fkey) {
    if (fkey == 0 && key == -1 && err_run > 0) {
        ++err_run;
        return;
    }
    if (err_run > 0) {
        kst_trace_printf("skipped %d ERR's\n", err_run);
        err_run = 0;
    }
    if (fkey == 0 && key == -1) err_run = 1;
    if (trace_stream() == nullptr) return;
    if (keys_hidden && fkey == 0 && key >= 0) {
        // The line still shows that a key was read, but neither its name nor its code.
        kst_trace_printf("chr * (ch=*, fkey=0)\n");
        return;
    }
    char name[64];
    key_name(key, fkey, name, sizeof name);
    if (key >= 0)
        kst_trace_printf("chr %s (ch=%#x, fkey=%d)\n", name, key, fkey);
    else
        kst_trace_printf("chr %s (ch=%d, fkey=%d)\n", name, key, fkey);
}

void kst_trace_hide_keys(bool hide) {
    keys_hidden = hide;
}

bool kst_trace_keys_hidden() {
    return keys_hidden;
}

void kst_trace_hide_result(bool hide) {
    result_hidden = hide;
}

void kst_trace_result(const char* text) {
    if (result_hidden)
        kst_trace_printf("# input_result: %s\n", KST_TRACE_HIDDEN);
    else
        kst_trace_printf("# input_result:\n%s\n", text);
}
