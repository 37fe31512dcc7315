// The calendar shows a month of days and a year and lets the user pick a date, which it returns in
// the --date-format form.

#include "widgets/calendar.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/screen.h"
#include "widgets/widgets.h"

constexpr key_binding calendar_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_CHAR_KEY('j', KSTK_GRID_DOWN),
    KST_FUNC_KEY(KSTK_MOUSE(KEY_NPAGE), KSTK_GRID_DOWN),
    KST_FUNC_KEY(KEY_DOWN, KSTK_GRID_DOWN),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_GRID_DOWN),
    KST_CHAR_KEY('-', KSTK_GRID_LEFT),
    KST_CHAR_KEY('h', KSTK_GRID_LEFT),
    KST_CHAR_KEY(KST_CTRL('H'), KSTK_GRID_LEFT),
    KST_CHAR_KEY(KST_CTRL('P'), KSTK_GRID_LEFT),
    KST_FUNC_KEY(KEY_LEFT, KSTK_GRID_LEFT),
    KST_CHAR_KEY('+', KSTK_GRID_RIGHT),
    KST_CHAR_KEY('l', KSTK_GRID_RIGHT),
    KST_CHAR_KEY(KST_CTRL('N'), KSTK_GRID_RIGHT),
    KST_FUNC_KEY(KEY_NEXT, KSTK_GRID_RIGHT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_GRID_RIGHT),
    KST_CHAR_KEY('k', KSTK_GRID_UP),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_GRID_UP),
    KST_FUNC_KEY(KEY_PREVIOUS, KSTK_GRID_UP),
    KST_FUNC_KEY(KEY_UP, KSTK_GRID_UP),
    KST_FUNC_KEY(KSTK_MOUSE(KEY_PPAGE), KSTK_GRID_UP),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(calendar_bindings));

namespace {

bool is_leap_year(long long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int modulo(long long value, int divisor) {
    const long long rest = value % divisor;
    return static_cast<int>(rest < 0 ? rest + divisor : rest);
}

// Focus values besides the button indices.
constexpr int GRID_FOCUS = -1;
constexpr int YEAR_FOCUS = -2;
constexpr int MONTH_FOCUS = -3;

// Mouse codes: the month and year boxes by their letters, among the codes no button row reaches;
// the day grid's cells in the list codes, plus the week start (so 511 to 559).
constexpr int MONTH_CODE = 'M';
constexpr int YEAR_CODE = 'Y';
constexpr int GRID_CODE = 'D';
constexpr int CELL_CODE = KST_REGION_LIST;
constexpr int GRID_ROWS = 6;
constexpr int GRID_COLUMNS = 7;
constexpr int CELL_WIDTH = 4;
constexpr int GRID_MOUSE_MODE = 0; // a grid of cells, row by row

constexpr int MIN_WIDTH = 36;
constexpr int EXTRA_ROWS = 16; // the month and year boxes and the day grid below the prompt
// The most that strftime may write, with its terminator.
constexpr std::size_t DATE_BUFFER_SIZE = 2048;

// The names are fixed English texts: the locale is asked only for the first day of the week.
constexpr std::array<const char*, 7> day_names = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
};
constexpr std::array<const char*, 12> month_names = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};
// The grid's header and --week-start use the first three letters of each day's name.
constexpr int DAY_ABBREVIATION = 3;

// The names one calendar run has shown, so that the trace names each the first time only.
class name_cache {
  public:
    const char* day(int index) {
        return use(index, day_names[static_cast<std::size_t>(index)], day_seen_, "DAY");
    }
    const char* month(int index) {
        return use(index, month_names[static_cast<std::size_t>(index)], month_seen_, "MON");
    }

  private:
    template <std::size_t N>
    static const char* use(int index, const char* name, std::array<bool, N>& seen,
                           const char* kind) {
        bool& first = seen[static_cast<std::size_t>(index)];
        if (!first) kst_trace_printf("# %s(%d) = '%s'\n", kind, index, name);
        first = true;
        return name;
    }
    std::array<bool, 7> day_seen_{};
    std::array<bool, 12> month_seen_{};
};

// One of the three sub-boxes: its window inside the box window and where it lies there.
struct calendar_box {
    WINDOW* window = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// What one run of the calendar holds on the screen; released on every way out of the run
// function. The sub-windows go with the box window.
struct calendar_windows {
    WINDOW* box = nullptr;
    calendar_box grid;
    calendar_box month;
    calendar_box year;
    int height = 0;
    int width = 0;
    int week_start = 0; // as --week-start gave it: 0 to 7, where 7 is Sunday too

    calendar_windows() = default;
    calendar_windows(const calendar_windows&) = delete;
    calendar_windows& operator=(const calendar_windows&) = delete;
    ~calendar_windows() {
        if (box != nullptr) kst_delete_window(box);
        kst_mouse_clear();
    }
};

// The day grid's layout for a month: the cells before day 1 in the first row, and how many rows
// have a day of the month in them.
struct month_layout {
    int lead = 0;
    int days = 0;
    int first_yday = 0; // day of the year of day 1
    int first_wday = 0; // weekday of day 1
    int rows = 0;
};

month_layout layout_of(const std::tm& date, int week_start) {
    month_layout m;
    m.days = kst_days_per_month(date.tm_year + 1900, date.tm_mon);
    m.first_wday = modulo(date.tm_wday - (date.tm_mday - 1), 7);
    m.first_yday = date.tm_yday - date.tm_mday + 1;
    m.lead = modulo(m.first_wday - week_start, 7);
    while (1 - m.lead + 7 * m.rows <= m.days)
        ++m.rows;
    return m;
}

// The week number shown in front of row r (from 1).
int row_week_number(const std::tm& date, const month_layout& m, int row, int week_start) {
    if (!kestro_vars.iso_week)
        return kst_week_of_year(m.first_yday, m.first_wday, week_start) + row - 1;
    const int day = std::min(1 + 7 * (row - 1), m.days);
    return kst_iso_week(date.tm_year + 1900, m.first_yday + day - 1, (m.first_wday + day - 1) % 7);
}

void draw_frame(WINDOW* parent, const calendar_box& b) {
    kst_draw_box2(parent, b.y - 1, b.x - 1, b.height + 2, b.width + 2, kst_attr(menubox_color),
                  kst_attr(menubox_border_color), kst_attr(menubox_border2_color));
}

void draw_label(WINDOW* parent, const calendar_box& b, const char* label) {
    wattrset(parent, kst_attr(kestro_color));
    mvwaddstr(parent, b.y - 2, b.x - 1, label);
    draw_frame(parent, b);
}

void draw_month(WINDOW* parent, const calendar_box& b, const std::tm& date, name_cache& names) {
    draw_label(parent, b, "Month");
    wattrset(b.window, kst_attr(item_color));
    mvwprintw(b.window, 0, 0, "%s", names.month(date.tm_mon));
    wmove(b.window, 0, 0);
    wnoutrefresh(b.window);
}

void draw_year(WINDOW* parent, const calendar_box& b, const std::tm& date) {
    draw_label(parent, b, "Year");
    wattrset(b.window, kst_attr(item_color));
    mvwprintw(b.window, 0, 0, "%4d", date.tm_year + 1900);
    wmove(b.window, 0, 0);
    wnoutrefresh(b.window);
}

void draw_grid(WINDOW* parent, const calendar_box& b, const std::tm& date, int week_start,
               name_cache& names) {
    WINDOW* win = b.window;
    werase(win);
    draw_frame(parent, b);
    wattrset(win, kst_attr(menubox_color));
    for (int i = 0; i < 7; ++i)
        mvwprintw(win, 0, 4 * (i + 1), "%*.*s ", DAY_ABBREVIATION, DAY_ABBREVIATION,
                  names.day((week_start + i) % 7));

    const month_layout m = layout_of(date, week_start);
    int cursor_row = 0;
    int cursor_column = 0;
    for (int row = 1; row <= m.rows; ++row) {
        wattrset(win, kst_attr(menubox_color));
        mvwprintw(win, row, 0, "%*d ", 3, row_week_number(date, m, row, week_start));
        const int first_day = 1 - m.lead + 7 * (row - 1);
        for (int column = 0; column < 7; ++column) {
            const int day = first_day + column;
            if (wmove(win, row, 5 + 4 * column) == ERR) continue;
            wattrset(win, kst_attr(item_color));
            if (day == date.tm_mday) {
                wattrset(win, kst_attr(item_selected_color));
                cursor_row = row;
                cursor_column = 5 + 4 * column;
                wprintw(win, "%*d", 2, day);
            } else if (day >= 1 && day <= m.days) {
                wprintw(win, "%*d", 2, day);
            }
        }
    }
    wmove(win, cursor_row, cursor_column);
    wnoutrefresh(win);
    kst_draw_scroll_arrows(parent, true, true, b.x + 5, b.y - 1, b.y + 7);
}

// Lays the sub-boxes out for a box of the given size.
void place_boxes(calendar_windows& w) {
    const int x = (w.width - 32) / 2;
    w.grid = {nullptr, x, w.height - 11, 32, 7};
    w.month = {nullptr, x, w.height - 14, 15, 1};
    w.year = {nullptr, x + 17, w.height - 14, 15, 1};
}

bool make_window(WINDOW* parent, calendar_box& b) {
    b.window = kst_create_derived_window(parent, b.height, b.width, b.y, b.x);
    return b.window != nullptr;
}

// The box's size for the requested one on the screen as it is now.
void size_calendar(const char* title, const char* prompt, const char** labels, int* height,
                   int* width) {
    int min_width = MIN_WIDTH;
    kst_widen_for_buttons(labels, &min_width);
    kst_auto_size(title, prompt, height, width, 0, min_width);
    *height += EXTRA_ROWS;
    // Sizing left the grid's rows out; a box taller than the screen cannot be made at all, so
    // the prompt gives up its rows instead. A given width that cannot hold the grid is widened
    // as an automatic one would be, as far as the screen allows.
    const int shadow = kestro_state.use_shadow ? 1 : 0;
    *height = std::min(*height, std::max(kst_screen_lines() - shadow, 1));
    *width = std::max(*width, std::min(min_width, kst_screen_cols() - 2 * shadow));
}

// Creates and draws the whole calendar at the size size_calendar gave. False when the week start
// is negative or a sub-box cannot be made; the box window is then kept for the clean-up.
bool build_calendar(calendar_windows& w, const char* title, const char* prompt, int height,
                    int width, const char** labels, const std::tm& date, name_cache& names) {
    w.box = kst_open_widget_box(height, width, "calendar", calendar_bindings, labels);
    w.height = height;
    w.width = width;

    kst_draw_button_separator(w.box, kst_attr(border_color), kst_attr(border2_color),
                              kst_attr(kestro_color));
    kst_draw_box_title(w.box, title);
    wattrset(w.box, kst_attr(kestro_color));
    // The prompt keeps to the rows above the month and year boxes.
    int prompt_rows = 0;
    kst_layout_text(w.box, prompt, height - EXTRA_ROWS + 1, width, &prompt_rows, nullptr);

    w.week_start = kst_week_start(kestro_vars.week_start);
    if (w.week_start < 0) return false;
    place_boxes(w);
    if (!make_window(w.box, w.grid)) return false;
    kst_mouse_origin(getbegx(w.box), getbegy(w.box));
    kst_mouse_mkgrid(w.height - 10, w.grid.x + 4, GRID_ROWS, GRID_COLUMNS * CELL_WIDTH,
                     CELL_CODE + w.week_start, GRID_ROWS * GRID_COLUMNS, CELL_WIDTH,
                     GRID_MOUSE_MODE);
    draw_grid(w.box, w.grid, date, w.week_start % 7, names);

    if (!make_window(w.box, w.month)) return false;
    kst_mouse_mkregion(w.month.y, w.month.x, w.month.height, w.month.width, MONTH_CODE);
    draw_month(w.box, w.month, date, names);
    if (!make_window(w.box, w.year)) return false;
    kst_mouse_mkregion(w.year.y, w.year.x, w.year.height, w.year.width, YEAR_CODE);
    draw_year(w.box, w.year, date);
    kst_trace_screen(w.box);
    return true;
}

// The number of days a grid key moves the date by, for the focused box.
int move_length(int key, int focus, const std::tm& date) {
    const bool back = key == KSTK_GRID_LEFT || key == KSTK_GRID_UP;
    const int year = date.tm_year + 1900;
    switch (focus) {
    case GRID_FOCUS:
        return (key == KSTK_GRID_UP || key == KSTK_GRID_DOWN ? 7 : 1) * (back ? -1 : 1);
    case MONTH_FOCUS:
        return back ? -kst_days_per_month(year, date.tm_mon - 1)
                    : kst_days_per_month(year, date.tm_mon);
    default:
        return back ? -kst_days_per_year(year - 1) : kst_days_per_year(year);
    }
}

// The date as the result text: --date-format through strftime, else day/month/year.
void add_date_result(const std::tm& date) {
    char text[DATE_BUFFER_SIZE] = "";
    std::size_t length = 0;
    if (kestro_vars.date_format != nullptr)
        length = strftime(text, sizeof text, kestro_vars.date_format, &date);
    if (length == 0)
        snprintf(text, sizeof text, "%02d/%02d/%0d", date.tm_mday, date.tm_mon + 1,
                 date.tm_year + 1900);
    kst_add_result(text);
}

} // namespace

int kst_days_per_month(int year, int month) {
    constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const long long carried = year + static_cast<long long>(month < 0 ? month - 11 : month) / 12;
    const int in_year = modulo(month, 12);
    if (in_year == 1 && is_leap_year(carried)) return 29;
    return days[static_cast<std::size_t>(in_year)];
}

int kst_days_per_year(int year) {
    return is_leap_year(year) ? 366 : 365;
}

int kst_locale_week_start(int first_weekday, long week_1stday) {
    constexpr long SUNDAY_1997 = 19971130;
    constexpr long MONDAY_1997 = 19971201;
    if (week_1stday == SUNDAY_1997) return first_weekday - 1;
    if (week_1stday == MONDAY_1997) return first_weekday;
    return 0;
}

int kst_week_start(const char* setting) {
    if (setting == nullptr || *setting == '\0') return 0;
    // Any whole number counts, however large: its sign decides, the rest is taken modulo 7.
    char* end = nullptr;
    errno = 0;
    const long long number = strtoll(setting, &end, 0);
    if (end != setting && *end == '\0') return number < 0 ? -1 : static_cast<int>(number % 7);
    if (strcmp(setting, "locale") == 0) {
        // The week-1stday value is a number that the C library hands over in the pointer itself.
        const int first_weekday = *nl_langinfo(_NL_TIME_FIRST_WEEKDAY);
        const auto week_1stday = static_cast<unsigned int>(
            reinterpret_cast<std::uintptr_t>(nl_langinfo(_NL_TIME_WEEK_1STDAY)));
        return kst_locale_week_start(first_weekday, static_cast<long>(week_1stday));
    }
    const std::size_t length = strlen(setting);
    if (length > DAY_ABBREVIATION) return 0;
    for (std::size_t i = 0; i < day_names.size(); ++i)
        if (strncmp(day_names[i], setting, length) == 0) return static_cast<int>(i);
    return 0;
}

int kst_week_of_year(int yday, int wday, int week_start) {
    return (yday + 7 - modulo(wday - week_start, 7)) / 7;
}

int kst_iso_week(int year, int yday, int wday) {
    // Weeks begin on Monday; week 1 is the one with the year's first Thursday.
    auto weeks_in = [](int y, int jan1_wday) {
        return jan1_wday == 4 || (jan1_wday == 3 && is_leap_year(y)) ? 53 : 52;
    };
    const int jan1 = modulo(wday - yday, 7);
    const int iso_wday = (wday + 6) % 7 + 1;
    const int week = (yday + 1 - iso_wday + 10) / 7;
    if (week < 1) return weeks_in(year - 1, modulo(jan1 - kst_days_per_year(year - 1), 7));
    if (week > weeks_in(year, jan1)) return 1;
    return week;
}

bool kst_calendar_initial_date(const std::tm& now, int day, int month, int year, std::tm* date) {
    std::tm d = now;
    d.tm_isdst = -1;
    if (year > 1899) d.tm_year = year - 1900;
    if (month > 0) d.tm_mon = month - 1;
    if (day > 0 && day <= kst_days_per_month(d.tm_year + 1900, d.tm_mon)) d.tm_mday = day;
    errno = 0;
    if (mktime(&d) == static_cast<time_t>(-1) && errno != 0) return false;
    *date = d;
    return true;
}

bool kst_shift_days(std::tm* date, int days) {
    std::tm moved = *date;
    moved.tm_mday += days;
    moved.tm_isdst = -1;
    errno = 0;
    if (mktime(&moved) == static_cast<time_t>(-1) && errno != 0) return false;
    *date = moved;
    return true;
}

int kestro_calendar(const char* title, const char* prompt, int height, int width, int day,
                    int month, int year) {
    kst_scoped_value<bool> separate(kestro_vars.separate_output, true);
    kst_note_output();
    kst_trace_printf("# calendar args:\n");
    kst_trace_string("title", title);
    kst_trace_string("message", prompt);
    kst_trace_number("height", height);
    kst_trace_number("width", width);
    kst_trace_number("day", day);
    kst_trace_number("month", month);
    kst_trace_number("year", year);

    const time_t clock = time(nullptr);
    std::tm now{};
    localtime_r(&clock, &now);
    std::tm date{};
    if (!kst_calendar_initial_date(now, day, month, year, &date)) {
        kst_trace_printf("# calendar: the date cannot be shown\n");
        return KST_ERROR;
    }

    const char** labels = kst_labels_ok_cancel();
    name_cache names;
    kst_heap_text prompt_copy;
    calendar_windows w;
    int focus = kst_default_button();
    int result = KST_UNKNOWN;
    bool rebuild = true;
    // The month and year boxes and the day grid inside the frame, as place_boxes puts them.
    kst_room_needed room{.height = 15, .width = 34};
    while (result == KST_UNKNOWN) {
        if (rebuild) {
            prompt_copy = kst_prompt_copy(prompt);
            int box_height = height;
            int box_width = width;
            size_calendar(title, prompt_copy.get(), labels, &box_height, &box_width);
            // The date and the focus wait for a terminal the calendar fits on again.
            if (!room.allows(box_height, box_width)) {
                kst_wait_for_room();
                continue;
            }
            if (!build_calendar(w, title, prompt_copy.get(), box_height, box_width, labels, date,
                                names))
                return KST_ERROR;
            rebuild = false;
        }
        const int week_start = w.week_start % 7;
        const calendar_box* focused = focus == GRID_FOCUS    ? &w.grid
                                      : focus == MONTH_FOCUS ? &w.month
                                      : focus == YEAR_FOCUS  ? &w.year
                                                             : nullptr;
        kst_draw_buttons(w.box, w.height - 2, 0, labels, std::max(focus, 0), false, w.width);
        if (focused != nullptr) kst_sync_cursor(w.box, focused->window);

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
        }
        if (key == -1) continue; // a failed read at the end of a resize burst asks for nothing
        const kst_click click = kst_decode_click(key);
        // A click on a scroll arrow stands for the curses key its region carries.
        if (click.kind == kst_click_kind::scroll) {
            fkey = 1;
            key = kst_translate_key(w.box, click.value, &fkey);
        }
        if (fkey == 0) {
            const int button = kst_match_button_hotkey(key, labels);
            if (button >= 0) result = kst_ok_buttoncode(button);
            continue;
        }

        const std::tm before = date;
        bool moved = false;
        switch (key) {
        case KSTK_FIELD_NEXT:
            focus = kst_button_index_after(focus, MONTH_FOCUS);
            break;
        case KSTK_FIELD_PREV:
            focus = kst_button_index_before(focus, MONTH_FOCUS);
            break;
        case KSTK_ENTER:
        case KSTK_TOGGLE:
            result = kestro_vars.no_ok ? KST_OK : kst_ok_buttoncode(std::max(focus, 0));
            break;
        case KSTK_LEAVE:
            result = kst_ok_buttoncode(std::max(focus, 0));
            break;
        case KEY_RESIZE:
            kst_catch_resize(w.box);
            prompt_copy.reset();
            kst_prepare_redraw(w.box);
            w.box = nullptr;
            rebuild = true;
            break;
        case KSTK_MOUSE(MONTH_CODE):
            focus = MONTH_FOCUS;
            break;
        case KSTK_MOUSE(YEAR_CODE):
            focus = YEAR_FOCUS;
            break;
        case KSTK_MOUSE(GRID_CODE):
            focus = GRID_FOCUS;
            break;
        case KSTK_GRID_LEFT:
        case KSTK_GRID_RIGHT:
        case KSTK_GRID_UP:
        case KSTK_GRID_DOWN:
            if (focus >= 0) {
                const bool back = key == KSTK_GRID_LEFT || key == KSTK_GRID_UP;
                focus = back ? kst_button_index_before(focus, MONTH_FOCUS)
                             : kst_button_index_after(focus, MONTH_FOCUS);
            } else if (kst_shift_days(&date, move_length(key, focus, date))) {
                moved = true;
            } else {
                beep();
            }
            break;
        default:
            if (const int cell = click.value - w.week_start;
                click.kind == kst_click_kind::row && cell >= 0 && cell < GRID_ROWS * GRID_COLUMNS) {
                const month_layout m = layout_of(date, week_start);
                const int difference = 1 - m.lead + cell - date.tm_mday;
                kst_trace_printf("# mouseclick decoded %d\n", difference);
                moved = kst_shift_days(&date, difference);
                focus = GRID_FOCUS;
            } else if (click.kind == kst_click_kind::button &&
                       click.value < kst_count_buttons(labels)) {
                result = kst_ok_buttoncode(click.value);
            } else {
                beep();
            }
            break;
        }
        if (rebuild || result != KST_UNKNOWN) continue;

        const bool day_changed = date.tm_mday != before.tm_mday;
        const bool month_changed = date.tm_mon != before.tm_mon;
        const bool year_changed = date.tm_year != before.tm_year;
        if (moved) {
            if (!day_changed && !month_changed && !year_changed)
                kst_trace_printf("# current (unchanged)\n");
            else
                kst_trace_printf("# current %04d/%02d/%02d\n", date.tm_year + 1900, date.tm_mon + 1,
                                 date.tm_mday);
        }
        if (day_changed || month_changed || year_changed || focus == GRID_FOCUS)
            draw_grid(w.box, w.grid, date, week_start, names);
        if (month_changed || focus == MONTH_FOCUS) draw_month(w.box, w.month, date, names);
        if (year_changed || focus == YEAR_FOCUS) draw_year(w.box, w.year, date);
    }

    add_date_result(date);
    kst_add_last_key(0);
    return result;
}
