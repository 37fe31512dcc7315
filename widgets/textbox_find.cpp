#include "widgets/textbox_find.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>

#include "cli/kestro.h"

namespace {

// How common a byte is in ordinary text, roughly: small letters by their frequency in English,
// capitals below them, blanks above all.
int commonness(unsigned char c) {
    static constexpr std::string_view by_frequency = "etaoinshrdlcumwfgypbvkjxqz";
    if (c == ' ') return 100;
    if (c >= 'a' && c <= 'z')
        return 90 - 3 * static_cast<int>(by_frequency.find(static_cast<char>(c)));
    if (c >= 'A' && c <= 'Z')
        return 30 - static_cast<int>(by_frequency.find(static_cast<char>(c - 'A' + 'a')));
    if (c >= '0' && c <= '9') return 40;
    if (c == '\t' || ispunct(c) != 0) return 35;
    return 20; // control bytes and the bytes of other scripts
}

} // namespace

long kst_read_fully(int fd, char* into, long length, off_t at) {
    long total = 0;
    while (total < length) {
        const auto want = static_cast<size_t>(length - total);
        const ssize_t got =
            at < 0 ? read(fd, into + total, want) : pread(fd, into + total, want, at + total);
        if (got < 0) {
            if (errno == EINTR) continue;
            kst_fatal_error("Error reading file");
        }
        if (got == 0) break;
        total += got;
    }
    return total;
}

kst_line_finder::kst_line_finder(int fd, off_t size, std::string_view pattern, long longest,
                                 long chunk)
    : fd_(fd), size_(size), pattern_(pattern),
      possible_(!pattern.empty() && pattern.size() <= static_cast<size_t>(longest) &&
                pattern.find('\n') == std::string_view::npos),
      // A chunk longer than the pattern lets every step move on, either way.
      chunk_size_(std::max(chunk, static_cast<long>(pattern.size()) + 1)) {
    if (!possible_) return;
    for (size_t i = 1; i < pattern_.size(); ++i)
        if (commonness(static_cast<unsigned char>(pattern_[i])) <
            commonness(static_cast<unsigned char>(pattern_[rare_at_])))
            rare_at_ = i;
    try {
        chunk_.resize(static_cast<size_t>(chunk_size_));
    } catch (const std::bad_alloc&) {
        kst_fatal_error("cannot allocate memory in xalloc");
    }
}

// Reads the file from `start` up to `end`, at most one chunk of it.
bool kst_line_finder::load(off_t start, off_t end) {
    const long want = static_cast<long>(std::min<off_t>(end - start, chunk_size_));
    chunk_start_ = start;
    chunk_length_ = want > 0 ? kst_read_fully(fd_, chunk_.data(), want, start) : 0;
    // Short of what the size promised: the file has shrunk since.
    chunk_ends_file_ = start + chunk_length_ >= size_ || chunk_length_ < want;
    return chunk_length_ > 0;
}

const char* kst_line_finder::first_in(const char* begin, const char* end) const {
    const size_t m = pattern_.size();
    if (static_cast<size_t>(end - begin) < m) return nullptr;
    const char rare = pattern_[rare_at_];
    const char* const stop = end - m + rare_at_ + 1; // past the last place the rare byte can be
    long misses = 0;
    for (const char* p = begin + rare_at_; p < stop;) {
        const auto* hit = static_cast<const char*>(memchr(p, rare, static_cast<size_t>(stop - p)));
        if (hit == nullptr) return nullptr;
        const char* start = hit - rare_at_;
        if (memcmp(start, pattern_.data(), m) == 0) return start;
        // The byte is not rare in this text: the general search does better from here.
        if (++misses > 16 + (hit - begin) / 32)
            return static_cast<const char*>(
                memmem(start + 1, static_cast<size_t>(end - start - 1), pattern_.data(), m));
        p = hit + 1;
    }
    return nullptr;
}

const char* kst_line_finder::last_in(const char* begin, const char* end) const {
    const size_t m = pattern_.size();
    if (static_cast<size_t>(end - begin) < m) return nullptr;
    const char rare = pattern_[rare_at_];
    const char* const low = begin + rare_at_;
    for (const char* high = end - m + rare_at_ + 1; high > low;) {
        const auto* hit =
            static_cast<const char*>(memrchr(low, rare, static_cast<size_t>(high - low)));
        if (hit == nullptr) return nullptr;
        if (memcmp(hit - rare_at_, pattern_.data(), m) == 0) return hit - rare_at_;
        high = hit;
    }
    return nullptr;
}

off_t kst_line_finder::next_line_from(off_t from) {
    if (!possible_) return -1;
    // After a line that failed the viewer's test, the next lines are mostly in the chunk already.
    long at = 0;
    if (from >= chunk_start_ && from < chunk_start_ + chunk_length_)
        at = static_cast<long>(from - chunk_start_);
    else if (!load(from, size_))
        return -1;
    off_t line = from; // the start of the line holding chunk_[at]
    for (;;) {
        const char* begin = chunk_.data();
        if (const char* hit = first_in(begin + at, begin + chunk_length_)) {
            const void* newline = memrchr(begin + at, '\n', static_cast<size_t>(hit - begin - at));
            if (newline == nullptr) return line;
            return chunk_start_ + (static_cast<const char*>(newline) - begin) + 1;
        }
        if (chunk_ends_file_) return -1;
        // The last bytes may begin a match that the next chunk completes.
        const long next = std::max(at, chunk_length_ - static_cast<long>(pattern_.size()) + 1);
        if (const void* newline = memrchr(begin + at, '\n', static_cast<size_t>(next - at)))
            line = chunk_start_ + (static_cast<const char*>(newline) - begin) + 1;
        if (!load(chunk_start_ + next, size_)) return -1;
        at = 0;
    }
}

off_t kst_line_finder::last_line_end_before(off_t limit) {
    if (!possible_) return -1;
    // A match may end in the first bytes of a chunk and begin in the chunk before; the overlap
    // is one byte at least, so that the line holding the byte before a chunk is known.
    const long keep = std::max<long>(static_cast<long>(pattern_.size()) - 1, 1);
    off_t line_end = limit; // the end of the line holding the byte before `end`
    for (off_t end = std::min(limit, size_); end > 0;) {
        const off_t start = std::max<off_t>(end - chunk_size_, 0);
        if (!load(start, end) || chunk_length_ < end - start) return -1;
        const char* begin = chunk_.data();
        const char* const stop = begin + chunk_length_;
        if (const char* hit = last_in(begin, stop)) {
            const void* newline = memchr(hit, '\n', static_cast<size_t>(stop - hit));
            if (newline == nullptr) return line_end;
            return start + (static_cast<const char*>(newline) - begin) + 1;
        }
        if (start == 0) return -1;
        end = start + keep;
        if (const void* newline =
                memchr(begin + keep - 1, '\n', static_cast<size_t>(stop - begin - keep + 1)))
            line_end = start + (static_cast<const char*>(newline) - begin) + 1;
    }
    return -1;
}
