// The opening shared by every widget's box: placed, registered and framed in one step, so each
// run function goes on with what is its own; and the prompt copy every box lays out.
#include "widgets/widgets.h"

#include "interact/keys.h"
#include "screen/screen.h"

kst_heap_text kst_prompt_copy(const char* prompt, bool tabs_to_blanks) {
    kst_heap_text copy(kst_strclone(prompt));
    if (tabs_to_blanks) kst_tabs_to_blanks(copy.get());
    return copy;
}

WINDOW* kst_open_widget_box(int height, int width, const char* name, const key_binding* table,
                            const char** labels) {
    kst_report_box_size(height, width);
    kst_check_box_fits(height, width);
    const int left = kst_box_left(width);
    const int top = kst_box_top(height);
    WINDOW* win = kst_create_window(height, width, top, left);
    kst_register_window(win, name, table);
    kst_bind_button_hotkeys(win, name, labels);
    kst_mouse_origin(left, top);
    kst_draw_box2(win, 0, 0, height, width, kst_attr(kestro_color), kst_attr(border_color),
                  kst_attr(border2_color));
    return win;
}
