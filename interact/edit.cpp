// Text measuring: how many display columns each character of a text takes. Every width the
// program computes comes from here, so that labels, prompts and fields agree on one rule: a
// printable byte is one column, a control byte is as wide as its printable form (^A), and a tab
// advances to the next multiple of 8.
#include "interact/keys.h"

#include <cctype>
#include <cstring>
#include <map>
#include <vector>

#include "cli/kestro.h"

namespace {

constexpr int TAB_STOP = 8;

// Measurements are kept per text address: the array handed out by kst_char_columns must outlive
// the call, and the same address is measured again and again while a box is drawn. The full
// cache with its reuse rules comes with line editing; this one simply recomputes on every call.
std::map<const char*, std::vector<int>> column_arrays;

} // namespace

int kst_byte_columns(unsigned char ch) {
    if (isprint(ch)) return 1;
    const char* shown = unctrl(ch);
    return shown != nullptr && *shown != '\0' ? static_cast<int>(strlen(shown)) : 1;
}

const int* kst_char_columns(const char* text) {
    if (text == nullptr) text = "";
    size_t length = strlen(text);
    std::vector<int>& columns = column_arrays[text];
    columns.assign(length + 2, 0);
    for (size_t i = 0; i < length; ++i) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        columns[i + 1] =
            ch == '\t' ? (columns[i] / TAB_STOP + 1) * TAB_STOP : columns[i] + kst_byte_columns(ch);
    }
    columns[length + 1] = -1;
    return columns.data();
}

int kst_text_columns(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    int width = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        unsigned char ch = static_cast<unsigned char>(*p);
        width = ch == '\t' ? (width / TAB_STOP + 1) * TAB_STOP : width + kst_byte_columns(ch);
    }
    kst_drop_string_cache(text);
    return width;
}

void kst_drop_string_cache(const char* text) {
    if (kestro_state.purge_text_cache && text != nullptr) column_arrays.erase(text);
}
