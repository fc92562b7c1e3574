// The data-directory file helpers: plain names only, capped reads, atomic writes, exact deletes.
#include "platform/storage/DataDirectoryFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using engine::DataDirectoryFiles;
using Bytes = std::vector<uint8_t>;

// Each test gets a `data` directory for the helper and, one level above it, a file that the helper
// must never reach.
class DataDirectoryFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("datadir-" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same process id may have left behind.
        fs::remove_all(root);
        fs::create_directories(root / "data");
        std::ofstream(root / "outside.txt") << "secret";
    }
    void TearDown() override {
        // Deleting the entries of a directory needs write permission on it. A test that takes this
        // away and stops early would otherwise make the clean-up below fail.
        fs::permissions(root / "data", fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }
    fs::path root;
    // Member initialisers run before SetUp, while `root` is still empty, so the path is built a
    // second time here. It must stay the same as the one in SetUp.
    DataDirectoryFiles files{
        (fs::temp_directory_path() / ("datadir-" + std::to_string(::getpid())) / "data").string()};
};

TEST_F(DataDirectoryFilesTest, NamesThatLeaveTheDirectoryAreRefusedEverywhere) {
    std::string error;
    // The last name is given an explicit length of 3. Without it the string would end at the NUL
    // and become the plain name "a".
    for (const std::string& name :
         std::vector<std::string>{"", ".", "..", "../outside.txt", "a/b", "a\\b", std::string("a\0b", 3)}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(DataDirectoryFiles::IsPlainName(name));
        EXPECT_FALSE(files.Read(name, 100));
        EXPECT_FALSE(files.Write(name, Bytes{1}, error));
        EXPECT_FALSE(files.Delete(name));
    }
    // The refused names include this very file by its relative path, so a delete that followed
    // ".." would show here.
    EXPECT_TRUE(fs::exists(root / "outside.txt"));
}

TEST_F(DataDirectoryFilesTest, WritesReplaceWholeFilesAndReadsKeepToTheirCap) {
    std::string error;
    ASSERT_TRUE(files.Write("IAS_1a.png", Bytes(10, 7), error)) << error;
    // The second write is shorter on purpose. If it only overwrote the start, five old bytes would
    // remain and the read below would exceed its cap.
    ASSERT_TRUE(files.Write("IAS_1a.png", Bytes(5, 9), error)) << error;
    // The cap is inclusive: five bytes pass a cap of 5. With a cap of 4 the read fails with an
    // error and does not return a shortened file.
    auto read = files.Read("IAS_1a.png", 5);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, Bytes(5, 9));
    auto tooBig = files.Read("IAS_1a.png", 4);
    ASSERT_FALSE(tooBig);
    EXPECT_NE(tooBig.error().find("more than the 4 allowed"), std::string::npos) << tooBig.error();
    EXPECT_FALSE(files.Read("missing.png", 100));
    EXPECT_EQ(files.List(""), std::vector<std::string>{"IAS_1a.png"});  // no temporary file is left

    // A write that cannot happen leaves the old file whole.
    if (::geteuid() != 0) {
        // Without write permission on the directory no entry can be created or renamed in it. Root
        // is not bound by such permissions, hence the check of the user id.
        fs::permissions(root / "data", fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_FALSE(files.Write("IAS_1a.png", Bytes(3, 1), error));
        EXPECT_FALSE(error.empty());
        fs::permissions(root / "data", fs::perms::owner_write, fs::perm_options::add);
        EXPECT_EQ(*files.Read("IAS_1a.png", 100), Bytes(5, 9));
    }
}

TEST_F(DataDirectoryFilesTest, ListsByPrefixAndDeletesOneExactName) {
    std::string error;
    for (const char* name : {"IAS_1a.png", "IAS_1a_animated_frame_1.png", "IAS_2b.png", "other.db"})
        ASSERT_TRUE(files.Write(name, Bytes{1}, error)) << error;
    // A directory whose name fits the prefix "IAS_" must not appear in the last listing of that
    // prefix.
    fs::create_directories(root / "data" / "IAS_dir");
    // Vectors compare in order, so the names are expected sorted, not in whatever order the file
    // system yields them.
    EXPECT_EQ(files.List("IAS_1a"), (std::vector<std::string>{"IAS_1a.png", "IAS_1a_animated_frame_1.png"}));
    EXPECT_TRUE(files.Delete("IAS_1a.png"));
    // True means that no such file is left, not that one was removed, so deleting twice is no
    // error.
    EXPECT_TRUE(files.Delete("IAS_1a.png"));  // already gone
    EXPECT_TRUE(files.Delete("IAS_*"));  // a literal name that no file has, never a pattern
    EXPECT_EQ(files.List("IAS_"), (std::vector<std::string>{"IAS_1a_animated_frame_1.png", "IAS_2b.png"}));
    // A directory that does not exist lists as empty instead of throwing.
    EXPECT_TRUE(DataDirectoryFiles("/nonexistent/dir").List("").empty());
}

}  // namespace
