/*
 * Checks the command runner at two levels: a table of command texts split into arguments without
 * starting a process, then real child processes joined by a pipe. A run that yields a stream keeps
 * one order: open, read or write, close the stream, then wait for the child through the pid handed
 * back.
 */
#include "widgets/widgets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct CommandArgvCase {
    const char* name;
    const char* command;
    // The full expected list, sh and -c included. For bare_quotes_split the text becomes sh -c
    // "echo "a b"": the second quote closes early, a sticks to "echo ", the blank splits, and b""
    // leaves b.
    std::vector<std::string> args;
};

class CommandArgvTest : public testing::TestWithParam<CommandArgvCase> {};

TEST_P(CommandArgvTest, SplitsTheCommandBeforeTheShellSeesIt) {
    EXPECT_EQ(kst_command_argv(GetParam().command), GetParam().args);
}

// The command is wrapped in double quotes and split by the argument files' rules: escaped quotes
// and backslashes lose their backslash, and a bare quote ends the wrapping early.
const CommandArgvCase command_argv_cases[] = {
    {"plain", "ls -l /tmp", {"sh", "-c", "ls -l /tmp"}},
    {"blanks_kept", "echo a   b", {"sh", "-c", "echo a   b"}},
    {"escaped_quotes", R"(echo \"a b\")", {"sh", "-c", R"(echo "a b")"}},
    {"escaped_backslash", R"(printf 'a\\b')", {"sh", "-c", R"(printf 'a\b')"}},
    {"other_backslash_kept", R"(printf 'a\n')", {"sh", "-c", R"(printf 'a\n')"}},
    {"bare_quotes_split", R"(echo "a b")", {"sh", "-c", "echo a", "b"}},
    {"empty", "", {"sh", "-c", ""}},
};

INSTANTIATE_TEST_SUITE_P(Rules, CommandArgvTest, testing::ValuesIn(command_argv_cases),
                         [](const testing::TestParamInfo<CommandArgvCase>& info) {
                             // Googletest accepts only letters, digits and underscores here, and
                             // the names must be unique.
                             return std::string(info.param.name);
                         });

std::string read_all(FILE* stream) {
    std::string text;
    char block[256];
    for (size_t got; (got = fread(block, 1, sizeof block, stream)) > 0;)
        text.append(block, got);
    return text;
}

// The exit status of the runner's child, which the runner itself leaves unwaited.
int exit_status(pid_t child) {
    int status = 0;
    // -1 also covers a child ended by a signal; it cannot equal a real status, which is 0 to 255.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(CommandRunnerTest, ReadsStandardOutputAndStandardErrorInOrder) {
    pid_t child = 0;
    FILE* stream = kst_open_command("echo out; echo err >&2; echo out again", "r", &child);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(read_all(stream), "out\nerr\nout again\n");
    fclose(stream);
    EXPECT_EQ(exit_status(child), 0);
}

TEST(CommandRunnerTest, WritesToTheCommandsStandardInput) {
    char path[] = "/tmp/kestro-command-test-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    pid_t child = 0;
    const std::string command = std::string("cat > ") + path;
    FILE* stream = kst_open_command(command.c_str(), "w", &child);
    ASSERT_NE(stream, nullptr);
    fputs("given\n", stream);
    // Closing flushes the text and gives cat its end of input; waiting for the child first would
    // hang.
    fclose(stream);
    EXPECT_EQ(exit_status(child), 0);
    // The descriptor from mkstemp still stands at offset 0, since the shell opened the path
    // separately.
    FILE* written = fdopen(fd, "r");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(read_all(written), "given\n");
    fclose(written);
    unlink(path);
}

TEST(CommandRunnerTest, AnyOtherModeGivesNoStream) {
    // The mode is checked before the fork, so there is no child to wait for.
    EXPECT_EQ(kst_open_command("true", "a", nullptr), nullptr);
    EXPECT_EQ(kst_open_command("true", "", nullptr), nullptr);
    EXPECT_EQ(kst_open_command("true", nullptr, nullptr), nullptr);
}

// Without a shell on the search path the child ends at once: the stream is empty.
TEST(CommandRunnerTest, WithoutAShellTheStreamEndsAtOnce) {
    const char* path = getenv("PATH");
    const std::string saved = path != nullptr ? path : "";
    setenv("PATH", "/nonexistent-directory", 1);
    pid_t child = 0;
    FILE* stream = kst_open_command("echo never", "r", &child);
    // Restored before the assertions, so that a failed one cannot leave later tests without a
    // shell.
    setenv("PATH", saved.c_str(), 1);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(read_all(stream), "");
    fclose(stream);
    EXPECT_EQ(exit_status(child), 127);
}

} // namespace
