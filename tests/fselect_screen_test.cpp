// The file and directory selectors as a script uses them, on a tree of known names built for each
// test: the lists on the terminal, the path in the captured stream and the exit status.
#include "harness/harness.h"

#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "screen_helpers.h"

using harness::ExitStatus;
using harness::Key;
using harness::RunOptions;
using harness::Terminal;

namespace {

// Directories .hidden, alpha (holding inner/ and leaf.txt), alps, beta and many (30 files), files
// whose names hold blanks, quotes, a backslash and a newline, and a dangling link. The selector
// runs in the tree, so the paths and pictures do not depend on where the tree is.
class tree {
  public:
    // root_ stays empty when mkdtemp fails, and made() then reports false, so a test must check
    // made() before it uses the tree.
    tree() {
        char pattern[] = "/tmp/kestro-fselect-screen-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        root_ = pattern;
        // mkdir makes only the last part of a path, so alpha has to come before alpha/inner in
        // this list, and both before leaf.txt is created below.
        for (const char* dir : {".hidden", "alpha", "alpha/inner", "alps", "beta", "many"})
            mkdir((root_ + "/" + dir).c_str(), 0755);
        for (const char* file : {".dot", "apple", "back\\slash", "config.txt", "console.log",
                                 "new\nline", "quo'te", "two  blanks", "alpha/leaf.txt"})
            touch(root_ + "/" + file);
        // The numbers are padded to two digits so that sorting by name is also sorting by number:
        // f01, f02 up to f30. Without the zero, f10 would sort before f2 and the paging test could
        // not count on its rows.
        for (int i = 1; i <= 30; ++i)
            touch(root_ + "/many/f" + (i < 10 ? "0" : "") + std::to_string(i));
        // symlink does not need its target to exist, and the tree has no entry called nowhere, so
        // the link is made but leads to nothing. Should the call fail, clearing root_ makes made()
        // false.
        if (symlink("nowhere", (root_ + "/dangling").c_str()) != 0) root_.clear();
    }
    // The tests declare the tree before the Terminal, so the Terminal is destroyed first and the
    // directory it ran in is removed after it. Keep that order in new tests.
    ~tree() {
        if (root_.empty()) return;
        // The single quotes suffice because root_ is the fixed pattern with its six X characters
        // replaced by mkdtemp; no name from inside the tree becomes part of the command.
        const std::string command = "rm -rf '" + root_ + "'";
        if (system(command.c_str()) != 0) perror("rm");
    }
    // The object owns its directory. A copy would hold the same root_, and the first of the two to
    // be destroyed would remove the files under the other.
    tree(const tree&) = delete;
    tree& operator=(const tree&) = delete;

    // Starts from the shared quick_escape() options and changes only the working directory, which
    // is what makes relative paths such as "./" or "many/" resolve inside the tree.
    RunOptions options() const {
        RunOptions options = quick_escape();
        options.cwd = root_;
        return options;
    }
    bool made() const { return !root_.empty(); }
    // Makes a directory in the tree holding empty files with the given names.
    void add(const std::string& directory, const std::vector<std::string>& names) const {
        // An error from mkdir is not acted on, so naming a directory that already exists simply
        // adds files to it. The parent must exist already.
        mkdir((root_ + "/" + directory).c_str(), 0755);
        for (const std::string& name : names)
            touch(root_ + "/" + directory + "/" + name);
    }

  private:
    static void touch(const std::string& path) {
        // Without O_TRUNC or O_EXCL a file that is already there is opened and left as it was;
        // only a missing one is created, with no content.
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) close(fd);
    }
    std::string root_;
};

// Builds the argument list with the common options first and the widget last, followed by its
// path, height and width. For example "--fselect", "./" and {"--title", "Pick"} give --title Pick
// --fselect ./ 10 60. The fixed 10 is the number of list rows and 60 the width of the box, and the
// row and column constants below hold only for these two values.
std::vector<std::string> selector(const char* option, const char* path,
                                  std::vector<std::string> head = {}) {
    std::vector<std::string> args = std::move(head);
    for (const char* word : {option, path, "10", "60"})
        args.push_back(word);
    return args;
}

// The 20 x 60 box sits at row 1, column 9: the lists' rows are 4 to 13, the directory list's
// columns 12 to 37 and the file list's 40 to 65; the entry is on row 16 from column 12.
constexpr int FIRST_ROW = 4;
// Three columns in from the box's left edge at 9: the box border, a blank and the list's own
// border.
constexpr int DIRECTORY_COLUMN = 12;
// 28 columns after the directory list: its 26 columns of names, its right border and the file
// list's left border.
constexpr int FILE_COLUMN = 40;
// The lists end at row 13; their bottom border and the entry's top border take rows 14 and 15.
constexpr int ENTRY_ROW = 16;

// Looks at a single cell, so pass the first column of a name. The answer says nothing about where
// the focus is: both lists can show a selection at once.
bool selected(const Terminal& t, int row, int column) {
    return colours_are(t.cell(row, column), white, blue);
}

// The entry's 54 columns, without the blanks after the text.
bool entry_is(const Terminal& t, const std::string& text) {
    // The 54 columns run from 12 to 65, inside the entry's borders. One row is asked for, so the
    // text is the only element of the result.
    std::string shown = area(t, {ENTRY_ROW, DIRECTORY_COLUMN}, 1, 54)[0];
    // For an entry of blanks only, find_last_not_of gives npos, npos + 1 wraps to 0 and the whole
    // string is erased, so it compares equal to "". Blanks at the end of a path cannot be told
    // from the padding here; the tests check those bytes through the captured stream.
    shown.erase(shown.find_last_not_of(' ') + 1);
    return shown == text;
}

TEST(FselectScreenTest, ListsHiddenNamesSortedWithTheCurrentAndParentEntriesFirst) {
    tree files;
    ASSERT_TRUE(files.made());
    Terminal t;
    t.run_kestro(selector("--fselect", "./", {"--title", "Pick"}), files.options());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // The whole box is compared, so this picture also fixes the order of the names: the dot
    // entries first, then names in byte order. The newline in a file name appears as ^J and stays
    // on one row.
    const std::vector<std::string> box = {
        "         +--------------------------Pick----------------------------+",
        "         | Directories                 Files                        |",
        "         | +--------------------------++--------------------------+ |",
        "         | |.                         ||.dot                      | |",
        "         | |..                        ||apple                     | |",
        "         | |.hidden                   ||back\\slash                | |",
        "         | |alpha                     ||config.txt                | |",
        "         | |alps                      ||console.log               | |",
        "         | |beta                      ||new^Jline                 | |",
        "         | |many                      ||quo'te                    | |",
        "         | |                          ||two  blanks               | |",
        "         | |                          ||                          | |",
        "         | |                          ||                          | |",
        "         | +--------------------------++--------------------------+ |",
        "         | +------------------------------------------------------+ |",
        "         | |./                                                    | |",
        "         | +------------------------------------------------------+ |",
        "         +----------------------------------------------------------+",
        "         |               <  OK  >        <Cancel>                   |",
        "         +----------------------------------------------------------+",
    };
    EXPECT_EQ(t.rows(1, 20), box) << t.dump();
    // Each list's first name is selected, in item_selected_color.
    EXPECT_TRUE(selected(t, FIRST_ROW, DIRECTORY_COLUMN)) << t.dump();
    EXPECT_TRUE(selected(t, FIRST_ROW, FILE_COLUMN)) << t.dump();
    // Checks that the colour marks one name and is not simply the colour of the list.
    EXPECT_FALSE(selected(t, FIRST_ROW + 1, FILE_COLUMN)) << t.dump();
    // The focus starts in the entry, with the cursor after the two characters of "./", hence
    // column 12 + 2.
    EXPECT_EQ(t.cursor(), (harness::Pos{ENTRY_ROW, DIRECTORY_COLUMN + 2}));
    t.send_key(Key::Esc);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(255));
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(FselectScreenTest, TheDirectorySelectorHasOneListAcross) {
    tree files;
    ASSERT_TRUE(files.made());
    Terminal t;
    t.run_kestro(selector("--dselect", "./"), files.options());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // The one list takes the full 54 columns that the file selector divides between two lists and
    // the borders between them.
    const std::vector<std::string> top = {
        "         +----------------------------------------------------------+",
        "         | Directories                                              |",
        "         | +------------------------------------------------------+ |",
        "         | |.                                                     | |",
        "         | |..                                                    | |",
        "         | |.hidden                                               | |",
        "         | |alpha                                                 | |",
        "         | |alps                                                  | |",
        "         | |beta                                                  | |",
        "         | |many                                                  | |",
        "         | |                                                      | |",
    };
    EXPECT_EQ(t.rows(1, 11), top) << t.dump();
    EXPECT_FALSE(t.contains("Files")) << t.dump();
    // Back from the entry the focus goes to the directory list, not to a file list.
    send(t, {Key::BackTab, Key::Down, Key::Down, std::string(" ")});
    // Down twice goes from "." over ".." to .hidden, and Space then copies that name into the
    // entry. The directory taken from the list gets no slash after it.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return entry_is(s, "./.hidden"); })) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "./.hidden");
    EXPECT_EQ(t.mode_faults(), "");
}

// The directory list follows the typing; the file list only while the directory list's
// selection stays where it is.
TEST(FselectScreenTest, TypingMovesTheSelectionsWithoutReadingAgain) {
    tree files;
    ASSERT_TRUE(files.made());
    Terminal t;
    // The trace records each opendir, which is how the test can tell a moved selection from a
    // directory that was read again.
    const std::string trace = t.home() + "/trace";
    t.run_kestro(selector("--fselect", "./", {"--trace", trace}), files.options());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.type("b");
    // beta is the sixth directory, after ".", "..", .hidden, alpha and alps, so it is five rows
    // below the first.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return selected(s, FIRST_ROW + 5, DIRECTORY_COLUMN);
    })) << t.dump();
    EXPECT_TRUE(selected(t, FIRST_ROW, FILE_COLUMN)) << "the file list stays on .dot";
    t.type("a");
    // No directory starts with "ba", so the directory selection stays on beta and the file list
    // may move: back\slash is its third name, after .dot and apple.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return selected(s, FIRST_ROW + 2, FILE_COLUMN);
    })) << t.dump();
    EXPECT_TRUE(selected(t, FIRST_ROW + 5, DIRECTORY_COLUMN)) << "still on beta";
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // Moving the selections does not alter the entry; Enter returns just what was typed.
    EXPECT_EQ(t.stderr_bytes(), "./ba");
    EXPECT_EQ(t.mode_faults(), "");
    // Read only after wait_exit(), when the program has ended and its trace is complete.
    const std::string log = read_file(trace);
    EXPECT_NE(log.find("# fselect args:\n"), std::string::npos) << log;
    EXPECT_NE(log.find("opendir './'\n"), std::string::npos) << log;
    // The inner find gives the first opendir and the outer one searches from one byte past it, so
    // a result of npos means there was no second read after the two letters.
    EXPECT_EQ(log.find("opendir", log.find("opendir") + 1), std::string::npos) << log;
}

TEST(FselectScreenTest, CompletingTheSelectedDirectoryAddsASlashAndListsIt) {
    tree files;
    ASSERT_TRUE(files.made());
    Terminal t;
    // "alph" fits alpha but not alps, so there is a single directory to complete to.
    t.run_kestro(selector("--fselect", "./alph"), files.options());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.type(" ");
    // leaf.txt exists only inside alpha, so its appearance shows that the new directory has been
    // read and not just that the entry changed.
    ASSERT_TRUE(t.wait_for_text("leaf.txt")) << t.dump();
    EXPECT_TRUE(entry_is(t, "./alpha/")) << t.dump();
    const std::vector<std::string> lists = {
        "         | |.                         ||leaf.txt                  | |",
        "         | |..                        ||                          | |",
        "         | |inner                     ||                          | |",
        "         | |                          ||                          | |",
    };
    EXPECT_EQ(t.rows(FIRST_ROW, FIRST_ROW + 3), lists) << t.dump();
    // In alpha only leaf.txt starts with "l", so Space completes it. A file gets no slash, and the
    // path can be accepted at once.
    send(t, {std::string("l "), Key::Enter});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "./alpha/leaf.txt");
    EXPECT_EQ(t.mode_faults(), "");
}

// The entry grows with the path: the largest --max-input costs nothing up front, and typing and
// completing past the first buffer's size still work.
TEST(FselectScreenTest, TheLargestMaxInputShowsAndTakesALongPath) {
    tree files;
    ASSERT_TRUE(files.made());
    Terminal t;
    // 2147483647 is the largest value of a 32-bit signed int.
    t.run_kestro(selector("--fselect", "./alpha/", {"--max-input", "2147483647"}), files.options());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.stderr_bytes() << t.dump();
    // Names are listed, and so completed, only in directories whose path is shorter than 2,047
    // bytes; the path typed on after that may be longer.
    std::string long_part;
    // Each "./" names the same directory again, so the path grows without leaving alpha. With the
    // 8 bytes of "./alpha/" it reaches 2,008 bytes, still under the listing limit, and the "l"
    // typed after it can be completed.
    for (int k = 0; k < 1000; ++k)
        long_part += "./";
    // Takes the path well past the listing limit: 2,008 bytes, 8 for leaf.txt and 1,500 more make
    // 3,516. It is typed after the completion, which needs the shorter path.
    const std::string tail(1500, 'x');
    send(t, {long_part + "l", std::string(" "), tail, Key::Enter});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0)) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), "./alpha/" + long_part + "leaf.txt" + tail);
    EXPECT_EQ(t.mode_faults(), "");
}

// A control character in a name shows in its printable form, in the list and in the entry.
TEST(FselectScreenTest, ANewlineInANameShowsAsItsPrintableForm) {
    tree files;
    ASSERT_TRUE(files.made());
    Terminal t;
    t.run_kestro(selector("--fselect", "./ne"), files.options());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // The path given on the command line already moves the selection, before any key: new^Jline is
    // the sixth file.
    EXPECT_TRUE(selected(t, FIRST_ROW + 5, FILE_COLUMN)) << t.dump();
    t.type(" ");
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return entry_is(s, "./new^Jline"); }))
        << t.dump();
    // The entry's bottom border must be intact. A raw newline sent to the terminal would have
    // moved the output onto this row.
    EXPECT_EQ(t.row(ENTRY_ROW + 1),
              "         | +------------------------------------------------------+ |");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // The printable form is for the screen only; the result carries the real newline byte.
    EXPECT_EQ(t.stderr_bytes(), "./new\nline");
    EXPECT_EQ(t.mode_faults(), "");
}

// In a UTF-8 locale names are listed and completed by characters: two names whose first
// characters share their first byte have no common start to complete to.
TEST(FselectScreenTest, InAUtf8LocaleNamesAreCompletedByCharacters) {
    tree files;
    ASSERT_TRUE(files.made());
    files.add("utf", {"caf\xc3\xa9.txt"});
    // The literals are split because a hex escape takes in all the hex digits that follow: "\xa91"
    // would be read as one escape. The two names start with the bytes c3 a9 and c3 a8, so they
    // agree in one byte and differ in their first character.
    files.add("two", {"\xc3\xa9"
                      "1",
                      "\xc3\xa8"
                      "2"});
    RunOptions options = files.options();
    options.env.emplace_back("LC_ALL", "C.UTF-8");
    {
        Terminal t;
        t.run_kestro(selector("--fselect", "utf/c"), options);
        ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
        EXPECT_NE(t.text_row(FIRST_ROW).find("caf\xc3\xa9.txt"), std::string::npos) << t.dump();
        t.type(" ");
        ASSERT_TRUE(t.wait_for([](const Terminal& s) {
            // The blank after .txt makes sure that the entry ends there.
            return s.text_row(ENTRY_ROW).find("utf/caf\xc3\xa9.txt ") != std::string::npos;
        })) << t.dump();
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
        EXPECT_EQ(t.stderr_bytes(), "utf/caf\xc3\xa9.txt");
    }
    {
        Terminal t;
        t.run_kestro(selector("--fselect", "two/"), options);
        ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
        // The names share a byte but not a character, so Space only beeps.
        send(t, {std::string(" "), Key::Enter});
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
        // Completing by bytes would have added a lone c3 to the path, which is not a whole
        // character.
        EXPECT_EQ(t.stderr_bytes(), "two/");
        EXPECT_EQ(t.mode_faults(), "");
    }
}

TEST(FselectScreenTest, AnEmptyPathListsTheCurrentDirectory) {
    tree files;
    ASSERT_TRUE(files.made());
    Terminal t;
    t.run_kestro(selector("--fselect", ""), files.options());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    ASSERT_TRUE(t.wait_for_text("many")) << t.dump();
    // "." and ".." are listed as for "./", although the entry holds nothing.
    EXPECT_EQ(t.row(FIRST_ROW),
              "         | |.                         ||.dot                      | |");
    EXPECT_EQ(t.row(FIRST_ROW + 1),
              "         | |..                        ||apple                     | |");
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    // The path is returned as it was, empty and not turned into "./". The captured text is then
    // the same as after a cancel, and only the exit status, 0 here, tells them apart.
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

// A path without a "/" lists nothing until one is typed; a "/" after a regular file, or after a
// link that leads nowhere, names a directory that cannot be opened, and the lists stay empty.
TEST(FselectScreenTest, APathWithoutASlashOrThroughAFileShowsEmptyLists) {
    const char* const paths[] = {"apple", "apple/", "dangling/"};
    for (const char* path : paths) {
        // Adds the path to the message of a failed check, since the three passes share the same
        // lines.
        SCOPED_TRACE(path);
        tree files;
        ASSERT_TRUE(files.made());
        Terminal t;
        t.run_kestro(selector("--fselect", path), files.options());
        ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
        // Not even "." and ".." are shown when no directory could be listed.
        EXPECT_EQ(t.row(FIRST_ROW),
                  "         | |                          ||                          | |");
        EXPECT_TRUE(entry_is(t, path)) << t.dump();
        t.send_key(Key::Enter);
        EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
        EXPECT_EQ(t.stderr_bytes(), path);
        EXPECT_EQ(t.mode_faults(), "");
    }
}

TEST(FselectScreenTest, ClicksPickNamesFromBothListsAndReturnToTheEntry) {
    tree files;
    ASSERT_TRUE(files.made());
    Terminal t;
    t.run_kestro(selector("--fselect", "./"), files.options());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    // .hidden in the directory list, then Space takes it into the entry.
    ASSERT_TRUE(t.click(FIRST_ROW + 2, DIRECTORY_COLUMN + 3));
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return selected(s, FIRST_ROW + 2, DIRECTORY_COLUMN);
    })) << t.dump();
    t.type(" ");
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return entry_is(s, "./.hidden"); })) << t.dump();
    // quo'te in the file list replaces it.
    ASSERT_TRUE(t.click(FIRST_ROW + 6, FILE_COLUMN + 1));
    // quo'te is the seventh file, six rows below .dot.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return selected(s, FIRST_ROW + 6, FILE_COLUMN);
    })) << t.dump();
    t.type(" ");
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return entry_is(s, "./quo'te"); })) << t.dump();
    // A click on a row without a name changes nothing.
    ASSERT_TRUE(t.click(FIRST_ROW + 9, FILE_COLUMN + 1));
    // Back in the entry, a letter is typed into it.
    ASSERT_TRUE(t.click(ENTRY_ROW, DIRECTORY_COLUMN + 30));
    t.type("s");
    // The click was far to the right of the text, yet the letter lands directly behind it. That
    // the entry still began with ./quo'te also shows that the click on the row without a name took
    // nothing.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return entry_is(s, "./quo'tes"); })) << t.dump();
    // Row 19 holds the buttons and < OK > starts at column 25, so column 27 is inside it.
    ASSERT_TRUE(t.click(19, 27)); // OK
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "./quo'tes");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(FselectScreenTest, ALongListPagesByKeyAndByItsBorders) {
    tree files;
    ASSERT_TRUE(files.made());
    Terminal t;
    t.run_kestro(selector("--fselect", "many/"), files.options());
    ASSERT_TRUE(t.wait_for_text("f10")) << t.dump();
    // The ten rows hold f01 to f10, so the eleventh name must be out of sight.
    EXPECT_FALSE(t.contains("f11")) << t.dump();
    // The border tells that more names follow below and how far the view has come: 10 of 30 names
    // is 33%.
    EXPECT_EQ(t.row(FIRST_ROW + 10),
              "         | +--------------------------++------v(+)---------33%----+ |");
    // Back to the file list: a page down moves the selection ten names on, to the last row.
    send(t, {Key::BackTab, Key::PageDown});
    ASSERT_TRUE(t.wait_for_text("f11")) << t.dump();
    // The selection went from f01 to f11 and the view scrolled only as far as needed to show it,
    // by one row, so it now runs from f02 to f11.
    EXPECT_EQ(t.row(FIRST_ROW),
              "         | |.                         ||f02                       | |");
    EXPECT_TRUE(selected(t, FIRST_ROW + 9, FILE_COLUMN)) << t.dump();
    // The bottom border pages down, the top border up.
    ASSERT_TRUE(t.click(FIRST_ROW + 10, FILE_COLUMN + 20));
    // Another ten names on, the selection is f21 and the view f12 to f21.
    ASSERT_TRUE(t.wait_for_text("f21")) << t.dump();
    ASSERT_TRUE(t.click(FIRST_ROW - 1, FILE_COLUMN + 20));
    // Ten names back is f11, just above that view, so the list scrolls by one row and f11 becomes
    // the first name rather than the last.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return s.row(FIRST_ROW).find("f11") != std::string::npos;
    })) << t.dump();
    EXPECT_TRUE(selected(t, FIRST_ROW, FILE_COLUMN)) << t.dump();
    t.type(" ");
    ASSERT_TRUE(t.wait_for([](const Terminal& s) { return entry_is(s, "many/f11"); })) << t.dump();
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "many/f11");
    EXPECT_EQ(t.mode_faults(), "");
}

// After a resize the box is laid out again, the directory read again, and the entry and the
// focus are kept.
TEST(FselectScreenTest, AResizeLaysTheBoxOutAgainAndKeepsTheEntry) {
    tree files;
    ASSERT_TRUE(files.made());
    Terminal t;
    t.run_kestro(selector("--fselect", "./be"), files.options());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    t.resize(30, 100);
    // Centred again: row (30 - 1 - 20) / 2, column (100 - 2 - 60) / 2.
    ASSERT_TRUE(t.wait_for([](const Terminal& s) {
        return s.row(4).starts_with("                   +---");
    })) << t.dump();
    // The list rows start at 7, three below the box's top. The directory list now has beta, the
    // name that "./be" selects, on its first row instead of its sixth.
    EXPECT_EQ(t.row(7),
              "                   | |beta                      ||.dot                      | |");
    // The box moved ten columns to the right, from 9 to 19, and the list with it.
    EXPECT_TRUE(selected(t, 7, DIRECTORY_COLUMN + 10)) << t.dump();
    // entry_is() reads fixed cells of the box's first position, so the moved entry is looked for
    // by its text, with its left border and a blank after it.
    EXPECT_TRUE(t.contains("|./be ")) << t.dump();
    // No key moves the focus first: that the letters reach the entry shows it kept the focus
    // through the resize.
    send(t, {std::string("ta/"), Key::Enter});
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(0));
    EXPECT_EQ(t.stderr_bytes(), "./beta/");
    EXPECT_EQ(t.mode_faults(), "");
}

TEST(FselectScreenTest, ADefaultButtonStillShowsThePath) {
    tree files;
    ASSERT_TRUE(files.made());
    Terminal t;
    t.run_kestro(selector("--fselect", "./al", {"--default-button", "cancel"}), files.options());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    EXPECT_TRUE(entry_is(t, "./al")) << t.dump();
    // Enter acts on the Cancel button at once, without a Tab to reach it, so the status is 1 and
    // no path is written.
    t.send_key(Key::Enter);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited(1));
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.mode_faults(), "");
}

// One run of a selector: the arguments, the keys and what must come out. The name becomes part of
// the test's name, so names must still differ once their blanks and punctuation are replaced.
struct KeysCase {
    const char* name;
    const char* option;
    // Relative to the tree, which is the working directory of the run.
    const char* path;
    std::vector<std::string> head; // options before the widget
    std::vector<Input> strokes;
    ExitStatus status;
    // The exact bytes expected in the captured stream, "" when the selector is left without a
    // path.
    const char* result;
};

// clang-format off
const KeysCase key_cases[] = {
    {"enter returns the path as given", "--fselect", "./", {}, {Key::Enter}, ExitStatus::exited(0), "./"},
    {"typed text is the result", "--fselect", "./", {}, {std::string("zz"), Key::Enter}, ExitStatus::exited(0), "./zz"},
    {"editing keys work in the entry", "--fselect", "./abc", {}, {Key::Left, Key::Backspace, Key::End, std::string("d"), Key::Enter}, ExitStatus::exited(0), "./acd"},
    {"space completes the one file", "--fselect", "./ap", {}, {std::string(" "), Key::Enter}, ExitStatus::exited(0), "./apple"},
    {"space completes two files to their shared start", "--fselect", "./c", {}, {std::string(" "), Key::Enter}, ExitStatus::exited(0), "./con"},
    {"a name with a newline is returned exactly", "--fselect", "./n", {}, {std::string(" "), Key::Enter}, ExitStatus::exited(0), "./new\nline"},
    {"a name with a quote", "--fselect", "./q", {}, {std::string(" "), Key::Enter}, ExitStatus::exited(0), "./quo'te"},
    {"a name with a backslash", "--fselect", "./ba", {}, {std::string(" "), Key::Enter}, ExitStatus::exited(0), "./back\\slash"},
    {"a name with two blanks", "--fselect", "./t", {}, {std::string(" "), Key::Enter}, ExitStatus::exited(0), "./two  blanks"},
    {"no candidate beeps and keeps the text", "--fselect", "./x", {}, {std::string(" "), Key::Enter}, ExitStatus::exited(0), "./x"},
    {"enter on the directory list returns the entry", "--fselect", "./", {}, {Key::BackTab, Key::BackTab, Key::Down, Key::Enter}, ExitStatus::exited(0), "./"},
    {"space on the directory list takes its name", "--fselect", "./", {}, {Key::BackTab, Key::BackTab, Key::Down, Key::Down, std::string(" "), Key::Enter}, ExitStatus::exited(0), "./.hidden"},
    {"space on the file list takes its name", "--fselect", "./", {}, {Key::BackTab, Key::Down, std::string(" "), Key::Enter}, ExitStatus::exited(0), "./apple"},
    {"a letter on a list goes to the entry", "--fselect", "./", {}, {Key::BackTab, std::string("z"), Key::Enter}, ExitStatus::exited(0), "./z"},
    {"the focus goes round the buttons to the lists", "--fselect", "./", {}, {Key::Tab, Key::Tab, Key::Tab, Key::Down, std::string(" "), Key::Enter}, ExitStatus::exited(0), "./.."},
    {"cancel", "--fselect", "./", {}, {Key::Tab, Key::Tab, Key::Enter}, ExitStatus::exited(1), ""},
    {"a button's hot key", "--fselect", "./", {}, {Key::Tab, std::string("C")}, ExitStatus::exited(1), ""},
    {"escape", "--fselect", "./", {}, {Key::Esc}, ExitStatus::exited(255), ""},
    {"the directory selector offers no files", "--dselect", "./c", {}, {std::string(" "), Key::Enter}, ExitStatus::exited(0), "./c"},
    {"the directory selector completes a directory", "--dselect", "./be", {}, {std::string(" "), Key::Enter}, ExitStatus::exited(0), "./beta/"},
    {"a completion past --max-input is refused", "--fselect", "./ap", {"--max-input", "5"}, {std::string(" "), Key::Enter}, ExitStatus::exited(0), "./ap"},
    {"the last key follows the path", "--fselect", "./", {"--last-key"}, {Key::Enter}, ExitStatus::exited(0), "./ 10 "},
};
// clang-format on

class FselectKeysTest : public testing::TestWithParam<KeysCase> {};

// Runs each row of key_cases on a fresh tree. The rows rely on the focus order entry, OK, Cancel,
// directory list, file list and round again, so one BackTab from the entry reaches the files and
// three Tabs the directories. They also rely on the tree's names: "./c" fits config.txt and
// console.log, which share "con", and with --max-input 5 the seven bytes of "./apple" do not fit,
// so "./ap" stays.
TEST_P(FselectKeysTest, StatusAndResult) {
    const KeysCase& c = GetParam();
    tree files;
    ASSERT_TRUE(files.made());
    Terminal t;
    t.run_kestro(selector(c.option, c.path, c.head), files.options());
    ASSERT_TRUE(t.wait_for_text("<Cancel>")) << t.dump();
    send(t, c.strokes);
    EXPECT_EQ(t.wait_exit(), c.status) << t.dump();
    EXPECT_EQ(t.stderr_bytes(), c.result);
    EXPECT_EQ(t.mode_faults(), "");
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so "a button's
// hot key" becomes a_button_s_hot_key.
INSTANTIATE_TEST_SUITE_P(Selector, FselectKeysTest, testing::ValuesIn(key_cases),
                         [](const testing::TestParamInfo<KeysCase>& info) {
                             std::string name;
                             // Going through a std::string leaves out the terminating NUL that a
                             // loop over a character array would include. The cast to unsigned
                             // char is needed because isalnum is undefined for negative values
                             // other than EOF.
                             for (char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

} // namespace
