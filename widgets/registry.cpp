// Every binding table under the name it is registered with, so that checks can walk them all.
#include "widgets/widgets.h"

#include <iterator>

#include "cli/kestro.h"

// To add a widget's table: define it at the top of the widget's file, declare it in widgets.h and
// add a row here for every name the widget registers it under.
const kst_named_bindings kst_builtin_bindings[] = {
    {"msgbox", msgbox_bindings},       {"yesno", yesno_bindings},
    {"inputbox", inputbox_bindings},   {"inputbox2", inputbox2_bindings},
    {"textbox", textbox_bindings},     {"searchbox", searchbox_bindings},
    {"pause", pause_bindings},         {"menubox", menubox_bindings},
    {"menu", menu_bindings},           {"checklist", checklist_bindings},
    {"radiolist", checklist_bindings}, {"buildlist", buildlist_bindings},
    {"treeview", treeview_bindings},   {"editbox", editbox_bindings},
    {"editbox2", editbox2_bindings},   {"formbox", formbox_bindings},
    {"formfield", formfield_bindings}, {"progressbox", progressbox_bindings},
    {"tailbox", tailbox_bindings},     {"calendar", calendar_bindings},
    {"timebox", timebox_bindings},     {"fselect", fselect_bindings},
    {"dselect", fselect_bindings},     {"fselect2", fselect2_bindings},
    {"rangebox", rangebox_bindings},
};
const int kst_builtin_binding_count = static_cast<int>(std::size(kst_builtin_bindings));
