// Helpers the screen tests share on top of the harness, for the boxes a widget draws and the
// answers a table of cases types into them:
//
//   harness::Terminal t;
//   t.run_kestro({"--yesno", "Go on?", "7", "40"}, quick_escape());
//   ASSERT_TRUE(t.wait_for_text("Go on?")) << t.dump();
//   EXPECT_EQ(area(t, {8, 19}, 7, 40), box) << t.dump();
//   EXPECT_TRUE(colours_are(t.cell(13, 29), white, blue)) << "Yes in button_active_color";
//   send(t, {harness::Key::Right, std::string("n")});
#pragma once

#include "harness/harness.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

// The colours of the default colour table, as palette indices.
inline constexpr int black = 0;
inline constexpr int red = 1;
inline constexpr int yellow = 3;
inline constexpr int blue = 4;
inline constexpr int white = 7;

inline bool colours_are(const harness::Cell& cell, int fg, int bg) {
    return cell.fg == fg && cell.bg == bg;
}

// Esc is pressed in many tests; curses would otherwise wait a second before believing it.
inline harness::RunOptions quick_escape() {
    harness::RunOptions options;
    options.env = {{"ESCDELAY", "25"}};
    return options;
}

// The cells of a rectangle as text, one string per row, so that a box compares as a picture.
inline std::vector<std::string> area(const harness::Terminal& t, harness::Pos corner, int rows,
                                     int cols) {
    std::vector<std::string> out;
    for (int r = corner.row; r < corner.row + rows; ++r) {
        std::string line = t.row(r);
        line.resize(static_cast<size_t>(t.width()), ' ');
        out.push_back(line.substr(static_cast<size_t>(corner.col), static_cast<size_t>(cols)));
    }
    return out;
}

// A key to press, Ctrl plus a letter, or text to type, so that a row of a table can hold a whole
// answer.
struct Ctrl {
    char letter;
};
using Input = std::variant<harness::Key, Ctrl, std::string>;

inline void send(harness::Terminal& t, const std::vector<Input>& inputs) {
    for (const Input& input : inputs) {
        if (const harness::Key* key = std::get_if<harness::Key>(&input))
            t.send_key(*key);
        else if (const Ctrl* ctrl = std::get_if<Ctrl>(&input))
            t.send_ctrl(ctrl->letter);
        else
            t.type(std::get<std::string>(input));
    }
}

// For files the program reads or writes, such as a trace, an argument file or --create-rc's.
inline std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// The name of a table row's test: the row's name field with every character that a test name
// cannot hold turned into '_'. For INSTANTIATE_TEST_SUITE_P: ..., case_name<MyCase>).
template <typename Case> std::string case_name(const testing::TestParamInfo<Case>& info) {
    std::string name;
    for (char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// The cursor is placed at the end of a screen update, so it is waited for like the screen.
inline bool wait_for_cursor(harness::Terminal& t, harness::Pos at) {
    return t.wait_for([at](const harness::Terminal& s) { return s.cursor() == at; });
}

// How many times part occurs in text, as a trace line that must appear once per key.
inline int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The first piece of a trace that would give away a character of the password: its code as the
// key trace ("ch=0x73,") or the key decision ("kestro_key=115,") writes it; empty when none does.
inline std::string password_key_traced(const std::string& trace, const std::string& password) {
    for (const char c : password) {
        char hex[16];
        char decimal[32];
        snprintf(hex, sizeof hex, "ch=%#x,", c);
        snprintf(decimal, sizeof decimal, "kestro_key=%d,", c);
        if (trace.find(hex) != std::string::npos) return hex;
        if (trace.find(decimal) != std::string::npos) return decimal;
    }
    return "";
}
