#pragma once
// A file layer under SQLite that reads a database file in blocks of 16 pages when a
// statement walks it in order, so that a scan makes one system call per block instead of
// one per page (each call costs several microseconds here, and several threads reading
// at once pay more for them than one). Random reads still read one page.
//
// The blocks of a connection's file are kept only while its transaction lasts: a block
// is dropped at every lock change (the start or end of a transaction, a read mark taken in
// the write-ahead log's index) and at every write through the connection. Within one
// transaction the database file's pages a connection reads do not change (a checkpoint
// never overwrites a page a reader still needs from the file), which is what SQLite's
// own page cache relies on too.

namespace nr::standin {

// The name of the layer, registered with the first call (not as the default of the
// process): opening a connection with it (sqlite3_open_v2's last argument) makes the
// files it attaches use it too.
const char* ReadAheadVfsName();

}  // namespace nr::standin
