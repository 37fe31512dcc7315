// What the list widgets share: building the items from the argument tokens, measuring them,
// finding the default item, drawing a tag or text with its hot key, the help line and HELP result
// of an item, and the engine that answers the keys every paged list answers alike.

#include "widgets/items.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstring>
#include <exception>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/screen.h"
#include "widgets/widgets.h"

namespace {

// A status of "on" in any mix of case. Both letters fold alike in every locale, so the locale's
// case rules need not be asked for every item.
bool is_on(const char* status) {
    // Setting bit 0x20 folds an ASCII capital onto its small letter: 'O' (0x4F) becomes 0x6F. The
    // tests run left to right, so an empty or one-letter status fails before a byte past its end
    // is read.
    return (status[0] | 0x20) == 'o' && (status[1] | 0x20) == 'n' && status[2] == '\0';
}

// The records read off the tokens, each written once, straight into the vector's storage; the
// one past the last item is the end record.
template <typename Read>
std::vector<kst_list_item> read_records(const Read& read, char** tokens, std::ptrdiff_t per_item,
                                        int count, const char* caller) {
    // The index count yields the end record without calling read, so no token after the last item
    // is touched. With count 0 that record is the whole array.
    const auto record = [&](std::ptrdiff_t i) {
        return i < count ? read(tokens + i * per_item) : kst_list_item{};
    };
    try {
        // The readers keep a pointer to record, which therefore has to live until the vector is
        // built. The count is widened before 1 is added, so the largest int does not overflow
        // here.
        return std::vector<kst_list_item>(kst_index_reader(record, 0),
                                          kst_index_reader(record, std::ptrdiff_t{count} + 1));
    } catch (const std::exception&) { // no memory, or more records than there can be
        kst_fatal_error("cannot allocate memory in %s", caller);
    }
}

} // namespace

// The token positions are worked out once, with -1 for a token that is absent. The caller must
// supply per_item() tokens for each item counted, since nothing here checks where the array ends.
std::vector<kst_list_item> kst_build_list_items(char** tokens, int item_count,
                                                kst_item_tokens layout, const char* caller) {
    static const char empty_text[] = "";
    const int count = std::max(item_count, 0);
    const std::ptrdiff_t per_item = layout.per_item();
    // Under --no-items text_index() is 0, the tag's own place, so the text is marked absent
    // instead. With a status and --item-help but no own tokens, the text is token 1, the status 2,
    // the help 3, and an item takes 4 tokens.
    const int text = kestro_vars.no_items ? -1 : layout.text_index();
    const int status = layout.status ? layout.status_index() : -1;
    const std::ptrdiff_t help = kestro_vars.item_help ? per_item - 1 : -1;
    // Items with a text right after the tag and no help, the common case, are read without the
    // other tests, one way for lists with a status after the text and one for those without.
    if (text == 1 && help < 0 && status == 2)
        return read_records(
            [](char** token) {
                return kst_list_item{.tag = token[0],
                                     .text = token[1],
                                     .help = empty_text,
                                     .state = is_on(token[2]) ? 1 : 0};
            },
            tokens, per_item, count, caller);
    if (text == 1 && help < 0 && status < 0)
        return read_records(
            [](char** token) {
                return kst_list_item{
                    .tag = token[0], .text = token[1], .help = empty_text, .state = 0};
            },
            tokens, per_item, count, caller);
    // The remaining layouts test each position per item. The widget's own tokens are stepped over
    // through per_item and left for the widget to read.
    return read_records(
        [=](char** token) {
            return kst_list_item{.tag = token[0],
                                 .text = text >= 0 ? token[text] : empty_text,
                                 .help = help >= 0 ? token[help] : empty_text,
                                 .state = status >= 0 && is_on(token[status]) ? 1 : 0};
        },
        tokens, per_item, count, caller);
}

int kst_list_width(int item_count, const kst_list_item* items) {
    if (item_count <= 0) return 0;
    // The two maxima may come from different items, because the tags and the texts are columns of
    // their own. A widest tag of 3 and a widest text of 10 give 13, with no gap counted between
    // them.
    const kst_list_widths w = kst_measure_items(items, item_count);
    // The item texts are all empty under --no-items.
    return w.tag + (kestro_vars.no_items ? 0 : w.text);
}

// *box_height must already hold the rows besides the list. On 24 lines with a shadow and a box of
// 10, 13 rows are free: 5 items give a list of 5 and a box of 15, while 40 items give 13 and 23.
void kst_list_height(int* box_height, int* list_height, int item_count) {
    int free_rows = kst_screen_lines();
    if (kestro_state.use_shadow) free_rows -= 1;
    if (kestro_vars.begin) free_rows -= kestro_vars.begin_y;
    free_rows -= *box_height;
    // With no room left the list height stays as the caller set it and is added as it is;
    // size_list_box passes 0, so its box does not grow.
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
    // Moves on by one page of items, stopping at the last. From row 2 of a page of 5 at top 0 with
    // 20 items the target is 7, which move_to_row turns into top 3, row 4. An empty list gives -1,
    // which move_to_row ignores.
    case KSTK_PAGE_NEXT:
        *target = std::min(page.current_row + page.page_items, item_count - 1 - page.top_index);
        return true;
    case KSTK_PAGE_PREV:
        // The first press only brings the highlight to the page's top row; the page scrolls back
        // when it is already there.
        if (page.current_row != 0) {
            *target = 0;
            return true;
        }
        // The target is negative by at most the items above the page: top 12 with a page of 5
        // gives -5 and so top 7, while top 3 gives -3 and so top 0.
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

kst_list_widths kst_measure_items(const kst_list_item* items, int item_count) {
    if (item_count <= 0) return {};
    // Only the address of the first tag and the record size are passed on, so the text pointer has
    // to follow the tag directly. A field placed between them would be measured as the text.
    static_assert(offsetof(kst_list_item, text) == offsetof(kst_list_item, tag) + sizeof(char*),
                  "the text stands right after the tag");
    int widest[2];
    kst_widest_text_pair(&items[0].tag, sizeof(kst_list_item), item_count, widest);
    return {.tag = widest[0], .text = widest[1]};
}

void kst_clear_list_row(WINDOW* win, int row, int cols) {
    wmove(win, row, 0);
    for (int x = 0; x < cols; ++x)
        waddch(win, ' ');
}

int kst_keep_first_on(kst_list_item* items, int item_count) {
    // States 0 1 1 0 1 become 0 1 0 0 0 and the result is 1. With none on, first is -1 and the
    // loop below changes nothing.
    const int first = kst_first_on(items, item_count);
    for (int i = first + 1; first >= 0 && i < item_count; ++i)
        items[i].state = 0;
    return first;
}

int kst_first_on(const kst_list_item* items, int item_count) {
    const int first = kst_next_on(items, 0, item_count);
    return first < item_count ? first : -1;
}

// A from beyond the end comes back unchanged, so callers should test the result with "<
// item_count" rather than for equality.
int kst_next_on(const kst_list_item* items, int from, int item_count) {
    int i = std::max(from, 0);
    // The states of four items are joined with OR, so one test passes over four that are off. A
    // hit leaves i at the start of its group, and the loop below finds the item and also covers
    // the last few. With only item 6 of 10 on, the groups start at 0 and 4, and 6 is returned.
    for (; i + 4 <= item_count; i += 4)
        if ((items[i].state | items[i + 1].state | items[i + 2].state | items[i + 3].state) != 0)
            break;
    for (; i < item_count; ++i)
        if (items[i].state != 0) return i;
    return std::max(i, item_count);
}

// The walk relies on the end record's null tag, as no count is passed. The comparison is exact,
// case included, and the first of several equal tags wins.
int kst_default_list_index(const kst_list_item* items) {
    if (kestro_vars.default_item == nullptr) return 0;
    for (int i = 0; items[i].tag != nullptr; ++i)
        if (strcmp(items[i].tag, kestro_vars.default_item) == 0) return i;
    return 0;
}

namespace {

// The most characters from start whose columns fit in width, counted from start's column.
int count_that_fits(const int* col, int length, int start, int width) {
    // The result is an index into the whole text, not a length from start: for "hello", start 1
    // and width 3 it is 4, so bytes 1 to 3 are drawn. col needs an entry for the end of the text
    // too. A negative width gives 0, for which the callers draw nothing.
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
    // An empty text has no first character to set apart, but the window's attribute has already
    // been changed by now.
    if (length == 0) return;
    const int first = kst_char_length(text);
    kst_put_char(win, text, first, 0);
    if (length == first) return;
    const int n = count_that_fits(col, length, first, width);
    if (n > first) {
        wattrset(win, kst_attr(selected ? tag_selected_color : tag_color));
        for (int i = first; i < n;) {
            // Stepping by whole characters keeps a multibyte one in one piece, and the minimum of
            // 1 keeps the loop moving.
            const int bytes = std::max(1, kst_char_length(text + i));
            if (!kst_put_char(win, text + i, bytes, 0)) break;
            i += bytes;
        }
    }
}

bool kst_match_hotkey(int ch, const char* text) {
    // A ch below 1 is no typed character, and an empty text has no first character to compare, so
    // neither can match.
    if (kestro_vars.no_hot_list || text == nullptr || ch < 1 || *text == '\0') return false;
    if (ch > 255 && !kst_utf8_text()) return false;
    return kst_fold_char(ch) == kst_fold_char(kst_char_code(text));
}

void kst_show_item_help(const char* help) {
    if (!kestro_vars.item_help || help == nullptr) return;
    chtype attr = kst_attr(itemhelp_color);
    wattrset(stdscr, attr);
    wmove(stdscr, LINES - 1, 0);
    wclrtoeol(stdscr);
    waddch(stdscr, ' ');
    kst_write_escaped(stdscr, help, COLS - 1, &attr);
    // attr was handed over by address, so the colour is asked for afresh. When its pair is not 0
    // the rest of the row is filled with blanks, so that the colour runs on to the right edge.
    if (PAIR_NUMBER(kst_attr(itemhelp_color)) != 0) {
        wattrset(stdscr, kst_attr(itemhelp_color));
        for (int x = getcurx(stdscr); x > 0 && x < COLS; ++x)
            waddch(stdscr, ' ');
    }
    // This only stages the line; it reaches the terminal with the next doupdate or a refresh that
    // includes one.
    wnoutrefresh(stdscr);
}

// *code is changed only when the item's help is in use; otherwise the caller's value stands, so it
// must be set beforehand. With --item-help the text is the help, or the tag under --help-tags.
void kst_help_result(int* code, const char** text, const kst_list_item* item) {
    kst_add_result("HELP ");
    if (kestro_vars.item_help && item->help != nullptr) {
        *text = kestro_vars.help_tags ? item->tag : item->help;
        *code = KST_ITEM_HELP;
    } else {
        *text = item->tag;
    }
}

namespace {

// Set while the engine lays a list out again after a resize.
bool answering_resize = false;

void size_list_box(const kst_list_box& box, int item_count, const char** labels, int* height,
                   int* width) {
    int list_height = box.list_height;
    if (list_height != 0) {
        kst_auto_size(box.title, box.prompt, height, width,
                      kst_list_box_rows(list_height, box.own_rows), box.min_width);
    } else {
        // The box is sized without its list first, because kst_list_height needs the settled
        // height to work out the rows still free.
        kst_auto_size(box.title, box.prompt, height, width, box.own_rows, box.min_width);
        kst_list_height(height, &list_height, item_count);
    }
    kst_widen_for_buttons(labels, width);
}

// The box on the screen, with the prompt's rows and at least one list row inside it.
bool list_box_fits(const kst_list_box& box, int height, int width) {
    if (!kst_box_fits_screen(height, width) || width < box.least_width) return false;
    int rows = 0;
    // Passing no window lays the prompt out only to count its rows, with 2 taken off each
    // dimension for the borders.
    kst_layout_text(nullptr, box.prompt, height - box.prompt_margin - 2, width - 2, &rows, nullptr);
    // The 3 rows are the two borders and one list row: a box of 10 takes a prompt of 7 rows but
    // not one of 8.
    return rows + 3 <= height;
}

} // namespace

WINDOW* kst_open_list_box(const kst_list_box& box, int item_count, const char** labels, int* height,
                          int* width, int* prompt_rows) {
    // Sizing overwrites *height and *width, so the sizes asked are kept: each retry must start
    // from them, or an automatic size would stay fixed at what the earlier screen allowed.
    const int asked_height = *height;
    const int asked_width = *width;
    size_list_box(box, item_count, labels, height, width);
    // The states and the current item wait for a terminal the box fits on again.
    while (answering_resize && !list_box_fits(box, *height, *width)) {
        // Only a box being laid out again comes here. A box opened for the first time skips the
        // loop and goes straight to kst_open_widget_box, whatever its size.
        kst_wait_for_room();
        *height = asked_height;
        *width = asked_width;
        size_list_box(box, item_count, labels, height, width);
    }
    answering_resize = false;
    WINDOW* win = kst_open_widget_box(*height, *width, box.name, box.table, labels);
    const chtype box_attr = kst_attr(kestro_color);
    kst_draw_button_separator(win, kst_attr(border_color), kst_attr(border2_color), box_attr);
    kst_draw_box_title(win, box.title);
    if (box.hline) kst_draw_hline_text(win, false);
    wattrset(win, box_attr);
    *prompt_rows = 0;
    kst_layout_text(win, box.prompt, *height - box.prompt_margin, *width, prompt_rows, nullptr);
    return win;
}

void kst_trace_list_args(const char* name, const char* title, const char* prompt, int height,
                         int width, int list_height, int item_count) {
    kst_trace_printf("# %s args:\n", name);
    kst_trace_string("title", title);
    kst_trace_string("message", prompt);
    kst_trace_number("height", height);
    kst_trace_number("width", width);
    kst_trace_number("lheight", list_height);
    kst_trace_number("llength", item_count);
}

// Setting the pointers to null keeps kst_list_view::close(), which tests for it, from taking the
// same windows down again if the list ends before a new box is opened.
void kst_take_down_for_resize(WINDOW** main_window, WINDOW** list_window) {
    if (list_window != nullptr) {
        kst_forget_window(*list_window);
        *list_window = nullptr;
    }
    kst_forget_window(*main_window);
    kst_prepare_redraw(*main_window);
    *main_window = nullptr;
    // Opened again, the box waits for room instead of failing on a terminal too small for it.
    answering_resize = true;
}

void kst_add_list_last_key() {
    if (!kestro_vars.last_key) return;
    if (kst_result_started()) kst_add_item_separator();
    kst_add_last_key(-1);
}

int kst_list_read_key(WINDOW* win, int* fkey, bool with_mouse) {
    int key = 0;
    // callback_list is looked at again after each read, so a -1 is returned once no background
    // task is left.
    do
        key = with_mouse ? kst_getc_mouse(win, fkey) : kst_getc(win, fkey);
    while (key == -1 && kestro_state.callback_list != nullptr);
    return key;
}

namespace {

void answer_unused(kst_unused answer) {
    if (answer == kst_unused::bell)
        beep();
    else if (answer == kst_unused::flash)
        flash();
}

} // namespace

// The view keeps a reference to the rules and a plain pointer to the items, so both must outlive
// it. No window exists until lay_out() makes one; draw_page() and draw_buttons() must wait for
// that.
kst_list_view::kst_list_view(const kst_list_rules& list_rules, kst_list_item* list_items, int count)
    : rules(list_rules), items(list_items), item_count(count), labels(kst_labels_ok_cancel()),
      focus(kestro_state.visit_items ? KST_LIST_FOCUS : kst_default_button()) {}

kst_list_view::~kst_list_view() {
    // close() calls no virtual function, so it works here although the derived part is already
    // gone. After an earlier close() the windows are null and only the mouse regions are cleared
    // again.
    close();
}

void kst_list_view::close() {
    kst_mouse_clear();
    // The list window may carry bindings of its own; --keep-window leaves the box standing.
    if (list_window != nullptr) kst_forget_window(list_window);
    if (main_window != nullptr) {
        // The bindings are dropped while the window still exists, before it is handed over for
        // deletion.
        if (rules.forget_kept_box) kst_forget_window(main_window);
        kst_delete_window(main_window);
    }
    list_window = nullptr;
    main_window = nullptr;
}

kst_list_answer kst_list_view::own_key(int, int, int*) {
    return kst_list_answer::not_mine;
}

// lay_out() has to set page.page_items first. On a page of 5, place 2 gives top 0, row 2, and
// place 7 gives top 3, row 4.
void kst_list_view::place_item(int place) {
    const int rows = page_rows();
    if (place >= rows) {
        page.top_index = place - rows + 1;
        page.current_row = rows - 1;
    } else {
        page.top_index = 0;
        page.current_row = place;
    }
}

// r is not checked against the items, so the caller must see that top_index + r names one. With
// top 8 and a page of 5, r = 6 gives top 10, row 4, and r = -3 gives top 5, row 0.
void kst_list_view::move_to_row(int r) {
    if (r == page.current_row || item_count <= 0) return;
    const int rows = page_rows();
    if (r >= 0 && r < rows) {
        page.current_row = r;
    } else if (r >= rows) {
        page.top_index += r - rows + 1;
        page.current_row = rows - 1;
    } else {
        page.top_index += r;
        page.current_row = 0;
    }
    draw_page();
}

void kst_list_view::draw_page() {
    int y = 0;
    int x = 0;
    getyx(main_window, y, x);
    // Both limits are needed: the page may have more rows than items are left. With page_items 0
    // no row is drawn, though page_rows() still counts one.
    for (int r = 0; r < page.page_items && page.top_index + r < item_count; ++r)
        draw_row(page.top_index + r, r, r == page.current_row);
    finish_page();
    wnoutrefresh(list_window);
    // The last row passed is the frame's bottom line: with box_row 3 and 5 list rows, the list
    // fills rows 4 to 8 and the line is row 9.
    kst_draw_scroll_indicators(main_window, page.top_index, page.top_index,
                               page.top_index + page.page_items, item_count, indicator_left(),
                               box_col + list_cols, box_row, box_row + list_rows + 1,
                               kst_attr(menubox_border2_color), kst_attr(menubox_border_color));
    wmove(main_window, y, x);
}

void kst_list_view::draw_buttons() const {
    kst_draw_buttons(main_window, height - 2, 0, labels, focus, false, width);
}

// A character: a button's hot key while a button has the focus (under --visit-items), else an
// item's; then a digit for a row of the page.
kst_list_answer kst_list_view::answer_character(int key) {
    if (rules.nul_is_nothing && key <= 0) return kst_list_answer::handled;
    if (kestro_state.visit_items && focus != KST_LIST_FOCUS) {
        // While a button has the focus the items' hot keys are not searched; a character that fits
        // no button can still pick a row as a digit.
        const int button = kst_match_button_hotkey(key, labels);
        if (button >= 0) {
            focus = button;
            // The pushed-back Enter is read on the next round of run(), after the buttons have
            // been drawn with the new focus.
            ungetch('\n');
            return kst_list_answer::handled;
        }
    } else {
        // Under the tag rule the text is searched only with --no-tags; under the shown rule the
        // tag is searched only with --no-items.
        const bool by_text =
            rules.hotkey_text == kst_hotkey_text::tag ? kestro_vars.no_tags : !kestro_vars.no_items;
        const int found =
            kst_find_hotkey(item_count, page.current(), by_text,
                            [this](int i) -> const kst_list_item& { return items[i]; });
        if (found >= 0) {
            // The search gives an index into all items, and move_to_row() counts from the page's
            // top, so the result may lie off the page and scroll it.
            move_to_row(found - page.top_index);
            return kst_list_answer::handled;
        }
    }
    // On a page of 5, '3' goes to row 2, while '7' counts as an unused character.
    if (key >= '1' && key <= '9' && key - '0' <= page.page_items)
        move_to_row(key - '1');
    else
        answer_unused(rules.unused_char);
    return kst_list_answer::handled;
}

kst_list_answer kst_list_view::answer_key(int key, int fkey, int* code) {
    if (fkey == 0) return answer_character(key);
    kst_click click = kst_decode_click(key);
    // A scroll arrow stands for the curses key its region carries.
    if (click.kind == kst_click_kind::scroll && rules.arrows_page) {
        // The translated key is decoded again, so that click no longer describes the arrow and the
        // key can reach the tests below as if it had been typed.
        fkey = 1;
        key = kst_translate_key(main_window, click.value, &fkey);
        click = kst_decode_click(key);
    }
    if (click.kind == kst_click_kind::row) {
        // The click gives a screen row of the list, which several rows of one item share: with 3
        // rows per item, row 7 belongs to item row 2.
        const int row = click.value / rows_per_item;
        if (row >= page.page_items || page.top_index + row >= item_count) {
            beep();
        } else {
            // The highlight moves first, because toggle() works on the current item.
            move_to_row(row);
            if (rules.row_click_toggles) toggle();
        }
        return kst_list_answer::handled;
    }
    if (click.kind != kst_click_kind::none) {
        const int button_code = kst_ok_buttoncode(click.code);
        if (rules.click_presses_button && button_code != -1) {
            focus = click.code;
            ungetch('\n');
        } else if (!rules.click_presses_button && button_code >= 0) {
            *code = button_code;
            return kst_list_answer::decided;
        } else {
            answer_unused(rules.unused_click);
        }
        return kst_list_answer::handled;
    }
    // These two keys differ between lists and come from the rules, so they cannot be case labels.
    // Minus the top index is the first item's row counted from the page's top: top 8 gives -8, and
    // the page goes back to 0.
    if (key == rules.first_key) {
        move_to_row(-page.top_index);
        return kst_list_answer::handled;
    }
    if (key == rules.last_key) {
        // With 20 items, top 0 and a page of 5 the row is 19, which puts the last item on the
        // bottom row with top 15.
        move_to_row(item_count - 1 - page.top_index);
        return kst_list_answer::handled;
    }
    switch (key) {
    case KSTK_PAGE_NEXT:
    case KSTK_PAGE_PREV:
    case KSTK_ITEM_NEXT:
    case KSTK_ITEM_PREV: {
        int target = page.current_row;
        if (kst_list_step(key, page, item_count, &target)) move_to_row(target);
        return kst_list_answer::handled;
    }
    case KSTK_FIELD_NEXT:
        focus = kst_focus_after(labels, focus);
        return kst_list_answer::handled;
    case KSTK_FIELD_PREV:
        focus = kst_focus_before(labels, focus);
        return kst_list_answer::handled;
    case KSTK_TOGGLE:
        if (!rules.space_chooses) {
            toggle();
            return kst_list_answer::handled;
        }
        [[fallthrough]];
    case KSTK_ENTER:
        *code = kestro_vars.no_ok ? KST_OK : kst_ok_buttoncode(focus);
        return kst_list_answer::decided;
    case KSTK_LEAVE:
        // Under --no-ok with the list focused there is no button: the code is -1.
        *code = kst_ok_buttoncode(focus);
        return kst_list_answer::decided;
    case KEY_RESIZE:
        return kst_list_answer::rebuild;
    default:
        return kst_list_answer::not_mine;
    }
}

int kst_list_view::run(int asked_height, int asked_width, int place) {
    // Growth is measured from the screen as it was at the start, so repeated resizes do not add
    // up.
    const int start_lines = kst_screen_lines();
    const int start_cols = kst_screen_cols();
    int box_height = asked_height;
    int box_width = asked_width;
    bool rebuild = true;
    for (;;) {
        if (rebuild) {
            lay_out(box_height, box_width, place);
            answering_resize = false;
            draw_buttons();
            rebuild = false;
        }
        // The cursor is placed after all drawing, since drawing the buttons moves it.
        if (focus == KST_LIST_FOCUS) place_cursor();

        int fkey = 0;
        int key = kst_list_read_key(main_window, &fkey);
        int code = KST_UNKNOWN;
        if (kst_result_key(key, fkey, &code)) {
            int button = 0;
            // A key bound to a result either ends the list at once, without choose(), or is
            // replaced by a button's key, which then goes through answer_key() with that button
            // focused.
            if (!kst_button_key(code, &button, &key, &fkey)) return code;
            focus = button;
        }
        code = KST_UNKNOWN;
        kst_list_answer answer = answer_key(key, fkey, &code);
        // A widget sees only what the engine left unanswered, so own_key() cannot override an
        // engine key.
        if (answer == kst_list_answer::not_mine) answer = own_key(key, fkey, &code);
        switch (answer) {
        case kst_list_answer::not_mine:
            answer_unused(rules.unused_key);
            break;
        case kst_list_answer::rebuild:
            // The states and the current item stay; the box goes back to the size asked, or
            // grows with the screen.
            kst_catch_resize(main_window);
            if (rules.grows_with_screen) {
                // With 24 lines at the start and a height of 15 asked, 30 lines give a box of 21,
                // while 20 lines give 15 again.
                const int lines = kst_screen_lines();
                const int cols = kst_screen_cols();
                box_height =
                    lines >= start_lines ? asked_height + lines - start_lines : asked_height;
                box_width = cols >= start_cols ? asked_width + cols - start_cols : asked_width;
            }
            // The index is saved rather than the row, because the new page may hold a different
            // number of rows.
            place = page.current();
            kst_take_down_for_resize(&main_window, &list_window);
            rebuild = true;
            answering_resize = true;
            // Goes straight to the new layout, as main_window is null now and draw_buttons() below
            // would need it.
            continue;
        case kst_list_answer::handled:
        case kst_list_answer::decided:
            break;
        }
        draw_buttons();
        if (answer != kst_list_answer::decided) continue;
        // Only a decided code gets here. When choose() answers KST_UNKNOWN the loop reads on with
        // the same box, so choose() must leave that box usable.
        const int result = choose(code);
        if (result != KST_UNKNOWN) return result;
    }
}
