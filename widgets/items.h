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
#include <cstddef>
#include <iterator>
#include <new>
#include <type_traits>
#include <vector>

#include "cli/kestro.h"
#include "interact/keys.h"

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
// The values read(i) for the indices i of a range, for a vector to take in one go: it writes
// each one straight into its storage, without clearing the storage first or adding the values
// one at a time. Its range construction and insertion ask for the distance (hence random
// access), the steps, the value and the comparison.
template <typename Read> class kst_index_reader {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::invoke_result_t<const Read&, std::ptrdiff_t>;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = value_type;

    kst_index_reader(const Read& read, std::ptrdiff_t index) : read_(&read), index_(index) {}
    value_type operator*() const { return (*read_)(index_); }
    kst_index_reader& operator++() {
        ++index_;
        return *this;
    }
    kst_index_reader operator++(int) {
        kst_index_reader before = *this;
        ++index_;
        return before;
    }
    kst_index_reader& operator--() {
        --index_;
        return *this;
    }
    kst_index_reader& operator+=(difference_type n) {
        index_ += n;
        return *this;
    }
    difference_type operator-(const kst_index_reader& other) const { return index_ - other.index_; }
    bool operator==(const kst_index_reader& other) const { return index_ == other.index_; }

  private:
    const Read* read_;
    std::ptrdiff_t index_;
};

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
// The widest tag and the widest item text, measured once per run: a long list is walked only here.
struct kst_list_widths {
    int tag = 0;
    int text = 0;
};
kst_list_widths kst_measure_items(const kst_list_item* items, int item_count);
// Blanks cols cells of a list row in the window's current attribute.
void kst_clear_list_row(WINDOW* win, int row, int cols);
// The radio rule from the start: of the items given as on, the first stays on. Returns that
// item, -1 for none, so that the list need not look for it again.
int kst_keep_first_on(kst_list_item* items, int item_count);
// The first item that is on, -1 for none; a list that keeps one item on looks for it once, as
// KST_NOT_LOOKED_FOR says until then.
int kst_first_on(const kst_list_item* items, int item_count);
// The first item from `from` on that is on, item_count for none: a long list with few items on
// is passed over several items at a time.
int kst_next_on(const kst_list_item* items, int from, int item_count);
constexpr int KST_NOT_LOOKED_FOR = -2;
// The index of the item --default-item names, 0 when it names none.
int kst_default_list_index(const kst_list_item* items);
// Draws a tag or item text at the window's cursor within width columns; with the hot key on, its
// first character stands out.
void kst_draw_list_text(WINDOW* win, const char* text, int width, bool hotkey, bool selected);
bool kst_match_hotkey(int ch, const char* text);
void kst_show_item_help(const char* help);
// Starts a HELP result; *text receives what the caller appends after it.
void kst_help_result(int* code, const char** text, const kst_list_item* item);
// How a list box is sized and opened.
struct kst_list_box {
    const char* name;         // the name its bindings are registered under
    const key_binding* table; // the box's bindings
    const char* title;
    const char* prompt; // the box's own copy, which the layout may change
    int list_height;    // as asked; 0: as many rows as the screen leaves
    int own_rows;       // the box's rows besides the list's
    int min_width;      // the list's own width and margins
    bool hline;         // the --hline text on the bottom border
    int prompt_margin;  // the box rows the prompt may not take
    // The narrowest box the list can be drawn in after a resize.
    int least_width = 7;
};
// Sizes the box for the list (height and width as asked, the sizing's 0 and -1 included), opens
// it with its bindings and button hot keys, draws the button separator, the title and the --hline
// text, and lays the prompt out. *height and *width become the box's size, *prompt_rows the
// prompt's rows.
WINDOW* kst_open_list_box(const kst_list_box& box, int item_count, const char** labels, int* height,
                          int* width, int* prompt_rows);
// Writes "# <name> args:" and the arguments every list traces.
void kst_trace_list_args(const char* name, const char* title, const char* prompt, int height,
                         int width, int list_height, int item_count);
// After a resize was caught: forgets a list box's bindings (its list window's too, when given)
// and takes the box off the screen for the new layout; the windows become null.
void kst_take_down_for_resize(WINDOW** main_window, WINDOW** list_window);
// Appends the --last-key entry after a list's result, after a separator when one is needed.
void kst_add_list_last_key();
// A key for a list: beside background tasks the reader wakes with no key whenever their inputs
// are idle, and only a key decides anything.
int kst_list_read_key(WINDOW* win, int* fkey, bool with_mouse = true);
// The hot-key search: from the entry after position now round to now itself, the first whose
// shown text (the tag, or the text when by_text) starts with the key just typed, which is then
// used up; -1 for none. item_at gives the entry at a position.
template <typename ItemAt> int kst_find_hotkey(int size, int now, bool by_text, ItemAt item_at) {
    for (int n = 1; n <= size; ++n) {
        const int i = (now + n) % size;
        const kst_list_item& item = item_at(i);
        if (kst_match_hotkey(kst_last_key(), by_text ? item.text : item.tag)) {
            kst_forget_last_key();
            return i;
        }
    }
    return -1;
}

// --- list.cpp: the engine under the paged lists (menu, input menu, check, radio and tree) ---
// Focus on the list rather than a button.
constexpr int KST_LIST_FOCUS = -1;
// What the engine did with a key: not one all lists answer alike (the widget's own, or unused),
// answered, a code decided, or the box must be laid out again (a resize).
enum class kst_list_answer { not_mine, handled, decided, rebuild };
// How a list answers a key that has no use.
enum class kst_unused { nothing, bell, flash };
// Which text the hot-key search reads: the tag (the text under --no-tags), or the text shown
// (the tag under --no-items).
enum class kst_hotkey_text { tag, shown };

// What differs between the paged lists, field by field, so that they compare in one place.
struct kst_list_rules {
    int first_key;               // goes to the first item: KSTK_PAGE_FIRST or KSTK_ITEM_FIRST
    int last_key;                // goes to the last item
    kst_unused unused_char;      // a character that picks no item, no row and no button
    bool nul_is_nothing;         // the character 0 picks nothing and rings nothing
    kst_unused unused_key;       // a function key the list has no use for
    kst_unused unused_click;     // a click that no button takes
    bool click_presses_button;   // a button click focuses it and presses Enter (else decides)
    bool arrows_page;            // a scroll arrow click pages through the bindings
    bool row_click_toggles;      // a click on a row also toggles it, as Space does
    bool space_chooses;          // Space (KSTK_TOGGLE) is Enter (else it toggles)
    kst_hotkey_text hotkey_text; // what the hot-key search reads
    bool grows_with_screen;      // a resize grows the box by what the screen grew
    bool forget_kept_box;        // under --keep-window the kept box's bindings go all the same
};

// A paged list as the engine sees it: the widget lays out its box and draws its rows; the engine
// reads keys, moves the highlight, the page and the focus, and calls back for what differs. The
// windows and the mouse regions go on every way out.
class kst_list_view {
  public:
    kst_list_view(const kst_list_rules& rules, kst_list_item* items, int item_count);
    virtual ~kst_list_view();
    kst_list_view(const kst_list_view&) = delete;
    kst_list_view& operator=(const kst_list_view&) = delete;

    // Makes the box for the size asked (both 0 or more, or as the sizing takes them), draws it
    // and places item `place` on the page.
    virtual void lay_out(int height, int width, int place) = 0;
    // Draws item `index` on row `row` of the page, highlighted when selected.
    virtual void draw_row(int index, int row, bool selected) const = 0;
    // Draws what the page shows besides its rows (the input menu's blank rows below its cells).
    virtual void finish_page() const {}
    // The column the scroll indicators start from.
    virtual int indicator_left() const { return box_col; }
    // Puts the cursor on the current row while the list has the focus.
    virtual void place_cursor() = 0;
    // Space (or a toggling click) on the current item.
    virtual void toggle() {}
    // A key the engine does not answer; returns what became of it.
    virtual kst_list_answer own_key(int key, int fkey, int* code);
    // A decided code: the final code, or KST_UNKNOWN to go on with the list.
    virtual int choose(int code) { return code; }

    // The rows of the page the arithmetic counts: at least 1, so that a list too low for one
    // cell still has a current item.
    int page_rows() const { return page.page_items > 0 ? page.page_items : 1; }
    // Draws the rows of the visible page and the scroll indicators, after the highlight or the
    // page moved, leaving the box's cursor where it was.
    void draw_page();
    // Puts item `place` on the page: on its row of the first page, else on the page's last row.
    void place_item(int place);
    // Moves the highlight to row r of the page, scrolling when r lies outside it.
    void move_to_row(int r);
    void draw_buttons() const;
    // Takes the box down now, as leaving would (the windows, their bindings, the regions).
    void close();
    // Runs the list from the box size asked until a key or a button decides; returns the code.
    int run(int height, int width, int place);

    const kst_list_rules& rules;
    kst_list_item* const items;
    const int item_count;
    const char** labels;
    int focus;
    kst_list_page page;
    WINDOW* main_window = nullptr;
    WINDOW* list_window = nullptr;
    int height = 0; // the box as laid out
    int width = 0;
    int rows_per_item = 1; // screen rows of one item (the input menu's cells take 3)
    // Where the list stands in the box: the frame's top row and left column, and the list
    // window's size within it.
    int box_row = 0;
    int box_col = 0;
    int list_rows = 0;
    int list_cols = 0;

  private:
    kst_list_answer answer_key(int key, int fkey, int* code);
    kst_list_answer answer_character(int key);
};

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

// --- form.cpp: the form item and the engine of the three forms ---
// One item of a form: a label and a value, each at its row and column of the form area. The
// texts point into the argument tokens, except an editable field's value, which is a buffer of
// the item's own that editing changes in place. Arrays hold one record more than the items; the
// extra record, whose label is empty, ends them.
struct kst_formitem {
    int type = 0; // bit 0: hidden (the password form's fields); bit 1: read-only
    const char* label = "";
    int label_width = 0;
    int label_row = 0;
    int label_col = 0;
    char* value = nullptr;
    int value_width = 0; // columns the value occupies on the screen
    int value_row = 0;
    int value_col = 0;
    int field_length = 0; // positive: an editable field of that width; else shown only
    int input_length = 0;
    const char* help = "";
    std::vector<char> value_buffer; // an editable field's text; empty otherwise
    bool value_owned() const { return !value_buffer.empty(); }
};
enum : int { KST_FORM_HIDDEN = 1, KST_FORM_READ_ONLY = 2 };

// Lays the form out and runs it over items (item_count records and the end record); edits the
// editable fields' texts in place and stores the current item's index in *current_out.
int make_FORM_ELTs(const char* title, const char* prompt, int height, int width, int form_height,
                   int item_count, kst_formitem* items, int* current_out);
// Draws one item's label and value as far as they lie in the window when its first row shows
// the form area's row scroll; true when anything was drawn.
bool kst_draw_formitem(WINDOW* win, const kst_formitem& item, int scroll, bool is_current);
