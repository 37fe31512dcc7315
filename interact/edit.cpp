// Text measuring and one-line fields. Every width the program computes comes from here, so that
// labels, prompts and fields agree on one rule: a printable byte is one column, a
// control byte is as wide as its printable form (^A), and a tab advances to the next multiple of
// 8. The editing step and the field drawing share the same character positions.
#include "interact/keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cli/kestro.h"
#include "screen/screen.h"

namespace {

constexpr int TAB_STOP = 8;
constexpr int DEFAULT_INPUT_LIMIT = 2048;

// The two kinds of array kept per text.
enum cache_kind : int {
    COLUMNS = 0, // display column where each character starts
    INDICES = 3, // byte index where each character starts
};

// One measurement of one text. The text is known by its address only, so the copy tells whether
// the bytes there are still the ones measured: drawing the same label again costs a comparison.
struct string_cache {
    int kind = COLUMNS;
    const char* address = nullptr; // none: the entry is free
    unsigned long last_use = 0;
    std::string copy;
    std::vector<int> array;
};

// The texts on the screen are few: labels, titles, the visible rows and fields. The cache holds
// that many and lets the one unused longest make room, so that scrolling through a long list or
// file never makes it grow; a text measured only for its width is not kept at all.
constexpr std::size_t CACHE_ENTRIES = 64;
std::array<string_cache, CACHE_ENTRIES> cache;
unsigned long cache_clock = 0;

[[noreturn]] void out_of_memory() {
    kst_fatal_error("cannot allocate memory in load_cache");
}

void release(string_cache& entry) {
    entry.address = nullptr;
    // Swapped out rather than cleared, so that a long text's storage goes with it.
    std::string().swap(entry.copy);
    std::vector<int>().swap(entry.array);
}

string_cache* find_entry(int kind, const char* text) {
    for (string_cache& entry : cache)
        if (entry.address == text && entry.kind == kind) return &entry;
    return nullptr;
}

string_cache& load_cache(int kind, const char* text) {
    string_cache* entry = find_entry(kind, text);
    if (entry == nullptr) {
        entry = &cache[0];
        for (string_cache& candidate : cache) {
            if (candidate.address == nullptr) {
                entry = &candidate;
                break;
            }
            if (candidate.last_use < entry->last_use) entry = &candidate;
        }
        release(*entry);
        entry->kind = kind;
        entry->address = text;
    }
    entry->last_use = ++cache_clock;
    return *entry;
}

// A text that was shortened in place still matches the front of its copy, and the first n + 1
// entries of the longer array are still right, so it is not recomputed.
// In UTF-8 the cut must fall between two characters of the measured text, or the last one
// would now be a stray byte of another width.
bool up_to_date(const string_cache& entry, const char* text, std::size_t length) {
    if (entry.array.empty() || entry.copy.size() < length ||
        memcmp(entry.copy.data(), text, length) != 0)
        return false;
    return !kst_utf8_text() || entry.copy.size() == length ||
           (static_cast<unsigned char>(entry.copy[length]) & 0xC0) != 0x80;
}

// The columns of the character at text[i] (not a tab), and its bytes in *bytes.
int character_columns(const char* text, std::size_t i, bool utf8, int* bytes) {
    const auto ch = static_cast<unsigned char>(text[i]);
    *bytes = 1;
    if (ch >= 0x80 && utf8) {
        *bytes = std::max(1, kst_char_length(text + i));
        if (*bytes > 1) return kst_char_width(text + i);
    }
    return kst_byte_columns(ch);
}

void compute(string_cache& entry, const char* text, std::size_t length) {
    try {
        if (entry.array.size() < length + 2) entry.array.resize(length + 2);
        entry.copy.assign(text, length); // keeps the old storage when it is large enough
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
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
            int bytes = 1;
            column += character_columns(text, i, utf8, &bytes);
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
    string_cache& entry = load_cache(kind, text);
    if (!up_to_date(entry, text, length)) compute(entry, text, length);
    return entry.array.data();
}

// The top bit of each byte of the word that is not printable ASCII (0x20 to 0x7e): a byte below
// 0x20 borrows in the subtraction, 0x7f carries in the addition, and the rest have their top bit
// set already. A borrow or carry between bytes only starts at a byte that is caught itself.
template <typename Word> Word special_bytes(Word w) {
    constexpr Word ones = static_cast<Word>(0x0101010101010101);
    return (w | (w + ones) | (w - 0x20 * ones)) & 0x80 * ones;
}

template <typename Word> Word word_at(const char* p) {
    Word w = 0;
    memcpy(&w, p, sizeof w);
    return w;
}

bool printable_word(std::uint64_t w) {
    return special_bytes(w) == 0;
}

#if !defined(__SSE2__)
// Whether every byte of the text is printable ASCII, one column wide in every locale: the
// common case, checked a word at a time (the last word overlapping the ones before).
[[gnu::always_inline]] inline bool printable_ascii(const char* text, std::size_t length) {
    using word = std::uint64_t;
    using half = std::uint32_t;
    if (length >= sizeof(word)) {
        word special = special_bytes(word_at<word>(text)) |
                       special_bytes(word_at<word>(text + length - sizeof(word)));
        for (std::size_t i = sizeof(word); i + sizeof(word) < length; i += sizeof(word))
            special |= special_bytes(word_at<word>(text + i));
        return special == 0;
    }
    if (length >= sizeof(half))
        return (special_bytes(word_at<half>(text)) |
                special_bytes(word_at<half>(text + length - sizeof(half)))) == 0;
    for (std::size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i] - 0x20) >= 0x5f) return false;
    return true;
}
#endif

// The width of a text that is not all printable ASCII, as compute() counts it; runs of plain
// bytes still go eight at a time.
[[gnu::noinline]] int mixed_width(const char* text, std::size_t length) {
    const bool utf8 = kst_utf8_text();
    int width = 0;
    for (std::size_t i = 0; i < length;) {
        if (length - i >= sizeof(std::uint64_t) &&
            printable_word(word_at<std::uint64_t>(text + i))) {
            width += static_cast<int>(sizeof(std::uint64_t));
            i += sizeof(std::uint64_t);
            continue;
        }
        const auto ch = static_cast<unsigned char>(text[i]);
        if (ch - 0x20u < 0x5fu || ch == '\t') {
            width = ch == '\t' ? (width / TAB_STOP + 1) * TAB_STOP : width + 1;
            ++i;
            continue;
        }
        int bytes = 1;
        width += character_columns(text, i, utf8, &bytes);
        i += static_cast<std::size_t>(bytes);
    }
    return width;
}

#if defined(__SSE2__)
// The width of a text with a byte that is not plain, as compute() counts it.
[[gnu::noinline, gnu::cold]] int unplain_width(const char* text) {
    return mixed_width(text, strlen(text));
}

// The top bits of the bytes of a block that are not printable ASCII (0x20 to 0x7e), the
// terminator among them: less 0x20, the plain bytes are below 0x5f and the rest at or above it,
// and a saturating 0x21 more takes just those to 0x80 or over.
inline unsigned special_block(__m128i bytes) {
    const __m128i from_space = _mm_sub_epi8(bytes, _mm_set1_epi8(0x20));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_adds_epu8(from_space, _mm_set1_epi8(0x80 - 0x5f))));
}

// The length of a text whose bytes are all printable ASCII, found in the same pass that checks
// them, 16 bytes at a time; any other text is measured in full. No load crosses into the page
// after the one holding the terminator: the first one is made at the aligned block holding the
// text, with the bytes before the text shifted out; the rest are aligned, as a vector strlen's
// are. Those loads may touch bytes outside the text, hence no address checking here.
[[gnu::noinline, gnu::no_sanitize_address]] int aligned_width(const char* text) {
    constexpr std::uintptr_t BLOCK = sizeof(__m128i);
    const auto start = reinterpret_cast<std::uintptr_t>(text);
    std::uintptr_t block = start & ~(BLOCK - 1);
    std::uintptr_t at = start; // the byte of the lowest bit of found
    unsigned found =
        special_block(_mm_load_si128(reinterpret_cast<const __m128i*>(block))) >> (start - block);
    while (found == 0) {
        block += BLOCK;
        at = block;
        found = special_block(_mm_load_si128(reinterpret_cast<const __m128i*>(block)));
    }
    at += static_cast<unsigned>(__builtin_ctz(found));
    return *reinterpret_cast<const char*>(at) == '\0' ? static_cast<int>(at - start)
                                                      : unplain_width(text);
}

// The same for the common short text: where its first 16 bytes stay in the page they are read
// in one load, and a text that ends among them is measured without a loop. The rest go the
// aligned way.
[[gnu::no_sanitize_address]] inline int plain_width(const char* text) {
    constexpr std::uintptr_t BLOCK = sizeof(__m128i);
    constexpr std::uintptr_t PAGE = 4096; // the smallest page there is
    if ((reinterpret_cast<std::uintptr_t>(text) & (PAGE - 1)) <= PAGE - BLOCK) {
        const unsigned found =
            special_block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)));
        if (found != 0) {
            const auto length = static_cast<unsigned>(__builtin_ctz(found));
            return text[length] == '\0' ? static_cast<int>(length) : unplain_width(text);
        }
    }
    return aligned_width(text);
}
#endif

// A width is counted on the spot, as compute() would: it is not worth keeping, and a long list
// measures every tag and text once.
[[gnu::always_inline]] inline int width_of(const char* text) {
#if defined(__SSE2__)
    return plain_width(text);
#else
    const std::size_t length = strlen(text);
    return printable_ascii(text, length) ? static_cast<int>(length) : mixed_width(text, length);
#endif
}

// The widest texts of FIELDS pointers side by side (a null one counts 0) in the records from
// record up to end, stride bytes apart. Kept apart from the cache work after it, so that the loop
// has its registers.
template <std::size_t FIELDS>
[[gnu::noinline]] std::array<int, FIELDS> widest_of(const unsigned char* record,
                                                    const unsigned char* end, std::size_t stride) {
    std::array<int, FIELDS> widest{};
    for (; record != end; record += stride) {
        const auto* texts = reinterpret_cast<const char* const*>(record);
        // Unrolled, the fields keep their widest in registers: a loop costs about twelve
        // instructions a record more in a long list.
#pragma GCC unroll 4
        for (std::size_t f = 0; f < FIELDS; ++f)
            if (texts[f] != nullptr) widest[f] = std::max(widest[f], width_of(texts[f]));
    }
    return widest;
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
    const int width = width_of(text);
    kst_drop_string_cache(text);
    return width;
}

namespace {

// The widest texts of the records' fields, then those texts' entries dropped when purging is on.
template <std::size_t FIELDS>
std::array<int, FIELDS> widest_texts(const char* const* first, std::size_t stride, int count) {
    const auto* start = reinterpret_cast<const unsigned char*>(first);
    const auto* end = start + stride * static_cast<std::size_t>(std::max(count, 0));
    const std::array<int, FIELDS> widest = widest_of<FIELDS>(start, end, stride);
    for (const auto* record = start; record != end && kestro_state.purge_text_cache;
         record += stride)
        for (std::size_t f = 0; f < FIELDS; ++f)
            kst_drop_string_cache(reinterpret_cast<const char* const*>(record)[f]);
    return widest;
}

} // namespace

int kst_widest_text(const char* const* first_text, std::size_t stride, int count) {
    return widest_texts<1>(first_text, stride, count)[0];
}

void kst_widest_text_pair(const char* const* first, std::size_t stride, int count, int widest[2]) {
    const std::array<int, 2> both = widest_texts<2>(first, stride, count);
    widest[0] = both[0];
    widest[1] = both[1];
}

void kst_drop_string_cache(const char* text) {
    if (!kestro_state.purge_text_cache || text == nullptr) return;
    for (string_cache& entry : cache)
        if (entry.address == text) release(entry);
}

void kst_clear_string_caches() {
    for (string_cache& entry : cache)
        release(entry);
}

int kst_string_cache_count() {
    return static_cast<int>(std::count_if(
        cache.begin(), cache.end(), [](const string_cache& e) { return e.address != nullptr; }));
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
