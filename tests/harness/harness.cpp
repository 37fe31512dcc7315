// The pseudo-terminal, the child process and the libvterm screen behind harness::Terminal.
#include "harness/harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

// Runs a program on a pseudo-terminal, draws what it writes on a libvterm screen, and lets a
// caller type, click, resize and read the result. After run() has forked the child, input, output
// and exit all move through pump(). Bytes from the master pass through take_master() and feed()
// into libvterm, whose callbacks update the mode fields and whose replies and encoded keys queue
// in to_master_. A mark sent through the slave side shows that earlier output has arrived;
// settle() queues one for a sleeping program and reap() one after its exit. run() must come first,
// since the libvterm screen does not exist before it.
extern char** environ;

namespace harness {

const char* kestro_binary() {
    return KESTRO_BINARY;
}

namespace {

// Written to the terminal by the harness itself once the child is gone or asleep: everything the
// child wrote is queued before it, so reading up to it means the screen is complete. Capitals, so
// an output mapping the program left behind (OLCUC) cannot change it.
constexpr std::string_view sync_mark = "\x1b_KESTRO-HARNESS-SYNC\x1b\\";

// Reads errno, so it must be called straight after the failing call, before anything else can
// overwrite it.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error("harness: " + what + ": " + std::strerror(errno));
}

// O_NONBLOCK belongs to the open file description, so every descriptor duplicated from this one
// changes with it, in other processes too.
void set_nonblocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Leaves -1 behind, so a second call does nothing and poll() skips the entry when the field is
// handed to it.
void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Makes a single read of at most 1023 bytes. A file that cannot be opened or read gives an empty
// string, which is what happens when a process ends while /proc is being scanned.
std::string read_small_file(const std::filesystem::path& path) {
    char buf[1024];
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Rounds up, so 0.4 ms left becomes 1 and not 0; rounding down would make callers spin on poll()
// until the deadline. A deadline already past gives 0, never a negative number, which poll() would
// take as waiting forever.
int remaining_ms(std::chrono::steady_clock::time_point until) {
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// Inherited settings that would change what the program draws or which files it reads.
bool pinned_variable(std::string_view entry) {
    // Compares only the part before the first '=', so "LC_TIME=C" is judged as LC_TIME. An entry
    // without '=' is judged whole.
    std::string_view name = entry.substr(0, entry.find('='));
    static constexpr std::string_view exact[] = {"TERM",          "HOME",    "LANG",    "LANGUAGE",
                                                 "LINES",         "COLUMNS", "TERMCAP", "TERMINFO",
                                                 "TERMINFO_DIRS", "ESCDELAY"};
    return std::find(std::begin(exact), std::end(exact), name) != std::end(exact) ||
           name.starts_with("LC_") || name.starts_with("KESTRO") || name.starts_with("NCURSES");
}

// How a cell's character reads in row(): the box-drawing block as + - |, the rest of the line
// set by the fallbacks curses itself uses.
char shown_char(char32_t ch) {
    // An empty cell reads as a blank. Each result is exactly one char, which keeps an index into
    // row() equal to the screen column.
    if (ch == 0) return ' ';
    if (ch < 0x80) return static_cast<char>(ch);
    if (ch >= 0x2500 && ch <= 0x257f) {
        static constexpr char32_t horizontal[] = {0x2500, 0x2501, 0x2504, 0x2505, 0x2508,
                                                  0x2509, 0x254c, 0x254d, 0x2550, 0x2574,
                                                  0x2576, 0x2578, 0x257a, 0x257c, 0x257e};
        static constexpr char32_t vertical[] = {0x2502, 0x2503, 0x2506, 0x2507, 0x250a,
                                                0x250b, 0x254e, 0x254f, 0x2551, 0x2575,
                                                0x2577, 0x2579, 0x257b, 0x257d, 0x257f};
        if (std::find(std::begin(horizontal), std::end(horizontal), ch) != std::end(horizontal))
            return '-';
        if (std::find(std::begin(vertical), std::end(vertical), ch) != std::end(vertical))
            return '|';
        // Whatever is in neither list counts as a corner or junction: 0x250c, for instance,
        // becomes '+'.
        return '+';
    }
    switch (ch) {
    case 0x23ba:
    case 0x23bb:
    case 0x23bc:
    case 0x23bd:
        return '-'; // scan lines
    case 0x25c6:
        return '+'; // diamond
    case 0x2592:
        return '#'; // checker board
    case 0x00b7:
        return 'o'; // bullet
    default:
        return '?';
    }
}

// The default test has to come first, because libvterm keeps "default" as a flag beside the
// colour's type, and a default colour would otherwise be reported as an index or as rgb_color.
int cell_color(const VTermColor& color, bool is_default) {
    if (is_default) return default_color;
    if (VTERM_COLOR_IS_INDEXED(&color)) return color.indexed.idx;
    return rgb_color;
}

} // namespace

// Owns the emulator. The screen pointer is borrowed from it and is released by vterm_free() too,
// so it must not be freed separately.
struct Terminal::Vt {
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    ~Vt() {
        if (vt) vterm_free(vt);
    }
};

// libvterm calls these from inside vterm_input_write() and vterm_screen_reset(), so the fields
// follow the output as feed() hands it over. The user pointer is the Terminal given to
// vterm_screen_set_callbacks(); returning 1 reports the event as handled.
struct VtCallbacks {
    static int settermprop(VTermProp prop, VTermValue* val, void* user) {
        auto* t = static_cast<Terminal*>(user);
        switch (prop) {
        case VTERM_PROP_CURSORVISIBLE:
            t->cursor_visible_ = val->boolean;
            break;
        case VTERM_PROP_ALTSCREEN:
            t->alt_screen_ = val->boolean;
            break;
        case VTERM_PROP_MOUSE:
            t->mouse_mode_ = val->number;
            break;
        default:
            break;
        }
        return 1;
    }
    static int bell(void* user) {
        ++static_cast<Terminal*>(user)->bells_;
        return 1;
    }
};

namespace {
// libvterm keeps the pointer and does not copy the table, so it must outlive every Terminal;
// static storage ensures that.
const VTermScreenCallbacks screen_callbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = VtCallbacks::settermprop,
    .bell = VtCallbacks::bell,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};
} // namespace

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
    switch (status.kind) {
    case ExitStatus::Exited:
        return out << "exited(" << status.value << ")";
    case ExitStatus::Signaled:
        return out << "signaled(" << status.value << ")";
    default:
        return out << "timed out";
    }
}

std::ostream& operator<<(std::ostream& out, const Pos& pos) {
    return out << "(" << pos.row << ", " << pos.col << ")";
}

Terminal::Terminal() : vt_(std::make_unique<Vt>()) {
    std::string pattern = std::filesystem::temp_directory_path() / "kestro-home-XXXXXX";
    // mkdtemp() replaces the X's in place, so pattern holds the real directory name afterwards.
    // Each Terminal gets its own home, and the destructor deletes it.
    if (!mkdtemp(pattern.data())) fail("mkdtemp");
    home_ = pattern;
}

Terminal::~Terminal() {
    if (pid_ > 0) {
        // The whole group: shells and helpers the program started go too.
        kill(-pid_, SIGKILL);
        // Skipped once pump() has collected the child, since its status can be fetched only once.
        // The group is still killed above, as helpers may outlive their leader.
        if (!reaped_) waitpid(pid_, nullptr, 0);
        // As subreaper we inherit the group's orphans; reap them so none is left behind.
        while (waitpid(-pid_, nullptr, 0) > 0 || errno == EINTR) {
        }
    }
    for (int* fd : {&master_, &slave_, &pidfd_, &in_, &out_fd_, &err_fd_})
        close_fd(*fd);
    // The error_code overload is used because an exception thrown from a destructor would end the
    // test process.
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

void Terminal::run_kestro(const std::vector<std::string>& args, const RunOptions& options) {
    std::vector<std::string> command{kestro_binary()};
    command.insert(command.end(), args.begin(), args.end());
    run(command, options);
}

// Sets up in a fixed order: the emulator, the pseudo-terminal, the optional pipes, the argument
// and environment arrays, then the fork. Failures before or at the fork throw; a failing chdir or
// exec shows up as exit status 127 with a message on the child's standard error.
void Terminal::run(const std::vector<std::string>& args, const RunOptions& options) {
    if (pid_ > 0 || args.empty()) throw std::logic_error("harness: run() needs a command, once");
    // A child that exits early must not kill the test through SIGPIPE; the child gets the
    // default back before exec.
    std::signal(SIGPIPE, SIG_IGN);
    // Orphaned descendants are then re-parented to this process, which lets the destructor wait
    // for them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    vt_->vt = vterm_new(options.rows, options.cols);
    vterm_set_utf8(vt_->vt, 1);
    vterm_output_set_callback(vt_->vt, on_vterm_output, this);
    vt_->screen = vterm_obtain_screen(vt_->vt);
    vterm_screen_set_callbacks(vt_->screen, &screen_callbacks, this);
    vterm_screen_enable_altscreen(vt_->screen, 1);
    // Comes after the callbacks are installed, so properties reported during the reset already
    // reach the Terminal's fields.
    vterm_screen_reset(vt_->screen, 1);

    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.cols);
    int child_tty = -1;
    if (openpty(&master_, &child_tty, nullptr, nullptr, &size) < 0) fail("openpty");
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) fail("ptsname_r");
    // Our own description of the terminal, non-blocking without touching the child's, kept
    // open so the termios can be read after the child is gone.
    slave_ = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0) fail("open pty");
    set_nonblocking(master_);

    int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
    if (options.stdin_pipe && pipe(in_pipe) < 0) fail("pipe");
    // Exactly one of the two output pipes is made: standard error is captured unless standard
    // output is, in which case standard error goes to the terminal. Ends that are not created stay
    // -1.
    if (options.stdout_pipe ? pipe(out_pipe) < 0 : pipe(err_pipe) < 0) fail("pipe");
    int child_fds[3] = {options.stdin_pipe ? in_pipe[0] : child_tty,
                        options.stdout_pipe ? out_pipe[1] : child_tty,
                        options.stdout_pipe ? child_tty : err_pipe[1]};

    // Everything the child needs is built before fork: it only calls async-signal-safe functions.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!pinned_variable(*e)) env.emplace_back(*e);
    env.push_back("TERM=" + options.term);
    env.push_back("HOME=" + home_);
    env.push_back("LC_ALL=C");
    for (const auto& [key, value] : options.env) {
        // Removing the old entry first lets an option override both inherited and pinned values,
        // TERM and HOME included, without leaving duplicates. The "=" in the prefix keeps HOME
        // from also matching a name such as HOMEPAGE.
        std::erase_if(env, [&](const std::string& e) { return e.starts_with(key + "="); });
        env.push_back(key + "=" + value);
    }
    // These arrays point into env and args_copy, so neither may change from here until the child
    // has called exec.
    std::vector<char*> envp, argv;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args_copy = args;
    for (auto& a : args_copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string exec_error = "harness: cannot execute " + args[0] + "\n";
    const char* cwd = options.cwd.empty() ? nullptr : options.cwd.c_str();

    pid_ = fork();
    if (pid_ < 0) fail("fork");
    if (pid_ == 0) {
        // Makes the child leader of a new session and process group, both numbered pid_.
        // program_asleep() finds the program's processes by that session, and the destructor kills
        // by that group.
        setsid();
        // Makes the pseudo-terminal the controlling terminal of the new session, so Ctrl-C and
        // window size changes arrive as signals.
        ioctl(child_tty, TIOCSCTTY, 0);
        // Lift the sources above 2 first so no dup2 overwrites one still needed.
        int lifted[3];
        for (int i = 0; i < 3; ++i)
            lifted[i] = fcntl(child_fds[i], F_DUPFD, 3);
        for (int i = 0; i < 3; ++i)
            dup2(lifted[i], i);
        // Closes the lifted copies, the master and whatever else the test process had open, so the
        // program starts with descriptors 0, 1 and 2 only.
        close_range(3, ~0U, 0);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        // Handlers are reset by exec anyway, but ignored signals stay ignored, the SIGPIPE setting
        // above among them. The calls for SIGKILL and SIGSTOP fail without effect.
        for (int sig = 1; sig < NSIG; ++sig)
            sigaction(sig, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        // The blocked-signal mask survives exec as well, so it is emptied here.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (cwd == nullptr || chdir(cwd) == 0) execvpe(argv[0], argv.data(), envp.data());
        // Reached when chdir or exec failed. Descriptor 2 is already in place, so the text lands
        // in err_, or on the screen when standard output is piped.
        ssize_t ignored = write(2, exec_error.data(), exec_error.size());
        (void)ignored;
        _exit(127);
    }

    close(child_tty);
    // The parent has to drop the child's ends: a write end kept here would prevent end of file on
    // the output pipes, and a kept read end would hide that the program stopped reading its input.
    for (int fd : {in_pipe[0], out_pipe[1], err_pipe[1]})
        if (fd >= 0) close(fd);
    in_ = in_pipe[1];
    out_fd_ = out_pipe[0];
    err_fd_ = err_pipe[0];
    for (int fd : {in_, out_fd_, err_fd_})
        if (fd >= 0) set_nonblocking(fd), fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    // Becomes readable when the child exits, which wakes poll() at once. If the call fails the
    // field is -1 and pump() falls back to checking with waitpid().
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

// Receives each byte libvterm wants to send to the program: encoded keys, mouse reports and
// answers to queries. While probe_key() runs they go to probe_ instead, so the program never sees
// them.
void Terminal::on_vterm_output(const char* s, size_t len, void* self) {
    auto* t = static_cast<Terminal*>(self);
    (t->probing_ ? t->probe_ : t->to_master_).append(s, len);
}

// libvterm acts only on the first mode of "ESC [ ? m1 ; m2 h" (or l), and curses switches the
// mouse with exactly such a pair (1006;1000), so those sequences reach it one mode at a time.
// Two repairs of libvterm 0.1.4 happen here, before it sees the bytes: it applies only the first
// mode of a combined private-mode sequence (curses switches the mouse on with ESC[?1006;1000h),
// and its repeat sequence (ESC[<n>b, curses' "rep") wraps one column early at the right margin,
// so repeats are expanded into the characters they stand for.
void Terminal::feed(const char* data, size_t len) {
    std::string clean;
    for (size_t i = 0; i < len; ++i) {
        char b = data[i];
        if (b == '\x1b') {
            // An ESC ends whatever sequence was still being collected; that one is passed on
            // unchanged and a new one begins. mode_seq_ lives across calls, so a sequence split
            // between two reads is still recognised.
            clean += mode_seq_;
            mode_seq_ = "\x1b";
            continue;
        }
        if (mode_seq_.empty()) {
            clean += b;
            if (static_cast<unsigned char>(b) >= 0x20 && b != 0x7f) last_graphic_ = b;
            continue;
        }
        mode_seq_ += b;
        size_t n = mode_seq_.size();
        bool is_private = n > 2 && mode_seq_[2] == '?';
        // Keeps collecting while the bytes can still form "ESC [", an optional '?' and then digits
        // or ';'. The limit of 64 bytes stops endless parameters from being held back; such a
        // sequence is passed on as it is.
        if ((n == 2 && b == '[') || (n == 3 && b == '?') ||
            (n > 2 && n < 64 && (std::isdigit(static_cast<unsigned char>(b)) || b == ';')))
            continue;
        if (is_private && n > 3 && (b == 'h' || b == 'l')) {
            // Drops the three leading bytes and the final letter. For ESC[?1006;1000h n is 13, so
            // modes is the 9 characters "1006;1000" and the loop emits ESC[?1006h and ESC[?1000h.
            // Empty parameters are skipped.
            std::string_view modes(mode_seq_.data() + 3, n - 4);
            for (size_t at = 0; at <= modes.size();) {
                size_t end = std::min(modes.find(';', at), modes.size());
                if (end > at) clean += "\x1b[?" + std::string(modes.substr(at, end - at)) + b;
                at = end + 1;
            }
        } else if (!is_private && n > 2 && mode_seq_[1] == '[' && b == 'b' && last_graphic_ != 0) {
            // A missing count means 1. After an 'x', ESC[4b gives n = 4 and atoi reads 4, so four
            // more 'x' are added. The clamp turns 0 into 1 and bounds the memory a huge count
            // could take.
            int count = n > 3 ? std::atoi(mode_seq_.c_str() + 2) : 1;
            clean.append(static_cast<size_t>(std::clamp(count, 1, 4096)), last_graphic_);
        } else {
            clean += mode_seq_;
        }
        mode_seq_.clear();
    }
    if (!clean.empty()) vterm_input_write(vt_->vt, clean.data(), clean.size());
}

// Passes output straight to feed() unless a mark is awaited. Then it searches the collected bytes,
// feeds what precedes the mark and removes the mark itself, so libvterm never sees it.
void Terminal::take_master(const char* data, size_t len) {
    if (!syncing_) return feed(data, len);
    sync_tail_.append(data, len);
    size_t at = sync_tail_.find(sync_mark);
    if (at != std::string::npos) {
        feed(sync_tail_.data(), at);
        std::string rest = sync_tail_.substr(at + sync_mark.size());
        sync_tail_.clear();
        // Several marks can be under way, for example when settle() ran out of time and the child
        // then exited. Only the last one ends the wait, so with two pending the first merely
        // lowers the count and the rest is searched again.
        if (--syncs_pending_ > 0) return take_master(rest.data(), rest.size());
        syncing_ = false;
        // Only a mark awaited after the exit proves that nothing more will come; one sent by
        // settle() leaves this false.
        output_complete_ = reaped_;
        feed(rest.data(), rest.size());
        return;
    }
    // Keep what could be the start of the mark; the rest is screen output.
    size_t keep = std::min(sync_tail_.size(), sync_mark.size() - 1);
    feed(sync_tail_.data(), sync_tail_.size() - keep);
    sync_tail_.erase(0, sync_tail_.size() - keep);
}

// Called once, by pump(), when waitpid() has returned the child's status. It records the status
// and starts the last sync; wait_exit() and wait_for() treat the output as finished only when that
// mark returns.
void Terminal::reap(int status) {
    reaped_ = true;
    status_ = WIFSIGNALED(status) ? ExitStatus::signaled(WTERMSIG(status))
                                  : ExitStatus::exited(WEXITSTATUS(status));
    close_fd(pidfd_);
    // Pipe writes are complete when write() returns, so what is there now is all of it.
    for (auto [fd, sink] : {std::pair{&err_fd_, &err_}, std::pair{&out_fd_, &out_}}) {
        char buf[4096];
        ssize_t n;
        while (*fd >= 0 && (n = read(*fd, buf, sizeof buf)) > 0)
            sink->append(buf, n);
    }
    // Terminal output goes through the line discipline's queue, which may lag behind.
    syncing_ = true;
    ++syncs_pending_;
    to_slave_ += sync_mark;
}

// Every process of the program's session (it is the session leader) is sleeping or stopped, so
// none of them is drawing.
bool Terminal::program_asleep() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        std::string stat = read_small_file(entry.path() / "stat");
        // "pid (comm) state ppid pgrp session ..."; comm may hold anything, even ")".
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long ppid = 0, pgrp = 0, session = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld %ld", &state, &ppid, &pgrp,
                        &session) != 4 ||
            session != pid_)
            continue;
        // R is running or ready to run and D is an uninterruptible wait, which ends without
        // outside input. Either means more output may follow.
        if (state == 'R' || state == 'D') return false;
    }
    return true;
}

// Pumps until the program is asleep, then sends one mark and waits for it, so that the screen
// holds all that was written before. It gives up silently at the deadline and stops early if the
// child exits.
void Terminal::settle(std::chrono::steady_clock::time_point until) {
    while (!reaped_ && std::chrono::steady_clock::now() < until) {
        pump(0);
        if (!program_asleep()) {
            // Waits up to a millisecond between scans of /proc, so a busy program gets time to
            // run.
            pump(1);
            continue;
        }
        // What the program wrote before falling asleep reaches us before a mark written now.
        syncing_ = true;
        ++syncs_pending_;
        to_slave_ += sync_mark;
        while (syncing_ && !reaped_ && std::chrono::steady_clock::now() < until)
            pump(remaining_ms(until));
        return;
    }
}

// One round of input and output: waits up to timeout_ms for an event, then moves what it can
// without blocking. Callers loop around it with their own condition and deadline, so returning
// early, on a signal for instance, does no harm.
void Terminal::pump(int timeout_ms) {
    enum { Master, Slave, In, Out, Err, Pid, Count };
    pollfd fds[Count] = {};
    // POLLOUT is requested only while bytes are queued, because a writable descriptor would
    // otherwise end every poll() at once. Entries set to -1 are ignored by poll().
    fds[Master] = {master_, static_cast<short>(POLLIN | (to_master_.empty() ? 0 : POLLOUT)), 0};
    fds[Slave] = {to_slave_.empty() ? -1 : slave_, POLLOUT, 0};
    fds[In] = {to_stdin_.empty() ? -1 : in_, POLLOUT, 0};
    fds[Out] = {out_fd_, POLLIN, 0};
    fds[Err] = {err_fd_, POLLIN, 0};
    fds[Pid] = {reaped_ ? -1 : pidfd_, POLLIN, 0};
    // Without a pidfd the exit is noticed by looking again every few milliseconds.
    if (!reaped_ && pidfd_ < 0) timeout_ms = std::min(timeout_ms, 10);
    if (poll(fds, Count, timeout_ms) < 0) return;

    char buf[4096];
    ssize_t n;
    // Bounded, so a program that writes without pause cannot keep us from its exit and input.
    for (int i = 0; i < 64 && (fds[Master].revents & POLLIN); ++i) {
        if ((n = read(master_, buf, sizeof buf)) <= 0) break;
        take_master(buf, n);
    }
    if ((fds[Master].revents & POLLOUT) &&
        (n = write(master_, to_master_.data(), to_master_.size())) > 0)
        to_master_.erase(0, n);
    if ((fds[Slave].revents & POLLOUT) &&
        (n = write(slave_, to_slave_.data(), to_slave_.size())) > 0)
        to_slave_.erase(0, n);
    // POLLERR means the read end is closed. The write is still tried, since its EPIPE is what
    // empties the queue; without that flush_writes() would wait for its deadline.
    if (fds[In].revents & (POLLOUT | POLLERR)) {
        n = write(in_, to_stdin_.data(), to_stdin_.size());
        if (n > 0)
            to_stdin_.erase(0, n);
        else if (n < 0 && errno == EPIPE)
            to_stdin_.clear(); // the reader is gone
    }
    for (auto [i, fd, sink] :
         {std::tuple{Out, &out_fd_, &out_}, std::tuple{Err, &err_fd_, &err_}}) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        for (int j = 0; j < 64 && (n = read(*fd, buf, sizeof buf)) > 0; ++j)
            sink->append(buf, n);
        // Zero is end of file, so the descriptor is closed and later rounds skip it. A result of
        // -1 usually means nothing is there yet, and the pipe stays open.
        if (n == 0) close_fd(*fd);
    }
    int status;
    // Comes last, so output that was ready in this round is taken before reap() changes the state.
    if (!reaped_ && (pidfd_ < 0 || (fds[Pid].revents & POLLIN)) &&
        waitpid(pid_, &status, WNOHANG) == pid_)
        reap(status);
}

// Pumps until the kernel has taken all queued input, which does not mean the program has read it.
// It throws if bytes remain at the deadline, but an exit of the child simply discards them.
void Terminal::flush_writes(std::chrono::steady_clock::time_point until) {
    pump(0);
    while ((!to_master_.empty() || (!to_stdin_.empty() && in_ >= 0)) && !reaped_ &&
           std::chrono::steady_clock::now() < until)
        pump(remaining_ms(until));
    if (reaped_) {
        // Nobody is left to read it.
        to_master_.clear();
        to_stdin_.clear();
    }
    if (!to_master_.empty() || !to_stdin_.empty())
        throw std::runtime_error("harness: the program does not read its input");
    // Closing waits until the queue is empty, so the program receives every byte before end of
    // file.
    if (close_stdin_pending_) {
        close_fd(in_);
        close_stdin_pending_ = false;
    }
}

// Asks libvterm how it would encode a key in its current modes and returns the bytes without
// sending them.
std::string Terminal::probe_key(int key) const {
    probing_ = true;
    probe_.clear();
    vterm_keyboard_key(vt_->vt, static_cast<VTermKey>(key), VTERM_MOD_NONE);
    probing_ = false;
    return probe_;
}

void Terminal::send_key(Key key) {
    // Output already waiting is applied first, because modes the program has just set decide how
    // libvterm encodes the key.
    pump(0);
    static constexpr struct {
        Key key;
        VTermKey vkey;
        VTermModifier mod;
    } keys[] = {
        {Key::Enter, VTERM_KEY_ENTER, VTERM_MOD_NONE},
        {Key::Esc, VTERM_KEY_ESCAPE, VTERM_MOD_NONE},
        {Key::Tab, VTERM_KEY_TAB, VTERM_MOD_NONE},
        {Key::BackTab, VTERM_KEY_TAB, VTERM_MOD_SHIFT},
        {Key::Backspace, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE},
        {Key::Delete, VTERM_KEY_DEL, VTERM_MOD_NONE},
        {Key::Insert, VTERM_KEY_INS, VTERM_MOD_NONE},
        {Key::Up, VTERM_KEY_UP, VTERM_MOD_NONE},
        {Key::Down, VTERM_KEY_DOWN, VTERM_MOD_NONE},
        {Key::Left, VTERM_KEY_LEFT, VTERM_MOD_NONE},
        {Key::Right, VTERM_KEY_RIGHT, VTERM_MOD_NONE},
        {Key::Home, VTERM_KEY_HOME, VTERM_MOD_NONE},
        {Key::End, VTERM_KEY_END, VTERM_MOD_NONE},
        {Key::PageUp, VTERM_KEY_PAGEUP, VTERM_MOD_NONE},
        {Key::PageDown, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE},
    };
    if (key >= Key::F1) {
        // Function keys are numbered by their distance from F1, so a key two places after it gives
        // n = 3. This relies on the enum listing them consecutively, after all the keys in the
        // table.
        int n = static_cast<int>(key) - static_cast<int>(Key::F1) + 1;
        vterm_keyboard_key(vt_->vt, static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), VTERM_MOD_NONE);
    } else {
        for (const auto& k : keys)
            if (k.key == key) vterm_keyboard_key(vt_->vt, k.vkey, k.mod);
    }
    flush_writes(std::chrono::steady_clock::now() + default_deadline);
}

void Terminal::send_ctrl(char letter) {
    // Keeps the low five bits, so 'c' (0x63) and 'C' (0x43) both give 0x03, the byte for Ctrl-C.
    type(std::string(1, static_cast<char>(letter & 0x1f)));
}

void Terminal::type(std::string_view text) {
    pump(0);
    to_master_.append(text);
    flush_writes(std::chrono::steady_clock::now() + default_deadline);
}

// Returns false without sending anything when the program has not switched mouse reporting on.
// Otherwise libvterm encodes a press and a release of button 1 at the zero-based cell, in the
// protocol the program chose.
bool Terminal::click(int row, int col) {
    pump(0);
    if (mouse_mode_ == 0) return false;
    vterm_mouse_move(vt_->vt, row, col, VTERM_MOD_NONE);
    vterm_mouse_button(vt_->vt, 1, true, VTERM_MOD_NONE);
    vterm_mouse_button(vt_->vt, 1, false, VTERM_MOD_NONE);
    flush_writes(std::chrono::steady_clock::now() + default_deadline);
    return true;
}

void Terminal::resize(int rows, int cols, bool take_output) {
    // Without take_output, bytes still queued at the master are drawn later, on a screen that
    // already has the new size.
    if (take_output) pump(0);
    vterm_set_size(vt_->vt, rows, cols);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    // The kernel sends SIGWINCH to the foreground group when the size changes. The emulator is
    // resized before that, so the program's redraw meets a screen of the right size.
    if (ioctl(master_, TIOCSWINSZ, &size) < 0) fail("TIOCSWINSZ");
}

void Terminal::write_stdin(std::string_view data) {
    if (in_ < 0) throw std::logic_error("harness: standard input is not a pipe, or closed");
    to_stdin_.append(data);
    flush_writes(std::chrono::steady_clock::now() + default_deadline);
}

void Terminal::close_stdin() {
    close_stdin_pending_ = true;
    flush_writes(std::chrono::steady_clock::now() + default_deadline);
}

// Checks pred before looking at the deadline, so a deadline of zero still gets one check. After a
// match it settles within the time left and does not ask pred again.
bool Terminal::wait_for(const std::function<bool(const Terminal&)>& pred,
                        std::chrono::milliseconds deadline) {
    auto until = std::chrono::steady_clock::now() + deadline;
    pump(0);
    for (;;) {
        if (pred(*this)) {
            settle(until);
            return true;
        }
        // Once the output is complete the screen cannot change any more, so waiting on would be
        // pointless.
        if (output_complete_ || std::chrono::steady_clock::now() >= until) return false;
        pump(remaining_ms(until));
    }
}

bool Terminal::wait_for_text(std::string_view text, std::chrono::milliseconds deadline) {
    return wait_for([text](const Terminal& t) { return t.contains(text); }, deadline);
}

ExitStatus Terminal::wait_exit(std::chrono::milliseconds deadline) {
    auto until = std::chrono::steady_clock::now() + deadline;
    pump(0);
    // Waits for the final mark and not just for the exit, so the screen is complete on return. If
    // only the mark is late, the exit status is still returned.
    while (!output_complete_ && std::chrono::steady_clock::now() < until)
        pump(remaining_ms(until));
    return reaped_ ? status_ : ExitStatus::timed_out();
}

int Terminal::height() const {
    int rows = 0, cols = 0;
    vterm_get_size(vt_->vt, &rows, &cols);
    return rows;
}

int Terminal::width() const {
    int rows = 0, cols = 0;
    vterm_get_size(vt_->vt, &rows, &cols);
    return cols;
}

Cell Terminal::cell(int r, int c) const {
    VTermScreenCell vc{};
    Cell cell;
    // A position outside the screen yields a default Cell, not an error.
    if (!vterm_screen_get_cell(vt_->screen, VTermPos{r, c}, &vc)) return cell;
    cell.ch = vc.chars[0] == 0 ? U' ' : static_cast<char32_t>(vc.chars[0]);
    cell.shown = shown_char(cell.ch);
    cell.fg = cell_color(vc.fg, VTERM_COLOR_IS_DEFAULT_FG(&vc.fg));
    cell.bg = cell_color(vc.bg, VTERM_COLOR_IS_DEFAULT_BG(&vc.bg));
    cell.bold = vc.attrs.bold;
    cell.underline = vc.attrs.underline != VTERM_UNDERLINE_OFF;
    cell.italic = vc.attrs.italic;
    cell.blink = vc.attrs.blink;
    cell.reverse = vc.attrs.reverse;
    return cell;
}

std::string Terminal::row(int r) const {
    std::string text;
    for (int c = 0, n = width(); c < n; ++c)
        text += cell(r, c).shown;
    // On a blank row find_last_not_of() returns npos, and npos + 1 wraps to 0, so the whole string
    // is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Like row(), but with the real characters as UTF-8, combining marks included. An index into this
// string is therefore a byte offset and need not be a column.
std::string Terminal::text_row(int r) const {
    std::string text;
    auto put = [&text](uint32_t c) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | c >> 6);
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three-byte form: U+2502 gives 0xE2, then 0x94, then 0x82, carrying 4, 6 and 6 bits
            // of the code.
            text += static_cast<char>(0xE0 | c >> 12);
            text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | c >> 18);
            text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (int c = 0, n = width(); c < n; ++c) {
        VTermScreenCell vc{};
        if (!vterm_screen_get_cell(vt_->screen, VTermPos{r, c}, &vc)) break;
        if (vc.chars[0] == 0) {
            text += ' ';
            continue;
        }
        for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && vc.chars[k] != 0; ++k)
            put(vc.chars[k]);
        // A wide character fills two columns; the second holds no text of its own and is skipped.
        if (vc.width > 1) c += vc.width - 1;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<std::string> Terminal::rows() const {
    return rows(0, height() - 1);
}

// Both ends are included, and the result is empty when last is less than first.
std::vector<std::string> Terminal::rows(int first, int last) const {
    std::vector<std::string> out;
    for (int r = first; r <= last; ++r)
        out.push_back(row(r));
    return out;
}

bool Terminal::contains(std::string_view text) const {
    return find(text).row >= 0;
}

// Searches row() text from the top and returns the first match, so text spanning two rows is not
// found, nor are blanks past a row's last visible character. Line drawing has to be given as + -
// |. contains() takes a row of 0 or more as found.
Pos Terminal::find(std::string_view text) const {
    for (int r = 0, n = height(); r < n; ++r) {
        size_t at = row(r).find(text);
        if (at != std::string::npos) return {r, static_cast<int>(at)};
    }
    return {};
}

Pos Terminal::cursor() const {
    // Taken from libvterm's state layer, so it is the position after the last byte fed, even while
    // the cursor is hidden.
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_->vt), &pos);
    return {pos.row, pos.col};
}

// Numbers rows from 0, as row() and find() do, so a position in a failure message can be looked up
// directly.
std::string Terminal::dump() const {
    std::string out = "screen " + std::to_string(height()) + "x" + std::to_string(width()) +
                      ", cursor " + std::to_string(cursor().row) + "," +
                      std::to_string(cursor().col) + ":\n";
    for (int r = 0, n = height(); r < n; ++r) {
        char number[16];
        snprintf(number, sizeof number, "%3d|", r);
        out += number + row(r) + "\n";
    }
    if (!err_.empty()) out += "stderr: " + err_ + "\n";
    if (!out_.empty()) out += "stdout: " + out_ + "\n";
    return out;
}

// Application mode shows in what keys send: Up becomes ESC O A where it is normally ESC [ A, and
// keypad 0 sends a sequence where it is normally a plain "0". Either change counts.
bool Terminal::keypad_transmit() const {
    return probe_key(VTERM_KEY_UP).starts_with("\x1bO") || probe_key(VTERM_KEY_KP_0) != "0";
}

// Reads through the harness's own slave descriptor, so it works both while the program runs and
// after it has exited.
termios Terminal::modes() const {
    termios t{};
    if (tcgetattr(slave_, &t) < 0) fail("tcgetattr");
    return t;
}

// Lists the terminal settings a program has left changed, joined by "; ". An empty string means
// none of these checks found anything. Call it after wait_exit(), since the emulator's fields
// reflect only output already fed.
std::string Terminal::mode_faults() const {
    std::vector<std::string> faults;
    if (alt_screen_) faults.push_back("alternate screen on");
    if (!cursor_visible_) faults.push_back("cursor hidden");
    if (mouse_mode_ != 0) faults.push_back("mouse reporting on");
    if (keypad_transmit()) faults.push_back("keypad transmit on");
    termios t = modes();
    if (!(t.c_lflag & ICANON)) faults.push_back("ICANON off");
    if (!(t.c_lflag & ECHO)) faults.push_back("ECHO off");
    std::string text;
    for (const auto& f : faults)
        text += (text.empty() ? "" : "; ") + f;
    return text;
}

} // namespace harness
