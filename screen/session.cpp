// The terminal session: curses is started on the user's terminal even when the program's own
// streams are pipes (a script captures the result and may feed data on standard input), colour
// pairs are made from the colour table, and every way out ends the session the same way.
#include "screen/screen.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <termios.h>
#include <unistd.h>

#include "cli/kestro.h"
#include "interact/keys.h"

namespace {

constexpr int ESCAPE_DELAY_MS = 25;

// Pair 0 is the terminal's default pair; attributes have room for 8 bits of pair number.
constexpr int MAX_PAIRS = 256;

struct pair_colors {
    int foreground;
    int background;
};
std::array<pair_colors, MAX_PAIRS> made_pairs;
int pair_counter = 1;

void apply_defaults() {
    if (kestro_state.tab_len < 1) kestro_state.tab_len = KST_DEFAULT_TAB_LEN;
    if (kestro_state.aspect < 1) kestro_state.aspect = KST_DEFAULT_ASPECT;
}

// Curses reads keys from descriptor 0, so the terminal (or the --input-fd file) must sit there.
void keep_stdin_on_fd0() {
    int fd = fileno(stdin);
    if (fd > 0 && dup2(fd, STDIN_FILENO) < 0) kst_fatal_error("cannot open tty-input");
}

// --input-fd: keys come from the given file; the original standard input stays readable.
void take_keys_from(FILE* input) {
    int input_copy = dup(fileno(input));
    int stdin_copy = dup(STDIN_FILENO);
    if (input_copy < 0 || stdin_copy < 0) kst_fatal_error("cannot open tty-input");
    if (dup2(input_copy, STDIN_FILENO) < 0) kst_fatal_error("cannot open tty-input");
    FILE* former = fdopen(stdin_copy, "r");
    if (former == nullptr) kst_fatal_error("cannot open tty-input");
    kestro_state.pipe_input = former;
    keep_stdin_on_fd0();
    close(input_copy);
}

// Standard input is a pipe: keys come from the terminal, the piped data stays in pipe_input.
// A terminal that cannot be opened is no error; keys are then read from the pipe.
void take_keys_from_terminal() {
    char* raw_path = nullptr;
    int tty = kst_open_terminal(&raw_path, O_RDONLY);
    kst_heap_text path(raw_path);
    if (tty < 0) return;
    int stdin_copy = dup(STDIN_FILENO);
    if (stdin_copy >= 0) {
        FILE* former = fdopen(stdin_copy, "r");
        if (former == nullptr) {
            close(stdin_copy);
        } else {
            kestro_state.pipe_input = former;
            if (freopen(path.get(), "r", stdin) == nullptr)
                kst_fatal_error("cannot open tty-input");
            keep_stdin_on_fd0();
        }
    }
    close(tty);
}

// What a signal handler needs to give the terminal back: the modes the terminals had before
// curses changed them, and the bytes that leave the screen as a shell expects it. Both are
// prepared while the program runs normally, since a handler may only set modes and write.
struct saved_modes {
    int fd = -1;
    termios modes{};
};
struct terminal_restore {
    std::array<saved_modes, 2> terminals; // standard input and the stream curses draws on
    int fd = -1;                          // where the bytes go
    std::array<char, 256> bytes{};
    size_t length = 0;
};
terminal_restore restore;

void save_modes(int fd) {
    for (saved_modes& saved : restore.terminals) {
        if (saved.fd == fd) return;
        if (saved.fd < 0) {
            if (isatty(fd) && tcgetattr(fd, &saved.modes) == 0) saved.fd = fd;
            return;
        }
    }
}

void catch_ending_signals(); // with the terminal's capabilities, below

void start_curses(FILE* out) {
    save_modes(STDIN_FILENO);
    save_modes(fileno(out));
    if (newterm(nullptr, out, stdin) == nullptr) kst_fatal_error("cannot initialize curses");
    // An update is written whole: looking for typed keys between its rows costs a poll and a
    // write per row, and the key read that follows takes the keys anyway.
    typeahead(-1);
    kestro_state.screen_output = out;
    // From here on every way out must restore the terminal.
    kestro_state.screen_initialised = true;
}

// Drawing goes to the terminal itself when standard output is not one and either carries the
// result or KESTRO_TTY asks for it.
bool draw_on_terminal(FILE* output) {
    if (isatty(STDOUT_FILENO)) return false;
    int tty_wanted = 0;
    bool env_set = kst_getenv_number("KESTRO_TTY", &tty_wanted) && tty_wanted > 0;
    bool output_is_stdout = output != nullptr && fileno(output) == STDOUT_FILENO;
    return output_is_stdout || env_set;
}

void start_drawing(FILE* output) {
    if (!draw_on_terminal(output)) {
        start_curses(stdout);
        return;
    }
    char* raw_path = nullptr;
    int tty = kst_open_terminal(&raw_path, O_WRONLY);
    kst_heap_text path(raw_path);
    if (tty < 0) kst_fatal_error("cannot open tty-output");
    FILE* stream = fdopen(tty, "w");
    if (stream == nullptr) {
        close(tty);
        kst_fatal_error("cannot open tty-output");
    }
    start_curses(stream);
}

} // namespace

// The locale is the entry point's, set from the environment before the arguments were read.
void init_kestro(FILE* input, FILE* output) {
    kestro_state.output = output;
    apply_defaults();

    kestro_state.use_colors = true;
    kestro_state.use_shadow = true;
    if (kst_parse_rc() == -1) kst_fatal_error("init_kestro: kst_parse_rc");
    apply_defaults(); // the file may have set them to 0

    kestro_state.pipe_input = stdin;
    if (input != nullptr && input != stdin)
        take_keys_from(input);
    else if (!isatty(STDIN_FILENO))
        take_keys_from_terminal();

    start_drawing(output);
    // Curses sends the keypad string at once and with it what it has buffered since it started,
    // the switch to the alternate screen among them, which the switch back written past curses
    // must follow. No refresh is needed for that: the first update clears the screen anyway.
    keypad(stdscr, TRUE);
    kst_drop_alternate_screen(kestro_state.screen_output);
    // Until it first comes back from endwin, the library sends its output at every cursor move:
    // a write for each row of every update. Leaving now, with nothing drawn yet, lets the first
    // update (which clears the screen in any case) come back, and every update goes out in one
    // write. The terminal modes set below are the ones that update takes back.
    endwin();

    flushinp();
    cbreak();
    noecho();
    kst_set_escape_delay();
    if (!kestro_state.no_mouse) mousemask(BUTTON1_PRESSED, nullptr);

    kestro_state.screen_initialised = true;
    kst_prepare_terminal_restore();
    catch_ending_signals();
    if (kestro_state.use_colors || kestro_state.use_shadow) kst_setup_colors();
    kst_clear_screen();
}

// The lone --clear and --print-maxsize forms act on the terminal itself; when standard output
// is a pipe (size=$(kestro --stdout --print-maxsize)) nothing of curses may end up in it.
void kst_start_plain_curses() {
    if (isatty(STDOUT_FILENO)) {
        start_curses(stdout);
        return;
    }
    char* raw_path = nullptr;
    int tty = kst_open_terminal(&raw_path, O_WRONLY);
    kst_heap_text path(raw_path);
    FILE* stream = tty >= 0 ? fdopen(tty, "w") : nullptr;
    if (stream == nullptr) {
        // No terminal to be had: curses still starts (the size report then has the terminal
        // description's size), but writes nowhere.
        if (tty >= 0) close(tty);
        stream = fopen("/dev/null", "w");
        if (stream == nullptr) kst_fatal_error("cannot open tty-output");
    }
    start_curses(stream);
}

void kst_set_escape_delay() {
    // Curses believes an Esc only after this long without a following byte; its default of a
    // second makes Esc feel dead. A cursor key's bytes arrive together, well within 25 ms.
    if (getenv("ESCDELAY") == nullptr) set_escdelay(ESCAPE_DELAY_MS);
}

void kst_end_session() {
    if (!kestro_state.screen_initialised) return;
    kestro_state.screen_initialised = false; // a second call, or a failure below, does nothing
    if (kestro_vars.erase_on_exit) {
        wattrset(stdscr, A_NORMAL);
        wclear(stdscr);
        wrefresh(stdscr);
    }
    mousemask(0, nullptr);
    endwin();
    fflush(stdout);
}

void kst_end_resumed_curses() {
    if (!kestro_state.screen_initialised && stdscr != nullptr && !isendwin()) endwin();
}

int kst_open_terminal(char** path, int mode) {
    const char* name = nullptr;
    for (int fd : {STDERR_FILENO, STDOUT_FILENO, STDIN_FILENO}) {
        if (isatty(fd) && (name = ttyname(fd)) != nullptr) break;
    }
    *path = kst_strclone(name != nullptr ? name : "/dev/tty");
    return open(*path, mode);
}

void kst_setup_colors() {
    if (!has_colors()) {
        kestro_state.use_colors = false;
        kestro_state.use_shadow = false;
        return;
    }
    start_color();
    use_default_colors();
    for (kst_color_entry& entry : kst_colors) {
        // A highlight of -1 (neither ON nor OFF in the file) counts as on.
        entry.attr = kst_color_pair(entry.fg, entry.bg) | (entry.hilite != 0 ? A_BOLD : 0) |
                     (entry.ul != 0 ? A_UNDERLINE : 0) | (entry.rv != 0 ? A_REVERSE : 0);
    }
}

chtype kst_color_pair(int foreground, int background) {
    for (int n = 1; n < pair_counter; ++n) {
        if (made_pairs[n].foreground != foreground || made_pairs[n].background != background)
            continue;
        // A screen started after the pair was made (as tests do) does not know it yet.
        short f = 0;
        short b = 0;
        if (pair_content(static_cast<short>(n), &f, &b) != OK || f != foreground || b != background)
            init_pair(static_cast<short>(n), static_cast<short>(foreground),
                      static_cast<short>(background));
        return COLOR_PAIR(n);
    }
    if (pair_counter + 1 >= COLOR_PAIRS || pair_counter >= MAX_PAIRS) return 0;
    init_pair(static_cast<short>(pair_counter), static_cast<short>(foreground),
              static_cast<short>(background));
    made_pairs[pair_counter] = {foreground, background};
    return COLOR_PAIR(pair_counter++);
}

void kst_fill_area(WINDOW* win, int rows, int cols, chtype attr) {
    wattrset(win, static_cast<int>(attr));
    const int height = getmaxy(win);
    const int width = getmaxx(win);
    if (rows > height || cols > width) {
        // Blanks past an edge run on into the next row or pile up in the last cell.
        for (int y = 0; y < rows; ++y) {
            wmove(win, y, 0);
            for (int x = 0; x < cols; ++x)
                waddch(win, ' ');
        }
    } else if (rows > 0) {
        // A row at a time: a blank drawn as part of a line takes the window's attribute just as
        // one added on its own does, without curses' work per character for every cell.
        for (int y = 0; y < rows; ++y)
            mvwhline(win, y, 0, ' ', cols);
        // The cursor stays where adding the blanks one by one leaves it: after the last one, at
        // the start of the next row when that one ended a row, or on the bottom right cell.
        int y = rows - 1;
        int x = std::max(cols, 0);
        if (x == width) {
            if (y + 1 < height) {
                ++y;
                x = 0;
            } else {
                x = width - 1;
            }
        }
        wmove(win, y, x);
    }
    touchwin(win);
}

void kst_clear_screen() {
    kst_fill_area(stdscr, getmaxy(stdscr), getmaxx(stdscr), kst_attr(screen_color));
}

chtype kst_line_char(chtype ch) {
    if (!kestro_vars.ascii_lines && !kestro_vars.no_lines) return ch;
    // The line-drawing values are only known once curses has read the terminal description.
    struct line_row {
        chtype line;
        chtype ascii;
    };
    const line_row rows[] = {
        {ACS_ULCORNER, '+'}, {ACS_URCORNER, '+'}, {ACS_LLCORNER, '+'}, {ACS_LRCORNER, '+'},
        {ACS_LTEE, '+'},     {ACS_RTEE, '+'},     {ACS_HLINE, '-'},    {ACS_VLINE, '|'},
        {ACS_UARROW, '^'},   {ACS_DARROW, 'v'},
    };
    constexpr chtype GLYPH = A_CHARTEXT | A_ALTCHARSET;
    for (const line_row& row : rows) {
        if (row.line != 0 && (row.line & GLYPH) == (ch & GLYPH)) {
            chtype attributes = ch & ~GLYPH;
            return attributes | (kestro_vars.ascii_lines ? row.ascii : ' ');
        }
    }
    return ch;
}

bool kst_screen_changes_pending() {
    return is_wintouched(newscr) || is_cleared(newscr) || is_cleared(curscr);
}

int kst_screen_lines() {
    return LINES > 0 ? LINES : kestro_state.screen_height;
}

int kst_screen_cols() {
    return COLS > 0 ? COLS : kestro_state.screen_width;
}

// The keep-tite step needs the loaded terminal description. <term.h> defines short macros
// (lines, columns, bell, ...) for every capability, so it comes last, where nothing can clash.
#include <term.h>

namespace {

// A capability a terminal description cancels reads as (char*)-1 rather than as null.
bool capability_present(const char* text) {
    return text != nullptr && text != reinterpret_cast<const char*>(-1); // NOLINT
}

bool private_mode_string(const char* text) {
    return capability_present(text) && strstr(text, "\033[?") != nullptr;
}

// Straight to the descriptor, past curses' buffer, so the order against curses' output is fixed.
// The whole string in as few writes as the terminal takes: each write is a system call and a
// wake-up of the terminal on the other side.
void write_bytes(int fd, const char* text) {
    size_t left = strlen(text);
    while (left > 0) {
        const ssize_t written = write(fd, text, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

void add_restore_bytes(const char* text) {
    if (!capability_present(text)) return;
    const size_t length = strlen(text);
    if (length >= restore.bytes.size() - restore.length) return;
    memcpy(restore.bytes.data() + restore.length, text, length);
    restore.length += length;
}

// SIGHUP (a closed ssh session) and SIGQUIT end the program by their default action, which
// leaves the terminal raw. Curses answers SIGINT and SIGTERM itself.
extern "C" void restore_and_end(int sig) {
    kst_restore_terminal_from_signal();
    signal(sig, SIG_DFL);
    raise(sig); // delivered, by the default action, as soon as the handler returns
}

} // namespace

void kst_prepare_terminal_restore() {
    restore.length = 0;
    restore.fd = kestro_state.screen_output != nullptr ? fileno(kestro_state.screen_output) : -1;
    if (cur_term == nullptr) return;
    // Mouse reporting off, then the cursor to the last line, plain attributes, the cursor shown,
    // the keypad back to normal and the normal screen (unless the keep-tite step dropped it).
    if (capability_present(tigetstr("XM")))
        add_restore_bytes(tiparm(tigetstr("XM"), 0));
    else if (capability_present(key_mouse))
        add_restore_bytes("\033[?1000l");
    if (capability_present(cursor_address) && LINES > 0)
        add_restore_bytes(tiparm(cursor_address, LINES - 1, 0));
    add_restore_bytes(exit_attribute_mode);
    add_restore_bytes(cursor_normal);
    add_restore_bytes(keypad_local);
    add_restore_bytes(exit_ca_mode);
}

void kst_restore_terminal_from_signal() {
    for (const saved_modes& saved : restore.terminals)
        if (saved.fd >= 0) tcsetattr(saved.fd, TCSANOW, &saved.modes);
    if (restore.fd >= 0 && restore.length > 0) {
        ssize_t ignored = write(restore.fd, restore.bytes.data(), restore.length);
        (void)ignored;
    }
}

namespace {

void catch_ending_signals() {
    for (int sig : {SIGHUP, SIGQUIT}) {
        struct sigaction action {};
        action.sa_handler = restore_and_end;
        sigemptyset(&action.sa_mask);
        struct sigaction previous {};
        // A signal the caller ignores (nohup) stays ignored.
        if (sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL)
            sigaction(sig, &action, nullptr);
    }
}

} // namespace

void kst_drop_alternate_screen(FILE* stream) {
    if (kestro_vars.keep_tite || stream == nullptr || cur_term == nullptr) return;
    int fd = fileno(stream);
    if (fd < 0 || (fd == fileno(stdout) && !isatty(fd))) return;
    if (!capability_present(key_mouse) || !private_mode_string(enter_ca_mode) ||
        !private_mode_string(exit_ca_mode))
        return;
    // Curses' own output so far has been sent by the caller (the keypad string at start, a
    // refresh for the lone --clear), so the switch back cannot overtake it.
    write_bytes(fd, exit_ca_mode);
    if (capability_present(clear_screen)) write_bytes(fd, clear_screen);
    // Without the strings, ending curses leaves the last box on the normal screen. The wide
    // library sends what it looks up, not what term.h's names point at, so each string is emptied
    // where the lookup finds it too: a second switch back would also put the cursor back where
    // the run began, and the shell's prompt would land on the box.
    for (const char* name : {"smcup", "rmcup"}) {
        char* text = tigetstr(name);
        if (capability_present(text)) *text = '\0';
    }
    enter_ca_mode = nullptr;
    exit_ca_mode = nullptr;
}
