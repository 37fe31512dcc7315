// Characters as the locale has them. In a locale whose character set is UTF-8, a valid
// multi-byte sequence is one character, as wide as wcwidth says (double-width characters two
// columns, combining marks none); every other byte is a character of its own, drawn in its
// printable form (M-C, ^A) as in any other locale. Outside UTF-8 every byte is a character, so
// the program measures, draws and edits exactly as it always did.
#pragma once

#include <curses.h>

// Reads the locale's character set; called after every setlocale.
void kst_note_locale();
// Whether texts are read as UTF-8.
bool kst_utf8_text();
// Bytes of the character that starts at text: 0 at the terminator, else 1 to 4.
int kst_char_length(const char* text);
// Columns of the character that starts at text, other than a tab (whose width depends on where
// it stands); a character of several bytes has 0 to 2.
int kst_char_width(const char* text);
// The character that starts at text as a key code: its code point for a multi-byte character,
// else the byte.
int kst_char_code(const char* text);
// The bytes of a typed character (a key code below KEY_MIN or a code point), in out[0..3];
// returns their number, 0 when it has no encoding here.
int kst_encode_char(int code, char* out);
// A character's key code in the form hot keys compare: upper case where the locale defines it.
int kst_fold_char(int code);
// Byte offset of the character before the one at offset (0 stays 0).
int kst_prev_char(const char* text, int offset);
// Draws the length bytes at text (one character, as kst_char_length found it) in the width that
// kst_char_width gave; false when curses could not write it.
bool kst_put_char(WINDOW* win, const char* text, int length, chtype attr);
