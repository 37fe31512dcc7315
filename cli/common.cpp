// The ground floor every layer stands on: the two settings records, the ways out of the program
// (a status mapped through the environment, the fatal error that restores the terminal first,
// the usage error) and the small helpers every layer calls. It calls nothing above it but the
// session's end, the trace and the background-box hand-over that every way out must pass.
#include "cli/kestro.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "interact/keys.h"
#include "screen/screen.h"

kestro_vars_t kestro_vars;
kestro_state_t kestro_state;
const char* kst_program_name = "kestro";
bool no_widget_needed;

namespace {

struct status_override {
    int code;
    const char* variable;
};

// Searched in this order; the first row whose code matches is used.
const status_override status_overrides[] = {
    {KST_CANCEL, "KESTRO_CANCEL"},       {KST_ERROR, "KESTRO_ERROR"},     {KST_ESC, "KESTRO_ESC"},
    {KST_EXTRA, "KESTRO_EXTRA"},         {KST_HELP, "KESTRO_HELP"},       {KST_OK, "KESTRO_OK"},
    {KST_ITEM_HELP, "KESTRO_ITEM_HELP"}, {KST_TIMEOUT, "KESTRO_TIMEOUT"},
};

struct result_label {
    int code;
    const char* name;
};

const result_label result_names[] = {
    {KST_ESC, "ESC"},     {KST_UNKNOWN, "UNKNOWN"},     {KST_ERROR, "ERROR"},
    {KST_OK, "OK"},       {KST_CANCEL, "CANCEL"},       {KST_HELP, "HELP"},
    {KST_EXTRA, "EXTRA"}, {KST_ITEM_HELP, "ITEM_HELP"},
};

const status_override* find_override(int code) {
    for (const auto& row : status_overrides)
        if (row.code == code) return &row;
    return nullptr;
}

} // namespace

char* kst_strclone(const char* text) {
    char* copy = strdup(text != nullptr ? text : "");
    if (copy == nullptr) kst_fatal_error("cannot allocate memory in kst_strclone");
    return copy;
}

int kst_sleep_milliseconds(int seconds) {
    // A long --sleep must stay long: the product would overflow an int.
    if (seconds <= 0) return 0;
    return seconds > INT_MAX / 1000 ? INT_MAX : seconds * 1000;
}

bool kst_getenv_number(const char* name, int* value) {
    const char* text = getenv(name);
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    errno = 0;
    long number = strtol(text, &end, 0);
    if (*end != '\0' || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return false;
    *value = static_cast<int>(number);
    return true;
}

const char* kst_result_name(int code) {
    for (const auto& row : result_names)
        if (row.code == code) return row.name;
    return "?";
}

int kst_mapped_status(int code) {
    int status = code;
    const status_override* row = find_override(code);
    if (row == nullptr || !kst_getenv_number(row->variable, &status)) {
        status = code;
        // ITEM_HELP leaves as HELP unless a script asked for its own value.
        if (code == KST_ITEM_HELP && !kst_getenv_number("KESTRO_HELP", &status)) status = KST_HELP;
    }
    return status;
}

void kst_exit_with_status(int code) {
    const int status = kst_mapped_status(code);
    kst_trace_file(nullptr);
    if (kestro_state.input == nullptr || kestro_state.input == stdin) exit(status);
    fclose(kestro_state.input);
    if (kestro_state.pipe_input != nullptr && kestro_state.pipe_input != stdin)
        fclose(kestro_state.pipe_input);
    // Leaving at once skips exit-time processing, but written output must not be lost.
    fflush(nullptr);
    _exit(status);
}

void kst_fatal_error(const char* fmt, ...) {
    static bool failing = false;
    if (failing) _exit(255); // a failure while already failing: leave without recursing
    failing = true;
    kst_end_session();
    if (fmt == nullptr) {
        fputs("kestro?\n", stderr);
    } else {
        va_list ap;
        va_start(ap, fmt);
        va_list again;
        va_copy(again, ap);
        fputc('\n', stderr);
        vfprintf(stderr, fmt, ap);
        fputc('\n', stderr);
        kst_trace_printf("## Error: ");
        kst_trace_vprintf(fmt, again);
        va_end(again);
        va_end(ap);
    }
    const int code = fmt != nullptr && strcmp(fmt, "timeout") == 0 ? KST_TIMEOUT : KST_ERROR;
    int background_result = KST_ERROR;
    kst_continue_in_background(&background_result, code);
    fflush(stderr);
    fflush(stdout);
    kst_exit_with_status(code);
}

void kst_usage_error(const char* message) {
    kst_fatal_error("%s.\nUse --help to list options.\n\n", message);
}
