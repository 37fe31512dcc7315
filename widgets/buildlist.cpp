// The build list shows two lists side by side and lets the user move entries between them, the
// right-hand list being the selection.

#include "widgets/widgets.h"

#include "interact/keys.h"

constexpr key_binding buildlist_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_LEFT, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_HOME, KSTK_ITEM_FIRST),
    KST_FUNC_KEY(KEY_END, KSTK_ITEM_LAST),
    KST_FUNC_KEY(KEY_LL, KSTK_ITEM_LAST),
    KST_CHAR_KEY('+', KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_DOWN, KSTK_ITEM_NEXT),
    KST_CHAR_KEY(KST_CTRL('N'), KSTK_ITEM_NEXT),
    KST_CHAR_KEY('-', KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_UP, KSTK_ITEM_PREV),
    KST_CHAR_KEY(KST_CTRL('P'), KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KSTK_MOUSE(KEY_NPAGE), KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KSTK_MOUSE(511 + KEY_NPAGE), KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_FUNC_KEY(KSTK_MOUSE(KEY_PPAGE), KSTK_PAGE_PREV),
    KST_FUNC_KEY(KSTK_MOUSE(511 + KEY_PPAGE), KSTK_PAGE_PREV),
    KST_CHAR_KEY('^', KSTK_GRID_LEFT),
    KST_CHAR_KEY('$', KSTK_GRID_RIGHT),
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(buildlist_bindings));

int kestro_buildlist(const char*, const char*, int, int, int, int, char**, int) {
    kst_widget_not_built("--buildlist");
}
