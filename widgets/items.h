// The records that the list and form widgets build from their argument tokens.
#pragma once

// One entry of a list widget: the menu, check list, radio list, build list and tree view.
// Arrays are allocated zero-filled with one record more than the items; the extra record, whose
// tag is null, ends the array. The texts point into the argument tokens (or to one shared empty
// text) and are not owned by the record, except where column alignment or a confirmed rename
// has replaced the text by a heap copy.
struct kst_list_item {
    const char* tag;  // written to the result when the item is chosen
    const char* text; // shown; empty under --no-items
    const char* help; // empty without --item-help
    int state;        // selected when non-zero; the menu leaves it 0
};
