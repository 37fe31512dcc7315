// Column alignment of a long list: every iteration aligns the item texts and releases the copies,
// which is what a list widget does once per run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cli/kestro.h"
#include "interact/keys.h"
#include "widgets/items.h"

namespace {

// Rows of uneven cells so that every column's width comes from a different row.
std::vector<std::string> table_rows(int count, int columns, const char* separator) {
    std::vector<std::string> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string row;
        for (int c = 0; c < columns; ++c) {
            if (c > 0) row += separator;
            row += "cell" + std::to_string(i) +
                   std::string(static_cast<std::size_t>((i + c) % 13), 'x');
        }
        rows.push_back(row);
    }
    return rows;
}

void align_rows(benchmark::State& state, const char* separator) {
    int count = static_cast<int>(state.range(0));
    std::vector<std::string> rows = table_rows(count, static_cast<int>(state.range(1)), separator);
    std::vector<kst_list_item> items(rows.size() + 1, kst_list_item{});
    std::size_t bytes = 0;
    for (const std::string& row : rows)
        bytes += row.size();
    const char* saved = kestro_vars.column_separator;
    kestro_vars.column_separator = separator;
    for (auto _ : state) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            items[i].text = rows[i].c_str();
        kst_align_columns(&items[0].text, sizeof(kst_list_item), count);
        benchmark::DoNotOptimize(items.data());
        kst_free_aligned_columns(&items[0].text, sizeof(kst_list_item), count);
    }
    kestro_vars.column_separator = saved;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_AlignColumns(benchmark::State& state) {
    align_rows(state, "|");
}
BENCHMARK(BM_AlignColumns)->Args({10000, 1})->Args({10000, 3})->Args({10000, 8});

void BM_AlignColumnsLongSeparator(benchmark::State& state) {
    align_rows(state, " :: ");
}
BENCHMARK(BM_AlignColumnsLongSeparator)->Args({10000, 3});

} // namespace
