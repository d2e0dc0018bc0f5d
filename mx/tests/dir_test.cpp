// Directory wrappers: streams, listing, and removal of whole trees.
#include "mx/mx.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using mxtest::exists;
using mxtest::TempDir;
using mxtest::writeFile;

namespace {

// Builds a small tree: files, a nested directory and a link that leads out of the tree.
void makeTree(const std::string& top, const std::string& outside)
{
    ASSERT_EQ(mkdir(top.c_str(), 0755), 0) << top;
    writeFile(top + "/a", "a");
    ASSERT_EQ(mkdir((top + "/sub").c_str(), 0700), 0);
    // Mode 0 on the deeper directory and on its file means the tree to be removed holds entries
    // with no permission bits at all.
    ASSERT_EQ(mkdir((top + "/sub/deeper").c_str(), 0), 0);  // no permissions at all
    writeFile(top + "/sub/deeper/b", "b", 0);
    // The link leads to a directory beside the tree; callers check afterwards that what it points
    // to is intact.
    ASSERT_EQ(symlink(outside.c_str(), (top + "/sub/link").c_str()), 0);
}

// Paths whose characters a shell would act on. Each must name one directory and nothing
// else: no marker file appears and the neighbours of the directory survive.
struct HostilePath {
    const char* name;
};

// Lets gtest print the parameter in quotes, so spaces, a leading dash and newlines are visible in
// failure output.
void PrintTo(const HostilePath& p, std::ostream* os) { *os << '"' << p.name << '"'; }

class RemoveHostilePath : public testing::TestWithParam<HostilePath> {};

TEST_P(RemoveHostilePath, RemovesOnlyTheNamedDirectoryAndRunsNothing)
{
    TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    // Working inside the folder makes names such as "*" and "-rf x" relative to it. A shell
    // command hidden in a name would therefore create "marker" exactly where the test looks.
    mxtest::ScopedCwd inside(tmp.path());
    ASSERT_TRUE(inside.ok());
    const std::string name = GetParam().name;
    // mkdir takes each name as it is, since only '/' and NUL are barred from file names.
    ASSERT_EQ(mkdir(name.c_str(), 0755), 0) << name;
    writeFile(name + "/content", "x");
    // The neighbours are the words a shell would split the names into. If the name were split or
    // "*" expanded, these files would be removed along with the directory.
    for (const char* neighbour : {"victim", "keep", "x"})
        writeFile(neighbour, "stay");

    EXPECT_EQ(mxDirRemoveRecursively(name.c_str()), 0);

    EXPECT_FALSE(exists(name));
    EXPECT_FALSE(exists("marker")) << "a command hidden in the path ran";
    for (const char* neighbour : {"victim", "keep", "x"})
        EXPECT_TRUE(exists(neighbour)) << neighbour;
}

// Each name carries one shell feature: a command separator, $() or backtick substitution, &&, word
// splitting, a glob, an option-like word, or an embedded newline.
INSTANTIATE_TEST_SUITE_P(Shell, RemoveHostilePath,
                         testing::Values(HostilePath{"victim; touch marker"},
                                         HostilePath{"$(touch marker)"},
                                         HostilePath{"`touch marker`"},
                                         HostilePath{"x && touch marker"},
                                         HostilePath{"victim keep"}, HostilePath{"*"},
                                         HostilePath{"-rf x"}, HostilePath{"x\ntouch marker"}));

TEST(DirRemoveRecursively, RemovesATreeWithoutFollowingLinksOutOfIt)
{
    TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    const std::string outside = tmp / "outside";
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    writeFile(outside + "/precious", "keep me");
    makeTree(tmp / "tree", outside);

    // Succeeds even though sub/link points to a directory outside the tree; the unchanged
    // "precious" file shows the link was removed, not followed.
    EXPECT_EQ(mxDirRemoveRecursively((tmp / "tree").c_str()), 0);

    EXPECT_FALSE(exists(tmp / "tree"));
    EXPECT_EQ(mxtest::readFile(outside + "/precious"), "keep me");

    // Named with trailing slashes, a link to a directory is still only the link.
    ASSERT_EQ(symlink(outside.c_str(), (tmp / "dirlink").c_str()), 0);
    // With trailing slashes, ordinary path lookup would go through the link to the directory.
    // Success with "precious" intact shows the link itself was the thing removed.
    EXPECT_EQ(mxDirRemoveRecursively((tmp / "dirlink//").c_str()), 0);
    EXPECT_FALSE(exists(tmp / "dirlink"));
    EXPECT_EQ(mxtest::readFile(outside + "/precious"), "keep me");
}

TEST(DirRemoveRecursively, ResultRule)
{
    TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    writeFile(tmp / "file", "f");
    ASSERT_EQ(symlink((tmp / "file").c_str(), (tmp / "link").c_str()), 0);

    // Only null is an argument error. A missing path, a path below a missing directory and the
    // empty string all count as nothing to remove and return 0.
    EXPECT_EQ(mxDirRemoveRecursively(nullptr), -1);
    EXPECT_EQ(mxDirRemoveRecursively((tmp / "missing").c_str()), 0);
    EXPECT_EQ(mxDirRemoveRecursively((tmp / "missing/below").c_str()), 0);
    EXPECT_EQ(mxDirRemoveRecursively(""), 0);

    // A link goes, what it points to stays; a plain file goes.
    EXPECT_EQ(mxDirRemoveRecursively((tmp / "link").c_str()), 0);
    EXPECT_FALSE(exists(tmp / "link"));
    EXPECT_TRUE(exists(tmp / "file"));
    EXPECT_EQ(mxDirRemoveRecursively((tmp / "file").c_str()), 0);
    EXPECT_FALSE(exists(tmp / "file"));
}

TEST(DirRemoveRecursively, RefusesDotAndDotDot)
{
    TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    ASSERT_EQ(mkdir((tmp / "d").c_str(), 0755), 0);
    writeFile(tmp / "d/f", "f");

    // Each path ends in "." or "..", including "d/../d/." which names d itself and "d/.." which
    // names the folder. All four are refused.
    for (const std::string& path : {tmp / "d/.", tmp / "d/./", tmp / "d/../d/.", tmp / "d/.."}) {
        errno = 0;
        EXPECT_EQ(mxDirRemoveRecursively(path.c_str()), -1) << path;
    }
    // The file survives, so none of the refused calls removed anything first.
    EXPECT_TRUE(exists(tmp / "d/f"));
}

TEST(DirWrappers, NamesLongerThan255CharactersFailWithoutHarm)
{
    TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    // The first path has one 256-character component, one over the 255 limit. The second has only
    // short components but is over 5000 characters long, beyond Linux's 4096-byte PATH_MAX.
    const std::string tooLong = tmp / std::string(256, 'n');
    const std::string pathTooLong = tmp.path() + std::string(5000, '/') + "x";
    MxDir dir;
    for (const std::string& path : {tooLong, pathTooLong}) {
        EXPECT_EQ(mxDirMake(path.c_str()), -1);
        EXPECT_EQ(mxDirOpen(path.c_str(), &dir), -1);
        EXPECT_EQ(mxDirChange(path.c_str()), -1);
        EXPECT_EQ(mxDirRemove(path.c_str()), -1);
        errno = 0;
        EXPECT_EQ(mxDirRemoveRecursively(path.c_str()), -1);
        // Both kinds of overlong path make mxDirRemoveRecursively fail with ENAMETOOLONG.
        EXPECT_EQ(errno, ENAMETOOLONG);
    }
}

TEST(DirStream, ReadsEveryNameIncludingDotsThenEnds)
{
    TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    // A 255-character name, the longest a component may be, must come back whole through a
    // MX_DIR_NAME_SIZE buffer.
    const std::string longest(255, 'n');
    writeFile(tmp / longest, "");
    writeFile(tmp / "short", "");

    MxDir dir;
    ASSERT_EQ(mxDirOpen(tmp.path().c_str(), &dir), 0);
    std::set<std::string> names;
    char name[MX_DIR_NAME_SIZE];
    while (mxDirRead(&dir, name) == 0)
        names.insert(name);
    // Once the stream has ended, further reads keep returning -1.
    EXPECT_EQ(mxDirRead(&dir, name), -1);
    EXPECT_EQ(mxDirClose(&dir), 0);
    // A set makes the check independent of the order in which entries are read; "." and ".." are
    // part of the result.
    EXPECT_EQ(names, (std::set<std::string>{".", "..", longest, "short"}));
}

TEST(DirStream, BadArgumentsFail)
{
    TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    // The handle starts with its first member null, and the failed open must leave it unusable, so
    // the read and close on it that follow fail.
    MxDir dir = {nullptr};
    char name[MX_DIR_NAME_SIZE];
    EXPECT_EQ(mxDirOpen(nullptr, &dir), -1);
    EXPECT_EQ(mxDirOpen(tmp.path().c_str(), nullptr), -1);
    EXPECT_EQ(mxDirOpen((tmp / "missing").c_str(), &dir), -1);
    EXPECT_EQ(mxDirRead(&dir, name), -1);
    EXPECT_EQ(mxDirRead(nullptr, name), -1);
    EXPECT_EQ(mxDirClose(&dir), -1);
    EXPECT_EQ(mxDirClose(nullptr), -1);
    ASSERT_EQ(mxDirOpen(tmp.path().c_str(), &dir), 0);
    EXPECT_EQ(mxDirRead(&dir, nullptr), -1);
    EXPECT_EQ(mxDirClose(&dir), 0);
    // The second close fails, so a close leaves the handle unusable afterwards.
    EXPECT_EQ(mxDirClose(&dir), -1) << "closing twice";
}

TEST(DirList, WritesOneLinePerEntry)
{
    TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    writeFile(tmp / "one", "");
    ASSERT_EQ(mkdir((tmp / "two").c_str(), 0755), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);

    EXPECT_EQ(mxDirList(fds[1], tmp.path().c_str()), 0);
    // These failures must write nothing to the pipe; the exact multiset check below confirms it.
    EXPECT_EQ(mxDirList(fds[1], (tmp / "missing").c_str()), -1);
    EXPECT_EQ(mxDirList(fds[1], nullptr), -1);
    // Closing the write end lets the reads below reach end of file instead of blocking.
    close(fds[1]);

    std::string text;
    char piece[256];
    ssize_t n;
    while ((n = read(fds[0], piece, sizeof piece)) > 0)
        text.append(piece, static_cast<size_t>(n));
    close(fds[0]);
    std::istringstream lines(text);
    std::multiset<std::string> names;
    for (std::string line; std::getline(lines, line);)
        names.insert(line);
    // A multiset means each entry appears exactly once, in any order.
    EXPECT_EQ(names, (std::multiset<std::string>{".", "..", "one", "two"}));
    // The last line, like every other, ends with a newline.
    EXPECT_EQ(text.back(), '\n');
}

TEST(DirWrappers, MakeChangeGetRemove)
{
    TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    mxtest::ScopedCwd restore(tmp.path());
    // With a zero umask, the mode seen afterwards is exactly what mxDirMake asked for, 0755. The
    // old mask is restored right after the call.
    const mode_t oldMask = umask(0);
    const std::string made = tmp / "made";
    EXPECT_EQ(mxDirMake(made.c_str()), 0);
    umask(oldMask);
    struct stat st;
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(mxDirMake(made.c_str()), -1);
    // errno is the one mkdir set when the directory already existed.
    EXPECT_EQ(errno, EEXIST);

    EXPECT_EQ(mxDirChange(made.c_str()), 0);
    char cwd[255];
    ASSERT_EQ(mxDirGet(cwd), 0);
    // realpath resolves any links in the folder's path, so it can be compared with the working
    // directory as reported.
    char* real = realpath(made.c_str(), nullptr);
    EXPECT_STREQ(cwd, real);
    free(real);

    writeFile(made + "/f", "");
    EXPECT_EQ(mxDirRemove(made.c_str()), -1) << "not empty";
    ASSERT_EQ(unlink((made + "/f").c_str()), 0);
    // The test leaves the directory before removing it; the second remove then fails because it is
    // gone.
    EXPECT_EQ(mxDirChange(tmp.path().c_str()), 0);
    EXPECT_EQ(mxDirRemove(made.c_str()), 0);
    EXPECT_EQ(mxDirRemove(made.c_str()), -1);

    EXPECT_EQ(mxDirGet(nullptr), -1);
    EXPECT_EQ(mxDirChange(nullptr), -1);
    EXPECT_EQ(mxDirMake(nullptr), -1);
    EXPECT_EQ(mxDirRemove(nullptr), -1);
}

}  // namespace
