// The entry point as a script meets it: which stream gets what, the exit status, the usage errors,
// argument files and KESTROOPTS, and a terminal left as it was found.
#include "harness/harness.h"

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::RunOptions;
using harness::Terminal;

namespace {

// Callers leave out the final full stop because it is added here: "have 2" comes out as "have 2.".
// The hint follows on its own line, then two blank lines. The tests compare standard error byte
// for byte, so a change to this layout affects every usage case at once.
std::string usage(const std::string& message) {
    return "\n" + message + ".\nUse --help to list options.\n\n\n";
}

// Adds neither a full stop nor the hint, so a message that ends in a full stop or an extra newline
// has to bring it along. "Cannot open input-fd\n" therefore ends in two newlines.
std::string fatal(const std::string& message) {
    return "\n" + message + "\n";
}

struct RunCase {
    // Becomes the test's name once punctuation and blanks are replaced, so two names must differ
    // in more than those characters.
    const char* name;
    // The words after the program name. In --msgbox hi 5 the option itself is not counted as a
    // token, which is why that row expects "have 2".
    std::vector<std::string> args;
    // Name and value pairs for the environment of the run. KESTRO_ERROR=7, for example, turns the
    // usual 255 of a usage error into 7.
    std::vector<std::pair<std::string, std::string>> env;
    int status;
    std::string err; // exactly what reaches standard error
};

// Has to stand above run_cases, which copies it while globals are initialized in order of
// definition. The same version is spelled out again in the help and trace tests, so a new version
// means changing those as well.
const std::string version_line = "Version: 0.1-20261222\n";

// clang-format off
const RunCase run_cases[] = {
    {"lone print-version writes to the output stream", {"--print-version"}, {}, 0, version_line},
    {"common options only: nothing to do", {"--title", "x", "--no-shadow"}, {}, 0, ""},
    {"ignore alone", {"--ignore"}, {}, 0, ""},
    {"too few tokens", {"--msgbox", "hi", "5"}, {}, 255,
     usage("Expected at least 3 tokens for --msgbox, have 2")},
    {"too many tokens", {"--msgbox", "hi", "5", "5", "6"}, {}, 255,
     usage("Expected no more than 3 tokens for --msgbox, have 4")},
    {"separate-output needs a list", {"--separate-output", "--menu", "t", "0", "0", "0", "a", "b"},
     {}, 255, usage("Unexpected widget with --separate-output --menu")},
    {"widget numbers are decimal only", {"--msgbox", "hi", "10x", "20"}, {}, 255,
     usage("Expected a number for token 2 of --msgbox")},
    {"an option that is no widget", {"--title", "x", "--and-widget", "x"}, {}, 255,
     usage("Unexpected option --and-widget")},
    {"a word that is no option", {"--title", "x", "hello"}, {}, 255, usage("Unknown option hello")},
    {"string parameter missing", {"--no-shadow", "--title"}, {}, 255,
     usage("Expected a string-parameter for --title")},
    {"numeric parameter missing", {"--begin", "2", "x", "--msgbox", "a", "0", "0"}, {}, 255,
     usage("Expected a numeric-parameter for 2")},
    {"unknown button name", {"--default-button", "maybe", "--yesno", "a", "0", "0"}, {}, 255,
     usage("Button name \"maybe\" unknown")},
    {"create-rc needs one file name", {"--create-rc", "a", "b"}, {}, 255,
     usage("Expected a filename for --create-rc")},
    {"bad input descriptor", {"--input-fd", "99", "--title", "x"}, {}, 255,
     fatal("Cannot open input-fd\n")},
    {"negative output descriptor", {"--output-fd", "-1", "--title", "x"}, {}, 255,
     fatal("Cannot open output-fd\n")},
    {"KESTRO_ERROR maps a usage error", {"--msgbox", "hi"}, {{"KESTRO_ERROR", "7"}}, 7,
     usage("Expected at least 3 tokens for --msgbox, have 1")},
    {"KESTROOPTS must be lower case", {"--title", "x"}, {{"KESTROOPTS", "--NO-SHADOW"}}, 255,
     fatal("Invalid option \"--NO-SHADOW\"")},
    {"KESTROOPTS of blanks is ignored", {"--title", "x"}, {{"KESTROOPTS", "   "}}, 0, ""},
    {"the early scan goes by text, also after --", {"--msgbox", "--", "--stdout", "0", "0"}, {},
     255, usage("Expected at least 3 tokens for --msgbox, have 2")},
    {"the early options go and the widget's tokens end where they did",
     {"--stderr", "--stderr", "--msgbox", "hi", "5", "5", "--stdout", "6", "--title"}, {}, 255,
     usage("Expected no more than 3 tokens for --msgbox, have 4")},
    {"an option spelled with capitals", {"--msgbox", "--Hello", "0", "0"}, {}, 255,
     fatal("Invalid option \"--Hello\"")},
    {"a missing argument file", {"--file", "/nonexistent/args"}, {}, 255,
     fatal("Cannot open --file /nonexistent/args")},
    {"--file as the last word", {"--title", "x", "--file"}, {}, 255,
     fatal("No value given for --file")},
};
// clang-format on

class RunTest : public testing::TestWithParam<RunCase> {};

// Runs one row of the table in a terminal of its own. The output is compared after the exit, when
// the program can write nothing more.
TEST_P(RunTest, StatusAndStandardError) {
    const RunCase& c = GetParam();
    RunOptions options;
    options.env = c.env;
    Terminal t;
    t.run_kestro(c.args, options);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(c.status)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), c.err);
    // An empty string means no fault was found in the terminal's modes. This is checked for
    // failing runs too, since an early error must also leave the terminal usable.
    EXPECT_EQ(t.mode_faults(), "");
}

// GoogleTest accepts only letters, digits and underscores in these names, so the row's text is
// converted: "--file as the last word" becomes "__file_as_the_last_word".
INSTANTIATE_TEST_SUITE_P(EntryPoint, RunTest, testing::ValuesIn(run_cases),
                         [](const testing::TestParamInfo<RunCase>& info) {
                             std::string name;
                             // The cast in the loop keeps a negative char away from isalnum, whose
                             // behaviour is undefined for such values.
                             for (char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// The early scan takes --stdout out first, so the lone form still applies and reports there.
TEST(EntryPoint, StdoutPrintMaxsizeGoesToStandardOutput) {
    RunOptions options;
    // With a pipe, standard output can be read apart from the terminal screen.
    options.stdout_pipe = true;
    Terminal t;
    t.run_kestro({"--stdout", "--print-maxsize"}, options);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // Rows come first, then columns; no size was set in the options, so these are the harness
    // defaults.
    EXPECT_EQ(t.stdout_bytes(), "MaxSize: 24, 80\n");
    EXPECT_EQ(t.mode_faults(), "");
}

// In front of a widget, before curses runs, the size comes from the terminal itself.
TEST(EntryPoint, PrintMaxsizeBeforeTheScreenStarts) {
    RunOptions options;
    // A size other than the default 24 by 80 shows that the reported numbers follow the real
    // terminal.
    options.rows = 30;
    options.cols = 100;
    Terminal t;
    t.run_kestro({"--title", "x", "--print-maxsize"}, options);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "MaxSize: 30, 100\n");
}

// The message box in front is complete and could be shown, yet no key is sent: the run has to end
// by itself with the version as its only standard output.
TEST(EntryPoint, VersionAnywhereEndsAtOnce) {
    RunOptions options;
    options.stdout_pipe = true;
    Terminal t;
    t.run_kestro({"--title", "x", "--msgbox", "m", "0", "0", "--version"}, options);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stdout_bytes(), version_line);
}

TEST(EntryPoint, HelpAnywhereShowsTheUsage) {
    RunOptions options;
    options.stdout_pipe = true;
    Terminal t;
    t.run_kestro({"--title", "x", "--help"}, options);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The rest of the help text is free to change, apart from the heading looked for next.
    EXPECT_EQ(t.stdout_bytes().rfind("ckestro (Zippet Kestro!) version 0.1-20261222\n", 0), 0u);
    EXPECT_NE(t.stdout_bytes().find("\nBox options:\n"), std::string::npos);
    EXPECT_EQ(t.stderr_bytes(), "");
}

// An argument file holds words as the shell would have split them.
TEST(EntryPoint, ArgumentFileIsLikeTypedWords) {
    Terminal t;
    // Without the C++ escapes the second line reads --msgbox "say \"hi\"" 10x 0. The quoted text
    // must stay one word for 10x to be token 2; if it were split, a different error would appear.
    write_file(t.home() + "/args", "--title \"two words\"\n--msgbox \"say \\\"hi\\\"\" 10x 0\n");
    t.run_kestro({"--file", t.home() + "/args"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.stderr_bytes(), usage("Expected a number for token 2 of --msgbox"));
}

// The file names itself, so each expansion brings in another --file. The run can end only because
// the program limits how many it follows.
TEST(EntryPoint, SelfIncludingArgumentFileIsStopped) {
    Terminal t;
    std::string path = t.home() + "/loop";
    write_file(path, "--file " + path + "\n");
    t.run_kestro({"--file", path});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.stderr_bytes(), fatal("Too many --file options"));
}

// After "--" a word spelled like an option is an argument: here, the message text.
TEST(EntryPoint, DoubleDashProtectsAnArgument) {
    Terminal t;
    t.run_kestro({"--msgbox", "--", "--title", "0"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    // The two tokens are --title and 0; the "--" is not counted. Without it, --title would be
    // taken as an option and not as message text.
    EXPECT_EQ(t.stderr_bytes(), usage("Expected at least 3 tokens for --msgbox, have 2"));
}

// A round trip: the first run writes its settings, the second reads that file and writes its own.
// Equal texts show that the written form is accepted and nothing changes on the way.
TEST(EntryPoint, CreateRcWritesAFileThatReadsBack) {
    Terminal first;
    std::string path = first.home() + "/written.rc";
    first.run_kestro({"--create-rc", path});
    // A failed run leaves nothing worth comparing, so the test stops here.
    ASSERT_EQ(first.wait_exit(), ExitStatus::exited(0));
    std::string text = read_file(path);
    // The newline in front ties the match to the start of a line, so a longer key with the same
    // ending cannot satisfy it.
    EXPECT_NE(text.find("\naspect = 9\n"), std::string::npos);
    EXPECT_NE(text.find("\ntab_len = 8\n"), std::string::npos);
    EXPECT_NE(text.find("\nscreen_color = (CYAN,BLUE,ON)\n"), std::string::npos);

    Terminal second;
    std::string again = second.home() + "/again.rc";
    RunOptions options;
    // The file lies in the first terminal's home, so the second run has to be pointed to it.
    options.env = {{"KESTRORC", path}};
    second.run_kestro({"--create-rc", again}, options);
    ASSERT_EQ(second.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(read_file(again), text);
}

TEST(EntryPoint, BadRcFileEndsTheRun) {
    Terminal t;
    write_file(t.home() + "/.kestrorc", "# colours\nuse_colors = yes\n");
    t.run_kestro({"--create-rc", t.home() + "/out.rc"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.stderr_bytes(),
              t.home() + "/.kestrorc:2: expected boolean value\n" + fatal("kestro: kst_parse_rc"));
}

TEST(EntryPoint, CreateRcIntoAnUnwritablePath) {
    Terminal t;
    t.run_kestro({"--create-rc", "/nonexistent/dir/x.rc"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    // The full stop is part of the message here, since fatal() adds none.
    EXPECT_EQ(t.stderr_bytes(), fatal("Error opening file for writing in kst_create_rc()."));
}

TEST(EntryPoint, RepeatedTraceOptionIsNoted) {
    Terminal t;
    std::string first = t.home() + "/t";
    std::string second = t.home() + "/u";
    t.run_kestro({"--trace", first, "--trace", second, "--title", "x"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    std::string trace = read_file(first);
    EXPECT_EQ(trace.rfind("## opened at ", 0), 0u) << trace;
    EXPECT_NE(trace.find("# ignore extra --trace option\n"), std::string::npos) << trace;
    // The option after the ignored --trace still takes effect, so only the extra option and its
    // file name are dropped.
    EXPECT_NE(trace.find("#\t.. set kestro_vars.title = x\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("## closed at "), std::string::npos) << trace;
    struct stat info;
    // A non-zero result means the path cannot be found: the second trace file was never created.
    EXPECT_NE(stat(second.c_str(), &info), 0);
}

// A leading --trace is opened before anything else is looked at, so the whole run is in it, in
// the order it happened.
TEST(EntryPoint, LeadingTraceRecordsTheRunInOrder) {
    Terminal t;
    std::string path = t.home() + "/t";
    t.run_kestro({"--trace", path, "--title", "x"});
    // The closing line is written at the end of the run, so the file is read only after the exit.
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    std::vector<std::string> lines;
    std::istringstream trace(read_file(path));
    for (std::string line; std::getline(trace, line);)
        lines.push_back(line);
    // The time stamps vary; the labels in front of them do not.
    for (const char* label : {"## opened at ", "## closed at "})
        for (std::string& line : lines)
            if (line.rfind(label, 0) == 0) line = label;
    // Discarding --trace and its path leaves three of the five words, so --title moves from
    // argv[3] to argv[1]. That is the 1:3 in the offset line: start at 1, with 3 words in all.
    const std::vector<std::string> expected = {
        "## opened at ",
        "## kestro 0.1-20261222",
        "## quor: confmode",
        "# Parameters:",
        "#\targv[0] = " + std::string(harness::kestro_binary()),
        "#\targv[1] = --trace",
        "#\targv[2] = " + path,
        "#\targv[3] = --title",
        "#\targv[4] = x",
        "# discarding 2 parameters starting with argv[1] (--trace)",
        "# init_result",
        "# process_common_options, offset 1:3",
        "#\targv[1] = --title",
        "#\t.. set kestro_vars.title = x",
        "## closed at ",
    };
    // Comparing the whole list makes an added, missing or reordered trace line fail the test.
    EXPECT_EQ(lines, expected);
}

TEST(EntryPoint, ErrorsAreTraced) {
    Terminal t;
    std::string path = t.home() + "/t";
    t.run_kestro({"--trace", path, "--msgbox", "hi"});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    // The trace holds the same sentence that usage() expects on standard error, full stop
    // included, behind a label of its own.
    EXPECT_NE(read_file(path).find("## Error: Expected at least 3 tokens for --msgbox, have 1."),
              std::string::npos);
}

} // namespace
