// Everything that happens to the words of the command line before any option is interpreted:
// the tokenizer shared by argument files and KESTROOPTS, the splicing of --file contents, the
// -- and --args markers, and the list of entries that are options.
#include "cli/kestro.h"

#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "screen/screen.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Expansions allowed beyond the argument count at start; this is what stops a file naming itself.
constexpr int EXTRA_FILE_EXPANSIONS = 20;
// The first read of a pipe or a device, whose size is not known in advance.
constexpr size_t FILE_BLOCK = 65536;

// The only characters an option word may hold.
const char option_charset[] = "0123456789-abcdefghijklmnopqrstuvwxyz";

// KESTROOPTS, split once and kept for the whole run: settings records point into it.
char* env_text;
char** env_tokens;
int env_count;
bool env_read;

// The argument array once an argument file made it grow, the argument-file texts the entries
// point into, and the option list. All live until the process ends.
std::vector<char*> owned_argv;
std::vector<std::unique_ptr<char[]>> file_texts;
std::vector<char*> option_list;
bool option_list_ready;
std::vector<int> option_word_places;

bool looks_like_option(const char* token) {
    return token[0] == '-' && token[1] == '-' && isalpha(static_cast<unsigned char>(token[2]));
}

// Whether a word of KESTROOPTS or of the command line is recorded as an option. A word holding
// characters that option names never use ends the run here rather than silently stopping an
// option pass later; text that merely starts like an option is protected with "--".
bool is_spelled_option(const char* token) {
    if (!looks_like_option(token)) return false;
    if (strspn(token, option_charset) != strlen(token))
        kst_fatal_error("Invalid option \"%s\"", token);
    return true;
}

// What ends a run of ordinary characters: outside quotes white space, a quote, a backslash and
// the end of the text; inside quotes only the last three. Outside quotes every byte up to the
// quote is taken to end a run, so that the wide search below needs one comparison for them all;
// those of them that are ordinary (the other control characters and '!') are then taken one at
// a time.
enum char_kind : unsigned char {
    ordinary = 0,
    stops_inside_quotes = 1,
    stops_outside_quotes = 2,
    separates = 4, // white space, outside quotes
};

constexpr std::array<unsigned char, 256> char_kind_table() {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c <= '"'; ++c)
        table[c] = stops_outside_quotes;
    for (unsigned char c : {'\0', '"', '\\'})
        table[c] = stops_outside_quotes | stops_inside_quotes;
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        table[c] |= separates;
    return table;
}
constexpr std::array<unsigned char, 256> char_kinds = char_kind_table();

bool is_separator(char c) {
    return (char_kinds[static_cast<unsigned char>(c)] & separates) != 0;
}

bool stops_run(char c, bool quoted) {
    const unsigned char kind = quoted ? stops_inside_quotes : stops_outside_quotes;
    return (char_kinds[static_cast<unsigned char>(c)] & kind) != 0;
}

// The first character at or after p that stops a run; the text's NUL always does. Sixteen bytes
// are examined at a time while they lie inside the text, that is while p is before blocks_end.
template <bool quoted> char* find_stop(char* p, const char* blocks_end) {
#if defined(__SSE2__)
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; p < blocks_end; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i stop = _mm_cmpeq_epi8(bytes, backslash);
        if (quoted) {
            stop = _mm_or_si128(stop, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
            stop = _mm_or_si128(stop, _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
        } else {
            // Every byte up to the quote, white space and the NUL among them.
            const __m128i quote = _mm_set1_epi8('"');
            stop = _mm_or_si128(stop, _mm_cmpeq_epi8(_mm_min_epu8(bytes, quote), bytes));
        }
        const int mask = _mm_movemask_epi8(stop);
        if (mask != 0) return p + std::countr_zero(static_cast<unsigned>(mask));
    }
#endif
    while (!stops_run(*p, quoted))
        ++p;
    return p;
}

// The token array under construction; it is handed to the caller, who frees it with free().
struct token_array {
    char** first = nullptr;
    char** next = nullptr;  // where the next token goes
    char** limit = nullptr; // the last slot, kept for the terminator

    token_array() = default;
    token_array(const token_array&) = delete;
    token_array& operator=(const token_array&) = delete;
    ~token_array() { free(first); }

    size_t count() const { return static_cast<size_t>(next - first); }
    void add(char* token) {
        if (next == limit) grow();
        *next++ = token;
    }
    void grow() {
        const size_t used = count();
        const size_t wanted = used < 8 ? 16 : (used + 1) * 2;
        void* bigger =
            wanted <= SIZE_MAX / sizeof(char*) ? realloc(first, wanted * sizeof(char*)) : nullptr;
        if (bigger == nullptr) kst_fatal_error("cannot allocate memory in string_to_argv");
        first = static_cast<char**>(bigger);
        next = first + used;
        limit = first + wanted - 1;
    }
    // The NULL-terminated array, or nothing when no token was found.
    char** release() {
        if (first == next) return nullptr;
        *next = nullptr;
        next = limit = nullptr;
        return std::exchange(first, nullptr);
    }
};

// Where the scan of a token stands: the next character to read and the next place to write.
struct token_cursor {
    char* src;
    char* dst;
};

// Moves the run of ordinary characters at src down to dst when something before it was dropped.
template <bool quoted> token_cursor take_run(token_cursor at, const char* blocks_end) {
    char* stop = find_stop<quoted>(at.src + 1, blocks_end);
    if (at.dst == at.src) return {stop, stop};
    memmove(at.dst, at.src, static_cast<size_t>(stop - at.src));
    return {stop, at.dst + (stop - at.src)};
}

// Takes the backslash at src and what it escapes; a src of nullptr tells that it ended the text.
token_cursor take_backslash(token_cursor at) {
    const char next = at.src[1];
    if (next == '\0') return {nullptr, at.dst};    // a lone trailing backslash is dropped
    if (next == '\n') return {at.src + 2, at.dst}; // line continuation
    if (next == '\\' || next == '"') {
        *at.dst = next;
        return {at.src + 2, at.dst + 1};
    }
    *at.dst = '\\'; // any other backslash is an ordinary character
    return {at.src + 1, at.dst + 1};
}

// The rest of a token, rewritten in place from src (the written text never overtakes the scan):
// returns where the scan goes on.
char* scan_token(char* src, const char* blocks_end, bool quoted) {
    token_cursor at{src, src};
    for (;;) {
        while (quoted) {
            if (!stops_run(*at.src, true)) at = take_run<true>(at, blocks_end);
            const char c = *at.src;
            if (c == '"') {
                ++at.src;
                quoted = false;
            } else if (c == '\0') {
                *at.dst = '\0';
                return at.src;
            } else if (token_cursor next = take_backslash(at); next.src != nullptr) {
                at = next;
            } else {
                *next.dst = '\0';
                return at.src + 1;
            }
        }
        if (!stops_run(*at.src, false)) at = take_run<false>(at, blocks_end);
        const char c = *at.src;
        if (is_separator(c)) {
            *at.dst = '\0';
            return at.src + 1;
        }
        if (c == '"') {
            ++at.src;
            quoted = true;
        } else if (c == '\0') {
            *at.dst = '\0';
            return at.src;
        } else if (c != '\\') { // a control character other than white space, or '!'
            *at.dst++ = c;
            ++at.src;
        } else if (token_cursor next = take_backslash(at); next.src != nullptr) {
            at = next;
        } else {
            *next.dst = '\0';
            return at.src + 1;
        }
    }
}

// Splits the text in one pass. A token starts at its first character that is kept, so that one
// opening with a quote or an escaped character is left where it is and needs no moving.
void scan_tokens(char* text, size_t length, token_array* out) {
    const char* const blocks_end = length >= 16 ? text + length - 15 : text;
    char* src = text;
    for (;;) {
        while (is_separator(*src))
            ++src;
        char* start = src;
        bool quoted = false;
        if (stops_run(*src, false)) {
            if (src[0] == '"') {
                quoted = true;
                start = ++src;
            } else if (src[0] == '\\' && (src[1] == '\\' || src[1] == '"')) {
                start = src + 1; // the escaped character stays where it is
                src += 2;
            } else if (src[0] == '\\' && src[1] == '\n') { // line continuation
                src += 2;
                continue;
            } else if (src[0] == '\0' || (src[0] == '\\' && src[1] == '\0')) {
                return; // a lone trailing backslash is dropped
            }
        }
        out->add(start);
        src = scan_token(src, blocks_end, quoted);
    }
}

void trace_given(const char* text) {
    kst_trace_printf("# kst_string_to_argv:\n");
    kst_trace_printf("# given:\n");
    const char* mark = "";
    for (const char* line = text; *line != '\0'; mark = "+") {
        const char* end = strchr(line, '\n');
        if (end == nullptr) {
            kst_trace_printf("#%s\t%.*s\n", mark, static_cast<int>(strlen(line)), line);
            break;
        }
        kst_trace_printf("#%s\t%.*s\\n\n", mark, static_cast<int>(end - line), line);
        line = end + 1;
    }
}

// The tokenizer on a text whose length is known (an argument file's, read whole); the text ends
// at its first NUL all the same.
char** string_to_argv(char* text, size_t length) {
    const bool tracing = kestro_state.trace_output != nullptr;
    if (tracing) trace_given(text);
    token_array tokens;
    scan_tokens(text, length, &tokens);
    kst_trace_printf("# result:\n");
    // A long argument file is not walked again while no trace is open.
    if (tracing)
        for (size_t k = 0; k < tokens.count(); ++k)
            kst_trace_printf("#\targv[%zu] = %s\n", k, tokens.first[k]);
    return tokens.release();
}

[[noreturn]] void out_of_memory() {
    kst_fatal_error("cannot allocate memory in unescape_argv");
}

void note_option_word(int place) {
    try {
        option_word_places.push_back(place);
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
}

// The largest argument file read.
std::size_t argument_file_limit = std::size_t{1} << 30;

// The most that is read of a file: one byte past the limit tells that it is too large.
size_t most_read() {
    return argument_file_limit < SIZE_MAX ? argument_file_limit + 1 : SIZE_MAX;
}

// A whole argument file, NUL-terminated, in one buffer that the tokens will point into.
using file_text = std::unique_ptr<char[]>;

// Reads the rest of the descriptor into text (with room for capacity bytes and the terminator),
// growing it while the data goes on, and returns the length read. A file of known size is asked
// for one byte more than that: when it comes back short with the whole size, that is the end,
// and the file took one call.
size_t read_all(int fd, size_t known_size, const char* name, file_text* text, size_t capacity) {
    size_t used = 0;
    for (;;) {
        if (used == capacity) {
            if (used > argument_file_limit)
                kst_fatal_error("Cannot read --file %s: larger than %zu bytes", name,
                                argument_file_limit);
            const size_t bigger = std::min(capacity * 2, most_read());
            file_text grown = std::make_unique_for_overwrite<char[]>(bigger + 1);
            memcpy(grown.get(), text->get(), used);
            *text = std::move(grown);
            capacity = bigger;
        }
        ssize_t got = read(fd, text->get() + used, capacity - used);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) kst_fatal_error("error on filehandle in unescape_argv");
        if (got == 0) break;
        used += static_cast<size_t>(got);
        if (used < capacity && used >= known_size) break;
    }
    (*text)[used] = '\0';
    return used;
}

// Reads a whole argument file. Its size, where the system knows it, sizes the buffer; pipes and
// devices are read in growing blocks. A file that never ends (--file /dev/zero) stops at the
// limit rather than take all the memory there is.
file_text read_argument_file(const char* name, size_t* length) {
    FILE* raw = nullptr;
    if (name[0] == '&') {
        // Without a digit there is no descriptor; do not fall back to 0 and close standard input.
        // A number past the descriptor range must not wrap round to some open descriptor.
        if (isdigit(static_cast<unsigned char>(name[1]))) {
            errno = 0;
            long fd = strtol(name + 1, nullptr, 10);
            if (errno == 0 && fd <= INT_MAX) raw = fdopen(static_cast<int>(fd), "r");
        }
    } else {
        raw = fopen(name, "r");
    }
    if (raw == nullptr) kst_fatal_error("Cannot open --file %s", name);
    // The stream only owns the descriptor, which is read directly: no copy through its buffer.
    std::unique_ptr<FILE, int (*)(FILE*)> file(raw, fclose);
    kst_trace_printf("# opened --file %s ..\n", name);

    const int fd = fileno(file.get());
    struct stat info {};
    size_t known_size = SIZE_MAX; // pipes, devices, and files that report no size
    size_t capacity = std::min(FILE_BLOCK, most_read());
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        // What is left from the descriptor's offset, which a script may have moved on.
        const off_t offset = lseek(fd, 0, SEEK_CUR);
        const off_t left = std::max<off_t>(info.st_size - std::max<off_t>(offset, 0), 0);
        if (static_cast<unsigned long long>(left) > argument_file_limit)
            kst_fatal_error("Cannot read --file %s: larger than %zu bytes", name,
                            argument_file_limit);
        known_size = static_cast<size_t>(left);
        capacity = known_size + 1;
    }
    file_text text;
    try {
        text = std::make_unique_for_overwrite<char[]>(capacity + 1);
        *length = read_all(fd, known_size, name, &text, capacity);
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
    return text;
}

// Replaces the two entries at index ("--file" and its name) by the tokens.
void splice_tokens(int* argcp, char*** argvp, int index, char** tokens, int ntokens) {
    int argc = *argcp;
    char** argv = *argvp;
    if (argv != owned_argv.data() && ntokens > 2) {
        try {
            owned_argv.assign(argv, argv + argc + 1);
        } catch (const std::bad_alloc&) {
            out_of_memory();
        }
        argv = owned_argv.data();
    }
    if (argv == owned_argv.data()) {
        try {
            auto at = owned_argv.begin() + index;
            at = owned_argv.erase(at, at + 2);
            owned_argv.insert(at, tokens, tokens + ntokens);
        } catch (const std::bad_alloc&) {
            out_of_memory();
        }
        argv = owned_argv.data();
    } else {
        // Shrinking or same size: done in place, terminator included.
        memmove(argv + index + ntokens, argv + index + 2,
                static_cast<size_t>(argc - index - 2 + 1) * sizeof(char*));
        for (int k = 0; k < ntokens; ++k)
            argv[index + k] = tokens[k];
    }
    *argcp = argc - 2 + ntokens;
    *argvp = argv;
}

void expand_file(int* argcp, char*** argvp, int index) {
    if (index + 1 >= *argcp) kst_fatal_error("No value given for --file");
    const char* name = (*argvp)[index + 1];
    size_t length = 0;
    file_text text = read_argument_file(name, &length);
    char** tokens = string_to_argv(text.get(), length);
    try {
        file_texts.push_back(std::move(text)); // the tokens point into it for the rest of the run
    } catch (const std::bad_alloc&) {
        free(tokens);
        out_of_memory();
    }
    splice_tokens(argcp, argvp, index, tokens, kst_argv_count(tokens));
    free(tokens);
    kst_trace_printf("# finished --file\n");
}

void record_option(char* token) {
    try {
        option_list.push_back(token);
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
}

} // namespace

char** kst_string_to_argv(char* text) {
    return text != nullptr ? string_to_argv(text, strlen(text)) : nullptr;
}

int kst_argv_count(char** argv) {
    int count = 0;
    if (argv != nullptr)
        while (argv[count] != nullptr)
            ++count;
    return count;
}

void kst_argv_remove(int* argcp, char*** argvp, int index, int count) {
    int argc = *argcp;
    char** argv = *argvp;
    if (index < 0 || index >= argc || count <= 0) return;
    if (count > argc - index) count = argc - index;
    memmove(argv + index, argv + index + count,
            static_cast<size_t>(argc - index - count) * sizeof(char*));
    argc -= count;
    argv[argc] = nullptr;
    *argcp = argc;
}

const char* kst_getenv_text(const char* name) {
    const char* value = getenv(name);
    if (value == nullptr) return nullptr;
    while (isspace(static_cast<unsigned char>(*value)))
        ++value;
    return *value != '\0' ? value : nullptr;
}

void init_result(char* buffer) {
    kst_trace_printf("# init_result\n");
    kestro_vars = kestro_vars_t{};
    kestro_vars.input_result = buffer;
    if (buffer != nullptr) buffer[0] = '\0';
    kestro_vars.result_size = 0;
    kestro_vars.default_button = -1;
    if (!env_read) {
        env_read = true;
        if (const char* text = kst_getenv_text("KESTROOPTS"); text != nullptr) {
            env_text = kst_strclone(text);
            env_tokens = kst_string_to_argv(env_text);
            env_count = kst_argv_count(env_tokens);
        }
    }
    if (env_tokens != nullptr) process_common_options(env_count, env_tokens, 0, false);
}

void unescape_argv(int* argcp, char*** argvp) {
    kst_trace_printf("# unescape_argv\n");
    option_list_ready = false;
    option_list.clear();
    option_word_places.clear();

    for (int k = 0; k < env_count && strcmp(env_tokens[k], "--") != 0; ++k) {
        char* token = env_tokens[k];
        if (is_spelled_option(token)) record_option(token);
    }

    const int limit = *argcp + EXTRA_FILE_EXPANSIONS;
    int expansions = 0;
    for (int j = 1; j < *argcp;) {
        // Plain arguments, the most common words by far, are passed over in one go.
        j = kst_next_option_word(*argvp, j, *argcp);
        if (j == *argcp) break;
        char* entry = (*argvp)[j];
        if (strcmp(entry, "--") == 0) {
            kst_argv_remove(argcp, argvp, j, 1);
            // What followed the marker is an argument, whatever it looks like; the passes that
            // go by text alone still see it.
            if (j < *argcp && kst_may_be_option((*argvp)[j])) note_option_word(j);
            ++j;
        } else if (strcmp(entry, "--args") == 0) {
            fprintf(stderr, "Showing arguments at arg%d\n", j);
            for (int k = 0; k < *argcp; ++k)
                fprintf(stderr, " arg%d:%s\n", k, (*argvp)[k]);
            kst_argv_remove(argcp, argvp, j, 1);
        } else if (strcmp(entry, "--file") == 0) {
            if (++expansions > limit) kst_fatal_error("Too many --file options");
            expand_file(argcp, argvp, j); // its tokens are examined next, from j
        } else {
            if (is_spelled_option(entry)) {
                record_option(entry);
                kst_trace_printf("#\toption argv[%d]=%s\n", j, entry);
            }
            note_option_word(j);
            ++j;
        }
    }

    record_option(nullptr);
    option_list_ready = true;
    kst_trace_printf("#\t%d options vs %d arguments\n", static_cast<int>(option_list.size()) - 1,
                     *argcp);
}

void kst_set_argument_file_limit(std::size_t bytes) {
    argument_file_limit = bytes;
}

std::vector<int>& kst_option_word_places() {
    return option_word_places;
}

char* const* kst_option_list() {
    return option_list_ready ? option_list.data() : nullptr;
}
