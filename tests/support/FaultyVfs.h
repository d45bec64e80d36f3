// tests/support/FaultyVfs.h: SQLite's default file layer with writes that fail on demand, for
// transient I/O errors (one EIO, one ENOSPC) that no real disk gives at a chosen moment.
#pragma once

#include <sqlite3.h>

#include <cstring>

// Puts itself in front of SQLite's default file layer and forwards file calls to it, except that a
// set number of writes return an error code instead. The constructor sets the count and registers
// the layer; a database opened after that gets its files through open(), which pairs each with a
// real file. The count is one for the whole program, shared by all files and instances.
// Connections opened through this layer must be closed before it is destroyed, since SQLite keeps
// a pointer to it.
class FaultyVfs {
public:
    // From now on the next `count` writes of any SQLite file fail with `code`, then writes work again.
    // Registered as the default file layer while this lives.
    explicit FaultyVfs(int count, int code = SQLITE_IOERR_WRITE) {
        state().failuresLeft = count;
        state().code = code;
        real_ = sqlite3_vfs_find(nullptr);
        // Starts as a copy, so every entry not replaced below stays the real layer's.
        vfs_ = *real_;
        vfs_.zName = "faulty";
        // SQLite allocates this many bytes per open file, so it must cover both our File and the
        // real one behind it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = real_;
        vfs_.xOpen = open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultyVfs() {
        sqlite3_vfs_unregister(&vfs_);
        // Registering the real layer again with 1 makes it the default once more.
        sqlite3_vfs_register(real_, 1);
    }
    // SQLite holds the address of vfs_ while it is registered, so the object must not be copied.
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    static int failuresLeft() { return state().failuresLeft; }

private:
    struct State {
        int failuresLeft = 0;
        int code = SQLITE_IOERR_WRITE;
    };
    // Static because the callbacks below get a file and no FaultyVfs; the count can also be read
    // after the object is gone.
    static State& state() {
        static State s;
        return s;
    }
    // Our file, with the real one right after it.
    struct File {
        // Must stay first: SQLite sees only a sqlite3_file, and the casts rely on both starting at
        // the same address.
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* realVfs = static_cast<sqlite3_vfs*>(vfs->pAppData);
        auto* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        std::memset(f->real, 0, static_cast<size_t>(realVfs->szOsFile));
        // SQLite calls xClose on any file with pMethods set, even after a failed open, so it stays
        // null until the real open succeeds.
        f->base.pMethods = nullptr;
        const int rc = realVfs->xOpen(realVfs, name, f->real, flags, outFlags);
        if (rc == SQLITE_OK && f->real->pMethods) f->base.pMethods = &methods;
        return rc;
    }

    // Positional, so the order must follow sqlite3_io_methods. Version 3 tells SQLite that the
    // shared-memory and fetch entries exist; they forward unchecked, so the real layer must have
    // them too.
    static inline const sqlite3_io_methods methods = {
        3,
        [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
        [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), buf, n, at); },
        [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
            // A failed write leaves the file untouched. With a count of 1 the first write returns
            // the code and the next reaches the real file.
            if (state().failuresLeft > 0) {
                --state().failuresLeft;
                return state().code;
            }
            return real(f)->pMethods->xWrite(real(f), buf, n, at);
        },
        [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
        [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
        [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
        [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
        [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
        [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
        [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); },
        [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
        [](sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); },
        [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return real(f)->pMethods->xFetch(real(f), at, n, out); },
        [](sqlite3_file* f, sqlite3_int64 at, void* p) { return real(f)->pMethods->xUnfetch(real(f), at, p); },
    };

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
};
