// Finding the lines of a file that may hold a text, for the text viewer's search. The file is
// read in blocks far larger than paging reads, and scanned for the text's rarest byte, so that
// the lines between go by at the speed of memchr; only the lines it names need the viewer's own
// test of the line as shown.
#pragma once

#include <string_view>
#include <sys/types.h>
#include <vector>

// Up to `length` bytes from the file position, or from `at` without moving it; short reads are
// continued, so that a read is only short at the end of the file. A failed read ends the program
// with "Error reading file".
long kst_read_fully(int fd, char* into, long length, off_t at = -1);

class kst_line_finder {
  public:
    // A search reads the whole file, and each read costs a call.
    static constexpr long DEFAULT_CHUNK = 128 * 1024;

    // The file's first `size` bytes are searched; a line holds at most `longest` characters, so
    // that a longer pattern, like one holding a newline, is in no line.
    kst_line_finder(int fd, off_t size, std::string_view pattern, long longest,
                    long chunk = DEFAULT_CHUNK);

    // The start of the first line from `from` (a line's start) whose bytes hold the pattern, or
    // -1 when no line does.
    off_t next_line_from(off_t from);
    // The end of the last line before `limit` (a line's start) whose bytes hold the pattern, that
    // is the start of the line after it, or -1 when no line does.
    off_t last_line_end_before(off_t limit);

  private:
    const char* first_in(const char* begin, const char* end) const;
    const char* last_in(const char* begin, const char* end) const;
    bool load(off_t start, off_t end);

    int fd_;
    off_t size_;
    std::string_view pattern_;
    bool possible_;
    size_t rare_at_ = 0; // the pattern's rarest byte, looked for first
    long chunk_size_;
    std::vector<char> chunk_;
    off_t chunk_start_ = 0;
    long chunk_length_ = 0;
    bool chunk_ends_file_ = false;
};
