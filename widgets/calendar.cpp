// The calendar shows a month of days and a year and lets the user pick a date, which it returns in
// the --date-format form.

#include "widgets/widgets.h"

#include "interact/keys.h"

constexpr key_binding calendar_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_CHAR_KEY(' ', KSTK_TOGGLE),
    KST_CHAR_KEY(KST_CTRL('I'), KSTK_FIELD_NEXT),
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_CHAR_KEY('j', KSTK_GRID_DOWN),
    KST_FUNC_KEY(KSTK_MOUSE(KEY_NPAGE), KSTK_GRID_DOWN),
    KST_FUNC_KEY(KEY_DOWN, KSTK_GRID_DOWN),
    KST_FUNC_KEY(KEY_NPAGE, KSTK_GRID_DOWN),
    KST_CHAR_KEY('-', KSTK_GRID_LEFT),
    KST_CHAR_KEY('h', KSTK_GRID_LEFT),
    KST_CHAR_KEY(KST_CTRL('H'), KSTK_GRID_LEFT),
    KST_CHAR_KEY(KST_CTRL('P'), KSTK_GRID_LEFT),
    KST_FUNC_KEY(KEY_LEFT, KSTK_GRID_LEFT),
    KST_CHAR_KEY('+', KSTK_GRID_RIGHT),
    KST_CHAR_KEY('l', KSTK_GRID_RIGHT),
    KST_CHAR_KEY(KST_CTRL('N'), KSTK_GRID_RIGHT),
    KST_FUNC_KEY(KEY_NEXT, KSTK_GRID_RIGHT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_GRID_RIGHT),
    KST_CHAR_KEY('k', KSTK_GRID_UP),
    KST_FUNC_KEY(KEY_PPAGE, KSTK_GRID_UP),
    KST_FUNC_KEY(KEY_PREVIOUS, KSTK_GRID_UP),
    KST_FUNC_KEY(KEY_UP, KSTK_GRID_UP),
    KST_FUNC_KEY(KSTK_MOUSE(KEY_PPAGE), KSTK_GRID_UP),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(calendar_bindings));

int kestro_calendar(const char*, const char*, int, int, int, int, int) {
    kst_widget_not_built("--calendar");
}
