/* The least a list box can do, for bench/lists.sh to measure kestro's list widgets against. It
 * takes the same arguments (--menu, --checklist, --radiolist, --treeview or --buildlist, the
 * prompt, three sizes, then the items), walks the items once to find the widest tag and text
 * (and the states and the deepest level), and puts up the screen kestro puts up for the
 * benchmark's items on a 24 x 80 terminal, cell for cell: the background, the box with its
 * two-tone border and shadow, the prompt, the sunken list frame with the scroll arrows and the
 * percentage, the visible page with the hot keys coloured, and the buttons; the box stays on the
 * normal screen at the end. The box's size follows kestro's choice for those items (every tag and
 * text is as wide as any other); the measured widths place the items in it. It reads keys from
 * standard input until Enter (End: the last item; Space: mark the current one) and prints the
 * chosen tags on standard error. */
#include <curses.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <term.h>
#include <unistd.h>

enum kind { MENU, CHECK, RADIO, TREE, BUILD };

enum {
    PAIR_SCREEN = 1,
    PAIR_BORDER,
    PAIR_BOX,
    PAIR_SHADOW,
    PAIR_KEY,
    PAIR_TAG,
    PAIR_KEY_SELECTED,
    PAIR_TAG_SELECTED,
    PAIR_SELECTED,
    PAIR_ARROW
};

/* Where things stand in the box, in its own columns; rows are fixed by the 24-line screen. */
struct layout {
    int box_left, box_width;     /* the box's left column on the screen, its width */
    int frame_left, frame_right; /* the list's frame; the build list's left one */
    int marker, tag, text;       /* columns of the marker, the tag and the text (-1: none) */
    int arrow, percent;
    int ok, cancel; /* the buttons' "<" */
};

enum { BOX_HEIGHT = 23, FRAME_TOP = 2, PAGE_ROWS = 16, BUTTON_ROW = 21 };

static char** items;
static int per_item;
static int count;
static enum kind kind;
static unsigned char* on; /* the marks, one per item; the build list's right-hand side */
static WINDOW* box_win;
static struct layout at;
static int top, current;
static int marked; /* how many items are on */

static chtype light, dark;

static const char* tag_of(int i) {
    return items[(long)i * per_item];
}
static const char* text_of(int i) {
    return items[(long)i * per_item + 1];
}

/* A sunken frame: dark on the top and left, light on the bottom and right. */
static void frame(int left, int right) {
    const int bottom = FRAME_TOP + PAGE_ROWS + 1;
    mvwaddch(box_win, FRAME_TOP, left, ACS_ULCORNER | dark);
    whline(box_win, ACS_HLINE | dark, right - left - 1);
    mvwaddch(box_win, FRAME_TOP, right, ACS_URCORNER | light);
    mvwvline(box_win, FRAME_TOP + 1, left, ACS_VLINE | dark, PAGE_ROWS);
    mvwvline(box_win, FRAME_TOP + 1, right, ACS_VLINE | light, PAGE_ROWS);
    mvwaddch(box_win, bottom, left, ACS_LLCORNER | dark);
    whline(box_win, ACS_HLINE | light, right - left - 1);
    mvwaddch(box_win, bottom, right, ACS_LRCORNER | light);
}

/* A word whose first character is its hot key. */
static void hot_word(int y, int x, const char* word, int selected) {
    wattrset(box_win,
             COLOR_PAIR(selected ? PAIR_KEY_SELECTED : PAIR_KEY) | (selected ? A_BOLD : 0));
    mvwaddch(box_win, y, x, (unsigned char)word[0]);
    wattrset(box_win, COLOR_PAIR(selected ? PAIR_TAG_SELECTED : PAIR_TAG) | A_BOLD);
    waddstr(box_win, word + 1);
}

static void draw_row(int row, int i) {
    const int y = FRAME_TOP + 1 + row;
    const int selected = i == current;
    const chtype plain = COLOR_PAIR(PAIR_BOX);
    const chtype chosen = COLOR_PAIR(PAIR_SELECTED) | A_BOLD;
    wattrset(box_win, plain);
    mvwhline(box_win, y, at.frame_left + 1, ' ', at.frame_right - at.frame_left - 1);
    if (at.marker >= 0) {
        wattrset(box_win, selected ? chosen : plain);
        mvwaddstr(box_win, y, at.marker,
                  kind == CHECK ? (on[i] ? "[*]" : "[ ]") : (on[i] ? "(*)" : "( )"));
    }
    if (kind == TREE) {
        wattrset(box_win, selected ? chosen : plain);
        wmove(box_win, y, at.text);
        for (int d = atoi(items[(long)i * per_item + 3]); d > 0; --d) {
            waddch(box_win, ACS_VLINE);
            waddstr(box_win, "  ");
        }
        hot_word(y, getcurx(box_win), text_of(i), selected);
    } else if (kind == BUILD) {
        hot_word(y, at.text, text_of(i), selected);
    } else {
        hot_word(y, at.tag, tag_of(i), selected);
        wattrset(box_win, selected ? chosen : plain);
        mvwaddstr(box_win, y, at.text, text_of(i));
    }
}

/* A scroll arrow where there is more to see, else the frame's line. */
static void draw_arrow(int more, int row, chtype symbol, const char* mark, chtype border) {
    if (more) {
        wattrset(box_win, COLOR_PAIR(PAIR_ARROW) | A_BOLD);
        mvwaddch(box_win, row, at.arrow, symbol);
        waddstr(box_win, mark);
    } else {
        wattrset(box_win, border);
        mvwhline(box_win, row, at.arrow, ACS_HLINE, 4);
    }
}

/* The scroll arrows and the percentage on the list's frame. */
static void draw_indicators(int first, int shown, int total) {
    const int bottom = FRAME_TOP + PAGE_ROWS + 1;
    const int above = first > 0;
    const int below = first + shown < total;
    if (above || below) {
        char text[16];
        snprintf(text, sizeof text, "%d%%", (int)((long)(first + shown) * 100 / total));
        wattrset(box_win, COLOR_PAIR(PAIR_TAG) | A_BOLD);
        mvwaddstr(box_win, bottom, at.percent, text);
        for (int n = (int)strlen(text); n < 4; ++n)
            waddch(box_win, ACS_HLINE | light);
    }
    draw_arrow(above, FRAME_TOP, ACS_UARROW, "(-)", dark);
    draw_arrow(below, bottom, ACS_DARROW, "(+)", light);
}

static void draw_page(void) {
    int shown = 0;
    if (kind != BUILD) {
        for (; shown < PAGE_ROWS && top + shown < count; ++shown)
            draw_row(shown, top + shown);
        draw_indicators(top, shown, count);
    } else {
        /* The left list holds the unmarked items from top on, the right one the marked ones. */
        int r = 0;
        for (int i = top; i < count && r < PAGE_ROWS; ++i)
            if (!on[i]) draw_row(r++, i);
        shown = r;
        wattrset(box_win, COLOR_PAIR(PAIR_BOX));
        for (; r < PAGE_ROWS; ++r)
            mvwhline(box_win, FRAME_TOP + 1 + r, at.frame_left + 1, ' ',
                     at.frame_right - at.frame_left - 1);
        int above = top; /* the unmarked items above the page */
        for (int i = 0; marked > 0 && i < top; ++i)
            above -= on[i];
        draw_indicators(above, shown, count - marked);
        r = 0;
        const int right_left = at.frame_right + 2;
        const int right_right = at.box_width - 3;
        for (int i = 0; r < marked && r < PAGE_ROWS; ++i)
            if (on[i]) {
                wattrset(box_win, COLOR_PAIR(PAIR_BOX));
                mvwhline(box_win, FRAME_TOP + 1 + r, right_left + 1, ' ',
                         right_right - right_left - 1);
                hot_word(FRAME_TOP + 1 + r++, right_left + 3, text_of(i), 0);
            }
        wattrset(box_win, COLOR_PAIR(PAIR_BOX));
        for (; r < PAGE_ROWS; ++r)
            mvwhline(box_win, FRAME_TOP + 1 + r, right_left + 1, ' ', right_right - right_left - 1);
    }
    wmove(box_win, BUTTON_ROW, at.ok + 3);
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
    int tag_width = 0;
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
                if (kind == CHECK || kind == BUILD || first_on < 0) on[i] = 1, ++marked;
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

    /* The box's size and the buttons' places are the ones kestro picks for the benchmark's
     * items; the widths measured above place the items in them: the menu's tag, two blanks and
     * text, the check and radio lists' marker and blank in front of those, and the tree view's
     * marker, lines and text are centred in the frame; the build list is as wide as two lists of
     * its tags and texts, with its text two columns into the left one. */
    static const struct layout layouts[] = {
        [MENU] = {0, 32, 2, 29, -1, -1, -1, 7, 21, 6, 17},
        [CHECK] = {0, 32, 2, 29, -1, -1, -1, 8, 21, 6, 17},
        [RADIO] = {0, 32, 2, 29, -1, -1, -1, 8, 21, 6, 17},
        [TREE] = {0, 32, 1, 30, -1, -1, -1, 9, 22, 6, 17},
        [BUILD] = {0, 0, 2, 0, -1, -1, 5, 9, 0, 14, 29},
    };
    at = layouts[kind];
    const int room = at.frame_right - at.frame_left - 1;
    if (kind == MENU) {
        at.tag = at.frame_left + 1 + (room - tag_width - 2 - text_width) / 2;
        at.text = at.tag + tag_width + 2;
    } else if (kind == CHECK || kind == RADIO) {
        at.marker = at.frame_left + 1 + (room - 4 - tag_width - 2 - text_width) / 2;
        at.tag = at.marker + 4;
        at.text = at.tag + tag_width + 2;
    } else if (kind == TREE) {
        at.marker = at.frame_left + 1 + (room - 4 - 3 * deepest - text_width) / 2;
        at.text = at.marker + 4;
    } else {
        at.box_width = 2 * (tag_width + text_width) + 17;
        at.frame_right = at.frame_left + (at.box_width - 8) / 2 + 1;
        at.percent = at.frame_right - 8;
    }

    newterm(NULL, stdout, stdin);
    at.box_left = (COLS - at.box_width - 2) / 2; /* centred with its shadow */
    /* The box stays on the normal screen after the end, as kestro's does: curses' start-up
     * strings (the switch to the alternate screen among them) go out with the keypad string,
     * then the switch back follows. */
    keypad(stdscr, TRUE);
    if (exit_ca_mode != NULL && write(STDOUT_FILENO, exit_ca_mode, strlen(exit_ca_mode)) < 0)
        return 1;
    /* A second switch back at the end would put the cursor back where the run began. */
    char* switch_back = tigetstr("rmcup");
    if (switch_back != NULL && switch_back != (char*)-1) *switch_back = '\0';
    exit_ca_mode = NULL;
    cbreak();
    noecho();
    start_color();
    /* Without the terminal's default colours, ending curses would blank the last line. */
    use_default_colors();
    init_pair(PAIR_SCREEN, COLOR_CYAN, COLOR_BLUE);
    init_pair(PAIR_BORDER, COLOR_WHITE, COLOR_WHITE);
    init_pair(PAIR_BOX, COLOR_BLACK, COLOR_WHITE);
    init_pair(PAIR_SHADOW, COLOR_BLACK, COLOR_BLACK);
    init_pair(PAIR_KEY, COLOR_RED, COLOR_WHITE);
    init_pair(PAIR_TAG, COLOR_BLUE, COLOR_WHITE);
    init_pair(PAIR_KEY_SELECTED, COLOR_RED, COLOR_BLUE);
    init_pair(PAIR_TAG_SELECTED, COLOR_YELLOW, COLOR_BLUE);
    init_pair(PAIR_SELECTED, COLOR_WHITE, COLOR_BLUE);
    init_pair(PAIR_ARROW, COLOR_GREEN, COLOR_WHITE);
    light = COLOR_PAIR(PAIR_BORDER) | A_BOLD;
    dark = COLOR_PAIR(PAIR_BOX);

    bkgdset(COLOR_PAIR(PAIR_SCREEN) | A_BOLD | ' ');
    erase();
    const int right = at.box_left + at.box_width;
    mvchgat(BOX_HEIGHT, at.box_left + 2, at.box_width, A_BOLD, PAIR_SHADOW, NULL);
    for (int y = 1; y < BOX_HEIGHT; ++y)
        mvchgat(y, right, 2, A_BOLD, PAIR_SHADOW, NULL);
    wnoutrefresh(stdscr);

    box_win = newwin(BOX_HEIGHT, at.box_width, 0, at.box_left);
    keypad(box_win, TRUE);
    wbkgdset(box_win, dark | ' ');
    werase(box_win);
    wborder(box_win, ACS_VLINE | light, ACS_VLINE | dark, ACS_HLINE | light, ACS_HLINE | dark,
            ACS_ULCORNER | light, ACS_URCORNER | dark, ACS_LLCORNER | light, ACS_LRCORNER | dark);
    mvwaddch(box_win, BUTTON_ROW - 1, 0, ACS_LTEE | light);
    whline(box_win, ACS_HLINE | light, at.box_width - 2);
    mvwaddch(box_win, BUTTON_ROW - 1, at.box_width - 1, ACS_RTEE | dark);
    mvwaddstr(box_win, 1, 2, argv[2]);
    frame(at.frame_left, at.frame_right);
    if (kind == BUILD) frame(at.frame_right + 2, at.box_width - 3);
    wattrset(box_win, COLOR_PAIR(PAIR_SELECTED) | A_BOLD);
    mvwaddch(box_win, BUTTON_ROW, at.ok, '<');
    wattrset(box_win, COLOR_PAIR(PAIR_TAG_SELECTED) | A_BOLD);
    waddstr(box_win, "  OK  ");
    wattrset(box_win, COLOR_PAIR(PAIR_SELECTED) | A_BOLD);
    waddch(box_win, '>');
    wattrset(box_win, dark);
    mvwaddch(box_win, BUTTON_ROW, at.cancel, '<');
    wattrset(box_win, dark | A_BOLD);
    waddstr(box_win, "Cancel");
    wattrset(box_win, dark);
    waddch(box_win, '>');
    draw_page();

    for (;;) {
        const int key = wgetch(box_win);
        if (key == KEY_END) {
            current = count - 1;
            if (kind == BUILD) {
                /* The page that ends with the last unmarked item. */
                int shown = 0;
                for (top = count; top > 0 && shown < PAGE_ROWS;)
                    if (!on[--top]) ++shown;
            } else {
                top = count > PAGE_ROWS ? count - PAGE_ROWS : 0;
            }
        } else if (key == ' ') {
            if (kind == RADIO || kind == TREE) {
                if (first_on >= 0) on[first_on] = 0;
                first_on = current;
                on[current] = 1;
            } else if (kind != MENU) {
                on[current] = !on[current];
                marked += on[current] ? 1 : -1;
            }
            if (kind == BUILD && on[current]) {
                /* The item went over to the right; the next unmarked one is current, or else
                 * the one before. */
                int next = current;
                while (next < count && on[next])
                    ++next;
                if (next == count)
                    for (next = current; next > 0 && on[next];)
                        --next;
                current = next;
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
