// The edit box loads a small file into an editable area and returns the edited text; the main
// window holds the buttons and the text sub-window takes the editing keys.

#include "widgets/widgets.h"

#include "interact/keys.h"

constexpr key_binding editbox_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_FUNC_KEY(KEY_DOWN, KSTK_GRID_DOWN),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_GRID_RIGHT),
    KST_FUNC_KEY(KEY_LEFT, KSTK_GRID_LEFT),
    KST_FUNC_KEY(KEY_UP, KSTK_GRID_UP),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_HOME, KSTK_PAGE_FIRST),
    KST_FUNC_KEY(KEY_END, KSTK_PAGE_LAST),
    KST_FUNC_KEY(KEY_LL, KSTK_PAGE_LAST),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KSTK_MOUSE(KEY_NPAGE), KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_FUNC_KEY(KSTK_MOUSE(KEY_PPAGE), KSTK_PAGE_PREV),
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(editbox_bindings));

constexpr key_binding editbox2_bindings[] = {
    KST_EDIT_KEYS,
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_FUNC_KEY(KEY_DOWN, KSTK_GRID_DOWN),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_GRID_RIGHT),
    KST_FUNC_KEY(KEY_LEFT, KSTK_GRID_LEFT),
    KST_FUNC_KEY(KEY_UP, KSTK_GRID_UP),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_HOME, KSTK_PAGE_FIRST),
    KST_FUNC_KEY(KEY_END, KSTK_PAGE_LAST),
    KST_FUNC_KEY(KEY_LL, KSTK_PAGE_LAST),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KSTK_MOUSE(KEY_NPAGE), KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_FUNC_KEY(KSTK_MOUSE(KEY_PPAGE), KSTK_PAGE_PREV),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(editbox2_bindings));

int kestro_editbox(const char*, const char*, int, int) {
    kst_widget_not_built("--editbox");
}
