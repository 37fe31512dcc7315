// The argument-file and KESTROOPTS tokenizer: every token lies inside the text, in order and
// without overlap, and quoting the tokens again gives them back unchanged.
#include "cli/kestro.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace {

std::vector<std::string> split(const std::string& text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    const char* begin = buffer.data();
    const char* end = begin + buffer.size();
    char** tokens = kst_string_to_argv(buffer.data());
    std::vector<std::string> words;
    const char* previous_end = begin;
    for (int k = 0; k < kst_argv_count(tokens); ++k) {
        const char* token = tokens[k];
        if (token < previous_end || token >= end)
            kst_fuzz_fail("token outside the text or overlapping");
        const size_t length = strlen(token);
        if (token + length >= end) kst_fuzz_fail("token runs past the text");
        previous_end = token + length + 1;
        words.emplace_back(token, length);
    }
    free(tokens);
    return words;
}

// Each token in double quotes, with its backslashes and quotes escaped.
std::string quoted(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += " \"";
        for (char c : word) {
            if (c == '\\' || c == '"') text += '\\';
            text += c;
        }
        text += '"';
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> words = split(kst_fuzz_text(data, size));
    if (split(quoted(words)) != words) kst_fuzz_fail("quoted tokens do not split back");
    return 0;
}
