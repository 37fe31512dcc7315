// The message box shows a text with one button and waits; the info box shows it and returns at
// once; the yes/no box asks a question with Yes and No buttons. All three scroll a long text.

#include "widgets/widgets.h"

#include "interact/keys.h"

constexpr key_binding msgbox_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_FUNC_KEY(KEY_DOWN, KSTK_GRID_DOWN),
    KST_FUNC_KEY(KEY_UP, KSTK_GRID_UP),
    KST_FUNC_KEY(KEY_HOME, KSTK_PAGE_FIRST),
    KST_FUNC_KEY(KEY_END, KSTK_PAGE_LAST),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_CHAR_KEY('J', KSTK_GRID_DOWN),
    KST_CHAR_KEY('j', KSTK_GRID_DOWN),
    KST_CHAR_KEY('K', KSTK_GRID_UP),
    KST_CHAR_KEY('k', KSTK_GRID_UP),
    KST_CHAR_KEY('g', KSTK_PAGE_FIRST),
    KST_CHAR_KEY('G', KSTK_PAGE_LAST),
    KST_CHAR_KEY('F', KSTK_PAGE_NEXT),
    KST_CHAR_KEY('f', KSTK_PAGE_NEXT),
    KST_CHAR_KEY('B', KSTK_PAGE_PREV),
    KST_CHAR_KEY('b', KSTK_PAGE_PREV),
    KST_CHAR_KEY(' ', KSTK_ENTER),
    KST_FUNC_KEY(KEY_DOWN, KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_UP, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_LEFT, KSTK_FIELD_PREV),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(msgbox_bindings));

constexpr key_binding yesno_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_FUNC_KEY(KEY_DOWN, KSTK_GRID_DOWN),
    KST_FUNC_KEY(KEY_UP, KSTK_GRID_UP),
    KST_FUNC_KEY(KEY_HOME, KSTK_PAGE_FIRST),
    KST_FUNC_KEY(KEY_END, KSTK_PAGE_LAST),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_PAGE_NEXT),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_PAGE_PREV),
    KST_CHAR_KEY('J', KSTK_GRID_DOWN),
    KST_CHAR_KEY('j', KSTK_GRID_DOWN),
    KST_CHAR_KEY('K', KSTK_GRID_UP),
    KST_CHAR_KEY('k', KSTK_GRID_UP),
    KST_CHAR_KEY('g', KSTK_PAGE_FIRST),
    KST_CHAR_KEY('G', KSTK_PAGE_LAST),
    KST_CHAR_KEY('F', KSTK_PAGE_NEXT),
    KST_CHAR_KEY('f', KSTK_PAGE_NEXT),
    KST_CHAR_KEY('B', KSTK_PAGE_PREV),
    KST_CHAR_KEY('b', KSTK_PAGE_PREV),
    KST_CHAR_KEY(' ', KSTK_ENTER),
    KST_FUNC_KEY(KEY_DOWN, KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_FIELD_NEXT),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_UP, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_FUNC_KEY(KEY_LEFT, KSTK_FIELD_PREV),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(yesno_bindings));

int kestro_msgbox(const char*, const char*, int, int, int pauseopt) {
    kst_widget_not_built(pauseopt != 0 ? "--msgbox" : "--infobox");
}

int kestro_yesno(const char*, const char*, int, int) {
    kst_widget_not_built("--yesno");
}
