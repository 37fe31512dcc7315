// The operations the list widgets share: measuring the items, finding the default item, drawing
// a tag or text with its hot key, and the help line and HELP result of an item.

#include "widgets/items.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <strings.h>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/screen.h"

std::vector<kst_list_item> kst_build_list_items(char** tokens, int item_count,
                                                kst_item_tokens layout, const char* caller) {
    static const char empty_text[] = "";
    const int count = std::max(item_count, 0);
    std::vector<kst_list_item> items = kst_zeroed_records<kst_list_item>(count + 1, caller);
    const int per_item = layout.per_item();
    for (int i = 0; i < count; ++i) {
        char** token = tokens + static_cast<std::ptrdiff_t>(i) * per_item;
        kst_list_item& item = items[static_cast<std::size_t>(i)];
        item.tag = token[0];
        item.text = kestro_vars.no_items ? empty_text : token[layout.text_index()];
        if (layout.status) item.state = strcasecmp(token[layout.status_index()], "on") == 0 ? 1 : 0;
        item.help = kestro_vars.item_help ? token[per_item - 1] : empty_text;
    }
    return items;
}

int kst_list_width(int item_count, const kst_list_item* items) {
    if (item_count <= 0) return 0;
    int tag_width = 0;
    int text_width = 0;
    for (int i = 0; i < item_count; ++i) {
        tag_width = std::max(tag_width, kst_text_columns(items[i].tag));
        if (!kestro_vars.no_items)
            text_width = std::max(text_width, kst_text_columns(items[i].text));
    }
    return tag_width + text_width;
}

void kst_list_height(int* box_height, int* list_height, int item_count) {
    int free_rows = kst_screen_lines();
    if (kestro_state.use_shadow) free_rows -= 1;
    if (kestro_vars.begin) free_rows -= kestro_vars.begin_y;
    free_rows -= *box_height;
    if (free_rows <= 0) {
        *box_height += *list_height;
        return;
    }
    *list_height = std::min(item_count, free_rows);
    *box_height += *list_height;
}

int kst_list_box_rows(int list_height, int own_rows) {
    long long rows = static_cast<long long>(list_height) + own_rows;
    return static_cast<int>(std::clamp<long long>(rows, INT_MIN, INT_MAX));
}

bool kst_list_step(int key, const kst_list_page& page, int item_count, int* target) {
    switch (key) {
    case KSTK_PAGE_NEXT:
        *target = std::min(page.current_row + page.page_items, item_count - 1 - page.top_index);
        return true;
    case KSTK_PAGE_PREV:
        if (page.current_row != 0) {
            *target = 0;
            return true;
        }
        if (page.top_index == 0) return false;
        *target = -std::min(page.top_index, page.page_items);
        return true;
    case KSTK_ITEM_NEXT:
        if (page.current() >= item_count - 1) return false;
        *target = page.current_row + 1;
        return true;
    case KSTK_ITEM_PREV:
        if (page.current() <= 0) return false;
        *target = page.current_row - 1;
        return true;
    default:
        return false;
    }
}

int kst_default_list_index(const kst_list_item* items) {
    if (kestro_vars.default_item == nullptr) return 0;
    for (int i = 0; items[i].tag != nullptr; ++i)
        if (strcmp(items[i].tag, kestro_vars.default_item) == 0) return i;
    return 0;
}

namespace {

// The most characters from start whose columns fit in width, counted from start's column.
int count_that_fits(const int* col, int length, int start, int width) {
    int n = 0;
    for (int i = start; i <= length; ++i)
        if (col[i] - col[start] <= width) n = i;
    return n;
}

} // namespace

void kst_draw_list_text(WINDOW* win, const char* text, int width, bool hotkey, bool selected) {
    if (text == nullptr) text = "";
    const int length = static_cast<int>(strlen(text));
    const int* col = kst_char_columns(text);
    if (!hotkey || kestro_vars.no_hot_list) {
        chtype attr = kst_attr(selected ? item_selected_color : item_color);
        wattrset(win, attr);
        const int n = count_that_fits(col, length, 0, width);
        if (n > 0) kst_write_escaped(win, text, col[n], &attr);
        return;
    }
    wattrset(win, kst_attr(selected ? tag_key_selected_color : tag_key_color));
    if (length == 0) return;
    waddch(win, static_cast<unsigned char>(text[0]));
    if (length == 1) return;
    const int n = count_that_fits(col, length, 1, width);
    if (n > 1) {
        wattrset(win, kst_attr(selected ? tag_selected_color : tag_color));
        waddnstr(win, text + 1, n - 1);
    }
}

bool kst_match_hotkey(int ch, const char* text) {
    if (kestro_vars.no_hot_list || text == nullptr || ch < 1 || ch > 255) return false;
    return toupper(ch) == toupper(static_cast<unsigned char>(text[0]));
}

void kst_show_item_help(const char* help) {
    if (!kestro_vars.item_help || help == nullptr) return;
    chtype attr = kst_attr(itemhelp_color);
    wattrset(stdscr, attr);
    wmove(stdscr, LINES - 1, 0);
    wclrtoeol(stdscr);
    waddch(stdscr, ' ');
    kst_write_escaped(stdscr, help, COLS - 1, &attr);
    if (PAIR_NUMBER(kst_attr(itemhelp_color)) != 0) {
        wattrset(stdscr, kst_attr(itemhelp_color));
        for (int x = getcurx(stdscr); x > 0 && x < COLS; ++x)
            waddch(stdscr, ' ');
    }
    wnoutrefresh(stdscr);
}

void kst_help_result(int* code, const char** text, const kst_list_item* item) {
    kst_add_result("HELP ");
    if (kestro_vars.item_help && item->help != nullptr) {
        *text = kestro_vars.help_tags ? item->tag : item->help;
        *code = KST_ITEM_HELP;
    } else {
        *text = item->tag;
    }
}
