// The manual page and the bash completion script, generated from the program's own tables.
#include "cli/docgen.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>

namespace {

// The rows of one option code: the names that mean the same thing, shown together.
struct option_group {
    const kst_option* primary = nullptr; // the name --help lists, else the first in table order
    // These point into the spans of the tables passed in, so a group is usable only while the
    // arrays behind those spans exist.
    std::vector<const kst_option*> rows; // every name, in table order
    // Null until collect_groups matches the descriptions; once that function returns true, every
    // group has one with non-empty text, which is why the later functions read it unchecked.
    const kst_option_doc* doc = nullptr;
};

// Only the primary row decides, so the whole group lands in one section of the page even if its
// other names carry different pass bits.
bool is_widget(const option_group& group) {
    return (group.primary->pass & KST_PASS_WIDGET) != 0;
}

std::string dashed(const char* name) {
    return std::string("--") + name;
}

// Pairs every option code with its rows and its description; any row without a description, a
// description without rows, or a code described twice is an error.
bool collect_groups(const kst_doc_tables& tables, std::vector<option_group>* groups,
                    std::string* error) {
    // Maps a code to a position in *groups instead of a pointer, because emplace_back can move the
    // groups while rows are still being added.
    std::map<kst_opt, size_t> index;
    for (const kst_option& row : tables.options) {
        // The size is read before the new group is appended, so it is exactly the position that
        // the emplace_back below fills.
        auto [at, added] = index.try_emplace(row.code, groups->size());
        if (added) groups->emplace_back();
        option_group& group = (*groups)[at->second];
        group.rows.push_back(&row);
        // The first row starts as primary and gives way once, to the first row with a help_param.
        // With rows whose parameters are null, "<a>" and "<b>", the second row ends up as primary
        // and the third no longer replaces it.
        if (group.primary == nullptr || (group.primary->help_param == nullptr && row.help_param))
            group.primary = &row;
    }
    for (const kst_option_doc& doc : tables.docs) {
        auto at = index.find(doc.code);
        if (at == index.end()) {
            *error = "a description names option code " +
                     std::to_string(static_cast<int>(doc.code)) + ", which no option row has";
            return false;
        }
        option_group& group = (*groups)[at->second];
        if (group.doc != nullptr) {
            *error = dashed(group.primary->name) + " is described twice";
            return false;
        }
        group.doc = &doc;
    }
    // This runs before the sort, so when several descriptions are lacking, the error names the
    // code that comes first in the option table.
    for (const option_group& group : *groups) {
        if (group.doc == nullptr || group.doc->text == nullptr || *group.doc->text == '\0') {
            *error = dashed(group.primary->name) + " has no description";
            return false;
        }
    }
    // Sorting must come last: it moves the groups, after which the positions kept in index no
    // longer match.
    std::sort(groups->begin(), groups->end(), [](const option_group& a, const option_group& b) {
        return strcmp(a.primary->name, b.primary->name) < 0;
    });
    return true;
}

// The parameter the page shows: --help's text, or for a name --help leaves out, what its kind
// reads.
std::string parameter(const option_group& group) {
    const kst_option& row = *group.primary;
    // An empty help_param counts as listed and is returned as it is, which makes man_entry leave
    // the parameter out.
    if (row.help_param != nullptr) return row.help_param;
    // Tested before the kind, since an option that takes a file name as text would otherwise be
    // shown with the vaguer "<str>".
    if (group.doc->completes == kst_completes::file) return "<file>";
    if (row.kind == kst_opt_kind::text) return "<str>";
    if (row.kind == kst_opt_kind::number) return "<n>";
    return "";
}

// Writes each dash as \- so that roff sets a minus sign that can be copied into a shell, not a
// typographic hyphen. "--no-tags" becomes "\-\-no\-tags". Backslashes pass through unchanged, so
// prose goes through kst_roff_text instead.
std::string roff_name(const std::string& text) {
    std::string out;
    for (char ch : text)
        out += ch == '-' ? std::string("\\-") : std::string(1, ch);
    return out;
}

// The test for position 0 comes first, which keeps text[at - 1] from reading before the start.
bool starts_word(const std::string& text, size_t at) {
    return at == 0 || text[at - 1] == ' ' || text[at - 1] == '(';
}

// The casts matter because the ctype functions are undefined for negative char values. An
// upper-case letter, an underscore or a full stop ends a name.
bool is_name_char(char ch) {
    return islower(static_cast<unsigned char>(ch)) != 0 ||
           isdigit(static_cast<unsigned char>(ch)) != 0 || ch == '-';
}

// One option or widget as a tagged paragraph: its names and parameter, then its description.
std::string man_entry(const option_group& group, const kst_doc_tables& tables) {
    std::string tag = "\\fB" + roff_name(dashed(group.primary->name)) + "\\fR";
    std::string param = parameter(group);
    if (!param.empty()) tag += " \\fI" + roff_name(param) + "\\fR";
    // The other names follow the parameter in table order, as in "--first <n>, --second", so the
    // parameter is printed once for the group.
    for (const kst_option* row : group.rows)
        if (row != group.primary) tag += ", \\fB" + roff_name(dashed(row->name)) + "\\fR";
    std::string text = group.doc->text;
    // Joins the names as a sentence: ok, yes and cancel give " The button names are ok, yes and
    // cancel." The first position is tested before the last, so a single name gets neither a comma
    // nor an "and".
    if (group.doc->completes == kst_completes::button && !tables.buttons.empty()) {
        text += " The button names are";
        for (size_t k = 0; k < tables.buttons.size(); ++k)
            text += (k == 0                           ? " "
                     : k + 1 == tables.buttons.size() ? " and "
                                                      : ", ") +
                    tables.buttons[k];
        text += ".";
    }
    // .TP takes the next input line as the tag, so the names and parameter must stay on one line,
    // with the description starting on the line after.
    return ".TP\n" + tag + "\n" + kst_roff_text(text) + "\n";
}

using field_map = std::map<std::string, std::string>;

// Replaces every @NAME@ of the template; a field neither map knows is an error.
bool fill_template(const std::string& tmpl, field_map fields, const kst_doc_tables& tables,
                   std::string* out, std::string* error) {
    // insert keeps existing keys, so a value from the generator wins over an entry of the same
    // name in tables.fields.
    fields.insert(tables.fields.begin(), tables.fields.end());
    std::string text;
    size_t at = 0;
    while (at < tmpl.size()) {
        size_t open = tmpl.find('@', at);
        if (open == std::string::npos) break;
        size_t close = tmpl.find('@', open + 1);
        std::string name =
            close == std::string::npos ? "" : tmpl.substr(open + 1, close - open - 1);
        // A lone @ leaves the name empty, and only upper-case letters and underscores make a
        // field. In "a@b @DATE@" the first pair encloses "b ", which is ordinary text.
        bool is_field = !name.empty() && std::all_of(name.begin(), name.end(), [](char ch) {
            return isupper(static_cast<unsigned char>(ch)) != 0 || ch == '_';
        });
        if (!is_field) {
            // Copies up to and including the opening @ only, because the @ that seemed to close
            // the name may open a real field, as it does for @DATE@ in that example.
            text.append(tmpl, at, open + 1 - at);
            at = open + 1;
            continue;
        }
        auto field = fields.find(name);
        if (field == fields.end()) {
            *error = "the template has an unknown field @" + name + "@";
            return false;
        }
        text.append(tmpl, at, open - at);
        // The value goes straight to the result and is not scanned again, so an @ inside a
        // description is never taken for a field.
        text += field->second;
        at = close + 1;
    }
    // Adds what follows the last field, or the whole template if it has none. *out is assigned
    // only after this, so an unknown field leaves it as the caller cleared it.
    text.append(tmpl, at, std::string::npos);
    *out = std::move(text);
    return true;
}

// The date part of the version string (M.m-YYYYMMDD) as YYYY-MM-DD.
std::string version_date() {
    std::string version = KESTRO_VERSION;
    // For "0.1-20261222" this is "20261222", cut into 2026, 12 and 22. At least six characters
    // must follow the dash, or the last substr throws.
    std::string date = version.substr(version.find('-') + 1);
    return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

// The set has already sorted the names and dropped duplicates, so the output does not depend on
// table order.
std::string words(const std::set<std::string>& names) {
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : " ") + name;
    return out;
}

} // namespace

std::string kst_roff_text(const std::string& text) {
    // \& prints nothing but keeps roff from reading a leading dot or quote as a request. Only the
    // start of the text is guarded, so a description is expected to be a single line.
    std::string out = !text.empty() && (text[0] == '.' || text[0] == '\'') ? "\\&" : "";
    for (size_t k = 0; k < text.size(); ++k) {
        char ch = text[k];
        // The lower-case letter after the dashes separates an option name from a bare "--", and
        // the length is checked before that letter is read.
        if (starts_word(text, k) && text.compare(k, 2, "--") == 0 && k + 2 < text.size() &&
            islower(static_cast<unsigned char>(text[k + 2])) != 0) {
            size_t end = k + 2;
            while (end < text.size() && is_name_char(text[end]))
                ++end;
            out += "\\fB" + roff_name(text.substr(k, end - k)) + "\\fR";
            // The loop's own increment then lands on the first character after the name. In "See
            // --no-shadow." the name ends before position 15, so k becomes 14 and the full stop is
            // handled next.
            k = end - 1;
        } else if (ch == '\\') {
            out += "\\e";
        } else if (ch == '-' && starts_word(text, k)) {
            // Takes the whole run of dashes at once, since the second dash follows a dash and
            // would not count as starting a word. The step back afterwards makes up for the loop's
            // increment.
            for (; k < text.size() && text[k] == '-'; ++k)
                out += "\\-";
            --k;
        } else {
            out += ch;
        }
    }
    return out;
}

kst_doc_tables kst_program_doc_tables() {
    kst_doc_tables tables;
    int count = 0;
    const kst_option* options = kst_option_rows(&count);
    // The span must be built before count is reused for the descriptions. It refers to the option
    // table without copying it.
    tables.options = {options, static_cast<size_t>(count)};
    const kst_option_doc* docs = kst_option_docs(&count);
    tables.docs = {docs, static_cast<size_t>(count)};
    for (int k = 0; kst_button_name(k) != nullptr; ++k)
        tables.buttons.emplace_back(kst_button_name(k));
    return tables;
}

bool kst_make_man_page(const std::string& tmpl, const kst_doc_tables& tables, std::string* out,
                       std::string* error) {
    // Cleared before anything can fail, so each false return leaves the caller with an empty text.
    out->clear();
    std::vector<option_group> groups;
    if (!collect_groups(tables, &groups, error)) return false;
    std::string widgets, common, ignored;
    for (const option_group& group : groups) {
        std::string entry = man_entry(group, tables);
        // Tested before the ignored flag, so a widget stays in the box section whatever its
        // description says. The groups arrive sorted, which makes each section alphabetical.
        if (is_widget(group))
            widgets += entry;
        else if (group.doc->ignored)
            ignored += entry;
        else
            common += entry;
    }
    field_map fields = {
        {"VERSION", KESTRO_VERSION}, {"DATE", version_date()},     {"BOX_OPTIONS", widgets},
        {"COMMON_OPTIONS", common},  {"IGNORED_OPTIONS", ignored},
    };
    return fill_template(tmpl, fields, tables, out, error);
}

bool kst_make_completion(const std::string& tmpl, const kst_doc_tables& tables, std::string* out,
                         std::string* error) {
    out->clear();
    std::vector<option_group> groups;
    if (!collect_groups(tables, &groups, error)) return false;
    std::set<std::string> options, files, directories, buttons_after;
    for (const option_group& group : groups) {
        for (const kst_option* row : group.rows) {
            // A misspelling kept for old scripts and the ignored options are not offered.
            bool offered = !group.doc->ignored && (row->help_param != nullptr || !is_widget(group));
            // A common option is offered even when --help leaves it out, while a widget name needs
            // a help_param of its own.
            if (offered) options.insert(dashed(row->name));
            // These sets do not depend on offered: a name that is not suggested still gets the
            // right completion after it once typed.
            if (group.doc->completes == kst_completes::file) files.insert(dashed(row->name));
            if (group.doc->completes == kst_completes::directory)
                directories.insert(dashed(row->name));
            if (group.doc->completes == kst_completes::button)
                buttons_after.insert(dashed(row->name));
        }
    }
    std::string buttons;
    // Joined by hand because words() would sort them; the buttons keep their table order.
    for (const std::string& name : tables.buttons)
        buttons += (buttons.empty() ? "" : " ") + name;
    field_map fields = {
        {"VERSION", KESTRO_VERSION},    {"OPTIONS", words(options)},
        {"FILE_OPTIONS", words(files)}, {"DIRECTORY_OPTIONS", words(directories)},
        {"BUTTONS", buttons},           {"BUTTON_OPTIONS", words(buttons_after)},
    };
    return fill_template(tmpl, fields, tables, out, error);
}
