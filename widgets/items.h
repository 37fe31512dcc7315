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

#include <curses.h>
#include <new>
#include <vector>

#include "cli/kestro.h"

// --- list.cpp: what every list widget does with its items ---
// Where an item's tokens stand on the command line: the tag, the text unless --no-items, an
// "on"/"off" status when the widget has one, the widget's own tokens (the tree view's depth),
// then the help text with --item-help.
struct kst_item_tokens {
    bool status = false;
    int own = 0;
    int text_index() const { return kestro_vars.no_items ? 0 : 1; }
    int status_index() const { return text_index() + 1; }
    int own_index() const { return text_index() + (status ? 2 : 1); }
    int per_item() const { return own_index() + own + (kestro_vars.item_help ? 1 : 0); }
};
// count zero-filled records; exhausted memory ends the program, naming the caller.
template <typename T> std::vector<T> kst_zeroed_records(int count, const char* caller) {
    try {
        return std::vector<T>(static_cast<std::size_t>(count < 0 ? 0 : count));
    } catch (const std::bad_alloc&) {
        kst_fatal_error("cannot allocate memory in %s", caller);
    }
}
// The items the tokens give (item_count below 0 counts as none), with the end record after them.
// The texts point into the tokens; a missing text or help is one shared empty text. An item is
// on when its status is "on" in any case.
std::vector<kst_list_item> kst_build_list_items(char** tokens, int item_count,
                                                kst_item_tokens layout, const char* caller);
// Where a paged list stands: the first item shown, the highlighted row counted from it, and how
// many items the page shows.
struct kst_list_page {
    int top_index = 0;
    int current_row = 0;
    int page_items = 0;
    int current() const { return top_index + current_row; }
};
// 0 for no items; else the widest tag, plus the widest text unless --no-items.
int kst_list_width(int item_count, const kst_list_item* items);
// Grows the box height by the list height that the screen leaves room for.
void kst_list_height(int* box_height, int* list_height, int item_count);
// The rows a box asks for: its list's rows plus its own; a list height near the largest int
// gives the largest int instead of wrapping round, and the sizing fits that to the screen.
int kst_list_box_rows(int list_height, int own_rows);
// The paging and stepping keys every paged list shares (KSTK_PAGE_NEXT, KSTK_PAGE_PREV,
// KSTK_ITEM_NEXT, KSTK_ITEM_PREV): sets *target to the row, counted from the page's top, that the
// highlight moves to (negative, or past the page, when the list must scroll there) and returns
// true; returns false and leaves *target alone when the key asks for no move here.
bool kst_list_step(int key, const kst_list_page& page, int item_count, int* target);
// The index of the item --default-item names, 0 when it names none.
int kst_default_list_index(const kst_list_item* items);
// Draws a tag or item text at the window's cursor within width columns; with the hot key on, its
// first character stands out.
void kst_draw_list_text(WINDOW* win, const char* text, int width, bool hotkey, bool selected);
bool kst_match_hotkey(int ch, const char* text);
void kst_show_item_help(const char* help);
// Starts a HELP result; *text receives what the caller appends after it.
void kst_help_result(int* code, const char** text, const kst_list_item* item);

// --- menu.cpp: the menu engine ---
// A rename function gets the items, the current index and the edited text; it returns an exit
// code, or -2 to keep the new text and go on.
using kst_rename_function = int (*)(kst_list_item* items, int current, const char* text);
int kst_menubox(const char* title, const char* prompt, int height, int width, int menu_height,
                int item_count, kst_list_item* items, int* current, kst_rename_function rename);

// --- checklist.cpp: the check list and radio list engine ---
// Runs the list over items, whose states it changes in place; states gives the characters shown
// inside the markers, one per state (none or a single character: " *"). A radio list keeps at
// most one item on. Stores the current item's index in *current.
int kst_checklist_box(const char* title, const char* prompt, int height, int width, int list_height,
                      int item_count, kst_list_item* items, const char* states, bool checklist,
                      int* current);

// --- treeview.cpp: the tree view engine ---
// Runs the tree over items whose depths are given in a parallel array; state_chars (nullptr for
// " *") are the characters shown in the marker. The flag 1 gives a check box that toggles only
// the current item; 0 keeps one item on, as a radio list does. Leaves each item's final state in
// the array and the current item's index in *current.
int kst_treeview_box(const char* title, const char* prompt, int height, int width, int list_height,
                     int item_count, kst_list_item* items, const char* state_chars,
                     const int* depths, int flag, int* current);

// --- buildlist.cpp: the build list engine ---
// states: the state characters, none for " *"; an item is in the right-hand list when its state
// is not 0. Leaves the final states in the array and, with reorder, the items in display order
// (left list, then right list); *current receives the highlighted item's index, -1 for none.
int kst_buildlist(const char* title, const char* prompt, int height, int width, int list_height,
                  int item_count, kst_list_item* items, const char* states, bool reorder,
                  int* current);
