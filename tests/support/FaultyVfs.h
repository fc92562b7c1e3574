// A SQLite VFS for tests that wraps the platform's own and makes chosen write points fail, the way a
// full disk, a failing device or a read-only file would. Every xWrite, xTruncate, xSync and xShmMap
// of every file opened through it counts as one write point, in call order. While it exists it is
// SQLite's default VFS, so code under test opens its files through it unchanged.
#pragma once

#include <sqlite3.h>

#include <cstdint>

namespace testing_storage {

class FaultyVfs {
public:
    enum class Fault {
        None,
        DiskFull,    // the chosen write point and every later one fail with SQLITE_FULL
        IoError,     // only the chosen write point fails, with an I/O error
        ShortWrite,  // the chosen write writes half its bytes and fails; the disk stays full after it
        ReadOnly,    // no failure: files are opened for reading only, as a file without write permission
    };

    FaultyVfs();
    ~FaultyVfs();
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    // Fails write point `at`, counted from 1 at this call (ignored for None and ReadOnly).
    void Arm(Fault fault, int64_t at = 1);
    // Write points passed since the last Arm.
    int64_t writePoints() const { return writePoints_; }
    // Whether the armed fault has struck.
    bool struck() const { return struck_; }

    // ---- used by the VFS callbacks
    // The result for the next write point: SQLITE_OK to go ahead, else the error to answer. Sets
    // `shortWrite` when the write should write part of its bytes first.
    int NextWritePoint(int ioError, bool& shortWrite);
    bool readOnly() const { return fault_ == Fault::ReadOnly; }
    sqlite3_vfs* real() const { return real_; }

private:
    sqlite3_vfs vfs_{};
    sqlite3_vfs* real_ = nullptr;
    Fault fault_ = Fault::None;
    int64_t at_ = 0;
    int64_t writePoints_ = 0;
    bool struck_ = false;
};

}  // namespace testing_storage
