// The input box reads one line of text below a prompt; the password box is the same box with the
// typed text hidden. The field and the button row are separate windows with their own keys.

#include "widgets/widgets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/screen.h"

constexpr key_binding inputbox_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_FUNC_KEY(KEY_DOWN, KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_LEFT, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_UP, KSTK_FIELD_PREV),
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(inputbox_bindings));

constexpr key_binding inputbox2_bindings[] = {
    KST_EDIT_KEYS,
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_FUNC_KEY(KEY_DOWN, KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_LEFT, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_UP, KSTK_FIELD_PREV),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(inputbox2_bindings));

namespace {

// Focus values besides the button indices.
constexpr int FIELD_FOCUS = -1;

// What one run of the box holds on the screen; released on every way out of the run function.
// The field's bindings are forgotten on their own, since --keep-window leaves the box standing.
struct inputbox_windows {
    WINDOW* box = nullptr;
    WINDOW* field = nullptr;
    int height = 0;
    int width = 0;
    int text_row = 0; // the field's row in the box

    inputbox_windows() = default;
    inputbox_windows(const inputbox_windows&) = delete;
    inputbox_windows& operator=(const inputbox_windows&) = delete;
    ~inputbox_windows() {
        if (field != nullptr) kst_forget_window(field);
        if (box != nullptr) kst_delete_window(box);
        kst_mouse_clear();
    }
};

// An initial text of 20 columns or more widens the box to show it whole, as far as the screen
// allows.
int minimum_width(const char* init) {
    constexpr int MIN_WIDTH = 26;
    const int init_width = init != nullptr ? kst_text_columns(init) : 0;
    if (init_width < 20) return MIN_WIDTH;
    int available = kst_screen_cols();
    if (kestro_state.use_shadow) available -= 2;
    if (kestro_vars.begin) available -= kestro_vars.begin_x;
    return std::min(init_width + 7, available);
}

void draw_field(const inputbox_windows& w, const char* text, int cursor, bool hidden, bool force) {
    kst_draw_field(w.field, text, cursor, kst_attr(inputbox_color), 0, 0, w.width - 6, hidden,
                   force);
}

// The box's size for the requested one on the screen as it is now.
void size_box(const char* title, const char* prompt, const char* init, const char** labels,
              int* height, int* width) {
    // Two rows of the field's frame and one of its text, the separator and the buttons; one
    // more when only one dimension is automatic.
    const int extra_lines = (*height == 0) != (*width == 0) ? 6 : 5;
    kst_auto_size(title, prompt, height, width, extra_lines, minimum_width(init));
    kst_widen_for_buttons(labels, width);
}

// Whether the box can be made on the screen as it is now, with its field inside it: below the
// prompt rows that build_box gives the prompt.
bool box_fits(const char* prompt, int height, int width) {
    if (!kst_box_fits_screen(height, width) || width < 7) return false;
    int prompt_rows = 0;
    kst_layout_text(nullptr, prompt, height - 7, width - 2, &prompt_rows, nullptr);
    return prompt_rows + 2 < height;
}

// Creates and draws the box with its field at the size size_box gave; the windows are new.
void build_box(inputbox_windows& w, const char* title, const char* prompt, int height, int width,
               const char** labels) {
    w.box = kst_open_widget_box(height, width, "inputbox", inputbox_bindings, labels);
    w.height = height;
    w.width = width;
    const int left = getbegx(w.box);
    const int top = getbegy(w.box);

    const chtype box_attr = kst_attr(kestro_color);
    const chtype border_attr = kst_attr(border_color);
    const chtype border2_attr = kst_attr(border2_color);
    kst_draw_button_separator(w.box, border_attr, border2_attr, box_attr);
    kst_draw_box_title(w.box, title);
    kst_draw_hline_text(w.box, false);
    wattrset(w.box, box_attr);
    // The prompt gets the rows above the field, so that a box given too small a height keeps
    // its field, separator and buttons inside the frame.
    int prompt_rows = 0;
    kst_layout_text(w.box, prompt, height - 5, width, &prompt_rows, nullptr);

    const int frame_top = prompt_rows + 1;
    kst_draw_box(w.box, frame_top, 2, 3, width - 4, border_attr, border2_attr);
    kst_mouse_mkregion(frame_top, 2, 3, width - 4, KST_REGION_FIELD);
    w.text_row = frame_top + 1;
    w.field = kst_create_subwindow(w.box, 1, width - 6, top + w.text_row, left + 3);
    kst_register_window(w.field, "inputbox2", inputbox2_bindings);
}

} // namespace

int kestro_inputbox(const char* title, const char* prompt, int height, int width, const char* init,
                    int password) {
    const kst_heap_text prompt_copy = kst_prompt_copy(prompt);
    const char** labels = kst_labels_ok_cancel();
    const bool hidden = password != 0;
    // A password must not be logged: neither its initial text, nor the keys typed into the
    // field, nor the result the entry point traces (--insecure only changes what the screen
    // shows). A missing or empty initial text gives nothing away and is traced as it is.
    const bool init_given = init != nullptr && *init != '\0';
    kst_trace_hide_result(hidden);
    kst_trace_printf("# inputbox args:\n");
    kst_trace_string("title", title);
    kst_trace_string("message", prompt);
    kst_trace_number("height", height);
    kst_trace_number("width", width);
    kst_trace_string("init", hidden && init_given ? KST_TRACE_HIDDEN : init);
    kst_trace_number("password", password);

    // The field's text is the result, so the box counts as a widget with output (chained boxes
    // get the widget separator between their results).
    kst_set_result(init);
    kst_note_output();
    // The field's text is edited in place in the result buffer, which grows with it.
    char* text = kst_room_for_one_more_character();
    int cursor = static_cast<int>(strlen(text));

    int result = KST_UNKNOWN;
    {
        inputbox_windows w;
        bool rebuild = true;
        bool first_pass = true;
        bool just_redrawn = false;
        bool resized = false;
        int focus = FIELD_FOCUS;
        while (result == KST_UNKNOWN) {
            if (rebuild) {
                int box_height = height;
                int box_width = width;
                size_box(title, prompt_copy.get(), init, labels, &box_height, &box_width);
                // The typed text waits, in the result buffer, for a terminal it fits on again.
                if (resized && !box_fits(prompt_copy.get(), box_height, box_width)) {
                    kst_wait_for_room();
                    continue;
                }
                focus = kestro_vars.default_button >= 0 ? kst_default_button() : FIELD_FOCUS;
                build_box(w, title, prompt_copy.get(), box_height, box_width, labels);
                if (*text != '\0') draw_field(w, text, cursor, hidden, focus == FIELD_FOCUS);
                rebuild = false;
                first_pass = true;
            }
            // The field is redrawn before the buttons, whose drawing leaves the cursor where the
            // focus is: on the focused button, or on the field's own cursor (its start, when
            // the text is hidden).
            if (!first_pass && *text != '\0' && !just_redrawn)
                draw_field(w, text, cursor, hidden, false);
            just_redrawn = false;
            wmove(w.box, w.text_row, 3 + getcurx(w.field));
            kst_draw_buttons(w.box, w.height - 2, 0, labels, focus, false, w.width);

            // The first pass reads nothing: the editor is only asked to draw the field.
            int key = 0;
            int fkey = 0;
            const bool redraw = first_pass;
            if (!first_pass) {
                // Beside background tasks the reader wakes with no key whenever their inputs are
                // idle; only a key decides anything. Keys read by a password field are typed
                // password characters, so they stay out of the trace.
                int code = KST_UNKNOWN;
                bool decided = false;
                {
                    const kst_trace_key_guard secret_keys(hidden && focus == FIELD_FOCUS);
                    do
                        key = kst_getc_mouse(focus == FIELD_FOCUS ? w.field : w.box, &fkey);
                    while (key == -1 && kestro_state.callback_list != nullptr);
                    decided = kst_result_key(key, fkey, &code);
                }
                if (decided) {
                    int button = 0;
                    if (!kst_button_key(code, &button, &key, &fkey)) {
                        result = code;
                        break;
                    }
                    focus = button;
                }
                if (const kst_click click = kst_decode_click(key);
                    click.kind != kst_click_kind::none) {
                    // The field's frame is no button: it goes on to the switch below.
                    code = kst_ok_buttoncode(click.code);
                    if (code >= 0) {
                        result = code;
                        break;
                    }
                }
            }
            first_pass = false;

            if (focus == FIELD_FOCUS) {
                text = kst_room_for_one_more_character();
                if (kst_edit_line(text, &cursor, key, fkey, redraw) != 0) {
                    draw_field(w, text, cursor, hidden, true);
                    just_redrawn = true;
                    continue;
                }
            } else if (fkey == 0) {
                // On the first pass a button has nothing to act on.
                if (key <= 0) continue;
                const int button = kst_match_button_hotkey(key, labels);
                if (button >= 0) {
                    result = kst_ok_buttoncode(button);
                    break;
                }
            }

            switch (key) {
            case KSTK_FIELD_NEXT:
                focus = kst_button_index_after(focus, FIELD_FOCUS);
                break;
            case KSTK_FIELD_PREV:
                focus = kst_button_index_before(focus, FIELD_FOCUS);
                break;
            case KSTK_ENTER:
            case KSTK_TOGGLE:
                result =
                    focus == FIELD_FOCUS || kestro_vars.no_ok ? KST_OK : kst_ok_buttoncode(focus);
                break;
            case KSTK_LEAVE:
                if (focus != FIELD_FOCUS) result = kst_ok_buttoncode(focus);
                break;
            case KSTK_MOUSE(KST_REGION_FIELD): // a click on the field's frame
                focus = FIELD_FOCUS;
                break;
            case KEY_RESIZE:
                kst_catch_resize(w.box);
                kst_forget_window(w.field);
                kst_prepare_redraw(w.box);
                w.box = nullptr;
                w.field = nullptr;
                rebuild = true;
                resized = true;
                break;
            default:
                beep();
                break;
            }
        }

        if (kestro_vars.last_key) {
            if (kst_result_started()) kst_add_item_separator();
            kst_add_last_key(-1);
        }
    }
    return result;
}
