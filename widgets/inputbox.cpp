// The input box reads one line of text below a prompt; the password box is the same box with the
// typed text hidden. The field and the button row are separate windows with their own keys.

#include "widgets/widgets.h"

#include "interact/keys.h"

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

int kestro_inputbox(const char*, const char*, int, int, const char*, int password) {
    kst_widget_not_built(password != 0 ? "--passwordbox" : "--inputbox");
}
