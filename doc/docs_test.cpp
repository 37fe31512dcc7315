// The generated manual page and completion script as a user meets them: the page renders with
// man and groff without a warning and names every option, and the completion script, sourced by
// a non-interactive bash (also under set -u and set -e), completes what each word position asks.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/kestro.h"

namespace {

std::string shell_quoted(const std::string& word) {
    std::string out = "'";
    for (char ch : word)
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

struct CommandResult {
    int status = -1;
    std::string output;
};

CommandResult run_shell(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer{};
    size_t got = 0;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), got);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(ManPageTest, RendersWithoutWarnings) {
    // man-db passes -ww to groff with --warnings; anything on standard error is a warning.
    CommandResult man = run_shell("MANWIDTH=80 man --warnings -l " + shell_quoted(KESTRO_MAN_PAGE) +
                                  " 2>&1 >/dev/null");
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.output, "");
    CommandResult groff =
        run_shell("groff -ww -man -Tutf8 -z " + shell_quoted(KESTRO_MAN_PAGE) + " 2>&1");
    EXPECT_EQ(groff.status, 0);
    EXPECT_EQ(groff.output, "");
}

TEST(ManPageTest, RenderedPageNamesEveryOptionRow) {
    CommandResult man =
        run_shell("LC_ALL=C MANWIDTH=80 man -l " + shell_quoted(KESTRO_MAN_PAGE) + " 2>/dev/null");
    ASSERT_EQ(man.status, 0);
    int count = 0;
    const kst_option* rows = kst_option_rows(&count);
    ASSERT_GT(count, 0);
    for (int k = 0; k < count; ++k) {
        std::string name = std::string("--") + rows[k].name;
        // Followed by the end of the word: a blank, a comma or the end of the line.
        bool found = false;
        for (size_t at = 0; !found && (at = man.output.find(name, at)) != std::string::npos;
             at += name.size()) {
            char after = at + name.size() < man.output.size() ? man.output[at + name.size()] : ' ';
            found = after == ' ' || after == ',' || after == '\n' || after == '.';
        }
        EXPECT_TRUE(found) << name;
    }
    for (const char* section : {"SYNOPSIS", "DESCRIPTION", "BOX OPTIONS", "COMMON OPTIONS",
                                "EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES"})
        EXPECT_NE(man.output.find(std::string("\n") + section + "\n"), std::string::npos)
            << section;
    for (const char* variable :
         {"KESTROOPTS", "KESTRORC", "KESTRO_TTY", "KESTRO_OK", "KESTRO_CANCEL", "KESTRO_HELP",
          "KESTRO_EXTRA", "KESTRO_ITEM_HELP", "KESTRO_TIMEOUT", "KESTRO_ESC", "KESTRO_ERROR"})
        EXPECT_NE(man.output.find(variable), std::string::npos) << variable;
}

// One completion request: the words of the command line, the index of the word being completed,
// and the replies expected (in compgen's order).
struct CompletionCase {
    const char* name;
    std::vector<std::string> words;
    int cword;
    std::vector<std::string> replies;
};

// Test listings name a case by its name, not by its bytes.
void PrintTo(const CompletionCase& c, std::ostream* out) {
    *out << c.name;
}

// clang-format off
const CompletionCase completion_cases[] = {
    {"options by prefix", {"kestro", "--ti"}, 1, {"--time-format", "--timebox", "--timeout", "--title"}},
    {"options after a widget's arguments", {"kestro", "--msgbox", "Hi", "0", "0", "--and-w"}, 5, {"--and-widget"}},
    {"the argument file marker", {"kestro", "--fi"}, 1, {"--file"}},
    {"ignored options are not offered", {"kestro", "--allow"}, 1, {}},
    {"the old spelling of the gauge is not offered", {"kestro", "--gu"}, 1, {}},
    {"a file after the text viewer", {"kestro", "--textbox", "no"}, 2, {"notes.txt"}},
    {"a file name with a blank stays whole", {"kestro", "--tailbox", "my"}, 2, {"my file.txt"}},
    {"a file after the argument file marker", {"kestro", "--title", "x", "--file", "n"}, 4, {"notes.txt"}},
    {"a file after the help file option", {"kestro", "--hfile", "no"}, 2, {"notes.txt"}},
    {"a file after the trace option", {"kestro", "--trace", "no"}, 2, {"notes.txt"}},
    {"a file after create-rc", {"kestro", "--create-rc", "no"}, 2, {"notes.txt"}},
    {"a file or directory after fselect", {"kestro", "--fselect", "l"}, 2, {"logs"}},
    {"only directories after dselect", {"kestro", "--dselect", ""}, 2, {"logs"}},
    {"button names after default-button", {"kestro", "--default-button", ""}, 2, {"ok", "yes", "cancel", "no", "help", "extra"}},
    {"button names by prefix", {"kestro", "--default-button", "c"}, 2, {"cancel"}},
    {"nothing for a prompt text", {"kestro", "--msgbox", ""}, 2, {}},
    {"nothing for a title", {"kestro", "--title", "S"}, 2, {}},
    {"nothing for colour names", {"kestro", "--colors", "--msgbox", "RE"}, 3, {}},
    {"the command word itself", {"kestro"}, 0, {}},
};
// clang-format on

class CompletionTest : public testing::TestWithParam<CompletionCase> {
  protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/kestro-completion-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::ofstream(dir_ + "/notes.txt") << "x\n";
        std::ofstream(dir_ + "/my file.txt") << "x\n";
        ASSERT_EQ(mkdir((dir_ + "/logs").c_str(), 0755), 0);
    }
    static void TearDownTestSuite() { run_shell("rm -rf " + shell_quoted(dir_)); }

    // Sources the script in a fresh non-interactive bash with the given options, calls the
    // completion function as bash would, and prints one reply per line.
    static CommandResult complete(const std::string& shell_options, const CompletionCase& c) {
        std::string words;
        for (const std::string& word : c.words)
            words += " " + shell_quoted(word);
        std::string script = "set " + shell_options + "; cd " + shell_quoted(dir_) + "; . " +
                             shell_quoted(KESTRO_COMPLETION) + "; COMP_WORDS=(" + words +
                             "); COMP_CWORD=" + std::to_string(c.cword) +
                             "; _kestro; for r in ${COMPREPLY[@]+\"${COMPREPLY[@]}\"}; do "
                             "printf '%s\\n' \"$r\"; done";
        return run_shell("bash --norc --noprofile -c " + shell_quoted(script) + " 2>&1");
    }

    static std::string dir_;
};

std::string CompletionTest::dir_;

std::string lines(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words)
        out += word + "\n";
    return out;
}

TEST_P(CompletionTest, Replies) {
    const CompletionCase& c = GetParam();
    for (const char* options : {"-u", "-eu"}) {
        CommandResult result = complete(options, c);
        EXPECT_EQ(result.status, 0) << "set " << options;
        EXPECT_EQ(result.output, lines(c.replies)) << "set " << options;
    }
}

INSTANTIATE_TEST_SUITE_P(Completion, CompletionTest, testing::ValuesIn(completion_cases),
                         [](const testing::TestParamInfo<CompletionCase>& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// The first word offers every option the script knows, and registering the function works in a
// shell without the bash-completion package.
TEST(CompletionScriptTest, FirstWordOffersEveryOptionAndIsRegistered) {
    std::string script = "set -u; . " + shell_quoted(KESTRO_COMPLETION) +
                         "; complete -p kestro; COMP_WORDS=(kestro ''); COMP_CWORD=1; _kestro; "
                         "echo ${#COMPREPLY[@]}";
    CommandResult result =
        run_shell("bash --norc --noprofile -c " + shell_quoted(script) + " 2>&1");
    EXPECT_EQ(result.status, 0);
    std::istringstream out(result.output);
    std::string registered, count;
    std::getline(out, registered);
    std::getline(out, count);
    EXPECT_EQ(registered, "complete -o filenames -F _kestro kestro");
    // Every name but the ignored ones and the gauge's old spelling, plus --file.
    EXPECT_GT(std::stoi(count), 100);
}

TEST(CompletionScriptTest, WithoutCompletionWordsNothingFails) {
    std::string script = "set -eu; . " + shell_quoted(KESTRO_COMPLETION) + "; _kestro; echo done";
    CommandResult result =
        run_shell("bash --norc --noprofile -c " + shell_quoted(script) + " 2>&1");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "done\n");
}

} // namespace
