#include "platform/store/PlayerPrefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <system_error>
#include <variant>

#include "platform/app/Application.h"
#include "platform/app/Browser.h"
#include "platform/app/Log.h"
#include "platform/app/ThreadCheck.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Marks a database file as this store's ("FRTL"), with the schema version.
constexpr int APPLICATION_ID = 0x4652544C;
constexpr int SCHEMA_VERSION = 1;
constexpr int BUSY_TIMEOUT_MS = 2000;

// The kind column; also the index of the value's alternative in Value.
enum Kind : int { KIND_INT = 0, KIND_FLOAT = 1, KIND_STRING = 2 };
using Value = std::variant<int, float, std::string>;

// Why a store file could not be used. A Corrupt file is moved aside and a new
// one started; an Unavailable one is left alone.
enum class Fault { None, Corrupt, Unavailable };

struct OpenResult {
    Fault fault = Fault::None;
    std::string message;
    bool busy = false;  // another connection holds the store
};

struct Store {
    bool opened = false;  // opening was attempted; cleared by ResetRunState()
    fs::path path;        // empty when values live in memory only
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    std::map<std::string, Value, std::less<>> values;
    int batchDepth = 0;          // Batch objects alive
    bool inTransaction = false;  // the outermost one began a transaction
    // SQLite rolled the batch's transaction back after a failed write: the
    // rest of the batch stays in memory, so that none of it is on the disk.
    bool batchLost = false;
};

// Every entry point reaches the store through here.
Store& S() {
    FRETLINE_ASSERT_MAIN_THREAD();
    static Store store;
    return store;
}

Fault Classify(int rc) {
    int primary = rc & 0xff;
    return (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) ? Fault::Corrupt
                                                                   : Fault::Unavailable;
}

OpenResult Failed(sqlite3* db, int rc, const std::string& what) {
    const int primary = rc & 0xff;
    return {Classify(rc), what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)),
            primary == SQLITE_BUSY || primary == SQLITE_LOCKED};
}

void Finalize(sqlite3_stmt*& statement) {
    sqlite3_finalize(statement);
    statement = nullptr;
}

void CloseDb(Store& s) {
    // A batch still open when the store closes keeps nothing on the disk.
    if (s.inTransaction) sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    s.inTransaction = false;
    Finalize(s.upsert);
    Finalize(s.remove);
    Finalize(s.removeAll);
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}

// Runs a statement that yields at most one row; its first column, if any,
// goes to `firstColumn`.
int Query(sqlite3* db, const char* sql, std::string* firstColumn = nullptr) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW && firstColumn != nullptr) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        *firstColumn = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(statement);
    return (rc == SQLITE_ROW || rc == SQLITE_DONE) ? SQLITE_OK : rc;
}

OpenResult CreateSchema(sqlite3* db) {
    const std::string sql =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL,"
        " kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)), value);"
        "PRAGMA application_id = " +
        std::to_string(APPLICATION_ID) +
        ";PRAGMA user_version = " + std::to_string(SCHEMA_VERSION) + ";COMMIT;";
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return {Classify(rc), "cannot create the store: " + message};
    }
    return {};
}

// Reads every row into `values`. Rows that do not hold a value of their kind
// (written by hand, say) are skipped with a log line.
OpenResult LoadValues(sqlite3* db, const fs::path& path,
                      std::map<std::string, Value, std::less<>>& values) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &select, nullptr);
    if (rc != SQLITE_OK)
        return {Fault::Corrupt, std::string("wrong schema: ") + sqlite3_errmsg(db)};
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        auto keyText = static_cast<const char*>(sqlite3_column_blob(select, 0));
        std::string key(keyText ? keyText : "",
                        static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        int kind = sqlite3_column_int(select, 1);
        int type = sqlite3_column_type(select, 2);
        std::optional<Value> value;
        if (kind == KIND_INT && type == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(select, 2);
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                value = static_cast<int>(v);
        } else if (kind == KIND_FLOAT && type == SQLITE_FLOAT) {
            value = static_cast<float>(sqlite3_column_double(select, 2));
        } else if (kind == KIND_FLOAT && type == SQLITE_NULL) {
            value = std::numeric_limits<float>::quiet_NaN();  // SQLite stores NaN as NULL
        } else if (kind == KIND_STRING && type == SQLITE_TEXT) {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
            value = std::string(text ? text : "",
                                static_cast<std::size_t>(sqlite3_column_bytes(select, 2)));
        }
        if (value)
            values.insert_or_assign(std::move(key), std::move(*value));
        else
            Log::Warning("store '" + path.string() + "': key '" + key +
                         "' holds no value of its type; skipped");
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) return Failed(db, rc, "cannot read the store");
    return {};
}

// Opens `path` as the store, filling `s` on success; on failure `s` holds no
// connection. Until the file has passed the checks the store writes nothing
// to it and its log is neither checkpointed nor deleted, so a file that is
// moved aside keeps what it had.
OpenResult TryOpen(Store& s, const fs::path& path) {
    std::error_code ec;
    bool existed = fs::exists(path, ec);
    const fs::path log = path.string() + "-wal";
    bool hadLog = fs::exists(log, ec);
    // SQLite deletes the log of an empty database file unread.
    if (existed && hadLog && fs::file_size(path, ec) == 0 && !ec && fs::file_size(log, ec) > 0 &&
        !ec)
        return {Fault::Corrupt, "the file is empty but its write-ahead log is not"};
    const fs::path index = path.string() + "-shm";
    const bool hadIndex = fs::exists(index, ec);
    int rc =
        sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    OpenResult result;
    if (rc != SQLITE_OK) {
        result = Failed(s.db, rc, "cannot open");
        if (existed) result.fault = Fault::Corrupt;
        CloseDb(s);
        return result;
    }
    sqlite3_extended_result_codes(s.db, 1);
    sqlite3_busy_timeout(s.db, BUSY_TIMEOUT_MS);
    // A log that was there before may hold the last commits of a file that
    // fails its checks; closing must not fold it in or delete it. One that the
    // open made is empty and may go.
    if (hadLog) sqlite3_db_config(s.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    auto fail = [&](OpenResult r) {
        CloseDb(s);
        s.values.clear();
        // A log or an index that this open made and could not use (a folder
        // that cannot be written, a full disk) holds nothing: it must not
        // stay behind. One that was there before is left as it was.
        if (r.fault == Fault::Unavailable && !r.busy) {
            if (!hadLog) fs::remove(log, ec);
            if (!hadIndex) fs::remove(index, ec);
        }
        return r;
    };
    // The check is the first statement that reads the file, so a file that is
    // not a database fails here.
    std::string check;
    if ((rc = Query(s.db, "PRAGMA integrity_check", &check)) != SQLITE_OK)
        return fail(Failed(s.db, rc, "cannot read the file"));
    if (check != "ok") {
        std::replace(check.begin(), check.end(), '\n', ' ');  // one log line
        return fail({Fault::Corrupt, "integrity check failed: " + check});
    }

    std::string applicationId, version, objects;
    if ((rc = Query(s.db, "PRAGMA application_id", &applicationId)) != SQLITE_OK ||
        (rc = Query(s.db, "PRAGMA user_version", &version)) != SQLITE_OK ||
        (rc = Query(s.db, "SELECT count(*) FROM sqlite_schema", &objects)) != SQLITE_OK)
        return fail(Failed(s.db, rc, "cannot read the schema"));
    bool empty = applicationId == "0" && version == "0" && objects == "0";
    if (!empty && (applicationId != std::to_string(APPLICATION_ID) ||
                   version != std::to_string(SCHEMA_VERSION)))
        return fail({Fault::Corrupt, "not a store of this application (application id " +
                                         applicationId + ", version " + version + ")"});

    // The statements fail to prepare where the table is not the store's.
    auto prepare = [&]() -> OpenResult {
        const char* upsert =
            "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
            " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
        if (sqlite3_prepare_v2(s.db, upsert, -1, &s.upsert, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(s.db, "DELETE FROM prefs WHERE key = ?1", -1, &s.remove, nullptr) !=
                SQLITE_OK ||
            sqlite3_prepare_v2(s.db, "DELETE FROM prefs", -1, &s.removeAll, nullptr) != SQLITE_OK)
            return {Fault::Corrupt, std::string("wrong schema: ") + sqlite3_errmsg(s.db)};
        return {};
    };
    if (!empty) {
        OpenResult ready = prepare();
        if (ready.fault == Fault::None) ready = LoadValues(s.db, path, s.values);
        if (ready.fault != Fault::None) return fail(ready);
    }

    // WAL: a commit is one append to the log, and with synchronous=FULL the log
    // is synced at every commit, so a finished write survives a crash or a
    // power cut. Where WAL is not available the rollback journal with
    // synchronous=FULL gives the same guarantee.
    std::string mode;
    if ((rc = Query(s.db, "PRAGMA journal_mode = WAL", &mode)) != SQLITE_OK)
        return fail(Failed(s.db, rc, "cannot set the journal mode"));
    if (mode != "wal")
        Log::Warning("store '" + path.string() + "': journal mode stays '" + mode + "'");
    if ((rc = Query(s.db, "PRAGMA synchronous = FULL")) != SQLITE_OK)
        return fail(Failed(s.db, rc, "cannot set synchronous writes"));

    if (empty) {
        OpenResult created = CreateSchema(s.db);
        if (created.fault == Fault::None) created = prepare();
        if (created.fault != Fault::None) return fail(created);
    }
    // A good store folds its log back into the file when it is closed.
    sqlite3_db_config(s.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    s.path = path;
    return {};
}

// `path` as an SQLite URI, every byte outside the unreserved set escaped.
std::string FileUri(const fs::path& path, const char* query) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(HEX[c >> 4]);
            uri.push_back(HEX[c & 0xf]);
        }
    }
    return uri + "?" + query;
}

// The values of a store that cannot be written (a read-only folder or file,
// a full disk), read without creating, locking or changing anything: first
// with its log, when the log and its index can be read as they are, then as
// an immutable file. Fills `values` on success; nothing stays open.
OpenResult ReadOnly(const fs::path& path, std::map<std::string, Value, std::less<>>& values,
                    bool& logUnread) {
    std::error_code ec;
    const fs::path log = path.string() + "-wal";
    const bool hasLog = fs::file_size(log, ec) > 0 && !ec;
    const fs::path index = path.string() + "-shm";
    const bool hadIndex = fs::exists(index, ec);
    OpenResult result{Fault::Unavailable, "not tried"};
    for (const char* query : {"mode=ro", "immutable=1"}) {
        if (!hasLog && std::string_view(query) == "mode=ro") continue;
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(FileUri(path, query).c_str(), &db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        std::string check, applicationId, version;
        if (rc == SQLITE_OK) rc = Query(db, "PRAGMA integrity_check", &check);
        if (rc == SQLITE_OK) rc = Query(db, "PRAGMA application_id", &applicationId);
        if (rc == SQLITE_OK) rc = Query(db, "PRAGMA user_version", &version);
        if (rc != SQLITE_OK) {
            result = Failed(db, rc, "cannot read the file");
        } else if (check != "ok") {
            result = {Fault::Corrupt, "integrity check failed"};
        } else if (applicationId != std::to_string(APPLICATION_ID) ||
                   version != std::to_string(SCHEMA_VERSION)) {
            result = {Fault::Corrupt, "not a store of this application"};
        } else {
            values.clear();
            result = LoadValues(db, path, values);
            if (result.fault != Fault::None) values.clear();
        }
        sqlite3_close_v2(db);
        // A read-only connection may make an index for the log, where the
        // folder lets it; none must stay behind.
        if (!hadIndex) fs::remove(index, ec);
        if (result.fault == Fault::None) {
            logUnread = hasLog && std::string_view(query) != "mode=ro";
            return result;
        }
    }
    return result;
}

std::string TimeStamp() {
    LocalDateTime now = Application::Now();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    return buffer;
}

// Renames `path` and its -wal, -shm and -journal files with a ".corrupt-<time>" suffix.
// Returns the new name of `path`, or nullopt (logged) when a new store must
// not be started there: the file stays, or its log stays, which would be
// replayed into the new store.
std::optional<fs::path> MoveAside(const fs::path& path) {
    std::error_code ec;
    std::string base = path.string();
    std::string stamp = TimeStamp();
    std::string suffix = ".corrupt-" + stamp;
    auto taken = [&](const std::string& s) {
        for (const char* extra : {"", "-wal", "-shm", "-journal"})
            if (fs::exists(fs::symlink_status(base + extra + s, ec))) return true;
        return false;
    };
    for (int n = 2; taken(suffix); ++n) suffix = ".corrupt-" + stamp + "-" + std::to_string(n);
    fs::path aside = base + suffix;
    fs::rename(path, aside, ec);
    if (ec) {
        Log::Error("store '" + base + "' cannot be moved to '" + aside.string() +
                   "': " + ec.message());
        return std::nullopt;
    }
    for (const char* extra : {"-wal", "-shm", "-journal"}) {
        fs::path from = base + extra;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::path to = base + extra + suffix;
        fs::rename(from, to, ec);
        if (!ec) continue;
        Log::Error("store '" + base + "': cannot move '" + from.string() + "' to '" + to.string() +
                   "': " + ec.message());
        // A stale index is rebuilt and a stale journal beside an empty file is
        // dropped, but a log that stays would be replayed into the new store.
        if (std::string_view(extra) == "-wal") return std::nullopt;
    }
    return aside;
}

bool OpenStore(const fs::path& path) {
    Store& s = S();
    s.opened = true;
    OpenResult result = TryOpen(s, path);
    if (result.fault == Fault::None) return true;

    if (result.fault == Fault::Corrupt) {
        if (std::optional<fs::path> aside = MoveAside(path)) {
            Log::Error("store '" + path.string() + "' is unusable (" + result.message +
                       "); moved to '" + aside->string() + "', starting a new store");
            result = TryOpen(s, path);
            if (result.fault == Fault::None) return true;
        }
    }
    // A store that is there but cannot be written still holds what the
    // player has earned: read it, and keep the changes of this run in memory.
    std::error_code ec;
    if (result.fault == Fault::Unavailable && !result.busy && fs::is_regular_file(path, ec)) {
        bool logUnread = false;
        if (ReadOnly(path, s.values, logUnread).fault == Fault::None) {
            Log::Warning("store '" + path.string() + "' cannot be written (" + result.message +
                         "); its values are read, changes last for this run only" +
                         (logUnread ? " (the last changes in its log could not be read)" : ""));
            return false;
        }
    }
    Log::Error("store '" + path.string() + "' cannot be used (" + result.message +
               "); values last for this run only");
    return false;
}

Store& Opened() {
    Store& s = S();
    if (!s.opened) OpenStore(Application::PersistentDataPath() / PlayerPrefs::FILE_NAME);
    return s;
}

// Whether writes go to the file now: a store backed by one, outside a batch
// that SQLite has given up.
// A change reached the file: in a browser the page copies the data folder
// to its storage, so that it outlives the tab.
void Committed() {
#ifdef __EMSCRIPTEN__
    platform::browser::PersistData();
#endif
}

bool Writable(const Store& s) {
    return s.db && !s.batchLost;
}

// Runs a prepared write and logs when it fails.
void Run(Store& s, sqlite3_stmt* statement, std::string_view key, const char* what) {
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE && !s.inTransaction) Committed();
    if (rc != SQLITE_DONE) {
        Log::Error("store '" + s.path.string() + "': cannot " + what + " '" + std::string(key) +
                   "': " + sqlite3_errmsg(s.db) + "; the change lasts for this run only");
        // Some faults (a full disk, an I/O error) make SQLite roll back the
        // whole transaction: the batch's earlier writes are gone from the
        // file, so its later ones must not reach it on their own.
        if (s.inTransaction && sqlite3_get_autocommit(s.db)) {
            s.inTransaction = false;
            s.batchLost = true;
            Log::Error("store '" + s.path.string() +
                       "': the batch of writes was rolled back; all of it lasts for this run only");
        }
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

int BindKey(sqlite3_stmt* statement, std::string_view key) {
    return sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int BindValue(sqlite3_stmt* statement, const Value& value) {
    int rc = sqlite3_bind_int(statement, 2, static_cast<int>(value.index()));
    if (rc != SQLITE_OK) return rc;
    if (const int* i = std::get_if<int>(&value)) return sqlite3_bind_int(statement, 3, *i);
    if (const float* f = std::get_if<float>(&value))
        return sqlite3_bind_double(statement, 3, static_cast<double>(*f));
    const std::string& text = std::get<std::string>(value);
    return sqlite3_bind_text64(statement, 3, text.data(), text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
}

// A parameter that cannot be bound (too long, say) must not run the statement
// with a NULL in its place.
bool Bound(Store& s, sqlite3_stmt* statement, int rc, std::string_view key, const char* what) {
    if (rc == SQLITE_OK) return true;
    Log::Error("store '" + s.path.string() + "': cannot " + what + " '" + std::string(key) +
               "': " + sqlite3_errstr(rc) + "; the change lasts for this run only");
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return false;
}

void Write(std::string_view key, Value value) {
    Store& s = Opened();
    if (Writable(s)) {
        int rc = BindKey(s.upsert, key);
        if (rc == SQLITE_OK) rc = BindValue(s.upsert, value);
        if (Bound(s, s.upsert, rc, key, "store")) Run(s, s.upsert, key, "store");
    }
    auto it = s.values.find(key);
    if (it != s.values.end())
        it->second = std::move(value);
    else
        s.values.emplace(std::string(key), std::move(value));
}

template <class T>
const T* Read(std::string_view key) {
    Store& s = Opened();
    auto it = s.values.find(key);
    return it == s.values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    const int* value = Read<int>(key);
    return value ? *value : defaultValue;
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    Write(key, value);
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    const float* value = Read<float>(key);
    return value ? *value : defaultValue;
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Write(key, value);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    const std::string* value = Read<std::string>(key);
    return value ? *value : std::string(defaultValue);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Write(key, std::string(value));
}

PlayerPrefs::Batch::Batch() {
    Store& s = Opened();
    if (s.batchDepth++ > 0 || !s.db) return;
    char* error = nullptr;
    if (sqlite3_exec(s.db, "BEGIN IMMEDIATE", nullptr, nullptr, &error) == SQLITE_OK) {
        s.inTransaction = true;
    } else {
        Log::Error("store '" + s.path.string() + "': cannot begin a batch of writes: " +
                   (error ? error : "unknown fault") + "; its writes are committed one by one");
    }
    sqlite3_free(error);
}

PlayerPrefs::Batch::~Batch() {
    Store& s = S();
    if (s.batchDepth == 0 || --s.batchDepth > 0) return;
    s.batchLost = false;
    if (!s.inTransaction) return;
    s.inTransaction = false;
    char* error = nullptr;
    if (sqlite3_exec(s.db, "COMMIT", nullptr, nullptr, &error) != SQLITE_OK) {
        Log::Error("store '" + s.path.string() + "': cannot commit a batch of writes: " +
                   (error ? error : "unknown fault") + "; its changes last for this run only");
        sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        Committed();
    }
    sqlite3_free(error);
}

bool PlayerPrefs::HasKey(std::string_view key) {
    Store& s = Opened();
    return s.values.find(key) != s.values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    Store& s = Opened();
    if (Writable(s) && Bound(s, s.remove, BindKey(s.remove, key), key, "delete"))
        Run(s, s.remove, key, "delete");
    auto it = s.values.find(key);
    if (it != s.values.end()) s.values.erase(it);
}

void PlayerPrefs::DeleteAll() {
    Store& s = Opened();
    if (Writable(s)) Run(s, s.removeAll, "*", "delete");
    s.values.clear();
}

bool PlayerPrefs::Open(const fs::path& file) {
    ResetRunState();
    return OpenStore(file);
}

void PlayerPrefs::ResetRunState() {
    Store& s = S();
    CloseDb(s);
    s.batchDepth = 0;
    s.batchLost = false;
    s.values.clear();
    s.path.clear();
    s.opened = false;
}

fs::path PlayerPrefs::Path() {
    return S().path;
}

}  // namespace platform
