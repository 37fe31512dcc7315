// The mixed gauge shows a list of items, each with a status word or a percentage, above an
// overall percentage bar. It draws once and returns: scripts call it again with new values. It
// reads no keys, so it registers no table.

#include "widgets/widgets.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/screen.h"

namespace {

// The words the status digits stand for; 8 leaves the row blank.
constexpr const char* status_words[] = {
    "Succeeded", "Failed",  "Passed",      "Completed", "Checked",
    "Done",      "Skipped", "In Progress", nullptr,     "N/A",
};
static_assert(std::size(status_words) == 10);

constexpr int STATUS_CELLS = 13; // between the brackets

struct mixed_item {
    const char* name;
    const char* status;
};

// The columns of an item's status, between "[" at W - 16 and "]" at W - 3. A text is centred
// there, and one too long for them is cut so that it covers neither the name nor the brackets.
void write_status(WINDOW* win, int row, int width, const char* text, chtype* attr) {
    const int bracket = width - 16;
    int column = bracket + (STATUS_CELLS - kst_text_columns(text)) / 2;
    if (column < bracket) column = bracket + 1;
    wmove(win, row, column);
    kst_write_escaped(win, text, width - 3 - column, attr);
}

void draw_item(WINDOW* win, int row, int width, const mixed_item& item) {
    const char* status = item.status != nullptr ? item.status : "";
    const char first = status[0];
    const char* word = status;
    if (first >= '0' && first <= '9') word = status_words[first - '0'];
    // An empty status, or one that starts with a blank, leaves the row as it is.
    if (word == nullptr || first == '\0' || isspace(static_cast<unsigned char>(first)) != 0) return;

    chtype attr = kst_attr(kestro_color);
    wattrset(win, attr);
    wmove(win, row, 2);
    kst_write_escaped(win, item.name, width - 16, &attr);
    mvwaddch(win, row, width - 16, '[');
    if (first != '-') {
        write_status(win, row, width, word, &attr);
    } else {
        char text[64];
        snprintf(text, sizeof text, "%3s%%", status + 1);
        const chtype bar = kst_attr(title_color);
        kst_gauge_blank(win, row, width - 15, STATUS_CELLS, bar);
        chtype text_attr = bar;
        write_status(win, row, width, text, &text_attr);
        float value = 0;
        if (sscanf(text, "%f%%", &value) != 1) value = 0;
        const double share = STATUS_CELLS * (static_cast<double>(value) + 0.5);
        const int filled =
            static_cast<int>(std::clamp(share / 100, 0.0, static_cast<double>(STATUS_CELLS)));
        kst_gauge_invert(win, row, width - 15, filled, bar);
    }
    wattrset(win, kst_attr(kestro_color));
    mvwaddch(win, row, width - 3, ']');
    wnoutrefresh(win);
}

} // namespace

int kestro_mixedgauge(const char* title, const char* prompt, int height, int width, int percent,
                      int item_count, char** items) {
    kst_trace_printf("# mixedgauge args:\n");
    kst_trace_string("title", title);
    kst_trace_string("message", prompt);
    kst_trace_number("height", height);
    kst_trace_number("width", width);
    kst_trace_number("percent", percent);
    kst_trace_number("llength", item_count);
    curs_set(0);

    kst_heap_text text = kst_prompt_copy(prompt != nullptr ? prompt : "");
    kst_tidy_text(text.get());
    std::vector<mixed_item> list;
    int longest = 0;
    try {
        list.reserve(static_cast<size_t>(std::max(item_count, 0)));
    } catch (const std::bad_alloc&) {
        kst_fatal_error("cannot allocate memory in kestro_mixedgauge");
    }
    for (int i = 0; i < item_count; ++i) {
        list.push_back({items[2 * i], items[2 * i + 1]});
        longest = std::max(longest, kst_text_columns(items[2 * i]));
    }
    const bool has_prompt = text.get()[0] != '\0';
    const int extra_rows = item_count + (has_prompt ? 6 : 4);

    nodelay(stdscr, TRUE);
    kst_auto_size(title, text.get(), &height, &width, extra_rows, longest + 33);
    WINDOW* win = kst_open_widget_box(height, width, "mixedgauge", nullptr, nullptr);
    const int h = height;
    const int w = width;
    werase(win);
    kst_draw_box2(win, 0, 0, h, w, kst_attr(kestro_color), kst_attr(border_color),
                  kst_attr(border2_color));
    kst_draw_box_title(win, title);
    kst_draw_hline_text(win, false);

    if (has_prompt && item_count < h && h - item_count - 2 >= 1) {
        WINDOW* below = kst_create_subwindow(win, h - item_count - 2, w,
                                             getbegy(win) + item_count + 2, getbegx(win));
        wattrset(below, kst_attr(kestro_color));
        kst_draw_text(below, text.get(), h - item_count - 2, w);
    }

    kst_draw_box(win, h - 4, 3, 3, w - 6, kst_attr(kestro_color), kst_attr(border_color));
    {
        chtype attr = kst_attr(title_color);
        const chtype before = getattrs(win);
        wattrset(win, attr);
        wmove(win, h - 4, 5);
        kst_write_escaped(win, "Overall Progress", w - 6, &attr);
        wattrset(win, before);
    }
    kst_draw_gauge_bar(win, h - 3, w, percent);
    int bar_y = 0;
    int bar_x = 0;
    getyx(win, bar_y, bar_x);

    // Items stop above the overall bar's frame, so that a low box never draws over the bar.
    for (int i = 0; i < item_count && i + 2 < h - 4; ++i)
        draw_item(win, i + 2, w, list[static_cast<size_t>(i)]);

    wmove(win, bar_y, bar_x);
    kst_trace_screen(win);
    wrefresh(win);
    nodelay(stdscr, FALSE);
    curs_set(1);
    kst_delete_window(win);
    return KST_OK;
}
