/*
 * Drives the input loop through a curses screen held in memory and checks which key comes back,
 * what the attached readers log, what the trace holds and how the callback list changes. Queued
 * keys are read first; once they run out, the silent keyboard pipe makes a read wait, poll or time
 * out. The loop works on process-wide state, so the fixture resets it before a test and takes the
 * callbacks and windows apart afterwards. Readers write to one log string, so the order of
 * deliveries can be compared as text. The final test forks and gathers its evidence through pipes,
 * because the work happens in other processes.
 */
#include "interact/keys.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "cli/cli_test_support.h"
#include "cli/kestro.h"
#include "screen/memory_screen_test.h"
#include "screen/screen.h"

namespace {

// 'x' is the one plain letter with a binding, so 'y', 'w' and 'q' reach the tests unchanged. Tab
// has no row either, which lets it come back as '\t' when no callback is attached.
constexpr key_binding input_test_bindings[] = {
    KST_CHAR_KEY('x', KSTK_OK),
    KST_HELP_KEYS,
    KST_FUNC_KEY(KEY_BTAB, KSTK_FIELD_PREV),
    KST_END_KEYS,
};
// The table is handed over without its length, so the end row is the only mark of where it stops.
static_assert(kst_bindings_terminated(input_test_bindings));

// A reader of the kind gauges and tail boxes attach: it logs what it is given.
struct test_reader {
    // Must stay the first member: the callbacks receive a pointer to it and cast that to the whole
    // record.
    input_callback cb;
    // A pointer rather than a string, because the record comes zero-filled and is released with
    // free(), which runs no destructors.
    std::string* log;
    char name;
    int stop_key;       // on_key answers false for this key
    bool input_changes; // what on_input answers
};

// Logs the name and the decimal key, so '1' given to reader a becomes "a49 ". Answering false
// tells the loop that the reader is finished and can be detached.
bool reader_key(input_callback* cb, int key, int, int*) {
    auto* reader = reinterpret_cast<test_reader*>(cb);
    *reader->log += reader->name;
    *reader->log += std::to_string(key) + " ";
    return key != reader->stop_key;
}

// Takes one line per call, so "line one\n" is logged as "in:line one\n"; at end of input nothing
// is logged.
bool reader_input(input_callback* cb) {
    auto* reader = reinterpret_cast<test_reader*>(cb);
    char line[64];
    if (fgets(line, sizeof line, cb->input) != nullptr) *reader->log += std::string("in:") + line;
    return reader->input_changes;
}

// Points at the fixture's log while a test wants releases recorded; TearDown clears it because
// that string dies with the fixture.
std::string* freed_log = nullptr;
void reader_free(input_callback* cb) {
    if (freed_log != nullptr)
        *freed_log += std::string("free:") + reinterpret_cast<test_reader*>(cb)->name;
}

// A pipe whose write end the test holds; the read end is given away as a stream.
struct test_pipe {
    int read_fd = -1;
    int write_fd = -1;
    test_pipe() {
        int fds[2];
        if (pipe(fds) == 0) {
            read_fd = fds[0];
            write_fd = fds[1];
        }
    }
    // Closes the write end alone, since the read end belongs to the stream made from it. A test
    // that closes write_fd itself sets it to -1, or the number would be closed twice, perhaps
    // after another file has taken it.
    ~test_pipe() {
        if (write_fd >= 0) close(write_fd);
    }
    void send(const char* text) const {
        ssize_t written = write(write_fd, text, strlen(text));
        EXPECT_EQ(written, static_cast<ssize_t>(strlen(text)));
    }
};

// Curses in memory; keys are queued with ungetch and the keyboard is a pipe that stays silent,
// so that a read with a time-out really waits.
class InputTest : public testing::Test {
  protected:
    void SetUp() override {
        kestro_state = kestro_state_t{};
        kestro_vars = kestro_vars_t{};
        // The result starts in the fixture's own array with result_size 0; TearDown frees the
        // buffer only when that size is no longer 0, so the array never reaches free().
        kestro_vars.input_result = result;
        result[0] = '\0';
        kestro_state.output = stdout;
        ASSERT_TRUE(screen.started());
        win = kst_create_window(10, 40, 2, 2);
        kst_register_window(win, "inputtest", input_test_bindings);
        kst_forget_last_key();
    }

    void TearDown() override {
        // Callbacks go before windows, because detaching a reader can delete its window, which
        // must still exist then. The loop ends only because each detach unlinks the head.
        while (kestro_state.callback_list != nullptr)
            kst_detach_callback(kestro_state.callback_list);
        while (kestro_state.window_list != nullptr)
            kst_delete_window(kestro_state.window_list->window);
        kst_clear_bindings();
        if (kestro_state.trace_output != nullptr) fclose(kestro_state.trace_output);
        if (kestro_vars.result_size != 0) free(kestro_vars.input_result);
        freed_log = nullptr;
    }

    // Queues keys so that they are read in the order given.
    static void type(std::vector<int> keys) {
        // Drops keys an earlier case left unread. ungetch works as a stack, so the keys are pushed
        // from last to first: for Tab then '1', '1' is pushed first and Tab comes out first.
        flushinp();
        for (auto k = keys.rbegin(); k != keys.rend(); ++k)
            ungetch(*k);
    }

    // With attach false the record is filled in but not linked, for tests that attach it with an
    // owner slot. The record is zero-filled, so keep_window is false and the window goes with the
    // reader unless a test changes that.
    test_reader* attach_reader(char name, int stop_key, FILE* input = nullptr, bool attach = true) {
        auto* reader = reinterpret_cast<test_reader*>(kst_alloc_callback(sizeof(test_reader)));
        reader->cb.window = kst_create_window(4, 20, 14, 2);
        kst_register_window(reader->cb.window, "reader", input_test_bindings);
        reader->cb.on_key = reader_key;
        reader->cb.on_input = reader_input;
        reader->cb.input = input;
        reader->log = &log;
        reader->name = name;
        reader->stop_key = stop_key;
        reader->input_changes = true;
        if (attach) kst_attach_callback(&reader->cb);
        return reader;
    }

    std::string trace() { return stream_text(kestro_state.trace_output); }

    saved_settings saved;
    // Declared before screen, whose initialiser uses its read end; members are built in this order
    // and destroyed in reverse.
    test_pipe keyboard;
    memory_screen screen{fdopen(keyboard.read_fd, "r")};
    WINDOW* win = nullptr;
    std::string log;
    char result[2049];
};

struct KeyCase {
    const char* what;
    std::vector<int> typed;
    int key;
    // 0 for a plain character, 1 for a curses key, and the program's code itself when a binding
    // matched.
    int fkey;
};

// Ctrl-V takes the next key literally: Ctrl-N gives 14 ('N' & 0x1f), and 'x' skips its binding.
// Rows with a consumed key queue a 'y' behind it, since the read goes on to the next key and would
// otherwise block on the silent keyboard.
const KeyCase key_cases[] = {
    {"bound character", {'x'}, KSTK_OK, KSTK_OK},
    {"unbound character", {'y'}, 'y', 0},
    {"curses key", {KEY_DOWN}, KEY_DOWN, 1},
    {"resize passes through", {KEY_RESIZE}, KEY_RESIZE, 1},
    {"literal control key", {KST_CTRL('V'), KST_CTRL('N')}, 14, 0},
    {"literal bound key", {KST_CTRL('V'), 'x'}, 'x', 0},
    {"repaint is consumed", {KST_CTRL('L'), 'y'}, 'y', 0},
    {"dump is consumed", {KST_CTRL('T'), 'y'}, 'y', 0},
    {"help key without --hfile", {KEY_F(1), 'y'}, 'y', 0},
    {"tab without callbacks", {'\t'}, '\t', 0},
};

TEST_F(InputTest, KeysAreTranslatedAndSharedKeysConsumed) {
    for (const KeyCase& c : key_cases) {
        type(c.typed);
        // No case expects -5, so a read that leaves fkey untouched is noticed.
        int fkey = -5;
        EXPECT_EQ(kst_getc(win, &fkey), c.key) << c.what;
        EXPECT_EQ(fkey, c.fkey) << c.what;
        // The last key is remembered as typed, before translation: for the bound 'x' it is 120,
        // not 513.
        EXPECT_EQ(kst_last_key(), c.typed.back()) << c.what;
    }
}

TEST_F(InputTest, KeysAndDumpsGoToTheTrace) {
    kestro_state.trace_output = tmpfile();
    mvwaddstr(win, 1, 1, "hello");
    // Ctrl-T is 'T' & 0x1f, or 0x14, and writes the window dump; 'x' then ends the read and is
    // traced under its bound name, 513 being 0x201.
    type({KST_CTRL('T'), 'x'});
    int fkey = 0;
    EXPECT_EQ(kst_getc(win, &fkey), KSTK_OK);
    std::string text = trace();
    EXPECT_NE(text.find("chr ^T (ch=0x14, fkey=0)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("window 10x40 at 2,2\n  0:"), std::string::npos) << text;
    EXPECT_NE(text.find("  1: hello"), std::string::npos) << text;
    EXPECT_NE(text.find("chr KSTK_OK (ch=0x201, fkey=513)\n"), std::string::npos) << text;
}

TEST_F(InputTest, ReadErrorsAndLostWindows) {
    int fkey = 0;
    close(keyboard.write_fd); // the keyboard ends: every read fails at once
    keyboard.write_fd = -1;
    EXPECT_EQ(kst_getc(win, &fkey), -1);
    EXPECT_EQ(fkey, 0);
    EXPECT_EQ(kst_last_key(), -1);

    // Made with plain newwin, so it has no entry in the window list. The refused read leaves the
    // queued 'y' alone, and the next read on win receives it.
    WINDOW* stray = newwin(2, 2, 0, 0);
    type({'y'});
    EXPECT_EQ(kst_getc(stray, &fkey), -1) << "an unlisted window reads nothing";
    EXPECT_EQ(kst_getc(win, &fkey), 'y');
    delwin(stray);

    kestro_state.trace_output = tmpfile();
    // Without an output stream the read answers the Escape code 27 and puts the reason in the
    // trace.
    kestro_state.output = nullptr;
    EXPECT_EQ(kst_getc(win, &fkey), 27);
    EXPECT_NE(trace().find("# kst_getc: input or output is invalid\n"), std::string::npos);
}

struct ArmCase {
    int timeout_seconds;
    int pause_poll;
    bool inputs;
    // Milliseconds returned by kst_arm_timeout, while key_wait is the wait set on the window, -1
    // meaning it blocks.
    int interval;
    int key_wait;
};

TEST_F(InputTest, ArmingTheTimeOut) {
    // Three seconds become 3000 ms for both values. Inputs or a nonzero pause_poll turn the wait
    // into a 10 ms poll and the returned interval into 0. A negative time-out is still scaled, -2
    // to -2000, but blocks; INT32_MAX seconds are capped instead of overflowing.
    const ArmCase cases[] = {
        {0, 0, false, 0, -1},      {3, 0, false, 3000, 3000},
        {3, 0, true, 0, 10},       {3, 7, false, 0, 10},
        {-2, 0, false, -2000, -1}, {INT32_MAX, 0, false, INT32_MAX, INT32_MAX},
    };
    for (const ArmCase& c : cases) {
        kestro_vars.timeout_seconds = c.timeout_seconds;
        kestro_vars.pause_poll = c.pause_poll;
        EXPECT_EQ(kst_arm_timeout(win, c.inputs), c.interval) << c.timeout_seconds;
        EXPECT_EQ(kst_find_window(win).window->key_wait, c.key_wait) << c.timeout_seconds;
    }
    WINDOW* stray = newwin(2, 2, 0, 0);
    EXPECT_EQ(kst_arm_timeout(stray, false), 0);
    delwin(stray);
}

TEST_F(InputTest, ExpiredTimeOutActsAsEscape) {
    // With this variable set an expired time-out would end the process instead of returning 27.
    unsetenv("KESTRO_TIMEOUT");
    kestro_state.trace_output = tmpfile();
    kestro_vars.timeout_seconds = 1;
    int fkey = 7;
    EXPECT_EQ(kst_getc(win, &fkey), 27);
    EXPECT_EQ(fkey, 0);
    EXPECT_NE(trace().find("# kst_getc: timeout expired\n"), std::string::npos);
}

TEST_F(InputTest, ExpiredTimeOutEndsTheRunWhenAsked) {
    kestro_vars.timeout_seconds = 1;
    setenv("KESTRO_TIMEOUT", "0x5", 1);
    int fkey = 0;
    // The statement runs in a child process, so its exit leaves the test program running. "0x5"
    // giving exit code 5 shows that the value may be hexadecimal; the pattern is matched against
    // the child's stderr.
    EXPECT_EXIT(kst_getc(win, &fkey), testing::ExitedWithCode(5), "^\ntimeout\n$");
    unsetenv("KESTRO_TIMEOUT");
}

TEST_F(InputTest, ReadableInputIsGivenToItsReader) {
    test_pipe data;
    // -99 matches no key used here, so the reader stays attached through both reads.
    test_reader* reader = attach_reader('a', -99, fdopen(data.read_fd, "r"));
    data.send("line one\n");
    int fkey = 0;
    EXPECT_EQ(kst_getc(win, &fkey), -1) << "nothing typed: the loop hands back no key";
    EXPECT_EQ(log, "in:line one\n");
    EXPECT_FALSE(reader->cb.input_ready);

    type({'y'});
    EXPECT_EQ(kst_getc(win, &fkey), 'y') << "no focus: keys stay with the caller";
    EXPECT_EQ(log, "in:line one\n");
}

TEST_F(InputTest, TabMovesKeysBetweenReaders) {
    attach_reader('b', 'q');
    attach_reader('a', 'q'); // newest first: a heads the list
    // The first Tab focuses a, which gets '1' (49); the second moves to b, which gets '2' (50);
    // the third goes past the last reader and clears the focus, so 'w' reaches the caller.
    type({'\t', '1', '\t', '2', '\t', 'w'});
    int fkey = 0;
    EXPECT_EQ(kst_getc(win, &fkey), 'w');
    EXPECT_EQ(log, "a49 b50 ");
    EXPECT_EQ(kestro_state.focused_callback, nullptr);

    log.clear();
    // Back-tab goes to the first reader, then wraps to the last; q finishes that one.
    type({KEY_BTAB, '3', KEY_BTAB, 'q', 'w'});
    EXPECT_EQ(kst_getc(win, &fkey), 'w');
    EXPECT_EQ(log, "a51 b113 ");
    ASSERT_NE(kestro_state.callback_list, nullptr);
    EXPECT_EQ(reinterpret_cast<test_reader*>(kestro_state.callback_list)->name, 'a');
    EXPECT_EQ(kestro_state.callback_list->next, nullptr);
    EXPECT_EQ(kestro_state.focused_callback, nullptr);
}

TEST_F(InputTest, ReaderOnTheCallersWindowEndsTheRead) {
    test_reader* reader = attach_reader('a', 'q');
    // Saved before the read, because the record is freed when 'q' finishes the reader.
    WINDOW* own = reader->cb.window;
    type({'\t', 'q', 'w'});
    int fkey = 0;
    // The read cannot go on without its window, so it returns the key that finished the reader and
    // leaves 'w' queued; the next type() flushes it.
    EXPECT_EQ(kst_getc(own, &fkey), 'q') << "its window is gone with it";
    EXPECT_EQ(kestro_state.callback_list, nullptr);

    reader = attach_reader('b', 'q');
    reader->cb.keep_window = true;
    own = reader->cb.window;
    type({'\t', 'q', 'w'});
    EXPECT_EQ(kst_getc(own, &fkey), 'w') << "a kept window goes on reading";
    EXPECT_EQ(log, "a113 b113 ");
}

// With the last reader gone the read waits for a key again: the 10 ms poll would hand the widget
// an empty read, which it takes for a failed input.
TEST_F(InputTest, TheLastReaderFinishedByItsKeyLeavesABlockingRead) {
    test_pipe data; // what a tail box follows: an input, so the reads poll every 10 ms
    attach_reader('a', 'q', fdopen(data.read_fd, "r"));
    type({'\t', 'q', 'w'});
    int fkey = 0;
    EXPECT_EQ(kst_getc(win, &fkey), 'w');
    EXPECT_EQ(kestro_state.callback_list, nullptr);
    // 'w' is already queued and would come back under either wait, so key_wait is what shows that
    // the read was armed again after the reader went.
    EXPECT_EQ(kst_find_window(win).window->key_wait, -1);
}

TEST_F(InputTest, DetachClosesSharedInputOnceAndClearsTheOwner) {
    freed_log = &log;
    test_pipe data;
    FILE* shared = fdopen(data.read_fd, "r");
    // A third reference to the stream, beside the two readers'; all three must be cleared when it
    // is closed.
    kestro_state.pipe_input = shared;
    test_reader* first = attach_reader('a', 0, shared);
    input_callback* second_slot = &attach_reader('b', 0, shared, false)->cb;
    input_callback* owned = second_slot;
    // Stores the address of owned, which must stay valid until the record goes, and links b ahead
    // of a.
    kst_attach_callback_owned(&owned, reader_free);
    kst_attach_callback(second_slot); // attaching twice must not link it to itself
    ASSERT_EQ(kestro_state.callback_list, second_slot);
    ASSERT_EQ(second_slot->next, &first->cb);

    kestro_state.focused_callback = second_slot;
    // Runs the free hook while the record is still readable, since "free:b" takes its name from
    // it, then clears the owner slot, the focus and the other references to the closed stream.
    // Reader a stays listed without input, so its own detach has nothing to close.
    kst_detach_callback(second_slot);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(log, "free:b");
    EXPECT_EQ(kestro_state.pipe_input, nullptr);
    EXPECT_EQ(kestro_state.focused_callback, nullptr);
    EXPECT_EQ(first->cb.input, nullptr) << "the other reader of the stream must not close it";
    EXPECT_EQ(kestro_state.callback_list, &first->cb);
}

TEST_F(InputTest, ServicingRemovesFinishedReaders) {
    int slot = 0;
    EXPECT_FALSE(kst_service_callbacks(-1, 0, &slot)) << "nothing to service";
    test_pipe data;
    attach_reader('a', -1, fdopen(data.read_fd, "r"));
    EXPECT_TRUE(kst_service_callbacks(-1, 0, &slot)) << "nothing readable yet";
    EXPECT_EQ(log, "");
    data.send("x");
    // Once data is readable, servicing with key -1 calls on_key rather than on_input, so the log
    // holds "a-1 " and no "in:". That answer is false, the reader is removed, and an empty list
    // makes the result false.
    EXPECT_FALSE(kst_service_callbacks(-1, 0, &slot));
    EXPECT_EQ(log, "a-1 ");
    EXPECT_EQ(kestro_state.callback_list, nullptr);
}

struct LastKeyCase {
    int mode;
    const char* before;
    const char* separator; // --output-separator, or nullptr
    bool quoted;
    const char* after;
};

TEST_F(InputTest, LastKeyIsAppendedToTheResult) {
    // The newline key is written as 10. Mode 0 puts the separator in front, leaving out the
    // default space when the result is empty but keeping an explicit one: "" with ":" gives ":10".
    // Modes 1 and -1 put it after the key, and -2 adds none.
    const LastKeyCase cases[] = {
        {0, "", nullptr, false, "10"}, {0, "tag", nullptr, false, "tag 10"},
        {0, "", ":", false, ":10"},    {1, "", nullptr, false, "10 "},
        {-1, "a", ",", false, "a10,"}, {-2, "a", nullptr, false, "a10"},
    };
    for (const LastKeyCase& c : cases) {
        kestro_vars.last_key = true;
        kestro_vars.output_separator = c.separator;
        kestro_vars.quoted = c.quoted;
        kst_set_result(c.before);
        type({'\n'});
        int fkey = 0;
        kst_getc(win, &fkey);
        kst_add_last_key(c.mode);
        EXPECT_STREQ(kestro_vars.input_result, c.after) << c.mode << " " << c.before;
    }
    kestro_vars.last_key = false;
    kst_set_result("");
    kst_add_last_key(0);
    EXPECT_STREQ(kestro_vars.input_result, "") << "nothing without --last-key";
    kestro_vars.last_key = true;
    kst_forget_last_key();
    kst_add_last_key(-2);
    // A forgotten key is stored as -1 and is still written out when --last-key is on.
    EXPECT_STREQ(kestro_vars.input_result, "-1");
}

TEST_F(InputTest, HelpFileIsNotShownTwiceOrWithoutAPath) {
    EXPECT_EQ(kst_show_helpfile("HELP", nullptr, 0, 0), -1);
    EXPECT_EQ(kst_show_helpfile("HELP", "", 0, 0), -1);
    kestro_vars.showing_help_file = true;
    EXPECT_EQ(kst_show_helpfile("HELP", "/etc/hostname", 0, 0), -1);
}

// Inside the help viewer the help key is consumed and the viewer's cursor stays where it was.
TEST_F(InputTest, HelpKeyInsideTheHelpViewerIsConsumed) {
    // With a help file set, F1 would open the viewer; the flag on the next line makes the loop
    // swallow the key instead.
    kestro_vars.hfile = "/etc/hostname";
    kestro_vars.showing_help_file = true;
    wmove(win, 3, 5);
    type({KEY_F(1), 'y'});
    int fkey = 0;
    EXPECT_EQ(kst_getc(win, &fkey), 'y');
    EXPECT_TRUE(kestro_vars.showing_help_file);
    EXPECT_EQ(getcury(win), 3);
    EXPECT_EQ(getcurx(win), 5);
}

// Reads a descriptor to its end, giving up after a generous deadline so a fault cannot hang.
std::string read_all(int fd) {
    std::string text;
    // Counts silent polls of 100 ms, so 200 of them give up after about 20 seconds of silence in
    // total; arriving data does not reset the count. When the last write end closes, poll reports
    // it and read returns 0, which ends the loop.
    for (int waited = 0; waited < 200;) {
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, 100);
        if (ready == 0) {
            ++waited;
            continue;
        }
        char chunk[256];
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    return text;
}

int evidence_fd = -1;
// Answers false on its first call, so the background process finishes with this box after one "key
// -1" line.
bool background_key(input_callback*, int key, int, int*) {
    char line[32];
    int len = snprintf(line, sizeof line, "key %d\n", key);
    EXPECT_EQ(write(evidence_fd, line, static_cast<size_t>(len)), len);
    return false;
}
void background_free(input_callback*) {
    EXPECT_EQ(write(evidence_fd, "freed\n", 6), 6);
}

TEST_F(InputTest, BackgroundBoxesOutliveTheProgram) {
    int slot = 0;
    kst_continue_in_background(&slot, KST_OK); // nothing to keep: returns at once

    test_pipe ids;
    test_pipe evidence;
    test_pipe data;
    // Sent before the fork, so the kept box finds readable input as soon as it is serviced.
    data.send("more\n");
    // Empties the stdio buffers before the fork, or the child would hold a copy of the pending
    // output and could print it again.
    fflush(nullptr);
    pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        // The background process's id is written to stderr, which the parent reads through this
        // pipe.
        dup2(ids.write_fd, STDERR_FILENO);
        close(ids.read_fd);
        close(evidence.read_fd);
        evidence_fd = evidence.write_fd;
        // Zero-filled, so keep_in_background is false and the box is released instead of being
        // carried into the background.
        input_callback* dropped = kst_alloc_callback(sizeof(input_callback));
        dropped->on_key = background_key;
        input_callback* kept = kst_alloc_callback(sizeof(input_callback));
        kept->input = fdopen(data.read_fd, "r");
        kept->keep_in_background = true;
        kept->on_key = background_key;
        kst_attach_callback(kept);
        kst_attach_callback_owned(&dropped, background_free);
        kst_continue_in_background(&slot, KST_OK);
        // _exit skips exit handlers and stdio flushing, which belong to the test program this
        // process was forked from.
        _exit(kestro_state.callback_list == nullptr ? 0 : 99); // only the worker comes back
    }
    // The parent must drop its own write ends, or read_all would not see the end of either pipe
    // and would run to its deadline.
    close(ids.write_fd);
    ids.write_fd = -1;
    close(evidence.write_fd);
    evidence.write_fd = -1;
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    std::string id_line = read_all(ids.read_fd);
    ASSERT_FALSE(id_line.empty());
    EXPECT_EQ(id_line.back(), '\n');
    EXPECT_GT(atoi(id_line.c_str()), 0) << id_line;
    // The order matters: the dropped box is released before the kept one is serviced.
    EXPECT_EQ(read_all(evidence.read_fd), "freed\nkey -1\n");
    // No stream took over these read ends in the parent, and test_pipe closes only write ends, so
    // they are closed by hand.
    close(ids.read_fd);
    close(evidence.read_fd);
    close(data.read_fd);
}

} // namespace
