// The whole command line up to the screen: argument files, the early scan, the one-option forms
// and the common options in front of the first widget. The run stops where the screen would
// start; an error ends the one input. Words are the input's NUL-separated pieces.
//
// Linked with --wrap for what must not happen on the machine that fuzzes: starting curses,
// writing --create-rc's file, opening a trace, taking over descriptors (--input-fd, "--file &3").
#include "cli/kestro.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

extern "C" {
// --wrap=fdopen: no descriptor of the fuzzer's own is taken over.
FILE* __wrap_fdopen(int, const char*) {
    return nullptr;
}
// The screen would start here: this input's run is over.
void __wrap__Z11init_kestroP8_IO_FILES1_(FILE*, FILE*) {
    exit(0);
}
void __wrap__Z22kst_start_plain_cursesv() {
    exit(0);
}
void __wrap__Z13kst_create_rcPKc(const char*) {
    exit(0);
}
void __wrap__Z14kst_trace_filePKc(const char*) {}
// The message is formatted as the real error formats it; the rest of that path (ending the
// session, the background boxes) has nothing to do before the screen starts.
[[noreturn]] void __wrap__Z15kst_fatal_errorPKcz(const char* fmt, ...) {
    char message[4096];
    if (fmt != nullptr) {
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(message, sizeof message, fmt, ap);
        va_end(ap);
    }
    exit(255);
}
[[noreturn]] void __wrap__Z15kst_usage_errorPKc(const char* message) {
    __wrap__Z15kst_fatal_errorPKcz("%s.\nUse --help to list options.\n\n", message);
}

// An error jumps out of the run past the destructors of what it was building.
const char* __asan_default_options() {
    return "detect_leaks=0";
}
}

namespace {

struct command_line {
    std::vector<std::string> words;
    std::vector<char*> argv;
};

void run(void* context) {
    auto* line = static_cast<command_line*>(context);
    kst_run(static_cast<int>(line->argv.size()) - 1, line->argv.data());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Reports and the usage text go nowhere; nothing waits on the fuzzer's own input.
    if (freopen("/dev/null", "w", stdout) == nullptr) return 0;
    if (freopen("/dev/null", "r", stdin) == nullptr) return 0;
    unsetenv("KESTROOPTS");
    kst_set_argument_file_limit(1 << 16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    command_line line;
    line.words.emplace_back("kestro");
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\0') {
            line.words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (!word.empty()) line.words.push_back(word);
    for (std::string& w : line.words)
        line.argv.push_back(w.data());
    line.argv.push_back(nullptr);
    no_widget_needed = false;
    kst_fuzz_run(run, &line);
    return 0;
}
