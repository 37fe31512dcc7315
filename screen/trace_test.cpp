/*
 * Checks the trace log's exact text by pointing the shared kestro_state.trace_output at a
 * temporary file, making kst_trace calls and comparing what was written. The fixture's tests set
 * the stream directly, so no opening lines come before the expected text; the TraceFile tests go
 * through kst_trace_file with real paths instead. The hide flags and the count of read errors are
 * statics of the trace code that outlast a test, so the fixture resets them after each one.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/cli_test_support.h"
#include "cli/kestro.h"
#include "interact/keys.h"

namespace {

// Captures what the trace writes into an anonymous file.
class TraceTest : public testing::Test {
  protected:
    void SetUp() override { kestro_state.trace_output = tmpfile(); }
    void TearDown() override {
        if (kestro_state.trace_output != nullptr) fclose(kestro_state.trace_output);
        // Must be null before the key call below: kst_trace_key clears its error count even
        // without a stream, and its "skipped" line is then dropped instead of going to a closed
        // file.
        kestro_state.trace_output = nullptr;
        kst_trace_hide_keys(false);
        kst_trace_hide_result(false);
        kst_trace_key('x', 0); // ends any run of read errors a test left behind
    }
    std::string written() { return stream_text(kestro_state.trace_output); }
};

// An empty text never enters the loop, so not even the name is written, while a null one is
// replaced by a visible marker. In "a\n\nb" the empty middle piece still gets its own continuation
// line.
TEST_F(TraceTest, NamedValuesSplitAtNewlines) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a\nb\n", "#         title = a\n#+             b\n"},
        {"one line", "#         title = one line\n"},
        {"", ""},
        {nullptr, "#         title = <NULL>\n"},
        {"a\n\nb", "#         title = a\n#+             \n#+             b\n"},
    };
    for (const auto& c : cases) {
        fclose(kestro_state.trace_output);
        kestro_state.trace_output = tmpfile();
        kst_trace_string("title", c.text);
        EXPECT_EQ(written(), c.expected) << (c.text ? c.text : "(null)");
    }
}

TEST_F(TraceTest, NumbersAreRightAligned) {
    kst_trace_number("height", -1);
    EXPECT_EQ(written(), "#        height = -1\n");
}

// The first error is written and starts the count at 1, the next two only raise it to 3, and the
// 'a' writes the count before its own line. The 3 therefore includes the error already shown.
TEST_F(TraceTest, ReadErrorsAreCountedNotRepeated) {
    kst_trace_key(-1, 0);
    kst_trace_key(-1, 0);
    kst_trace_key(-1, 0);
    kst_trace_key('a', 0);
    EXPECT_EQ(written(), "chr ERR (ch=-1, fkey=0)\n"
                         "skipped 3 ERR's\n"
                         "chr a (ch=0x61, fkey=0)\n");
}

TEST_F(TraceTest, KeysAreNamedByKind) {
    kst_trace_key(KEY_F(5), 1);
    kst_trace_key(KSTK_ITEM_NEXT, KSTK_ITEM_NEXT);
    kst_trace_key(KSTK_MIN, KSTK_MIN);
    kst_trace_key(1, 0);
    // The # flag of printf adds no 0x to a zero value, hence "ch=0" in the expected line.
    kst_trace_key(0, 0);
    EXPECT_EQ(written(), "chr KEY_F(5) (ch=0x10d, fkey=1)\n"
                         "chr KSTK_ITEM_NEXT (ch=0x20c, fkey=524)\n"
                         "chr KSTK_MIN (ch=0x200, fkey=512)\n"
                         "chr ^A (ch=0x1, fkey=0)\n"
                         "chr ^@ (ch=0, fkey=0)\n");
}

// Errors are counted before the stream is tested, so both are reported once a stream is back,
// though the first one's own line is lost.
TEST_F(TraceTest, ClosedTraceStillCountsErrors) {
    FILE* saved = kestro_state.trace_output;
    kestro_state.trace_output = nullptr;
    kst_trace_key(-1, 0);
    kst_trace_key(-1, 0);
    kestro_state.trace_output = saved;
    kst_trace_key('b', 0);
    EXPECT_EQ(written(), "skipped 2 ERR's\nchr b (ch=0x62, fkey=0)\n");
}

// A password field's typed characters leave a line each, without their value; every other kind
// of key is still named.
TEST_F(TraceTest, HiddenKeysMaskOnlyTypedCharacters) {
    kst_trace_hide_keys(true);
    kst_trace_key('s', 0);
    kst_trace_key('*', 0);
    kst_trace_key(1, 0);
    kst_trace_key(0, 0);
    kst_trace_key(KSTK_ENTER, KSTK_ENTER);
    kst_trace_key(KEY_F(5), 1);
    kst_trace_key(-1, 0);
    kst_trace_key(-1, 0);
    // The pending error count is written before the mask is applied, so it appears even while keys
    // are hidden.
    kst_trace_key('3', 0);
    kst_trace_hide_keys(false);
    kst_trace_key('a', 0);
    EXPECT_EQ(written(), "chr * (ch=*, fkey=0)\n"
                         "chr * (ch=*, fkey=0)\n"
                         "chr * (ch=*, fkey=0)\n"
                         "chr * (ch=*, fkey=0)\n"
                         "chr KSTK_ENTER (ch=0x21d, fkey=541)\n"
                         "chr KEY_F(5) (ch=0x10d, fkey=1)\n"
                         "chr ERR (ch=-1, fkey=0)\n"
                         "skipped 2 ERR's\n"
                         "chr * (ch=*, fkey=0)\n"
                         "chr a (ch=0x61, fkey=0)\n");
}

TEST_F(TraceTest, KeyGuardRestoresWhatItFound) {
    {
        const kst_trace_key_guard outer(true);
        {
            const kst_trace_key_guard inner(false); // inside a hidden scope: stays hidden
            EXPECT_TRUE(kst_trace_keys_hidden());
        }
        // Leaving the inner scope must put back the hidden state it found, not simply switch
        // hiding off.
        EXPECT_TRUE(kst_trace_keys_hidden());
    }
    EXPECT_FALSE(kst_trace_keys_hidden());
    {
        const kst_trace_key_guard open(false);
        EXPECT_FALSE(kst_trace_keys_hidden());
    }
    EXPECT_FALSE(kst_trace_keys_hidden());
}

// A hidden result stays on the label's line and drops the whole text, including what follows its
// newline.
TEST_F(TraceTest, ResultIsCopiedUnlessHidden) {
    kst_trace_result("visible");
    kst_trace_hide_result(true);
    kst_trace_result("s3cret\nmore");
    kst_trace_hide_result(false);
    kst_trace_result("again");
    EXPECT_EQ(written(), "# input_result:\nvisible\n"
                         "# input_result: (hidden)\n"
                         "# input_result:\nagain\n");
}

TEST(TraceFile, OpensOnceAppendsAndCloses) {
    char path[] = "/tmp/kestro-trace-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // This earlier line must survive as the first of the five, which shows that the trace appends
    // instead of truncating.
    ASSERT_EQ(write(fd, "earlier\n", 8), 8);
    close(fd);
    kst_trace_file(path);
    ASSERT_NE(kestro_state.trace_output, nullptr);
    FILE* first = kestro_state.trace_output;
    kst_trace_file("/nonexistent/dir/other"); // already open: ignored
    EXPECT_EQ(kestro_state.trace_output, first);
    kst_trace_file(nullptr);
    EXPECT_EQ(kestro_state.trace_output, nullptr);

    FILE* f = fopen(path, "r");
    ASSERT_NE(f, nullptr);
    char line[256];
    std::vector<std::string> lines;
    while (fgets(line, sizeof line, f) != nullptr)
        lines.emplace_back(line);
    fclose(f);
    unlink(path);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "earlier\n");
    // The time varies, so only the start of a stamped line is compared; rfind from position 0
    // matches nowhere else.
    EXPECT_EQ(lines[1].rfind("## opened at ", 0), 0u);
    EXPECT_EQ(lines[2], "## kestro " KESTRO_VERSION "\n");
    EXPECT_EQ(lines[3], "## quor: confmode\n");
    EXPECT_EQ(lines[4].rfind("## closed at ", 0), 0u);
}

// The failed fopen leaves the stream null, and kst_trace_printf returns on that before formatting
// anything.
TEST(TraceFile, UnopenablePathLeavesTracingOff) {
    kst_trace_file("/nonexistent/dir/trace");
    EXPECT_EQ(kestro_state.trace_output, nullptr);
    kst_trace_printf("nothing %d\n", 1); // must be harmless
}

} // namespace
