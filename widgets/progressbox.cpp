// The program and progress boxes show the output of a command or of the program's standard input
// as it arrives, scrolling up; the program box then waits for OK.

#include "widgets/widgets.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <new>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "interact/text.h"
#include "screen/screen.h"

constexpr key_binding progressbox_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_CHAR_KEY(' ', KSTK_ENTER),
    KST_FUNC_KEY(KEY_DOWN, KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_UP, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_LEFT, KSTK_FIELD_PREV),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(progressbox_bindings));

kst_progress_lines::kst_progress_lines(bool tab_correct, int tab_len)
    : tab_correct_(tab_correct), tab_len_(tab_len > 0 ? tab_len : KST_DEFAULT_TAB_LEN) {
    line_.reserve(KST_PROGRESS_LINE_MAX);
}

void kst_progress_lines::append(const char* part, std::size_t size) {
    const std::size_t room = KST_PROGRESS_LINE_MAX - line_.size();
    if (!tab_correct_) {
        line_.append(part, std::min(size, room));
        return;
    }
    for (std::size_t i = 0; i < size && line_.size() < KST_PROGRESS_LINE_MAX; ++i) {
        if (part[i] != '\t') {
            line_.push_back(part[i]);
            continue;
        }
        // The line so far holds no tab (each became blanks), so its columns are its characters'.
        int column = 0;
        for (const char* p = line_.c_str(); *p != '\0'; p += kst_char_length(p))
            column += kst_char_width(p);
        const int stop = (column / tab_len_ + 1) * tab_len_;
        for (; column < stop && line_.size() < KST_PROGRESS_LINE_MAX; ++column)
            line_.push_back(' ');
    }
}

void kst_progress_history::limit(int rows) {
    const int capacity = std::max(rows, 0);
    if (capacity == static_cast<int>(ring_.size())) return;
    std::vector<std::string> kept(static_cast<std::size_t>(capacity));
    const int count = std::min(count_, capacity);
    for (int k = 1; k <= count; ++k)
        kept[static_cast<std::size_t>(count - k)] = std::move(ring_[ring_index(k)]);
    ring_ = std::move(kept);
    count_ = count;
    newest_ = count - 1;
}

void kst_progress_history::add(std::string_view line) {
    if (ring_.empty()) return;
    newest_ = (newest_ + 1) % static_cast<int>(ring_.size());
    ring_[static_cast<std::size_t>(newest_)].assign(line);
    count_ = std::min(count_ + 1, static_cast<int>(ring_.size()));
}

const std::string& kst_progress_history::recent(int k) const {
    return ring_[ring_index(k)];
}

std::size_t kst_progress_history::ring_index(int k) const {
    const int size = static_cast<int>(ring_.size());
    return static_cast<std::size_t>(((newest_ - (k - 1)) % size + size) % size);
}

namespace {

using clock_type = std::chrono::steady_clock;
// While lines keep coming, the screen still follows them this often.
constexpr auto SHOW_INTERVAL = std::chrono::milliseconds(40);
constexpr std::size_t READ_BLOCK = 65536;
constexpr int PAUSE_ROWS = 2; // the text window's rows under the separator and the buttons

// One program or progress box: what the caller asked for, kept to lay the box out again after a
// resize, the current layout, and the lines that survive it. The destructor is the one way out.
class progress_box {
  public:
    progress_box(const char* title, const char* text, int height, int width, const char** labels,
                 FILE* input)
        : title_(title), text_(text != nullptr ? text : ""), asked_height_(height),
          asked_width_(width), labels_(labels), input_(input),
          lines_(kestro_vars.tab_correct, kestro_state.tab_len) {}
    ~progress_box() {
        if (win_ != nullptr) kst_delete_window(win_);
        kst_mouse_clear();
    }
    progress_box(const progress_box&) = delete;
    progress_box& operator=(const progress_box&) = delete;

    void lay_out();
    void read_input();
    int wait_for_button();
    void show_last() {
        wrefresh(win_);
        kst_trace_screen(win_);
    }

  private:
    void add_line(std::string_view line);
    void draw_line(int row, const std::string& line);
    void repaint();
    void show();
    void take_keys();
    void wait_for_input(int fd);
    void resize(int keep_free);
    void draw_button_row(int button) const {
        kst_draw_buttons(win_, height_ - 2, 0, labels_, std::max(button, 0), false, width_);
    }

    const char* const title_;
    const char* const text_;
    const int asked_height_;
    const int asked_width_;
    const char** const labels_; // nullptr for the box without buttons
    FILE* const input_;

    WINDOW* win_ = nullptr;
    WINDOW* text_win_ = nullptr;
    kst_heap_text prompt_;
    int height_ = 0;
    int width_ = 0;
    int rows_ = 0; // of the text window

    kst_progress_lines lines_;
    kst_progress_history history_;
    int used_rows_ = 0; // the text window's rows that show lines, from the top
    bool changed_ = false;
    bool watch_keys_ = true; // keys (a resize) are read while the box waits for input
    clock_type::time_point shown_at_ = clock_type::now();
};

void progress_box::lay_out() {
    prompt_ = kst_prompt_copy(text_);
    height_ = asked_height_;
    width_ = asked_width_;
    kst_auto_size(title_, prompt_.get(), &height_, &width_, 4, 16);
    win_ = kst_open_widget_box(height_, width_, "progressbox", progressbox_bindings, labels_);
    kst_draw_box_title(win_, title_);
    kst_draw_hline_text(win_, false);

    int top = 1;
    // The text keeps at least one row for the output below its line.
    if (prompt_.get()[0] != '\0' && height_ - 4 >= 1) {
        wattrset(win_, kst_attr(kestro_color));
        int text_rows = 0;
        int text_columns = 0;
        kst_layout_text(win_, prompt_.get(), height_ - 2, width_, &text_rows, &text_columns);
        const int line_row = text_rows + 1;
        wmove(win_, line_row, 1);
        for (int x = 0; x < width_ - 2; ++x)
            waddch(win_, kst_line_char(ACS_HLINE));
        top = line_row + 1;
    }
    rows_ = std::max(height_ - 1 - top, 1);
    text_win_ =
        kst_create_subwindow(win_, rows_, width_ - 2, getbegy(win_) + top, getbegx(win_) + 1);
    keypad(text_win_, TRUE);
    wtimeout(text_win_, 0);
    wnoutrefresh(win_);
    wmove(win_, rows_, 2);
    history_.limit(rows_);
    used_rows_ = std::min(used_rows_, history_.size());
    repaint();
}

void progress_box::draw_line(int row, const std::string& line) {
    const chtype text_attr = kst_attr(kestro_color);
    wattrset(text_win_, text_attr);
    if ((kestro_state.color_mode & 2) != 0) {
        kst_scoped_value<bool> colors(kestro_vars.colors, true);
        chtype attr = text_attr;
        wmove(text_win_, row, 1);
        kst_write_escaped(text_win_, line.c_str(), width_ - 3, &attr);
        wattrset(text_win_, text_attr);
    } else {
        wmove(text_win_, row, 0);
        kst_write_padded(text_win_, line.c_str(), width_ - 2);
    }
}

// The window shows the most recent lines from its top row down, so it is drawn from the
// history alone, however many lines went by since it was last shown.
void progress_box::repaint() {
    kst_fill_area(text_win_, rows_, width_ - 2, kst_attr(kestro_color));
    for (int row = 0; row < used_rows_; ++row)
        draw_line(row, history_.recent(used_rows_ - row));
    changed_ = true;
}

void progress_box::add_line(std::string_view line) {
    kst_trace_printf("READ %.*s\n", static_cast<int>(line.size()), line.data());
    history_.add(line);
    used_rows_ = std::min(used_rows_ + 1, rows_);
    changed_ = true;
}

void progress_box::show() {
    if (changed_) {
        repaint();
        wrefresh(text_win_);
        changed_ = false;
    }
    shown_at_ = clock_type::now();
}

// Keys typed while the box reads are dropped; only a resize is acted on.
void progress_box::take_keys() {
    for (;;) {
        const int key = wgetch(text_win_);
        if (key == ERR) break;
        if (key == KEY_RESIZE) resize(0);
    }
}

// Shows what has been read and sleeps until more comes, answering a resize meanwhile. When the
// input is the terminal itself, keys are its input and are left to it.
void progress_box::wait_for_input(int fd) {
    show();
    watch_keys_ = watch_keys_ && fd != STDIN_FILENO;
    if (watch_keys_) take_keys();
    pollfd watched[2] = {{fd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int ready = poll(watched, watch_keys_ ? 2 : 1, -1);
    // A terminal that has gone away would wake the wait at once, again and again.
    if (watch_keys_ && (watched[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        watch_keys_ = false;
    // A signal (the terminal's new size, the command's end) also ends the wait.
    if (watch_keys_ && (ready < 0 || (watched[1].revents & POLLIN) != 0)) take_keys();
}

bool input_ready(int fd) {
    pollfd watched = {fd, POLLIN, 0};
    return poll(&watched, 1, 0) > 0;
}

void progress_box::read_input() {
    if (input_ == nullptr) {
        kst_trace_printf("READ %s\n", "");
        return;
    }
    const int fd = fileno(input_);
    std::vector<char> block(READ_BLOCK);
    for (;;) {
        if (!input_ready(fd)) {
            wait_for_input(fd);
            continue;
        }
        const ssize_t got = read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR) {
            clearerr(input_);
            continue;
        }
        if (got <= 0) break;
        lines_.feed(block.data(), static_cast<std::size_t>(got),
                    [this](std::string_view line) { add_line(line); });
        if (clock_type::now() - shown_at_ >= SHOW_INTERVAL) {
            show();
            if (watch_keys_ && fd != STDIN_FILENO) take_keys();
        }
    }
    // A last line without its newline is shown like any other.
    if (lines_.pending())
        add_line(lines_.pending_line());
    else
        kst_trace_printf("READ %s\n", "");
    show();
}

// A resize lays the box out again for the size asked for and shows the most recent lines that
// fit, keeping the rows under the button row free while the box waits for a button.
void progress_box::resize(int keep_free) {
    kst_catch_resize(win_);
    prompt_.reset();
    kst_prepare_redraw(win_);
    win_ = nullptr;
    lay_out();
    used_rows_ = std::clamp(rows_ - keep_free, 0, history_.size());
    repaint();
    show();
}

int progress_box::wait_for_button() {
    // The last two rows of the text window lie under the separator and the buttons.
    used_rows_ = std::clamp(rows_ - PAUSE_ROWS, 0, used_rows_);
    changed_ = true;
    show();

    int button = kst_default_button();
    int result = KST_UNKNOWN;
    bool framed = false;
    while (result == KST_UNKNOWN) {
        if (!framed) {
            kst_draw_button_separator(win_, kst_attr(border_color), kst_attr(border2_color),
                                      kst_attr(kestro_color));
            framed = true;
        }
        draw_button_row(button);
        kst_trace_screen(win_);

        int fkey = 0;
        int key = kst_getc_mouse(win_, &fkey);
        // Beside background tasks the reader wakes with no key whenever their inputs are idle.
        if (key == -1 && kestro_state.callback_list != nullptr) continue;
        if (kst_result_key(key, fkey, &result)) {
            if (!kst_button_key(result, &button, &key, &fkey)) break;
            result = KST_UNKNOWN;
        }
        if (key == -1) continue; // a failed read at the end of a resize burst asks for nothing

        if (fkey == 0) {
            const int hot = kst_match_button_hotkey(key, labels_);
            if (hot >= 0)
                result = kst_ok_buttoncode(hot);
            else if (key > 0)
                beep();
            continue;
        }
        switch (key) {
        case KSTK_FIELD_NEXT:
            button = kst_focus_after(labels_, button);
            break;
        case KSTK_FIELD_PREV:
            button = kst_focus_before(labels_, button);
            break;
        case KSTK_ENTER:
            result = kst_ok_buttoncode(std::max(button, 0));
            break;
        case KEY_RESIZE:
            resize(PAUSE_ROWS);
            framed = false;
            break;
        default:
            if (const kst_click click = kst_decode_click(key); click.kind != kst_click_kind::none) {
                const int code = kst_ok_buttoncode(click.code);
                result = code >= 0 ? code : KST_OK;
            } else {
                beep();
            }
            break;
        }
    }
    kst_add_last_key(-1);
    return result;
}

// Curses saves the cursor while it scrolls part of the screen, and some terminals keep the
// cursor's visibility with it and bring that back when the program leaves; saving it once more
// while it is shown leaves it shown.
void save_shown_cursor() {
    const char* save = tigetstr("sc");
    FILE* out = kestro_state.screen_output;
    if (save == nullptr || save == reinterpret_cast<char*>(-1) || out == nullptr) return;
    // Curses has written the shown cursor out already, so this comes after it.
    fputs(save, out);
    fflush(out);
}

int run_box(const char* title, const char* text, int height, int width, bool pause, FILE* input) {
    kst_trace_printf("# progressbox args:\n");
    kst_trace_string("title", title);
    kst_trace_string("message", text);
    kst_trace_number("height", height);
    kst_trace_number("width", width);
    kst_trace_number("pause", pause ? 1 : 0);
    kst_trace_number("fp", input != nullptr ? fileno(input) : -1);

    // The button row has no Cancel, so no key or button index may stand for one.
    kst_scoped_value<bool> no_cancel(kestro_vars.no_cancel, kestro_vars.no_cancel || pause);
    const char** labels = pause ? kst_labels_ok_only() : nullptr;
    const int cursor = curs_set(0);
    int result = KST_OK;
    try {
        progress_box box(title, text, height, width, labels, input);
        box.lay_out();
        box.read_input();
        if (cursor != ERR) {
            curs_set(1);
            save_shown_cursor();
        }
        if (pause)
            result = box.wait_for_button();
        else
            box.show_last();
    } catch (const std::bad_alloc&) {
        kst_fatal_error("cannot allocate memory in kst_progressbox");
    }
    return result;
}

// The piped input is the box's to read: once it has run, a later box finds no input.
int run_on_pipe(const char* title, const char* text, int height, int width, bool pause) {
    FILE* input = kestro_state.pipe_input;
    const int result = run_box(title, text, height, width, pause, input);
    kestro_state.pipe_input = nullptr;
    bool shared = input == nullptr || input == stdin;
    for (const input_callback* p = kestro_state.callback_list; p != nullptr; p = p->next)
        shared = shared || p->input == input;
    if (!shared) fclose(input);
    return result;
}

// The command's process, reaped as soon as it ends so that no zombie is left beside the box or
// the widgets after it. Only the handler and the box's end touch it.
volatile sig_atomic_t command_pid = 0;

void reap_command(int) {
    const int saved_errno = errno;
    const pid_t pid = command_pid;
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid) command_pid = 0;
    errno = saved_errno;
}

} // namespace

int kestro_prgbox(const char* title, const char* text, const char* command, int height, int width) {
    struct sigaction reaping {};
    reaping.sa_handler = reap_command;
    reaping.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&reaping.sa_mask);
    struct sigaction previous {};
    sigaction(SIGCHLD, &reaping, &previous);

    pid_t child = 0;
    FILE* output = kst_open_command(command, "r", &child);
    if (output == nullptr) {
        if (child > 0) waitpid(child, nullptr, WNOHANG);
        kst_fatal_error("pipe open failed: %s", command);
    }
    command_pid = child;
    // The child may have ended before its id was stored.
    reap_command(0);
    const int result = run_box(title, text, height, width, true, output);
    fclose(output);
    reap_command(0);
    // A command still running after closing its output is neither waited for nor killed.
    command_pid = 0;
    sigaction(SIGCHLD, &previous, nullptr);
    return result;
}

int kestro_programbox(const char* title, const char* text, int height, int width) {
    return run_on_pipe(title, text, height, width, true);
}

int kestro_progressbox(const char* title, const char* text, int height, int width) {
    return run_on_pipe(title, text, height, width, false);
}
