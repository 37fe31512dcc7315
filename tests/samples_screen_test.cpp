// The sample scripts as a user runs them: each one through the pseudo-terminal with scripted keys,
// the built kestro first in PATH, standard output captured as a script's caller would.
#include "harness/harness.h"

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Key;
using harness::RunOptions;
using harness::Terminal;

namespace {

// Wait until the screen shows this text, then press these keys.
struct Step {
    // Looked for as a piece of the screen, so a step names only enough text to tell its box from
    // the one before it.
    std::string screen;
    // Sent together once the text is up, with no wait between them, so keys meant for a later box
    // belong in a step of their own.
    std::vector<Input> keys;
};

// One run of a sample script. The steps are played in order, and a script that ends without input,
// such as gauge.sh, has none.
struct SampleCase {
    const char* name;
    const char* script; // in samples/
    std::vector<Step> steps;
    // Compared whole, including the last newline, so an extra line printed by a script fails its
    // case.
    std::string output; // the script's standard output; $HOME stands for the test's home folder
    // The script's own exit status, not that of a single box: in these cases 255 after Esc and 1
    // after a Cancel or a declined installation.
    int status;
};

// Test listings name a case by its name, not by its bytes.
void PrintTo(const SampleCase& c, std::ostream* out) {
    *out << c.name;
}

// clang-format off
const SampleCase sample_cases[] = {
    {"yes/no answered yes", "msgbox.sh",
     {{"Format them?", {Key::Enter}}, {"Formatting", {Key::Enter}}}, "answer: yes\n", 0},
    {"yes/no answered no", "msgbox.sh", {{"Format them?", {Key::Right, Key::Enter}}}, "answer: no\n", 0},
    {"yes/no left with Esc", "msgbox.sh", {{"Format them?", {Key::Esc}}}, "answer: none (Esc)\n", 255},
    {"input and password", "inputbox.sh",
     {{"Host name:", {Key::Enter}}, {"Password for localhost:", {std::string("secret"), Key::Enter}}},
     "host: localhost\npassword of 6 characters\n", 0},
    {"input left with Esc", "inputbox.sh", {{"Host name:", {Key::Esc}}}, "no host (Esc)\n", 255},
    {"text viewer", "textbox.sh", {{"One exit status per button.", {Key::Enter}}}, "notes read\n", 0},
    {"tail box", "tailbox.sh", {{"step 2 done", {Key::Enter}}}, "log closed\n", 0},
    {"pause", "pause.sh", {{"Rebooting when", {Key::Enter}}}, "rebooting\n", 0},
    {"menu and input menu", "menu.sh",
     {{"Pick a desktop:", {Key::Down, Key::Enter}}, {"Name the disks:", {Key::Enter}}},
     "desktop: kde\nkept: sda\n", 0},
    {"menu cancelled", "menu.sh", {{"Pick a desktop:", {Key::Tab, Key::Enter}}},
     "no desktop (Cancel)\n", 1},
    {"check list and radio list", "checklist.sh",
     {{"Parts to install:", {Key::Down, std::string(" "), Key::Enter}},
      {"Language:", {Key::Down, std::string(" "), Key::Enter}}},
     "part: base\npart: docs\nlanguage: de\n", 0},
    {"build list", "buildlist.sh", {{"Services to start at boot:", {Key::Enter}}}, "services: ssh\n", 0},
    {"tree view", "treeview.sh", {{"Install into:", {Key::Enter}}}, "target: root\n", 0},
    {"edit box", "editbox.sh", {{"hostname=demo", {Key::Tab, Key::Enter}}}, "saved 2 lines\n", 0},
    {"form", "form.sh", {{"Account details:", {std::string("ann"), Key::Enter}}},
     "user: ann, shell: /bin/sh\n", 0},
    {"gauge", "gauge.sh", {}, "copy finished\n", 0},
    {"program box and prgbox", "progressbox.sh",
     {{"unpacking docs", {Key::Enter}}, {"Filesystem", {Key::Enter}}},
     "unpacking seen\nfree space seen\n", 0},
    {"mixed gauge", "mixedgauge.sh", {}, "all steps shown\n", 0},
    {"calendar", "calendar.sh", {{"Day of the backup:", {Key::Enter}}}, "backup on 24/12/2026\n", 0},
    {"time box", "timebox.sh", {{"Time of the", {Key::Enter}}}, "backup at 23:30:00\n", 0},
    {"file and directory selectors", "fselect.sh",
     {{"Open", {Key::Enter}}, {"Save into", {Key::Enter}}}, "file: $HOME/\ndirectory: $HOME/\n", 0},
    {"range box", "rangebox.sh", {{"Volume:", {Key::Enter}}}, "volume: 40\n", 0},
    {"installer", "installer.sh",
     {{"Install the demo", {Key::Enter}}, {"Parts to install:", {Key::Enter}},
      {"installed.", {Key::Enter}}},
     "installed: base docs\n", 0},
    {"installer declined", "installer.sh",
     {{"Install the demo", {Key::Right, Key::Enter}}}, "installation declined\n", 1},
};
// clang-format on

std::string with_home(std::string text, const std::string& home) {
    // The search resumes after the inserted path, so a home folder whose own name held "$HOME"
    // could not make the loop run for ever. With the home "/tmp/h", "file: $HOME/" matches at 6,
    // becomes "file: /tmp/h/" and the search goes on from 12.
    for (size_t at = 0; (at = text.find("$HOME", at)) != std::string::npos; at += home.size())
        text.replace(at, 5, home);
    return text;
}

class SampleTest : public testing::TestWithParam<SampleCase> {};

TEST_P(SampleTest, RunsWithScriptedKeys) {
    const SampleCase& c = GetParam();
    std::string bin = harness::kestro_binary();
    // Cuts the last slash and the program's name, so "/build/kestro" leaves "/build". The path
    // must hold a slash: without one, rfind gives npos and erase throws.
    bin.erase(bin.rfind('/'));
    // Null when the variable is unset, and adding a null pointer to a string is undefined, hence
    // the fallback below.
    const char* path = getenv("PATH");
    // Already carries ESCDELAY for the cases that press Esc, so further variables are appended to
    // env rather than assigned over it.
    RunOptions options = quick_escape();
    options.stdout_pipe = true;
    options.env.emplace_back("PATH", bin + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    // The script's standard output is captured, as with `sh sample.sh >log`; without this a box
    // called without capturing its result would be drawn into that capture.
    options.env.emplace_back("KESTRO_TTY", "1");

    Terminal t;
    // Passing the script to sh as an argument means that the file needs no execute permission.
    t.run({"sh", std::string(KESTRO_SAMPLES_DIR) + "/" + c.script}, options);
    for (const Step& step : c.steps) {
        bool seen = t.wait_for_text(step.screen);
        // Stops the test here, since keys sent to a box that never came up would only blur the
        // failure.
        ASSERT_TRUE(seen) << "waiting for \"" << step.screen << "\"\n" << t.dump();
        send(t, step.keys);
    }
    // The output is compared only after the script has ended, when it has nothing more to write.
    ExitStatus status = t.wait_exit();
    EXPECT_EQ(status, ExitStatus::exited(c.status)) << t.dump();
    // The home folder belongs to this test's terminal, so the expected text can be completed only
    // here and not in the table.
    EXPECT_EQ(t.stdout_bytes(), with_home(c.output, t.home()));
    EXPECT_EQ(t.mode_faults(), "");
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleTest, testing::ValuesIn(sample_cases),
                         [](const testing::TestParamInfo<SampleCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "yes/no answered yes" becomes "yes_no_answered_yes". Names must
                             // still differ after that: "a b" and "a/b" would both give "a_b", and
                             // duplicates are refused.
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

} // namespace
