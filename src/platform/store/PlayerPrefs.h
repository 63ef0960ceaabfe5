// The persistent key-value store: int, float and string values under string
// keys, kept in one SQLite file, prefs.db in Application::PersistentDataPath().
//
// Contract:
// - Typed: a value keeps the type it was written with. A Get of another type
//   than the stored one returns the caller's default, as does a missing key.
//   Setting a key with another type replaces the value and its type.
// - Durable: every Set and Delete outside a Batch is committed before it
//   returns (WAL journal with synchronous=FULL, so the commit is on the disk,
//   not only in the page cache); a process killed right after a call loses
//   nothing.
// - Atomic batches: while a Batch lives, the writes are committed together
//   when it ends, in one transaction: a process killed before that keeps
//   none of them (reads see them at once as always). A write that fails
//   inside a batch and makes SQLite roll the transaction back keeps the
//   whole batch, later writes included, in memory only (logged).
// - Keys and string values are arbitrary bytes (NUL included) and are stored
//   literally; they never become part of an SQL text.
// - The store opens on first use. A file that is not a database of this
//   store (wrong application id, version or table), fails its integrity
//   check, cannot be opened although it exists, or is empty beside a log, is
//   renamed to "<file>.corrupt-<yyyymmdd-hhmmss>" (a "-2", "-3"… is added
//   when that name is taken) with its -wal, -shm and -journal files, never
//   deleted; the move is logged with both paths and the fault, and a new
//   store is started. A store that is busy in another process or cannot be
//   created is not touched: it is logged and the values live in memory for
//   the rest of the run, as they do when the new store cannot be started.
// - A good store that cannot be written (a read-only folder or file, a disk
//   too full for its log and index) is read without changing anything (read
//   only; as an immutable file where its log cannot be read either), and
//   logged once: its values read back, this run's changes live in memory
//   only. A log or index file that the failed open made is removed.
// - A write that fails (disk full, read-only file) is logged with the file and
//   the fault; the value still reads back for the rest of the run.
// - Every value is held in memory too, so reads never touch the disk.
//
// main thread only
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

class PlayerPrefs {
  public:
    static constexpr const char* FILE_NAME = "prefs.db";

    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);

    // Every write made while it lives (on this thread, the only one) is
    // committed together at its end. Batches may nest; the outermost one
    // commits. A batch that cannot begin or commit is logged with the file
    // and the fault; its values still read back for the rest of the run.
    class [[nodiscard]] Batch {
      public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Closes the store in use and opens `file` in its place (creating it when
    // missing), with the same checks as the first use. Returns true when the
    // values are backed by a file, false when they live in memory only (the
    // fault is logged).
    static bool Open(const std::filesystem::path& file);
    // Closes the store and forgets the values held in memory; the next call
    // opens prefs.db in the data folder of that time (for tests, and after the
    // data folder changes). Values written so far are on the disk already.
    static void ResetRunState();
    // The file in use; empty before the first use, after ResetRunState() and while
    // values live in memory only.
    static std::filesystem::path Path();
};

}  // namespace platform
