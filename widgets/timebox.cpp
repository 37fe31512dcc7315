// The time box shows hour, minute and second fields that the user steps up and down, and returns
// the time in the --time-format form.

#include "widgets/widgets.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/screen.h"

constexpr key_binding timebox_bindings[] = {
    KST_FUNC_KEY(KEY_DC, KSTK_DELETE_RIGHT),
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_FUNC_KEY(KEY_HOME, KSTK_FIELD_FIRST),
    KST_FUNC_KEY(KEY_END, KSTK_FIELD_LAST),
    KST_FUNC_KEY(KEY_LL, KSTK_FIELD_LAST),
    KST_CHAR_KEY(KST_CTRL('N'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('H'), KSTK_FIELD_PREV),
    KST_CHAR_KEY(KST_CTRL('P'), KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_LEFT, KSTK_FIELD_PREV),
    KST_CHAR_KEY('+', KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_DOWN, KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_NEXT, KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_ITEM_NEXT),
    KST_CHAR_KEY('-', KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_PREVIOUS, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_UP, KSTK_ITEM_PREV),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(timebox_bindings));

namespace {

// Focus values besides the button indices: the fields from the left, -3 to -1.
constexpr int HOUR_FOCUS = -3;
constexpr int FIELD_COUNT = 3;

// Each field's mouse code is its letter, among the codes no button row reaches.
constexpr std::array<int, FIELD_COUNT> field_codes = {'H', 'M', 'S'};
constexpr std::array<int, FIELD_COUNT> periods = {24, 60, 60};
// Where each field starts in the row of fields; a colon stands between two fields.
constexpr std::array<int, FIELD_COUNT> field_columns = {1, 6, 11};
constexpr std::array<int, FIELD_COUNT - 1> colon_columns = {4, 9};

constexpr int MIN_WIDTH = 16;
constexpr int EXTRA_ROWS = 7; // the fields with their frames, the separator and the buttons
constexpr int FIELD_ROW = 6;  // counted up from the bottom of the box
constexpr int ROW_WIDTH = 15;
// The most that strftime may write, with its terminator.
constexpr std::size_t TIME_BUFFER_SIZE = 2048;

// One of the three fields: its 1 x 2 window in the box window and the value it shows.
struct time_field {
    WINDOW* window = nullptr;
    int x = 0;
    int y = 0;
    int period = 0;
    int value = 0;
};

// What one run of the time box holds on the screen; released on every way out of the run
// function. The fields' windows go with the box window.
struct timebox_windows {
    WINDOW* box = nullptr;
    std::array<time_field, FIELD_COUNT> fields;
    int height = 0;
    int width = 0;

    timebox_windows() = default;
    timebox_windows(const timebox_windows&) = delete;
    timebox_windows& operator=(const timebox_windows&) = delete;
    ~timebox_windows() {
        if (box != nullptr) kst_delete_window(box);
        kst_mouse_clear();
    }
};

void draw_field(WINDOW* parent, const time_field& f) {
    werase(f.window);
    kst_draw_box(parent, f.y - 1, f.x - 1, 3, 4, kst_attr(menubox_border_color),
                 kst_attr(menubox_border2_color));
    wattrset(f.window, kst_attr(item_color));
    mvwprintw(f.window, 0, 0, "%02d", f.value);
    wmove(f.window, 0, 0);
    wnoutrefresh(f.window);
}

// The box's size for the requested one on the screen as it is now.
void size_timebox(const char* title, const char* prompt, const char** labels, int* height,
                  int* width) {
    if (*height > 0) *height += EXTRA_ROWS;
    kst_auto_size(title, prompt, height, width, EXTRA_ROWS, MIN_WIDTH);
    *width = std::max(*width, MIN_WIDTH);
    kst_widen_for_buttons(labels, width);
}

// Creates and draws the box with its fields at the size size_timebox gave and the values asked
// for (negative ones taken from now). False for a value out of range or a field that cannot be
// made; the box window is then kept for the clean-up.
bool build_timebox(timebox_windows& w, const char* title, const char* prompt, int height, int width,
                   const char** labels, const std::array<int, FIELD_COUNT>& asked,
                   const std::tm& now) {
    w.box = kst_open_widget_box(height, width, "timebox", timebox_bindings, labels);
    w.height = height;
    w.width = width;
    for (std::size_t i = 0; i < asked.size(); ++i)
        if (asked[i] >= periods[i]) return false;

    kst_draw_button_separator(w.box, kst_attr(border_color), kst_attr(border2_color),
                              kst_attr(kestro_color));
    kst_draw_box_title(w.box, title);
    kst_draw_hline_text(w.box, false);
    wattrset(w.box, kst_attr(kestro_color));
    // The prompt keeps to the rows above the fields' frames.
    int prompt_rows = 0;
    kst_layout_text(w.box, prompt, height - FIELD_ROW, width, &prompt_rows, nullptr);

    const int row = height - FIELD_ROW;
    const int left = (width - ROW_WIDTH) / 2;
    for (int column : colon_columns)
        mvwaddch(w.box, row, left + column, ':');
    const std::array<int, FIELD_COUNT> clock = {now.tm_hour, now.tm_min, now.tm_sec};
    kst_mouse_origin(getbegx(w.box), getbegy(w.box));
    for (std::size_t i = 0; i < w.fields.size(); ++i) {
        time_field& f = w.fields[i];
        f.period = periods[i];
        f.value = (asked[i] < 0 ? clock[i] : asked[i]) % f.period;
        f.x = left + field_columns[i];
        f.y = row;
        f.window = kst_create_derived_window(w.box, 1, 2, f.y, f.x);
        if (f.window == nullptr) return false;
        kst_mouse_mkregion(f.y, f.x, 1, 2, field_codes[i]);
        draw_field(w.box, f);
    }
    kst_trace_screen(w.box);
    return true;
}

// The time as the result text: --time-format through strftime on today's date, else
// hour:minute:second.
void add_time_result(const std::array<time_field, FIELD_COUNT>& fields) {
    const int hour = fields[0].value;
    const int minute = fields[1].value;
    const int second = fields[2].value;
    char text[TIME_BUFFER_SIZE] = "";
    std::size_t length = 0;
    if (kestro_vars.time_format != nullptr) {
        const time_t clock = time(nullptr);
        std::tm when{};
        localtime_r(&clock, &when);
        when.tm_hour = hour;
        when.tm_min = minute;
        when.tm_sec = second;
        length = strftime(text, sizeof text, kestro_vars.time_format, &when);
    }
    if (length == 0) snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    kst_add_result(text);
}

} // namespace

int kestro_timebox(const char* title, const char* prompt, int height, int width, int hour,
                   int minute, int second) {
    int focus = kst_default_button();
    const char** labels = kst_labels_ok_cancel();
    kst_trace_printf("# timebox args:\n");
    kst_trace_string("title", title);
    kst_trace_string("message", prompt);
    kst_trace_number("height", height);
    kst_trace_number("width", width);
    kst_trace_number("hour", hour);
    kst_trace_number("minute", minute);
    kst_trace_number("second", second);

    const time_t clock = time(nullptr);
    std::tm now{};
    localtime_r(&clock, &now);
    kst_scoped_value<bool> separate(kestro_vars.separate_output, true);
    kst_note_output();

    std::array<int, FIELD_COUNT> asked = {hour, minute, second};
    kst_heap_text prompt_copy;
    timebox_windows w;
    int result = KST_UNKNOWN;
    bool rebuild = true;
    // The fields with their frames below the top border.
    kst_room_needed room{.height = EXTRA_ROWS + 1, .width = MIN_WIDTH};
    while (result == KST_UNKNOWN) {
        if (rebuild) {
            prompt_copy = kst_prompt_copy(prompt);
            int box_height = height;
            int box_width = width;
            size_timebox(title, prompt_copy.get(), labels, &box_height, &box_width);
            // The values and the focus wait for a terminal the box fits on again.
            if (!room.allows(box_height, box_width)) {
                kst_wait_for_room();
                continue;
            }
            if (!build_timebox(w, title, prompt_copy.get(), box_height, box_width, labels, asked,
                               now))
                return KST_ERROR;
            rebuild = false;
        }
        time_field* field =
            focus < 0 ? &w.fields[static_cast<std::size_t>(focus - HOUR_FOCUS)] : nullptr;
        kst_draw_buttons(w.box, w.height - 2, 0, labels, std::max(focus, 0), false, w.width);
        if (field != nullptr) kst_sync_cursor(w.box, field->window);

        int fkey = 0;
        int key = kst_getc_mouse(w.box, &fkey);
        // Beside background tasks the reader wakes with no key whenever their inputs are idle.
        if (key == -1 && kestro_state.callback_list != nullptr) continue;
        int code = KST_UNKNOWN;
        if (kst_result_key(key, fkey, &code)) {
            int button = 0;
            if (!kst_button_key(code, &button, &key, &fkey)) {
                result = code;
                break;
            }
            focus = button;
            field = nullptr;
        }
        if (key == -1) continue; // a failed read at the end of a resize burst asks for nothing

        const int before = field != nullptr ? field->value : 0;
        if (fkey == 0) {
            const int button = kst_match_button_hotkey(key, labels);
            const int digit = key - '0';
            if (button >= 0)
                result = kst_ok_buttoncode(button);
            else if (field != nullptr && digit >= 0 && digit <= 9 &&
                     field->value * 10 + digit < field->period)
                field->value = field->value * 10 + digit;
            else if (key > 0)
                beep();
        } else {
            switch (key) {
            case KSTK_ITEM_NEXT:
                if (field != nullptr) field->value = (field->value + 1) % field->period;
                break;
            case KSTK_ITEM_PREV:
                if (field != nullptr)
                    field->value = (field->value + field->period - 1) % field->period;
                break;
            case KSTK_FIELD_FIRST:
                if (field != nullptr) field->value = 0;
                break;
            case KSTK_FIELD_LAST:
                if (field != nullptr) field->value = field->period - 1;
                break;
            case KSTK_DELETE_RIGHT:
                if (field != nullptr) field->value /= 10;
                break;
            case KSTK_FIELD_NEXT:
                focus = kst_button_index_after(focus, HOUR_FOCUS);
                break;
            case KSTK_FIELD_PREV:
                focus = kst_button_index_before(focus, HOUR_FOCUS);
                break;
            case KSTK_ENTER:
            case KSTK_TOGGLE:
                result = kestro_vars.no_ok ? KST_OK : kst_ok_buttoncode(std::max(focus, 0));
                break;
            case KSTK_LEAVE:
                result = kst_ok_buttoncode(std::max(focus, 0));
                break;
            case KEY_RESIZE:
                // The box is made again with the values as they stand now.
                for (std::size_t i = 0; i < asked.size(); ++i)
                    asked[i] = w.fields[i].value;
                kst_catch_resize(w.box);
                prompt_copy.reset();
                kst_prepare_redraw(w.box);
                w.box = nullptr;
                rebuild = true;
                break;
            default: {
                const kst_click click = kst_decode_click(key);
                const auto clicked = std::find(field_codes.begin(), field_codes.end(), click.code);
                if (clicked != field_codes.end()) {
                    focus = HOUR_FOCUS + static_cast<int>(clicked - field_codes.begin());
                } else if (click.kind != kst_click_kind::none) {
                    // A click that no button takes answers OK.
                    const int button_code = kst_ok_buttoncode(click.code);
                    result = button_code >= 0 ? button_code : KST_OK;
                } else if (field != nullptr) {
                    beep();
                }
                break;
            }
            }
        }
        if (field != nullptr && !rebuild && field->value != before) draw_field(w.box, *field);
    }

    add_time_result(w.fields);
    kst_add_last_key(0);
    return result;
}
