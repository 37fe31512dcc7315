// The forms show labelled fields that the user fills in (the password form hides what is typed,
// the mixed form gives each field its own type); the result is one value per line.

#include "widgets/widgets.h"

#include "cli/kestro.h"
#include "interact/keys.h"

constexpr key_binding formbox_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_CHAR_KEY(KST_CTRL('N'), KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_DOWN, KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_NEXT, KSTK_ITEM_NEXT),
    KST_CHAR_KEY(KST_CTRL('P'), KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_PREVIOUS, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_LEFT, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_UP, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(formbox_bindings));

constexpr key_binding formfield_bindings[] = {
    KST_EDIT_KEYS,
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_CHAR_KEY(KST_CTRL('N'), KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_DOWN, KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_ITEM_NEXT),
    KST_FUNC_KEY(KEY_NEXT, KSTK_ITEM_NEXT),
    KST_CHAR_KEY(KST_CTRL('P'), KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_PREVIOUS, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_LEFT, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_UP, KSTK_ITEM_PREV),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(formfield_bindings));

int kestro_form(const char*, const char*, int, int, int, int, char**) {
    kst_widget_not_built(kestro_vars.password_form != 0 ? "--passwordform" : "--form");
}

int kestro_mixedform(const char*, const char*, int, int, int, int, char**) {
    kst_widget_not_built("--mixedform");
}
