// A stand-in for a data folder that cannot be written, for the store tests:
// while a FaultyDisk lives it is SQLite's default file system, wrapping the
// real one. It works the same for every user, root included, who would
// otherwise write into a folder without write permission.
//
//   ReadOnlyFolder  files open read-only; nothing new can be created
//   FullDisk        files open and are created, but no write or index
//                   mapping succeeds
//
// main thread (installed and removed by one test)
#pragma once

#include <sqlite3.h>

#include <cstring>

namespace prefstest {

class FaultyDisk {
  public:
    enum class Kind { ReadOnlyFolder, FullDisk };

    explicit FaultyDisk(Kind kind) {
        _real = sqlite3_vfs_find(nullptr);
        _kind = kind;
        _vfs = *_real;
        _vfs.zName = "faulty-disk";
        _vfs.szOsFile = static_cast<int>(sizeof(File)) + _real->szOsFile;
        _vfs.xOpen = Open;
        _vfs.xAccess = Access;
        sqlite3_vfs_register(&_vfs, 1);
    }
    ~FaultyDisk() {
        sqlite3_vfs_unregister(&_vfs);
        sqlite3_vfs_register(_real, 1);
    }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

  private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;  // right after this struct
    };

    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
    static int Read(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
        return Real(f)->pMethods->xRead(Real(f), out, n, at);
    }
    static int Write(sqlite3_file*, const void*, int, sqlite3_int64) {
        return _kind == Kind::FullDisk ? SQLITE_FULL : SQLITE_READONLY;
    }
    static int Truncate(sqlite3_file*, sqlite3_int64) { return SQLITE_IOERR_TRUNCATE; }
    static int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
    static int Size(sqlite3_file* f, sqlite3_int64* size) {
        return Real(f)->pMethods->xFileSize(Real(f), size);
    }
    static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
    static int Unlock(sqlite3_file* f, int level) {
        return Real(f)->pMethods->xUnlock(Real(f), level);
    }
    static int CheckLock(sqlite3_file* f, int* out) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    }
    static int Control(sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    }
    static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
    static int Characteristics(sqlite3_file* f) {
        return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    }
    // The real index file is made (as on a full disk, where the file can be
    // created but not grown), then growing it fails.
    static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        if (_kind == Kind::ReadOnlyFolder) return SQLITE_READONLY_CANTINIT;
        const int rc = Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
        *out = nullptr;
        return rc == SQLITE_OK ? SQLITE_IOERR_SHMSIZE : rc;
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
    static int ShmUnmap(sqlite3_file* f, int remove) {
        return Real(f)->pMethods->xShmUnmap(Real(f), remove);
    }

    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        static const sqlite3_io_methods METHODS = {
            2,        Close,     Read,    Write,      Truncate,        Sync,   Size,    Lock,
            Unlock,   CheckLock, Control, SectorSize, Characteristics, ShmMap, ShmLock, ShmBarrier,
            ShmUnmap, nullptr,   nullptr};
        auto* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        f->pMethods = nullptr;
        if (_kind == Kind::ReadOnlyFolder) {
            // What the system allows in a folder without write permission.
            if ((flags & SQLITE_OPEN_MAIN_DB) == 0) return SQLITE_CANTOPEN;
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        int got = 0;
        const int rc = _real->xOpen(_real, name, file->real, flags, &got);
        if (outFlags != nullptr) *outFlags = got;
        if (rc == SQLITE_OK && file->real->pMethods != nullptr) f->pMethods = &METHODS;
        return rc;
    }
    static int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
        const int rc = _real->xAccess(_real, name, flags, out);
        if (_kind == Kind::ReadOnlyFolder && flags == SQLITE_ACCESS_READWRITE) *out = 0;
        return rc;
    }

    static inline sqlite3_vfs* _real = nullptr;
    static inline Kind _kind = Kind::ReadOnlyFolder;
    sqlite3_vfs _vfs{};
};

}  // namespace prefstest
