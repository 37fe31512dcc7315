// The program and progress boxes show the output of a command or of the program's standard input
// as it arrives, scrolling up; the program box then waits for OK.

#include "widgets/widgets.h"

#include "interact/keys.h"

constexpr key_binding progressbox_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_CHAR_KEY(' ', KSTK_ENTER),
    KST_FUNC_KEY(KEY_DOWN, KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_UP, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_LEFT, KSTK_FIELD_PREV),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(progressbox_bindings));

int kestro_prgbox(const char*, const char*, const char*, int, int) {
    kst_widget_not_built("--prgbox");
}

int kestro_programbox(const char*, const char*, int, int) {
    kst_widget_not_built("--programbox");
}

int kestro_progressbox(const char*, const char*, int, int) {
    kst_widget_not_built("--progressbox");
}
