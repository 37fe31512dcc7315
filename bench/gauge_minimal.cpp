// The least a gauge can do, for bench/gauge.sh to measure kestro's gauge against: a framed box
// whose bar and percentage are drawn again and refreshed for every line read from standard input.
// Keys come from the terminal, as kestro's do, so that the piped lines stay data.
#include <curses.h>

#include <cstdio>
#include <cstdlib>

int main() {
    FILE* keys = fopen("/dev/tty", "r");
    if (keys == nullptr || newterm(nullptr, stdout, keys) == nullptr) return 1;
    const int height = 10;
    const int width = 40;
    WINDOW* win = newwin(height, width, (LINES - height) / 2, (COLS - width) / 2);
    box(win, 0, 0);
    mvwaddstr(win, 1, 2, "Working");
    const int cells = width - 8;
    char line[1024];
    while (fgets(line, sizeof line, stdin) != nullptr) {
        const int percent = atoi(line);
        wattrset(win, A_NORMAL);
        mvwhline(win, height - 3, 4, ' ', cells);
        mvwprintw(win, height - 3, width / 2 - 2, "%3d%%", percent);
        const int filled = percent < 0 ? 0 : percent > 100 ? cells : cells * percent / 100;
        for (int i = 0; i < filled; ++i)
            mvwaddch(win, height - 3, 4 + i, mvwinch(win, height - 3, 4 + i) | A_REVERSE);
        wrefresh(win);
    }
    endwin();
    return 0;
}
