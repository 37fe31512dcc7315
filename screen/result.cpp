// The result buffer widgets leave their answer in, and the quoting and separators that make a
// result easy to take apart in a shell script. The buffer starts as the entry point's fixed array
// and moves to the heap when a text outgrows it; the entry point free()s a heap buffer, so it is
// managed with malloc/realloc/free.
#include "screen/screen.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "cli/kestro.h"
#include "interact/keys.h"

namespace {

// The entry point's array holds 2048 characters and the terminator.
constexpr size_t ARRAY_TEXT = 2048;

// Characters a shell would act on inside double quotes or in a bare word.
const char double_quote_escapes[] = "\n\\[]{}?*;`~#$^&()|<>";
const char single_quote_escapes[] = "\n\\";

bool on_heap() {
    return kestro_vars.result_size != 0;
}

// result_size is an int; a text that large could not be recorded.
void check_size(size_t size, const char* operation) {
    if (size > static_cast<size_t>(INT_MAX))
        kst_fatal_error("cannot allocate memory in %s", operation);
}

bool needs_quotes(const char* text, char quote) {
    if (*text == '\0') return true;
    for (const char* p = text; *p != '\0'; ++p)
        if (*p == quote || *p == '\t' || *p == ' ' || strchr(double_quote_escapes, *p) != nullptr)
            return true;
    return false;
}

} // namespace

char* kst_set_result(const char* text) {
    if (text == nullptr) text = "";
    size_t needed = strlen(text) + 1;
    if (!on_heap() && kestro_vars.input_result != nullptr && needed <= ARRAY_TEXT) {
        memmove(kestro_vars.input_result, text, needed);
        return kestro_vars.input_result;
    }
    size_t size = needed > ARRAY_TEXT ? needed : ARRAY_TEXT;
    check_size(size, "kst_set_result");
    // The new buffer is filled before the old one goes, so a text taken from the current
    // result is still readable while it is copied.
    char* buffer = static_cast<char*>(malloc(size));
    if (buffer == nullptr) kst_fatal_error("cannot allocate memory in kst_set_result");
    memcpy(buffer, text, needed);
    if (on_heap()) free(kestro_vars.input_result);
    kestro_vars.input_result = buffer;
    kestro_vars.result_size = static_cast<int>(size);
    return buffer;
}

char* kst_add_result(const char* text) {
    if (text == nullptr) text = "";
    size_t length = strlen(text);
    char* buffer = kestro_vars.input_result;
    if (buffer == nullptr) {
        size_t size = 2 * (length + 1);
        check_size(size, "kst_add_result malloc");
        buffer = static_cast<char*>(malloc(size));
        if (buffer == nullptr) kst_fatal_error("cannot allocate memory in kst_add_result malloc");
        memcpy(buffer, text, length + 1);
        kestro_vars.input_result = buffer;
        kestro_vars.result_size = static_cast<int>(size);
        return buffer;
    }
    size_t current = strlen(buffer);
    size_t need = current + length + 1;
    if (!on_heap()) {
        if (need <= ARRAY_TEXT - 1) {
            memmove(buffer + current, text, length + 1);
            return buffer;
        }
        size_t size = 2 * need;
        check_size(size, "kst_add_result malloc");
        char* heap = static_cast<char*>(malloc(size));
        if (heap == nullptr) kst_fatal_error("cannot allocate memory in kst_add_result malloc");
        memcpy(heap, buffer, current + 1);
        memcpy(heap + current, text, length + 1); // the array is left as it was
        kestro_vars.input_result = heap;
        kestro_vars.result_size = static_cast<int>(size);
        return heap;
    }
    if (need >= static_cast<size_t>(kestro_vars.result_size)) {
        size_t size = 2 * need;
        check_size(size, "kst_add_result realloc");
        // Appending a piece of the result itself must survive the buffer moving.
        bool inside = text >= buffer && text <= buffer + current;
        size_t offset = inside ? static_cast<size_t>(text - buffer) : 0;
        char* grown = static_cast<char*>(realloc(buffer, size));
        if (grown == nullptr) kst_fatal_error("cannot allocate memory in kst_add_result realloc");
        if (inside) text = grown + offset;
        buffer = grown;
        kestro_vars.input_result = buffer;
        kestro_vars.result_size = static_cast<int>(size);
    }
    memmove(buffer + current, text, length + 1);
    return buffer;
}

char* kst_add_quoted_text(const char* text) {
    if (text == nullptr) text = "";
    const bool single = kestro_vars.single_quoted;
    const char quote = single ? '\'' : '"';
    if (!needs_quotes(text, quote)) return kst_add_result(text);
    const char* escapes = single ? single_quote_escapes : double_quote_escapes;
    std::string quoted;
    try {
        quoted += quote;
        for (const char* p = text; *p != '\0'; ++p) {
            if (*p == quote || strchr(escapes, *p) != nullptr) quoted += '\\';
            quoted += *p;
        }
        quoted += quote;
    } catch (const std::bad_alloc&) {
        kst_fatal_error("cannot allocate memory in kst_add_quoted_text");
    }
    return kst_add_result(quoted.c_str());
}

char* kst_add_result_item(const char* text) {
    return kestro_vars.quoted ? kst_add_quoted_text(text) : kst_add_result(text);
}

bool kst_result_started() {
    return kestro_vars.output_separator != nullptr ||
           (kestro_vars.input_result != nullptr && kestro_vars.input_result[0] != '\0');
}

void kst_add_item_separator() {
    if (kestro_vars.output_separator != nullptr)
        kst_add_result(kestro_vars.output_separator);
    else
        kst_add_result(kestro_vars.separate_output ? "\n" : " ");
}

void kst_note_output() {
    ++kestro_state.output_count;
}

char* kst_room_for_one_more_character() {
    const size_t capacity =
        on_heap() ? static_cast<size_t>(kestro_vars.result_size) : ARRAY_TEXT + 1;
    const size_t length = strlen(kestro_vars.input_result);
    // A character typed in a UTF-8 locale takes up to four bytes.
    if (length + 5 <= capacity) return kestro_vars.input_result;
    // Appending doubles the buffer; the padding is cut off again.
    kst_add_result("    ");
    kestro_vars.input_result[length] = '\0';
    return kestro_vars.input_result;
}
