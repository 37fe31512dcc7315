// The range box lets the user pick a number between a minimum and a maximum, digit by digit or in
// steps, shown with a bar of how far along the range it lies.

#include "widgets/widgets.h"

#include "interact/keys.h"

constexpr key_binding rangebox_bindings[] = {
    KST_FUNC_KEY(KEY_DC, KSTK_DELETE_RIGHT),
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_CHAR_KEY(KST_CTRL('N'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('H'), KSTK_FIELD_PREV),
    KST_CHAR_KEY(KST_CTRL('P'), KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_LEFT, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_HOME, KSTK_ITEM_FIRST),
    KST_FUNC_KEY(KEY_END, KSTK_ITEM_LAST),
    KST_FUNC_KEY(KEY_LL, KSTK_ITEM_LAST),
    KST_CHAR_KEY('+', KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_DOWN, KSTK_ITEM_NEXT),
    KST_CHAR_KEY('-', KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_UP, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_NEXT, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_FUNC_KEY(KEY_PREVIOUS, KSTK_PAGE_PREV),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(rangebox_bindings));

int kestro_rangebox(const char*, const char*, int, int, int, int, int) {
    kst_widget_not_built("--rangebox");
}
