// Key names and the process-wide binding list: widgets register a static table per window, the
// user adds bindkey lines from the configuration file, and every key read is looked up here
// before a widget sees it. Also the written form of bindings, shared by the trace and
// --create-rc, and the two steps that turn a key into a widget's result.
#include "interact/keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <strings.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "cli/kestro.h"
#include "screen/screen.h"

// The bindkey vocabulary for program keys, searched in this order.
#define KSTK_NAME(n)                                                                               \
    { #n, KSTK_##n }
const kst_key_name kestro_key_names[] = {
    KSTK_NAME(OK),         KSTK_NAME(CANCEL),      KSTK_NAME(EXTRA),        KSTK_NAME(HELP),
    KSTK_NAME(ESC),        KSTK_NAME(PAGE_FIRST),  KSTK_NAME(PAGE_LAST),    KSTK_NAME(PAGE_NEXT),
    KSTK_NAME(PAGE_PREV),  KSTK_NAME(ITEM_FIRST),  KSTK_NAME(ITEM_LAST),    KSTK_NAME(ITEM_NEXT),
    KSTK_NAME(ITEM_PREV),  KSTK_NAME(FIELD_FIRST), KSTK_NAME(FIELD_LAST),   KSTK_NAME(FIELD_NEXT),
    KSTK_NAME(FIELD_PREV), KSTK_NAME(FORM_FIRST),  KSTK_NAME(FORM_LAST),    KSTK_NAME(FORM_NEXT),
    KSTK_NAME(FORM_PREV),  KSTK_NAME(GRID_UP),     KSTK_NAME(GRID_DOWN),    KSTK_NAME(GRID_LEFT),
    KSTK_NAME(GRID_RIGHT), KSTK_NAME(DELETE_LEFT), KSTK_NAME(DELETE_RIGHT), KSTK_NAME(DELETE_ALL),
    KSTK_NAME(ENTER),      KSTK_NAME(BEGIN),       KSTK_NAME(FINAL),        KSTK_NAME(SELECT),
    KSTK_NAME(HELPFILE),   KSTK_NAME(TRACE),       KSTK_NAME(TOGGLE),       KSTK_NAME(LEAVE),
};
#undef KSTK_NAME
const int kestro_key_name_count = static_cast<int>(std::size(kestro_key_names));
static_assert(std::size(kestro_key_names) == KSTK_LEAVE - KSTK_MIN, "one name per program key");

// The bindkey vocabulary for keys: six plain characters, then curses keys by their constant's
// name. Searched in this order, so the first name of a code is the one written.
#define CURSES_NAME(n)                                                                             \
    { #n, KEY_##n }
const kst_key_name curses_key_names[] = {
    {"ESC", 27},
    {"CR", 13},
    {"LF", 10},
    {"FF", 12},
    {"TAB", 9},
    {"DEL", 127},
    CURSES_NAME(DOWN),
    CURSES_NAME(UP),
    CURSES_NAME(LEFT),
    CURSES_NAME(RIGHT),
    CURSES_NAME(HOME),
    CURSES_NAME(BACKSPACE),
    CURSES_NAME(F0),
    CURSES_NAME(DL),
    CURSES_NAME(IL),
    CURSES_NAME(DC),
    CURSES_NAME(IC),
    CURSES_NAME(EIC),
    CURSES_NAME(CLEAR),
    CURSES_NAME(EOS),
    CURSES_NAME(EOL),
    CURSES_NAME(SF),
    CURSES_NAME(SR),
    CURSES_NAME(NPAGE),
    CURSES_NAME(PPAGE),
    CURSES_NAME(STAB),
    CURSES_NAME(CTAB),
    CURSES_NAME(CATAB),
    CURSES_NAME(ENTER),
    CURSES_NAME(PRINT),
    CURSES_NAME(LL),
    CURSES_NAME(A1),
    CURSES_NAME(A3),
    CURSES_NAME(B2),
    CURSES_NAME(C1),
    CURSES_NAME(C3),
    CURSES_NAME(BTAB),
    CURSES_NAME(BEG),
    CURSES_NAME(CANCEL),
    CURSES_NAME(CLOSE),
    CURSES_NAME(COMMAND),
    CURSES_NAME(COPY),
    CURSES_NAME(CREATE),
    CURSES_NAME(END),
    CURSES_NAME(EXIT),
    CURSES_NAME(FIND),
    CURSES_NAME(HELP),
    CURSES_NAME(MARK),
    CURSES_NAME(MESSAGE),
    CURSES_NAME(MOVE),
    CURSES_NAME(NEXT),
    CURSES_NAME(OPEN),
    CURSES_NAME(OPTIONS),
    CURSES_NAME(PREVIOUS),
    CURSES_NAME(REDO),
    CURSES_NAME(REFERENCE),
    CURSES_NAME(REFRESH),
    CURSES_NAME(REPLACE),
    CURSES_NAME(RESTART),
    CURSES_NAME(RESUME),
    CURSES_NAME(SAVE),
    CURSES_NAME(SBEG),
    CURSES_NAME(SCANCEL),
    CURSES_NAME(SCOMMAND),
    CURSES_NAME(SCOPY),
    CURSES_NAME(SCREATE),
    CURSES_NAME(SDC),
    CURSES_NAME(SDL),
    CURSES_NAME(SELECT),
    CURSES_NAME(SEND),
    CURSES_NAME(SEOL),
    CURSES_NAME(SEXIT),
    CURSES_NAME(SFIND),
    CURSES_NAME(SHELP),
    CURSES_NAME(SHOME),
    CURSES_NAME(SIC),
    CURSES_NAME(SLEFT),
    CURSES_NAME(SMESSAGE),
    CURSES_NAME(SMOVE),
    CURSES_NAME(SNEXT),
    CURSES_NAME(SOPTIONS),
    CURSES_NAME(SPREVIOUS),
    CURSES_NAME(SPRINT),
    CURSES_NAME(SREDO),
    CURSES_NAME(SREPLACE),
    CURSES_NAME(SRIGHT),
    CURSES_NAME(SRSUME),
    CURSES_NAME(SSAVE),
    CURSES_NAME(SSUSPEND),
    CURSES_NAME(SUNDO),
    CURSES_NAME(SUSPEND),
    CURSES_NAME(UNDO),
};
#undef CURSES_NAME
const int curses_key_name_count = static_cast<int>(std::size(curses_key_names));
static_assert(std::size(curses_key_names) == 92, "the bindkey key vocabulary has 92 names");

namespace {

// Curses reports a key as a function key only within this range.
constexpr int LAST_FUNCTION_KEY = 510;

// Function key n of a bindkey line is KEY_F(n); the limit keeps the code below the mouse keys,
// so that it is written back as "F%d" and reads back the same.
constexpr int LAST_F_NUMBER = KSTK_MOUSE_BASE - 1 - KEY_F0;

// One entry of the binding list. Widget entries point at a static table and a static name;
// user-defined and hot-key entries keep their one row (and a user entry its name) inside.
struct binding_node {
    WINDOW* window = nullptr; // none for user-defined entries
    const char* widget_name = "";
    bool holds_button_hotkeys = false;
    const key_binding* bindings = nullptr;
    std::string own_name;
    key_binding own_rows[2] = {{0, 0, 0}, KST_END_KEYS};

    binding_node() = default;
    binding_node(const binding_node&) = delete;
    binding_node& operator=(const binding_node&) = delete;
};

// The binding list is kept in its three parts, which is also its lookup order: the button hot-key
// entries (newest first), the user-defined entries (sorted, see below), and the window entries in
// the order the windows were registered. A list keeps each entry where it was made, so rows and
// names may point into it.
using binding_entries = std::list<binding_node>;
binding_entries hotkey_entries;
binding_entries user_entries;
binding_entries window_entries;

const std::array<binding_entries*, 3> binding_parts = {&hotkey_entries, &user_entries,
                                                       &window_entries};

bool is_user_entry(const binding_node* node) {
    return node->window == nullptr;
}

// The name of the first entry of a window, "*" when it has none.
const char* window_name(WINDOW* win) {
    for (const binding_entries* part : {&hotkey_entries, &window_entries})
        for (const binding_node& p : *part)
            if (p.window == win) return p.widget_name;
    return "*";
}

bool has_bindings() {
    return !hotkey_entries.empty() || !user_entries.empty() || !window_entries.empty();
}

// A made entry with one row, in a list of its own to be moved into place. Memory exhaustion while
// binding is not fatal: the entry is simply not made.
bool one_row_node(binding_entries* made, const key_binding& row) {
    try {
        binding_node& node = made->emplace_back();
        node.own_rows[0] = row;
        node.bindings = node.own_rows;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// --- the terminal's erase and kill characters ---

struct erase_kill_chars {
    int erase;
    int kill;
};

std::optional<erase_kill_chars> fixed_erase_kill; // set by tests
std::optional<erase_kill_chars> tty_erase_kill;   // read once while curses is not running

// A character of the terminal's settings, taken as a signed byte as the mapping needs it.
int signed_byte(int ch) {
    return static_cast<signed char>(static_cast<unsigned char>(ch));
}

erase_kill_chars read_tty_erase_kill() {
    termios modes{};
    bool known = tcgetattr(STDIN_FILENO, &modes) == 0;
    if (!known) {
        int fd = open("/dev/tty", O_RDONLY | O_NOCTTY);
        if (fd >= 0) {
            known = tcgetattr(fd, &modes) == 0;
            close(fd);
        }
    }
    if (!known) return {-1, -1};
    return {signed_byte(modes.c_cc[VERASE]), signed_byte(modes.c_cc[VKILL])};
}

erase_kill_chars terminal_erase_kill() {
    if (fixed_erase_kill) return *fixed_erase_kill;
    if (kestro_state.screen_initialised) return {signed_byte(erasechar()), signed_byte(killchar())};
    if (!tty_erase_kill) tty_erase_kill = read_tty_erase_kill();
    return *tty_erase_kill;
}

// --- names in both directions ---

const kst_key_name* find_name(const kst_key_name* table, int count, const char* name) {
    for (int j = 0; j < count; ++j)
        if (strcasecmp(table[j].name, name) == 0) return &table[j];
    return nullptr;
}

const char* curses_name_of(int code) {
    for (const auto& row : curses_key_names)
        if (row.code == code) return row.name;
    return nullptr;
}

const char* kestro_name_of(int code) {
    for (const auto& row : kestro_key_names)
        if (row.code == code) return row.name;
    return nullptr;
}

std::string program_key_text(int code) {
    const char* name = kestro_name_of(code);
    return name != nullptr ? std::string(name) : "kestro" + std::to_string(code);
}

// The escape letters a bindkey key word may use after a backslash, with their characters.
struct escape_letter {
    char letter;
    int code;
};
constexpr escape_letter escape_letters[] = {
    {'a', 7}, {'b', 8}, {'f', 12}, {'n', 10}, {'r', 13}, {'s', 32}, {'t', 9}, {'\\', 92},
};

std::string key_text(int key) {
    char text[16];
    if (key > 257) {
        if (const char* name = curses_name_of(key)) return name;
    }
    if (key >= KSTK_MOUSE_BASE) return "MOUSE-" + key_text(key - KSTK_MOUSE_BASE);
    if (key >= KEY_F0 && key < KSTK_MOUSE_BASE) {
        snprintf(text, sizeof text, "F%d", key - KEY_F0);
    } else if (key >= 258 && key <= 263) {
        snprintf(text, sizeof text, "curses%d", key);
    } else if (key >= 0 && key <= 31) {
        snprintf(text, sizeof text, "^%c", key + 64);
    } else if (key == 127) {
        snprintf(text, sizeof text, "^?");
    } else if (key >= 128 && key <= 159) {
        snprintf(text, sizeof text, "~%c", key - 64);
    } else if (key == 255) {
        snprintf(text, sizeof text, "~?");
    } else if (key >= 33 && key <= 126 && key != '\\') {
        snprintf(text, sizeof text, "%c", key);
    } else {
        for (const auto& row : escape_letters)
            if (row.code == key) {
                snprintf(text, sizeof text, "\\%c", row.letter);
                return text;
            }
        snprintf(text, sizeof text, "\\%03o", static_cast<unsigned>(key) & 0xffu);
    }
    return text;
}

// --- reading a bindkey line ---

struct parsed_key {
    int is_function_key;
    int code;
};

bool is_blank(char ch) {
    return isspace(static_cast<unsigned char>(ch)) != 0;
}

// Cuts the next word out of the text in place; nullptr when no word is left.
char* next_word(char** cursor) {
    char* p = *cursor;
    while (*p != '\0' && is_blank(*p))
        ++p;
    if (*p == '\0') return nullptr;
    char* word = p;
    while (*p != '\0' && !is_blank(*p))
        ++p;
    if (*p != '\0') *p++ = '\0';
    *cursor = p;
    return word;
}

std::optional<parsed_key> parse_escape(const char* word) {
    const char* p = word + 1;
    if (*p >= '0' && *p <= '7') {
        int value = 0;
        int digits = 0;
        while (digits < 3 && *p >= '0' && *p <= '7') {
            value = value * 8 + (*p++ - '0');
            ++digits;
        }
        // Plain characters end at 255; a larger octal value could never be typed.
        if (*p != '\0' || value > 255) return std::nullopt;
        return parsed_key{0, value};
    }
    if (p[0] == '\0' || p[1] != '\0') return std::nullopt;
    for (const auto& row : escape_letters)
        if (row.letter == p[0]) return parsed_key{0, row.code};
    return std::nullopt; // an unknown escape letter is a mistake, not a NUL key
}

std::optional<parsed_key> parse_function_number(const char* word) {
    const char* p = word + 1;
    if (*p == '\0') return std::nullopt;
    int number = 0;
    for (; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return std::nullopt;
        number = number * 10 + (*p - '0');
        if (number > LAST_F_NUMBER) return std::nullopt;
    }
    return parsed_key{1, KEY_F(number)};
}

std::optional<parsed_key> parse_key_word(const char* word) {
    size_t length = strlen(word);
    if (length == 2 && word[0] == '^') return parsed_key{0, word[1] == '?' ? 127 : (word[1] & 31)};
    if (length == 2 && word[0] == '~')
        return parsed_key{0, word[1] == '?' ? 255 : ((word[1] & 31) | 128)};
    if (word[0] == '\\') return parse_escape(word);
    if (word[0] == 'F' || word[0] == 'f') {
        if (auto key = parse_function_number(word)) return key;
    }
    if (const kst_key_name* row = find_name(curses_key_names, curses_key_name_count, word))
        return parsed_key{row->code > 256 ? 1 : 0, row->code};
    // A lone printable character stands for itself: that is how such keys are written out, and
    // a written configuration file has to read back.
    if (length == 1 && word[0] > ' ' && word[0] < 127) return parsed_key{0, word[0]};
    return std::nullopt;
}

// The order of user-defined entries: by name ignoring case with "*" after every named entry,
// and by key among entries of exactly the same name. A new entry goes before the first entry it
// precedes, so after all that are equal to it; names equal but for case keep their arrival order.
bool is_all_widgets(const char* name) {
    return name[0] == '*' && name[1] == '\0';
}

// Compares the names of user-defined entries as the list orders them, names equal but for case
// alike: below zero when a comes first.
int compare_names(const char* a, const char* b) {
    bool a_all = is_all_widgets(a);
    bool b_all = is_all_widgets(b);
    if (a_all != b_all) return a_all ? 1 : -1;
    return strcasecmp(a, b);
}

struct name_order {
    bool operator()(const char* a, const char* b) const { return compare_names(a, b) < 0; }
};

bool user_entry_precedes(const char* name, int key, const binding_node& other) {
    if (int order = compare_names(name, other.widget_name); order != 0) return order < 0;
    if (strcmp(name, other.widget_name) != 0) return false;
    return kst_apply_erase_kill(key) < kst_apply_erase_kill(other.bindings[0].curses_key);
}

// True when some user-defined entry for this widget name (in any letter case) binds the key.
bool user_binds(const char* name, int key, bool plain_only) {
    for (const binding_node& p : user_entries) {
        if (strcasecmp(p.widget_name, name) != 0) continue;
        for (const key_binding* row = p.bindings; row->is_function_key >= 0; ++row)
            if ((!plain_only || row->is_function_key == 0) &&
                kst_apply_erase_kill(row->curses_key) == key)
                return true;
    }
    return false;
}

// An index of the user-defined entries, so that a configuration file of many bindkey lines is
// read in time proportional to its length, where walking the list for every line would take the
// square of it. It answers the same two questions as the walk: whether a widget name already
// binds a key, and where a new entry goes. Keys are indexed as the erase/kill mapping made them
// then; should the terminal's characters change, the index is given up and the list walked.
struct name_and_key {
    const char* name;
    int key;
};

template <int (*compare)(const char*, const char*)> struct name_and_key_order {
    bool operator()(const name_and_key& a, const name_and_key& b) const {
        int order = compare(a.name, b.name);
        return order != 0 ? order < 0 : a.key < b.key;
    }
};

int compare_exact_names(const char* a, const char* b) {
    return strcmp(a, b);
}

// What the index knows of one name (ignoring case): its last entry and, once it has more than
// one, the mapped keys it binds. Most names have a single entry, which holds its key itself.
struct indexed_name {
    binding_entries::iterator last;
    std::unique_ptr<std::vector<int>> keys;
};

struct user_entry_index {
    erase_kill_chars mapping{};
    std::map<const char*, indexed_name, name_order> names;
    // The entries of names with more than one, by exact name and mapped key; those of one exact
    // name lie in the list in this order, equal keys in their order of arrival.
    std::multimap<name_and_key, binding_entries::iterator, name_and_key_order<compare_exact_names>>
        by_exact_name;
};

int mapped_key_of(const binding_node& node) {
    return kst_apply_erase_kill(node.bindings[0].curses_key);
}

std::optional<user_entry_index> user_index;
bool user_index_given_up;

void give_up_user_index() {
    user_index.reset();
    user_index_given_up = true;
}

// The index, or nothing when the list has to be walked.
user_entry_index* usable_user_index() {
    if (user_index_given_up) return nullptr;
    const erase_kill_chars now = terminal_erase_kill();
    if (!user_index) {
        if (!user_entries.empty()) return nullptr; // the entries were made without one
        user_index.emplace();
        user_index->mapping = now;
    }
    if (user_index->mapping.erase != now.erase || user_index->mapping.kill != now.kill) {
        give_up_user_index();
        return nullptr;
    }
    return &*user_index;
}

bool indexed_user_binds(const user_entry_index& index, const char* name, int key) {
    auto same = index.names.find(name);
    if (same == index.names.end()) return false;
    const indexed_name& known = same->second;
    if (known.keys == nullptr) return mapped_key_of(*known.last) == key;
    return std::find(known.keys->begin(), known.keys->end(), key) != known.keys->end();
}

// Places the made entry where the walk would: before the first entry of exactly its name with a
// greater key, else after the last entry of its name ignoring case, else after the names that
// come before it.
void insert_indexed(user_entry_index* index, binding_entries* made) {
    const binding_entries::iterator entry = made->begin();
    const char* name = entry->widget_name;
    const int key = mapped_key_of(*entry);
    auto [same, fresh] = index->names.try_emplace(name);
    indexed_name& known = same->second;
    if (fresh) {
        auto at = same == index->names.begin() ? user_entries.begin()
                                               : std::next(std::prev(same)->second.last);
        user_entries.splice(at, *made, entry);
        known.last = entry;
        return;
    }
    if (known.keys == nullptr) { // the name's second entry: index the first one too
        auto keys = std::make_unique<std::vector<int>>(1, mapped_key_of(*known.last));
        index->by_exact_name.emplace(name_and_key{known.last->widget_name, keys->front()},
                                     known.last);
        known.keys = std::move(keys);
    }
    auto at = std::next(known.last);
    auto greater = index->by_exact_name.upper_bound({name, key});
    if (greater != index->by_exact_name.end() && strcmp(greater->first.name, name) == 0)
        at = greater->second;
    const bool after_last = at == std::next(known.last);
    user_entries.splice(at, *made, entry);
    if (after_last) known.last = entry;
    if (std::find(known.keys->begin(), known.keys->end(), key) == known.keys->end())
        known.keys->push_back(key);
    index->by_exact_name.emplace(name_and_key{name, key}, entry);
}

// Places a made user-defined entry in the sorted list.
void insert_user_entry(binding_entries* made) {
    if (user_entry_index* index = usable_user_index()) {
        try {
            insert_indexed(index, made);
            return;
        } catch (const std::bad_alloc&) {
            // An incomplete index would misplace later entries: walk the list from now on.
            give_up_user_index();
            if (made->empty()) return; // placed before the index failed
        }
    }
    const binding_node& node = made->front();
    auto at = user_entries.begin();
    while (at != user_entries.end() &&
           !user_entry_precedes(node.widget_name, node.bindings[0].curses_key, *at))
        ++at;
    user_entries.splice(at, *made);
}

// True when some user-defined entry for this widget name (in any letter case) binds the key.
bool user_binds_key(const char* name, int key) {
    if (const user_entry_index* index = usable_user_index())
        return indexed_user_binds(*index, name, key);
    return user_binds(name, key, false);
}

// True when a window entry of this window and name binds the character as a plain key.
bool window_binds_plain(WINDOW* win, const char* name, int key) {
    for (const binding_entries* part : {&hotkey_entries, &window_entries})
        for (const binding_node& p : *part) {
            if (p.window != win || strcasecmp(p.widget_name, name) != 0) continue;
            for (const key_binding* row = p.bindings; row->is_function_key >= 0; ++row)
                if (row->is_function_key == 0 && kst_apply_erase_kill(row->curses_key) == key)
                    return true;
        }
    return false;
}

} // namespace

int kst_apply_erase_kill(int curses_key) {
    if (curses_key != 8 && curses_key != 127 && curses_key != 21) return curses_key;
    erase_kill_chars chars = terminal_erase_kill();
    switch (curses_key) {
    case 8:
        return chars.erase > 0 ? chars.erase : curses_key;
    case 127:
        return chars.erase == 127 ? 8 : curses_key;
    default:
        return chars.kill > 0 ? chars.kill : curses_key;
    }
}

void kst_set_erase_kill(int erase, int kill) {
    fixed_erase_kill = erase_kill_chars{signed_byte(erase), signed_byte(kill)};
}

void kst_reset_erase_kill() {
    fixed_erase_kill.reset();
    tty_erase_kill.reset();
}

void kst_clear_bindings() {
    hotkey_entries.clear();
    user_entries.clear();
    window_entries.clear();
    user_index.reset();
    user_index_given_up = false;
}

void kst_register_window(WINDOW* win, const char* name, const key_binding* table) {
    if (win == nullptr || table == nullptr) return;
    if (name == nullptr) name = "";
    for (binding_node& p : window_entries) {
        if (p.window == win && strcmp(p.widget_name, name) == 0) {
            p.bindings = table;
            return;
        }
    }
    try {
        binding_node& node = window_entries.emplace_back();
        node.window = win;
        node.widget_name = name;
        node.bindings = table;
    } catch (const std::bad_alloc&) {
        // The window's keys then reach the widget untranslated.
    }
    kst_trace_printf("# kst_register_window %s\n", name);
    if (kestro_state.trace_output != nullptr) {
        if (!user_entries.empty()) kst_write_bindings(kestro_state.trace_output, nullptr);
        kst_write_bindings(kestro_state.trace_output, win);
    }
    kst_trace_printf("# ...done kst_register_window %s\n", name);
}

void kst_bind_button_hotkeys(WINDOW* win, const char* name, const char** labels) {
    if (win == nullptr || labels == nullptr) return;
    if (name == nullptr) name = "";
    for (int j = 0; labels[j] != nullptr; ++j) {
        int hotkey = kst_first_capital(labels[j]);
        if (hotkey < 0) continue;
        if (!window_binds_plain(win, name, hotkey) || user_binds(name, hotkey, true)) continue;
        binding_entries made;
        if (!one_row_node(&made, {0, hotkey, hotkey})) continue;
        binding_node& node = made.front();
        node.window = win;
        node.widget_name = name;
        node.holds_button_hotkeys = true;
        hotkey_entries.splice(hotkey_entries.begin(), made);
    }
}

void kst_forget_window(WINDOW* win) {
    if (win == nullptr) return; // the user-defined entries have no window and must stay
    auto of_window = [win](const binding_node& node) { return node.window == win; };
    hotkey_entries.remove_if(of_window);
    window_entries.remove_if(of_window);
}

int kst_translate_key(WINDOW* win, int key, int* fkey) {
    if (*fkey != 0 && (key == KEY_MOUSE || key == KEY_RESIZE || key > LAST_FUNCTION_KEY))
        return key;
    if (!has_bindings()) return key;

    const char* widget = "*";
    if (win != nullptr) widget = window_name(win);
    int wanted_function = *fkey != 0 ? 1 : 0;
    int hotkey_form = key >= 1 && (*fkey == 0 || key <= 255) ? kst_fold_char(key) : key;
    for (const binding_entries* part : binding_parts)
        for (const binding_node& p : *part) {
            bool takes_part =
                p.window == win || (is_user_entry(&p) && (strcmp(p.widget_name, widget) == 0 ||
                                                          is_all_widgets(p.widget_name)));
            if (!takes_part) continue;
            for (const key_binding* row = p.bindings; row->is_function_key >= 0; ++row) {
                int k = kst_apply_erase_kill(row->curses_key);
                if (p.holds_button_hotkeys && *fkey == 0 && k == hotkey_form) {
                    *fkey = 0;
                    return row->kestro_key;
                }
                if (k == key && row->is_function_key == wanted_function) {
                    *fkey = row->kestro_key;
                    return row->kestro_key;
                }
            }
        }
    return key;
}

bool kst_result_key(int kestro_key, int fkey, int* result) {
    // A typed character in a hidden field is part of a password: it is not logged.
    if (kst_trace_keys_hidden() && fkey == 0 && kestro_key >= 0)
        kst_trace_printf("# kst_result_key(kestro_key=*, fkey=%d)\n", fkey);
    else
        kst_trace_printf("# kst_result_key(kestro_key=%d, fkey=%d)\n", kestro_key, fkey);
    if (kestro_state.resize_pending) {
        // The burst of a resize may end in read errors; they must not end the widget.
        if (kestro_key == -1) return false;
        kestro_state.resize_pending = false;
    } else if (fkey != 0 && kestro_key == KEY_RESIZE) {
        kestro_state.resize_pending = true;
        return false;
    } else if (fkey == 0 && kestro_key == -1) {
        *result = KST_ERROR;
        return true;
    }

    int code = KST_UNKNOWN;
    if (fkey != 0) {
        switch (kestro_key) {
        case KSTK_OK:
            if (!kestro_vars.no_ok) code = KST_OK;
            break;
        case KSTK_CANCEL:
            if (!kestro_vars.no_cancel) code = KST_CANCEL;
            break;
        case KSTK_EXTRA:
            if (kestro_vars.extra_button) code = KST_EXTRA;
            break;
        case KSTK_HELP:
            if (kestro_vars.help_button) code = KST_HELP;
            break;
        case KSTK_ESC:
            code = KST_ESC;
            break;
        default:
            break;
        }
    } else if (kestro_key == KST_ESCAPE_CHAR) {
        code = KST_ESC;
    }
    if (code == KST_UNKNOWN) return false;
    *result = code;
    return true;
}

bool kst_button_key(int code, int* button, int* kestro_key, int* fkey) {
    int ok = kestro_vars.no_ok ? 0 : 1;
    int extra = kestro_vars.extra_button ? 1 : 0;
    int cancel = kestro_vars.no_cancel ? 0 : 1;
    int index = -1;
    switch (code) {
    case KST_OK:
        if (ok != 0) index = 0;
        break;
    case KST_EXTRA:
        if (extra != 0) index = ok;
        break;
    case KST_CANCEL:
        if (cancel != 0) index = ok + extra;
        break;
    case KST_HELP:
        if (kestro_vars.help_button) index = ok + extra + cancel;
        break;
    default:
        break;
    }
    if (index < 0) return false;
    *button = index;
    *kestro_key = KSTK_ENTER;
    *fkey = KSTK_ENTER;
    kst_trace_printf("# kst_button_key(%d:%s) button %d\n", code, kst_result_name(code), index);
    return true;
}

bool kst_button_key_no_cancel(int code, int* button, int* kestro_key, int* fkey) {
    kestro_vars_t saved;
    kst_snapshot_vars(&saved);
    kestro_vars.no_cancel = true;
    bool found = kst_button_key(code, button, kestro_key, fkey);
    kst_restore_snapshot(&saved);
    return found;
}

bool kst_add_user_binding(char* text) {
    if (text == nullptr) return false;
    char* cursor = text;
    char* name = next_word(&cursor);
    char* key_word = name != nullptr ? next_word(&cursor) : nullptr;
    char* program_word = key_word != nullptr ? next_word(&cursor) : nullptr;
    if (program_word == nullptr) return false;

    std::optional<parsed_key> key = parse_key_word(key_word);
    if (!key) return false;
    const kst_key_name* program = find_name(kestro_key_names, kestro_key_name_count, program_word);
    if (program == nullptr) return false;

    // The first binding of a key for a widget name is the one that stays.
    if (user_binds_key(name, key->code)) return true;

    binding_entries made;
    if (!one_row_node(&made, {key->is_function_key, key->code, program->code})) return false;
    binding_node& node = made.front();
    try {
        node.own_name = name;
    } catch (const std::bad_alloc&) {
        return false;
    }
    node.widget_name = node.own_name.c_str();
    insert_user_entry(&made);
    return true;
}

namespace {

// The key is written as typed (after the erase/kill mapping) for the trace, which tells what a
// key does on this terminal, and as stored for --create-rc, whose file must read back to the same
// rows whatever the terminal's erase character is.
void write_bindings(FILE* out, WINDOW* win, bool as_typed) {
    if (out == nullptr) return;
    const char* previous = nullptr;
    for (const binding_entries* part : binding_parts)
        for (const binding_node& p : *part) {
            if (p.window != win) continue;
            if (previous == nullptr || strcasecmp(previous, p.widget_name) != 0) {
                fprintf(out, "# key bindings for %s widgets%s\n",
                        is_all_widgets(p.widget_name) ? "all" : p.widget_name,
                        is_user_entry(&p) ? " (user-defined)" : "");
            }
            previous = p.widget_name;
            for (const key_binding* row = p.bindings; row->is_function_key >= 0; ++row) {
                int mapped = kst_apply_erase_kill(row->curses_key);
                fprintf(out, "bindkey %s %s %s", p.widget_name,
                        key_text(as_typed ? mapped : row->curses_key).c_str(),
                        program_key_text(row->kestro_key).c_str());
                int fkey = mapped > 255 ? 1 : 0;
                int translated = kst_translate_key(win, mapped, &fkey);
                bool both_mouse = mapped >= KSTK_MOUSE_BASE && translated >= KSTK_MOUSE_BASE;
                if (!both_mouse && translated != row->kestro_key)
                    fprintf(out, "\t# overridden by %s", program_key_text(translated).c_str());
                fputc('\n', out);
            }
        }
}

} // namespace

void kst_write_bindings(FILE* out, WINDOW* win) {
    write_bindings(out, win, true);
}

void kst_write_user_bindings(FILE* out) {
    if (!user_entries.empty()) write_bindings(out, nullptr, false);
}
