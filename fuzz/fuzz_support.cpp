/*
 * Turns an exit during a fuzzed run into a return from kst_fuzz_run, using one static jump buffer
 * and flag, so runs must not nest. The bindings' text is collected in memory.
 */
#include "fuzz/fuzz_support.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "interact/keys.h"

namespace {
bool inside = false;
jmp_buf way_out;
int exit_status = -1;
} // namespace

int kst_fuzz_run(void (*body)(void* context), void* context) {
    inside = true;
    exit_status = -1;
    // A wrapped exit returns here a second time with 1, so body is skipped and the flag is still
    // cleared.
    if (setjmp(way_out) == 0) body(context);
    inside = false;
    return exit_status;
}

extern "C" {
[[noreturn]] void __real_exit(int status);
[[noreturn]] void __real__exit(int status);

[[noreturn]] void __wrap_exit(int status) {
    if (inside) {
        exit_status = status;
        longjmp(way_out, 1);
    }
    __real_exit(status);
}

[[noreturn]] void __wrap__exit(int status) {
    if (inside) {
        exit_status = status;
        longjmp(way_out, 1);
    }
    __real__exit(status);
}
}

std::string kst_fuzz_user_bindings() {
    char* text = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&text, &length);
    if (out == nullptr) kst_fuzz_fail("no memory stream");
    kst_write_user_bindings(out);
    // Closing settles text and length, which must not be read before; the buffer outlives the
    // stream and needs free.
    fclose(out);
    std::string written(text, length);
    free(text);
    return written;
}

void kst_fuzz_fail(const char* what) {
    fprintf(stderr, "fuzz target: %s\n", what);
    abort();
}
