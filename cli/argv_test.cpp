/*
 * Checks how text is split into argument words, how an argument vector is expanded in place, and
 * which words end up recorded as options. The usual path is to build an Args, hand the addresses
 * of its argc and argv to unescape_argv, then compare words() and the option list with what is
 * expected. The splitter is tested against a table and against a slow model fed with pseudo-random
 * texts. Refused input ends the process, so those cases run in child processes. The trace, the
 * size limit and the environment are shared by the whole process, so a test that changes one in
 * the parent puts it back.
 */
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
    // Copies the words first, so that the pointers lead into buffers this object owns and a callee
    // may write to. The loop goes by reference because data() of a loop copy would dangle after
    // its round.
    explicit Args(const Words& words) : storage(words) {
        for (auto& word : storage)
            pointers.push_back(word.data());
        // The closing null goes in before argv is taken from pointers.data(), since a later
        // push_back could move the array. It is not counted in argc.
        pointers.push_back(nullptr);
        argc = static_cast<int>(words.size());
        argv = pointers.data();
    }
    // Reads through argc and argv rather than storage, so it shows what the function under test
    // left behind, even when argv was pointed at another array.
    Words words() const { return Words(argv, argv + argc); }
    Words storage;
    std::vector<char*> pointers;
    int argc;
    char** argv;
};

// Gives the recorded options as text, to be compared by content. A null list and an empty list
// both come out as no words, so a test that must tell them apart asks kst_option_list() itself.
Words option_texts() {
    Words texts;
    for (char* const* p = kst_option_list(); p != nullptr && *p != nullptr; ++p)
        texts.push_back(*p);
    return texts;
}

// Returns the bytes unchanged, blanks included, because istreambuf_iterator skips nothing. A file
// that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file in the test's temporary directory, removed afterwards.
struct TempFile {
    explicit TempFile(const std::string& text) {
        // mkstemp replaces the X characters in this array with the name it chose, so the array
        // must be writable and path can be set only after the call.
        char name[] = "/tmp/kestro-argv-XXXXXX";
        int fd = mkstemp(name);
        path = name;
        if (fd >= 0) {
            // A short write empties path, so a test then fails to open its file instead of quietly
            // reading part of the text.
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

// An empty list and a list of one empty word are different results: blank text yields no token,
// while a pair of quotes yields one. Quotes do not end a word, so a"b c"d is the single token ab
// cd. In the a\\nb row the text holds a backslash and the letter n, not a line break, and both
// stay.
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
        // The splitter writes into its input, so it gets a fresh writable copy of the literal. The
        // copy has to outlive the tokens, which point into it.
        std::string text = c.text;
        char** tokens = kst_string_to_argv(text.data());
        Words got;
        // A null result skips the loop. The upper bound below takes in the terminator's own place,
        // so an empty token may point there.
        for (int k = 0; tokens != nullptr && tokens[k] != nullptr; ++k) {
            // Tokens are rewritten inside the given text.
            EXPECT_TRUE(tokens[k] >= text.data() && tokens[k] < text.data() + text.size() + 1);
            got.push_back(tokens[k]);
        }
        EXPECT_EQ(got, c.tokens) << "text: " << c.text;
        // Text without tokens must give null, not an array holding just the closing null, and the
        // count that follows must accept that null as zero.
        EXPECT_EQ(tokens == nullptr, c.tokens.empty()) << "text: " << c.text;
        EXPECT_EQ(kst_argv_count(tokens), static_cast<int>(c.tokens.size()));
        // One free releases the pointer array; the tokens lie inside text and are not freed one by
        // one. For a null result free does nothing.
        free(tokens);
    }
}

// The rules taken one character at a time, as plainly as they read; the tokenizer, which takes
// runs of ordinary characters many bytes at once, must split every text the same way.
Words split_by_the_rules(const std::string& text) {
    Words tokens;
    std::string token;
    // Kept apart from token being empty, because a pair of quotes starts a word that has no
    // characters and must still be pushed.
    bool in_token = false;
    bool quoted = false;
    // Ends at a NUL as a C string does. The strchr below relies on this: it would find the
    // terminator of its own set and take a NUL for a blank.
    for (size_t k = 0; k < text.size() && text[k] != '\0'; ++k) {
        const char c = text[k];
        const char next = k + 1 < text.size() ? text[k + 1] : '\0';
        if (c == '\\') {
            if (next == '\0') break;
            // A backslash before a line break removes both without touching in_token. So one\,
            // break, two joins to onetwo, and a continuation after a blank starts no empty word.
            if (next == '\n') {
                ++k;
                continue;
            }
            in_token = true;
            if (next == '\\' || next == '"') {
                token += next;
                ++k;
            } else {
                token += c;
            }
        } else if (c == '"') {
            in_token = true;
            // The quote itself adds no character; it only switches whether blanks separate words.
            quoted = !quoted;
        } else if (!quoted && strchr(" \t\n\v\f\r", c) != nullptr) {
            // In a run of blanks the first one pushes the word and clears in_token, so the rest
            // push nothing.
            if (in_token) tokens.push_back(token);
            token.clear();
            in_token = false;
        } else {
            in_token = true;
            token += c;
        }
    }
    // The last word needs no blank after it, and a quote left open simply runs to the end of the
    // text.
    if (in_token) tokens.push_back(token);
    return tokens;
}

// Taking text by value gives the splitter a private writable copy, which lives until the tokens
// have been copied into got. A null result counts as zero tokens and gives no words.
Words split(std::string text) {
    char** tokens = kst_string_to_argv(text.data());
    Words got;
    for (int k = 0; k < kst_argv_count(tokens); ++k)
        got.push_back(tokens[k]);
    free(tokens);
    return got;
}

// Texts of every length up to a few blocks of the wide search, made of the characters that
// matter (and some that look as if they might), with the special ones at every offset.
TEST(ArgvTokenizer, SplitsLikeTheRulesTakenOneCharacterAtATime) {
    // Some entries are near misses in ASCII: ! and # sit on either side of the double quote, and
    // 0x1f comes just below the blank, so a comparison off by one would show.
    const char alphabet[] = {'a', 'b', ' ', '\t', '\n', '\r', '"', '\\', '!', '\x01', '\x1f', '#'};
    // The fixed seed makes each run produce the same texts, so a failure can be repeated.
    unsigned state = 12345;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // Lengths cycle through 0 to 69, giving each length about 285 different texts.
        const int length = round % 70;
        for (int k = 0; k < length; ++k) {
            state = state * 1103515245u + 12345u;
            // Mostly letters, so that long runs meet the block edges.
            const unsigned pick = (state >> 16) % 24;
            // pick runs from 0 to 23: 0 to 11 index the twelve alphabet entries and the other half
            // become x. An entry added to the alphabet is not reached unless the 12 is raised too.
            text += pick < 12 ? alphabet[pick] : 'x';
        }
        // ASSERT ends the test at the first difference, so one mistake does not print thousands of
        // texts.
        ASSERT_EQ(split(text), split_by_the_rules(text))
            << "text: " << testing::PrintToString(text);
    }
}

TEST(ArgvTokenizer, HoldsManyTokens) {
    std::string text;
    Words expected;
    for (int k = 0; k < 10000; ++k) {
        const std::string word = "w" + std::to_string(k);
        // Even words end in a blank, odd ones are quoted, hold a blank and end in a line break:
        // the text starts w0 "w1 x", so both separators and both spellings alternate through the
        // 10000 tokens.
        text += (k % 2 == 0) ? word + " " : "\"" + word + " x\"\n";
        expected.push_back(k % 2 == 0 ? word : word + " x");
    }
    EXPECT_EQ(split(text), expected);
}

TEST(ArgvTokenizer, TracesInputLinesAndTokens) {
    TempFile trace("");
    kst_trace_file(trace.path.c_str());
    std::string text = "--title \"A B\"\nx";
    free(kst_string_to_argv(text.data()));
    // Tracing stops before the file is read back. The expected text shows the input with its
    // quotes in place although splitting rewrites it, and #+ marks its second line.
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
    // The arguments are the first index and the number to remove: 1 and 2 take out a and b. The
    // closing null must move down with c, hence the check of argv[2].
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
    // A value of blanks alone counts as unset and gives null. Only leading blanks are skipped; the
    // trailing one in the third case stays.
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
    // The first marker goes and shields --title, which stays as a plain argument; the second does
    // the same for x. Seven entries become five.
    Args args({"prog", "--msgbox", "--", "--title", "5", "--", "x"});
    char* msgbox = args.argv[1];
    unescape_argv(&args.argc, &args.argv);
    EXPECT_EQ(args.words(), Words({"prog", "--msgbox", "--title", "5", "x"}));
    EXPECT_EQ(args.argv[args.argc], nullptr);
    char* const* list = kst_option_list();
    ASSERT_NE(list, nullptr);
    // Compares addresses, not text: the list holds the very pointers of the argument vector. That
    // is how a word spelled like an option can still be told from a recorded one.
    EXPECT_EQ(list[0], msgbox);
    EXPECT_EQ(list[1], nullptr);
    EXPECT_FALSE(kst_is_option(args.argv[2])); // spelled like an option, recorded as an argument
}

TEST(ArgvUnescape, ArgsShowsTheArrayAndIsRemoved) {
    // The listing is printed before --args is taken out, so it still shows that entry at index 2,
    // while the vector afterwards has --b there.
    Args args({"prog", "a", "--args", "--b"});
    testing::internal::CaptureStderr();
    unescape_argv(&args.argc, &args.argv);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Showing arguments at arg2\n arg0:prog\n arg1:a\n arg2:--args\n arg3:--b\n");
    EXPECT_EQ(args.words(), Words({"prog", "a", "--b"}));
    EXPECT_EQ(option_texts(), Words({"--b"}));
}

TEST(ArgvUnescape, FileIsSplicedAsTheShellWouldSplit) {
    // The line break separates words like a blank, and the escaped quotes stay in the message. Six
    // words replace the two entries --file and its path, so --and-widget moves from index 3 to 7.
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
    // The file yields no words, so the pair disappears with nothing in its place: argc falls from
    // 4 to 2 and the null must follow.
    TempFile file("  \n\t\n");
    Args args({"prog", "--file", file.path, "x"});
    unescape_argv(&args.argc, &args.argv);
    EXPECT_EQ(args.words(), Words({"prog", "x"}));
    EXPECT_EQ(args.argv[2], nullptr);
}

TEST(ArgvUnescape, FilesNestAndDescriptorsWork) {
    TempFile inner("--inner i1 i2");
    // Words that come from a file are themselves scanned, so the --file in here is replaced by the
    // three words of inner, between a and b.
    TempFile outer("a --file " + inner.path + " b");
    int fd = open(outer.path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // An ampersand and a number name an open descriptor instead of a path. The second --file names
    // inner directly, so its words appear twice in the result.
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
    // Indexes are those of the expanded vector: --yesno takes place 3, where --file stood. The
    // five arguments include the program name. Each line is looked up separately, so their order
    // is not checked.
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
    // Created empty because its text must contain its own path, which is known only once the file
    // exists.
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
    // 4294967296 is 2 to the 32nd, so cutting the sum to 32 bits would give fd back: with fd 5,
    // 4294967301 becomes 5. That would open the readable file and the expected failure would not
    // come.
    const std::string wrapped = "&" + std::to_string(4294967296LL + fd);
    // Messages are matched as regular expressions, so a special character in a new one needs
    // escaping. The directory / gets another message than a missing path because it can be opened
    // but not read.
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
    // Every case runs in a child process, so what it records or closes does not reach the next
    // case, and fd is still open here at the end.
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
    // The limit is lowered inside the child, so the parent keeps its own. /dev/zero has no size to
    // look up in advance, so the limit has to act while reading; 1 << 20 is the 1048576 in the
    // message.
    EXPECT_EXIT(
        {
            kst_set_argument_file_limit(1 << 20);
            Args args({"prog", "--file", "/dev/zero"});
            unescape_argv(&args.argc, &args.argv);
        },
        testing::ExitedWithCode(255),
        "\nCannot read --file /dev/zero: larger than 1048576 bytes\n");
}

// Descriptors are read from where their offset stands, and pipes (whose size is not known) to
// their end, however many blocks that takes.
TEST(ArgvUnescape, FilesAreReadFromTheOffsetAndPipesToTheirEnd) {
    TempFile file("skipped --title rest");
    int fd = open(file.path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The word skipped and its blank take 8 bytes, so reading starts exactly at --title.
    ASSERT_EQ(lseek(fd, 8, SEEK_SET), 8);
    Args args({"prog", "--file", "&" + std::to_string(fd)});
    unescape_argv(&args.argc, &args.argv);
    EXPECT_EQ(args.words(), Words({"prog", "--title", "rest"}));

    // Makes 338,890 bytes of words, which is more than a pipe usually holds at once, so they
    // arrive over several reads.
    FILE* pipe = popen("awk 'BEGIN { for (i = 0; i < 50000; i++) printf \"w%d \", i }'", "r");
    ASSERT_NE(pipe, nullptr);
    // unescape_argv closes the descriptor it is given, so it gets a duplicate and pclose can still
    // close the stream's own.
    Args piped({"prog", "--file", "&" + std::to_string(dup(fileno(pipe)))});
    unescape_argv(&piped.argc, &piped.argv);
    pclose(pipe);
    ASSERT_EQ(piped.argc, 50001);
    EXPECT_STREQ(piped.argv[1], "w0");
    EXPECT_STREQ(piped.argv[50000], "w49999");
}

// A file of the limit's size is read; one byte more is refused before anything is read, and the
// same holds for a pipe.
TEST(ArgvUnescapeDeathTest, FilesPastTheLimitAreRefused) {
    const std::string at_limit(4096, 'x');
    TempFile fits(at_limit);
    TempFile too_large(at_limit + "y");
    // Set in the parent because the first read happens here, and the children below take it over.
    kst_set_argument_file_limit(4096);
    Args args({"prog", "--file", fits.path});
    unescape_argv(&args.argc, &args.argv);
    EXPECT_EQ(args.words(), Words({"prog", at_limit}));
    EXPECT_EXIT(
        {
            Args large({"prog", "--file", too_large.path});
            unescape_argv(&large.argc, &large.argv);
        },
        testing::ExitedWithCode(255),
        "\nCannot read --file " + too_large.path + ": larger than 4096 bytes\n");
    // The pipe is opened in the child, so its descriptor number is unknown here and the pattern
    // accepts any digits.
    EXPECT_EXIT(
        {
            FILE* pipe = popen(("cat " + too_large.path).c_str(), "r");
            Args large({"prog", "--file", "&" + std::to_string(fileno(pipe))});
            unescape_argv(&large.argc, &large.argv);
        },
        testing::ExitedWithCode(255), "\nCannot read --file &[0-9]+: larger than 4096 bytes\n");
    // Puts back the 1 GiB limit for the tests that follow. The checks above are all EXPECT, which
    // do not return early, so a failed one still lets this line run.
    kst_set_argument_file_limit(std::size_t{1} << 30);
}

TEST(ArgvUnescape, MarkerLetsAnyWordThrough) {
    // Without the marker the capital letter would make this word an invalid option and end the
    // run. Behind it even a blank inside the word is accepted.
    Args args({"prog", "--msgbox", "--", "--Hello World", "0", "0"});
    unescape_argv(&args.argc, &args.argv);
    EXPECT_EQ(args.words(), Words({"prog", "--msgbox", "--Hello World", "0", "0"}));
    EXPECT_EQ(option_texts(), Words({"--msgbox"}));
}

// The places of the words that may be options, as the passes after the expansion visit them:
// every word spelled with two dashes that stays, also one the marker protects, at its place
// after the marker and --args went and an argument file's words came in.
struct places_case {
    // Becomes part of the test's name, so it must be unique and use letters, digits and
    // underscores.
    const char* name;
    Words args;
    std::string file; // the text of the argument file a "FILE" word names
    // Indexes into the vector after expansion, in rising order, with the program name at 0.
    std::vector<int> places;
};

class ArgvPlacesTest : public testing::TestWithParam<places_case> {};

TEST_P(ArgvPlacesTest, NotesEveryWordThatMayBeAnOption) {
    const places_case& c = GetParam();
    TempFile file(c.file);
    // The parameter is const and the file's path is known only at run time, so the placeholder is
    // replaced in a copy.
    Words words = c.args;
    for (std::string& word : words)
        if (word == "FILE") word = file.path;
    Args args(words);
    testing::internal::CaptureStderr(); // what --args shows
    unescape_argv(&args.argc, &args.argv);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(kst_option_word_places(), c.places);
    for (const int place : c.places)
        EXPECT_TRUE(kst_may_be_option(args.argv[place])) << place;
}

// In the last case the result is prog, x, --title, y, --msgbox, --and-widget, hence 2, 4 and 5. In
// the marker case --title is listed at 2 although it is an argument: these places cover words that
// may be options, not those recorded as such.
const places_case places_cases[] = {
    {"plain_words_between",
     {"prog", "--menu", "t", "0", "0", "0", "a", "--b", "--input-fd", "3"},
     "",
     {1, 7, 8}},
    {"single_dashes_are_passed_over", {"prog", "-x", "-", "--", "y"}, "", {}},
    {"the_marker_goes_and_its_word_stays",
     {"prog", "--msgbox", "--", "--title", "5", "--", "x"},
     "",
     {1, 2}},
    {"args_goes", {"prog", "a", "--args", "--b"}, "", {2}},
    {"file_words_come_in_its_place",
     {"prog", "x", "--file", "FILE", "--and-widget"},
     "--title y --msgbox",
     {2, 4, 5}},
};

INSTANTIATE_TEST_SUITE_P(Argv, ArgvPlacesTest, testing::ValuesIn(places_cases),
                         [](const testing::TestParamInfo<places_case>& info) {
                             return std::string(info.param.name);
                         });

// KESTROOPTS is read on the first init_result of a process only, so each case runs in a
// freshly started copy of the test program.
class ArgvEnvDeathTest : public testing::Test {
  protected:
    void SetUp() override {
        // The style is a flag of the whole test program, so the old value is kept and TearDown
        // puts it back for other tests.
        saved_style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, saved_style); }
    std::string saved_style;
    // Starts with text in it, so that a test can see init_result empty it.
    char buffer[2049] = "stale";
};

// no_cancel is cleared by hand between the two calls, so it can be true at the end only if the
// second call applied the options again. The child reports through its exit status, since a failed
// check inside it would not reach the parent.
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

// The marker works in the variable too: --title is shielded and missing from the list, while
// --no-cancel comes before the command line's own option.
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

// option_texts() gives no words for a null list as well, so the second condition makes sure that a
// list exists and is merely empty.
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

// Both calls are in the block, so the refusal may come from either. The block has no exit of its
// own, so a child that accepted the word would fail the test.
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
