// The message box shows a text with one button and waits; the info box shows it and returns at
// once; the yes/no box asks a question with Yes and No buttons. All three scroll a long text.

#include "widgets/widgets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/screen.h"

// The message box and the yes/no box answer the same keys by definition: one group of rows.
// clang-format off
#define PROMPT_BOX_KEYS \
    KST_HELP_KEYS, \
    KST_ENTER_KEYS, \
    KST_FUNC_KEY(KEY_DOWN, KSTK_GRID_DOWN), \
    KST_FUNC_KEY(KEY_UP, KSTK_GRID_UP), \
    KST_FUNC_KEY(KEY_HOME, KSTK_PAGE_FIRST), \
    KST_FUNC_KEY(KEY_END, KSTK_PAGE_LAST), \
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT), \
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV), \
    KST_CHAR_KEY('J', KSTK_GRID_DOWN), \
    KST_CHAR_KEY('j', KSTK_GRID_DOWN), \
    KST_CHAR_KEY('K', KSTK_GRID_UP), \
    KST_CHAR_KEY('k', KSTK_GRID_UP), \
    KST_CHAR_KEY('g', KSTK_PAGE_FIRST), \
    KST_CHAR_KEY('G', KSTK_PAGE_LAST), \
    KST_CHAR_KEY('F', KSTK_PAGE_NEXT), \
    KST_CHAR_KEY('f', KSTK_PAGE_NEXT), \
    KST_CHAR_KEY('B', KSTK_PAGE_PREV), \
    KST_CHAR_KEY('b', KSTK_PAGE_PREV), \
    KST_CHAR_KEY(' ', KSTK_ENTER), \
    KST_FUNC_KEY(KEY_DOWN, KSTK_FIELD_NEXT), \
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT), \
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT), \
    KST_FUNC_KEY(KEY_UP, KSTK_FIELD_PREV), \
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV), \
    KST_FUNC_KEY(KEY_LEFT, KSTK_FIELD_PREV)
// clang-format on

constexpr key_binding msgbox_bindings[] = {
    PROMPT_BOX_KEYS,
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(msgbox_bindings));

constexpr key_binding yesno_bindings[] = {
    PROMPT_BOX_KEYS,
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(yesno_bindings));

namespace {

// Writes the scroll position on the separator line, padding a short number with the line.
void draw_percentage(WINDOW* win, int percent, int row, int column) {
    char text[16];
    snprintf(text, sizeof text, "%d%%", std::clamp(percent, 0, 100));
    wattrset(win, kst_attr(position_indicator_color));
    mvwaddstr(win, row, column, text);
    wattrset(win, kst_attr(border_color));
    for (int i = static_cast<int>(strlen(text)); i < 4; ++i)
        waddch(win, kst_line_char(ACS_HLINE));
}

// Draws the prompt in the box's text rows, from the wrapped line offset on when scrolling, and
// returns the largest offset that still shows something new (0 without scrolling).
int kst_draw_scrolling_text(WINDOW* win, const char* text, int offset, int rows, int width,
                            bool scrolling) {
    int cursor_y = 0;
    int cursor_x = 0;
    getyx(win, cursor_y, cursor_x);
    const chtype saved_attr = getattrs(win);
    const chtype text_attr = kst_attr(kestro_color);

    WINDOW* page = nullptr;
    if (scrolling) {
        // The whole text is wrapped on a page and the visible part copied into the box. Its
        // width in columns bounds the wrapped line count, but sizing the page by that bound
        // costs a cell per column for every box row and fails outright past curses' largest
        // window, so the page is measured first and made just tall enough.
        const int lines = kst_screen_lines();
        int measured = 0;
        int columns = 0;
        kst_layout_text(nullptr, text, std::max(lines, kst_text_columns(text)) - 2, width - 2,
                        &measured, &columns);
        page = newpad(std::max({lines, measured + 2, offset + rows + 1}), width);
    }
    if (page == nullptr) {
        wattrset(win, text_attr);
        kst_draw_text(win, text, rows + 4, width);
        wattrset(win, saved_attr);
        wmove(win, cursor_y, cursor_x);
        return 0;
    }

    wbkgdset(page, text_attr | ' ');
    wattrset(page, text_attr);
    werase(page);
    int wrapped = 0;
    int columns = 0;
    kst_layout_text(page, text, getmaxy(page), width, &wrapped, &columns);
    copywin(page, win, offset + 1, 1, 1, 1, rows, width - 2, FALSE);
    delwin(page);

    if (wrapped > 0 && width - 2 > 4) {
        const int percent = (offset + rows) * 100 / wrapped;
        if (offset != 0 || percent <= 99) draw_percentage(win, percent, rows + 1, width - 6);
    }
    wattrset(win, saved_attr);
    wmove(win, cursor_y, cursor_x);
    return wrapped - rows;
}

// Applies a scrolling key to the offset. 0 for a scrolling key, moved or not; -1 for any other.
int kst_scroll_text_key(int key, int max_offset, int rows, bool* changed, int* offset) {
    // A box too low for any text row still pages by one line, so the offset never runs negative.
    const int page = std::max(rows, 1);
    const int before = *offset;
    int& o = *offset;
    switch (key) {
    case KSTK_PAGE_FIRST:
        if (o > 0) o = 0;
        break;
    case KSTK_PAGE_LAST:
        if (o < max_offset) o = max_offset;
        break;
    case KSTK_PAGE_NEXT:
        if (o < max_offset) o = std::min(max_offset, o + page);
        break;
    case KSTK_PAGE_PREV:
        if (o > 0) o = std::max(0, o - page);
        break;
    case KSTK_GRID_UP:
        if (o > 0) --o;
        break;
    case KSTK_GRID_DOWN:
        if (o < max_offset) ++o;
        break;
    default:
        return -1;
    }
    if (o != before) *changed = true;
    return 0;
}

// The button index a decision names as a result; an index without a button decides nothing.
int button_result(int code) {
    return code >= 0 ? code : KST_UNKNOWN;
}

enum class box_kind { info, message, yes_no };

// One prompt box: what the caller asked for, kept to rebuild the box after a resize, what the
// current build made, and the state that survives rebuilds (button, scroll offset). Its
// destructor is the run function's one way out: window, mouse regions and prompt copy go.
class prompt_box {
  public:
    prompt_box(box_kind kind, const char** labels, const char* title, const char* prompt,
               int height, int width)
        : kind_(kind), labels_(labels), title_(title), prompt_(prompt != nullptr ? prompt : ""),
          asked_height_(height), asked_width_(width) {
        const bool buttons = kind != box_kind::info;
        extra_lines_ = buttons ? 2 : 0;
        min_width_ = kind == box_kind::yes_no ? 25 : buttons ? 12 : 0;
    }
    ~prompt_box() {
        if (win_ != nullptr) kst_delete_window(win_);
        kst_mouse_clear();
    }
    prompt_box(const prompt_box&) = delete;
    prompt_box& operator=(const prompt_box&) = delete;

    void select(int button) { button_ = button; }
    // The box at its start-up size.
    void open() {
        size();
        // A text row between the frame and the buttons, and the buttons' width.
        room_ = {.height = extra_lines_ + 3, .width = min_width_};
        room_.allows(height_, width_);
        build();
    }
    int show_once();
    int read_answer();

  private:
    const char* name() const { return kind_ == box_kind::yes_no ? "yesno" : "msgbox"; }
    const key_binding* bindings() const {
        return kind_ == box_kind::yes_no ? yesno_bindings : msgbox_bindings;
    }
    int button_code(int button) const {
        return kind_ == box_kind::yes_no ? kst_yes_no_code(button) : kst_ok_buttoncode(button);
    }
    void draw_separator() const {
        kst_draw_button_separator(win_, kst_attr(border_color), kst_attr(border2_color),
                                  kst_attr(kestro_color));
    }
    void draw_buttons() const {
        kst_draw_buttons(win_, height_ - 2, 0, labels_, button_, false, width_);
    }
    void draw_text() {
        max_offset_ = kst_draw_scrolling_text(win_, text_.get(), offset_, rows_, width_, true);
        kst_trace_screen(win_);
    }
    void size();
    void build();
    void rebuild_after_resize();

    const box_kind kind_;
    const char** const labels_;
    const char* const title_;
    const char* const prompt_;
    const int asked_height_;
    const int asked_width_;
    int extra_lines_;
    int min_width_;

    WINDOW* win_ = nullptr;
    kst_heap_text text_;
    int height_ = 0;
    int width_ = 0;
    int rows_ = 0;
    kst_room_needed room_;

    int button_ = 0;
    int offset_ = 0;
    int max_offset_ = 0;
};

void prompt_box::size() {
    kst_widen_for_buttons(labels_, &min_width_);
    text_ = kst_prompt_copy(prompt_);
    height_ = asked_height_;
    width_ = asked_width_;
    kst_auto_size(title_, text_.get(), &height_, &width_, extra_lines_, min_width_);
}

void prompt_box::build() {
    win_ = kst_open_widget_box(height_, width_, name(), bindings(), labels_);
    rows_ = height_ - 4;
    if (kind_ == box_kind::yes_no) draw_separator();
    kst_draw_box_title(win_, title_);
    wattrset(win_, kst_attr(kestro_color));

    switch (kind_) {
    case box_kind::info:
        break;
    case box_kind::message:
        draw_separator();
        // The middle of the button row answers a click with OK even where no button is drawn.
        kst_mouse_mkregion(height_ - 2, width_ / 2 - 4, 1, 6, 10);
        draw_buttons();
        kst_draw_hline_text(win_, false);
        break;
    case box_kind::yes_no:
        kst_draw_hline_text(win_, false);
        draw_buttons();
        break;
    }
}

void prompt_box::rebuild_after_resize() {
    kst_catch_resize(win_);
    text_.reset();
    kst_prepare_redraw(win_);
    win_ = nullptr;
    // The button and the scroll offset wait for a terminal the box fits on again.
    for (size(); !room_.allows(height_, width_); size())
        kst_wait_for_room();
    build();
}

// The info box: the text without scrolling, left on the screen for whatever comes next.
int prompt_box::show_once() {
    kst_draw_scrolling_text(win_, text_.get(), 0, rows_, width_, false);
    kst_draw_hline_text(win_, false);
    wrefresh(win_);
    kst_trace_screen(win_);
    return KST_OK;
}

int prompt_box::read_answer() {
    int result = KST_UNKNOWN;
    bool redraw = true;
    while (result == KST_UNKNOWN) {
        if (redraw) draw_text();
        redraw = false;

        int fkey = 0;
        int key = kst_getc_mouse(win_, &fkey);
        // Beside background tasks the reader wakes with no key whenever their inputs are idle.
        if (key == -1 && kestro_state.callback_list != nullptr) continue;
        bool moved = false;
        if (kst_result_key(key, fkey, &result)) {
            if (!kst_button_key(result, &button_, &key, &fkey)) break;
            result = KST_UNKNOWN;
            moved = true; // the chosen button is shown pressed
        }
        if (key == -1) continue; // a failed read at the end of a resize burst asks for nothing

        bool used = true;
        if (fkey == 0) {
            const int hot = kst_match_button_hotkey(key, labels_);
            if (hot >= 0)
                result = button_result(button_code(hot));
            else
                used = false;
        } else {
            switch (key) {
            case KSTK_FIELD_PREV:
                button_ = kst_focus_before(labels_, button_);
                moved = true;
                break;
            case KSTK_FIELD_NEXT:
                button_ = kst_focus_after(labels_, button_);
                moved = true;
                break;
            case KSTK_ENTER:
                if (kind_ == box_kind::message && kestro_vars.no_ok)
                    result = KST_OK;
                else
                    result = button_result(button_code(button_));
                break;
            case KSTK_LEAVE:
                result = button_result(button_code(button_));
                break;
            case KEY_RESIZE:
                rebuild_after_resize();
                redraw = true;
                break;
            default:
                if (const kst_click click = kst_decode_click(key);
                    click.kind != kst_click_kind::none) {
                    // A click that no button takes (the middle of the row) answers OK.
                    const int code = button_code(click.code);
                    result = code >= 0 ? code : KST_OK;
                } else {
                    used = kst_scroll_text_key(key, max_offset_, rows_, &redraw, &offset_) == 0;
                }
                break;
            }
        }
        if (moved) {
            button_ = std::max(button_, 0);
            draw_buttons();
        }
        if (!used) beep();
    }
    return result;
}

} // namespace

int kestro_msgbox(const char* title, const char* prompt, int height, int width, int pauseopt) {
    const char** labels = kst_labels_ok_only();
    kst_trace_printf("# msgbox args:\n");
    kst_trace_string("title", title);
    kst_trace_string("message", prompt);
    kst_trace_number("height", height);
    kst_trace_number("width", width);
    kst_trace_number("pauseopt", pauseopt);
    // The row has no Cancel button, so no key or button index may stand for one.
    kst_scoped_value<bool> no_cancel(kestro_vars.no_cancel, true);

    prompt_box box(pauseopt != 0 ? box_kind::message : box_kind::info, labels, title, prompt,
                   height, width);
    box.select(kst_default_button());
    box.open();
    const int result = pauseopt != 0 ? box.read_answer() : box.show_once();
    kst_add_last_key(-1);
    return result;
}

int kestro_yesno(const char* title, const char* prompt, int height, int width) {
    const char** labels = kst_labels_yes_no();
    kst_trace_printf("# yesno args:\n");
    kst_trace_string("title", title);
    kst_trace_string("message", prompt);
    kst_trace_number("height", height);
    kst_trace_number("width", width);

    prompt_box box(box_kind::yes_no, labels, title, prompt, height, width);
    box.select(kst_default_button());
    box.open();
    const int result = box.read_answer();
    kst_add_last_key(-1);
    return result;
}
