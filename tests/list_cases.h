// The case runner the list widgets' screen tests share: each row of a table is its own named
// test, so that a failing row hides none after it and --gtest_filter can pick one row.
//
//   INSTANTIATE_TEST_SUITE_P(MenuHotKeys, ListCaseTest,
//                            list_cases({{"hot key", {}, {std::string("c"), Key::Enter},
//                                         ExitStatus::exited(0), "cherry"}},
//                                       fruit_menu),
//                            list_case_name);
#pragma once

#include "harness/harness.h"

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen_helpers.h"

// Keys typed into a list from the start, and what the run ends with.
struct ListCase {
    const char* name;
    std::vector<std::string> head; // options before the widget
    std::vector<Input> strokes;
    harness::ExitStatus status;
    const char* result; // the captured standard error
};

// The command line of a table's widget, with the row's options in front.
using ListCommand = std::vector<std::string> (*)(std::vector<std::string> head);

struct ListCaseParam {
    ListCase row;
    ListCommand command;
    const char* ready; // shown once the box is ready for keys
};

class ListCaseTest : public testing::TestWithParam<ListCaseParam> {};

// gtest names a parameter by its row rather than by its bytes.
inline void PrintTo(const ListCaseParam& param, std::ostream* out) {
    *out << param.row.name;
}

inline auto list_cases(const std::vector<ListCase>& rows, ListCommand command,
                       const char* ready = "<Cancel>") {
    std::vector<ListCaseParam> params;
    for (const ListCase& row : rows)
        params.push_back({row, command, ready});
    return testing::ValuesIn(params);
}

// The row's name as a test name: letters and digits kept, everything else an underscore.
inline std::string list_case_name(const testing::TestParamInfo<ListCaseParam>& info) {
    std::string name = info.param.row.name;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}
