// Measuring a long text: the first measurement computes the column array, a repeated one only
// compares the text with the cache's copy of it.
#include <benchmark/benchmark.h>

#include <string>

#include "cli/kestro.h"
#include "interact/keys.h"

namespace {

constexpr std::size_t TEXT_SIZE = 100 * 1024;

// Words, tabs and the odd control byte, like a prompt read from a file.
std::string long_text() {
    std::string text;
    text.reserve(TEXT_SIZE);
    for (int i = 0; text.size() < TEXT_SIZE; ++i) {
        text += "word";
        text += std::to_string(i);
        text += i % 7 == 0 ? '\t' : i % 31 == 0 ? '\x01' : ' ';
    }
    text.resize(TEXT_SIZE);
    return text;
}

// Every call starts from nothing: the gauge's purge setting drops the entry after each measure.
void BM_TextColumnsCold(benchmark::State& state) {
    const std::string text = long_text();
    const bool saved = kestro_state.purge_text_cache;
    kestro_state.purge_text_cache = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(kst_text_columns(text.c_str()));
    kestro_state.purge_text_cache = saved;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TextColumnsCold);

// The text changes in place between calls: recomputed, but into the entry's existing storage.
void BM_TextColumnsChanged(benchmark::State& state) {
    std::string text = long_text();
    kst_clear_string_caches();
    for (auto _ : state) {
        text[0] = text[0] == 'w' ? 'W' : 'w';
        benchmark::DoNotOptimize(kst_text_columns(text.c_str()));
    }
    kst_clear_string_caches();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TextColumnsChanged);

// The same text again and again, as a box redraws its prompt.
void BM_TextColumnsCached(benchmark::State& state) {
    const std::string text = long_text();
    kst_clear_string_caches();
    kst_text_columns(text.c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(kst_text_columns(text.c_str()));
    kst_clear_string_caches();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TextColumnsCached);

} // namespace
