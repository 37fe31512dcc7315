/* The least a list box can do, for bench/lists.sh to measure kestro's list widgets against. It
 * takes the same arguments (--menu, --checklist, --radiolist, --treeview or --buildlist, the
 * prompt, three sizes, then the items), walks the items once to find the widest tag and text
 * (and the states and the deepest level), draws a framed box with the prompt, the list's frame,
 * its visible page and the buttons, reads keys from standard input until Enter (End: the last
 * item; Space: mark the current one), and prints the chosen tags on standard error. */
#include <curses.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum kind { MENU, CHECK, RADIO, TREE, BUILD };

static char** items;
static int per_item;
static int count;
static enum kind kind;
static unsigned char* on; /* the marks, one per item; the build list's right-hand side */
static WINDOW* box_win;
static int list_rows, list_cols, list_top, left_col, tag_width;
static int top, current;

static const char* tag_of(int i) { return items[(long)i * per_item]; }
static const char* text_of(int i) { return items[(long)i * per_item + 1]; }

static void frame(int y, int x, int h, int w) {
    mvwhline(box_win, y, x + 1, ACS_HLINE, w - 2);
    mvwhline(box_win, y + h - 1, x + 1, ACS_HLINE, w - 2);
    mvwvline(box_win, y + 1, x, ACS_VLINE, h - 2);
    mvwvline(box_win, y + 1, x + w - 1, ACS_VLINE, h - 2);
    mvwaddch(box_win, y, x, ACS_ULCORNER);
    mvwaddch(box_win, y, x + w - 1, ACS_URCORNER);
    mvwaddch(box_win, y + h - 1, x, ACS_LLCORNER);
    mvwaddch(box_win, y + h - 1, x + w - 1, ACS_LRCORNER);
}

/* One row of a list at screen column x: the marker, the tree's lines, the tag and the text. */
static void draw_row(int row, int x, int width, int i) {
    wattrset(box_win, i == current ? A_REVERSE : A_NORMAL);
    mvwhline(box_win, list_top + row, x, ' ', width);
    wmove(box_win, list_top + row, x + 1);
    if (kind == CHECK) wprintw(box_win, "[%c] ", on[i] ? '*' : ' ');
    if (kind == RADIO || kind == TREE) wprintw(box_win, "(%c) ", on[i] ? '*' : ' ');
    if (kind == TREE)
        for (int d = atoi(items[(long)i * per_item + 3]); d > 0; --d)
            waddstr(box_win, "|  ");
    if (kind == MENU || kind == CHECK || kind == RADIO)
        wprintw(box_win, "%-*s", tag_width + 2, tag_of(i));
    waddnstr(box_win, text_of(i), width - (getcurx(box_win) - x) - 1);
}

static void draw_page(void) {
    if (kind != BUILD) {
        for (int r = 0; r < list_rows && top + r < count; ++r)
            draw_row(r, left_col, list_cols, top + r);
    } else {
        /* The left list holds the unmarked items from top on, the right one the marked ones. */
        int r = 0;
        for (int i = top; i < count && r < list_rows; ++i)
            if (!on[i]) draw_row(r++, left_col, list_cols, i);
        for (; r < list_rows; ++r)
            mvwhline(box_win, list_top + r, left_col, ' ', list_cols);
        r = 0;
        for (int i = 0; i < count && r < list_rows; ++i)
            if (on[i]) draw_row(r++, left_col + list_cols + 3, list_cols, i);
        for (; r < list_rows; ++r)
            mvwhline(box_win, list_top + r, left_col + list_cols + 3, ' ', list_cols);
    }
    wrefresh(box_win);
}

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    const char* name = argv[1] + 2;
    kind = strcmp(name, "menu") == 0        ? MENU
           : strcmp(name, "checklist") == 0 ? CHECK
           : strcmp(name, "radiolist") == 0 ? RADIO
           : strcmp(name, "treeview") == 0  ? TREE
                                            : BUILD;
    per_item = kind == MENU ? 2 : kind == TREE ? 4 : 3;
    items = argv + 6;
    count = (argc - 6) / per_item;
    on = calloc((size_t)count + 1, 1);

    /* The one pass over the items. */
    int text_width = 0;
    int deepest = 0;
    int first_on = -1;
    for (int i = 0; i < count; ++i) {
        char** item = items + (long)i * per_item;
        const int t = (int)strlen(item[0]);
        const int w = (int)strlen(item[1]);
        if (t > tag_width) tag_width = t;
        if (w > text_width) text_width = w;
        if (kind != MENU) {
            const char* status = item[2]; /* "on" in any case */
            if ((status[0] | 0x20) == 'o' && (status[1] | 0x20) == 'n' && status[2] == '\0') {
                if (kind == CHECK || kind == BUILD || first_on < 0) on[i] = 1;
                if (first_on < 0) first_on = i;
            }
        }
        if (kind == TREE) {
            int d = 0;
            for (const char* p = item[3]; *p >= '0' && *p <= '9'; ++p)
                d = d * 10 + (*p - '0');
            if (d > deepest) deepest = d;
        }
    }

    newterm(NULL, stdout, stdin);
    keypad(stdscr, TRUE);
    cbreak();
    noecho();
    start_color();
    init_pair(1, COLOR_BLACK, COLOR_WHITE);
    bkgd(COLOR_PAIR(1));

    int width = kind == BUILD  ? 2 * text_width + 17
                : kind == TREE ? text_width + 3 * deepest + 14
                               : tag_width + text_width + 14;
    if (width < 30) width = 30;
    if (width > COLS) width = COLS;
    const int height = LINES - 1;
    box_win = newwin(height, width, 0, (COLS - width) / 2);
    keypad(box_win, TRUE);
    wbkgd(box_win, COLOR_PAIR(1));
    box(box_win, 0, 0);
    mvwaddstr(box_win, 1, 2, argv[2]);
    list_top = 3;
    list_rows = height - 7;
    if (list_rows > count) list_rows = count;
    if (kind == BUILD) {
        list_cols = (width - 10) / 2;
        frame(2, 2, list_rows + 2, list_cols + 2);
        frame(2, list_cols + 5, list_rows + 2, list_cols + 2);
    } else {
        list_cols = width - 6;
        frame(2, 2, list_rows + 2, list_cols + 2);
    }
    left_col = 3;
    mvwhline(box_win, height - 3, 1, ACS_HLINE, width - 2);
    mvwaddstr(box_win, height - 2, width / 2 - 10, "<  OK  >   <Cancel>");
    draw_page();

    for (;;) {
        const int key = wgetch(box_win);
        if (key == KEY_END) {
            current = count - 1;
            if (kind == BUILD) {
                /* The page that ends with the last unmarked item. */
                int shown = 0;
                for (top = count; top > 0 && shown < list_rows;)
                    if (!on[--top]) ++shown;
            } else {
                top = count - list_rows;
            }
        } else if (key == ' ') {
            if (kind == RADIO || kind == TREE) {
                if (first_on >= 0) on[first_on] = 0;
                first_on = current;
                on[current] = 1;
            } else if (kind != MENU) {
                on[current] = !on[current];
            }
        } else if (key == '\n' || key == '\r' || key == KEY_ENTER || key == ERR) {
            break;
        }
        draw_page();
    }
    endwin();

    if (kind == MENU) {
        fputs(tag_of(current), stderr);
    } else {
        const char* separator = "";
        for (int i = 0; i < count; ++i)
            if (on[i]) fprintf(stderr, "%s%s", separator, tag_of(i)), separator = " ";
    }
    free(on);
    return 0;
}
