// Inner loops of the two readers of large inputs: the tokenizer over an argument file holding a
// menu's tags and items, and bindkey lines with distinct widget names added one after another.
// Whole runs (instructions per byte, read calls, start-up with a large configuration file) are
// measured by bench/parsing.sh.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/kestro.h"
#include "interact/keys.h"

namespace {

std::string menu_file_text(int items) {
    std::string text = "--menu \"Pick one\" 0 0 0";
    for (int i = 1; i <= items; ++i)
        text += " tag" + std::to_string(i) + " \"Item number " + std::to_string(i) + "\"";
    return text + "\n";
}

void BM_TokenizeMenuFile(benchmark::State& state) {
    const std::string source = menu_file_text(static_cast<int>(state.range(0)));
    std::vector<char> text;
    for (auto _ : state) {
        state.PauseTiming();
        text.assign(source.begin(), source.end());
        text.push_back('\0');
        state.ResumeTiming();
        char** tokens = kst_string_to_argv(text.data());
        benchmark::DoNotOptimize(tokens);
        free(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_TokenizeMenuFile)->Arg(1000)->Arg(100000);

void BM_BindkeyLines(benchmark::State& state) {
    const char* programs[] = {"ITEM_NEXT", "ITEM_PREV", "PAGE_NEXT", "PAGE_PREV", "ENTER"};
    std::vector<std::string> lines;
    for (int i = 0; i < state.range(0); ++i)
        lines.push_back("widget" + std::to_string(i) + " ^" + static_cast<char>('A' + i % 26) +
                        " " + programs[i % 5]);
    kst_set_erase_kill(8, 21);
    std::vector<char> text;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            text.assign(line.begin(), line.end());
            text.push_back('\0');
            benchmark::DoNotOptimize(kst_add_user_binding(text.data()));
        }
        state.PauseTiming();
        kst_clear_bindings();
        state.ResumeTiming();
    }
    kst_reset_erase_kill();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BindkeyLines)->Arg(20000)->Arg(120000)->Unit(benchmark::kMillisecond);

} // namespace
