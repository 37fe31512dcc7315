/*
 * Runs the check list and the radio list from tokens to result text on an in-memory screen. The
 * fixture resets the global settings and directs the result into its own array; the test then
 * queues a key before each call, so the widget finds its answer waiting.
 */
#include "widgets/items.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/memory_screen_test.h"
#include "screen/screen.h"
#include "widgets/widgets.h"

namespace {

// The whole widget in memory, answered by a queued Enter on the OK button: this reaches the
// separate-output setting under the radio list, which the command line never lets through.
class ChecklistResultTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.started());
        kestro_vars = kestro_vars_t{};
        // Must follow the reset above, which would otherwise overwrite the pointer.
        kestro_vars.input_result = array;
        array[0] = '\0';
        kestro_state.window_list = nullptr;
        kestro_state.subwindow_list = nullptr;
        kestro_state.callback_list = nullptr;
        kestro_state.trace_output = nullptr;
        kestro_state.visit_items = false;
        kestro_state.use_shadow = false;
        kst_clear_bindings();
    }
    void TearDown() override {
        // The fixture's own array must never reach free; a nonzero result_size marks a buffer that
        // has to be released.
        if (kestro_vars.result_size != 0) free(kestro_vars.input_result);
        kst_clear_bindings();
    }

    saved_settings saved;
    memory_screen screen;
    char array[2049];
};

TEST_F(ChecklistResultTest, SeparateOutputPutsCheckListTagsOnLinesButNotTheRadioTag) {
    struct Case {
        int kind;
        const char* result;
    };
    // Both "a" and "c" are given as on; the radio list keeps only the first.
    const Case cases[] = {
        {KST_CHECKLIST_KIND, "a\nc\n"},
        {KST_RADIOLIST_KIND, "a"},
    };
    for (const Case& c : cases) {
        kestro_vars.separate_output = true;
        kst_set_result("");
        // The tokens point into these strings, so words must outlive the call and stay unchanged
        // in size.
        std::vector<std::string> words = {"a", "x", "on", "b", "y", "off", "c", "z", "on"};
        std::vector<char*> tokens;
        for (std::string& word : words)
            tokens.push_back(word.data());
        ungetch('\n');
        EXPECT_EQ(kestro_checklist("", "Pick", 10, 40, 3, 3, tokens.data(), c.kind), KST_OK);
        EXPECT_STREQ(kestro_vars.input_result, c.result) << c.kind;
        EXPECT_TRUE(kestro_vars.separate_output) << "the setting is given back";
    }
}

} // namespace
