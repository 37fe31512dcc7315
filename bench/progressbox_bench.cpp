// The progress box fed a build log through a pipe, in a terminal, against the plainest curses
// program that shows the same lines with a screen refresh per line. Reported as lines per second
// and the program's peak memory, which must not grow with the number of lines. The log and the
// memory report are written to /tmp for the run and removed afterwards.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "harness/harness.h"

namespace {

constexpr auto LONG_WAIT = std::chrono::milliseconds(600000);

struct file_closer {
    void operator()(FILE* file) const { fclose(file); }
};

std::string log_line(long long number) {
    char line[96];
    snprintf(line, sizeof line,
             "[%3lld%%] Building CXX object src/CMakeFiles/app.dir/unit%09lld.cpp.o\n",
             number % 101, number);
    return line;
}

class build_log {
  public:
    explicit build_log(long long lines)
        : path_("/tmp/kestro-progress-bench-" + std::to_string(getpid()) + ".log"),
          last_(log_line(lines - 1).substr(0, 40)) {
        std::unique_ptr<FILE, file_closer> out(fopen(path_.c_str(), "w"));
        if (out == nullptr) return;
        std::string chunk;
        for (long long i = 0; i < lines; ++i) {
            chunk += log_line(i);
            if (chunk.size() >= (1u << 20) || i + 1 == lines) {
                if (fwrite(chunk.data(), 1, chunk.size(), out.get()) != chunk.size()) return;
                chunk.clear();
            }
        }
        written_ = fflush(out.get()) == 0;
    }
    ~build_log() { unlink(path_.c_str()); }
    build_log(const build_log&) = delete;
    build_log& operator=(const build_log&) = delete;

    bool written() const { return written_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::string last_;
    bool written_ = false;
};

std::string slurp(const std::string& path) {
    std::unique_ptr<FILE, file_closer> in(fopen(path.c_str(), "r"));
    std::string text;
    char block[256];
    for (size_t got; in != nullptr && (got = fread(block, 1, sizeof block, in.get())) > 0;)
        text.append(block, got);
    return text;
}

// Pipes the log into the program (the box's size follows it) and times the run to its end.
void run_piped(benchmark::State& state, const std::string& program, bool kestro) {
    const long long lines = state.range(0);
    build_log log(lines);
    if (!log.written()) {
        state.SkipWithError("cannot write the log in /tmp");
        return;
    }
    const std::string rss_path = log.path() + ".rss";
    const std::string size = kestro ? "--progressbox 20 76" : "20 76";
    const std::string script = "cat \"$0\" | exec /usr/bin/time -f %M -o \"$1\" \"$2\" " + size;
    for (auto _ : state) {
        harness::Terminal t;
        const auto start = std::chrono::steady_clock::now();
        t.run({"/bin/sh", "-c", script, log.path(), rss_path, program});
        const harness::ExitStatus status = t.wait_exit(LONG_WAIT);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != harness::ExitStatus::exited(0)) {
            state.SkipWithError("the program did not end well");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["lines_per_s"] = static_cast<double>(lines) / seconds;
        state.counters["peak_rss_kb"] = std::stod("0" + slurp(rss_path));
    }
    unlink(rss_path.c_str());
}

void BM_ProgressboxPipedLines(benchmark::State& state) {
    run_piped(state, harness::kestro_binary(), true);
}
BENCHMARK(BM_ProgressboxPipedLines)
    ->Arg(20000)
    ->Arg(2000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_CursesRefreshPerLine(benchmark::State& state) {
    run_piped(state, PROGRESS_BASELINE, false);
}
BENCHMARK(BM_CursesRefreshPerLine)
    ->Arg(20000)
    ->Arg(2000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
