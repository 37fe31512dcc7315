// The selectors' inner work on a directory of 100 000 entries (1 000 directories, 99 000 files):
// reading and sorting it, one keystroke of matching over both lists, and one completion. The
// directory is made in /tmp for the run and removed afterwards.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "widgets/widgets.h"

namespace {

constexpr int DIRECTORIES = 1000;
constexpr int FILES = 99000;

std::string numbered(const char* stem, int i) {
    char name[64];
    snprintf(name, sizeof name, "%s-%06d", stem, i);
    return name;
}

class big_directory {
  public:
    big_directory() : path_("/tmp/kestro-fselect-bench-" + std::to_string(getpid()) + "/") {
        if (mkdir(path_.c_str(), 0755) != 0) return;
        for (int i = 1; i <= DIRECTORIES; ++i)
            if (mkdir((path_ + numbered("directory", i)).c_str(), 0755) != 0) return;
        for (int i = 1; i <= FILES; ++i) {
            const int fd =
                open((path_ + numbered("file-entry", i)).c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd < 0) return;
            close(fd);
        }
        made_ = true;
    }
    ~big_directory() {
        const std::string command = "rm -rf '" + path_ + "'";
        if (system(command.c_str()) != 0) perror("rm");
    }
    big_directory(const big_directory&) = delete;
    big_directory& operator=(const big_directory&) = delete;

    bool made() const { return made_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    bool made_ = false;
};

big_directory& directory() {
    static big_directory dir;
    return dir;
}

// The lists as the selector holds them after reading the directory; false, with the benchmark
// skipped, when the directory could not be made.
bool read_lists(benchmark::State& state, fselect_list* directories, fselect_list* files) {
    if (!directory().made()) {
        state.SkipWithError("cannot make the directory in /tmp");
        return false;
    }
    fselect_read_directory(directory().path().c_str(), directories, files);
    return true;
}

void BM_FselectReadDirectory(benchmark::State& state) {
    fselect_list directories;
    fselect_list files;
    if (!read_lists(state, &directories, &files)) return;
    for (auto _ : state) {
        fselect_read_directory(directory().path().c_str(), &directories, &files);
        benchmark::DoNotOptimize(files.count);
    }
    state.counters["entries"] = directories.count + files.count;
    state.counters["list_bytes"] = static_cast<double>(
        directories.names.capacity() + files.names.capacity() +
        (directories.starts.capacity() + files.starts.capacity()) * sizeof(std::size_t));
}
BENCHMARK(BM_FselectReadDirectory)->Unit(benchmark::kMillisecond);

// One keystroke: the closest name in the directory list, then in the file list.
void BM_FselectMatchKeystroke(benchmark::State& state) {
    fselect_list directories;
    fselect_list files;
    if (!read_lists(state, &directories, &files)) return;
    const char* texts[] = {"file-entry-0500", "file-entry-98765"};
    int k = 0;
    for (auto _ : state) {
        const char* typed = texts[k++ % 2];
        benchmark::DoNotOptimize(fselect_match(&directories, typed, 10));
        benchmark::DoNotOptimize(fselect_match(&files, typed, 10));
    }
}
BENCHMARK(BM_FselectMatchKeystroke)->Unit(benchmark::kMicrosecond);

void BM_FselectCompletion(benchmark::State& state) {
    fselect_list directories;
    fselect_list files;
    if (!read_lists(state, &directories, &files)) return;
    std::string replacement;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            fselect_completion(directories, files, "file-entry-09", &replacement));
}
BENCHMARK(BM_FselectCompletion)->Unit(benchmark::kMicrosecond);

} // namespace
