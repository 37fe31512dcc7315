/*
 * Checks command-line option handling, from looking up a single word to the exit status after a
 * wrong command line. The lookup tests turn words into rows and codes, the table test walks the
 * rows themselves, and the larger group after them pushes whole word lists through
 * process_common_options and then looks at the fields, trace text, reports or exit it caused. The
 * results land in the global kestro_vars and kestro_state, so records are reset first, then given
 * start values or streams, and only then is the pass run. Command lines that end the program run
 * in a child process.
 */
#include "cli/kestro.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <curses.h>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "cli/cli_test_support.h"
#include "screen/memory_screen_test.h"
#include "screen/screen.h"

namespace {

// A row answers to more than its own name: --shadow, --noshadow and --no-shadow all lead to the
// row no-shadow, while --no-beep leads to beep, so the row alone does not tell which way the
// option was given. An exact name comes before a derived one: --notags has its own row, and --tags
// leads to no-tags.
TEST(OptionLookup, FindsNamesAndNegatedForms) {
    struct Case {
        const char* token;
        // The same word can be found or not depending on the mask: --msgbox is a hit in the widget
        // pass and no option in the common pass.
        unsigned mask;
        const char* row; // expected row name, nullptr for none
    } cases[] = {
        {"--no-shadow", KST_PASS_COMMON, "no-shadow"},
        {"--noshadow", KST_PASS_COMMON, "no-shadow"},
        {"--shadow", KST_PASS_COMMON, "no-shadow"},
        {"--no-beep", KST_PASS_COMMON, "beep"},
        {"--nobeep", KST_PASS_COMMON, "beep"},
        {"--nocancel", KST_PASS_COMMON, "no-cancel"},
        {"--cancel", KST_PASS_COMMON, "no-cancel"},
        {"--mouse", KST_PASS_COMMON, "no-mouse"},
        {"--notags", KST_PASS_COMMON, "notags"},
        {"--tags", KST_PASS_COMMON, "no-tags"},
        {"--title", KST_PASS_COMMON, "title"},
        {"--msgbox", KST_PASS_COMMON, nullptr},
        {"--msgbox", KST_PASS_WIDGET, "msgbox"},
        {"--guage", KST_PASS_WIDGET, "guage"},
        {"--help", KST_PASS_COMMON, nullptr},
        {"--help", KST_PASS_ALL, "help"},
        {"--version", KST_PASS_COMMON, "version"},
        {"--no-such-thing", KST_PASS_ALL, nullptr},
        {"--nonsense", KST_PASS_ALL, nullptr},
        {"--Title", KST_PASS_ALL, nullptr},
        {"-title", KST_PASS_ALL, nullptr},
        {"--1title", KST_PASS_ALL, nullptr},
        {"title", KST_PASS_ALL, nullptr},
        {"--", KST_PASS_ALL, nullptr},
        {"--no", KST_PASS_ALL, nullptr},
        {"--no-", KST_PASS_ALL, nullptr},
        {"--no-abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghij", KST_PASS_ALL,
         nullptr},
        {"--abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghij", KST_PASS_ALL, nullptr},
    };
    for (const auto& c : cases) {
        const kst_option* row = kst_find_option(c.token, c.mask);
        if (c.row == nullptr) {
            EXPECT_EQ(row, nullptr) << c.token;
            EXPECT_EQ(kst_option_code(c.token, c.mask), kst_opt::none) << c.token;
        } else {
            // A fatal check, because the next lines dereference row; the cases after a miss are
            // then not tried.
            ASSERT_NE(row, nullptr) << c.token;
            EXPECT_STREQ(row->name, c.row) << c.token;
            EXPECT_EQ(kst_option_code(c.token, c.mask), row->code) << c.token;
        }
    }
    // Two spellings can share one code. The loop compares a code only with that of its own row, so
    // it cannot show that --guage stands for gauge or --topleft for begin.
    EXPECT_EQ(kst_option_code("--guage", KST_PASS_WIDGET), kst_opt::gauge);
    EXPECT_EQ(kst_option_code("--topleft", KST_PASS_COMMON), kst_opt::begin);
}

// Plain words are passed over four at a time: the first word that may be an option is found
// wherever it stands, in lists of every length, and a single dash or a lone word is no option.
TEST(OptionLookup, NextOptionWordIsFoundWhereverItStands) {
    // Lengths 0 to 9 cover lists shorter than one group of four, lists of one and two whole
    // groups, and lists with words left over after a group.
    for (int length = 0; length <= 9; ++length) {
        // at == length is the case without any option, where the expected answer is the length
        // itself.
        for (int at = 0; at <= length; ++at) {
            std::vector<std::string> words(static_cast<std::size_t>(length), "word");
            if (at < length) words[static_cast<std::size_t>(at)] = "--title";
            // Puts a single-dash word in front of the option as a decoy. at > 0 implies length >
            // 0, so words[0] exists. With length 5 and at 3 the list is -x, word, word, --title,
            // word, and the answer must be 3.
            if (at > 0) words[0] = "-x";
            std::vector<char*> argv;
            // The reference matters: argv holds pointers into the strings of words, and a copy
            // made for each turn would leave them dangling. For the same reason words must not
            // change from here on.
            for (std::string& w : words)
                argv.push_back(w.data());
            argv.push_back(nullptr);
            EXPECT_EQ(kst_next_option_word(argv.data(), 0, length), at) << at << " of " << length;
            // Resuming just behind the only option must run to the end. When the option is the
            // last word, at + 1 equals length and the search starts on an empty range.
            if (at < length) {
                EXPECT_EQ(kst_next_option_word(argv.data(), at + 1, length), length);
            }
        }
    }
}

TEST(OptionTable, RowsAreConsistent) {
    int count = 0;
    const kst_option* rows = kst_option_rows(&count);
    // Adding or removing a row means changing this number, and the widget row count below if the
    // row belongs to the widget pass.
    ASSERT_EQ(count, 131);
    std::set<std::string> names;
    int widget_rows = 0;
    for (int k = 0; k < count; ++k) {
        const kst_option& row = rows[k];
        // insert reports false in second when the name is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(names.insert(row.name).second) << "duplicate " << row.name;
        EXPECT_NE(row.code, kst_opt::none) << row.name;
        EXPECT_NE(row.pass, 0u) << row.name;
        // Compares two truth values, so it holds in both directions: a row without a record must
        // have offset -1, and a row with a record must not.
        EXPECT_EQ(row.record == kst_opt_record::none, row.field_offset == -1) << row.name;
        if (row.record != kst_opt_record::none) {
            EXPECT_NE(row.kind, kst_opt_kind::none) << row.name;
        }
        // pass is a set of bits, so a row is tested for the widget bit rather than compared with
        // it.
        if ((row.pass & KST_PASS_WIDGET) != 0) {
            ++widget_rows;
            // The widget is looked up by code, not by name, so a row with another spelling, such
            // as guage, reaches the widget through the code it shares.
            EXPECT_NE(kst_find_widget(row.code), nullptr) << row.name;
        }
    }
    EXPECT_EQ(widget_rows, 30);
}

// Runs process_common_options from entry 1 on fresh records.
int apply(const Args& args, bool reports = false) {
    // Entry 0 is the program name. The result is the index of the first word the pass did not
    // take, or argc when it took them all. The caller resets the records beforehand, as a reset in
    // here would wipe the start values a case has just set.
    return process_common_options(args.argc(), args.argv(), 1, reports);
}

// Several rows pin down order and fallbacks: the later of --ascii-lines and --no-lines clears the
// earlier, --iso-week sets week_start to 1 but leaves a 3 given before it, and an aspect of 0 or
// -3 becomes the default. Numbers follow the C prefixes, so 0x10 is 16 and 010 is 8.
TEST(CommonOptions, StoreValues) {
    struct Case {
        std::initializer_list<const char*> words;
        // Where it does something, it sets the field to a value the option has to change;
        // otherwise a case such as --cancel could succeed without any store.
        void (*before)();
        bool (*check)();
        // Shows how many words were taken, counting from argv[0]. --title --msgbox gives 3, since
        // --msgbox is the title's value; --topleft 7 gives 2, since that option takes no number;
        // --help gives 1, since it stops the common pass at once.
        int stop; // the index returned
    } cases[] = {
        // clang-format off
        {{"--no-shadow"}, [] { kestro_state.use_shadow = true; }, [] { return !kestro_state.use_shadow; }, 2},
        {{"--noshadow"}, [] { kestro_state.use_shadow = true; }, [] { return !kestro_state.use_shadow; }, 2},
        {{"--shadow"}, [] {}, [] { return kestro_state.use_shadow; }, 2},
        {{"--nocancel"}, [] {}, [] { return kestro_vars.no_cancel; }, 2},
        {{"--no-cancel"}, [] {}, [] { return kestro_vars.no_cancel; }, 2},
        {{"--cancel"}, [] { kestro_vars.no_cancel = true; }, [] { return !kestro_vars.no_cancel; }, 2},
        {{"--no-beep"}, [] { kestro_vars.beep = true; }, [] { return !kestro_vars.beep; }, 2},
        {{"--nobeep"}, [] { kestro_vars.beep = true; }, [] { return !kestro_vars.beep; }, 2},
        {{"--beep"}, [] {}, [] { return kestro_vars.beep; }, 2},
        {{"--mouse"}, [] { kestro_state.no_mouse = true; }, [] { return !kestro_state.no_mouse; }, 2},
        {{"--no-defaultno"}, [] {},
         [] { return !kestro_vars.defaultno && kestro_vars.default_button == KST_CANCEL; }, 2},
        {{"--defaultno"}, [] {},
         [] { return kestro_vars.defaultno && kestro_vars.default_button == KST_CANCEL; }, 2},
        {{"--no-lines", "--ascii-lines"}, [] {},
         [] { return kestro_vars.ascii_lines && !kestro_vars.no_lines; }, 3},
        {{"--ascii-lines", "--no-lines"}, [] {},
         [] { return !kestro_vars.ascii_lines && kestro_vars.no_lines; }, 3},
        {{"--timeout", "0x10"}, [] {}, [] { return kestro_vars.timeout_seconds == 16; }, 3},
        {{"--sleep", "010"}, [] {}, [] { return kestro_vars.sleep_seconds == 8; }, 3},
        {{"--max-input", "-5"}, [] {}, [] { return kestro_vars.max_input == -5; }, 3},
        {{"--begin", "2", "5"}, [] {},
         [] { return kestro_vars.begin && kestro_vars.begin_y == 2 && kestro_vars.begin_x == 5; }, 4},
        {{"--topleft", "7"}, [] { kestro_vars.begin_y = kestro_vars.begin_x = 3; },
         [] { return kestro_vars.begin && kestro_vars.begin_y == 0 && kestro_vars.begin_x == 0; }, 2},
        {{"--default-button", "NO"}, [] {},
         [] { return kestro_vars.default_button == KST_CANCEL && kestro_vars.defaultno; }, 3},
        {{"--default-button", "Extra"}, [] { kestro_vars.defaultno = true; },
         [] { return kestro_vars.default_button == KST_EXTRA && !kestro_vars.defaultno; }, 3},
        {{"--default-button", "yes"}, [] {}, [] { return kestro_vars.default_button == KST_OK; }, 3},
        {{"--default-button", "help"}, [] {}, [] { return kestro_vars.default_button == KST_HELP; }, 3},
        {{"--title", "--msgbox"}, [] {}, [] { return strcmp(kestro_vars.title, "--msgbox") == 0; }, 3},
        {{"--separator", ":"}, [] {}, [] { return strcmp(kestro_vars.output_separator, ":") == 0; }, 3},
        {{"--separate-widget", ":"}, [] {}, [] { return strcmp(kestro_state.separate_widget, ":") == 0; }, 3},
        {{"--iso-week"}, [] {}, [] { return kestro_vars.iso_week && strcmp(kestro_vars.week_start, "1") == 0; }, 2},
        {{"--week-start", "3", "--iso-week"}, [] {}, [] { return strcmp(kestro_vars.week_start, "3") == 0; }, 4},
        {{"--visit-items"}, [] {}, [] { return kestro_state.visit_items && kestro_state.visit_columns == 1; }, 2},
        {{"--aspect", "12"}, [] {}, [] { return kestro_state.aspect == 12; }, 3},
        {{"--aspect", "0"}, [] {}, [] { return kestro_state.aspect == KST_DEFAULT_ASPECT; }, 3},
        {{"--aspect", "-3"}, [] {}, [] { return kestro_state.aspect == KST_DEFAULT_ASPECT; }, 3},
        {{"--tab-len", "0"}, [] {}, [] { return kestro_state.tab_len == KST_DEFAULT_TAB_LEN; }, 3},
        {{"--tab-len", "4"}, [] {}, [] { return kestro_state.tab_len == 4; }, 3},
        {{"--icon", "x", "--wmclass", "y", "--msgbox"}, [] {}, [] { return true; }, 5},
        {{"--print-text-only", "t", "1", "2", "--yesno"}, [] {},
         [] { return !kestro_state.print_text_only; }, 5},
        {{"--print-version", "--print-maxsize", "x"}, [] {}, [] { return !no_widget_needed; }, 3},
        {{"--help"}, [] {}, [] { return true; }, 1},
        {{"--and-widget"}, [] {}, [] { return true; }, 1},
        {{}, [] {}, [] { return kestro_state.aspect == KST_DEFAULT_ASPECT; }, 1},
        // clang-format on
    };
    for (const auto& c : cases) {
        Args args(c.words);
        // Must come before c.before(), whose start values it would otherwise undo.
        reset_records();
        c.before();
        int stop = apply(args);
        std::string line;
        for (const char* word : c.words)
            line += std::string(word) + " ";
        EXPECT_EQ(stop, c.stop) << line;
        EXPECT_TRUE(c.check()) << line;
    }
}

// Restoring a snapshot brings back the options but leaves input_result and result_size as they are
// at that moment, so a result produced after the snapshot is not lost.
TEST(CommonOptions, SnapshotKeepsTheCurrentResult) {
    reset_records();
    char first[8] = "";
    char later[8] = "";
    kestro_vars.title = "outer";
    kestro_vars.input_result = first;
    kestro_vars_t copy;
    kst_snapshot_vars(&copy);
    kestro_vars.title = "inner";
    kestro_vars.input_result = later;
    kestro_vars.result_size = 8;
    kst_restore_snapshot(&copy);
    EXPECT_STREQ(kestro_vars.title, "outer");
    // Compares addresses, not text: both buffers are empty strings, so a text comparison could not
    // tell them apart.
    EXPECT_EQ(kestro_vars.input_result, later);
    EXPECT_EQ(kestro_vars.result_size, 8);
}

// The trace is opened only once the arguments are recorded, so it holds this pass alone.
class CommonOptionsTrace : public testing::Test {
  protected:
    void SetUp() override { reset_records(); }
    void open_trace() { kestro_state.trace_output = tmpfile(); }
    // The stream is still null if a test ends before open_trace. Clearing the pointer keeps later
    // tests from writing to a closed stream.
    void TearDown() override {
        if (kestro_state.trace_output != nullptr) fclose(kestro_state.trace_output);
        kestro_state.trace_output = nullptr;
    }
};

// The heading gives the start index and argc: ten words and the program name make 1:11. Indexes
// jump from 2 to 4 because the 7 belongs to --timeout. An option that is only accepted, such as
// --icon, is traced as deferred, --ignore has no second line, and --yesno is traced although the
// pass stops there and returns its index, 10.
TEST_F(CommonOptionsTrace, WritesEveryStore) {
    Args args({"--no-shadow", "--timeout", "7", "--title", "T", "--icon", "i", "--fb", "--ignore",
               "--yesno"});
    open_trace();
    EXPECT_EQ(apply(args), 10);
    EXPECT_EQ(stream_text(kestro_state.trace_output), "# process_common_options, offset 1:11\n"
                                                      "#\targv[1] = --no-shadow\n"
                                                      "#\t.. set kestro_state.no-shadow = FALSE\n"
                                                      "#\targv[2] = --timeout\n"
                                                      "#\t.. set kestro_vars.timeout = 7\n"
                                                      "#\targv[4] = --title\n"
                                                      "#\t.. set kestro_vars.title = T\n"
                                                      "#\targv[6] = --icon\n"
                                                      "#\t.. defer setting icon = i\n"
                                                      "#\targv[8] = --fb\n"
                                                      "#\t.. defer setting fb = TRUE\n"
                                                      "#\targv[9] = --ignore\n"
                                                      "#\targv[10] = --yesno\n");
}

// With a trace already open, a further --trace leaves it in place but still takes its file name:
// three words give 4, so --beep was read as an option and not left over.
TEST_F(CommonOptionsTrace, RepeatedTraceIsIgnoredAndListsParameters) {
    Args args({"--trace", "/nonexistent-dir/x", "--beep"});
    open_trace();
    EXPECT_EQ(apply(args), 4);
    std::string text = stream_text(kestro_state.trace_output);
    EXPECT_NE(text.find("#\targv[1] = --trace\n"
                        "# ignore extra --trace option\n"
                        "# Parameters:\n"
                        "#\targv[0] = kestro\n"
                        "#\targv[1] = --trace\n"
                        "#\targv[2] = /nonexistent-dir/x\n"
                        "#\targv[3] = --beep\n"),
              std::string::npos)
        << text;
}

TEST(CommonOptionsTraceFile, OpensTheNamedFile) {
    // Also makes sure no trace is open, since a second --trace would be ignored.
    reset_records();
    char path[] = "/tmp/kestro-options-traceXXXXXX";
    // mkstemp writes the final name into path, which is why it is an array and not a pointer to a
    // literal. Only the name is needed; the option opens the file itself.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    Args args({"--trace", path, "--beep"});
    EXPECT_EQ(apply(args), 4);
    // Has to precede the fopen: trace lines still waiting in a buffer would be absent from the
    // text read back.
    kst_trace_file(nullptr);
    FILE* f = fopen(path, "r");
    ASSERT_NE(f, nullptr);
    std::string text = stream_text(f);
    fclose(f);
    unlink(path);
    EXPECT_NE(text.find("## kestro " KESTRO_VERSION "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("# Parameters:\n#\targv[0] = kestro\n"), std::string::npos) << text;
    EXPECT_NE(text.find("#\t.. set kestro_vars.beep = TRUE\n"), std::string::npos) << text;
}

class CommonOptionsReport : public testing::Test {
  protected:
    void SetUp() override {
        reset_records();
        kestro_state.output = tmpfile();
    }
    // The streams are closed while the records still name them, and only then are the records
    // reset. input is set only by a test that supplies its own terminal.
    void TearDown() override {
        fclose(kestro_state.output);
        if (kestro_state.input != nullptr) fclose(kestro_state.input);
        reset_records();
    }
    std::string written() { return stream_text(kestro_state.output); }
    no_curses_size no_curses; // the reports must see a program in which curses never ran
};

// kst_run goes over the options before the first widget twice, the second time with reports off,
// so that a report appears once. Both passes here write to the same stream, so the final text also
// shows that the first added nothing.
TEST_F(CommonOptionsReport, VersionOnlyWhenReportsAreEnabled) {
    Args args({"--print-version"});
    apply(args, false);
    EXPECT_EQ(written(), "");
    apply(args, true);
    EXPECT_EQ(written(), "Version: " KESTRO_VERSION "\n");
}

// Before curses runs, the size comes from the terminal the input is read from.
TEST_F(CommonOptionsReport, MaxSizeFromTheInputTerminal) {
    // A pseudo-terminal gives the test a size of its own choosing, whatever terminal it is run
    // from. O_NOCTTY keeps it from becoming the controlling terminal.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The slave side can be opened only after grantpt and unlockpt.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    winsize size{};
    size.ws_row = 30;
    size.ws_col = 100;
    ASSERT_EQ(ioctl(slave, TIOCSWINSZ, &size), 0);
    // The stream takes over the descriptor, so the fclose in TearDown closes the slave side too.
    kestro_state.input = fdopen(slave, "r");

    Args args({"--print-maxsize", "--shadow", "--print-maxsize"});
    apply(args, true);
    // Options act in the order given: the first report has the full 30 by 100, and after --shadow
    // the second is one line and two columns smaller.
    EXPECT_EQ(written(), "MaxSize: 30, 100\nMaxSize: 29, 98\n");
    EXPECT_TRUE(no_widget_needed);
    // The master stays open until the reports are written, since closing it hangs up the slave
    // whose size is being read.
    close(master);
}

// The report is written, yet a box option follows, so no_widget_needed must stay false and the
// pass stops at that option.
TEST_F(CommonOptionsReport, MaxSizeBeforeAWidgetNeedsTheWidget) {
    Args args({"--print-maxsize", "--msgbox"});
    EXPECT_EQ(apply(args, true), 2);
    // rfind with position 0 is a test for a prefix. The numbers are left out because this test
    // sets no terminal size.
    EXPECT_EQ(written().rfind("MaxSize: ", 0), 0u);
    EXPECT_FALSE(no_widget_needed);
}

TEST_F(CommonOptionsReport, TextSizeTakesTextAndTwoNumbers) {
    Args args({"--print-text-size", "hello world", "3", "20", "--msgbox"});
    EXPECT_EQ(apply(args, true), 5);
    std::string text = written();
    // Starts at -1 so that a failed sscanf does not leave a plausible size behind.
    int height = -1;
    int width = -1;
    EXPECT_EQ(sscanf(text.c_str(), "%d %d\n", &height, &width), 2) << text;
    EXPECT_EQ(height, kestro_state.text_height);
    EXPECT_EQ(width, kestro_state.text_width);
    EXPECT_FALSE(no_widget_needed);
}

// The word named in the message is the one before the missing or bad number: --begin 2 x complains
// about 2. Quoted text is cut to 20 characters, so the 26 letters given as a button name end at t.
// For the text size options the token number is the argv index, which makes the x after hi token
// 3.
TEST(CommonOptionsDeathTest, UsageErrors) {
    struct Case {
        std::initializer_list<const char*> words;
        bool reports;
        const char* message;
    } cases[] = {
        {{"--begin", "2", "x"}, false, "Expected a numeric-parameter for 2"},
        {{"--begin", "2"}, false, "Expected a numeric-parameter for 2"},
        {{"--begin", "000000000000000000000012", "x"},
         false,
         "Expected a numeric-parameter for 00000000000000000000"},
        {{"--timeout"}, false, "Expected a numeric-parameter for --timeout"},
        {{"--timeout", "12abc"}, false, "Expected a numeric-parameter for --timeout"},
        {{"--timeout", ""}, false, "Expected a numeric-parameter for --timeout"},
        {{"--timeout", "99999999999"}, false, "Expected a numeric-parameter for --timeout"},
        {{"--timeout", "0x"}, false, "Expected a numeric-parameter for --timeout"},
        {{"--output-separator"}, false, "Expected a string-parameter for --output-separator"},
        {{"--title"}, false, "Expected a string-parameter for --title"},
        {{"--trace"}, false, "Expected a string-parameter for --trace"},
        {{"--default-button", "maybe"}, false, "Button name \"maybe\" unknown"},
        {{"--default-button", "abcdefghijklmnopqrstuvwxyz"},
         false,
         "Button name \"abcdefghijklmnopqrst\" unknown"},
        {{"--print-text-size"}, false, "Expected a string-parameter for --print-text-size"},
        {{"--print-text-size", "hi", "x"}, true, "Expected a number for token 3 of kestro"},
        {{"--print-text-only", "hi", "1", "2y"}, true, "Expected a number for token 4 of kestro"},
    };
    for (const auto& c : cases) {
        Args args(c.words);
        // The block runs in a child process, so the reset has to be inside it, and neither the
        // reset nor the exit touches the records of the test program.
        EXPECT_EXIT(
            {
                reset_records();
                apply(args, c.reports);
            },
            testing::ExitedWithCode(255), usage_pattern(c.message))
            << c.message;
    }
}

// Before the option list exists, an option's spelling is checked by its characters. A fresh
// process is needed, since any earlier recording leaves the list in place.
TEST(OptionSpellingDeathTest, InvalidCharactersEndTheProgram) {
    // The style is a global flag, so it is kept here and put back at the end for the other death
    // tests.
    std::string style = GTEST_FLAG_GET(death_test_style);
    // This style starts the test binary anew for the child, whereas a plain fork would inherit an
    // option list that already exists.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The preconditions are part of the exit status: if the list already exists or one of the
    // spellings is judged differently, the last call is skipped and _exit(1) fails the expected
    // 255. At this stage --no-such-9 passes as an option though no row has that name, while --9
    // does not, and the capital in --Title ends the program.
    EXPECT_EXIT(
        {
            if (kst_option_list() == nullptr && kst_is_option("--title") &&
                kst_is_option("--no-such-9") && !kst_is_option("title") && !kst_is_option("--9") &&
                !kst_is_option("-t"))
                kst_is_option("--Title");
            _exit(1);
        },
        testing::ExitedWithCode(255), "^\nInvalid option \"--Title\"\n$");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
