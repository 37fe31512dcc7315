// The tail box follows a growing file, showing its last lines; the background form keeps doing so
// while later widgets run, and may outlive the program.

#include "widgets/widgets.h"

#include "interact/keys.h"

constexpr key_binding tailbox_bindings[] = {
    KST_HELP_KEYS,
    KST_ENTER_KEYS,
    KST_CHAR_KEY('0', KSTK_BEGIN),
    KST_FUNC_KEY(KEY_BEG, KSTK_BEGIN),
    KST_CHAR_KEY('H', KSTK_GRID_LEFT),
    KST_CHAR_KEY('h', KSTK_GRID_LEFT),
    KST_FUNC_KEY(KEY_LEFT, KSTK_GRID_LEFT),
    KST_CHAR_KEY('L', KSTK_GRID_RIGHT),
    KST_CHAR_KEY('l', KSTK_GRID_RIGHT),
    KST_FUNC_KEY(KEY_RIGHT, KSTK_GRID_RIGHT),
    KST_END_KEYS,
};
static_assert(kst_bindings_terminated(tailbox_bindings));

int kestro_tailbox(const char*, const char*, int, int, int bg_task) {
    kst_widget_not_built(bg_task != 0 ? "--tailboxbg" : "--tailbox");
}
