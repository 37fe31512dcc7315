// The menu lets the user choose one entry from a scrolling list of tag and text pairs; the input
// menu also lets the user rename the chosen entry in place, with the line-editing keys.

#include "widgets/widgets.h"

#include "cli/kestro.h"
#include "interact/keys.h"

constexpr key_binding menubox_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_LEFT, KSTK_FIELD_PREV),
    KST_CHAR_KEY('+', KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_DOWN, KSTK_ITEM_NEXT),
    KST_CHAR_KEY(KST_CTRL('N'), KSTK_ITEM_NEXT),
    KST_CHAR_KEY('-', KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_UP, KSTK_ITEM_PREV),
    KST_CHAR_KEY(KST_CTRL('P'), KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_HOME, KSTK_PAGE_FIRST),
    KST_FUNC_KEY(KEY_END, KSTK_PAGE_LAST),
    KST_FUNC_KEY(KEY_LL, KSTK_PAGE_LAST),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(menubox_bindings));

constexpr key_binding menu_bindings[] = {
    KST_EDIT_KEYS,
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(menu_bindings));

int kestro_menu(const char*, const char*, int, int, int, int, char**) {
    kst_widget_not_built(kestro_vars.input_menu_mode ? "--inputmenu" : "--menu");
}
