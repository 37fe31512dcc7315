#include "screen/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "screen/memory_screen_test.h"

namespace {

// Puts ESCDELAY back as the test found it.
class escdelay_guard {
  public:
    escdelay_guard() {
        if (const char* value = getenv("ESCDELAY")) saved_ = value;
    }
    ~escdelay_guard() {
        if (saved_)
            setenv("ESCDELAY", saved_->c_str(), 1);
        else
            unsetenv("ESCDELAY");
    }
    escdelay_guard(const escdelay_guard&) = delete;
    escdelay_guard& operator=(const escdelay_guard&) = delete;

  private:
    std::optional<std::string> saved_;
};

// Esc must answer at once; a user who set ESCDELAY keeps the value curses read from it.
TEST(SessionTest, TheEscapeDelayIs25MillisecondsUnlessEscdelayIsSet) {
    escdelay_guard guard;
    struct Case {
        const char* escdelay; // nullptr: unset
        int expected;
    } cases[] = {{nullptr, 25}, {"300", 300}};
    for (const Case& c : cases) {
        if (c.escdelay != nullptr)
            setenv("ESCDELAY", c.escdelay, 1);
        else
            unsetenv("ESCDELAY");
        memory_screen screen;
        ASSERT_TRUE(screen.started());
        kst_set_escape_delay();
        EXPECT_EQ(get_escdelay(), c.expected) << (c.escdelay != nullptr ? c.escdelay : "unset");
    }
}

} // namespace
