// What the fuzz targets share. The program ends through exit() and _exit() on every error, which
// a fuzzer would take for a crash. A target that runs such code links with --wrap=exit,
// --wrap=_exit: inside kst_fuzz_run an exit jumps back out of the run (skipping the destructors of
// what it leaves, so such a target runs without leak detection), anywhere else it exits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Calls body(context); returns the status an exit inside it asked for, or -1 when it returned.
int kst_fuzz_run(void (*body)(void* context), void* context);

// The input as a NUL-terminated text (an input may hold NULs; the text ends at the first).
inline std::string kst_fuzz_text(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    return text.substr(0, text.find('\0'));
}

// The user-defined key bindings in their written form.
std::string kst_fuzz_user_bindings();

// A target's own finding: a broken round trip or invariant. Aborts, which the fuzzer reports with
// the input.
[[noreturn]] void kst_fuzz_fail(const char* what);
