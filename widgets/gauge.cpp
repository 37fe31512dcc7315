// The gauge shows a percentage bar that a script moves by writing numbers (and new prompt texts)
// to the program's standard input. It reads no keys of its own, so it registers no table: the
// input loop polls the script's stream and hands each burst of lines to the gauge's record.

#include "widgets/widgets.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "interact/text.h"
#include "screen/screen.h"

namespace {

// A burst of lines is read without drawing in between, but a script that writes without pause
// must still see its bar move now and then.
constexpr long BURST_NANOSECONDS = 50'000'000;
constexpr int BURST_CHECK_LINES = 256; // lines between two looks at the clock
constexpr int MESSAGE_LIMIT = KST_GAUGE_MESSAGE_SIZE - 2;
constexpr int WAIT_MS = 100; // the longest wait for a line before the keys are looked at again

// The script's lines, read from the stream's descriptor into a buffer of the gauge's own, so that
// it can tell whether a whole line is waiting: stdio cannot say what it holds. The bytes belong
// to the stream, not to one gauge, so that those read ahead survive the gauge a resize replaces.
class line_reader {
  public:
    enum status { line, end, failed, interrupted, not_yet };

    // Serves the given stream; bytes left over from another stream are dropped.
    void use(FILE* stream) {
        if (stream == stream_) return;
        stream_ = stream;
        start_ = 0;
        end_ = 0;
        at_end_ = false;
    }
    // Drops what a closed stream left: only the stream still open for reading is kept.
    void keep_only(FILE* open_stream) {
        if (stream_ != open_stream) use(nullptr);
    }

    // One line of at most KST_GAUGE_LINE_MAX characters (a longer one comes in parts), its
    // newline included, into text; not_yet when none is complete yet, right away without wait.
    status next(char* text, bool wait) {
        for (;;) {
            const size_t held = end_ - start_;
            const size_t look = std::min<size_t>(held, KST_GAUGE_LINE_MAX);
            const char* newline = static_cast<const char*>(memchr(data_ + start_, '\n', look));
            if (newline != nullptr)
                return take(text, static_cast<size_t>(newline - (data_ + start_)) + 1);
            if (held >= KST_GAUGE_LINE_MAX) return take(text, whole_characters(held));
            if (at_end_) return held > 0 ? take(text, held) : end;
            const status got = fill(wait);
            if (got != line) return got;
        }
    }

    // Whether next would give a line (or the end) without waiting.
    bool line_waiting() {
        for (;;) {
            const size_t held = end_ - start_;
            if (at_end_ || held >= KST_GAUGE_LINE_MAX ||
                memchr(data_ + start_, '\n', held) != nullptr)
                return true;
            if (fill(false) != line) return false;
        }
    }

  private:
    // How many of a long line's first KST_GAUGE_LINE_MAX bytes make whole characters, so that
    // its parts never split one.
    size_t whole_characters(size_t held) const {
        char head[KST_GAUGE_LINE_MAX + 5];
        const size_t copied = std::min(held, sizeof head - 1);
        memcpy(head, data_ + start_, copied);
        head[copied] = '\0';
        int cut = 0;
        for (int length; cut < KST_GAUGE_LINE_MAX; cut += length) {
            length = kst_char_length(head + cut);
            if (length == 0 || cut + length > KST_GAUGE_LINE_MAX) break;
        }
        return cut > 0 ? static_cast<size_t>(cut) : KST_GAUGE_LINE_MAX;
    }

    status take(char* text, size_t length) {
        memcpy(text, data_ + start_, length);
        text[length] = '\0';
        start_ += length;
        return line;
    }

    // Reads what the descriptor has; line when bytes (or the end) arrived.
    status fill(bool wait) {
        if (stream_ == nullptr) return end;
        const int fd = fileno(stream_);
        if (fd < 0 || fcntl(fd, F_GETFL) == -1) return failed;
        pollfd watch{fd, POLLIN, 0};
        // The wait is bounded: a resize that comes just before it would not interrupt it, and
        // the box must still answer that resize while the script is quiet.
        const int ready = poll(&watch, 1, wait ? WAIT_MS : 0);
        if (ready < 0) return errno == EINTR ? interrupted : failed;
        if (ready == 0) return not_yet;
        if (start_ > 0) {
            memmove(data_, data_ + start_, end_ - start_);
            end_ -= start_;
            start_ = 0;
        }
        const ssize_t got = read(fd, data_ + end_, sizeof data_ - end_);
        if (got < 0) {
            if (errno == EINTR) return interrupted;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return not_yet;
            return failed;
        }
        if (got == 0)
            at_end_ = true;
        else
            end_ += static_cast<size_t>(got);
        return line;
    }

    FILE* stream_ = nullptr;
    char data_[65536];
    size_t start_ = 0;
    size_t end_ = 0;
    bool at_end_ = false;
};

line_reader reader;
kst_gauge* live_gauges = nullptr;

kst_gauge* as_gauge(input_callback* cb) {
    return reinterpret_cast<kst_gauge*>(cb);
}

bool is_live(const kst_gauge* gauge) {
    for (const kst_gauge* p = live_gauges; p != nullptr; p = p->next_gauge)
        if (p == gauge) return true;
    return false;
}

void unlink_gauge(kst_gauge* gauge) {
    for (kst_gauge** slot = &live_gauges; *slot != nullptr; slot = &(*slot)->next_gauge) {
        if (*slot == gauge) {
            *slot = gauge->next_gauge;
            return;
        }
    }
}

// read_data: a line, traced raw and tidied as prompts are.
line_reader::status read_data(char* text, bool wait) {
    const line_reader::status got = reader.next(text, wait);
    if (got != line_reader::line) return got;
    kst_trace_printf("read_data:%s", text);
    kst_tidy_text(text);
    return got;
}

bool opens_block(const char* text) {
    return strncmp(text, "XXX", 3) == 0;
}

// Inside a block the next line is awaited, also across a signal: giving up there would read the
// rest of the block as percentages and its closing line as the start of another block.
line_reader::status read_block_line(char* text) {
    line_reader::status got;
    do
        got = read_data(text, true);
    while (got == line_reader::interrupted || got == line_reader::not_yet);
    return got;
}

enum class unit { done, open_block, ended, interrupted, idle };

// One percentage line or one "XXX" block, waiting for its lines.
unit read_unit(kst_gauge* gauge) {
    char text[KST_GAUGE_LINE_MAX + 1];
    const line_reader::status got = read_data(text, true);
    if (got == line_reader::not_yet) return unit::idle;
    if (got == line_reader::interrupted) return unit::interrupted;
    if (got != line_reader::line) return unit::ended;
    int value = 0;
    if (!opens_block(text)) {
        if (kst_gauge_number(text, &value)) gauge->percent = value;
        return unit::done;
    }

    // The block's first line is never its end, even when it starts with "XXX".
    if (read_block_line(text) != line_reader::line) return unit::open_block;
    gauge->message[0] = '\0';
    if (kst_gauge_number(text, &value))
        gauge->percent = value;
    else
        memcpy(gauge->message, text, strlen(text) + 1);
    bool closed = false;
    while (read_block_line(text) == line_reader::line) {
        if (opens_block(text)) {
            closed = true;
            break;
        }
        // A line that does not fit is dropped; a shorter one after it may still fit.
        const size_t held = strlen(gauge->message);
        const size_t length = strlen(text);
        if (held + length <= MESSAGE_LIMIT) memcpy(gauge->message + held, text, length + 1);
    }
    if (gauge->prompt != gauge->message) free(gauge->prompt);
    gauge->prompt = gauge->message;
    return closed ? unit::done : unit::open_block;
}

long elapsed_since(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1'000'000'000L + (now.tv_nsec - start.tv_nsec);
}

// Ends the gauge at the end of its input: the last picture stays on the terminal.
void finish(kst_gauge* gauge) {
    kst_gauge_draw(gauge);
    kst_detach_callback(&gauge->callback);
}

} // namespace

bool kst_gauge_number(const char* line, int* value) {
    char* stop = nullptr;
    errno = 0;
    const long number = strtol(line, &stop, 10);
    if (*stop != '\0' && isspace(static_cast<unsigned char>(*stop)) == 0) return false;
    if (number < 0) return false;
    *value = static_cast<int>(std::min<long>(number, INT_MAX));
    return true;
}

int kst_gauge_filled(int cells, long long share) {
    if (cells <= 0 || share <= 99) return 0;
    return static_cast<int>(std::min<long long>(share / 100, cells));
}

void kst_gauge_blank(WINDOW* win, int row, int column, int cells, chtype attr) {
    wattrset(win, attr);
    wmove(win, row, column);
    for (int i = 0; i < cells; ++i)
        waddch(win, ' ');
}

void kst_gauge_invert(WINDOW* win, int row, int column, int filled, chtype attr) {
    const bool reversed = (attr & A_REVERSE) != 0;
    if (reversed)
        wattroff(win, A_REVERSE);
    else
        wattrset(win, A_REVERSE);
    wmove(win, row, column);
    for (int i = 0; i < filled; ++i) {
        chtype cell = winch(win);
        if (reversed) cell &= ~A_REVERSE;
        waddch(win, cell);
    }
}

void kst_draw_gauge_bar(WINDOW* win, int row, int box_width, int percent) {
    const chtype bar = kst_attr(gauge_color);
    const int cells = std::max(box_width - 8, 0);
    kst_gauge_blank(win, row, 4, cells, bar);
    // A number wider than the bar is cut at its ends, so that the frame stays whole.
    char number[16];
    snprintf(number, sizeof number, "%3d%%", percent);
    for (int i = 0, column = box_width / 2 - 2; number[i] != '\0'; ++i, ++column)
        if (column >= 4 && column < 4 + cells) mvwaddch(win, row, column, number[i]);
    kst_gauge_invert(win, row, 4, kst_gauge_filled(cells, static_cast<long long>(cells) * percent),
                     bar);
}

kst_gauge* kst_gauge_create(const char* title, const char* text, int height, int width,
                            int percent) {
    char* prompt = kst_prompt_copy(text != nullptr ? text : "").release();
    kst_scoped_value<bool> purge(kestro_state.purge_text_cache, true);
    auto* gauge = static_cast<kst_gauge*>(calloc(1, sizeof(kst_gauge)));
    if (gauge == nullptr) kst_fatal_error("cannot allocate memory in kestro_gauge");

    kst_auto_size(title, prompt, &height, &width, 4, 16);
    WINDOW* win = kst_open_widget_box(height, width, "gauge", nullptr, nullptr);

    gauge->callback.input = kestro_state.pipe_input;
    gauge->callback.window = win;
    gauge->callback.keep_window = true; // the release hook deletes it, once
    gauge->callback.bg_task = true;
    gauge->callback.on_key = kst_gauge_key;
    gauge->callback.on_input = kst_gauge_read;
    gauge->title = kst_strclone(title != nullptr ? title : "");
    gauge->prompt = prompt;
    gauge->percent = percent;
    gauge->height = height;
    gauge->width = width;
    gauge->next_gauge = live_gauges;
    live_gauges = gauge;
    return gauge;
}

void kst_gauge_set_percent(kst_gauge* gauge, int percent) {
    kst_scoped_value<bool> purge(kestro_state.purge_text_cache, true);
    curs_set(0);
    gauge->percent = percent;
    kst_gauge_draw(gauge);
}

void kst_gauge_draw(kst_gauge* gauge) {
    WINDOW* win = gauge->callback.window;
    if (win == nullptr) return;
    const int h = gauge->height;
    const int w = gauge->width;
    werase(win);
    kst_draw_box2(win, 0, 0, h, w, kst_attr(kestro_color), kst_attr(border_color),
                  kst_attr(border2_color));
    kst_draw_box_title(win, gauge->title);
    wattrset(win, kst_attr(kestro_color));
    kst_draw_hline_text(win, false);
    kst_draw_text(win, gauge->prompt, h, w);

    kst_draw_box2(win, h - 4, 3, 3, w - 6, kst_attr(kestro_color), kst_attr(border_color),
                  kst_attr(border2_color));
    kst_draw_gauge_bar(win, h - 3, w, gauge->percent);
    wrefresh(win);
}

bool kst_gauge_read(input_callback* cb) {
    kst_gauge* gauge = as_gauge(cb);
    FILE* input = cb->input != nullptr ? cb->input : kestro_state.pipe_input;
    if (input == nullptr) {
        finish(gauge);
        return false;
    }
    reader.use(input);
    // Every line already waiting is taken before the one redraw, so that a fast script is never
    // held back by its own bar; the last value read is the one shown.
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (int units = 0;; ++units) {
        if (units > 0) {
            if (!reader.line_waiting()) break;
            if (units % BURST_CHECK_LINES == 0 && elapsed_since(start) >= BURST_NANOSECONDS) break;
        }
        switch (read_unit(gauge)) {
        case unit::done:
            continue;
        case unit::ended:
            finish(gauge);
            return false;
        case unit::open_block:
        case unit::interrupted:
            kst_gauge_draw(gauge);
            return false;
        case unit::idle:
            if (units > 0) kst_gauge_draw(gauge);
            return false;
        }
    }
    kst_gauge_draw(gauge);
    return true;
}

bool kst_gauge_key(input_callback* cb, int key, int fkey, int* result) {
    *result = KST_OK;
    if (key != -1 || fkey != 0) return true;
    kst_gauge* gauge = as_gauge(cb);
    kst_gauge_read(cb);
    // A gauge its read has ended is freed already: answering "finished" would make the caller
    // remove it a second time.
    if (!is_live(gauge)) return true;
    return gauge->callback.input != nullptr;
}

void kst_gauge_release(input_callback* cb) {
    kst_gauge* gauge = as_gauge(cb);
    if (!is_live(gauge)) return;
    if (gauge->prompt != gauge->message) free(gauge->prompt);
    gauge->prompt = gauge->message;
    free(gauge->title);
    gauge->title = nullptr;
    if (cb->window != nullptr) kst_delete_window(cb->window);
    cb->window = nullptr;
    reader.keep_only(kestro_state.pipe_input);
    unlink_gauge(gauge);
}

void kst_gauge_free(kst_gauge* gauge) {
    if (gauge != nullptr && is_live(gauge)) kst_detach_callback(&gauge->callback);
    curs_set(1);
}

int kestro_gauge(const char* title, const char* prompt, int height, int width, int percent) {
    kst_gauge* gauge = kst_gauge_create(title, prompt, height, width, percent);
    kst_trace_printf("# gauge args:\n");
    kst_trace_string("title", title);
    kst_trace_string("message", prompt);
    kst_trace_number("height", height);
    kst_trace_number("width", width);
    kst_trace_number("percent", percent);

    // The input loop clears this when it removes the record, at the end of the input.
    input_callback* live = &gauge->callback;
    kst_attach_callback_owned(&live, kst_gauge_release);
    kst_gauge_set_percent(gauge, percent);
    kst_trace_screen(gauge->callback.window);

    // Without a stream (an earlier gauge read it to its end) there is nothing to wait for.
    if (live->input == nullptr) kst_gauge_read(live);
    while (live != nullptr) {
        gauge = as_gauge(live);
        int fkey = 0;
        const int key = kst_getc(gauge->callback.window, &fkey);
        if (live != nullptr && fkey != 0 && key == KEY_RESIZE) {
            const int percent_now = gauge->percent;
            kst_catch_resize(gauge->callback.window);
            // The screen is cleared before the new box is made, so that its shadow stays.
            kst_prepare_redraw(gauge->callback.window);
            gauge->callback.window = nullptr; // deleted by the redraw
            gauge->callback.owner_slot = nullptr;
            gauge->callback.input = nullptr; // the stream stays open for the new gauge
            kst_detach_callback(&gauge->callback);
            // The command-line text comes back: a block's text is not carried over.
            kst_gauge* fresh = kst_gauge_create(title, prompt, height, width, percent_now);
            live = &fresh->callback;
            kst_attach_callback_owned(&live, kst_gauge_release);
            kst_gauge_set_percent(fresh, fresh->percent);
            kst_trace_screen(fresh->callback.window);
            continue;
        }
        if (live == nullptr) break;
        // Keys, Escape included, change nothing: only the end of the input ends the gauge. The
        // script's lines are read after a key too, so that neither keys held down nor a lost
        // terminal (whose every read gives Escape at once) can keep the gauge from its input.
        kst_gauge_read(live);
        if (live != nullptr && live->input == nullptr) break;
    }
    kst_gauge_free(live != nullptr ? as_gauge(live) : nullptr);
    return KST_OK;
}
