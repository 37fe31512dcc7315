// The colour table: every screen element a widget draws, with the monochrome attribute it has
// until colours are set up and the colours the configuration file can change.
#include "interact/keys.h"

#include <algorithm>
#include <iterator>

namespace {

// To add a colour: a value in kst_color_index (interact/keys.h, before KST_COLOR_COUNT, and the
// count there), a row here at the same position, and the widgets that draw with it. The
// configuration reader and writer pick the new row up by its name and comment.
//
// The rows live in a counted constant because the header gives kst_colors its bound, and a
// bounded array would silently pad a missing row with zeros.
constexpr kst_color_entry default_colors[] = {
    // name, comment, monochrome attribute, foreground, background, highlight, underline, reverse
    {"screen_color", "Screen color", A_NORMAL, COLOR_CYAN, COLOR_BLUE, 1, 0, 0},
    {"shadow_color", "Shadow color", A_NORMAL, COLOR_BLACK, COLOR_BLACK, 1, 0, 0},
    {"kestro_color", "Kestro box color", A_REVERSE, COLOR_BLACK, COLOR_WHITE, 0, 0, 0},
    {"title_color", "Kestro box title color", A_REVERSE, COLOR_BLUE, COLOR_WHITE, 1, 0, 0},
    {"border_color", "Kestro box border color", A_REVERSE, COLOR_WHITE, COLOR_WHITE, 1, 0, 0},
    {"button_active_color", "Active button color", A_BOLD, COLOR_WHITE, COLOR_BLUE, 1, 0, 0},
    {"button_inactive_color", "Inactive button color", A_DIM, COLOR_BLACK, COLOR_WHITE, 0, 0, 0},
    {"button_key_active_color", "Active button key color", A_UNDERLINE, COLOR_WHITE, COLOR_BLUE, 1,
     0, 0},
    {"button_key_inactive_color", "Inactive button key color", A_UNDERLINE, COLOR_RED, COLOR_WHITE,
     0, 0, 0},
    {"button_label_active_color", "Active button label color", A_NORMAL, COLOR_YELLOW, COLOR_BLUE,
     1, 0, 0},
    {"button_label_inactive_color", "Inactive button label color", A_NORMAL, COLOR_BLACK,
     COLOR_WHITE, 1, 0, 0},
    {"inputbox_color", "Input box color", A_REVERSE, COLOR_BLACK, COLOR_WHITE, 0, 0, 0},
    {"inputbox_border_color", "Input box border color", A_REVERSE, COLOR_BLACK, COLOR_WHITE, 0, 0,
     0},
    {"searchbox_color", "Search box color", A_REVERSE, COLOR_BLACK, COLOR_WHITE, 0, 0, 0},
    {"searchbox_title_color", "Search box title color", A_REVERSE, COLOR_BLUE, COLOR_WHITE, 1, 0,
     0},
    {"searchbox_border_color", "Search box border color", A_REVERSE, COLOR_WHITE, COLOR_WHITE, 1, 0,
     0},
    {"position_indicator_color", "File position indicator color", A_REVERSE, COLOR_BLUE,
     COLOR_WHITE, 1, 0, 0},
    {"menubox_color", "Menu box color", A_REVERSE, COLOR_BLACK, COLOR_WHITE, 0, 0, 0},
    {"menubox_border_color", "Menu box border color", A_REVERSE, COLOR_WHITE, COLOR_WHITE, 1, 0, 0},
    {"item_color", "Item color", A_REVERSE, COLOR_BLACK, COLOR_WHITE, 0, 0, 0},
    {"item_selected_color", "Selected item color", A_NORMAL, COLOR_WHITE, COLOR_BLUE, 1, 0, 0},
    {"tag_color", "Tag color", A_REVERSE, COLOR_BLUE, COLOR_WHITE, 1, 0, 0},
    {"tag_selected_color", "Selected tag color", A_REVERSE, COLOR_YELLOW, COLOR_BLUE, 1, 0, 0},
    {"tag_key_color", "Tag key color", A_NORMAL, COLOR_RED, COLOR_WHITE, 0, 0, 0},
    {"tag_key_selected_color", "Selected tag key color", A_BOLD, COLOR_RED, COLOR_BLUE, 1, 0, 0},
    {"check_color", "Check box color", A_REVERSE, COLOR_BLACK, COLOR_WHITE, 0, 0, 0},
    {"check_selected_color", "Selected check box color", A_REVERSE, COLOR_WHITE, COLOR_BLUE, 1, 0,
     0},
    {"uarrow_color", "Up arrow color", A_REVERSE, COLOR_GREEN, COLOR_WHITE, 1, 0, 0},
    {"darrow_color", "Down arrow color", A_REVERSE, COLOR_GREEN, COLOR_WHITE, 1, 0, 0},
    {"itemhelp_color", "Item help-text color", A_NORMAL, COLOR_WHITE, COLOR_BLACK, 0, 0, 0},
    {"form_active_text_color", "Active form text color", A_BOLD, COLOR_WHITE, COLOR_BLUE, 1, 0, 0},
    {"form_text_color", "Form text color", A_REVERSE, COLOR_WHITE, COLOR_CYAN, 1, 0, 0},
    {"form_item_readonly_color", "Readonly form item color", A_NORMAL, COLOR_CYAN, COLOR_WHITE, 1,
     0, 0},
    {"gauge_color", "Kestro box gauge color", A_REVERSE, COLOR_BLUE, COLOR_WHITE, 1, 0, 0},
    {"border2_color", "Kestro box border2 color", A_REVERSE, COLOR_BLACK, COLOR_WHITE, 0, 0, 0},
    {"inputbox_border2_color", "Input box border2 color", A_REVERSE, COLOR_BLACK, COLOR_WHITE, 0, 0,
     0},
    {"searchbox_border2_color", "Search box border2 color", A_REVERSE, COLOR_BLACK, COLOR_WHITE, 0,
     0, 0},
    {"menubox_border2_color", "Menu box border2 color", A_REVERSE, COLOR_BLACK, COLOR_WHITE, 0, 0,
     0},
};
static_assert(std::size(default_colors) == KST_COLOR_COUNT,
              "one colour row per kst_color_index value");

} // namespace

kst_color_entry kst_colors[KST_COLOR_COUNT];

namespace {
// Copied before main starts; nothing reads the table during static initialisation.
[[maybe_unused]] const bool colors_filled = [] {
    std::copy(std::begin(default_colors), std::end(default_colors), kst_colors);
    return true;
}();
} // namespace
