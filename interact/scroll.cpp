// The marks on the border of a scrolled area: up and down arrows (each also a mouse region that
// pages), the position as a percentage, an optional scroll bar, and the --hline help text that
// shares the bottom border with them.
#include "interact/keys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cli/kestro.h"
#include "screen/screen.h"

namespace {

// Every operation here draws over a border while the caller may be in the middle of writing
// elsewhere in the window, so the cursor and attributes are put back afterwards.
struct saved_window {
    WINDOW* win;
    int row;
    int column;
    attr_t attrs;
    short pair;

    explicit saved_window(WINDOW* w) : win(w), row(getcury(w)), column(getcurx(w)) {
        wattr_get(win, &attrs, &pair, nullptr);
    }
    ~saved_window() {
        wmove(win, row, column);
        wattr_set(win, attrs, pair, nullptr);
    }
    saved_window(const saved_window&) = delete;
    saved_window& operator=(const saved_window&) = delete;
    chtype attribute() const { return attrs | COLOR_PAIR(pair); }
};

void draw_run(WINDOW* win, int row, int column, int count, chtype ch, chtype attr, bool down) {
    wattrset(win, attr);
    for (int i = 0; i < count; ++i) {
        if (down)
            mvwaddch(win, row + i, column, ch);
        else
            mvwaddch(win, row, column + i, ch);
    }
}

// Attribute for an arrow: its own colour, on the border's background when the border has a
// colour pair of its own.
chtype arrow_attr(kst_color_index arrow, chtype border) {
    chtype attr = kst_attr(arrow);
    if (PAIR_NUMBER(attr) != PAIR_NUMBER(border)) attr = kst_merge_colors(attr, border);
    return attr;
}

void draw_arrow(WINDOW* win, bool more, int row, int x, chtype arrow, const char* mark,
                kst_color_index color, chtype border) {
    if (more) {
        wattrset(win, arrow_attr(color, border));
        mvwaddch(win, row, x, kst_line_char(arrow));
        waddstr(win, mark);
    } else {
        draw_run(win, row, x, 4, kst_line_char(ACS_HLINE), border, false);
    }
}

// A box directly on the screen carries the centred --title on its top line; an up arrow that
// would run into it is left out.
bool arrow_hits_title(WINDOW* win, int x, int top) {
    WINDOW* parent = wgetparent(win);
    if (parent != nullptr && parent != stdscr) return false;
    const char* title = kestro_vars.title;
    if (title == nullptr || *title == '\0' || top > getbegy(win)) return false;
    return (getmaxx(win) - kst_escaped_width(title)) / 2 < x + 5;
}

void draw_percentage(WINDOW* win, int last, int total, int right, int bottom) {
    long long percent = total == 0 ? 100 : static_cast<long long>(last) * 100 / total;
    percent = std::clamp(percent, 0LL, 100LL);
    char text[8];
    int length = snprintf(text, sizeof text, "%d%%", static_cast<int>(percent));
    int column = right - 7;
    wattrset(win, kst_attr(position_indicator_color));
    mvwaddstr(win, bottom, column, text);
    if (length < 4)
        draw_run(win, bottom, column + length, 4 - length, kst_line_char(ACS_HLINE),
                 kst_attr(border_color), false);
}

// The bar's proportions stay in floating point until the cells are drawn: a row number far past
// the total, or a total at the top of the int range, must not overflow on the way.
void draw_scroll_bar(WINDOW* win, int current, int last, int total, int right, int top, int bottom,
                     chtype previous) {
    int m = bottom - top - 1;
    int f = std::max(current, 0);
    if (total <= 0 || m <= 0) return;
    double slots = static_cast<double>(total) + 1;
    double t = std::trunc((static_cast<double>(last) - f + 1) * m / slots);
    double shown = std::max(t, 1.0);
    if (m > shown)
        draw_run(win, top + 1, right, m, kst_line_char(ACS_VLINE), previous | A_REVERSE, true);
    double end = std::floor(static_cast<double>(last) * m / total + 0.5);
    double begin = std::floor(static_cast<double>(f) * m / slots);
    double start = 0;
    if (end > begin || begin <= 0)
        start = begin + (t > 1 && shown < end - begin ? 1 : 0);
    else
        start = end - 1;
    // With a current row past the last one shown, the formula can put the thumb above the bar,
    // on the top border; the thumb never leaves the bar.
    start = std::max(start, 0.0);
    double cells = std::min(end, static_cast<double>(m)) - start;
    if (cells > 0) // then the thumb lies within the bar's m cells
        draw_run(win, top + 1 + static_cast<int>(start), right, static_cast<int>(cells),
                 kst_line_char(ACS_BLOCK), kst_attr(position_indicator_color) | A_REVERSE, true);
}

} // namespace

chtype kst_merge_colors(chtype a, chtype b) {
    short a_foreground = 0;
    short a_background = 0;
    short b_foreground = 0;
    short b_background = 0;
    if (pair_content(static_cast<short>(PAIR_NUMBER(a)), &a_foreground, &a_background) != OK ||
        pair_content(static_cast<short>(PAIR_NUMBER(b)), &b_foreground, &b_background) != OK)
        return a;
    return (a & ~A_COLOR) | kst_color_pair(a_foreground, b_background);
}

void kst_draw_hline_text(WINDOW* win, bool room_for_percent) {
    const char* text = kestro_vars.hline;
    if (text == nullptr || *text == '\0' || win == nullptr || getmaxy(win) < 2) return;
    saved_window saved(win);
    int avail = getmaxx(win) - (room_for_percent ? 9 : 2);
    int length = kst_escaped_width(text);
    if (avail <= length + 2) return;
    int column = (avail - length - 2) / 2 + (room_for_percent ? 4 : 0);
    mvwaddch(win, getmaxy(win) - 1, column, '[');
    chtype attr = saved.attribute();
    kst_write_escaped(win, text, avail, &attr);
    wattr_set(win, saved.attrs, saved.pair, nullptr);
    waddch(win, ']');
}

void kst_draw_scroll_arrows_in(WINDOW* win, bool more_above, bool more_below, int x, int top,
                               int bottom, chtype top_attr, chtype bottom_attr) {
    if (win == nullptr) return;
    saved_window saved(win);
    if (!arrow_hits_title(win, x, top))
        draw_arrow(win, more_above, top, x, ACS_UARROW, "(-)", uarrow_color, top_attr);
    // The regions are made whether or not an arrow shows, so that paging by mouse keeps working
    // under a long title.
    kst_mouse_mkregion(top, x - 1, 1, 6, KST_REGION_SCROLL_UP);
    draw_arrow(win, more_below, bottom, x, ACS_DARROW, "(+)", darrow_color, bottom_attr);
    kst_mouse_mkregion(bottom, x - 1, 1, 6, KST_REGION_SCROLL_DOWN);
    wmove(win, saved.row, saved.column);
    wrefresh(win);
}

void kst_draw_scroll_arrows(WINDOW* win, bool more_above, bool more_below, int x, int top,
                            int bottom) {
    kst_draw_hline_text(win, true);
    kst_draw_scroll_arrows_in(win, more_above, more_below, x, top, bottom,
                              kst_attr(menubox_border2_color), kst_attr(menubox_border_color));
}

void kst_draw_scroll_indicators(WINDOW* win, int first, int current, int last, int total, int left,
                                int right, int top, int bottom, chtype top_attr,
                                chtype bottom_attr) {
    if (win == nullptr) return;
    bool more_above = first != 0;
    bool more_below = last < total;
    {
        saved_window saved(win);
        kst_draw_hline_text(win, true);
        if (more_above || more_below || kestro_state.use_scrollbar) {
            draw_percentage(win, last, total, right, bottom);
            if (kestro_state.use_scrollbar)
                draw_scroll_bar(win, current, last, total, right, top, bottom, saved.attribute());
        }
    }
    kst_draw_scroll_arrows_in(win, more_above, more_below, left + 5, top, bottom, top_attr,
                              bottom_attr);
}
