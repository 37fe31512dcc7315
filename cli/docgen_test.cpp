// The generators of the manual page and the completion script: every row of the program's tables
// reaches them, and a table that is not complete stops them instead of yielding part of a page.
#include "cli/docgen.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The line break after the date lets a test compare the start of the page exactly, whatever the
// sections hold.
const std::string all_page_fields =
    "@VERSION@ @DATE@\n@BOX_OPTIONS@@COMMON_OPTIONS@@IGNORED_OPTIONS@";
// One field to a line, each line ended, so that completion_lines can return them by position: 0
// for the options up to 4 for the button names.
const std::string all_completion_fields =
    "@OPTIONS@\n@FILE_OPTIONS@\n@DIRECTORY_OPTIONS@\n@BUTTON_OPTIONS@\n@BUTTONS@\n";

// Builds the expected bold name without calling the generator's code, so a mistake in its escaping
// cannot hide itself. "no-tags" gives "\fB\-\-no\-tags\fR".
std::string roff_option(const char* name) {
    std::string out = "\\fB";
    for (char ch : std::string("--") + name)
        out += ch == '-' ? std::string("\\-") : std::string(1, ch);
    return out + "\\fR";
}

std::string page_of(const kst_doc_tables& tables) {
    std::string page, error;
    // A failure is recorded with the generator's message and the function still returns, with an
    // empty page, because a fatal assertion cannot be used in a function that returns a value.
    EXPECT_TRUE(kst_make_man_page(all_page_fields, tables, &page, &error)) << error;
    return page;
}

// The line of the completion template's output that holds the given field.
std::vector<std::string> completion_lines(const kst_doc_tables& tables) {
    std::string script, error;
    EXPECT_TRUE(kst_make_completion(all_completion_fields, tables, &script, &error)) << error;
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = script.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(" " + script.substr(at, end - at) + " ");
    return lines;
}

TEST(DocgenTest, EveryOptionRowAndWidgetParameterIsInThePage) {
    kst_doc_tables tables = kst_program_doc_tables();
    std::string page = page_of(tables);
    // With an empty table the loops below would check nothing and the test would pass.
    ASSERT_FALSE(tables.options.empty());
    for (const kst_option& row : tables.options)
        EXPECT_NE(page.find(roff_option(row.name)), std::string::npos) << row.name;
    for (const kst_option& row : tables.options) {
        // Expects the parameter directly after this row's own name, which man_entry does only for
        // the primary row. Two listed names sharing one widget code would therefore fail here.
        if ((row.pass & KST_PASS_WIDGET) == 0 || row.help_param == nullptr) continue;
        std::string shown = row.help_param;
        // Steps over both characters of the replacement; a step of one would find the dash just
        // written and never finish. In "a-b" the dash at 1 becomes "\-" and the search goes on
        // from 3.
        for (size_t at = 0; (at = shown.find('-', at)) != std::string::npos; at += 2)
            shown.replace(at, 1, "\\-");
        EXPECT_NE(page.find(roff_option(row.name) + " \\fI" + shown + "\\fR"), std::string::npos)
            << row.name;
    }
    // Position 0 means that the page starts with this text. It is spelled out to check
    // version_date's cutting, so it has to change together with KESTRO_VERSION.
    EXPECT_EQ(page.find("0.1-20261222 2026-12-22\n"), 0u) << "version and its date";
}

TEST(DocgenTest, DefaultButtonNamesComeFromTheButtonTable) {
    std::string page = page_of(kst_program_doc_tables());
    // Checks the table order as well as the commas and the final "and".
    EXPECT_NE(page.find("The button names are ok, yes, cancel, no, help and extra."),
              std::string::npos);
}

TEST(DocgenTest, CompletionWordsFollowTheTables) {
    std::vector<std::string> lines = completion_lines(kst_program_doc_tables());
    // Fatal, because the checks below index the lines without looking at the size.
    ASSERT_EQ(lines.size(), 5u);
    const std::string& options = lines[0];
    for (const char* word : {"--msgbox", "--title", "--notags", "--and-widget", "--create-rc"})
        EXPECT_NE(options.find(std::string(" ") + word + " "), std::string::npos) << word;
    for (const char* word : {"--guage", "--allow-close", "--icon"})
        EXPECT_EQ(options.find(std::string(" ") + word + " "), std::string::npos) << word;
    // Compared whole, so that an extra name fails as well as a lost one. The names are in sorted
    // order, and the outer blanks come from completion_lines.
    EXPECT_EQ(lines[1], " --create-rc --editbox --fselect --hfile --tailbox --tailboxbg --textbox "
                        "--trace ");
    EXPECT_EQ(lines[2], " --dselect ");
    EXPECT_EQ(lines[3], " --default-button ");
    // Table order, not alphabetical, unlike the option lists above.
    EXPECT_EQ(lines[4], " ok yes cancel no help extra ");
}

// A table that is not whole: what is done to the program's tables, and the error expected.
struct BrokenCase {
    const char* name;
    // Receives copies of the program's rows and descriptions, so a case can damage them without
    // affecting the next one.
    std::function<void(std::vector<kst_option>&, std::vector<kst_option_doc>&)> change;
    std::string error;
    // A case that sets its own template is run against the manual page only.
    std::string page_template = all_page_fields;
};

// Test listings name a case by its name, not by its bytes.
void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.name;
}

// Works on its own copy of the list and returns it, so a case can assign the result back to the
// list it passed in.
std::vector<kst_option_doc> without(std::vector<kst_option_doc> docs, kst_opt code) {
    std::erase_if(docs, [code](const kst_option_doc& doc) { return doc.code == code; });
    return docs;
}

// These entries copy all_page_fields while they are being built, so that string must stay defined
// above this table in the file.
const BrokenCase broken_cases[] = {
    {"an option without a description",
     [](auto&, auto& docs) { docs = without(docs, kst_opt::title); }, "--title has no description"},
    {"a widget without a description",
     [](auto&, auto& docs) { docs = without(docs, kst_opt::gauge); }, "--gauge has no description"},
    {"an empty description",
     [](auto&, auto& docs) {
         // The entry stays but its text is empty, which takes a different path from a missing
         // entry and must give the same error.
         for (auto& doc : docs)
             if (doc.code == kst_opt::yesno) doc.text = "";
     },
     "--yesno has no description"},
    {"a code described twice",
     [](auto&, auto& docs) {
         // The program's own description is met first and accepted; this second one for the same
         // code raises the error.
         docs.push_back({kst_opt::msgbox, kst_completes::nothing, false, "x"});
     },
     "--msgbox is described twice"},
    {"a description of an option that is gone",
     [](auto& options, auto&) {
         // Removes every row with the code, since one remaining name would still give the
         // description a group.
         std::erase_if(options, [](const kst_option& row) { return row.code == kst_opt::beep; });
     },
     "a description names option code " + std::to_string(static_cast<int>(kst_opt::beep)) +
         ", which no option row has"},
    {"a field the generator does not know", [](auto&, auto&) {},
     "the template has an unknown field @WIDGETS@", "@WIDGETS@\n"},
};

class DocgenBrokenTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(DocgenBrokenTest, NothingIsWritten) {
    const BrokenCase& c = GetParam();
    kst_doc_tables program = kst_program_doc_tables();
    std::vector<kst_option> options(program.options.begin(), program.options.end());
    std::vector<kst_option_doc> docs(program.docs.begin(), program.docs.end());
    c.change(options, docs);
    kst_doc_tables tables = program;
    // Set only after the change has run: a span taken earlier would keep the old size, or point to
    // storage that push_back has since replaced.
    tables.options = options;
    tables.docs = docs;

    // Starting with text in the output shows that a failure empties it, not merely that nothing
    // was added.
    std::string page = "stale", error;
    EXPECT_FALSE(kst_make_man_page(c.page_template, tables, &page, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(page, "");
    // The fault of such a case lies in its page template, so the completion script, made from
    // sound tables, would succeed.
    if (c.page_template != all_page_fields) return;
    std::string script = "stale";
    // Without this, the message left by the page generator could satisfy the second comparison.
    error.clear();
    EXPECT_FALSE(kst_make_completion(all_completion_fields, tables, &script, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(script, "");
}

// GoogleTest accepts only letters, digits and underscores here, so "a -- b" would become "a____b".
// Names within one table must still differ after this, as duplicates are rejected.
std::string test_name(const char* text) {
    std::string name;
    for (const char* p = text; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Docgen, DocgenBrokenTest, testing::ValuesIn(broken_cases),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                             return test_name(info.param.name);
                         });

struct RoffCase {
    const char* name;
    std::string text;
    std::string roff;
};

void PrintTo(const RoffCase& c, std::ostream* out) {
    *out << c.name;
}

// The strings carry C++ escaping on top of roff's: "\\eZ1" is the five characters \eZ1 less one,
// that is a backslash, e, Z and 1.
const RoffCase roff_cases[] = {
    {"an option name in bold", "See --no-shadow.", "See \\fB\\-\\-no\\-shadow\\fR."},
    {"an option name in brackets", "(--title)", "(\\fB\\-\\-title\\fR)"},
    {"a hyphen inside a word stays", "read-only", "read-only"},
    {"a negative number", "a width of -1", "a width of \\-1"},
    {"a backslash", "\\Z1 sets red", "\\eZ1 sets red"},
    {"a leading dot is no request", ".kestrorc is read", "\\&.kestrorc is read"},
    {"a leading quote is no request", "'x' is a tag", "\\&'x' is a tag"},
    {"two dashes alone are no option", "a -- b", "a \\-\\- b"},
};

class RoffTextTest : public testing::TestWithParam<RoffCase> {};

TEST_P(RoffTextTest, Escaped) {
    // Compares the whole result, so stray escapes fail too, such as one on the hyphen inside
    // "read-only".
    EXPECT_EQ(kst_roff_text(GetParam().text), GetParam().roff);
}

INSTANTIATE_TEST_SUITE_P(Docgen, RoffTextTest, testing::ValuesIn(roff_cases),
                         [](const testing::TestParamInfo<RoffCase>& info) {
                             return test_name(info.param.name);
                         });

} // namespace
