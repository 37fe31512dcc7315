// Column alignment of list item texts: with --column-separator each item text is a row of cells,
// and every row is rewritten so that its cells start where the cells of the same column start in
// every other row. Widths are counted in bytes, the unit in which the rows are cut.
#include "interact/keys.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "cli/kestro.h"

namespace {

[[noreturn]] void no_memory() {
    kst_fatal_error("cannot allocate memory in kst_align_columns");
}

const char* separator() {
    const char* text = kestro_vars.column_separator;
    return text != nullptr && *text != '\0' ? text : nullptr;
}

// The rows are fields of caller records, so step through them as bytes.
const char*& row_at(const char** first_text, std::size_t stride, int index) {
    auto* base = reinterpret_cast<unsigned char*>(first_text);
    return *reinterpret_cast<const char**>(base + stride * static_cast<std::size_t>(index));
}

const char* row_text(const char** first_text, std::size_t stride, int index) {
    const char* text = row_at(first_text, stride, index);
    return text != nullptr ? text : "";
}

// Cuts a row at each occurrence of the separator; returns the number of cells. A row of n bytes
// has at most n + 1 cells, which is what the scratch arrays hold.
std::size_t split_row(const char* row, const char* sep, std::size_t sep_length,
                      std::vector<std::size_t>& starts, std::vector<std::size_t>& lengths) {
    std::size_t cells = 0;
    const char* cell = row;
    for (;;) {
        const char* next = strstr(cell, sep);
        starts[cells] = static_cast<std::size_t>(cell - row);
        if (next == nullptr) {
            lengths[cells++] = strlen(cell);
            return cells;
        }
        lengths[cells++] = static_cast<std::size_t>(next - cell);
        cell = next + sep_length;
    }
}

// Columns a cell takes: its bytes, except that in UTF-8 a character of several bytes takes the
// columns it is drawn in.
std::size_t cell_width(const char* cell, std::size_t length) {
    if (!kst_utf8_text()) return length;
    std::size_t width = 0;
    for (std::size_t i = 0; i < length;) {
        const auto bytes = std::min<std::size_t>(kst_char_length(cell + i), length - i);
        width += bytes > 1 ? static_cast<std::size_t>(kst_char_width(cell + i)) : 1;
        i += bytes;
    }
    return width;
}

void free_rows(const char** first_text, std::size_t stride, int count) {
    for (int i = 0; i < count; ++i) {
        const char*& text = row_at(first_text, stride, i);
        free(const_cast<char*>(text));
        text = nullptr;
    }
}

void align_rows(const char* sep, const char** first_text, std::size_t stride, int count) {
    std::size_t sep_length = strlen(sep);
    std::size_t longest = 0;
    for (int i = 0; i < count; ++i) {
        std::size_t length = strlen(row_text(first_text, stride, i));
        if (length > longest) longest = length;
    }

    std::vector<std::size_t> starts;
    std::vector<std::size_t> lengths;
    std::vector<std::size_t> widths;
    try {
        starts.resize(longest + 1);
        lengths.resize(longest + 1);
        widths.assign(longest + 1, 0);
    } catch (const std::bad_alloc&) {
        no_memory();
    }

    std::size_t columns = 1;
    for (int i = 0; i < count; ++i) {
        std::size_t cells =
            split_row(row_text(first_text, stride, i), sep, sep_length, starts, lengths);
        const char* row = row_text(first_text, stride, i);
        for (std::size_t c = 0; c < cells; ++c)
            widths[c] = std::max(widths[c], cell_width(row + starts[c], lengths[c]));
        if (cells > columns) columns = cells;
    }

    // Every column is bounded by the longest row and there are at most longest + 1 of them, so
    // the sum cannot overflow for any row that fits in memory.
    std::size_t aligned_length = columns - 1;
    for (std::size_t c = 0; c < columns; ++c)
        aligned_length += widths[c];

    for (int i = 0; i < count; ++i) {
        const char* row = row_text(first_text, stride, i);
        std::size_t cells = split_row(row, sep, sep_length, starts, lengths);
        // Characters of several bytes make the row longer in bytes than in columns.
        std::size_t extra = 0;
        for (std::size_t c = 0; c < cells; ++c)
            extra += lengths[c] - cell_width(row + starts[c], lengths[c]);
        const std::size_t row_length = aligned_length + extra;
        auto* aligned = static_cast<char*>(malloc(row_length + 1));
        if (aligned == nullptr) no_memory();
        memset(aligned, ' ', row_length);
        std::size_t position = 0;
        for (std::size_t c = 0; c < cells; ++c) {
            memcpy(aligned + position, row + starts[c], lengths[c]);
            position += widths[c] + 1 + lengths[c] - cell_width(row + starts[c], lengths[c]);
        }
        aligned[row_length] = '\0';
        row_at(first_text, stride, i) = aligned;
    }
}

} // namespace

void kst_align_columns(const char** first_text, std::size_t stride, int count) {
    const char* sep = separator();
    if (sep == nullptr || first_text == nullptr || count <= 0) return;
    align_rows(sep, first_text, stride, count);
}

void kst_free_aligned_columns(const char** first_text, std::size_t stride, int count) {
    if (separator() == nullptr || first_text == nullptr || count <= 0) return;
    free_rows(first_text, stride, count);
}

kst_aligned_columns::kst_aligned_columns(const char** first_text, std::size_t stride, int count)
    : first_text_(first_text), stride_(stride), count_(count),
      aligned_(separator() != nullptr && first_text != nullptr && count > 0) {
    if (aligned_) align_rows(kestro_vars.column_separator, first_text_, stride_, count_);
}

kst_aligned_columns::~kst_aligned_columns() {
    if (aligned_) free_rows(first_text_, stride_, count_);
}
