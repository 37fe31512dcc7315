// The tree view's check behaviour (flag 1), which no command line reaches: the adapter always
// asks for the radio behaviour. Curses runs in memory and the keys come from a script.
#include "widgets/items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "cli/kestro.h"
#include "interact/keys.h"
#include "screen/memory_screen_test.h"
#include "screen/screen.h"
#include "widgets/widgets.h"

namespace {

std::vector<int> script;
std::size_t next_key = 0;

// Program keys as the bindings would give them; once the script is used up, Enter.
int scripted_key(WINDOW*, int* fkey) {
    *fkey = 1;
    return next_key < script.size() ? script[next_key++] : KSTK_ENTER;
}

class TreeviewCheckTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.started());
        reset_records();
        kestro_state.screen_initialised = true;
        kestro_vars.input_result = array;
        array[0] = '\0';
        kst_set_mouse_key_source(scripted_key);
    }
    void TearDown() override {
        kst_set_mouse_key_source(nullptr);
        if (kestro_vars.result_size != 0) free(kestro_vars.input_result);
    }
    // Runs the tree over "a" (on), "b c" (off) and "d" (on), each a level deeper.
    int run(const std::vector<int>& keys) {
        script = keys;
        next_key = 0;
        Args args({"a", "A", "on", "0", "b c", "B", "off", "1", "d", "D", "on", "2"});
        return kestro_treeview("", "Pick", 12, 40, 3, 3, args.at(1), 1);
    }
    saved_settings saved;
    memory_screen screen;
    char array[2049];
};

struct CheckCase {
    const char* name;
    bool separate_output;
    std::vector<int> keys;
    const char* result;
};

TEST_F(TreeviewCheckTest, ToggleStepsOnlyTheCurrentItemAndTagsAreQuoted) {
    const CheckCase cases[] = {
        {"both given items stay on", false, {}, "a d"},
        {"toggle switches the current item off", false, {KSTK_TOGGLE}, "d"},
        {"a tag with a blank is quoted", false, {KSTK_ITEM_NEXT, KSTK_TOGGLE}, "a \"b c\" d"},
        {"separate output leaves it bare", true, {KSTK_ITEM_NEXT, KSTK_TOGGLE}, "a\nb c\nd"},
        {"toggling twice puts it back", false, {KSTK_TOGGLE, KSTK_TOGGLE}, "a d"},
    };
    for (const CheckCase& c : cases) {
        kestro_vars.separate_output = c.separate_output;
        kestro_vars.input_result = array;
        array[0] = '\0';
        EXPECT_EQ(run(c.keys), KST_OK) << c.name;
        EXPECT_EQ(std::string(kestro_vars.input_result), c.result) << c.name;
    }
}

TEST_F(TreeviewCheckTest, TheMarkerIsASquareBox) {
    kestro_vars.keep_window = true; // the drawn box stays to be read back
    run({});
    ASSERT_NE(kestro_state.window_list, nullptr);
    WINDOW* box = kestro_state.window_list->window;
    // The list window starts at row 3, column 2 of the box. The rows are 7 columns wide (a
    // one-column text two levels deep), so the markers start (40 - 8 - 7) / 2 = 12 columns in.
    std::string marker;
    for (int col = 14; col < 17; ++col)
        marker += static_cast<char>(mvwinch(box, 3, col) & A_CHARTEXT);
    EXPECT_EQ(marker, "[*]");
    kestro_vars.keep_window = false;
    kst_delete_window(box);
}

} // namespace
