// Runs one program in a pseudo-terminal and works it like a user: each step either waits until a
// text has appeared in the program's output since the previous step, or types keys. When the
// steps are done the output is drained until the program ends, and its CPU time and peak memory
// are printed as "user-seconds system-seconds peak-KB exit-status".
//   textbox_driver [-r ROWS] [-c COLUMNS] [-t SECONDS] [-o FILE] STEP... -- PROGRAM [ARGUMENT...]
// A step is "w:TEXT" (wait for TEXT) or "s:KEYS" (type KEYS); both take \e, \r, \n, \a, \t and
// \\ escapes. Waiting longer than the time limit (default 600 s) ends the run with status 2. With
// -o FILE everything the program wrote is also kept in FILE, to see why a wait never ends.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

std::string unescape(const char* text) {
    std::string out;
    for (; *text != '\0'; ++text) {
        if (*text != '\\' || text[1] == '\0') {
            out += *text;
            continue;
        }
        switch (*++text) {
        case 'e':
            out += '\033';
            break;
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 'a':
            out += '\a';
            break;
        case 't':
            out += '\t';
            break;
        default:
            out += *text;
            break;
        }
    }
    return out;
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Reads what the program wrote within `wait_ms`; false once the terminal has closed.
FILE* copy = nullptr;

bool read_some(int master, std::string& seen, int wait_ms) {
    pollfd p{master, POLLIN, 0};
    const int ready = poll(&p, 1, wait_ms);
    if (ready <= 0) return ready == 0 || errno == EINTR;
    char chunk[65536];
    const ssize_t got = read(master, chunk, sizeof chunk);
    if (got <= 0) return got < 0 && errno == EINTR;
    seen.append(chunk, static_cast<size_t>(got));
    if (copy != nullptr) fwrite(chunk, 1, static_cast<size_t>(got), copy);
    return true;
}

void fail(const char* what) {
    fprintf(stderr, "textbox_driver: %s\n", what);
    exit(2);
}

} // namespace

int main(int argc, char** argv) {
    winsize size{24, 80, 0, 0};
    double limit = 600;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-' && argv[i][1] != '-'; i += 2) {
        if (strcmp(argv[i], "-r") == 0)
            size.ws_row = static_cast<unsigned short>(atoi(argv[i + 1]));
        else if (strcmp(argv[i], "-c") == 0)
            size.ws_col = static_cast<unsigned short>(atoi(argv[i + 1]));
        else if (strcmp(argv[i], "-t") == 0)
            limit = atof(argv[i + 1]);
        else if (strcmp(argv[i], "-o") == 0)
            copy = fopen(argv[i + 1], "w");
        else
            fail("unknown option");
    }
    std::vector<std::string> steps;
    for (; i < argc && strcmp(argv[i], "--") != 0; ++i)
        steps.emplace_back(argv[i]);
    if (i + 1 >= argc) fail("no program given");
    char** program = argv + i + 1;

    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) fail("cannot open a pseudo-terminal");
    if (child == 0) {
        setenv("TERM", "xterm", 1);
        execvp(program[0], program);
        _exit(127);
    }

    std::string seen;
    size_t from = 0;
    for (const std::string& step : steps) {
        const std::string text = unescape(step.c_str() + 2);
        if (step.rfind("s:", 0) == 0) {
            if (write(master, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
                fail("cannot type the keys");
            continue;
        }
        if (step.rfind("w:", 0) != 0) fail("a step is w:TEXT or s:KEYS");
        const double start = now();
        for (;;) {
            const size_t at = seen.find(text, from);
            if (at != std::string::npos) {
                from = at + text.size();
                break;
            }
            if (now() - start > limit) fail(("timed out waiting for " + step).c_str());
            if (!read_some(master, seen, 100)) fail(("the program ended before " + step).c_str());
        }
        // Only the last few KB matter for the next wait; the rest need not be kept.
        if (from > (1u << 20)) {
            seen.erase(0, from);
            from = 0;
        }
    }
    // The terminal closes when the program ends.
    const double start = now();
    while (read_some(master, seen, 100)) {
        if (seen.size() > (1u << 20)) seen.clear();
        if (now() - start > limit) fail("timed out waiting for the program to end");
    }
    int status = 0;
    rusage use{};
    if (wait4(child, &status, 0, &use) != child) fail("cannot wait for the program");
    close(master);
    printf("%.6f %.6f %ld %d\n", seconds(use.ru_utime), seconds(use.ru_stime), use.ru_maxrss,
           WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}
