// Inner loops of the command line and text layout: tokenizing argument files, looking options up
// (including the negated forms, which cost extra passes over the table), tidying and sizing text.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/kestro.h"
#include "screen/screen.h"

namespace {

// Repeats a seven-word cycle that starts with a quoted string holding escaped quotes, followed by
// six unquoted option lines. For 100 words, j = 0, 7, ..., 98 gives 15 quoted strings and 85
// option lines.
std::string argument_file_text(int words) {
    std::string text;
    for (int j = 0; j < words; ++j) {
        text += (j % 7 == 0) ? "\"quoted words with \\\"escapes\\\"\" " : "--title plain\n";
    }
    return text;
}

void BM_StringToArgv(benchmark::State& state) {
    std::string source = argument_file_text(static_cast<int>(state.range(0)));
    std::vector<char> text;
    for (auto _ : state) {
        // The tokenizer takes a writable buffer, so each pass gets a fresh copy. The copying is
        // timed too, but the vector keeps its capacity after the first pass.
        text.assign(source.begin(), source.end());
        text.push_back('\0');
        char** tokens = kst_string_to_argv(text.data());
        benchmark::DoNotOptimize(tokens);
        free(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_StringToArgv)->Arg(100)->Arg(10000);

void BM_FindOption(benchmark::State& state) {
    const char* tokens[] = {"--title",    "--yesno", "--no-shadow",    "--shadow",
                            "--nocancel", "--trace", "--unknown-word", "--print-maxsize"};
    for (auto _ : state)
        for (const char* token : tokens)
            benchmark::DoNotOptimize(kst_find_option(token, KST_PASS_ALL));
    // One iteration looks up all eight tokens, so the reported rate is per lookup, not per pass
    // over the array.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(tokens)));
}
BENCHMARK(BM_FindOption);

std::string long_prompt(int words) {
    std::string text;
    // The doubled backslash puts a literal backslash and n in the text, not a newline. With 30
    // words, j = 0, 11 and 22 take this branch.
    for (int j = 0; j < words; ++j)
        text += (j % 11 == 0) ? "word  with\\n " : "lorem ipsum ";
    return text;
}

void BM_TidyText(benchmark::State& state) {
    std::string source = long_prompt(static_cast<int>(state.range(0)));
    std::vector<char> text;
    for (auto _ : state) {
        // Refilled each time so that no pass starts from text already tidied by the one before.
        text.assign(source.begin(), source.end());
        text.push_back('\0');
        kst_tidy_text(text.data());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_TidyText)->Arg(100)->Arg(10000);

void BM_AutoSize(benchmark::State& state) {
    kestro_state.screen_height = 24;
    kestro_state.screen_width = 80;
    kestro_state.aspect = 9;
    std::string prompt = long_prompt(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Both are passed by address, so they go back to zero to give every pass the same input.
        int height = 0;
        int width = 0;
        kst_auto_size("Title", prompt.c_str(), &height, &width, 4, 20);
        benchmark::DoNotOptimize(height + width);
    }
}
BENCHMARK(BM_AutoSize)->Arg(30)->Arg(3000);

} // namespace
