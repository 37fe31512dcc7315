// The configuration file reader, with the round trip as the assertion: a file the reader takes is
// written by --create-rc's writer, and the written file reads back to the same values and key
// bindings. The first byte picks the terminal's erase and kill characters; the rest is the file.
#include "cli/kestro.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <unistd.h>

#include "fuzz/fuzz_support.h"
#include "interact/keys.h"

namespace {

kst_color_entry default_colors[KST_COLOR_COUNT];
std::string read_path;
std::string written_path;

struct rc_values {
    std::string separator;
    int aspect, tab_len;
    bool visit_items, use_scrollbar, use_shadow, use_colors;
    kst_color_entry colors[KST_COLOR_COUNT];
    std::string bindings;
};

void start_state() {
    kestro_state = kestro_state_t{};
    kestro_state.aspect = KST_DEFAULT_ASPECT;
    kestro_state.tab_len = KST_DEFAULT_TAB_LEN;
    std::copy(std::begin(default_colors), std::end(default_colors), std::begin(kst_colors));
    kst_clear_bindings();
}

rc_values current_values() {
    rc_values v;
    v.separator = kestro_state.separate_widget != nullptr ? kestro_state.separate_widget : "";
    v.aspect = kestro_state.aspect;
    v.tab_len = kestro_state.tab_len;
    v.visit_items = kestro_state.visit_items;
    v.use_scrollbar = kestro_state.use_scrollbar;
    v.use_shadow = kestro_state.use_shadow;
    v.use_colors = kestro_state.use_colors;
    std::copy(std::begin(kst_colors), std::end(kst_colors), std::begin(v.colors));
    v.bindings = kst_fuzz_user_bindings();
    return v;
}

// The writer puts the highlight as ON or OFF, and an entry equal to an earlier one in its three
// colour values as a reference to it, which carries that entry's underline and reverse.
void compare(const rc_values& read, const rc_values& again) {
    if (read.separator != again.separator) kst_fuzz_fail("separate_widget changed");
    if (read.aspect != again.aspect || read.tab_len != again.tab_len)
        kst_fuzz_fail("number changed");
    if (read.visit_items != again.visit_items || read.use_scrollbar != again.use_scrollbar ||
        read.use_shadow != again.use_shadow || read.use_colors != again.use_colors)
        kst_fuzz_fail("boolean changed");
    for (int j = 0; j < KST_COLOR_COUNT; ++j) {
        const kst_color_entry& a = read.colors[j];
        const kst_color_entry& b = again.colors[j];
        if (a.fg != b.fg || a.bg != b.bg || (a.hilite != 0) != (b.hilite != 0))
            kst_fuzz_fail("colour changed");
        bool reference = false;
        for (int i = 0; i < j; ++i) {
            const kst_color_entry& earlier = read.colors[i];
            if (earlier.fg == a.fg && earlier.bg == a.bg && earlier.hilite == a.hilite)
                reference = true;
        }
        if (!reference && (a.ul != b.ul || a.rv != b.rv))
            kst_fuzz_fail("underline or reverse changed");
    }
    if (read.bindings != again.bindings) kst_fuzz_fail("key bindings changed");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::copy(std::begin(kst_colors), std::end(kst_colors), std::begin(default_colors));
    char dir[] = "/tmp/kestro-rc-fuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr) kst_fuzz_fail("no temporary folder");
    read_path = std::string(dir) + "/read";
    written_path = std::string(dir) + "/written";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // DEL or ^H as the erase character, ^U or ^C as the kill character.
    kst_set_erase_kill((data[0] & 1) != 0 ? 127 : 8, (data[0] & 2) != 0 ? 3 : 21);
    FILE* file = fopen(read_path.c_str(), "wb");
    if (file == nullptr) kst_fuzz_fail("cannot write the input file");
    fwrite(data + 1, 1, size - 1, file);
    fclose(file);

    start_state();
    setenv("KESTRORC", read_path.c_str(), 1);
    if (kst_parse_rc() != 0) return 0;
    const rc_values read = current_values();
    kst_create_rc(written_path.c_str());

    start_state();
    setenv("KESTRORC", written_path.c_str(), 1);
    if (kst_parse_rc() != 0) kst_fuzz_fail("the written file is rejected");
    compare(read, current_values());
    return 0;
}
