// The entry point's work: prepare the argument array, act on the options that must come first,
// run the widgets left to right, write their results, and end the process with a status a script
// can trust.
#include "cli/kestro.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "interact/keys.h"
#include "screen/screen.h"

namespace {

// The entry point's result buffer: room for 2048 characters and the terminator.
char result_buffer[2049];

// Usage errors quote at most this much of the offending text.
constexpr int QUOTE_LEN = 20;

[[noreturn]] void usage_errorf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void usage_errorf(const char* fmt, ...) {
    char message[256];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(message, sizeof message, fmt, ap);
    va_end(ap);
    kst_usage_error(message);
}

// Returns how many words went: fewer than count at the end of the array.
int discard(int* argc, char*** argv, int index, int count) {
    kst_trace_printf("# discarding %d parameters starting with argv[%d] (%s)\n", count, index,
                     (*argv)[index]);
    const int before = *argc;
    kst_argv_remove(argc, argv, index, count);
    return before - *argc;
}

// --input-fd / --output-fd: the descriptor named by the option's parameter.
FILE* open_fd_option(char** argv, int index, const char* mode, const char* failure) {
    int k = index;
    int fd = kst_option_number(argv, &k);
    FILE* stream = fd >= 0 ? fdopen(fd, mode) : nullptr;
    if (stream == nullptr) kst_fatal_error("%s", failure);
    return stream;
}

// Acts on the options that fix the streams or end the run at once, and takes them out of the
// array. Goes by text, so such a word is acted on even where it was meant as an argument. Visits
// the words that may be options only, and keeps their places right for the words that stay.
bool early_scan(int* argc, char*** argv) {
    bool keep_tite = false;
    std::vector<int>& places = kst_option_word_places();
    std::size_t kept = 0; // the places of the words that stay, moved to the front
    int removed = 0;      // the words taken out before the one looked at
    int gone_until = 0;   // the words before this one (counted as unescape_argv left them) are out
    for (const int place : places) {
        if (place < gone_until) continue;
        const int j = place - removed;
        char** av = *argv;
        int discarded = 0;
        switch (kst_option_code(av[j], KST_PASS_ALL)) {
        case kst_opt::help:
            kst_show_usage();
        case kst_opt::input_fd:
            kestro_state.input = open_fd_option(av, j, "r", "Cannot open input-fd\n");
            discarded = discard(argc, argv, j, 2);
            break;
        case kst_opt::output_fd:
            kestro_state.output = open_fd_option(av, j, "w", "Cannot open output-fd\n");
            discarded = discard(argc, argv, j, 2);
            break;
        case kst_opt::std_err:
            kestro_state.output = stderr;
            discarded = discard(argc, argv, j, 1);
            break;
        case kst_opt::std_out:
            kestro_state.output = stdout;
            discarded = discard(argc, argv, j, 1);
            break;
        case kst_opt::keep_tite:
            keep_tite = true;
            discarded = discard(argc, argv, j, 1);
            break;
        case kst_opt::version:
            kestro_state.output = stdout;
            fprintf(kestro_state.output, "Version: %s\n", KESTRO_VERSION);
            kst_exit_with_status(KST_OK);
        case kst_opt::trace:
            // Only a leading --trace is opened here, so that everything after it is traced;
            // elsewhere it waits for the common-option pass of its widget.
            if (j == 1) {
                int k = j;
                kst_trace_option(*argc, av, &k);
                discarded = discard(argc, argv, j, 2);
            }
            break;
        default:
            break;
        }
        if (discarded == 0) {
            places[kept++] = j;
        } else {
            removed += discarded;
            gone_until = place + discarded;
        }
    }
    places.resize(kept);
    return keep_tite;
}

// The forms that need no widget: a single option, or nothing at all.
[[noreturn]] void run_single_option(char** argv) {
    switch (kst_option_code(argv[1], KST_PASS_ALL)) {
    case kst_opt::print_maxsize:
        kst_start_plain_curses();
        kst_end_session();
        fflush(kestro_state.output);
        fprintf(kestro_state.output, "MaxSize: %d, %d\n",
                kst_screen_lines() - (kestro_state.use_shadow ? 1 : 0),
                kst_screen_cols() - (kestro_state.use_shadow ? 2 : 0));
        kst_exit_with_status(KST_OK);
    case kst_opt::print_version:
        fprintf(kestro_state.output, "Version: %s\n", KESTRO_VERSION);
        kst_exit_with_status(KST_OK);
    case kst_opt::clear:
        kst_start_plain_curses();
        refresh();
        kst_drop_alternate_screen(kestro_state.output == stdout ? stderr : stdout);
        kst_end_session();
        kst_exit_with_status(KST_OK);
    case kst_opt::ignore:
        kst_exit_with_status(KST_OK);
    default:
        kst_show_usage();
    }
}

[[noreturn]] void run_create_rc(int argc, char** argv) {
    if (argc != 3) usage_errorf("Expected a filename for %.*s", 50, argv[1]);
    kestro_state.use_colors = true;
    kestro_state.use_shadow = true;
    if (kst_parse_rc() == -1) kst_fatal_error("kestro: kst_parse_rc");
    kst_create_rc(argv[2]);
    kst_exit_with_status(KST_OK);
}

bool is_list_with_separate_output(kst_opt code) {
    return code == kst_opt::checklist || code == kst_opt::buildlist || code == kst_opt::treeview;
}

// Tidied copies of arguments; they stand in the argument array for the rest of the run.
std::deque<std::string> tidied_arguments;

// The widget's tokens from argv[first], its option, up to the next option or the end, as
// kst_count_tokens counts them. *option_words becomes the places of the words among them that may
// be options, so that tidying visits only those instead of every word of a long list again.
int count_widget_tokens(int argc, char** argv, int first, std::span<const int>* option_words) {
    const std::vector<int>& places = kst_option_word_places();
    const auto from = std::upper_bound(places.begin(), places.end(), first);
    auto to = from;
    for (; to != places.end() && *to < argc && !kst_ends_tokens(argv[*to]); ++to) {
    }
    *option_words = std::span<const int>(from, to);
    return to != places.end() && *to < argc ? *to - first : argc - first;
}

// Keeps the places of the words that may be options right after the word at place changed.
void note_replaced_word(char** argv, int place, bool was_option_word) {
    std::vector<int>& places = kst_option_word_places();
    if (kst_may_be_option(argv[place]) == was_option_word) return;
    const auto at = std::lower_bound(places.begin(), places.end(), place);
    try {
        if (was_option_word)
            places.erase(at);
        else
            places.insert(at, place);
    } catch (const std::bad_alloc&) {
        kst_fatal_error("cannot allocate memory in tidy_widget_arguments");
    }
}

// Prompt-like arguments are tidied once here, so every widget sees the same text. The words
// that may be options are the widget's own and those count_widget_tokens noted; the word after
// a tidied one is looked at again, as its tidied copy now stands there.
void tidy_widget_arguments(int argc, char** argv, int first, int tokens,
                           std::span<const int> option_words) {
    const int end = std::min(first + tokens, argc - 1);
    auto listed = option_words.begin();
    auto next_word = [&](int from) {
        while (listed != option_words.end() && *listed <= from)
            ++listed;
        if (from < end && kst_may_be_option(argv[from])) return from;
        return listed != option_words.end() && *listed < end ? *listed : end;
    };
    std::vector<std::pair<int, bool>> replaced; // place, and whether the word there was one
    for (int j = next_word(first); j < end; j = next_word(j + 1)) {
        kst_opt code = kst_option_code(argv[j], KST_PASS_ALL);
        if (code == kst_opt::none || code == kst_opt::backtitle || code == kst_opt::hfile ||
            code == kst_opt::hline || code == kst_opt::title)
            continue;
        const bool was_option_word = kst_may_be_option(argv[j + 1]);
        try {
            std::string& copy = tidied_arguments.emplace_back(argv[j + 1]);
            kst_tidy_text(copy.data());
            argv[j + 1] = copy.data();
        } catch (const std::bad_alloc&) {
            argv[j + 1] = const_cast<char*>("?");
        }
        try {
            replaced.emplace_back(j + 1, was_option_word);
        } catch (const std::bad_alloc&) {
            kst_fatal_error("cannot allocate memory in tidy_widget_arguments");
        }
    }
    // The places are changed after the walk, which reads them.
    for (const auto& [place, was_option_word] : replaced)
        note_replaced_word(argv, place, was_option_word);
}

void write_result() {
    const char* text = kestro_vars.input_result;
    bool has_text = text != nullptr && *text != '\0';
    if (kestro_state.output_count > 1 && !kestro_vars.separate_output) {
        const char* separator = kestro_state.separate_widget;
        fputs(separator != nullptr ? separator : "\t", kestro_state.output);
    }
    if (has_text) {
        fputs(text, kestro_state.output);
        kst_trace_result(text);
    }
    fflush(kestro_state.output);
}

void clear_after_widget(bool clear_screen) {
    if (clear_screen && kestro_state.screen_initialised) {
        kst_clear_screen();
        refresh();
    }
}

} // namespace

int kst_run(int argc, char** argv) {
    kestro_vars = kestro_vars_t{};
    kestro_state = kestro_state_t{};
    setlocale(LC_ALL, "");
    kst_note_locale();
    init_result(result_buffer);
    unescape_argv(&argc, &argv);
    kst_program_name = argv[0];
    kestro_state.output = stderr;
    kestro_state.input = stdin;

    bool keep_tite = early_scan(&argc, &argv);
    init_result(result_buffer);
    if (keep_tite) kestro_vars.keep_tite = true;

    if (argc == 2) run_single_option(argv);
    if (argc <= 1) kst_show_usage();
    if (kst_option_code(argv[1], KST_PASS_ALL) == kst_opt::create_rc) run_create_rc(argc, argv);

    int first_widget = process_common_options(argc, argv, 1, true);
    if (first_widget >= argc) kst_exit_with_status(KST_OK);

    init_kestro(kestro_state.input, kestro_state.output);

    int last_code = KST_OK;
    bool stop = false;
    std::span<const int> option_words; // of the current widget's tokens
    for (int offset = 1; offset < argc && !stop;) {
        init_result(result_buffer);
        int r = process_common_options(argc, argv, offset, offset > first_widget);
        if (r >= argc) {
            if (no_widget_needed) break;
            kst_usage_error("Expected a box option");
        }
        kst_opt code = kst_option_code(argv[r], KST_PASS_WIDGET);
        // Installers put the option in front of a radio list too, whose one tag it leaves alone.
        if (code == kst_opt::radiolist) kestro_vars.separate_output = false;
        if (kestro_vars.separate_output && !is_list_with_separate_output(code))
            usage_errorf("Unexpected widget with --separate-output %.*s", QUOTE_LEN, argv[r]);

        kst_draw_backtitle();

        const kst_widget_row* row = kst_find_widget(code);
        if (row == nullptr) {
            if (kst_find_option(argv[r], KST_PASS_ALL) != nullptr)
                usage_errorf("Unexpected option %.*s", QUOTE_LEN, argv[r]);
            usage_errorf("Unknown option %.*s", QUOTE_LEN, argv[r]);
        }
        int tokens = count_widget_tokens(argc, argv, r, &option_words);
        if (tokens < row->min_tokens)
            usage_errorf("Expected at least %d tokens for %.*s, have %d", row->min_tokens - 1,
                         QUOTE_LEN, argv[r], tokens - 1);
        if (row->max_tokens != 0 && tokens > row->max_tokens)
            usage_errorf("Expected no more than %d tokens for %.*s, have %d", row->max_tokens - 1,
                         QUOTE_LEN, argv[r], tokens - 1);
        tidy_widget_arguments(argc, argv, r, tokens, option_words);

        kst_trace_printf("# execute %s\n", argv[r]);
        // Only the widget that holds a password hides its result, so a chained box after a
        // password box traces its own result again.
        kst_trace_hide_result(false);
        int consumed = tokens; // counted once: the adapter takes them from here
        try {
            last_code = row->adapter(kestro_vars.title, argv + r, &consumed);
        } catch (const kst_timed_out&) {
            // The time-out ran out while the box waited for room after a resize, with no box
            // on the screen to end.
            last_code = KST_ESC;
        }
        if (last_code == KST_OK || last_code == KST_HELP || last_code == KST_EXTRA ||
            last_code == KST_ITEM_HELP)
            write_result();
        kst_trace_printf("# widget returns %d\n", last_code);

        offset = r + (consumed > 0 ? consumed : 1);
        if (kestro_vars.input_result != result_buffer) {
            free(kestro_vars.input_result);
            kestro_vars.input_result = nullptr;
            kestro_vars.result_size = 0;
        }
        if (last_code == KST_ESC) break;

        if (kestro_vars.beep_after) beep();
        if (kestro_vars.sleep_seconds > 0) napms(kst_sleep_milliseconds(kestro_vars.sleep_seconds));

        bool clear_screen = kestro_vars.clear_screen;
        if (offset >= argc) {
            clear_after_widget(clear_screen);
            break;
        }
        kst_opt next = kst_option_code(argv[offset], KST_PASS_ALL);
        if (next == kst_opt::none)
            usage_errorf("Expected --and-widget, not %.*s", QUOTE_LEN, argv[offset]);
        if (next == kst_opt::and_widget) {
            clear_after_widget(clear_screen);
            ++offset;
        } else if (last_code == KST_OK) {
            // A widget option that follows directly runs only after OK.
            kst_clear_screen();
        } else {
            clear_after_widget(clear_screen);
            stop = true;
        }
    }

    // Background boxes go on in a detached process, which comes back here when they are done.
    kst_continue_in_background(&last_code, KST_OK);
    if (kestro_state.screen_initialised) {
        // Only what would change the screen is worth an update: ending curses moves the cursor
        // to the last line anyway.
        wnoutrefresh(stdscr);
        if (kst_screen_changes_pending()) doupdate();
        kst_end_session();
    }
    kst_exit_with_status(last_code);
}
