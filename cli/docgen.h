// The manual page and the bash completion script, written from the option table, the widget table
// and the option descriptions, so that neither can list an option the program does not have or
// miss one it has. A template holds the hand-written text; fields spelled @NAME@ in it are filled
// from the tables.
#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

#include "cli/kestro.h"

struct kst_doc_tables {
    std::span<const kst_option> options;
    std::span<const kst_option_doc> docs;
    std::vector<std::string> buttons; // what --default-button accepts
    // Further @NAME@ fields the build knows, such as where the examples are installed.
    std::map<std::string, std::string> fields;
};

// The program's own tables.
kst_doc_tables kst_program_doc_tables();

// Fills the template. On success returns true with the whole text in *out; otherwise returns
// false with *error saying which row or field is wrong, and leaves *out empty: a page is never
// written in part.
bool kst_make_man_page(const std::string& tmpl, const kst_doc_tables& tables, std::string* out,
                       std::string* error);
bool kst_make_completion(const std::string& tmpl, const kst_doc_tables& tables, std::string* out,
                         std::string* error);

// Text as roff shows it literally: backslashes, a leading dot or quote, and a dash that starts a
// word (an option name, a negative number) escaped; --name words in bold.
std::string kst_roff_text(const std::string& text);
