// The one test every list case runs: start the widget, type the keys, read how it ended.
#include "list_cases.h"

using harness::Terminal;

TEST_P(ListCaseTest, TheKeysDecideTheResult) {
    const ListCaseParam& c = GetParam();
    Terminal t;
    t.run_kestro(c.command(c.row.head), quick_escape());
    ASSERT_TRUE(t.wait_for_text(c.ready)) << t.dump();
    send(t, c.row.strokes);
    EXPECT_EQ(t.wait_exit(), c.row.status) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), c.row.result);
    EXPECT_EQ(t.mode_faults(), "");
}
