/* The yardstick for start-up: the least a curses program does to put up the screen of
 * `kestro --infobox "Working, please wait..." 0 0` on a 24 x 80 terminal and leave it there when
 * it ends. The layout is worked out beforehand; what is left is the drawing: the background, a
 * 5 x 16 box with its two-tone border and three lines of text, its shadow, one update, the end. */
#include <curses.h>
#include <locale.h>
#include <string.h>
#include <term.h>
#include <unistd.h>

enum { PAIR_SCREEN = 1, PAIR_BORDER, PAIR_BOX, PAIR_SHADOW };
enum { TOP = 9, LEFT = 31, HEIGHT = 5, WIDTH = 16 };

int main(void) {
    setlocale(LC_ALL, "");
    initscr();
    /* The box stays on the normal screen: curses' start-up strings (the switch to the alternate
     * screen among them) go out with the keypad string, then the switch back follows. */
    keypad(stdscr, TRUE);
    if (exit_ca_mode != NULL && write(STDOUT_FILENO, exit_ca_mode, strlen(exit_ca_mode)) < 0)
        return 1;
    start_color();
    /* Without the terminal's default colours, ending curses would blank the last line. */
    use_default_colors();
    init_pair(PAIR_SCREEN, COLOR_CYAN, COLOR_BLUE);
    init_pair(PAIR_BORDER, COLOR_WHITE, COLOR_WHITE);
    init_pair(PAIR_BOX, COLOR_BLACK, COLOR_WHITE);
    init_pair(PAIR_SHADOW, COLOR_BLACK, COLOR_BLACK);

    bkgdset(COLOR_PAIR(PAIR_SCREEN) | A_BOLD | ' ');
    erase();
    for (int y = TOP + 1; y < TOP + HEIGHT; ++y)
        mvchgat(y, LEFT + WIDTH, 2, A_BOLD, PAIR_SHADOW, NULL);
    mvchgat(TOP + HEIGHT, LEFT + 2, WIDTH, A_BOLD, PAIR_SHADOW, NULL);
    wnoutrefresh(stdscr);

    WINDOW* box = newwin(HEIGHT, WIDTH, TOP, LEFT);
    const chtype light = COLOR_PAIR(PAIR_BORDER) | A_BOLD;
    const chtype dark = COLOR_PAIR(PAIR_BOX);
    wbkgdset(box, dark | ' ');
    werase(box);
    wborder(box, ACS_VLINE | light, ACS_VLINE | dark, ACS_HLINE | light, ACS_HLINE | dark,
            ACS_ULCORNER | light, ACS_URCORNER | dark, ACS_LLCORNER | light, ACS_LRCORNER | dark);
    mvwaddstr(box, 1, 2, "Working,");
    mvwaddstr(box, 2, 2, "please");
    mvwaddstr(box, 3, 2, "wait...");
    wnoutrefresh(box);
    doupdate();
    endwin();
    return 0;
}
