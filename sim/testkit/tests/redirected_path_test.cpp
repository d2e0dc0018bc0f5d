// A redirected fixed path opens the test's scratch file, by every open call a plug-in may
// use; other paths, and the fixed path once the redirection is gone, are left alone.

#include "sim/testkit/RedirectedPath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using tp::testkit::RedirectedPath;

// A path in a directory that does not exist, so any open reaching it unredirected fails with
// ENOENT, as the second test checks.
constexpr const char* kFixed = "/nonexistent-touch-panel/settings.cf";

// A fresh temporary folder for each test. The file in it is not made here, so the first test can
// create it exclusively through the fixed path.
struct Scratch {
    std::string folder;
    std::string file;
    Scratch()
    {
        // mkdtemp replaces the trailing XXXXXX in place, so the array must be writable and end in
        // those six characters.
        char name[] = "/tmp/redirected-path-test-XXXXXX";
        EXPECT_NE(::mkdtemp(name), nullptr);
        folder = name;
        file = folder + "/settings.cf";
    }
    ~Scratch()
    {
        // The file goes first, since rmdir removes only an empty directory.
        std::remove(file.c_str());
        ::rmdir(folder.c_str());
    }
    std::string text() const
    {
        std::ifstream in(file);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Takes ownership of fd: it is closed whatever the read returned, and a failed or empty read gives
// an empty string.
std::string readFd(int fd)
{
    char buf[64];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string readFile(std::FILE* f)
{
    char buf[64];
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    return std::string(buf, n);
}

TEST(RedirectedPath, EveryOpenCallReachesTheScratchFile)
{
    Scratch scratch;
    RedirectedPath redirect(kFixed, scratch.file);

    // "wx" fails if the file already exists, so success shows the open reached the fresh scratch
    // path.
    std::FILE* created = std::fopen(kFixed, "wx");
    ASSERT_NE(created, nullptr) << "exclusive creation through the fixed path";
    std::fputs("e8 80", created);
    std::fclose(created);
    EXPECT_EQ(scratch.text(), "e8 80");

    const int fd = ::open(kFixed, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(readFd(fd), "e8 80");
    // open64 and fopen64 are separate entry points, so each one is checked on its own.
    const int fd64 = ::open64(kFixed, O_RDONLY);
    ASSERT_GE(fd64, 0);
    EXPECT_EQ(readFd(fd64), "e8 80");
    std::FILE* f = std::fopen(kFixed, "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readFile(f), "e8 80");
    std::FILE* f64 = ::fopen64(kFixed, "r");
    ASSERT_NE(f64, nullptr);
    EXPECT_EQ(readFile(f64), "e8 80");

    // O_CREAT makes open take the third mode argument; O_TRUNC then leaves only the two new bytes.
    const int made = ::open(kFixed, O_WRONLY | O_TRUNC | O_CREAT, 0600);
    ASSERT_GE(made, 0);
    ASSERT_EQ(::write(made, "35", 2), 2);
    ::close(made);
    EXPECT_EQ(scratch.text(), "35");
}

TEST(RedirectedPath, OtherPathsAndAnEndedRedirectionAreLeftAlone)
{
    Scratch scratch;
    std::ofstream(scratch.file) << "40";
    {
        RedirectedPath redirect(kFixed, scratch.file);
        // Another name in the same missing directory is not redirected, so it fails as it would
        // without the redirection.
        EXPECT_EQ(::open("/nonexistent-touch-panel/other.cf", O_RDONLY), -1);
        EXPECT_EQ(::open("/nonexistent-touch-panel/settings.cf/", O_RDONLY), -1)
            << "only the exact path is redirected";
        std::FILE* f = std::fopen(scratch.file.c_str(), "r");
        ASSERT_NE(f, nullptr) << "the scratch file itself opens as it is";
        EXPECT_EQ(readFile(f), "40");
    }
    // Once redirect has left scope the fixed path fails again. errno is cleared first, so ENOENT
    // is known to come from this call.
    errno = 0;
    EXPECT_EQ(::open(kFixed, O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(std::fopen(kFixed, "r"), nullptr);
}

}  // namespace
