// The input loop: the one place keys are read. Besides translating keys through the bindings it
// applies --timeout, services the readers of background boxes between keystrokes, moves the
// keyboard between their windows on tab, and handles the few keys every widget shares (^L, ^T,
// ^V and the help-file key). Also the detaching of background boxes at the end of the run, the
// --last-key report and the terminal-size query that works before curses starts.
#include "interact/keys.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/kestro.h"
#include "screen/screen.h"
#include "widgets/widgets.h"

namespace {

constexpr int POLL_MS = 10;
constexpr int CONTINUATION_MS = 50; // the rest of a typed character, sent with its first byte
constexpr int RESIZE_LOOK_MS = 100; // how late a resize whose signal came mid-read is seen
constexpr int BACKGROUND_NAP_MS = 1000;
constexpr int KEY_TAB = KST_CTRL('I');
constexpr int KEY_REPAINT = KST_CTRL('L');
constexpr int KEY_DUMP = KST_CTRL('T');
constexpr int KEY_LITERAL = KST_CTRL('V');
// The curses codes that count as function keys (fkey set before translation).
constexpr int FIRST_CURSES_KEY = 258;
constexpr int LAST_CURSES_KEY = 510;

// The raw value of the most recent wgetch, read by the button hot-key match.
int last_key = -1;

// Set in the detached worker: a failure there ends it instead of detaching yet another one.
bool background_worker = false;

// When the --timeout of the key wait last armed by kst_getc runs out; 0 while none counts.
time_t key_deadline = 0;

// The time-out ran out: the trace says so, and with KESTRO_TIMEOUT set to a number the program
// ends with the TIMEOUT status instead of the widget ending as after ESC.
void report_timeout() {
    kst_trace_printf("# kst_getc: timeout expired\n");
    int ignored = 0;
    if (kst_getenv_number("KESTRO_TIMEOUT", &ignored)) kst_fatal_error("timeout");
}

bool in_window_lists(WINDOW* win) {
    return win != nullptr && static_cast<bool>(kst_find_window(win));
}

bool any_callback_input() {
    for (const input_callback* p = kestro_state.callback_list; p != nullptr; p = p->next)
        if (p->input != nullptr) return true;
    return false;
}

bool valid_descriptor(int fd) {
    return fd >= 0 && fcntl(fd, F_GETFL) != -1;
}

bool valid_stream(FILE* stream) {
    return stream != nullptr && valid_descriptor(fileno(stream));
}

// The callback's descriptor when select can watch it, else -1.
int watchable_descriptor(const input_callback* cb) {
    if (cb->input == nullptr) return -1;
    int fd = fileno(cb->input);
    // select's set has a fixed size; a higher descriptor would write past it.
    if (fd >= FD_SETSIZE || !valid_descriptor(fd)) return -1;
    return fd;
}

input_callback* last_callback() {
    input_callback* p = kestro_state.callback_list;
    while (p != nullptr && p->next != nullptr)
        p = p->next;
    return p;
}

input_callback* previous_callback(const input_callback* cb) {
    for (input_callback* p = kestro_state.callback_list; p != nullptr; p = p->next)
        if (p->next == cb) return p;
    return nullptr;
}

// Tab goes through the callbacks and back to the caller's window after the last; back-tab
// cycles among the callbacks only.
void move_focus(bool forward) {
    input_callback* focus = kestro_state.focused_callback;
    if (focus == nullptr)
        focus = kestro_state.callback_list;
    else if (forward)
        focus = focus->next;
    else if (focus == kestro_state.callback_list)
        focus = last_callback();
    else
        focus = previous_callback(focus);
    kestro_state.focused_callback = focus;
}

// The first callback whose input the last poll found readable and that has not been served yet.
// Searching from the head after every call keeps the walk safe when a handler removes records.
input_callback* next_ready(bool need_input_handler) {
    for (input_callback* p = kestro_state.callback_list; p != nullptr; p = p->next)
        if (p->input_ready && (!need_input_handler || p->on_input != nullptr)) return p;
    return nullptr;
}

// Gives readable inputs to their handlers. True when one of them changed the screen and the
// window is still there to be repainted.
bool serve_inputs(WINDOW* win) {
    bool changed = false;
    bool cursor_hidden = false;
    int cursor_before = 1;
    while (input_callback* cb = next_ready(true)) {
        cb->input_ready = false;
        if (!cursor_hidden) {
            cursor_before = curs_set(0);
            cursor_hidden = true;
        }
        if (cb->on_input(cb)) changed = true;
    }
    bool repaint = changed && in_window_lists(win);
    if (repaint) {
        wmove(win, getcury(win), getcurx(win));
        wrefresh(win);
    }
    if (cursor_hidden && cursor_before != ERR) curs_set(cursor_before);
    if (repaint) kst_refresh_window(win);
    return repaint;
}

// The background process's exit status, mapped before its handler is installed: the handler may
// only give the terminal back and leave.
int background_status = KST_ERROR & 0xff;

extern "C" void end_background(int) {
    kst_restore_terminal_from_signal();
    _exit(background_status);
}

void install_background_handlers() {
    background_status = kst_mapped_status(KST_ERROR);
    if (!kestro_vars.no_kill) signal(SIGHUP, end_background);
    signal(SIGINT, end_background);
    signal(SIGQUIT, end_background);
    signal(SIGSEGV, end_background);
}

// The middle process of the double fork: reports the worker's id and waits for it, so that the
// worker is never left without a parent that reaps it.
[[noreturn]] void wait_for_worker(pid_t worker) {
    if (worker < 0) _exit(KST_ERROR & 0xff);
    fprintf(stderr, "%d\n", static_cast<int>(worker));
    fflush(stderr);
    int status = 0;
    while (waitpid(worker, &status, 0) < 0) {
        if (errno != EINTR) _exit(KST_ERROR & 0xff);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : (KST_ERROR & 0xff));
}

// curses looks for a resize as a key read begins and when its wait is interrupted. A resize
// signalled in between, while the read's own refresh writes the screen, would go unseen until
// the next key in a read without end, so such a read is made of bounded ones that each look.
int read_key(WINDOW* win) {
    if (wgetdelay(win) >= 0) return wgetch(win);
    using clock = std::chrono::steady_clock;
    wtimeout(win, RESIZE_LOOK_MS);
    int key = ERR;
    for (;;) {
        const auto asked = clock::now();
        errno = 0;
        key = wgetch(win);
        if (key != ERR) break;
        // A signal (a child's end) cuts a wait short and is no key, as in a read without end.
        if (errno == EINTR) continue;
        // A read that fails before its time is up failed for good (the input is gone).
        if (clock::now() - asked < std::chrono::milliseconds(RESIZE_LOOK_MS / 2)) break;
    }
    wtimeout(win, -1);
    return key;
}

// In UTF-8 the bytes of a typed character arrive together; they are read as one key, its code
// point, so that fields insert it whole and hot keys can compare it. A byte that starts no
// character, or whose sequence breaks off, stays a key of its own.
int read_character(WINDOW* win) {
    int key = read_key(win);
    if (!kst_utf8_text() || key < 0xC2 || key > 0xF4) return key;
    char bytes[5] = {static_cast<char>(key)};
    const int needed = key >= 0xF0 ? 4 : key >= 0xE0 ? 3 : 2;
    const int delay = wgetdelay(win);
    wtimeout(win, CONTINUATION_MS);
    int got = 1;
    while (got < needed) {
        const int next = wgetch(win);
        if (next < 0x80 || next > 0xBF) {
            if (next != ERR) ungetch(next);
            break;
        }
        bytes[got++] = static_cast<char>(next);
    }
    wtimeout(win, delay);
    if (got == needed && kst_char_length(bytes) == needed) return kst_char_code(bytes);
    // The lone bytes stay in the order typed after this first one.
    for (int i = got - 1; i >= 1; --i)
        ungetch(static_cast<unsigned char>(bytes[i]));
    return key;
}

} // namespace

input_callback* kst_alloc_callback(std::size_t size) {
    if (size < sizeof(input_callback)) size = sizeof(input_callback);
    void* record = calloc(1, size);
    if (record == nullptr) kst_fatal_error("cannot allocate memory in kst_alloc_callback");
    return static_cast<input_callback*>(record);
}

int kst_arm_timeout(WINDOW* win, bool have_inputs) {
    kst_window_entry entry = win != nullptr ? kst_find_window(win) : kst_window_entry{};
    if (!entry) return 0;
    int wait = -1;
    int interval = 0;
    if (have_inputs || kestro_vars.pause_poll != 0) {
        wait = POLL_MS;
    } else {
        // A time-out too long for milliseconds in an int waits as long as it can.
        int seconds = kestro_vars.timeout_seconds;
        interval = seconds > INT_MAX / 1000 ? INT_MAX : seconds * 1000;
        wait = interval > 0 ? interval : -1;
    }
    wtimeout(win, wait);
    if (entry.window != nullptr) entry.window->key_wait = wait;
    if (entry.subwindow != nullptr) entry.subwindow->key_wait = wait;
    return interval;
}

int kst_getc(WINDOW* win, int* fkey) {
    int interval = kst_arm_timeout(win, any_callback_input());
    time_t deadline = time(nullptr) + kestro_vars.timeout_seconds;
    WINDOW* current = win;
    int result = -1;
    bool literal = false;

    for (;;) {
        // Also after a nested viewer (the help file) armed its own.
        key_deadline = interval > 0 ? deadline : 0;
        if (!in_window_lists(current)) return result;

        int key = read_character(current);
        last_key = key;
        *fkey = key >= FIRST_CURSES_KEY && key <= LAST_CURSES_KEY ? 1 : 0;
        if (literal) {
            if (in_window_lists(current)) keypad(current, TRUE);
            return key;
        }

        result = kst_translate_key(current, key, fkey);
        kst_trace_key(result, *fkey);
        time_t now = time(nullptr);

        if (*fkey == 0 || result != key) {
            if (result == -1) {
                if (interval > 0 && now >= deadline) {
                    report_timeout();
                    *fkey = 0;
                    return KST_ESCAPE_CHAR;
                }
                if (!valid_descriptor(STDIN_FILENO) || !valid_stream(kestro_state.output)) {
                    kst_trace_printf("# kst_getc: input or output is invalid\n");
                    *fkey = 0;
                    return KST_ESCAPE_CHAR;
                }
                int ready = kst_poll_inputs();
                if (ready == 0) {
                    if (interval > 0) continue;
                    return -1;
                }
                if (!in_window_lists(current) || kestro_state.callback_list == nullptr) return -1;
                if (serve_inputs(current)) continue;
                return -1;
            }
            bool focus_key = result == KEY_TAB || result == KEY_BTAB || result == KSTK_FIELD_NEXT ||
                             result == KSTK_FIELD_PREV;
            if (focus_key && kestro_state.callback_list != nullptr &&
                (key == KEY_TAB || key == KEY_BTAB)) {
                move_focus(key == KEY_TAB);
                input_callback* focus = kestro_state.focused_callback;
                current = focus != nullptr ? focus->window : win;
                kst_refresh_window(current);
                continue;
            }
            if (result == KEY_REPAINT) {
                if (in_window_lists(current)) {
                    touchwin(current);
                    wrefresh(curscr);
                }
                continue;
            }
            if (result == KEY_DUMP) {
                kst_trace_screen(current);
                continue;
            }
            if (result == KEY_LITERAL) {
                keypad(current, FALSE);
                literal = true;
                continue;
            }
            if (result == KSTK_HELPFILE) {
                if (kestro_vars.hfile != nullptr && in_window_lists(current)) {
                    int y = getcury(current);
                    int x = getcurx(current);
                    kst_show_helpfile("HELP", kestro_vars.hfile, 0, 0);
                    kst_refresh_window(current);
                    wmove(current, y, x);
                }
                continue;
            }
        }

        input_callback* focus = kestro_state.focused_callback;
        if (focus == nullptr) return result;
        int unused = 0;
        if (focus->on_key(focus, result, *fkey, &unused)) continue;
        bool own_window = focus->window == win;
        bool window_kept = focus->keep_window;
        kst_detach_callback(focus);
        kestro_state.focused_callback = nullptr;
        if (own_window && !window_kept) return result;
        current = win;
        literal = false;
        // That may have been the last background task: the 10 ms wait armed for polling it would
        // end every further read with no key, which the widget takes for a failed input.
        interval = kst_arm_timeout(win, any_callback_input());
    }
}

bool kst_timeout_ran_out() {
    if (key_deadline == 0 || time(nullptr) < key_deadline) return false;
    report_timeout();
    return true;
}

void kst_attach_callback(input_callback* cb) {
    if (cb == nullptr) return;
    // Linking a listed record again would make the list a loop.
    bool listed = false;
    for (const input_callback* p = kestro_state.callback_list; p != nullptr; p = p->next)
        if (p == cb) listed = true;
    if (!listed) {
        cb->next = kestro_state.callback_list;
        kestro_state.callback_list = cb;
    }
    kst_arm_timeout(cb->window, true);
}

void kst_attach_callback_owned(input_callback** owner_slot, void (*on_free)(input_callback* cb)) {
    if (owner_slot == nullptr || *owner_slot == nullptr) return;
    input_callback* cb = *owner_slot;
    cb->owner_slot = owner_slot;
    cb->on_free = on_free;
    kst_attach_callback(cb);
}

void kst_detach_callback(input_callback* cb) {
    if (cb == nullptr) return;
    if (FILE* input = cb->input; input != nullptr) {
        fclose(input);
        if (kestro_state.pipe_input == input) kestro_state.pipe_input = nullptr;
        // Several readers may share one stream; none of them may close it again.
        for (input_callback* p = kestro_state.callback_list; p != nullptr; p = p->next)
            if (p->input == input) p->input = nullptr;
        cb->input = nullptr;
    }
    if (!cb->keep_window && cb->window != nullptr) kst_delete_window(cb->window);
    for (input_callback** slot = &kestro_state.callback_list; *slot != nullptr;
         slot = &(*slot)->next) {
        if (*slot == cb) {
            *slot = cb->next;
            break;
        }
    }
    // An owner may remove the focused reader itself; the focus must not point at freed memory.
    if (kestro_state.focused_callback == cb) kestro_state.focused_callback = nullptr;
    if (cb->on_free != nullptr) cb->on_free(cb);
    if (cb->owner_slot != nullptr) *cb->owner_slot = nullptr;
    free(cb);
}

int kst_poll_inputs() {
    fd_set readable;
    FD_ZERO(&readable);
    int highest = -1;
    for (input_callback* p = kestro_state.callback_list; p != nullptr; p = p->next) {
        p->input_ready = false;
        int fd = watchable_descriptor(p);
        if (fd < 0) continue;
        FD_SET(fd, &readable);
        if (fd > highest) highest = fd;
    }
    timeval limit{0, POLL_MS * 1000};
    if (select(highest + 1, &readable, nullptr, nullptr, &limit) <= 0) return -1;
    int found = -1;
    for (input_callback* p = kestro_state.callback_list; p != nullptr; p = p->next) {
        int fd = watchable_descriptor(p);
        if (fd >= 0 && FD_ISSET(fd, &readable)) {
            p->input_ready = true;
            found = fd;
        }
    }
    return found;
}

bool kst_service_callbacks(int key, int fkey, int* result) {
    if (kestro_state.callback_list == nullptr) return false;
    if (kst_poll_inputs() == -1) return true;
    while (input_callback* cb = next_ready(false)) {
        cb->input_ready = false;
        if (!cb->on_key(cb, key, fkey, result)) kst_detach_callback(cb);
    }
    return kestro_state.callback_list != nullptr;
}

void kst_continue_in_background(int* result, int leave_code) {
    for (;;) {
        input_callback* p = kestro_state.callback_list;
        while (p != nullptr && p->keep_in_background)
            p = p->next;
        if (p == nullptr) break;
        kst_detach_callback(p);
    }
    if (kestro_state.callback_list == nullptr || background_worker) return;

    // The fatal-error path has ended the session already; repainting would bring curses back.
    bool session_running = kestro_state.screen_initialised;
    // Nothing reads keys from here on, and the shell that gets the terminal back would receive
    // every click as text.
    if (session_running) mousemask(0, nullptr);
    if (session_running) refresh();
    // Buffered output must be written once, not once per process.
    fflush(stdout);
    fflush(stderr);
    if (kestro_state.trace_output != nullptr) fflush(kestro_state.trace_output);
    if (kestro_state.output != nullptr) fflush(kestro_state.output);
    if (session_running) reset_shell_mode();

    // The calling script goes on at once, with the run's status: a run that failed must say so
    // even though a box of it goes on.
    pid_t middle = fork();
    if (middle != 0) _exit(middle > 0 ? kst_mapped_status(leave_code) : (KST_ERROR & 0xff));
    pid_t worker = fork();
    if (worker != 0) wait_for_worker(worker);

    background_worker = true;
    install_background_handlers();
    while (kestro_state.callback_list != nullptr) {
        if (!kst_service_callbacks(-1, 0, result)) break;
        napms(BACKGROUND_NAP_MS);
    }
    // After a fatal error the boxes' drawing resumed curses, which nothing else would end now.
    if (!session_running) kst_end_resumed_curses();
}

void kst_refresh_window(WINDOW* win) {
    if (!in_window_lists(win)) return;
    touchwin(win);
    wmove(win, getcury(win), getcurx(win));
    wrefresh(win);
    doupdate();
}

int kst_last_key() {
    return last_key;
}

void kst_forget_last_key() {
    last_key = -1;
}

void kst_add_last_key(int mode) {
    if (!kestro_vars.last_key) return;
    char number[16];
    snprintf(number, sizeof number, "%d", last_key);
    if (mode == 0 && kst_result_started()) kst_add_item_separator();
    kst_trace_printf("# kst_add_last_key(%s)\n", number);
    kst_add_result_item(number);
    if (mode > 0 || mode == -1) kst_add_item_separator();
}

int kst_show_helpfile(const char* title, const char* path, int height, int width) {
    if (kestro_vars.showing_help_file || path == nullptr || *path == '\0') return -1;
    kestro_vars_t saved;
    kst_snapshot_vars(&saved);
    kestro_vars.no_ok = false;
    kestro_vars.extra_button = false;
    kestro_vars.help_button = false;
    kestro_vars.ok_label = nullptr;
    kestro_vars.no_label = nullptr;
    kestro_vars.showing_help_file = true;
    // The viewer clears the regions when it ends and fills the button rows with its own; the
    // widget under it keeps its clicks and its buttons.
    kst_mouse_saved mouse = kst_mouse_save();
    const kst_label_rows labels = kst_save_label_rows();
    int code = kestro_textbox(title, path, height, width);
    kst_restore_label_rows(labels);
    kst_mouse_restore(std::move(mouse));
    kst_restore_snapshot(&saved);
    return code;
}

int kst_tty_size(int fd, int* rows, int* cols) {
    winsize size{};
    if (!isatty(fd) || ioctl(fd, TIOCGWINSZ, &size) != 0) return -1;
    *rows = size.ws_row;
    *cols = size.ws_col;
    return 0;
}
