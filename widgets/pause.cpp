// The pause box shows a prompt and a bar that counts down the given seconds; it ends when the time
// is up or when a button is chosen.

#include "widgets/widgets.h"

#include "interact/keys.h"

constexpr key_binding pause_bindings[] = {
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
static_assert(kst_bindings_terminated(pause_bindings));

int kestro_pause(const char*, const char*, int, int, int) {
    kst_widget_not_built("--pause");
}
