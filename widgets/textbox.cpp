// The text viewer pages through a file in both directions and searches it; the search string is
// typed into a small box of its own.

#include "widgets/widgets.h"

#include "interact/keys.h"

constexpr key_binding textbox_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_CHAR_KEY('J', KSTK_GRID_DOWN),
    KST_CHAR_KEY('j', KSTK_GRID_DOWN),
    KST_FUNC_KEY(KEY_DOWN, KSTK_GRID_DOWN),
    KST_CHAR_KEY('H', KSTK_GRID_LEFT),
    KST_CHAR_KEY('h', KSTK_GRID_LEFT),
    KST_FUNC_KEY(KEY_LEFT, KSTK_GRID_LEFT),
    KST_CHAR_KEY('L', KSTK_GRID_RIGHT),
    KST_CHAR_KEY('l', KSTK_GRID_RIGHT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_GRID_RIGHT),
    KST_CHAR_KEY('K', KSTK_GRID_UP),
    KST_CHAR_KEY('k', KSTK_GRID_UP),
    KST_FUNC_KEY(KEY_UP, KSTK_GRID_UP),
    KST_CHAR_KEY('g', KSTK_PAGE_FIRST),
    KST_FUNC_KEY(KEY_HOME, KSTK_PAGE_FIRST),
    KST_CHAR_KEY('G', KSTK_PAGE_LAST),
    KST_FUNC_KEY(KEY_END, KSTK_PAGE_LAST),
    KST_FUNC_KEY(KEY_LL, KSTK_PAGE_LAST),
    KST_CHAR_KEY(' ', KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_CHAR_KEY('B', KSTK_PAGE_PREV),
    KST_CHAR_KEY('b', KSTK_PAGE_PREV),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_CHAR_KEY('0', KSTK_BEGIN),
    KST_FUNC_KEY(KEY_BEG, KSTK_BEGIN),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(textbox_bindings));

constexpr key_binding searchbox_bindings[] = {
    KST_EDIT_KEYS,
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(searchbox_bindings));

bool kst_textbox_available() { return false; }

int kestro_textbox(const char*, const char*, int, int) {
    kst_widget_not_built("--textbox");
}
