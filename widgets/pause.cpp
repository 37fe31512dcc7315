// The pause box shows a prompt and a bar that counts down the given seconds; it ends when the time
// is up or when a button is chosen.

#include "widgets/widgets.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/screen.h"

constexpr key_binding pause_bindings[] = {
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
static_assert(kst_bindings_terminated(pause_bindings));

namespace {

constexpr int NAP_MS = 50;
constexpr long long NANOSECONDS = 1'000'000'000LL;
// The middle of the button row answers a click with OK even where no button is drawn.
constexpr int BUTTON_ROW_MOUSE_CODE = 10;

long long now_nanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * NANOSECONDS + now.tv_nsec;
}

// The box as the count-down draws it each second; its destructor is the one way out.
class pause_box {
  public:
    pause_box(const char** labels, const char* title, const char* prompt, int height, int width)
        : labels_(labels), title_(title), prompt_(prompt != nullptr ? prompt : ""),
          asked_height_(height), asked_width_(width) {}
    ~pause_box() {
        kst_mouse_clear();
        if (win_ != nullptr) kst_delete_window(win_);
    }
    pause_box(const pause_box&) = delete;
    pause_box& operator=(const pause_box&) = delete;

    WINDOW* window() const { return win_; }
    void open();
    // False when the time ran out while the terminal was too small for the box.
    bool rebuild_after_resize(long long milliseconds_left);
    void draw(int remaining, int total);
    void draw_buttons() { kst_draw_buttons(win_, height_ - 2, 0, labels_, button_, false, width_); }
    int button() const { return button_; }
    void select(int button) { button_ = std::max(button, 0); }

  private:
    void size();
    void build();

    const char** const labels_;
    const char* const title_;
    const char* const prompt_;
    const int asked_height_;
    const int asked_width_;
    WINDOW* win_ = nullptr;
    kst_heap_text text_;
    int height_ = 0;
    int width_ = 0;
    // The bar's frame below the top border, and the narrowest box sizing gives.
    kst_room_needed room_{.height = 7, .width = 16};
    int button_ = 0;
};

void pause_box::size() {
    text_ = kst_prompt_copy(prompt_);
    height_ = asked_height_;
    width_ = asked_width_;
    // Beyond the text: the bar's three rows, the separator and the buttons, so that the bar's
    // frame never covers the text's last row.
    kst_auto_size(title_, text_.get(), &height_, &width_, 5, 16);
    kst_widen_for_buttons(labels_, &width_);
}

void pause_box::build() {
    win_ = kst_open_widget_box(height_, width_, "pause", pause_bindings, labels_);
    nodelay(win_, TRUE);
}

void pause_box::open() {
    size();
    room_.allows(height_, width_);
    build();
}

bool pause_box::rebuild_after_resize(long long milliseconds_left) {
    kst_catch_resize(win_);
    text_.reset();
    kst_prepare_redraw(win_);
    win_ = nullptr;
    // The button waits for a terminal the box fits on again, while the seconds go on running.
    for (size(); !room_.allows(height_, width_); size()) {
        const long long started = now_nanoseconds();
        if (milliseconds_left <= 0 ||
            !kst_wait_for_room(static_cast<int>(std::min<long long>(milliseconds_left, INT_MAX))))
            return false;
        milliseconds_left -= (now_nanoseconds() - started) / 1'000'000;
    }
    build();
    return true;
}

void pause_box::draw(int remaining, int total) {
    const int h = height_;
    const int w = width_;
    const chtype bar = kst_attr(title_color);
    werase(win_);
    kst_draw_box2(win_, 0, 0, h, w, kst_attr(kestro_color), kst_attr(border_color),
                  kst_attr(border2_color));
    kst_draw_box_title(win_, title_);
    kst_draw_hline_text(win_, false);
    wattrset(win_, kst_attr(kestro_color));
    kst_draw_text(win_, text_.get(), h - 5, w);

    // The bar shrinks as the seconds run out.
    const int row = h - 5;
    const int cells = std::max(w - 8, 0);
    kst_draw_box2(win_, row - 1, 3, 3, w - 6, kst_attr(kestro_color), kst_attr(border_color),
                  kst_attr(border2_color));
    kst_gauge_blank(win_, row, 4, cells, bar);
    char seconds[16];
    snprintf(seconds, sizeof seconds, "%3d", remaining);
    mvwaddstr(win_, row, w / 2 - 2, seconds);
    kst_gauge_invert(
        win_, row, 4,
        kst_gauge_filled(cells, static_cast<long long>(remaining) * cells * 100 / total), bar);

    kst_mouse_mkregion(h - 2, w / 2 - 4, 1, 6, BUTTON_ROW_MOUSE_CODE);
    kst_draw_button_separator(win_, kst_attr(border_color), kst_attr(border2_color),
                              kst_attr(kestro_color));
    draw_buttons();
}

// What a key decides: a result code, or KST_UNKNOWN to go on counting.
int answer(pause_box& box, int key, int fkey) {
    int result = KST_UNKNOWN;
    if (kst_result_key(key, fkey, &result)) {
        int button = box.button();
        if (!kst_button_key(result, &button, &key, &fkey)) return result;
        box.select(button);
        result = KST_UNKNOWN;
    }
    switch (key) {
    case KSTK_FIELD_NEXT:
        box.select(kst_focus_after(kst_labels_ok_cancel(), box.button()));
        box.draw_buttons();
        return KST_UNKNOWN;
    case KSTK_FIELD_PREV:
        box.select(kst_focus_before(kst_labels_ok_cancel(), box.button()));
        box.draw_buttons();
        return KST_UNKNOWN;
    case KSTK_ENTER:
        if (kestro_vars.no_ok) return KST_OK;
        return kst_ok_buttoncode(box.button());
    case KSTK_LEAVE:
        return kst_ok_buttoncode(box.button());
    default:
        if (const kst_click click = kst_decode_click(key); click.kind != kst_click_kind::none) {
            // A click that no button takes (the middle of the row) answers OK.
            const int code = kst_ok_buttoncode(click.code);
            return code >= 0 ? code : KST_OK;
        }
        return KST_UNKNOWN; // letters, hot keys included, do nothing here
    }
}

} // namespace

int kestro_pause(const char* title, const char* prompt, int height, int width, int seconds) {
    kst_trace_printf("# pause args:\n");
    kst_trace_string("title", title);
    kst_trace_string("message", prompt);
    kst_trace_number("height", height);
    kst_trace_number("width", width);
    kst_trace_number("seconds", seconds);

    const int total = std::max(seconds, 1);
    // No count below 0 is shown: 0 or fewer seconds wait one second showing 0.
    int remaining = std::max(seconds, 0);
    const char** labels = kst_labels_ok_cancel();
    curs_set(0);
    // The count-down reads keys every few milliseconds; --timeout must not end it meanwhile.
    kst_scoped_value<int> no_timeout(kestro_vars.timeout_seconds, 0);
    kst_scoped_value<int> polling(kestro_vars.pause_poll, total);

    int result = KST_UNKNOWN;
    {
        pause_box box(labels, title, prompt, height, width);
        box.select(kst_default_button());
        box.open();
        // Seconds are counted from the clock, not from naps, so that a slow terminal does not
        // stretch them.
        const long long start = now_nanoseconds();
        for (int second = 0; result == KST_UNKNOWN; ++second) {
            box.draw(remaining, total);
            if (second == 0) {
                wrefresh(box.window());
                kst_trace_screen(box.window());
            }
            const long long deadline = start + (second + 1) * NANOSECONDS;
            for (long long now = now_nanoseconds(); result == KST_UNKNOWN && now < deadline;
                 now = now_nanoseconds()) {
                napms(static_cast<int>(
                    std::min<long long>(NAP_MS, (deadline - now) / 1'000'000 + 1)));
                int fkey = 0;
                const int key = kst_getc_mouse_once(box.window(), &fkey);
                if (key == -1) continue;
                if (fkey != 0 && key == KEY_RESIZE) {
                    // The count-down ends when its last second does.
                    const long long end = start + (std::max(seconds, 0) + 1LL) * NANOSECONDS;
                    if (!box.rebuild_after_resize((end - now_nanoseconds()) / 1'000'000)) {
                        result = KST_OK;
                        break;
                    }
                    box.draw(remaining, total);
                    wrefresh(box.window());
                    continue;
                }
                result = answer(box, key, fkey);
            }
            if (result != KST_UNKNOWN) break;
            if (remaining <= 0) result = KST_OK;
            --remaining;
        }
        kst_add_last_key(-1);
    }
    curs_set(1);
    return result;
}
