// bindkey lines and their written form: every line the parser takes is written as bindkey lines
// that parse back to the same bindings. The first byte picks the terminal's erase and kill
// characters; the rest holds one bindkey line's words per line.
#include "cli/kestro.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "interact/keys.h"

namespace {

// Hands each line to the parser as the configuration reader does; false when one is refused.
bool add_lines(const std::string& text, const char* prefix) {
    bool all = true;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (prefix != nullptr) {
            if (line.rfind(prefix, 0) != 0) continue; // the header comments
            line.erase(0, std::string(prefix).size());
        }
        std::vector<char> words(line.begin(), line.end());
        words.push_back('\0');
        if (!kst_add_user_binding(words.data())) all = false;
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    kst_set_erase_kill((data[0] & 1) != 0 ? 127 : 8, (data[0] & 2) != 0 ? 3 : 21);
    kst_clear_bindings();
    add_lines(kst_fuzz_text(data + 1, size - 1), nullptr);
    const std::string written = kst_fuzz_user_bindings();
    kst_clear_bindings();
    if (!add_lines(written, "bindkey ")) kst_fuzz_fail("a written binding is refused");
    if (kst_fuzz_user_bindings() != written) kst_fuzz_fail("written bindings do not read back");
    kst_clear_bindings();
    return 0;
}
