/*
 * Checks the selection, path and listing logic behind the file selector by calling its free
 * functions directly on fselect_list values, with no window involved. The table-driven tests pass
 * small case structs to parameterised fixtures, and list_of and names_in convert between string
 * vectors and lists. The matching, completion and storage tests build their lists in memory, while
 * FselectDirectoryTest makes a real tree under /tmp before each of its tests and deletes it
 * afterwards. Expected selections are plain indexes, so adding or reordering names in a shared
 * list shifts the numbers in the tables that use it.
 */
#include "widgets/widgets.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cli/kestro.h"

namespace {

// GoogleTest accepts only letters, digits and underscores in parameter names and requires them to
// be unique within a suite. Two case names that differ only in punctuation would therefore
// collide: "a b" and "a-b" both become "a_b".
std::string test_name(const char* text) {
    std::string name;
    for (char ch : std::string(text))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// Keeps the given order without sorting. Names pass through c_str(), so one with an embedded NUL
// would be cut there.
fselect_list list_of(const std::vector<std::string>& names) {
    fselect_list list;
    for (const std::string& name : names)
        add_to_list(&list, name.c_str());
    return list;
}

std::vector<std::string> names_in(const fselect_list& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.count; ++i)
        names.emplace_back(list.name(i));
    return names;
}

// --- the closest name ---

struct MatchCase {
    const char* name;
    const char* typed;
    int current; // the selection the match leaves
};

// A sorted list as a directory gives it.
const std::vector<std::string> match_names = {".", "..", "alpha", "alps", "beta", "gamma"};

// The longest shared start decides first: "alpz" shares three characters with alps but two with
// alpha, giving 3. Without a shared start the first characters are compared by distance: c is one
// away from beta, two from alpha and four from gamma, giving 4.
const MatchCase match_cases[] = {
    {"an empty text selects the first name", "", 0},
    {"the first of names sharing the typed start", "al", 2},
    {"the longest common start wins", "alpz", 3},
    {"a whole name", "alpha", 2},
    {"a text longer than every name", "alphabet", 2},
    {"no common start: the nearest first character", "c", 4},
    {"past the last name", "zz", 5},
    {"a dot selects the current directory entry", ".", 0},
    {"two dots select the parent entry", "..", 1},
};

class FselectMatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(FselectMatchTest, SelectsTheClosestName) {
    fselect_list list = list_of(match_names);
    // Starts away from 0, so the cases that expect the first name show that the selection really
    // moved.
    list.current = 1;
    // Ten rows hold all six names, so scrolling plays no part here.
    fselect_match(&list, GetParam().typed, 10);
    EXPECT_EQ(list.current, GetParam().current);
}

INSTANTIATE_TEST_SUITE_P(Names, FselectMatchTest, testing::ValuesIn(match_cases),
                         [](const testing::TestParamInfo<MatchCase>& info) {
                             return test_name(info.param.name);
                         });

TEST(FselectMatchTest, ReportsAMoveAndScrollsTheNameIntoView) {
    fselect_list list = list_of(match_names);
    // Three rows show names 0 .. 2; gamma lies below them.
    EXPECT_TRUE(fselect_match(&list, "gam", 3));
    // Index 5 has to be the last of three visible rows, so the top becomes 5 - 3 + 1 = 3.
    EXPECT_EQ(list.current, 5);
    EXPECT_EQ(list.top, 3);
    // The longer text still matches index 5, and the result reports a change of selection, not a
    // successful match.
    EXPECT_FALSE(fselect_match(&list, "gamma", 3));
    EXPECT_TRUE(fselect_match(&list, "", 3));
    EXPECT_EQ(list.current, 0);
    EXPECT_EQ(list.top, 0);
}

TEST(FselectMatchTest, AnEmptyListIsLeftAlone) {
    fselect_list list;
    EXPECT_FALSE(fselect_match(&list, "a", 3));
    EXPECT_EQ(list.current, 0);
    EXPECT_EQ(list.count, 0);
}

// Bytes above 127 count as large, as the sorting has them.
TEST(FselectMatchTest, BytesAboveAsciiCompareUnsigned) {
    fselect_list list = list_of({"a", "\xc3\xa9t\xc3\xa9", "z"});
    fselect_match(&list, "\xc3\xa9", 3);
    EXPECT_EQ(list.current, 1);
    // No name starts with 0xff, so the nearest first byte decides: 0xc3 is 60 away (255 - 195), z
    // is 133 away and a is 158.
    fselect_match(&list, "\xff", 3);
    EXPECT_EQ(list.current, 1);
}

// --- when the directory must be read again ---

struct ChangeCase {
    const char* name;
    const char* entry;
    // The entry text as it stood earlier, against which the directory part is compared.
    const char* remembered;
    // True while no directory list has been read.
    bool no_directories;
    // The expected answer: whether the directory has to be read.
    bool read;
};

// What counts is the part up to the last slash: "/tmp/ab" and "/tmp/a" both give "/tmp/", while
// "/tmp" gives "/" and so differs from "/tmp/". With nothing read yet, an empty entry or one with
// a slash asks for a read, but a bare "apple" does not.
const ChangeCase change_cases[] = {
    {"typing after the last slash", "/tmp/ab", "/tmp/a", false, false},
    {"deleting after the last slash", "/tmp/", "/tmp/a", false, false},
    {"typing a slash", "/tmp/a/", "/tmp/a", false, true},
    {"deleting a slash", "/tmp", "/tmp/", false, true},
    {"a change before the last slash", "/usr/a", "/tmp/a", false, true},
    {"clearing the whole path", "", "/tmp/", false, true},
    {"nothing read yet, an empty entry", "", "", true, true},
    {"an empty entry already listed", "", "", false, false},
    {"nothing read yet, no slash", "apple", "", true, false},
    {"nothing read yet, a slash", "tree/", "", true, true},
};

class FselectChangeTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(FselectChangeTest, ReadsOnlyWhenTheDirectoryPartChanged) {
    const ChangeCase& c = GetParam();
    EXPECT_EQ(fselect_directory_changed(c.entry, c.remembered, c.no_directories), c.read);
}

INSTANTIATE_TEST_SUITE_P(Edits, FselectChangeTest, testing::ValuesIn(change_cases),
                         [](const testing::TestParamInfo<ChangeCase>& info) {
                             return test_name(info.param.name);
                         });

// The directory part keeps its slash, so a name can be appended directly, and text without a slash
// belongs to "./".
TEST(FselectPathTest, SplitsAtTheLastSlash) {
    EXPECT_STREQ(fselect_last_part("/tmp/abc"), "abc");
    EXPECT_STREQ(fselect_last_part("/tmp/"), "");
    EXPECT_STREQ(fselect_last_part("abc"), "abc");
    EXPECT_EQ(fselect_directory("/tmp/abc"), "/tmp/");
    EXPECT_EQ(fselect_directory("/"), "/");
    EXPECT_EQ(fselect_directory("abc"), "./");
    EXPECT_EQ(fselect_directory(""), "./");
}

// --- completion ---

struct CompletionCase {
    const char* name;
    const char* typed;
    const char* selected_directory; // the directory list's selection
    bool completed;
    // Compared only when completed is true.
    const char* replacement;
};

const std::vector<std::string> completion_directories = {".", "..", ".git", "src", "srv"};
const std::vector<std::string> completion_files = {"README", "config.txt", "console.log",
                                                   "setup.sh"};

// The result is the longest start shared by the matching names of both lists: "s" matches src, srv
// and setup.sh, which share nothing more, yet it still counts as completed. The slash is added
// only when the completed name is also the selected directory.
const CompletionCase completion_cases[] = {
    {"nothing typed: nothing shared", "", ".", false, ""},
    {"no name begins with it", "x", ".", false, ""},
    {"one file", "R", ".", true, "README"},
    {"directories and files sharing a letter", "s", ".", true, "s"},
    {"two directories share two letters", "sr", ".", true, "sr"},
    {"two files share three letters", "c", ".", true, "con"},
    {"the selected directory gets its slash", "src", "src", true, "src/"},
    {"a directory not selected does not", "src", "srv", true, "src"},
    {"the current and parent entries are never offered", ".", ".", true, ".git"},
};

class FselectCompletionTest : public testing::TestWithParam<CompletionCase> {};

TEST_P(FselectCompletionTest, CompletesTheTypedStart) {
    const CompletionCase& c = GetParam();
    fselect_list directories = list_of(completion_directories);
    const fselect_list files = list_of(completion_files);
    // Selects by name, so the table doesn't depend on indexes. A name absent from the list would
    // leave the selection unchanged.
    for (int i = 0; i < directories.count; ++i)
        if (std::string(directories.name(i)) == c.selected_directory) directories.current = i;
    std::string replacement;
    EXPECT_EQ(fselect_completion(directories, files, c.typed, &replacement), c.completed);
    if (c.completed) {
        EXPECT_EQ(replacement, c.replacement);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, FselectCompletionTest, testing::ValuesIn(completion_cases),
                         [](const testing::TestParamInfo<CompletionCase>& info) {
                             return test_name(info.param.name);
                         });

// --- the lists themselves ---

TEST(FselectListTest, KeepsEveryNameExactly) {
    const std::vector<std::string> names = {"two  blanks", "quote'\"", "back\\slash", "new\nline",
                                            "tab\tstop"};
    fselect_list list = list_of(names);
    EXPECT_EQ(list.count, 5);
    EXPECT_EQ(names_in(list), names);
    fselect_clear(&list);
    EXPECT_EQ(list.count, 0);
    EXPECT_TRUE(list.names.empty());
}

// A large directory costs its names and one offset each.
TEST(FselectListTest, GrowsByTheNamesAndOneOffsetEach) {
    fselect_list list;
    for (int i = 0; i < 100000; ++i)
        add_to_list(&list, ("name" + std::to_string(i)).c_str());
    EXPECT_EQ(list.count, 100000);
    EXPECT_EQ(list.name(99999), std::string("name99999"));
    // Each name takes its length plus one terminating byte, so "name99999" adds 10.
    std::size_t bytes = 0;
    for (int i = 0; i < list.count; ++i)
        bytes += std::string(list.name(i)).size() + 1;
    EXPECT_EQ(list.names.size(), bytes);
    EXPECT_EQ(list.starts.size(), 100000u);
}

// A tree of known names in a fresh temporary folder, removed afterwards.
class FselectDirectoryTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array.
        char pattern[] = "/tmp/kestro-fselect-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        root_ += "/";
        for (const char* dir : {"beta", "alpha", ".hidden", "sp ace"})
            ASSERT_EQ(mkdir((root_ + dir).c_str(), 0755), 0);
        for (const char* file : {"zed", "apple", ".dot", "new\nline", "back\\slash"})
            touch(root_ + file);
        // A relative link target is resolved from the link's own folder, so this leads to the
        // alpha directory made above. Nothing named "missing" is created, which leaves the next
        // link dangling.
        ASSERT_EQ(symlink("alpha", (root_ + "to-alpha").c_str()), 0);
        ASSERT_EQ(symlink("missing", (root_ + "dangling").c_str()), 0);
    }
    // Runs even if an assertion stopped SetUp halfway, so a partly built tree is removed as well.
    // rm deletes the links themselves without following them.
    void TearDown() override {
        const std::string command = "rm -rf '" + root_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
    // A failed ASSERT leaves only this function, and the caller carries on with the next file.
    static void touch(const std::string& path) {
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }

    // Ends in a slash once SetUp has made the folder, so names are appended directly.
    std::string root_;
};

TEST_F(FselectDirectoryTest, ListsDirectoriesAndFilesSortedWithHiddenNames) {
    fselect_list directories;
    fselect_list files;
    // The text after the last slash is not a filter: "ap" is dropped and zed is still listed.
    fselect_read_directory((root_ + "ap").c_str(), &directories, &files);
    // A link is listed as what it leads to; a dangling one is left out.
    EXPECT_EQ(names_in(directories), (std::vector<std::string>{".", "..", ".hidden", "alpha",
                                                               "beta", "sp ace", "to-alpha"}));
    EXPECT_EQ(names_in(files),
              (std::vector<std::string>{".dot", "apple", "back\\slash", "new\nline", "zed"}));
}

TEST_F(FselectDirectoryTest, TheDirectorySelectorListsNoFiles) {
    fselect_list directories;
    // A null file list is accepted and means only directories are wanted.
    fselect_read_directory(root_.c_str(), &directories, nullptr);
    EXPECT_EQ(directories.count, 7);
}

TEST_F(FselectDirectoryTest, ADirectoryThatCannotBeOpenedLeavesBothListsEmpty) {
    // These fail in different ways: apple is a regular file, dangling leads nowhere, and the
    // folder missing does not exist.
    for (const char* path : {"apple/", "dangling/", "missing/x"}) {
        SCOPED_TRACE(path);
        // Starting with an old name shows that a failed read clears earlier contents.
        fselect_list directories = list_of({"old"});
        fselect_list files = list_of({"old"});
        fselect_read_directory((root_ + path).c_str(), &directories, &files);
        EXPECT_EQ(directories.count, 0);
        EXPECT_EQ(files.count, 0);
    }
}

// Reached through a long run of "./", the directory leaves room for short names only.
TEST_F(FselectDirectoryTest, NamesThatWouldMakeTooLongAPathAreLeftOut) {
    std::string directory = root_;
    // Each "./" adds two characters, so the length must be even to land exactly on 2042; an odd
    // start would end at 2043. The extra slash leaves the path leading to the same directory.
    if (directory.size() % 2 != 0) directory += "/";
    while (directory.size() < 2042)
        directory += "./";
    // A name of three characters fits exactly; longer names do not.
    ASSERT_EQ(directory.size() + 3 + 2, 2047u);
    fselect_list directories;
    fselect_list files;
    fselect_read_directory(directory.c_str(), &directories, &files);
    // The four-character names already go one over: 2042 + 4 + 2 = 2048. That drops beta and .dot
    // along with everything longer, and zed is the only file left.
    EXPECT_EQ(names_in(directories), (std::vector<std::string>{".", ".."}));
    EXPECT_EQ(names_in(files), (std::vector<std::string>{"zed"}));
}

} // namespace
