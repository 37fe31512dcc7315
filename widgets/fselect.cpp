// The file selector shows a path field above a directory list and a file list; the directory
// selector is the same box without the file list. The path field takes the editing keys.

#include "widgets/widgets.h"

#include "interact/keys.h"

// Registered as "fselect" by the file selector and as "dselect" by the directory selector.
constexpr key_binding fselect_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_DOWN, KSTK_ITEM_NEXT),
    KST_CHAR_KEY(KST_CTRL('N'), KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_NEXT, KSTK_ITEM_NEXT),
    KST_CHAR_KEY(KST_CTRL('P'), KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_UP, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(fselect_bindings));

constexpr key_binding fselect2_bindings[] = {
    KST_EDIT_KEYS,
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_DOWN, KSTK_ITEM_NEXT),
    KST_CHAR_KEY(KST_CTRL('N'), KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_NEXT, KSTK_ITEM_NEXT),
    KST_CHAR_KEY(KST_CTRL('P'), KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_UP, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(fselect2_bindings));

int kestro_fselect(const char*, const char*, int, int) {
    kst_widget_not_built("--fselect");
}

int kestro_dselect(const char*, const char*, int, int) {
    kst_widget_not_built("--dselect");
}
