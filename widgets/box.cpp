// The opening shared by every widget's box: placed, registered and framed in one step, so each
// run function goes on with what is its own; and the prompt copy every box lays out.
#include "widgets/widgets.h"

#include <algorithm>

#include "interact/keys.h"
#include "screen/screen.h"

kst_heap_text kst_prompt_copy(const char* prompt, bool tabs_to_blanks) {
    kst_heap_text copy(kst_strclone(prompt));
    if (tabs_to_blanks) kst_tabs_to_blanks(copy.get());
    return copy;
}

bool kst_box_fits_screen(int height, int width) {
    const int top = kst_box_top(height);
    const int left = kst_box_left(width);
    return height > 0 && width > 0 && top >= 0 && left >= 0 && top + height <= kst_screen_lines() &&
           left + width <= kst_screen_cols();
}

void kst_wait_for_room() {
    static const char notice[] = "The terminal is too small for this box.";
    kst_clear_screen();
    wattrset(stdscr, kst_attr(screen_color));
    mvwaddnstr(stdscr, 0, 0, notice, std::max(getmaxx(stdscr), 0));
    wrefresh(stdscr);
    wtimeout(stdscr, -1);
    // Keys typed meanwhile have no box to go to; a failed read is not a key either, so it only
    // keeps the wait from spinning.
    for (int key = wgetch(stdscr); key != KEY_RESIZE; key = wgetch(stdscr))
        if (key == ERR) napms(50);
    kst_catch_resize(stdscr);
    kst_clear_screen();
    kst_draw_backtitle();
}

WINDOW* kst_open_widget_box(int height, int width, const char* name, const key_binding* table,
                            const char** labels) {
    kst_report_box_size(height, width);
    kst_check_box_fits(height, width);
    const int left = kst_box_left(width);
    const int top = kst_box_top(height);
    WINDOW* win = kst_create_window(height, width, top, left);
    kst_register_window(win, name, table);
    kst_bind_button_hotkeys(win, name, labels);
    kst_mouse_origin(left, top);
    kst_draw_box2(win, 0, 0, height, width, kst_attr(kestro_color), kst_attr(border_color),
                  kst_attr(border2_color));
    return win;
}
