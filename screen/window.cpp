// Windows, boxes and the window list. So far only the back title, which the entry point draws on
// the screen before every widget.
#include "screen/screen.h"

#include "cli/kestro.h"
#include "interact/keys.h"

void kst_draw_backtitle() {
    if (kestro_vars.backtitle != nullptr) {
        int cols = getmaxx(stdscr);
        chtype attr = kst_attr(screen_color);
        wattrset(stdscr, attr);
        wmove(stdscr, 0, 1);
        kst_write_escaped(stdscr, kestro_vars.backtitle, cols - 2, &attr);
        int width = kst_escaped_width(kestro_vars.backtitle);
        wattrset(stdscr, kst_attr(screen_color));
        for (int j = width; j < cols; ++j) waddch(stdscr, ' ');
        wmove(stdscr, 1, 1);
        for (int j = 1; j < cols - 1; ++j) waddch(stdscr, kst_line_char(ACS_HLINE));
    }
    wnoutrefresh(stdscr);
}
