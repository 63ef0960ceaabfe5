// The store's handling of files it cannot use, of folders it cannot write and
// of a process that dies right after a write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/app/Log.h"
#include "platform/store/FaultyDisk.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/PrefsFixture.h"

namespace prefstest {
namespace {

using platform::Log;
using testutil::ReadFile;
using testutil::ScopedEnv;
using testutil::TempDir;

// 2024-03-05 07:15:09 UTC
constexpr std::time_t CLOCK_SECONDS = 1709622909;
constexpr const char* STAMP = "20240305-071509";

// A fixture whose clock stands still, so the names of moved files are known.
class PlayerPrefsRecovery : public PlayerPrefsTest {
  protected:
    void SetUp() override {
        PlayerPrefsTest::SetUp();
        ScopedEnv::Set("TZ", "UTC0");
        Application::SetClock([] { return std::chrono::system_clock::from_time_t(CLOCK_SECONDS); });
    }

    fs::path AsideFile(const std::string& suffix = "") const {
        return dir / (std::string(PlayerPrefs::FILE_NAME) + ".corrupt-" + STAMP + suffix);
    }

    ScopedEnv env{"TZ"};
};

// The bytes of a store file with `count` string values, written by the store
// itself in `scratch` and closed, so the whole of it is in the main file.
std::string RealStore(const TempDir& scratch, int count, const std::string& sql = "") {
    const fs::path file = scratch / "real.db";
    EXPECT_TRUE(PlayerPrefs::Open(file));
    for (int i = 0; i < count; ++i)
        PlayerPrefs::SetString("key" + std::to_string(i), std::string(200, char('a' + i % 26)));
    PlayerPrefs::ResetRunState();
    if (!sql.empty()) Exec(file, sql);
    EXPECT_FALSE(fs::exists(scratch / "real.db-wal"));
    return ReadFile(file);
}

std::string SqliteFile(const TempDir& scratch, const std::string& sql) {
    const fs::path file = scratch / "other.db";
    Exec(file, sql);
    return ReadFile(file);
}

struct CorruptCase {
    const char* name;
    std::function<std::string(const TempDir&)> make;  // the file's bytes
    const char* fault;                                // in the log line
};

const CorruptCase CORRUPT_CASES[] = {
    {"GarbageBytes",
     [](const TempDir&) {
         std::string bytes(8192, '\0');
         std::uint32_t x = 12345;
         for (char& c : bytes) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
         return bytes;
     },
     "not a database"},
    {"ShortTextFile", [](const TempDir&) { return std::string("volume=3\nname=rock\n"); },
     "not a database"},
    {"TruncatedInTheMiddle",
     [](const TempDir& scratch) {
         std::string bytes = RealStore(scratch, 300);
         return bytes.substr(0, bytes.size() / 2);
     },
     "malformed"},
    {"TruncatedWithinAPage",
     [](const TempDir& scratch) { return RealStore(scratch, 300).substr(0, 4096 * 3 + 1000); },
     "malformed"},
    {"OnlyTheHeaderLeft",
     [](const TempDir& scratch) { return RealStore(scratch, 300).substr(0, 100); }, "malformed"},
    {"DamagedPage",
     [](const TempDir& scratch) {
         std::string bytes = RealStore(scratch, 300);
         for (std::size_t i = 4096 * 2 + 8; i < 4096 * 2 + 64; ++i) bytes[i] = '\xa5';
         return bytes;
     },
     "integrity check"},
    {"ForeignDatabase",
     [](const TempDir& scratch) {
         return SqliteFile(scratch,
                           "CREATE TABLE scores (name TEXT, points INTEGER);"
                           "INSERT INTO scores VALUES ('a', 1);");
     },
     "application id 0"},
    {"NewerSchemaVersion",
     [](const TempDir& scratch) { return RealStore(scratch, 3, "PRAGMA user_version = 2"); },
     "version 2"},
    {"NoPrefsTable",
     [](const TempDir& scratch) {
         return RealStore(scratch, 3, "DROP TABLE prefs; CREATE TABLE other (x);");
     },
     "wrong schema"},
    // Not in WAL mode: checking it must not switch it over before it goes aside.
    {"OwnMarksButNoPrefsTable",
     [](const TempDir& scratch) {
         return SqliteFile(scratch,
                           "PRAGMA application_id = 1179800652; PRAGMA user_version = 1;"  // "FRTL"
                           "CREATE TABLE other (x);");
     },
     "wrong schema"},
    {"PrefsTableWithoutKind",
     [](const TempDir& scratch) {
         return RealStore(scratch, 3,
                          "DROP TABLE prefs; CREATE TABLE prefs (key TEXT PRIMARY KEY, value);");
     },
     "wrong schema"},
};

void PrintTo(const CorruptCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayerPrefsCorrupt : public PlayerPrefsRecovery,
                           public ::testing::WithParamInterface<CorruptCase> {};

// The unusable file is renamed, byte for byte, the rename and the fault are
// logged, and a fresh store takes its place and keeps what is written to it.
TEST_P(PlayerPrefsCorrupt, FileIsMovedAsideLoggedAndAFreshStoreStarts) {
    TempDir scratch;
    const std::string bytes = GetParam().make(scratch);
    PlayerPrefs::ResetRunState();
    dir.Write(PlayerPrefs::FILE_NAME, bytes);

    Log::Capture log;
    EXPECT_FALSE(PlayerPrefs::HasKey("key0"));
    EXPECT_EQ(PlayerPrefs::GetInt("fresh", -1), -1);
    EXPECT_EQ(PlayerPrefs::Path(), StoreFile());
    ASSERT_EQ(Aside(), std::vector<fs::path>{AsideFile()});
    EXPECT_EQ(ReadFile(AsideFile()), bytes);
    EXPECT_TRUE(log.Contains({StoreFile().string(), AsideFile().string(), GetParam().fault}))
        << testing::PrintToString(log.Lines().empty() ? "" : log.Lines().front().text);

    PlayerPrefs::SetInt("fresh", 1);
    PlayerPrefs::ResetRunState();
    log.Clear();
    EXPECT_EQ(PlayerPrefs::GetInt("fresh", -1), 1);
    EXPECT_EQ(Aside().size(), 1u) << "the fresh store passes its own checks";
    EXPECT_TRUE(log.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerPrefsCorrupt, ::testing::ValuesIn(CORRUPT_CASES),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A file goes aside with its log and index; a second bad file in the same
// second does not overwrite the first one's copy.
TEST_F(PlayerPrefsRecovery, CompanionFilesMoveAlongAndEarlierCopiesAreKept) {
    dir.Write(PlayerPrefs::FILE_NAME, "first bad file");
    dir.Write(std::string(PlayerPrefs::FILE_NAME) + "-wal", "first log");
    dir.Write(std::string(PlayerPrefs::FILE_NAME) + "-shm", "first index");
    Log::Capture firstLog;
    EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
    EXPECT_EQ(ReadFile(AsideFile()), "first bad file");
    EXPECT_EQ(ReadFile(dir / (std::string(PlayerPrefs::FILE_NAME) + "-wal.corrupt-" + STAMP)),
              "first log");
    // The index is derived from the log; SQLite may have rebuilt it.
    EXPECT_TRUE(fs::exists(dir / (std::string(PlayerPrefs::FILE_NAME) + "-shm.corrupt-" + STAMP)));
    PlayerPrefs::SetInt("k", 1);

    PlayerPrefs::ResetRunState();
    std::error_code ec;
    for (const char* extra : {"", "-wal", "-shm"})
        fs::remove(dir / (std::string(PlayerPrefs::FILE_NAME) + extra), ec);
    dir.Write(PlayerPrefs::FILE_NAME, "second bad file");
    Log::Capture log;
    EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
    EXPECT_EQ(ReadFile(AsideFile()), "first bad file");
    EXPECT_EQ(ReadFile(AsideFile("-2")), "second bad file");
    EXPECT_TRUE(log.Contains({AsideFile("-2").string()}));
    EXPECT_EQ(Aside().size(), 4u);
}

// SQLite would drop the log of an empty file unread; the pair goes aside.
TEST_F(PlayerPrefsRecovery, EmptyFileWithALogIsMovedAsideWithIt) {
    const std::string log(4096, 'L');
    dir.Write(PlayerPrefs::FILE_NAME, "");
    dir.Write(std::string(PlayerPrefs::FILE_NAME) + "-wal", log);
    Log::Capture capture;
    PlayerPrefs::SetInt("k", 1);
    EXPECT_EQ(ReadFile(AsideFile()), "");
    EXPECT_EQ(ReadFile(dir / (std::string(PlayerPrefs::FILE_NAME) + "-wal.corrupt-" + STAMP)), log);
    EXPECT_TRUE(capture.Contains({StoreFile().string(), AsideFile().string(), "empty"}));
    PlayerPrefs::ResetRunState();
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 1);
}

// An empty file with no log is a store that was never written: it is used.
TEST_F(PlayerPrefsRecovery, EmptyFileAloneBecomesTheStore) {
    dir.Write(PlayerPrefs::FILE_NAME, "");
    Log::Capture capture;
    PlayerPrefs::SetInt("k", 1);
    EXPECT_TRUE(Aside().empty());
    EXPECT_EQ(capture.Lines().size(), 0u);
    PlayerPrefs::ResetRunState();
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 1);
}

// Whatever keeps the store from being created, the values live in memory for
// the run, the fault is logged once with the file, and nothing is persisted.
void ExpectMemoryOnly(const fs::path& storeFile, const Log::Capture& log) {
    EXPECT_TRUE(PlayerPrefs::Path().empty());
    EXPECT_TRUE(log.Contains({storeFile.string(), "this run only"}))
        << (log.Lines().empty() ? "no log line" : log.Lines().back().text);
    const auto lines = log.Lines().size();

    PlayerPrefs::SetInt("int", 3);
    PlayerPrefs::SetFloat("float", 0.5f);
    PlayerPrefs::SetString("string", "kept");
    PlayerPrefs::SetString("gone", "x");
    PlayerPrefs::DeleteKey("gone");
    EXPECT_EQ(PlayerPrefs::GetInt("int"), 3);
    EXPECT_EQ(PlayerPrefs::GetFloat("float"), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("string"), "kept");
    EXPECT_EQ(PlayerPrefs::GetString("int", "d"), "d");
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
    EXPECT_EQ(log.Lines().size(), lines) << "memory-only writes are not faults of their own";
    EXPECT_FALSE(fs::exists(storeFile));

    PlayerPrefs::ResetRunState();
    EXPECT_FALSE(PlayerPrefs::HasKey("int"));
}

TEST_F(PlayerPrefsTest, DataFolderThatCannotBeCreatedFallsBackToMemory) {
    dir.Write("file", "a file where the folder should be");
    Application::SetDataDirOverride(dir / "file" / "data");
    Log::Capture log;
    EXPECT_EQ(PlayerPrefs::GetInt("int", -1), -1);
    ExpectMemoryOnly(dir / "file" / "data" / PlayerPrefs::FILE_NAME, log);
}

TEST_F(PlayerPrefsTest, ReadOnlyDataFolderFallsBackToMemory) {
    FaultyDisk disk(FaultyDisk::Kind::ReadOnlyFolder);
    Log::Capture log;
    EXPECT_EQ(PlayerPrefs::GetInt("int", -1), -1);
    ExpectMemoryOnly(StoreFile(), log);
}

// A good store in a folder that cannot be written, or on a disk too full for
// its log and index, keeps what it holds for the run: its values read back,
// one line says changes are not kept, and no file is left or changed.
TEST_F(PlayerPrefsTest, StoreThatCannotBeWrittenIsStillRead) {
    for (const auto kind : {FaultyDisk::Kind::ReadOnlyFolder, FaultyDisk::Kind::FullDisk}) {
        SCOPED_TRACE(kind == FaultyDisk::Kind::FullDisk ? "full disk" : "read-only folder");
        ASSERT_TRUE(PlayerPrefs::Open(StoreFile()));
        PlayerPrefs::SetInt("unlocked/fm", 1);
        PlayerPrefs::SetString("name", "rock");
        PlayerPrefs::ResetRunState();
        const std::string before = ReadFile(StoreFile());
        {
            FaultyDisk disk(kind);
            Log::Capture log;
            EXPECT_EQ(PlayerPrefs::GetInt("unlocked/fm"), 1);
            EXPECT_EQ(PlayerPrefs::GetString("name"), "rock");
            PlayerPrefs::SetInt("unlocked/gm", 1);
            EXPECT_EQ(PlayerPrefs::GetInt("unlocked/gm"), 1);
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_TRUE(log.Contains({StoreFile().string(), "this run only"}))
                << log.Lines().front().text;
            PlayerPrefs::ResetRunState();
        }
        EXPECT_EQ(ReadFile(StoreFile()), before);
        for (const char* extra : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(fs::exists(StoreFile().string() + extra)) << extra;
        EXPECT_TRUE(Aside().empty());
        EXPECT_FALSE(PlayerPrefs::Open(StoreFile()) && PlayerPrefs::HasKey("unlocked/gm"));
        PlayerPrefs::ResetRunState();
    }
}

// --- Durability ---------------------------------------------------------------

struct Step {
    enum Op { SetValue, Delete, DeleteAll } op;
    std::string key;
    Stored value;
};

void Apply(const Step& step) {
    switch (step.op) {
        case Step::SetValue:
            Set(step.key, step.value);
            break;
        case Step::Delete:
            PlayerPrefs::DeleteKey(step.key);
            break;
        case Step::DeleteAll:
            PlayerPrefs::DeleteAll();
            break;
    }
}

// Forks, lets the child apply `step` to the store and kill itself the moment
// the call returns, without closing anything. Returns true when the child died
// of that signal.
bool ApplyInChildAndKillIt(const Step& step) {
    PlayerPrefs::ResetRunState();  // the child opens its own connection
    pid_t pid = ::fork();
    if (pid == 0) {
        Apply(step);
        ::raise(SIGKILL);
        ::_exit(1);
    }
    if (pid < 0) return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Each kind of write is on the disk when the call returns: a child process
// makes it and is killed at once; the parent then opens the store and finds
// the state that every step so far has made.
// Forks rather than starts threads; the child only calls the store.
class PlayerPrefsDurability : public PlayerPrefsTest {};

TEST_F(PlayerPrefsDurability, EveryWriteSurvivesAKillRightAfterIt) {
    const Step steps[] = {
        {Step::SetValue, "count", 1},
        {Step::SetValue, "volume", 0.25f},
        {Step::SetValue, "name", std::string("Акустика 'n' \"quotes\"")},
        {Step::SetValue, "count", 2},
        {Step::SetValue, "count", std::string("now text")},
        {Step::Delete, "volume", 0},
        {Step::DeleteAll, "", 0},
        {Step::SetValue, "after", 7},
    };
    std::map<std::string, Stored> model;
    std::set<std::string> everUsed;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.op == Step::DeleteAll ? "DeleteAll" : step.key);
        ASSERT_TRUE(ApplyInChildAndKillIt(step));
        if (step.op == Step::SetValue) model[step.key] = step.value;
        if (step.op == Step::Delete) model.erase(step.key);
        if (step.op == Step::DeleteAll) model.clear();
        if (!step.key.empty()) everUsed.insert(step.key);

        Log::Capture log;
        for (const auto& [key, value] : model) ExpectStored(key, value);
        for (const std::string& key : everUsed) {
            EXPECT_EQ(PlayerPrefs::HasKey(key), model.contains(key)) << key;
        }
        EXPECT_EQ(log.Lines().size(), 0u);
        EXPECT_TRUE(Aside().empty());
    }
}

}  // namespace
}  // namespace prefstest
