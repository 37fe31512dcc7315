// Measuring a long text: its width alone is counted on the spot; its column array is computed
// once, and asked for again it costs a comparison of the text with the cache's copy of it.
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

// The width alone, as the list widgets measure every tag and text once.
void BM_TextColumns(benchmark::State& state) {
    const std::string text = long_text();
    for (auto _ : state)
        benchmark::DoNotOptimize(kst_text_columns(text.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TextColumns);

// A text of printable ASCII only, the common case.
void BM_TextColumnsPlain(benchmark::State& state) {
    const std::string text(TEXT_SIZE, 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(kst_text_columns(text.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TextColumnsPlain);

// Every call starts from nothing: the gauge's purge setting drops the entry after each measure.
void BM_CharColumnsCold(benchmark::State& state) {
    const std::string text = long_text();
    const bool saved = kestro_state.purge_text_cache;
    kestro_state.purge_text_cache = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kst_char_columns(text.c_str()));
        kst_drop_string_cache(text.c_str());
    }
    kestro_state.purge_text_cache = saved;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CharColumnsCold);

// The text changes in place between calls: recomputed, but into the entry's existing storage.
void BM_CharColumnsChanged(benchmark::State& state) {
    std::string text = long_text();
    kst_clear_string_caches();
    for (auto _ : state) {
        text[0] = text[0] == 'w' ? 'W' : 'w';
        benchmark::DoNotOptimize(kst_char_columns(text.c_str()));
    }
    kst_clear_string_caches();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CharColumnsChanged);

// The same text again and again, as a field is drawn after every key.
void BM_CharColumnsCached(benchmark::State& state) {
    const std::string text = long_text();
    kst_clear_string_caches();
    kst_char_columns(text.c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(kst_char_columns(text.c_str()));
    kst_clear_string_caches();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CharColumnsCached);

} // namespace
