#include "standins/common/ReadAheadVfs.h"

#include "standins/common/SqliteSetup.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>

namespace nr::standin {
namespace {

constexpr int kBlockBytes = 64 * 1024;
constexpr int kBlocks = 2;  // a walk of a table by an index reads the table's pages and the index's by turns

struct Block {
  sqlite3_int64 start = 0;
  int length = 0;  // 0: empty
  unsigned lastUse = 0;
  std::unique_ptr<unsigned char[]> bytes;  // kBlockBytes, allocated at the block's first read
};

// Where a walk through the file stands: the end of its last read.
struct Walk {
  sqlite3_int64 end = -1;
  unsigned lastUse = 0;
};

// The blocks of a main database file, read while a transaction lasts.
class Blocks {
 public:
  // The bytes [offset, offset + amount) from a block, or null: the caller reads the file itself.
  const unsigned char* Find(sqlite3_file* real, sqlite3_int64 offset, int amount) {
    if (amount <= 0 || amount > kBlockBytes) return nullptr;
    ++clock_;
    const bool walking = Follow(offset, amount);
    for (Block& b : blocks_)
      if (b.length > 0 && offset >= b.start && offset + amount <= b.start + b.length) {
        b.lastUse = clock_;
        return b.bytes.get() + (offset - b.start);
      }
    // A block is read only where a walk goes on: a page right after the last page read.
    // A lone page (a key looked up, the next leaf of an index between the table's pages)
    // costs one page.
    if (!walking) return nullptr;
    Block* victim = &blocks_[0];
    for (Block& b : blocks_)
      if (b.lastUse < victim->lastUse) victim = &b;
    if (!victim->bytes) victim->bytes = std::make_unique<unsigned char[]>(kBlockBytes);
    victim->length = 0;
    int length = kBlockBytes;
    if (size_ >= 0 && offset + length > size_) length = static_cast<int>(size_ - offset);
    if (length < amount) return nullptr;
    int rc = real->pMethods->xRead(real, victim->bytes.get(), length, offset);
    if (rc == SQLITE_IOERR_SHORT_READ && size_ < 0 && real->pMethods->xFileSize(real, &size_) == SQLITE_OK) {
      // Near the file's end: the block ends with it (its size holds while the transaction lasts).
      length = static_cast<int>(std::min<sqlite3_int64>(kBlockBytes, size_ - offset));
      rc = length >= amount ? real->pMethods->xRead(real, victim->bytes.get(), length, offset) : SQLITE_IOERR_SHORT_READ;
    }
    if (rc != SQLITE_OK) return nullptr;  // the caller's own read reports it
    victim->start = offset;
    victim->length = length;
    victim->lastUse = clock_;
    return victim->bytes.get();
  }

  void Drop() {
    for (Block& b : blocks_) b.length = 0;
    for (Walk& w : walks_) w.end = -1;
    size_ = -1;
  }

 private:
  // Notes the read in the walk it continues (or starts a new walk); true when it continues one.
  bool Follow(sqlite3_int64 offset, int amount) {
    Walk* oldest = &walks_[0];
    for (Walk& w : walks_) {
      if (w.end == offset) {
        w.end = offset + amount;
        w.lastUse = clock_;
        return true;
      }
      if (w.lastUse < oldest->lastUse) oldest = &w;
    }
    *oldest = Walk{offset + amount, clock_};
    return false;
  }

  std::array<Block, kBlocks> blocks_;
  std::array<Walk, kBlocks> walks_;
  unsigned clock_ = 0;
  sqlite3_int64 size_ = -1;  // the file's size once a read met its end; -1: not known
};

// SQLite's file object of this layer; the underlying layer's object follows it.
struct File {
  sqlite3_file base;
  std::unique_ptr<Blocks> blocks;  // main database files only
  sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  void Drop() {
    if (blocks) blocks->Drop();
  }
};
static_assert(std::is_standard_layout_v<File>);
static_assert(sizeof(File) % alignof(std::max_align_t) == 0);  // the underlying object is aligned

File& Of(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }
sqlite3_file* RealOf(sqlite3_file* f) { return Of(f).Real(); }
const sqlite3_io_methods& Io(sqlite3_file* f) { return *RealOf(f)->pMethods; }

int Close(sqlite3_file* f) {
  const int rc = Io(f).xClose(RealOf(f));
  Of(f).~File();
  return rc;
}

int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  File& file = Of(f);
  if (file.blocks) {
    if (const unsigned char* bytes = file.blocks->Find(file.Real(), offset, amount)) {
      std::memcpy(out, bytes, static_cast<std::size_t>(amount));
      return SQLITE_OK;
    }
  }
  return Io(f).xRead(RealOf(f), out, amount, offset);
}

int Write(sqlite3_file* f, const void* in, int amount, sqlite3_int64 offset) {
  Of(f).Drop();
  return Io(f).xWrite(RealOf(f), in, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  Of(f).Drop();
  return Io(f).xTruncate(RealOf(f), size);
}
int Sync(sqlite3_file* f, int flags) { return Io(f).xSync(RealOf(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Io(f).xFileSize(RealOf(f), size); }
int Lock(sqlite3_file* f, int level) {
  Of(f).Drop();
  return Io(f).xLock(RealOf(f), level);
}
int Unlock(sqlite3_file* f, int level) {
  Of(f).Drop();
  return Io(f).xUnlock(RealOf(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) { return Io(f).xCheckReservedLock(RealOf(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Io(f).xFileControl(RealOf(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Io(f).xSectorSize(RealOf(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Io(f).xDeviceCharacteristics(RealOf(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Io(f).xShmMap(RealOf(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  Of(f).Drop();  // a transaction of the write-ahead log starts or ends
  return Io(f).xShmLock(RealOf(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Io(f).xShmBarrier(RealOf(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Io(f).xShmUnmap(RealOf(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return Io(f).xFetch(RealOf(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) { return Io(f).xUnfetch(RealOf(f), offset, page); }

// One table per version of the underlying file's methods: SQLite looks at the version to
// know which of them exist (a file without xShmMap cannot hold a write-ahead log).
constexpr sqlite3_io_methods MethodsOf(int version) {
  return {version,      Close,       Read,     Write,    Truncate,         Sync,
          FileSize,     Lock,        Unlock,   CheckReservedLock, FileControl, SectorSize,
          DeviceCharacteristics,
          version >= 2 ? ShmMap : nullptr,
          version >= 2 ? ShmLock : nullptr,
          version >= 2 ? ShmBarrier : nullptr,
          version >= 2 ? ShmUnmap : nullptr,
          version >= 3 ? Fetch : nullptr,
          version >= 3 ? Unfetch : nullptr};
}
constexpr sqlite3_io_methods kMethods[] = {MethodsOf(1), MethodsOf(2), MethodsOf(3)};

sqlite3_vfs* Under(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = new (f) File{};
  const int rc = Under(vfs)->xOpen(Under(vfs), name, file->Real(), flags, outFlags);
  const sqlite3_io_methods* real = file->Real()->pMethods;
  if (!real) {  // nothing to close
    file->~File();
    f->pMethods = nullptr;
    return rc;
  }
  if (flags & SQLITE_OPEN_MAIN_DB) file->blocks = std::make_unique<Blocks>();
  file->base.pMethods = &kMethods[std::clamp(real->iVersion, 1, 3) - 1];
  return rc;
}

int Delete(sqlite3_vfs* v, const char* name, int syncDir) { return Under(v)->xDelete(Under(v), name, syncDir); }
int Access(sqlite3_vfs* v, const char* name, int flags, int* out) { return Under(v)->xAccess(Under(v), name, flags, out); }
int FullPathname(sqlite3_vfs* v, const char* name, int n, char* out) {
  return Under(v)->xFullPathname(Under(v), name, n, out);
}
void* DlOpen(sqlite3_vfs* v, const char* name) { return Under(v)->xDlOpen(Under(v), name); }
void DlError(sqlite3_vfs* v, int n, char* out) { Under(v)->xDlError(Under(v), n, out); }
void (*DlSym(sqlite3_vfs* v, void* handle, const char* symbol))(void) { return Under(v)->xDlSym(Under(v), handle, symbol); }
void DlClose(sqlite3_vfs* v, void* handle) { Under(v)->xDlClose(Under(v), handle); }
int Randomness(sqlite3_vfs* v, int n, char* out) { return Under(v)->xRandomness(Under(v), n, out); }
int Sleep(sqlite3_vfs* v, int micro) { return Under(v)->xSleep(Under(v), micro); }
int CurrentTime(sqlite3_vfs* v, double* out) { return Under(v)->xCurrentTime(Under(v), out); }
int GetLastError(sqlite3_vfs* v, int n, char* out) { return Under(v)->xGetLastError(Under(v), n, out); }
int CurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* out) { return Under(v)->xCurrentTimeInt64(Under(v), out); }

constexpr const char* kName = "nr-read-ahead";

}  // namespace

const char* ReadAheadVfsName() {
  static std::once_flag once;
  std::call_once(once, [] {
    ConfigureSqlite();  // before SQLite initialises itself for the first time
    static sqlite3_vfs layer{};
    sqlite3_vfs* under = sqlite3_vfs_find(nullptr);
    layer.iVersion = 2;
    layer.szOsFile = static_cast<int>(sizeof(File)) + under->szOsFile;
    layer.mxPathname = under->mxPathname;
    layer.zName = kName;
    layer.pAppData = under;
    layer.xOpen = Open;
    layer.xDelete = Delete;
    layer.xAccess = Access;
    layer.xFullPathname = FullPathname;
    layer.xDlOpen = DlOpen;
    layer.xDlError = DlError;
    layer.xDlSym = DlSym;
    layer.xDlClose = DlClose;
    layer.xRandomness = Randomness;
    layer.xSleep = Sleep;
    layer.xCurrentTime = CurrentTime;
    layer.xGetLastError = GetLastError;
    layer.xCurrentTimeInt64 = under->iVersion >= 2 && under->xCurrentTimeInt64 ? CurrentTimeInt64 : nullptr;
    sqlite3_vfs_register(&layer, 0);
  });
  return kName;
}

}  // namespace nr::standin
