#include "cli/kestro.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "screen/screen.h"

namespace {

using Words = std::vector<std::string>;

// A writable, NULL-terminated argument vector, as a program is started with.
struct Args {
    explicit Args(const Words& words) : storage(words) {
        for (auto& word : storage)
            pointers.push_back(word.data());
        pointers.push_back(nullptr);
        argc = static_cast<int>(words.size());
        argv = pointers.data();
    }
    Words words() const { return Words(argv, argv + argc); }
    Words storage;
    std::vector<char*> pointers;
    int argc;
    char** argv;
};

Words option_texts() {
    Words texts;
    for (char* const* p = kst_option_list(); p != nullptr && *p != nullptr; ++p)
        texts.push_back(*p);
    return texts;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file in the test's temporary directory, removed afterwards.
struct TempFile {
    explicit TempFile(const std::string& text) {
        char name[] = "/tmp/kestro-argv-XXXXXX";
        int fd = mkstemp(name);
        path = name;
        if (fd >= 0) {
            if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
                path.clear();
            close(fd);
        }
    }
    ~TempFile() { unlink(path.c_str()); }
    std::string path;
};

struct TokenCase {
    const char* text;
    Words tokens; // empty: no token at all, nothing returned
};

const TokenCase token_cases[] = {
    {"a b  c", {"a", "b", "c"}},
    {"  lead\tand\ntrail\r\n ", {"lead", "and", "trail"}},
    {" \t\n\v\f\r ", {}},
    {"", {}},
    {"\"\"", {""}},
    {"x \"\" y", {"x", "", "y"}},
    {"\"", {""}},
    {"a\"b c\"d", {"ab cd"}},
    {"\"say \\\"hi\\\"\" now", {"say \"hi\"", "now"}},
    {"\\\"a b", {"\"a", "b"}},
    {"a\\\\b", {"a\\b"}},
    {"\"a\\\\\" b", {"a\\", "b"}},
    {"one\\\ntwo", {"onetwo"}},
    {"last \\\n", {"last"}},
    {"line\\", {"line"}},
    {"\\", {}},
    {"a\\nb", {"a\\nb"}},
    {"a\\ b", {"a\\", "b"}},
    {"\"open quote  runs", {"open quote  runs"}},
};

TEST(ArgvTokenizer, SplitsAsTheRulesSay) {
    for (const auto& c : token_cases) {
        std::string text = c.text;
        char** tokens = kst_string_to_argv(text.data());
        Words got;
        for (int k = 0; tokens != nullptr && tokens[k] != nullptr; ++k) {
            // Tokens are rewritten inside the given text.
            EXPECT_TRUE(tokens[k] >= text.data() && tokens[k] < text.data() + text.size() + 1);
            got.push_back(tokens[k]);
        }
        EXPECT_EQ(got, c.tokens) << "text: " << c.text;
        EXPECT_EQ(tokens == nullptr, c.tokens.empty()) << "text: " << c.text;
        EXPECT_EQ(kst_argv_count(tokens), static_cast<int>(c.tokens.size()));
        free(tokens);
    }
}

TEST(ArgvTokenizer, TracesInputLinesAndTokens) {
    TempFile trace("");
    kst_trace_file(trace.path.c_str());
    std::string text = "--title \"A B\"\nx";
    free(kst_string_to_argv(text.data()));
    kst_trace_file(nullptr);
    EXPECT_NE(read_file(trace.path)
                  .find("# kst_string_to_argv:\n"
                        "# given:\n"
                        "#\t--title \"A B\"\\n\n"
                        "#+\tx\n"
                        "# result:\n"
                        "#\targv[0] = --title\n"
                        "#\targv[1] = A B\n"
                        "#\targv[2] = x\n"),
              std::string::npos)
        << read_file(trace.path);
}

TEST(ArgvHelpers, CountAndRemove) {
    EXPECT_EQ(kst_argv_count(nullptr), 0);
    Args args({"prog", "a", "b", "c"});
    kst_argv_remove(&args.argc, &args.argv, 1, 2);
    EXPECT_EQ(args.words(), Words({"prog", "c"}));
    EXPECT_EQ(args.argv[2], nullptr);
    kst_argv_remove(&args.argc, &args.argv, 1, 5); // more than there are: stops at the end
    EXPECT_EQ(args.words(), Words({"prog"}));
    EXPECT_EQ(args.argv[1], nullptr);
}

TEST(ArgvHelpers, GetenvTextSkipsLeadingBlanks) {
    unsetenv("KESTRO_ARGV_TEST");
    EXPECT_EQ(kst_getenv_text("KESTRO_ARGV_TEST"), nullptr);
    const std::pair<const char*, const char*> cases[] = {
        {"", nullptr}, {" \t\n ", nullptr}, {"  --x y ", "--x y "}, {"v", "v"}};
    for (const auto& [value, expected] : cases) {
        setenv("KESTRO_ARGV_TEST", value, 1);
        const char* got = kst_getenv_text("KESTRO_ARGV_TEST");
        if (expected == nullptr)
            EXPECT_EQ(got, nullptr) << '"' << value << '"';
        else
            EXPECT_STREQ(got, expected);
    }
    unsetenv("KESTRO_ARGV_TEST");
}

TEST(ArgvUnescape, MarkerProtectsTheNextEntry) {
    Args args({"prog", "--msgbox", "--", "--title", "5", "--", "x"});
    char* msgbox = args.argv[1];
    unescape_argv(&args.argc, &args.argv);
    EXPECT_EQ(args.words(), Words({"prog", "--msgbox", "--title", "5", "x"}));
    EXPECT_EQ(args.argv[args.argc], nullptr);
    char* const* list = kst_option_list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], msgbox);
    EXPECT_EQ(list[1], nullptr);
    EXPECT_FALSE(kst_is_option(args.argv[2])); // spelled like an option, recorded as an argument
}

TEST(ArgvUnescape, ArgsShowsTheArrayAndIsRemoved) {
    Args args({"prog", "a", "--args", "--b"});
    testing::internal::CaptureStderr();
    unescape_argv(&args.argc, &args.argv);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Showing arguments at arg2\n arg0:prog\n arg1:a\n arg2:--args\n arg3:--b\n");
    EXPECT_EQ(args.words(), Words({"prog", "a", "--b"}));
    EXPECT_EQ(option_texts(), Words({"--b"}));
}

TEST(ArgvUnescape, FileIsSplicedAsTheShellWouldSplit) {
    TempFile file("--title \"Two words\"\n--msgbox \"He said \\\"hi\\\"\" 7 40\n");
    Args args({"prog", "--file", file.path, "--and-widget"});
    unescape_argv(&args.argc, &args.argv);
    EXPECT_EQ(args.words(), Words({"prog", "--title", "Two words", "--msgbox", "He said \"hi\"",
                                   "7", "40", "--and-widget"}));
    EXPECT_EQ(args.argv[args.argc], nullptr);
    EXPECT_EQ(option_texts(), Words({"--title", "--msgbox", "--and-widget"}));
    EXPECT_TRUE(kst_is_option(args.argv[1]));
}

TEST(ArgvUnescape, BlankFileRemovesItsTwoEntries) {
    TempFile file("  \n\t\n");
    Args args({"prog", "--file", file.path, "x"});
    unescape_argv(&args.argc, &args.argv);
    EXPECT_EQ(args.words(), Words({"prog", "x"}));
    EXPECT_EQ(args.argv[2], nullptr);
}

TEST(ArgvUnescape, FilesNestAndDescriptorsWork) {
    TempFile inner("--inner i1 i2");
    TempFile outer("a --file " + inner.path + " b");
    int fd = open(outer.path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    Args args({"prog", "--file", "&" + std::to_string(fd), "--file", inner.path});
    unescape_argv(&args.argc, &args.argv);
    EXPECT_EQ(args.words(),
              Words({"prog", "a", "--inner", "i1", "i2", "b", "--inner", "i1", "i2"}));
    EXPECT_EQ(args.argv[args.argc], nullptr);
    EXPECT_EQ(option_texts(), Words({"--inner", "--inner"}));
    EXPECT_EQ(fcntl(fd, F_GETFD), -1); // the descriptor was read to the end and closed
}

TEST(ArgvUnescape, TracesOptionsAndFiles) {
    TempFile trace("");
    TempFile file("--yesno q");
    kst_trace_file(trace.path.c_str());
    Args args({"prog", "--title", "t", "--file", file.path});
    unescape_argv(&args.argc, &args.argv);
    kst_trace_file(nullptr);
    std::string log = read_file(trace.path);
    const Words lines = {"# unescape_argv\n",
                         "#\toption argv[1]=--title\n",
                         "# opened --file " + file.path + " ..\n",
                         "# finished --file\n",
                         "#\toption argv[3]=--yesno\n",
                         "#\t2 options vs 5 arguments\n"};
    for (const auto& line : lines)
        EXPECT_NE(log.find(line), std::string::npos) << line << "in:\n" << log;
}

TEST(ArgvUnescapeDeathTest, Failures) {
    TempFile self("");
    {
        std::ofstream out(self.path);
        out << "x --file " << self.path << "\n";
    }
    TempFile capital("--Title x");
    // A descriptor number past the int range must not wrap round to an open descriptor.
    TempFile readable("--title x");
    int fd = open(readable.path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const std::string wrapped = "&" + std::to_string(4294967296LL + fd);
    const struct {
        Words words;
        std::string message;
    } cases[] = {
        {{"prog", "--file"}, "\nNo value given for --file\n"},
        {{"prog", "--file", "/nonexistent/kestro"}, "\nCannot open --file /nonexistent/kestro\n"},
        {{"prog", "--file", "&"}, "\nCannot open --file &\n"},
        {{"prog", "--file", wrapped}, "\nCannot open --file " + wrapped + "\n"},
        {{"prog", "--file", "/"}, "\nerror on filehandle in unescape_argv\n"},
        {{"prog", "--file", self.path}, "\nToo many --file options\n"},
        // Command-line words are held to the same spelling as KESTROOPTS ones.
        {{"prog", "--msgbox", "--Hello", "0", "0"}, "\nInvalid option \"--Hello\"\n"},
        {{"prog", "--title_x"}, "\nInvalid option \"--title_x\"\n"},
        {{"prog", "--file", capital.path}, "\nInvalid option \"--Title\"\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                Args args(c.words);
                unescape_argv(&args.argc, &args.argv);
            },
            testing::ExitedWithCode(255), c.message)
            << c.words.back();
    }
    close(fd);
}

// A file that never ends stops at the limit (1 GiB in a run; smaller here) instead of eating
// all the memory there is.
TEST(ArgvUnescapeDeathTest, AnEndlessFileStopsAtTheLimit) {
    EXPECT_EXIT(
        {
            kst_set_argument_file_limit(1 << 20);
            Args args({"prog", "--file", "/dev/zero"});
            unescape_argv(&args.argc, &args.argv);
        },
        testing::ExitedWithCode(255),
        "\nCannot read --file /dev/zero: larger than 1048576 bytes\n");
}

TEST(ArgvUnescape, MarkerLetsAnyWordThrough) {
    Args args({"prog", "--msgbox", "--", "--Hello World", "0", "0"});
    unescape_argv(&args.argc, &args.argv);
    EXPECT_EQ(args.words(), Words({"prog", "--msgbox", "--Hello World", "0", "0"}));
    EXPECT_EQ(option_texts(), Words({"--msgbox"}));
}

// KESTROOPTS is read on the first init_result of a process only, so each case runs in a
// freshly started copy of the test program.
class ArgvEnvDeathTest : public testing::Test {
  protected:
    void SetUp() override {
        saved_style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, saved_style); }
    std::string saved_style;
    char buffer[2049] = "stale";
};

TEST_F(ArgvEnvDeathTest, OptionsApplyToEveryWidget) {
    EXPECT_EXIT(
        {
            setenv("KESTROOPTS", "  --no-cancel --title \"Env title\"", 1);
            init_result(buffer);
            bool first = kestro_vars.no_cancel && strcmp(kestro_vars.title, "Env title") == 0;
            kestro_vars.no_cancel = false;
            init_result(buffer);
            exit(first && kestro_vars.no_cancel && buffer[0] == '\0' &&
                         kestro_vars.input_result == buffer && kestro_vars.default_button == -1
                     ? 0
                     : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ArgvEnvDeathTest, OptionsLeadTheOptionList) {
    EXPECT_EXIT(
        {
            setenv("KESTROOPTS", "--no-cancel -- --title x", 1);
            init_result(buffer);
            Args args({"prog", "--msgbox", "m", "0", "0"});
            unescape_argv(&args.argc, &args.argv);
            exit(option_texts() == Words({"--no-cancel", "--msgbox"}) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ArgvEnvDeathTest, BlankValueIsIgnored) {
    EXPECT_EXIT(
        {
            setenv("KESTROOPTS", " \t ", 1);
            init_result(buffer);
            Args args({"prog"});
            unescape_argv(&args.argc, &args.argv);
            exit(option_texts().empty() && kst_option_list() != nullptr ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ArgvEnvDeathTest, CapitalLettersAreInvalid) {
    EXPECT_EXIT(
        {
            setenv("KESTROOPTS", "--NO-SHADOW", 1);
            init_result(buffer);
            Args args({"prog"});
            unescape_argv(&args.argc, &args.argv);
        },
        testing::ExitedWithCode(255), "\nInvalid option \"--NO-SHADOW\"\n");
}

} // namespace
