// Helpers the unit tests share: argument arrays recorded as the entry point records them, the
// text a usage error prints, the settings kept across a test, streams read back, and an
// address-space cap for the tests of running out of memory.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cli/kestro.h"
#include "interact/keys.h"

// A NULL-terminated argument array ("kestro" first) whose options are recorded the way the
// entry point records them, so counting sees the same option list as a real run.
class Args {
  public:
    Args(std::initializer_list<const char*> words) {
        add("kestro");
        for (const char* word : words)
            add(word);
        pointers_.push_back(nullptr);
        argc_ = static_cast<int>(pointers_.size()) - 1;
        argv_ = pointers_.data();
        unescape_argv(&argc_, &argv_);
    }
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
    int argc() const { return argc_; }
    char** argv() const { return argv_; }
    char** at(int index) const { return argv_ + index; }

  private:
    void add(const char* word) {
        words_.push_back(std::make_unique<std::string>(word));
        pointers_.push_back(words_.back()->data());
    }
    std::vector<std::unique_ptr<std::string>> words_;
    std::vector<char*> pointers_;
    int argc_ = 0;
    char** argv_ = nullptr;
};

// The settings records as a run starts with them (no default button chosen).
inline void reset_records() {
    kestro_vars = kestro_vars_t{};
    kestro_vars.default_button = -1;
    kestro_state = kestro_state_t{};
    no_widget_needed = false;
}

// What a usage error leaves on standard error, as a death-test pattern.
inline std::string usage_pattern(const std::string& message) {
    std::string pattern = "^\n";
    for (char c : message + ".\nUse --help to list options.\n\n") {
        if (strchr(".[]()*+?{}|^$\\", c) != nullptr) pattern += '\\';
        pattern += c;
    }
    return pattern + "\n$";
}

// The settings records and the colour table as they were when this was made, put back when it
// goes, so that no test sees what another one changed. A fixture holds one as its first member.
class saved_settings {
  public:
    saved_settings() : vars_(kestro_vars), state_(kestro_state) {
        std::copy(std::begin(kst_colors), std::end(kst_colors), std::begin(colors_));
    }
    ~saved_settings() {
        std::copy(std::begin(colors_), std::end(colors_), std::begin(kst_colors));
        kestro_vars = vars_;
        kestro_state = state_;
    }
    saved_settings(const saved_settings&) = delete;
    saved_settings& operator=(const saved_settings&) = delete;

  private:
    kestro_vars_t vars_;
    kestro_state_t state_;
    kst_color_entry colors_[KST_COLOR_COUNT];
};

// Everything written to a file stream from its start, such as a tmpfile() given to the trace.
inline std::string stream_text(FILE* f) {
    fflush(f);
    rewind(f);
    std::string text;
    for (int c; (c = fgetc(f)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

// Everything a stream received, kept in memory, for checking written bindings and trace lines.
class captured_stream {
  public:
    captured_stream() { stream_ = open_memstream(&data_, &size_); }
    ~captured_stream() {
        if (stream_ != nullptr) fclose(stream_);
        free(data_);
    }
    captured_stream(const captured_stream&) = delete;
    captured_stream& operator=(const captured_stream&) = delete;
    FILE* get() const { return stream_; }
    std::string text() {
        fflush(stream_);
        return std::string(data_, size_);
    }

  private:
    char* data_ = nullptr;
    size_t size_ = 0;
    FILE* stream_ = nullptr;
};

// Caps the address space a little above what the process already maps, so that the next large
// allocation fails the way it would on an exhausted machine. Meant for the child of a death test.
inline void cap_address_space(size_t headroom) {
    unsigned long pages = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (statm == nullptr || fscanf(statm, "%lu", &pages) != 1) _exit(3);
    fclose(statm);
    rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(getpagesize()) + headroom;
    rlimit cap{limit, limit};
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(4);
}
