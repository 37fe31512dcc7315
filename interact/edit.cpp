// Text measuring and one-line fields. Every width the program computes comes from the caches
// here, so that labels, prompts and fields agree on one rule: a printable byte is one column, a
// control byte is as wide as its printable form (^A), and a tab advances to the next multiple of
// 8. The editing step and the field drawing share the same character positions.
#include "interact/keys.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <search.h>
#include <string>
#include <vector>

#include "cli/kestro.h"
#include "screen/screen.h"

namespace {

constexpr int TAB_STOP = 8;
constexpr int DEFAULT_INPUT_LIMIT = 2048;

// The two kinds of array kept per text; the values order the index.
enum cache_kind : int {
    COLUMNS = 0, // display column where each character starts
    INDICES = 3, // byte index where each character starts
};

// One measurement of one text. The text is known by its address only, so the copy tells whether
// the bytes there are still the ones measured: drawing the same label again costs a comparison.
struct string_cache {
    std::unique_ptr<string_cache> next;
    string_cache* prev = nullptr;
    int kind = COLUMNS;
    const char* address = nullptr;
    std::string copy;
    bool has_copy = false;
    std::size_t array_length = 0; // the text length the array was last computed for
    std::vector<int> array;
};

// The index orders entries by kind, then by address; the list owns them.
void* cache_index = nullptr;
std::unique_ptr<string_cache> cache_list;
int cache_count = 0;

int compare_entries(const void* a, const void* b) {
    const auto* x = static_cast<const string_cache*>(a);
    const auto* y = static_cast<const string_cache*>(b);
    if (x->kind != y->kind) return x->kind < y->kind ? -1 : 1;
    auto xa = reinterpret_cast<std::uintptr_t>(x->address);
    auto ya = reinterpret_cast<std::uintptr_t>(y->address);
    return xa < ya ? -1 : xa > ya ? 1 : 0;
}

[[noreturn]] void out_of_memory() {
    kst_fatal_error("cannot allocate memory in load_cache");
}

string_cache* find_entry(int kind, const char* text) {
    string_cache key;
    key.kind = kind;
    key.address = text;
    void* found = tfind(&key, &cache_index, compare_entries);
    return found != nullptr ? *static_cast<string_cache**>(found) : nullptr;
}

// Unlinks one entry at a time, so that a long list is never freed by recursion.
void unlink_entry(string_cache* entry) {
    tdelete(entry, &cache_index, compare_entries);
    std::unique_ptr<string_cache>& holder = entry->prev != nullptr ? entry->prev->next : cache_list;
    std::unique_ptr<string_cache> doomed = std::move(holder);
    holder = std::move(doomed->next);
    if (holder != nullptr) holder->prev = doomed->prev;
    --cache_count;
}

// The entries live for the whole run; this frees them iteratively at exit (declared after the
// list, so it runs first).
struct cache_owner {
    cache_owner() = default;
    cache_owner(const cache_owner&) = delete;
    cache_owner& operator=(const cache_owner&) = delete;
    ~cache_owner() { kst_clear_string_caches(); }
} owner;

string_cache* load_cache(int kind, const char* text) {
    string_cache* entry = find_entry(kind, text);
    if (entry != nullptr) return entry;
    std::unique_ptr<string_cache> fresh;
    try {
        fresh = std::make_unique<string_cache>();
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
    fresh->kind = kind;
    fresh->address = text;
    if (tsearch(fresh.get(), &cache_index, compare_entries) == nullptr) out_of_memory();
    entry = fresh.get();
    if (cache_list != nullptr) cache_list->prev = entry;
    fresh->next = std::move(cache_list);
    cache_list = std::move(fresh);
    ++cache_count;
    return entry;
}

// A text that was shortened in place still matches the front of its copy, and the first n + 1
// entries of the longer array are still right, so it is not recomputed.
// In UTF-8 the cut must fall between two characters of the measured text, or the last one
// would now be a stray byte of another width.
bool up_to_date(const string_cache& entry, const char* text, std::size_t length) {
    if (entry.array.empty() || !entry.has_copy || entry.copy.size() < length ||
        memcmp(entry.copy.data(), text, length) != 0)
        return false;
    return !kst_utf8_text() || entry.copy.size() == length ||
           (static_cast<unsigned char>(entry.copy[length]) & 0xC0) != 0x80;
}

void compute(string_cache& entry, const char* text, std::size_t length) {
    try {
        if (entry.array.size() < length + 2) entry.array.resize(length + 2);
        entry.copy.assign(text, length); // keeps the old storage when it is large enough
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
    entry.has_copy = true;
    entry.array_length = length;
    int* array = entry.array.data();
    const bool utf8 = kst_utf8_text();
    if (entry.kind == INDICES) {
        std::size_t count = 0;
        for (std::size_t i = 0; i < length; ++count)
            array[count] = static_cast<int>(i),
            i += utf8 ? static_cast<std::size_t>(kst_char_length(text + i)) : 1;
        array[count] = static_cast<int>(length);
        array[count + 1] = -1;
        return;
    }
    // Each byte's width is asked once per computation: the answer depends on the locale and on
    // curses, which may change between runs of this loop but not within one.
    int widths[256];
    std::fill(std::begin(widths), std::end(widths), -1);
    int column = 0;
    array[0] = 0;
    // The bytes inside a character of several bytes carry the column where it ends, so that a
    // byte offset inside it never looks like a place where the text may be cut.
    for (std::size_t i = 0; i < length;) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch == '\t') {
            column = (column / TAB_STOP + 1) * TAB_STOP;
        } else if (ch >= 0x80 && utf8) {
            const int bytes = kst_char_length(text + i);
            column += bytes > 1 ? kst_char_width(text + i) : kst_byte_columns(ch);
            for (int k = 1; k < bytes; ++k)
                array[++i] = column;
        } else {
            if (widths[ch] < 0) widths[ch] = kst_byte_columns(ch);
            column += widths[ch];
        }
        array[++i] = column;
    }
    array[length + 1] = -1;
}

const int* cached_array(int kind, const char* text) {
    if (text == nullptr) text = "";
    std::size_t length = strlen(text);
    string_cache* entry = load_cache(kind, text);
    if (!up_to_date(*entry, text, length)) compute(*entry, text, length);
    return entry->array.data();
}

// The start of the character the cursor (a byte offset) stands on; the end of the text when it
// is past it.
int cursor_character(const char* text, int length, int cursor) {
    if (cursor >= length) return length;
    int at = 0;
    while (at < length) {
        const int next = at + kst_char_length(text + at);
        if (next > cursor) break;
        at = next;
    }
    return at;
}

void remove_character(char* text, int length, int at) {
    const int bytes = kst_char_length(text + at);
    memmove(text + at, text + at + bytes, static_cast<std::size_t>(length - at - bytes) + 1);
}

} // namespace

int kst_byte_columns(unsigned char ch) {
    if (isprint(ch)) return 1;
    const char* shown = unctrl(ch);
    return shown != nullptr && *shown != '\0' ? static_cast<int>(strlen(shown)) : 1;
}

const int* kst_char_indices(const char* text) {
    return cached_array(INDICES, text);
}

const int* kst_char_columns(const char* text) {
    return cached_array(COLUMNS, text);
}

int kst_text_columns(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    int width = kst_char_columns(text)[strlen(text)];
    kst_drop_string_cache(text);
    return width;
}

void kst_drop_string_cache(const char* text) {
    if (!kestro_state.purge_text_cache || text == nullptr) return;
    for (int kind : {COLUMNS, INDICES})
        if (string_cache* entry = find_entry(kind, text)) unlink_entry(entry);
}

void kst_clear_string_caches() {
    while (cache_list != nullptr)
        unlink_entry(cache_list.get());
}

int kst_string_cache_count() {
    return cache_count;
}

void kst_field_offset(const char* text, int cursor, int width, int* cursor_column,
                      int* first_visible) {
    if (text == nullptr) text = "";
    const int length = static_cast<int>(strlen(text));
    const int* columns = kst_char_columns(text);
    const int i = cursor_character(text, length, cursor);
    const int column = columns[i];
    // The text from the first visible character through the cursor's character must fit with a
    // column to spare, so that the cursor never sits past the field's edge. (columns[i + 1] is
    // where the cursor's character ends, also for one of several bytes.)
    int first = 0;
    bool found = false;
    for (int j = 0; j <= i; j += std::max(1, kst_char_length(text + j))) {
        if (column - columns[j] < width && (i == length || columns[i + 1] - columns[j] < width)) {
            first = j;
            found = true;
            break;
        }
    }
    if (cursor_column != nullptr) *cursor_column = found ? column - columns[first] : column;
    if (first_visible != nullptr) *first_visible = first;
}

int kst_fit_characters(const char* text, int limit, int start) {
    if (text == nullptr) return 0;
    const int length = static_cast<int>(strlen(text));
    if (length <= 0) return length;
    const int* columns = kst_char_columns(text);
    // A start outside the text would read outside the array.
    if (start < 0) start = 0;
    if (start > length) start = length;
    int k = length;
    while (k > 0 && columns[k] - columns[start] > limit)
        --k;
    return k;
}

int kst_edit_line(char* text, int* cursor, int key, int fkey, bool redraw) {
    if (key == 0) return redraw ? 1 : 0;
    const int length = static_cast<int>(strlen(text));
    const int i = cursor_character(text, length, *cursor);

    if (fkey == 0) {
        if (key == KST_ESCAPE_CHAR || key == -1) return 0;
        // The limit counts bytes of the result; a character that does not fit whole is refused.
        char bytes[4];
        const int n = kst_encode_char(key, bytes);
        if (n == 0 || length + n > kst_input_limit(-1)) {
            beep();
            return 1;
        }
        memmove(text + i + n, text + i, static_cast<std::size_t>(length - i) + 1);
        memcpy(text + i, bytes, static_cast<std::size_t>(n));
        *cursor = i + n;
        return 1;
    }

    // Clicks belong to the widget, which decides what a click in its field means.
    if (key >= KSTK_MOUSE_BASE) return 0;
    switch (key) {
    case KEY_RESIZE:
    case -1:
    case KSTK_FIELD_NEXT:
    case KSTK_FIELD_PREV:
    case KSTK_GRID_UP:
    case KSTK_GRID_DOWN:
    case KSTK_ENTER:
        return 0;
    case KSTK_GRID_LEFT:
        if (i > 0) *cursor = kst_prev_char(text, i);
        break;
    case KSTK_GRID_RIGHT:
        if (i < length) *cursor = i + kst_char_length(text + i);
        break;
    case KSTK_BEGIN:
        *cursor = 0;
        break;
    case KSTK_FINAL:
        *cursor = length;
        break;
    case KSTK_DELETE_LEFT:
        if (i > 0) {
            const int before = kst_prev_char(text, i);
            remove_character(text, length, before);
            *cursor = before;
        }
        break;
    case KSTK_DELETE_RIGHT:
        // At the end of the text this deletes the last character.
        if (length > 0) {
            const int at = i < length ? i : kst_prev_char(text, length);
            remove_character(text, length, at);
            *cursor = at;
        }
        break;
    case KSTK_DELETE_ALL:
        text[0] = '\0';
        *cursor = 0;
        break;
    default:
        beep();
        break;
    }
    return 1;
}

void kst_draw_field(WINDOW* win, const char* text, int cursor, chtype attr, int row, int x,
                    int width, bool hidden, bool force) {
    if (win == nullptr) return;
    if (text == nullptr) text = "";
    if (hidden && !kestro_vars.insecure) {
        if (force) {
            wmove(win, row, x);
            wrefresh(win);
        }
        return;
    }
    // Compared without adding to x: a huge field width would overflow and then be filled out
    // with blanks for ever.
    int usable = width;
    if (usable > getmaxx(win) - x) usable = getmaxx(win) - x;
    if (usable < 0) usable = 0;

    int cursor_column = 0;
    int first = 0;
    kst_field_offset(text, cursor, usable, &cursor_column, &first);
    const int length = static_cast<int>(strlen(text));
    const int* columns = kst_char_columns(text);

    wattrset(win, attr);
    wmove(win, row, x);
    int k = first;
    int characters = 0;
    while (k < length) {
        const int bytes = kst_char_length(text + k);
        if (columns[k + bytes] - columns[first] > usable) break;
        if (hidden) {
            waddch(win, '*');
        } else if (text[k] == '\t') {
            for (int c = columns[k]; c < columns[k + 1]; ++c)
                waddch(win, ' ');
        } else {
            // A newline, carriage return or backspace handed to curses would move the cursor
            // instead of showing; control characters take their measured printable form.
            kst_put_char(win, text + k, bytes, 0);
        }
        k += bytes;
        ++characters;
    }
    // With --insecure each character shows as one asterisk, whatever its width.
    int drawn = hidden ? characters : columns[k] - columns[first];
    for (; drawn < usable; ++drawn)
        waddch(win, ' ');
    wmove(win, row, x + cursor_column);
    wrefresh(win);
}

int kst_input_limit(int requested) {
    const int limit = kestro_vars.max_input > 0 ? kestro_vars.max_input : DEFAULT_INPUT_LIMIT;
    return requested > 0 && requested <= limit ? requested : limit;
}
