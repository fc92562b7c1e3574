/*
 * Registers a SQLite VFS whose open files carry the platform's real file right behind them, and
 * forwards calls to it. Open sets up that pair and installs kMethods, so SQLite's later calls on
 * the file land in the callbacks here. Write, Truncate, Sync and ShmMap first ask the owning
 * FaultyVfs through NextWritePoint whether to go ahead or which error to return; the other
 * callbacks forward without asking. The counter belongs to the FaultyVfs, so files opened through
 * it share one sequence.
 */
#include "support/FaultyVfs.h"

#include <cassert>

namespace testing_storage {
namespace {

// The file SQLite holds: ours first, the platform VFS's own right behind it in the same allocation.
struct WrappedFile {
    // Has to stay the first member: SQLite hands back a sqlite3_file pointer, and Wrapped casts it
    // straight to WrappedFile.
    sqlite3_file base;
    FaultyVfs* owner;
    sqlite3_file* real;
};

FaultyVfs* Owner(sqlite3_vfs* vfs) {
    return static_cast<FaultyVfs*>(vfs->pAppData);
}
WrappedFile* Wrapped(sqlite3_file* file) {
    return reinterpret_cast<WrappedFile*>(file);
}
sqlite3_file* Real(sqlite3_file* file) {
    return Wrapped(file)->real;
}
const sqlite3_io_methods& RealMethods(sqlite3_file* file) {
    return *Real(file)->pMethods;
}

// ---- the write points

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    bool shortWrite = false;
    const int fault = Wrapped(file)->owner->NextWritePoint(SQLITE_IOERR_WRITE, shortWrite);
    if (fault == SQLITE_OK) return RealMethods(file).xWrite(Real(file), data, amount, offset);
    // Half of a 4096-byte write, 2048 bytes, reaches the real file before the error goes back. A
    // one-byte write has no half, and the result of the partial write is dropped because the call
    // fails either way.
    if (shortWrite && amount > 1) RealMethods(file).xWrite(Real(file), data, amount / 2, offset);
    return fault;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    bool shortWrite = false;
    // Nothing is half done here: under ShortWrite a chosen truncate just fails with SQLITE_FULL,
    // and shortWrite goes unread. Sync treats it the same way.
    const int fault = Wrapped(file)->owner->NextWritePoint(SQLITE_IOERR_TRUNCATE, shortWrite);
    return fault == SQLITE_OK ? RealMethods(file).xTruncate(Real(file), size) : fault;
}

int Sync(sqlite3_file* file, int flags) {
    bool shortWrite = false;
    const int fault = Wrapped(file)->owner->NextWritePoint(SQLITE_IOERR_FSYNC, shortWrite);
    return fault == SQLITE_OK ? RealMethods(file).xSync(Real(file), flags) : fault;
}

int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    bool shortWrite = false;
    const int fault = Wrapped(file)->owner->NextWritePoint(SQLITE_IOERR_SHMMAP, shortWrite);
    if (fault == SQLITE_OK) return RealMethods(file).xShmMap(Real(file), region, size, extend, out);
    *out = nullptr;
    // A full disk shows up here as shared memory that cannot grow, so SQLITE_FULL becomes
    // SQLITE_IOERR_SHMSIZE; an I/O error passes on as SQLITE_IOERR_SHMMAP.
    return fault == SQLITE_FULL ? SQLITE_IOERR_SHMSIZE : fault;
}

// ---- everything else goes straight through

int Close(sqlite3_file* file) {
    return RealMethods(file).xClose(Real(file));
}
int Read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    return RealMethods(file).xRead(Real(file), data, amount, offset);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    return RealMethods(file).xFileSize(Real(file), size);
}
int Lock(sqlite3_file* file, int level) {
    return RealMethods(file).xLock(Real(file), level);
}
int Unlock(sqlite3_file* file, int level) {
    return RealMethods(file).xUnlock(Real(file), level);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
    return RealMethods(file).xCheckReservedLock(Real(file), out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
    return RealMethods(file).xFileControl(Real(file), op, arg);
}
int SectorSize(sqlite3_file* file) {
    return RealMethods(file).xSectorSize(Real(file));
}
int DeviceCharacteristics(sqlite3_file* file) {
    return RealMethods(file).xDeviceCharacteristics(Real(file));
}
int ShmLock(sqlite3_file* file, int offset, int count, int flags) {
    return RealMethods(file).xShmLock(Real(file), offset, count, flags);
}
void ShmBarrier(sqlite3_file* file) {
    RealMethods(file).xShmBarrier(Real(file));
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    return RealMethods(file).xShmUnmap(Real(file), deleteFlag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return RealMethods(file).xFetch(Real(file), offset, amount, out);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return RealMethods(file).xUnfetch(Real(file), offset, page);
}

const sqlite3_io_methods kMethods = {
    .iVersion = 3,
    .xClose = Close,
    .xRead = Read,
    .xWrite = Write,
    .xTruncate = Truncate,
    .xSync = Sync,
    .xFileSize = FileSize,
    .xLock = Lock,
    .xUnlock = Unlock,
    .xCheckReservedLock = CheckReservedLock,
    .xFileControl = FileControl,
    .xSectorSize = SectorSize,
    .xDeviceCharacteristics = DeviceCharacteristics,
    .xShmMap = ShmMap,
    .xShmLock = ShmLock,
    .xShmBarrier = ShmBarrier,
    .xShmUnmap = ShmUnmap,
    .xFetch = Fetch,
    .xUnfetch = Unfetch,
};

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    FaultyVfs* owner = Owner(vfs);
    auto* wrapped = Wrapped(file);
    wrapped->owner = owner;
    // Points just past the wrapper, into the extra szOsFile bytes that the constructor asked for.
    wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
    // Drops write and create for the main database and its WAL; journals and temporary files keep
    // their flags. The mode is read at open time, so arming ReadOnly does not change files that
    // are already open.
    if (owner->readOnly() && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL))) {
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    const int result = owner->real()->xOpen(owner->real(), name, wrapped->real, flags, outFlags);
    // SQLite calls xClose even after a failed open if pMethods is set, so the wrapper offers
    // methods only when the real file has some to close with.
    wrapped->base.pMethods = wrapped->real->pMethods ? &kMethods : nullptr;
    return result;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return Owner(vfs)->real()->xDelete(Owner(vfs)->real(), name, syncDir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return Owner(vfs)->real()->xAccess(Owner(vfs)->real(), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return Owner(vfs)->real()->xFullPathname(Owner(vfs)->real(), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) {
    return Owner(vfs)->real()->xDlOpen(Owner(vfs)->real(), name);
}
void DlError(sqlite3_vfs* vfs, int size, char* out) {
    Owner(vfs)->real()->xDlError(Owner(vfs)->real(), size, out);
}
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return Owner(vfs)->real()->xDlSym(Owner(vfs)->real(), handle, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* handle) {
    Owner(vfs)->real()->xDlClose(Owner(vfs)->real(), handle);
}
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
    return Owner(vfs)->real()->xRandomness(Owner(vfs)->real(), size, out);
}
int Sleep(sqlite3_vfs* vfs, int microseconds) {
    return Owner(vfs)->real()->xSleep(Owner(vfs)->real(), microseconds);
}
int CurrentTime(sqlite3_vfs* vfs, double* out) {
    return Owner(vfs)->real()->xCurrentTime(Owner(vfs)->real(), out);
}
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return Owner(vfs)->real()->xGetLastError(Owner(vfs)->real(), size, out);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return Owner(vfs)->real()->xCurrentTimeInt64(Owner(vfs)->real(), out);
}

}  // namespace

// The lookup has to come before registration: afterwards the default VFS would be this one, and it
// would forward to itself. Version 2 is needed for xCurrentTimeInt64.
FaultyVfs::FaultyVfs() : real_(sqlite3_vfs_find(nullptr)) {
    assert(real_ && real_->iVersion >= 2);
    vfs_.iVersion = 2;
    // SQLite allocates this many bytes per file, enough for the wrapper and the real file
    // together.
    vfs_.szOsFile = static_cast<int>(sizeof(WrappedFile)) + real_->szOsFile;
    vfs_.mxPathname = real_->mxPathname;
    vfs_.zName = "drivora-test-faulty";
    vfs_.pAppData = this;
    vfs_.xOpen = Open;
    vfs_.xDelete = Delete;
    vfs_.xAccess = Access;
    vfs_.xFullPathname = FullPathname;
    vfs_.xDlOpen = DlOpen;
    vfs_.xDlError = DlError;
    vfs_.xDlSym = DlSym;
    vfs_.xDlClose = DlClose;
    vfs_.xRandomness = Randomness;
    vfs_.xSleep = Sleep;
    vfs_.xCurrentTime = CurrentTime;
    vfs_.xGetLastError = GetLastError;
    vfs_.xCurrentTimeInt64 = CurrentTimeInt64;
    sqlite3_vfs_register(&vfs_, 1);
}

FaultyVfs::~FaultyVfs() {
    // Files opened through it must be closed by now, as each holds a pointer back to this object.
    sqlite3_vfs_unregister(&vfs_);
}

void FaultyVfs::Arm(Fault fault, int64_t at) {
    fault_ = fault;
    at_ = at;
    writePoints_ = 0;
    struck_ = false;
}

// Counts first, so numbering starts at 1, and counts under None and ReadOnly too, which lets a run
// without faults measure how many points there are. With at_ 3, IoError fails point 3 and lets 4
// through; DiskFull fails 3, 4 and onward; ShortWrite does the same but sets shortWrite at 3
// alone.
int FaultyVfs::NextWritePoint(int ioError, bool& shortWrite) {
    ++writePoints_;
    const bool due = writePoints_ == at_ || (writePoints_ > at_ && fault_ != Fault::IoError);
    switch (fault_) {
        case Fault::None:
        case Fault::ReadOnly:
            return SQLITE_OK;
        case Fault::IoError:
        case Fault::DiskFull:
        case Fault::ShortWrite:
            break;
    }
    if (!due) return SQLITE_OK;
    struck_ = true;
    shortWrite = fault_ == Fault::ShortWrite && writePoints_ == at_;
    return fault_ == Fault::IoError ? ioError : SQLITE_FULL;
}

}  // namespace testing_storage
