// The yardstick for the progress box's benchmark: the plainest curses program that shows piped
// lines in a box, scrolling one row and refreshing the screen for every line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curses.h>

int main(int argc, char** argv) {
    const int height = argc > 2 ? atoi(argv[1]) : 20;
    const int width = argc > 2 ? atoi(argv[2]) : 76;
    FILE* keys = fopen("/dev/tty", "r");
    if (keys == nullptr || newterm(nullptr, stdout, keys) == nullptr) return 1;
    WINDOW* box = newwin(height, width, (LINES - height) / 2, (COLS - width) / 2);
    ::box(box, 0, 0);
    wrefresh(box);
    WINDOW* text = derwin(box, height - 2, width - 2, 1, 1);
    scrollok(text, TRUE);
    char line[2049];
    int row = 0;
    while (fgets(line, sizeof line, stdin) != nullptr) {
        line[strcspn(line, "\n")] = '\0';
        if (row == height - 2) {
            wscrl(text, 1);
            row = height - 3;
        }
        mvwaddnstr(text, row++, 1, line, width - 4);
        wrefresh(text);
    }
    endwin();
    return 0;
}
