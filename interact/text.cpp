// Characters as the locale has them: the one place that knows how many bytes a character takes,
// how many columns it covers and how curses is given it.
#include "interact/text.h"

#include <cctype>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <langinfo.h>

#include "interact/keys.h"

namespace {

bool utf8 = false;

// The length of the valid UTF-8 sequence of two or more bytes at p, with its code point; 0 for
// anything else (a plain byte, a stray or overlong form, a surrogate, a cut-off sequence).
int decode(const unsigned char* p, wchar_t* code) {
    const unsigned lead = p[0];
    int length = 0;
    unsigned value = 0;
    unsigned least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned byte = p[i]; // the terminator fails this test too
        if ((byte & 0xC0) != 0x80) return 0;
        value = value << 6 | (byte & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *code = static_cast<wchar_t>(value);
    return length;
}

// A sequence is one character only when the locale can show it; C1 controls and unassigned
// code points stay bytes, each drawn in its printable form.
int multibyte(const char* text, wchar_t* code, int* width) {
    if (!utf8) return 0;
    const int length = decode(reinterpret_cast<const unsigned char*>(text), code);
    if (length == 0) return 0;
    const int columns = wcwidth(*code);
    if (columns < 0) return 0;
    if (width != nullptr) *width = columns;
    return length;
}

} // namespace

void kst_note_locale() {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset != nullptr && strcmp(codeset, "UTF-8") == 0;
}

bool kst_utf8_text() {
    return utf8;
}

int kst_char_length(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    wchar_t code = 0;
    const int length = multibyte(text, &code, nullptr);
    return length > 0 ? length : 1;
}

int kst_char_width(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    wchar_t code = 0;
    int width = 0;
    if (multibyte(text, &code, &width) > 0) return width;
    return kst_byte_columns(static_cast<unsigned char>(*text));
}

int kst_char_code(const char* text) {
    if (text == nullptr) return 0;
    wchar_t code = 0;
    if (multibyte(text, &code, nullptr) > 0) return static_cast<int>(code);
    return static_cast<unsigned char>(*text);
}

int kst_encode_char(int code, char* out) {
    if (code < 0) return 0;
    if (!utf8 || code < 0x80) {
        if (code > 0xFF) return 0;
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    const auto value = static_cast<unsigned>(code);
    if (value < 0x800) {
        out[0] = static_cast<char>(0xC0 | value >> 6);
        out[1] = static_cast<char>(0x80 | (value & 0x3F));
        return 2;
    }
    if (value < 0x10000) {
        out[0] = static_cast<char>(0xE0 | value >> 12);
        out[1] = static_cast<char>(0x80 | (value >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (value & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | value >> 18);
    out[1] = static_cast<char>(0x80 | (value >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (value >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (value & 0x3F));
    return 4;
}

int kst_fold_char(int code) {
    if (code < 0) return code;
    if (code <= 0xFF && (!utf8 || code < 0x80)) return toupper(code);
    return static_cast<int>(towupper(static_cast<wint_t>(code)));
}

int kst_prev_char(const char* text, int offset) {
    if (offset <= 0) return 0;
    // A character is at most four bytes: look for the start whose character ends at offset.
    for (int back = 2; utf8 && back <= 4 && back <= offset; ++back)
        if (kst_char_length(text + offset - back) == back) return offset - back;
    return offset - 1;
}

bool kst_put_char(WINDOW* win, const char* text, int length, chtype attr) {
    if (length > 1) {
        wchar_t wide[2] = {static_cast<wchar_t>(kst_char_code(text)), L'\0'};
        cchar_t cell;
        if (setcchar(&cell, wide, attr & A_ATTRIBUTES & ~A_COLOR,
                     static_cast<short>(PAIR_NUMBER(attr)), nullptr) == ERR)
            return false;
        return wadd_wch(win, &cell) != ERR;
    }
    const auto ch = static_cast<unsigned char>(*text);
    // Control and unprintable bytes are drawn in their printable form, as wide as they were
    // measured; handed to curses as they are, a carriage return or backspace would move the
    // cursor instead.
    if (ch == '\t' || isprint(ch)) return waddch(win, ch | attr) != ERR;
    const char* shown = unctrl(ch);
    if (shown == nullptr || *shown == '\0') return waddch(win, '?' | attr) != ERR;
    for (const char* p = shown; *p != '\0'; ++p)
        if (waddch(win, static_cast<unsigned char>(*p) | attr) == ERR) return false;
    return true;
}
