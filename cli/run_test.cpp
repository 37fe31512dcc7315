/*
 * Checks the exit statuses, error messages and number conversions that the command line relies on.
 * Code that ends the process runs as an EXPECT_EXIT statement, in a child process, so the
 * variables it sets do not leak into later tests. The environment number test differs: it sets its
 * variable in the test process itself and has to remove it again.
 */
#include "cli/kestro.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <utility>

namespace {

// A result code, a variable to set first, and the status expected. Text that is not a whole
// number, such as "9x", leaves the code's default status in force; -2 comes out as 254 because an
// exit status keeps eight bits.
struct StatusCase {
    int code;
    const char* variable; // set before exiting, or nullptr
    const char* value;
    int status;
};

// The exit status a script sees for a result code and the KESTRO_* variables in force.
const StatusCase status_cases[] = {
    {KST_OK, nullptr, nullptr, 0},           {KST_CANCEL, nullptr, nullptr, 1},
    {KST_ESC, nullptr, nullptr, 255},        {KST_ERROR, nullptr, nullptr, 255},
    {KST_TIMEOUT, nullptr, nullptr, 5},      {KST_CANCEL, "KESTRO_CANCEL", "9", 9},
    {KST_CANCEL, "KESTRO_CANCEL", "9x", 1},  {KST_CANCEL, "KESTRO_CANCEL", "0x10", 16},
    {KST_CANCEL, "KESTRO_CANCEL", "010", 8}, {KST_CANCEL, "KESTRO_CANCEL", "", 1},
    {KST_ERROR, "KESTRO_ERROR", "-2", 254},  {KST_ITEM_HELP, nullptr, nullptr, 2},
    {KST_ITEM_HELP, "KESTRO_HELP", "7", 7},  {KST_ITEM_HELP, "KESTRO_ITEM_HELP", "6", 6},
    {KST_HELP, "KESTRO_ITEM_HELP", "6", 2},
};

TEST(ExitStatusDeathTest, MappedThroughEnvironment) {
    for (const auto& c : status_cases) {
        // The variables are cleared first, or values inherited from the shell that runs the tests
        // could change the expected statuses.
        EXPECT_EXIT(
            {
                unsetenv("KESTRO_CANCEL");
                unsetenv("KESTRO_HELP");
                unsetenv("KESTRO_ITEM_HELP");
                unsetenv("KESTRO_ERROR");
                if (c.variable != nullptr) setenv(c.variable, c.value, 1);
                kst_exit_with_status(c.code);
            },
            testing::ExitedWithCode(c.status), "")
            << c.code << " " << (c.variable ? c.variable : "") << "=" << (c.value ? c.value : "");
    }
}

TEST(ExitStatusDeathTest, BothHelpVariablesPreferItemHelp) {
    EXPECT_EXIT(
        {
            setenv("KESTRO_HELP", "7", 1);
            setenv("KESTRO_ITEM_HELP", "6", 1);
            kst_exit_with_status(KST_ITEM_HELP);
        },
        testing::ExitedWithCode(6), "");
}

TEST(FatalErrorDeathTest, MessageFramedByNewlines) {
    EXPECT_EXIT(kst_fatal_error("Cannot open %s", "x"), testing::ExitedWithCode(255),
                "^\nCannot open x\n$");
    EXPECT_EXIT(kst_usage_error("Expected a box option"), testing::ExitedWithCode(255),
                "^\nExpected a box option.\nUse --help to list options.\n\n\n$");
    // The pattern is a regular expression, so the question mark is escaped to match a literal one.
    EXPECT_EXIT(kst_fatal_error(nullptr), testing::ExitedWithCode(255), "^kestro\\?\n$");
}

// The status comes from KESTRO_TIMEOUT here, not the 255 that the fatal errors above end with.
TEST(FatalErrorDeathTest, TimeoutEndsWithTimeoutStatus) {
    EXPECT_EXIT(
        {
            setenv("KESTRO_TIMEOUT", "42", 1);
            kst_fatal_error("timeout");
        },
        testing::ExitedWithCode(42), "");
}

TEST(GetenvNumber, AcceptsWholeIntegersOnly) {
    struct Case {
        const char* value;
        bool ok;
        int number;
    } cases[] = {
        {"12", true, 12}, {"-3", true, -3},  {"0x1f", true, 31}, {"017", true, 15},
        {"", false, 0},   {"12 ", false, 0}, {"x", false, 0},    {"99999999999", false, 0},
        {"+4", true, 4},
    };
    for (const auto& c : cases) {
        setenv("KESTRO_TEST_NUMBER", c.value, 1);
        // A start value that no row expects, so the second check proves that rejected text leaves
        // the output untouched.
        int number = -77;
        EXPECT_EQ(kst_getenv_number("KESTRO_TEST_NUMBER", &number), c.ok) << c.value;
        EXPECT_EQ(number, c.ok ? c.number : -77) << c.value;
    }
    unsetenv("KESTRO_TEST_NUMBER");
    int number = 0;
    EXPECT_FALSE(kst_getenv_number("KESTRO_TEST_NUMBER", &number));
}

TEST(SleepAfterWidget, LongPausesSaturate) {
    // 2147483 seconds still fit as milliseconds; 2147484 would need 2147484000, above INT_MAX, and
    // is held there.
    const std::pair<int, int> cases[] = {
        {0, 0}, {-4, 0}, {1, 1000}, {2147483, 2147483000}, {2147484, INT_MAX}, {INT_MAX, INT_MAX},
    };
    for (const auto& [seconds, milliseconds] : cases)
        EXPECT_EQ(kst_sleep_milliseconds(seconds), milliseconds) << seconds;
}

TEST(ResultName, NamesKnownCodes) {
    EXPECT_STREQ(kst_result_name(255), "ESC");
    EXPECT_STREQ(kst_result_name(-2), "UNKNOWN");
    EXPECT_STREQ(kst_result_name(4), "ITEM_HELP");
    EXPECT_STREQ(kst_result_name(5), "?");
}

} // namespace
