// The text viewer on a 1 GiB file of ordinary lines, driven in a terminal as a user would: the
// first page, End to the last page, Home back to the first, and a search from the top for a line
// near the end. Reported with the program's peak memory, which must not grow with the file.
// The file is written to /tmp for the run and removed afterwards.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <sys/resource.h>

#include "harness/harness.h"

namespace {

constexpr long long FILE_SIZE = 1LL << 30;
constexpr auto LONG_WAIT = std::chrono::milliseconds(300000);

struct file_closer {
    void operator()(FILE* file) const { fclose(file); }
};

// Lines of 64 bytes, numbered; the one before the last thousand holds the search text.
std::string line_text(long long number, long long needle_line) {
    char line[80];
    snprintf(line, sizeof line, "Line %012lld of ordinary text, %s.\n", number,
             number == needle_line ? "needle near the end" : "written for the viewer bench");
    return line;
}

class huge_file {
  public:
    huge_file() : path_("/tmp/kestro-textbox-bench-" + std::to_string(getpid()) + ".txt") {
        const long long line_size = static_cast<long long>(line_text(0, -1).size());
        lines_ = FILE_SIZE / line_size;
        needle_line_ = lines_ - 1000;
        std::unique_ptr<FILE, file_closer> out(fopen(path_.c_str(), "w"));
        if (out == nullptr) return;
        std::string chunk;
        for (long long i = 0; i < lines_; ++i) {
            chunk += line_text(i, needle_line_);
            if (chunk.size() >= (1u << 20) || i + 1 == lines_) {
                if (fwrite(chunk.data(), 1, chunk.size(), out.get()) != chunk.size()) return;
                chunk.clear();
            }
        }
        written_ = fflush(out.get()) == 0;
    }
    ~huge_file() { unlink(path_.c_str()); }
    huge_file(const huge_file&) = delete;
    huge_file& operator=(const huge_file&) = delete;

    bool written() const { return written_; }
    const std::string& path() const { return path_; }
    std::string last_line() const { return line_text(lines_ - 1, -1).substr(0, 17); }

  private:
    std::string path_;
    long long lines_ = 0;
    long long needle_line_ = 0;
    bool written_ = false;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_TextboxGigabyteFile(benchmark::State& state) {
    huge_file file;
    if (!file.written()) {
        state.SkipWithError("cannot write the file in /tmp");
        return;
    }
    const std::string first_line = "Line 000000000000";
    for (auto _ : state) {
        harness::Terminal t;
        t.run_kestro({"--textbox", file.path(), "20", "76"});
        if (!t.wait_for_text(first_line, LONG_WAIT)) {
            state.SkipWithError("no first page");
            return;
        }
        auto start = std::chrono::steady_clock::now();
        t.send_key(harness::Key::End);
        if (!t.wait_for_text(file.last_line(), LONG_WAIT)) {
            state.SkipWithError("no last page");
            return;
        }
        const double to_end = seconds_since(start);

        start = std::chrono::steady_clock::now();
        t.send_key(harness::Key::Home);
        if (!t.wait_for_text(first_line, LONG_WAIT)) {
            state.SkipWithError("no first page after Home");
            return;
        }
        const double to_start = seconds_since(start);

        start = std::chrono::steady_clock::now();
        t.type("/needle near\r");
        if (!t.wait_for_text("needle near the end", LONG_WAIT)) {
            state.SkipWithError("the search found nothing");
            return;
        }
        const double search = seconds_since(start);

        t.send_key(harness::Key::Enter);
        t.wait_exit(LONG_WAIT);
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        state.SetIterationTime(to_end + to_start + search);
        state.counters["end_ms"] = to_end * 1000;
        state.counters["home_ms"] = to_start * 1000;
        state.counters["search_ms"] = search * 1000;
        state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
    }
    state.counters["file_mb"] = static_cast<double>(FILE_SIZE >> 20);
}
BENCHMARK(BM_TextboxGigabyteFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
