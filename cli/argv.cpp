// Everything that happens to the words of the command line before any option is interpreted:
// the tokenizer shared by argument files and KESTROOPTS, the splicing of --file contents, the
// -- and --args markers, and the list of entries that are options.
#include "cli/kestro.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "screen/screen.h"

namespace {

// Expansions allowed beyond the argument count at start; this is what stops a file naming itself.
constexpr int EXTRA_FILE_EXPANSIONS = 20;
constexpr size_t FILE_BLOCK = 8192;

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
std::vector<std::vector<char>> file_texts;
std::vector<char*> option_list;
bool option_list_ready;

bool is_separator(char c) {
    return c != '\0' && strchr(" \t\n\v\f\r", c) != nullptr;
}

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

// One pass of the tokenizer. With tokens == nullptr it only counts; otherwise it rewrites the
// text in place (the written text never overtakes the scan) and stores the token starts.
int scan_tokens(char* text, char** tokens) {
    const bool storing = tokens != nullptr;
    int count = 0;
    bool in_token = false;
    bool quoted = false;
    char* src = text;
    char* dst = text;
    auto open_token = [&] {
        if (in_token) return;
        in_token = true;
        dst = src;
        if (storing) tokens[count] = dst;
        ++count;
    };
    auto put = [&](char c) {
        if (storing) *dst = c;
        ++dst;
    };
    while (*src != '\0') {
        char c = *src;
        if (c == '\\') {
            char next = src[1];
            if (next == '\0') break; // a lone trailing backslash is dropped
            if (next == '\n') {      // line continuation
                src += 2;
                continue;
            }
            if (next == '\\' || next == '"') {
                open_token();
                src += 2;
                put(next);
                continue;
            }
            open_token(); // any other backslash is an ordinary character
            ++src;
            put(c);
            continue;
        }
        if (c == '"') {
            open_token();
            quoted = !quoted;
            ++src;
            continue;
        }
        if (!quoted && is_separator(c)) {
            if (in_token) {
                put('\0');
                in_token = false;
            }
            ++src;
            continue;
        }
        open_token();
        ++src;
        put(c);
    }
    if (in_token) put('\0');
    return count;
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

[[noreturn]] void out_of_memory() {
    kst_fatal_error("cannot allocate memory in unescape_argv");
}

// An argument file is read whole; a file that never ends (--file /dev/zero) must stop at some
// size rather than take all the memory there is.
std::size_t argument_file_limit = std::size_t{1} << 30;

// Reads a whole argument file; the result is NUL-terminated.
std::vector<char> read_argument_file(const char* name) {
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
    std::unique_ptr<FILE, int (*)(FILE*)> file(raw, fclose);
    kst_trace_printf("# opened --file %s ..\n", name);

    std::vector<char> text;
    try {
        size_t used = 0;
        for (;;) {
            text.resize(used + FILE_BLOCK);
            size_t got = fread(text.data() + used, 1, FILE_BLOCK, file.get());
            used += got;
            if (got < FILE_BLOCK) break;
            if (used > argument_file_limit)
                kst_fatal_error("Cannot read --file %s: larger than %zu bytes", name,
                                argument_file_limit);
        }
        if (ferror(file.get())) kst_fatal_error("error on filehandle in unescape_argv");
        text.resize(used + 1);
        text[used] = '\0';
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
    std::vector<char> text = read_argument_file(name);
    char** tokens = kst_string_to_argv(text.data());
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
    if (text == nullptr) return nullptr;
    if (kestro_state.trace_output != nullptr) trace_given(text);
    int count = scan_tokens(text, nullptr);
    char** tokens = nullptr;
    if (count > 0) {
        tokens = static_cast<char**>(calloc(static_cast<size_t>(count) + 1, sizeof(char*)));
        if (tokens == nullptr) kst_fatal_error("cannot allocate memory in string_to_argv");
        scan_tokens(text, tokens);
    }
    kst_trace_printf("# result:\n");
    // A long argument file is not walked again while no trace is open.
    for (int k = 0; k < count && kestro_state.trace_output != nullptr; ++k)
        kst_trace_printf("#\targv[%d] = %s\n", k, tokens[k]);
    return tokens;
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

    for (int k = 0; k < env_count && strcmp(env_tokens[k], "--") != 0; ++k) {
        char* token = env_tokens[k];
        if (is_spelled_option(token)) record_option(token);
    }

    const int limit = *argcp + EXTRA_FILE_EXPANSIONS;
    int expansions = 0;
    for (int j = 1; j < *argcp;) {
        // Plain arguments, the most common words by far, are passed over in one go.
        char** argv = *argvp;
        const int argc = *argcp;
        while (j < argc && !kst_may_be_option(argv[j]))
            ++j;
        if (j == argc) break;
        char* entry = argv[j];
        if (strcmp(entry, "--") == 0) {
            kst_argv_remove(argcp, argvp, j, 1);
            ++j; // what followed the marker is an argument, whatever it looks like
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

char* const* kst_option_list() {
    return option_list_ready ? option_list.data() : nullptr;
}
