// Prompt tidying, wrapping and auto-sizing without a screen: whatever the text and the requested
// size, the box fits the screen and measuring stays inside the text. The first eight bytes are
// the screen size, the text-handling flags and the requested sizes; the rest is the prompt.
#include "cli/kestro.h"

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "interact/keys.h"
#include "screen/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    kestro_vars = kestro_vars_t{};
    kestro_state = kestro_state_t{};
    kestro_state.screen_height = 1 + data[0] % 200;
    kestro_state.screen_width = 1 + data[1] % 300;
    const unsigned flags = data[2];
    kestro_state.use_shadow = (flags & 1) != 0;
    kestro_vars.colors = (flags & 2) != 0;
    kestro_vars.cr_wrap = (flags & 4) != 0;
    kestro_vars.no_collapse = (flags & 8) != 0;
    kestro_vars.trim = (flags & 16) != 0;
    kestro_vars.no_nl_expand = (flags & 32) != 0;
    kestro_vars.tab_correct = (flags & 64) != 0;
    kestro_vars.begin = (flags & 128) != 0;
    kestro_vars.begin_y = data[3] % 8;
    kestro_vars.begin_x = data[3] / 32;
    int height = static_cast<int>(data[4] % 64) - 2; // -2 .. 61: automatic, largest or given
    int width = static_cast<int>(data[5] % 128) - 2;
    const int extra_lines = data[6] % 8;
    const int min_width = data[7] % 64;
    kestro_state.aspect = 1 + data[2] % 16;
    kestro_state.tab_len = 1 + data[3] % 12;

    std::string text = kst_fuzz_text(data + 8, size - 8);
    std::vector<char> prompt(text.begin(), text.end());
    prompt.push_back('\0');
    kst_tidy_text(prompt.data());
    kst_auto_size("Title", prompt.data(), &height, &width, extra_lines, min_width);
    // A box always exists, even on a screen too small for a shadow.
    const int s = kestro_state.use_shadow ? 1 : 0;
    if (height < 1 || height > std::max(kestro_state.screen_height - s, 1))
        kst_fuzz_fail("box taller than the screen");
    if (width < 1 || width > std::max(kestro_state.screen_width - 2 * s, 1))
        kst_fuzz_fail("box wider than the screen");

    int rows = 0;
    int cols = 0;
    kst_layout_text(nullptr, prompt.data(), height, width, &rows, &cols);
    if (rows < 1 || cols < 2) kst_fuzz_fail("a measured text smaller than one row");
    kst_escaped_width(prompt.data());
    kst_drop_string_cache(prompt.data());
    return 0;
}
