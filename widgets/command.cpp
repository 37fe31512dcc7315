// The command runner: a command text run by the shell in a child process, joined to the program
// by a pipe, with a stream on the program's end.

#include "widgets/widgets.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/kestro.h"

namespace {

constexpr int SHELL_MISSING = 127;

struct argv_deleter {
    void operator()(char** tokens) const { free(tokens); }
};

// Puts one end of the pipe on the descriptor the command uses and closes the other end. The
// unused end goes first: when it is the target descriptor itself, closing it makes room.
void join_pipe(int used, int unused, int target) {
    close(unused);
    if (used != target) {
        dup2(used, target);
        close(used);
    }
}

} // namespace

std::vector<std::string> kst_command_argv(const char* command) {
    // The command is split with the argument files' rules, so a double quote or a backslash in it
    // acts as it does there before the shell sees the rest.
    std::string text = "sh -c \"";
    text += command != nullptr ? command : "";
    text += '"';
    std::unique_ptr<char*, argv_deleter> tokens(kst_string_to_argv(text.data()));
    std::vector<std::string> args;
    for (char** p = tokens.get(); p != nullptr && *p != nullptr; ++p)
        args.emplace_back(*p);
    return args;
}

FILE* kst_open_command(const char* command, const char* mode, pid_t* child) {
    if (mode == nullptr || (mode[0] != 'r' && mode[0] != 'w')) return nullptr;
    const bool reading = mode[0] == 'r';
    // Split before the fork, so that the child only executes: the tokenizer's trace lines are
    // written once, by the program, and nothing buffered is copied into the child's output.
    std::vector<std::string> args = kst_command_argv(command);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int ends[2];
    if (pipe(ends) != 0) return nullptr;
    const pid_t pid = fork();
    if (pid < 0) {
        close(ends[0]);
        close(ends[1]);
        return nullptr;
    }
    if (pid == 0) {
        if (reading) {
            join_pipe(ends[1], ends[0], STDOUT_FILENO);
            dup2(STDOUT_FILENO, STDERR_FILENO);
        } else {
            join_pipe(ends[0], ends[1], STDIN_FILENO);
            close(STDERR_FILENO);
        }
        execvp("sh", argv.data());
        _exit(SHELL_MISSING);
    }

    const int mine = reading ? ends[0] : ends[1];
    close(reading ? ends[1] : ends[0]);
    FILE* stream = fdopen(mine, reading ? "r" : "w");
    if (stream == nullptr) close(mine);
    if (child != nullptr) *child = pid;
    return stream;
}
