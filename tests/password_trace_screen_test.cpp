// A password typed into a password box must not end up in the trace file: neither the keys as
// they are read, nor the initial text, nor the result. The script still gets the password.
#include "harness/harness.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Key;
using harness::Terminal;

namespace {

// A hidden key shows * for both its character and its code. As these lines are identical for each
// hidden key, a test can count them but not tell them apart.
constexpr const char* MASKED_KEY = "chr * (ch=*, fkey=0)\n";
// The marker stands on the heading's own line, while a shown result starts on the line after "#
// input_result:", so a search for one form cannot match the other.
constexpr const char* MASKED_RESULT = "# input_result: (hidden)\n";

TEST(PasswordTraceScreenTest, PasswordStaysOutOfTheTrace) {
    struct Case {
        std::vector<std::string> options;
        std::string init;  // the box's initial text, traced as (hidden) when given
        std::string typed; // typed after the initial text
    } cases[] = {
        {{}, "", "s3cret"},
        {{"--insecure"}, "", "s3cret"},
        {{}, "s3", "cret"},
    };
    for (const Case& c : cases) {
        // Names the case in failure messages: the first option, or else the initial text, which
        // leaves the first case with an empty label.
        const std::string label = c.options.empty() ? c.init : c.options[0];
        Terminal t;
        const std::string trace_path = t.home() + "/trace";
        std::vector<std::string> args = {"--trace", trace_path};
        args.insert(args.end(), c.options.begin(), c.options.end());
        for (const char* word : {"--passwordbox", "Password:", "10", "40"})
            args.push_back(word);
        // With no initial text the argument is left out altogether, not passed as an empty string;
        // the trace then has to say <NULL>.
        if (!c.init.empty()) args.push_back(c.init);
        t.run_kestro(args);
        ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
        t.type(c.typed);
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << label;
        // Initial text and typed keys add up to the same password in each case, for example "s3" +
        // "cret", so one expected value serves them all.
        EXPECT_EQ(t.stderr_bytes(), "s3cret") << label;
        EXPECT_EQ(t.mode_faults(), "") << label;

        // Read only after wait_exit, when the program has finished with the trace.
        const std::string trace = read_file(trace_path);
        EXPECT_EQ(trace.find("s3cret"), std::string::npos) << label << "\n" << trace;
        // Keys are traced one to a line, so the search for the whole word above cannot find a
        // password leaked key by key.
        EXPECT_EQ(password_key_traced(trace, "s3cret"), "") << trace;
        // Only typed characters count: the third case expects 4, not 6, because "s3" was never
        // read as keys, and Enter is not masked.
        EXPECT_EQ(occurrences(trace, MASKED_KEY), static_cast<int>(c.typed.size())) << label << "\n"
                                                                                    << trace;
        EXPECT_NE(trace.find(MASKED_RESULT), std::string::npos) << label << "\n" << trace;
        EXPECT_EQ(trace.find("# input_result:\n"), std::string::npos) << label << "\n" << trace;
        // The key that ends the box is a program key and keeps its name.
        EXPECT_NE(trace.find("chr KSTK_ENTER ("), std::string::npos) << label << "\n" << trace;
        const std::string init_line =
            c.init.empty() ? "#          init = <NULL>\n" : "#          init = (hidden)\n";
        EXPECT_NE(trace.find(init_line), std::string::npos) << label << "\n" << trace;
    }
}

// The counterpart for a plain input box: the same "s3cret" must appear in full, so masking that
// spread to ordinary fields would fail here.
TEST(PasswordTraceScreenTest, InputBoxTracesKeysAndResult) {
    Terminal t;
    const std::string trace_path = t.home() + "/trace";
    t.run_kestro({"--trace", trace_path, "--inputbox", "Name:", "10", "40", "s3"});
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.type("cret");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "s3cret");
    EXPECT_EQ(t.mode_faults(), "");

    const std::string trace = read_file(trace_path);
    EXPECT_NE(trace.find("#          init = s3\n"), std::string::npos) << trace;
    // The key c is looked for in two forms, as hex 0x63 and as decimal 99. Each line is searched
    // for on its own, so their order is not checked.
    for (const char* line :
         {"chr c (ch=0x63, fkey=0)\n", "# kst_result_key(kestro_key=99, fkey=0)\n",
          "chr r (ch=0x72, fkey=0)\n", "chr e (ch=0x65, fkey=0)\n", "chr t (ch=0x74, fkey=0)\n"})
        EXPECT_NE(trace.find(line), std::string::npos) << line << trace;
    EXPECT_NE(trace.find("# input_result:\ns3cret\n"), std::string::npos) << trace;
    EXPECT_EQ(trace.find(MASKED_KEY), std::string::npos) << trace;
    EXPECT_EQ(trace.find(MASKED_RESULT), std::string::npos) << trace;
}

// Keys read while the buttons have the focus are not password characters, and a box chained
// after the password box traces its own result again.
TEST(PasswordTraceScreenTest, OnlyTheFieldAndItsResultAreHidden) {
    Terminal t;
    const std::string trace_path = t.home() + "/trace";
    t.run_kestro({"--trace", trace_path, "--passwordbox", "Password:", "10", "40", "--and-widget",
                  "--inputbox", "Name:", "10", "40"});
    ASSERT_TRUE(t.wait_for_text("Password:")) << t.dump();
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.type("s3cret");
    t.send_key(Key::Tab);
    t.type("x"); // no button's hotkey: a bell
    // The bell shows that x has been read before Enter closes the box.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return s.bells() >= 1; })) << t.dump();
    t.send_key(Key::Enter);
    // Typing waits for the second box, so that "ada" goes into its field.
    ASSERT_TRUE(t.wait_for_text("Name:")) << t.dump();
    t.type("ada");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // The two results come out in box order, separated by a tab.
    EXPECT_EQ(t.stderr_bytes(), "s3cret\tada");
    EXPECT_EQ(t.mode_faults(), "");

    const std::string trace = read_file(trace_path);
    EXPECT_EQ(trace.find("s3cret"), std::string::npos) << trace;
    EXPECT_EQ(password_key_traced(trace, "s3cret"), "") << trace;
    // Six for the characters of "s3cret"; the x typed on the buttons and the three keys of "ada"
    // must not add to it.
    EXPECT_EQ(occurrences(trace, MASKED_KEY), 6) << trace;
    EXPECT_NE(trace.find("chr x (ch=0x78, fkey=0)\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("chr a (ch=0x61, fkey=0)\n"), std::string::npos) << trace;
    // Joining the two lines requires the return status to follow the hidden marker directly, with
    // no room for a value between them.
    EXPECT_NE(trace.find(std::string(MASKED_RESULT) + "# widget returns 0\n"), std::string::npos)
        << trace;
    EXPECT_NE(trace.find("# input_result:\nada\n"), std::string::npos) << trace;
}

} // namespace
