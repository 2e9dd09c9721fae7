// Output placement and whole-file reads: what may be written over, the
// exclusive temporary file, and the limits on what is read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "output.h"
#include "readfile.h"
#include "testutil.h"
#include "wavutil.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;

TEST(OutputAllowed, OnlyANewNameOrARegularFileOtherThanTheInput) {
    test::TempDir dir;
    test::WriteText(dir / "in.tap", "tape");
    test::WriteText(dir / "old.wav", "old");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink(dir / "in.tap", dir / "link-to-input");
    fs::create_hard_link(dir / "in.tap", dir / "hard-link-to-input");
    fs::create_symlink(dir / "fifo", dir / "link-to-fifo");
    fs::create_symlink(dir / "nothing", dir / "dangling");
    struct Case {
        std::string output;
        bool allowed;
        const char* why;  // part of the reason
    } cases[] = {
        {dir / "new.wav", true, ""},
        {dir / "old.wav", true, ""},
        {dir / "dangling", true, ""},
        {dir / "in.tap", false, "it is the input file"},
        {dir / "link-to-input", false, "it is the input file"},
        {dir / "hard-link-to-input", false, "it is the input file"},
        {dir / "folder", false, "a folder"},
        {dir / "fifo", false, "a FIFO"},
        {dir / "link-to-fifo", false, "a FIFO"},
        {"/dev/null", false, "a device"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(OutputAllowed(c.output, {dir / "in.tap"}, &why), c.allowed) << c.output;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.output << ": " << why;
    }
}

TEST(CreateExclusive, NeverWritesThroughWhatIsAlreadyThere) {
    test::TempDir dir;
    test::WriteText(dir / "victim", "keep me");
    fs::create_symlink(dir / "victim", dir / "temp.wav");
    std::string why;
    // Without replace, any entry at the name is refused.
    EXPECT_EQ(CreateExclusive(dir / "temp.wav", false, &why), -1);
    // The error code is read straight after the refused call, before anything else can change
    // errno.
    EXPECT_EQ(errno, EEXIST);
    // With replace, the link goes and a new file takes its name.
    const int fd = CreateExclusive(dir / "temp.wav", true, &why);
    ASSERT_GE(fd, 0) << why;
    ASSERT_EQ(write(fd, "new", 3), 3);
    close(fd);
    // The symlink itself is gone. "new" is 3 bytes, while "keep me" is still 7, so nothing was
    // written through the old link.
    EXPECT_FALSE(fs::is_symlink(dir / "temp.wav"));
    EXPECT_EQ(test::ReadFile(dir / "temp.wav").size(), 3u);
    EXPECT_EQ(test::ReadFile(dir / "victim").size(), 7u);
    // A FIFO or a folder at the name is left alone.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Even with replace set, a FIFO at the name is refused. The reason names it, and the FIFO is
    // left in place.
    EXPECT_EQ(CreateExclusive(dir / "fifo", true, &why), -1);
    EXPECT_NE(why.find("FIFO"), std::string::npos) << why;
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
}

// The temporary names are the output name plus ".part", the process id, "-" and a counter from 0.
// Links planted under counters 0, 1 and 2 are skipped, so Create lands on "-3". No write goes
// through them, and the destructor removes the uncommitted file.
TEST(TempOutput, PlantedLinksAreSkippedAndAFailureLeavesNothing) {
    test::TempDir dir;
    test::WriteText(dir / "victim", "keep me");
    const std::string out = dir / "out.wav";
    // The first names it would take, planted as links to another file.
    for (int n = 0; n < 3; ++n)
        fs::create_symlink(dir / "victim", out + ".part" + std::to_string(getpid()) + "-" + std::to_string(n));
    {
        TempOutput temp;
        std::string why;
        ASSERT_TRUE(temp.Create(out, &why)) << why;
        EXPECT_EQ(temp.Path(), out + ".part" + std::to_string(getpid()) + "-3");
        ConversionSettings s = test::PlainSettings();
        AudioSink sink(s);
        ASSERT_EQ(sink.Open(temp.Target()), 0);
        // One emitted cycle puts samples after the 44-byte WAV header, so the size test below
        // proves data reached the temporary file.
        sink.EmitCycle(8, 8);
        ASSERT_EQ(sink.Close(), 0);
        EXPECT_GT(fs::file_size(temp.Path()), 44u);
        // No Commit: the destructor removes it.
    }
    // After the scope ends, the victim has its 7 bytes and the output name was never made.
    EXPECT_EQ(test::ReadFile(dir / "victim").size(), 7u);
    EXPECT_FALSE(fs::exists(out));
    size_t entries = 0;
    // The three planted links are left out of the count, so only the victim is counted; the
    // temporary file is gone.
    for (const auto& e : fs::directory_iterator(dir.Path())) entries += e.is_symlink() ? 0 : 1;
    EXPECT_EQ(entries, 1u);  // only the victim
}

// Commit takes the list of input paths. It is checked at commit time as well as at creation, so an
// output name that has since turned into a link to an input is refused.
TEST(TempOutput, CommitPutsTheFileInPlaceUnlessTheOutputBecameTheInput) {
    test::TempDir dir;
    test::WriteText(dir / "in.tap", "tape");
    std::string why;
    {
        TempOutput temp;
        ASSERT_TRUE(temp.Create(dir / "out.wav", &why)) << why;
        // The target's descriptor is written directly here, with no AudioSink; Commit then moves
        // those 4 bytes to out.wav.
        ASSERT_EQ(write(temp.Target().fd, "wave", 4), 4);
        ASSERT_TRUE(temp.Commit({dir / "in.tap"}, &why)) << why;
    }
    EXPECT_EQ(test::ReadFile(dir / "out.wav").size(), 4u);
    // The output name now leads to the input: nothing is replaced.
    fs::remove(dir / "out.wav");
    fs::create_symlink(dir / "in.tap", dir / "out.wav");
    TempOutput temp;
    ASSERT_TRUE(temp.Create(dir / "out.wav", &why)) << why;
    // Create still succeeds, because the temporary name is separate, but Commit fails. The reason
    // names the input, and in.tap keeps its 4 bytes ("tape").
    EXPECT_FALSE(temp.Commit({dir / "in.tap"}, &why));
    EXPECT_NE(why.find("input"), std::string::npos) << why;
    EXPECT_EQ(test::ReadFile(dir / "in.tap").size(), 4u);
}

// ReadWholeFile returns 0 on success, -9 when the content exceeds the limit and -1 when the path
// is not a readable regular file. Each case starts with 3 bytes in the vector: a success leaves
// exactly the file's bytes, and a refusal leaves it empty.
TEST(ReadWholeFile, FoldersDevicesAndOversizedFilesAreRefusedWithTheCause) {
    test::TempDir dir;
    test::WriteText(dir / "small", "12345");
    fs::create_directory(dir / "folder");
    // Sparse: larger than the limit without taking the space.
    {
        const int fd = open((dir / "huge").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // 1 << 20 is 1 MiB of holes. With a limit of 1 << 19 the reason reads "512 KB", so larger
        // limits are shown in KB.
        ASSERT_EQ(ftruncate(fd, 1 << 20), 0);
        close(fd);
    }
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // The pipe is reached through its /proc path, so ReadWholeFile opens it by name like any file.
    const std::string pipePath = "/proc/self/fd/" + std::to_string(pipeFds[0]);
    std::vector<uint8_t> chunk(3000, 7);
    ASSERT_EQ(write(pipeFds[1], chunk.data(), chunk.size()), 3000);
    // The write end is closed, so reading the 3000 bytes ends at end of file rather than blocking.
    // With a 2000-byte limit, the read gives -9.
    close(pipeFds[1]);
    struct Case {
        std::string path;
        size_t limit;
        int result;
        size_t size;
        const char* why;
    } cases[] = {
        {dir / "small", 5, 0, 5, ""},
        {dir / "small", 4, -9, 0, "larger than 4 bytes"},
        {dir / "huge", 1 << 19, -9, 0, "larger than 512 KB"},
        {dir / "folder", 1 << 20, -1, 0, "is a folder"},
        {dir / "missing", 1 << 20, -1, 0, "No such file"},
        {"/dev/zero", 1 << 20, -1, 0, "is a device"},
        {pipePath, 2000, -9, 0, "larger than 2000 bytes"},  // a pipe has no size: read up to the limit
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(3, 1);
        std::string why;
        EXPECT_EQ(ReadWholeFile(c.path, c.limit, bytes, &why), c.result) << c.path;
        EXPECT_EQ(bytes.size(), c.size) << c.path;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
    }
    // The read end stays open through the cases because the /proc path refers to it.
    close(pipeFds[0]);
}

}  // namespace
}  // namespace vemo
