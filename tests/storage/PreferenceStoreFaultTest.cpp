// The preference store under a failing disk: a full disk, an I/O error and a short write at every
// write point of opening, setting and saving, and a file that can only be read. Whatever fails, every
// value reads back as it was before the fault or as its last committed value, and the file is never
// moved aside for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/engine/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "support/FaultyVfs.h"

namespace {

namespace fs = std::filesystem;
using engine::PreferenceStore;
using testing_storage::FaultyVfs;

constexpr const char* kSettings = "SavedData_Settings";
constexpr const char* kProgress = "SavedData_Analytics";

// Values as large as real records: the progress text spans several of the store's 1 KiB pages.
const std::string kOldSettings = "settings-before";
const std::string kNewSettings = "settings-after";
const std::string kOldProgress(3000, 'o');
const std::string kNewProgress(3500, 'n');

struct Committed {
    bool settings = false;
    bool progress = false;
};

class PreferenceStoreFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / fmt::format("drivora-prefs-fault-{}", getpid());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "prefs.sqlite").string();
        golden_ = (dir_ / "golden.sqlite").string();
        engine::Log::SetQuiet(true);
        auto store = PreferenceStore::Open(golden_);
        ASSERT_TRUE(store->SetString(kSettings, kOldSettings));
        ASSERT_TRUE(store->SetString(kProgress, kOldProgress));
        ASSERT_TRUE(store->SetInt("PlayerCash", 10));
        ASSERT_TRUE(store->Save());
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A fresh copy of the healthy store, with nothing else beside it.
    void Restore() {
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().filename().string().starts_with("prefs.sqlite")) fs::remove(entry.path());
        }
        fs::copy_file(golden_, path_);
    }

    // What the game does in one session: open, change both records, save.
    Committed Session() {
        auto store = PreferenceStore::Open(path_);
        Committed committed;
        committed.settings = store->SetString(kSettings, kNewSettings);
        committed.progress = store->SetString(kProgress, kNewProgress);
        store->Save();
        return committed;
    }

    // Checks the file once the fault is gone; `what` names the case.
    void ExpectNothingLost(const Committed& committed, const std::string& what) {
        SCOPED_TRACE(what);
        for (const auto& entry : fs::directory_iterator(dir_)) {
            EXPECT_FALSE(entry.path().filename().string().starts_with("prefs.sqlite.corrupt-"))
                << "moved aside: " << entry.path();
        }
        auto store = PreferenceStore::Open(path_);
        EXPECT_TRUE(store->openError().empty()) << store->openError();
        const std::string settings = store->GetString(kSettings, "<missing>");
        const std::string progress = store->GetString(kProgress, "<missing>");
        if (committed.settings) {
            EXPECT_EQ(settings, kNewSettings);
        } else {
            EXPECT_TRUE(settings == kOldSettings || settings == kNewSettings) << settings;
        }
        if (committed.progress) {
            EXPECT_EQ(progress, kNewProgress);
        } else {
            EXPECT_TRUE(progress == kOldProgress || progress == kNewProgress) << progress.substr(0, 20);
        }
        EXPECT_EQ(store->GetInt("PlayerCash"), 10);
    }

    fs::path dir_;
    std::string path_, golden_;
};

TEST_F(PreferenceStoreFaultTest, NoWritePointFaultLosesAValueOrMovesTheFile) {
    FaultyVfs vfs;
    Restore();
    vfs.Arm(FaultyVfs::Fault::None);
    ExpectNothingLost(Session(), "no fault");
    const int64_t writePoints = vfs.writePoints();
    ASSERT_GT(writePoints, 5);

    const std::pair<FaultyVfs::Fault, const char*> faults[] = {
        {FaultyVfs::Fault::DiskFull, "full disk"},
        {FaultyVfs::Fault::IoError, "I/O error"},
        {FaultyVfs::Fault::ShortWrite, "short write"},
    };
    for (const auto& [fault, name] : faults) {
        for (int64_t at = 1; at <= writePoints; ++at) {
            Restore();
            vfs.Arm(fault, at);
            const Committed committed = Session();
            // A fault that changes the path (an open that fails early) can leave fewer write points.
            EXPECT_TRUE(vfs.struck() || vfs.writePoints() < at);
            vfs.Arm(FaultyVfs::Fault::None);
            ExpectNothingLost(committed, fmt::format("{} at write point {} of {}", name, at, writePoints));
        }
    }
}

TEST_F(PreferenceStoreFaultTest, AFullDiskAtStartKeepsTheFileAndRunsInMemory) {
    FaultyVfs vfs;
    Restore();
    std::vector<std::string> lines;
    engine::Log::SetCaptureSink(
        [](engine::Log::Level, std::string_view line, void* user) {
            static_cast<std::vector<std::string>*>(user)->emplace_back(line);
        },
        &lines);
    vfs.Arm(FaultyVfs::Fault::DiskFull, 1);
    {
        auto store = PreferenceStore::Open(path_);
        EXPECT_FALSE(store->isPersistent());
        EXPECT_FALSE(store->openError().empty());
        // Changes live in memory for the run, and are reported as not written.
        EXPECT_FALSE(store->SetString(kSettings, kNewSettings));
        EXPECT_EQ(store->GetString(kSettings), kNewSettings);
    }
    engine::Log::SetCaptureSink(nullptr, nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("The file is left as it is"), std::string::npos) << lines.front();
    EXPECT_NE(lines.front().find("memory only"), std::string::npos) << lines.front();
    vfs.Arm(FaultyVfs::Fault::None);
    ExpectNothingLost({}, "full disk at start");
    EXPECT_EQ(fs::file_size(path_), fs::file_size(golden_));
}

TEST_F(PreferenceStoreFaultTest, AReadOnlyFileIsReadAndNeverChanged) {
    FaultyVfs vfs;
    Restore();
    vfs.Arm(FaultyVfs::Fault::ReadOnly);
    {
        auto store = PreferenceStore::Open(path_);
        EXPECT_FALSE(store->isPersistent());
        // Whatever the store could read is the file's own value.
        if (store->HasKey(kSettings)) {
            EXPECT_EQ(store->GetString(kSettings), kOldSettings);
        }
        EXPECT_FALSE(store->SetString(kSettings, kNewSettings));
        EXPECT_FALSE(store->Save());
    }
    vfs.Arm(FaultyVfs::Fault::None);
    ExpectNothingLost({}, "read-only file");
    EXPECT_EQ(PreferenceStore::Open(path_)->GetString(kSettings), kOldSettings);
}

}  // namespace
