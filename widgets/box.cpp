// The opening shared by every widget's box: placed, registered and framed in one step, so each
// run function goes on with what is its own; and the prompt copy every box lays out.
#include "widgets/widgets.h"

#include <algorithm>
#include <chrono>

#include "interact/keys.h"
#include "screen/screen.h"

kst_heap_text kst_prompt_copy(const char* prompt, bool tabs_to_blanks) {
    kst_heap_text copy(kst_strclone(prompt));
    if (tabs_to_blanks) kst_tabs_to_blanks(copy.get());
    return copy;
}

// What start-up accepts too: a box may reach past the bottom or the right edge (placed there by
// --begin), but no further than the screen is large, and its corner is on the screen.
bool kst_box_fits_screen(int height, int width) {
    const int lines = kst_screen_lines();
    const int columns = kst_screen_cols();
    const int top = kst_box_top(height);
    const int left = kst_box_left(width);
    return height > 0 && width > 0 && height <= lines && width <= columns && top >= 0 &&
           left >= 0 && top < lines && left < columns;
}

bool kst_room_needed::allows(int box_height, int box_width) {
    if (started)
        return kst_box_fits_screen(box_height, box_width) && box_height >= height &&
               box_width >= width;
    started = true;
    height = std::min(height, box_height);
    width = std::min(width, box_width);
    return true;
}

bool kst_wait_for_room(int milliseconds) {
    static const char notice[] = "The terminal is too small for this box.";
    kst_clear_screen();
    wattrset(stdscr, kst_attr(screen_color));
    mvwaddnstr(stdscr, 0, 0, notice, std::max(getmaxx(stdscr), 0));
    wrefresh(stdscr);
    // Keys typed meanwhile have no box to go to; a failed read is not a key either.
    using clock = std::chrono::steady_clock;
    constexpr int NAP_MS = 50;
    const bool bounded = milliseconds >= 0;
    const auto end = clock::now() + std::chrono::milliseconds(milliseconds);
    wtimeout(stdscr, NAP_MS);
    while (!bounded || clock::now() < end) {
        const auto asked = clock::now();
        const int key = wgetch(stdscr);
        if (key == KEY_RESIZE) {
            kst_catch_resize(stdscr);
            kst_clear_screen();
            kst_draw_backtitle();
            return true;
        }
        // The box's --timeout goes on counting from the last key it read, as if it were shown.
        if (kst_timeout_ran_out()) throw kst_timed_out{};
        // A read that fails at once must not make the wait spin.
        if (key == ERR && clock::now() - asked < std::chrono::milliseconds(NAP_MS / 2))
            napms(NAP_MS);
    }
    return false;
}

void kst_wait_for_room() {
    kst_wait_for_room(-1);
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
