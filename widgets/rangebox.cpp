// The range box lets the user pick a number between a minimum and a maximum, digit by digit or in
// steps, shown with a bar of how far along the range it lies.

#include "widgets/widgets.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/screen.h"

// Digits have no entry here, so run handles them as plain characters, while + and - are bound to
// steps and cannot be typed into the number.
constexpr key_binding rangebox_bindings[] = {
    KST_FUNC_KEY(KEY_DC, KSTK_DELETE_RIGHT),
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_CHAR_KEY(KST_CTRL('N'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('H'), KSTK_FIELD_PREV),
    KST_CHAR_KEY(KST_CTRL('P'), KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_LEFT, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_HOME, KSTK_ITEM_FIRST),
    KST_FUNC_KEY(KEY_END, KSTK_ITEM_LAST),
    KST_FUNC_KEY(KEY_LL, KSTK_ITEM_LAST),
    KST_CHAR_KEY('+', KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_DOWN, KSTK_ITEM_NEXT),
    KST_CHAR_KEY('-', KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_UP, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_NEXT, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_FUNC_KEY(KEY_PREVIOUS, KSTK_PAGE_PREV),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(rangebox_bindings));

namespace {

// snprintf returns the length without the final null, so a minus sign counts as a position: -100
// gives 4. The longest int takes 11 characters and fits the buffer.
int number_width(int value) {
    char text[16];
    return snprintf(text, sizeof text, "%d", value);
}

// Counts both ends, so 0 to 100 gives 101. Widening before the subtraction matters, since the full
// int range holds more values than an int can express.
long long span_of(int min_value, int max_value) {
    return static_cast<long long>(max_value) - min_value + 1;
}

// The range box while it runs: what the caller asked for (kept to rebuild after a resize), the
// current build, and the value and focus that survive rebuilds. Its destructor is the one way
// out: window, mouse regions and prompt copy go.
class range_box {
  public:
    range_box(const char** labels, const char* title, const char* prompt, int height, int width,
              int min_value, int max_value, int value)
        : labels_(labels), title_(title), prompt_(prompt != nullptr ? prompt : ""),
          asked_height_(height), asked_width_(width), min_(min_value), max_(max_value),
          value_(value) {}
    ~range_box() {
        kst_mouse_clear();
        // There is no window before the first build, nor while a resize waits for room.
        if (win_ != nullptr) kst_delete_window(win_);
    }
    range_box(const range_box&) = delete;
    range_box& operator=(const range_box&) = delete;

    // The box at its start-up size.
    void open() {
        size();
        room_.allows(height_, width_);
        build();
    }
    int run(int focus);
    int value() const { return value_; }

  private:
    void size();
    void build();
    void draw_bar();
    bool on_digit() const { return focus_ < 0; }
    // With the focus on the number, Enter acts as the first button, the one run draws as selected
    // then.
    int button_code() const { return kst_ok_buttoncode(on_digit() ? 0 : focus_); }
    // The sum is made in long long, so it cannot overflow an int before the clamp. A step past an
    // end stops there: 97 plus 6 with a maximum of 100 gives 100.
    void add(long long amount) {
        value_ = static_cast<int>(std::clamp<long long>(value_ + amount, min_, max_));
    }
    void type_digit(int key);
    int act(int key);

    const char** const labels_;
    const char* const title_;
    const char* const prompt_;
    const int asked_height_;
    const int asked_width_;
    const int min_;
    const int max_;

    WINDOW* win_ = nullptr;
    // Made by size and drawn by build, so a resize has to run both, in that order.
    kst_heap_text text_;
    int height_ = 0;
    int width_ = 0;
    // The bar's frame below the top border, and the narrowest box sizing gives.
    kst_room_needed room_{.height = 7, .width = 14};
    kst_range_bar bar_{};
    // Cleared by build, so that run draws the bar in a new window even when the value is
    // unchanged.
    bool drawn_ = false;
    int drawn_value_ = 0;

    int value_;
    // Negative on the number, from -bar_.digits at the leftmost position to -1 at the units; 0 and
    // up is a button index.
    int focus_ = 0;
};

// Starts again from the size asked for, because the calls below overwrite height_ and width_;
// otherwise a resize would build on the previous result.
void range_box::size() {
    text_ = kst_prompt_copy(prompt_);
    height_ = asked_height_;
    width_ = asked_width_;
    kst_auto_size(title_, text_.get(), &height_, &width_, 6, 14);
    kst_widen_for_buttons(labels_, &width_);
}

// Rows are counted from the bottom: the frame takes h - 6 to h - 4, with the number in h - 5, and
// the buttons stand in h - 2. At the height of 7 in room_, the frame starts at row 1, just below
// the top border.
void range_box::build() {
    win_ = kst_open_widget_box(height_, width_, "rangebox", rangebox_bindings, labels_);
    // Step and cells follow the width and may change with a resize. The digit count depends on the
    // range alone, so a negative focus_ stays valid across rebuilds.
    bar_ = kst_range_bar_layout(width_, min_, max_);

    const int h = height_;
    kst_mouse_mkregion(h - 6, bar_.frame_column, 3, width_ - 4, KST_REGION_FIELD);
    kst_draw_box2(win_, h - 6, bar_.frame_column, 3, bar_.cells + 2, kst_attr(kestro_color),
                  kst_attr(border_color), kst_attr(border2_color));
    kst_draw_button_separator(win_, kst_attr(border_color), kst_attr(border2_color),
                              kst_attr(kestro_color));
    kst_draw_box_title(win_, title_);
    kst_draw_hline_text(win_, false);
    wattrset(win_, kst_attr(kestro_color));
    kst_draw_text(win_, text_.get(), h - 5, width_);
    kst_trace_screen(win_);
    drawn_ = false;
}

void range_box::draw_bar() {
    const int row = height_ - 5;
    const int first = bar_.frame_column + 1;
    const chtype attr = kst_attr(gauge_color);
    const long long offset = static_cast<long long>(value_) - min_;
    const int filled = kst_range_bar_filled(bar_, min_, max_, value_);
    int cursor_y = 0;
    int cursor_x = 0;
    getyx(win_, cursor_y, cursor_x);
    kst_gauge_blank(win_, row, first, bar_.cells, attr);
    char number[16];
    // Padding on the left to a fixed width keeps the units in the last column, so a focus position
    // means the same place value for every number.
    snprintf(number, sizeof number, "%*d", bar_.digits, value_);
    mvwaddstr(win_, row, bar_.number_column, number);
    // Comes after the number is written, so that it also covers the digits lying in the filled
    // part.
    kst_gauge_invert(win_, row, first, filled, attr);
    wattrset(win_, kst_attr(kestro_color));
    wmove(win_, cursor_y, cursor_x);
    kst_trace_printf("# drew %d offset %lld scaled %d limit %d inc %lld\n", value_, offset, filled,
                     bar_.cells, bar_.step);
    kst_trace_screen(win_);
    drawn_ = true;
    drawn_value_ = value_;
}

// A digit typed over the shown number at the focused position; the value changes only when the
// whole text is a number within the range.
void range_box::type_digit(int key) {
    char text[16];
    snprintf(text, sizeof text, "%*d", bar_.digits, drawn_value_);
    // Maps focus -digits to index 0 and -1 to the last character. With three positions, a 1 typed
    // at focus -3 turns " 42" into "142", but "  7" into "1 7", where strtol stops at the blank
    // and the key is ignored.
    text[focus_ + bar_.digits] = static_cast<char>(key);
    char* end = nullptr;
    errno = 0;
    const long typed = strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE) return;
    // Checked as a long before the cast, so the narrowing below cannot change the number.
    if (typed < min_ || typed > max_) return;
    value_ = static_cast<int>(typed);
}

// One key: the exit code it decides, or KST_UNKNOWN.
int range_box::act(int key) {
    switch (key) {
    case KSTK_PAGE_NEXT:
        add(bar_.step);
        break;
    case KSTK_PAGE_PREV:
        add(-bar_.step);
        break;
    case KSTK_ITEM_FIRST:
        value_ = min_;
        break;
    case KSTK_ITEM_LAST:
        value_ = max_;
        break;
    case KSTK_ITEM_NEXT:
    case KSTK_ITEM_PREV: {
        // On a digit, its place value: ten to the power of the digits to its right.
        long long amount = 1;
        // Focus -3 has two digits to its right and gives 100; a button gives 1. An 11-position
        // number reaches ten to the tenth power, which is why amount is a long long.
        for (int k = on_digit() ? -focus_ - 1 : 0; k > 0; --k)
            amount *= 10;
        add(key == KSTK_ITEM_NEXT ? amount : -amount);
        break;
    }
    case KSTK_FIELD_NEXT:
        // The low end of -bar_.digits takes the focus through the number's positions as well as
        // the buttons.
        focus_ = kst_button_index_after(focus_, -bar_.digits);
        break;
    case KSTK_FIELD_PREV:
        focus_ = kst_button_index_before(focus_, -bar_.digits);
        break;
    case KSTK_ENTER:
    case KSTK_TOGGLE:
        if (kestro_vars.no_ok) return KST_OK;
        return button_code();
    // Unlike Enter, this goes by the focus even when no_ok is set.
    case KSTK_LEAVE:
        return button_code();
    case KEY_RESIZE:
        kst_catch_resize(win_);
        text_.reset();
        kst_prepare_redraw(win_);
        // Cleared before the wait below, so the destructor cannot delete the old window a second
        // time.
        win_ = nullptr;
        // The value and the focus wait for a terminal the box fits on again.
        for (size(); !room_.allows(height_, width_); size())
            kst_wait_for_room();
        build();
        break;
    default:
        if (key == KSTK_MOUSE(KST_REGION_FIELD)) {
            // A click anywhere in the bar's region goes to the leftmost position, whichever digit
            // was hit.
            focus_ = -bar_.digits;
        } else if (const kst_click click = kst_decode_click(key);
                   click.kind != kst_click_kind::none) {
            const int code = kst_ok_buttoncode(click.code);
            return code >= 0 ? code : KST_OK;
        }
        break;
    }
    return KST_UNKNOWN;
}

int range_box::run(int focus) {
    focus_ = focus;
    int result = KST_UNKNOWN;
    while (result == KST_UNKNOWN) {
        if (!drawn_ || value_ != drawn_value_) draw_bar();
        kst_draw_buttons(win_, height_ - 2, 0, labels_, on_digit() ? 0 : focus_, false, width_);
        // Done last, as drawing the buttons may move the cursor. With the number at column 9 and 3
        // positions, focus -1 puts it on column 11, the units.
        if (on_digit()) wmove(win_, height_ - 5, bar_.number_column + focus_ + bar_.digits);

        int fkey = 0;
        int key = kst_getc_mouse(win_, &fkey);
        // Beside background tasks the reader wakes with no key whenever their inputs are idle.
        if (key == -1 && kestro_state.callback_list != nullptr) continue;
        if (kst_result_key(key, fkey, &result)) {
            int button = focus_;
            if (!kst_button_key(result, &button, &key, &fkey)) break;
            // The focus is taken over only when the result was turned back into a key or button;
            // otherwise the loop has ended with that result.
            focus_ = button;
            result = KST_UNKNOWN;
        }
        if (key == -1) continue; // a failed read at the end of a resize burst asks for nothing
        if (fkey == 0) {
            // Hotkeys are tried before digits, so a label whose hotkey is a digit takes that key
            // away from the number.
            const int hot = kst_match_button_hotkey(key, labels_);
            if (hot >= 0)
                result = kst_ok_buttoncode(hot);
            else if (on_digit() && key >= '0' && key <= '9')
                type_digit(key);
            else
                beep();
            continue;
        }
        result = act(key);
    }
    return result;
}

} // namespace

// Fits the range to the g columns inside the frame. At box width 26, g is 20. For 0 to 100, step
// is 6 values per cell, with 17 cells and the frame at column 3. For 1 to 6, step is 3 cells per
// value, with 18 cells and the frame again at column 3.
kst_range_bar kst_range_bar_layout(int box_width, int min_value, int max_value) {
    max_value = std::max(max_value, min_value);
    kst_range_bar bar{};
    // At least 1, because g is a divisor below and a very narrow box would make it zero or
    // negative.
    const long long g = std::max(box_width - 6, 1);
    const long long span = span_of(min_value, max_value);
    if (span > g) {
        bar.step = (span + g - 1) / g;
        bar.cells = static_cast<int>(span / bar.step + 1);
        bar.frame_column = static_cast<int>((g - bar.cells) / 2 + 2);
    } else if (span < g) {
        bar.step = g / span;
        bar.cells = static_cast<int>(span * bar.step);
        bar.frame_column = static_cast<int>(g % span / 2 + 2);
    } else {
        bar.step = 1;
        bar.cells = static_cast<int>(g);
        bar.frame_column = 2;
    }
    // The wider end decides, as no value between them is longer: -100 to 50 needs 4 positions
    // because of the sign.
    bar.digits = std::max(number_width(min_value), number_width(max_value));
    bar.number_column = static_cast<int>((g - bar.digits) / 2 + 1);
    return bar;
}

// Goes with the layout for the same range. With 17 cells for 0 to 100 and step 6, value 0 fills 1
// cell, 50 fills 9 and 100 all 17. With 18 cells for 1 to 6 and step 3, value 1 fills 3 and 6
// fills 18.
int kst_range_bar_filled(const kst_range_bar& bar, int min_value, int max_value, int value) {
    const long long span = span_of(min_value, std::max(max_value, min_value));
    const long long offset = static_cast<long long>(value) - min_value;
    long long filled = offset;
    if (bar.cells < span)
        filled = (offset + bar.step) / bar.step;
    else if (bar.cells > span)
        filled = (offset + 1) * bar.step;
    return static_cast<int>(std::clamp<long long>(filled, 0, bar.cells));
}

int kestro_rangebox(const char* title, const char* prompt, int height, int width, int min_value,
                    int max_value, int default_value) {
    const char** labels = kst_labels_ok_cancel();
    kst_trace_printf("# rangebox args:\n");
    kst_trace_string("title", title);
    kst_trace_string("message", prompt);
    kst_trace_number("height", height);
    kst_trace_number("width", width);
    kst_trace_number("minval", min_value);
    kst_trace_number("maxval", max_value);
    kst_trace_number("default", default_value);
    // Follows the trace, which thus shows the caller's own numbers, and precedes std::clamp, which
    // requires its low bound not to exceed its high one.
    max_value = std::max(max_value, min_value);
    kst_note_output();

    int result = KST_UNKNOWN;
    int value = 0;
    {
        range_box box(labels, title, prompt, height, width, min_value, max_value,
                      std::clamp(default_value, min_value, max_value));
        box.open();
        result = box.run(kst_default_button());
        value = box.value();
        char number[16];
        snprintf(number, sizeof number, "%d", value);
        // The number is recorded whichever button ended the box; the returned code tells the
        // caller which one it was.
        kst_add_result(number);
        kst_add_last_key(0);
    }
    return result;
}
