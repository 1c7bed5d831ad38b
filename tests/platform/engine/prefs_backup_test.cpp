// Backups of the progress store: taken at safe moments with every committed value, skipped when nothing
// changed, rotated, left as they were when one cannot be written; restored when the file is damaged or
// missing, the newest good one first, a bad one skipped and kept; and a game killed at random moments
// while it plays and backs up.
#include "prefs_store_fixture.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <regex>
#include <thread>
#include <variant>

namespace df {
namespace {

using namespace test;
using Outcome = PrefsStore::BackupOutcome;

class PrefsBackupTest : public PrefsStoreTest {
protected:
    fs::path backup(int n) const { return PrefsStore::backupPath(file, n); }
    static std::optional<std::string> cashIn(const fs::path& copy) { return RawFile(copy).value("cashEarned"); }
    int warnings() const { return countLevel(LogLevel::Warning); }
    static std::string lastWarning() {
        std::string last;
        for (const LogLine& line : log::captured()) {
            last = line.level == LogLevel::Warning ? line.text : last;
        }
        return last;
    }
    // Every captured warning, one a line.
    static std::string warningLines() {
        std::string text;
        for (const LogLine& line : log::captured()) {
            text += line.level == LogLevel::Warning ? line.text + "\n" : "";
        }
        return text;
    }
};

bool mentions(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// "restored the backup <backup> from YYYY-MM-DD HH:MM:SS": which backup came back, and from when.
bool namesRestore(const std::string& text, const fs::path& backup) {
    const std::string prefix = "restored the backup " + backup.string() + " from ";
    const std::size_t at = text.find(prefix);
    return at != std::string::npos &&
           std::regex_search(text.substr(at + prefix.size()), std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"));
}

TEST_F(PrefsBackupTest, ABackupHoldsEveryCommittedValueAndIsSkippedWhenNothingChanged) {
    auto store = openStore();
    ASSERT_TRUE(store);
    store->setInt("cashEarned", 1250);
    store->setString("robot", "robot3");
    EXPECT_EQ(store->backUp(), Outcome::Written);
    {
        RawFile copy(backup(1));
        EXPECT_EQ(copy.value("cashEarned"), "1250");
        EXPECT_EQ(copy.value("robot"), "'robot3'");
        EXPECT_EQ(copy.integrity(), "ok");
        EXPECT_EQ(copy.applicationId(), std::to_string(0x44465047));
    }
    // A file complete in itself: a plain journal mode in its header, no log or temporary copy beside it.
    EXPECT_EQ(readBytes(backup(1)).at(18), 1);
    EXPECT_EQ(filesStartingWith("progress.db.backup"), std::vector<fs::path>{backup(1)});

    EXPECT_EQ(store->backUp(), Outcome::Unchanged);
    store->setInt("cashEarned", 1250);
    EXPECT_EQ(store->backUp(), Outcome::Unchanged) << "writing the value a key holds is no change";

    // Inside a frame the backup waits for the frame's commit and holds the whole frame.
    store->beginFrame();
    store->setInt("cashEarned", 2000);
    EXPECT_EQ(store->backUp(), Outcome::AtFrameEnd);
    store->setInt("Weapons2", 1);
    EXPECT_EQ(cashIn(backup(1)), "1250");
    store->endFrame();
    EXPECT_EQ(cashIn(backup(1)), "2000");
    EXPECT_EQ(RawFile(backup(1)).value("Weapons2"), "1");
    EXPECT_EQ(cashIn(backup(2)), "1250");
    store.reset();

    // A new run compares with the newest backup instead of copying the same values again.
    store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->backUp(), Outcome::Unchanged);
    store->deleteKey("robot");
    EXPECT_EQ(store->backUp(), Outcome::Written);
    EXPECT_EQ(RawFile(backup(1)).value("robot"), std::nullopt);
    EXPECT_EQ(cashIn(backup(3)), "1250");

    EXPECT_EQ(PrefsStore::inMemory()->backUp(), Outcome::InMemory);
    EXPECT_EQ(warnings() + countLevel(LogLevel::Error), 0) << warningLines();
}

TEST_F(PrefsBackupTest, TheRotationKeepsTheNewestThree) {
    auto store = openStore();
    ASSERT_TRUE(store);
    for (int cash = 1; cash <= 5; ++cash) {
        store->setInt("cashEarned", cash);
        ASSERT_EQ(store->backUp(), Outcome::Written);
    }
    EXPECT_EQ(cashIn(backup(1)), "5");
    EXPECT_EQ(cashIn(backup(2)), "4");
    EXPECT_EQ(cashIn(backup(3)), "3");
    EXPECT_EQ(filesStartingWith("progress.db.backup").size(), 3u);
}

TEST_F(PrefsBackupTest, ABackupThatCannotBeWrittenLeavesTheBackupsAndIsTriedAgain) {
    auto store = openStore();
    ASSERT_TRUE(store);
    store->setInt("cashEarned", 10);
    ASSERT_EQ(store->backUp(), Outcome::Written);
    store->setInt("cashEarned", 20);
    const std::string before = readBytes(backup(1));
    log::clearCaptured();
    {
        NoRoomOnDisk full;
        EXPECT_EQ(store->backUp(), Outcome::Failed);
        EXPECT_EQ(store->backUp(), Outcome::Failed);
    }
    EXPECT_EQ(readBytes(backup(1)), before);
    EXPECT_EQ(filesStartingWith("progress.db.backup"), std::vector<fs::path>{backup(1)}) << "no partial copy left";
    ASSERT_EQ(warnings(), 1) << "one warning for the failing streak\n" << warningLines();
    EXPECT_TRUE(firstLine(LogLevel::Warning).starts_with("cannot back up progress store " + file.string() + ": "))
        << firstLine(LogLevel::Warning);

    EXPECT_EQ(store->backUp(), Outcome::Written);
    EXPECT_EQ(cashIn(backup(1)), "20");
    EXPECT_EQ(cashIn(backup(2)), "10");
}

class DamagedWithBackupsTest : public PrefsBackupTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedWithBackupsTest, TheFileIsMovedAsideAndTheNewestBackupRestored) {
    GetParam().make(file);
    ASSERT_FALSE(HasFatalFailure());
    const std::string original = readBytes(file);
    placeBackups(file, {4200, 5000});
    ASSERT_FALSE(HasFatalFailure());
    const std::string newest = readBytes(backup(1));
    const std::string older = readBytes(backup(2));

    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("cashEarned"), 5000);
    EXPECT_EQ(store->keyCount(), 1u);
    const std::vector<fs::path> moved = filesStartingWith("progress.db.corrupt-");
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(readBytes(moved.front()), original);
    ASSERT_EQ(warnings(), 1) << warningLines();
    const std::string warning = firstLine(LogLevel::Warning);
    EXPECT_TRUE(mentions(warning, file.string() + " is damaged")) << warning;
    EXPECT_TRUE(mentions(warning, moved.front().string())) << warning;
    EXPECT_TRUE(namesRestore(warning, backup(1))) << warning;
    EXPECT_EQ(readBytes(backup(1)), newest) << "restoring leaves the backup as it was";
    EXPECT_EQ(readBytes(backup(2)), older);

    // The restored file is the store's own: a write lands in it and the next run reads it quietly.
    store->setInt("cashEarned", 5100);
    store.reset();
    log::clearCaptured();
    store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("cashEarned"), 5100);
    EXPECT_EQ(warnings(), 0) << warningLines();
}

// The same damage in the newest backup: it is skipped, with a warning naming it, and kept as it is.
TEST_P(DamagedWithBackupsTest, ADamagedNewestBackupIsSkippedForTheNextAndKept) {
    placeBackups(file, {4200, 5000});
    ASSERT_FALSE(HasFatalFailure());
    fs::remove(backup(1));
    GetParam().make(backup(1));
    ASSERT_FALSE(HasFatalFailure());
    const std::string damagedBackup = readBytes(backup(1));
    makeShortText(file);
    log::clearCaptured();

    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("cashEarned"), 4200);
    ASSERT_EQ(warnings(), 2) << warningLines();
    EXPECT_TRUE(mentions(firstLine(LogLevel::Warning), "the backup " + backup(1).string() + " fails its check ("))
        << warningLines();
    EXPECT_TRUE(namesRestore(lastWarning(), backup(2))) << warningLines();
    EXPECT_EQ(readBytes(backup(1)), damagedBackup);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedWithBackupsTest, ::testing::ValuesIn(damagedCases()),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(PrefsBackupTest, AMissingFileComesBackFromTheNewestBackup) {
    // A first run has nothing to restore and says nothing.
    ASSERT_TRUE(openStore());
    EXPECT_EQ(warnings(), 0) << warningLines();
    EXPECT_TRUE(filesStartingWith("progress.db.backup").empty());
    fs::remove(file);

    // The file is lost after a killed run that left its write-ahead log: that log must not be read into
    // the restored file.
    ASSERT_EQ(runInChild([&] {
                  auto lost = PrefsStore::open(file);
                  lost.store->setInt("cashEarned", 777);
                  lost.store->setInt("Weapons3", 1);
                  ::_exit(0); // killed: the store never closes
                  return 1;
              }),
              0);
    const std::string lostLog = readBytes(file.string() + "-wal");
    ASSERT_FALSE(lostLog.empty());
    fs::remove(file);
    placeBackups(file, {4200, 5000});
    ASSERT_FALSE(HasFatalFailure());
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("cashEarned"), 5000);
    EXPECT_EQ(store->keyCount(), 1u);
    EXPECT_EQ(RawFile(file).integrity(), "ok");
    ASSERT_EQ(warnings(), 2) << warningLines();
    const std::string restored = lastWarning();
    EXPECT_TRUE(mentions(restored, file.string() + " is missing")) << restored;
    EXPECT_TRUE(namesRestore(restored, backup(1))) << restored;
    const std::vector<fs::path> aside = filesStartingWith("progress.db.corrupt-");
    ASSERT_EQ(aside.size(), 2u) << "the log and its index";
    EXPECT_TRUE(aside.front().string().ends_with("-shm")) << aside.front();
    EXPECT_EQ(readBytes(aside.back()), lostLog);

    store->setInt("cashEarned", 5100);
    store.reset();
    log::clearCaptured();
    ASSERT_EQ(openStore()->getInt("cashEarned"), 5100);
    EXPECT_EQ(warnings(), 0) << warningLines();

    // An empty file beside backups never held progress: it is moved aside and the backup restored.
    writeBytes(file, "");
    log::clearCaptured();
    store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("cashEarned"), 5000);
    ASSERT_EQ(warnings(), 1) << warningLines();
    EXPECT_TRUE(mentions(lastWarning(), file.string() + " is empty; moved it aside to ")) << lastWarning();
    EXPECT_TRUE(namesRestore(lastWarning(), backup(1))) << lastWarning();
    EXPECT_EQ(filesStartingWith("progress.db.corrupt-").size(), 3u);
}

TEST_F(PrefsBackupTest, WithNoGoodBackupTheStoreStartsFreshAndKeepsThemAll) {
    placeBackups(file, {4200, 5000});
    ASSERT_FALSE(HasFatalFailure());
    writeBytes(backup(1), "not a database");
    fs::remove(backup(2));
    {
        RawFile other(backup(2), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_TRUE(other.ok());
        other.exec("PRAGMA application_id=7; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                   "value) WITHOUT ROWID; INSERT INTO prefs VALUES('cashEarned', 1, 99999)");
    }
    const std::string first = readBytes(backup(1));
    const std::string second = readBytes(backup(2));

    // Missing, then damaged: fresh progress both times, each backup named as skipped.
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "missing");
        if (damaged) {
            makeShortText(file);
        }
        log::clearCaptured();
        auto store = openStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->keyCount(), 0u);
        ASSERT_EQ(warnings(), 3) << warningLines();
        EXPECT_TRUE(mentions(warningLines(), backup(1).string() + " fails its check")) << warningLines();
        EXPECT_TRUE(mentions(warningLines(), backup(2).string() + " fails its check (application id 0x00000007"))
            << warningLines();
        EXPECT_TRUE(mentions(lastWarning(), "fresh progress")) << warningLines();
        EXPECT_EQ(readBytes(backup(1)), first);
        EXPECT_EQ(readBytes(backup(2)), second);
    }
}

// --- Killed while playing and backing up

constexpr int kBackupEvery = 4; // frames between the kill test's safe moments
constexpr int kStartingCash = 1'000'000;
constexpr int kSlots = 8;       // "Weapons<k>" keys the frames take turns at

// Frame n writes several keys that all say n, and slot n % kSlots; every kBackupEvery-th frame is a
// safe moment with a backup. After each endFrame() has returned, n goes down `committed`.
[[noreturn]] void playUntilKilled(const fs::path& file, int committed) {
    auto result = PrefsStore::open(file);
    if (!result) {
        ::_exit(10);
    }
    PrefsStore& store = *result.store;
    for (int n = store.getInt("frame") + 1;; ++n) {
        store.beginFrame();
        store.setInt("frame", n);
        store.setInt("cashEarned", kStartingCash - 7 * n);
        store.setString("lastMission", "mission " + std::to_string(n));
        store.setFloat("playSeconds", static_cast<float>(n) * 0.25f);
        store.setInt("Weapons" + std::to_string(n % kSlots), n);
        if (n % kBackupEvery == 0) {
            store.backUp();
        }
        store.endFrame();
        if (::write(committed, &n, sizeof n) != sizeof n) {
            ::_exit(11);
        }
    }
}

// The values of a backup, read as the store reads its file but leaving the backup untouched.
class BackupValues {
public:
    explicit BackupValues(const fs::path& backup) {
        sqlite3* raw = nullptr;
        const std::string uri = "file:" + backup.string() + "?immutable=1";
        sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        detail::SqliteDb db(raw);
        sqlite3_stmt* rawSelect = nullptr;
        sqlite3_prepare_v2(raw, "SELECT key, kind, value FROM prefs", -1, &rawSelect, nullptr);
        detail::SqliteStatement select(rawSelect);
        while (rawSelect != nullptr && sqlite3_step(rawSelect) == SQLITE_ROW) {
            const std::string key(reinterpret_cast<const char*>(sqlite3_column_text(rawSelect, 0)));
            switch (sqlite3_column_int(rawSelect, 1)) {
            case 1: m_values[key] = sqlite3_column_int(rawSelect, 2); break;
            case 2: m_values[key] = static_cast<float>(sqlite3_column_double(rawSelect, 2)); break;
            default: m_values[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(rawSelect, 2)));
            }
        }
    }
    int getInt(const std::string& key, int def = 0) const { return get<int>(key, def); }
    float getFloat(const std::string& key) const { return get<float>(key, 0.0f); }
    std::string getString(const std::string& key) const { return get<std::string>(key, {}); }
    std::size_t keyCount() const { return m_values.size(); }

private:
    template <class T>
    T get(const std::string& key, T def) const {
        const auto it = m_values.find(key);
        const T* value = it != m_values.end() ? std::get_if<T>(&it->second) : nullptr;
        return value != nullptr ? *value : def;
    }
    std::map<std::string, std::variant<int, float, std::string>> m_values;
};

// The frame the store (or backup) holds, or -1 when its keys do not all tell of one frame (a torn
// write); 0 for none.
template <class Values>
int frameHeld(const Values& store) {
    const int n = store.getInt("frame", 0);
    if (n == 0) {
        return store.keyCount() == 0 ? 0 : -1;
    }
    bool whole = store.getInt("cashEarned") == kStartingCash - 7 * n &&
                 store.getString("lastMission") == "mission " + std::to_string(n) &&
                 store.getFloat("playSeconds") == static_cast<float>(n) * 0.25f;
    std::size_t slots = 0;
    for (int k = 0; k < kSlots; ++k) {
        const int last = n - ((n - k) % kSlots + kSlots) % kSlots; // the latest frame up to n that wrote slot k
        if (last >= 1) {
            whole = whole && store.getInt("Weapons" + std::to_string(k), -1) == last;
            ++slots;
        }
    }
    return whole && store.keyCount() == 4 + slots ? n : -1;
}

TEST_F(PrefsBackupTest, KillsWhilePlayingAndBackingUpLoseNoCommitAndLeaveOnlySoundBackups) {
    constexpr unsigned kSeed = 20250107;
    constexpr int kKills = 160;
    std::mt19937 random(kSeed);
    // Up to a few milliseconds into the play; one kill in ten counts from the fork instead, landing while
    // the store opens (and restores), and one run in twelve starts on a damaged file to restore.
    std::uniform_int_distribution<int> delayMicroseconds(1, 4000);
    std::bernoulli_distribution duringOpen(0.1);
    std::bernoulli_distribution damageFirst(1.0 / 12);
    RecordProperty("seed", static_cast<int>(kSeed));
    const fs::path writing = file.string() + ".backup-writing";

    int floor = 0;        // the latest frame known to be committed
    int newestBackup = 0; // the frame the newest backup holds
    int reportedRuns = 0, midBackup = 0, restores = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + " of seed " + std::to_string(kSeed));
        const bool damaged = damageFirst(random) && newestBackup > 0;
        if (damaged) {
            makeShortText(file);
            floor = newestBackup;
            ++restores;
        }
        const int firstFrame = floor + 1; // the first frame this run plays
        const bool early = duringOpen(random);
        const int delay = delayMicroseconds(random);
        std::error_code noCopy;
        const auto copyBefore = fs::last_write_time(writing, noCopy); // a copy an earlier kill left
        int committed[2];
        ASSERT_EQ(::pipe(committed), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(committed[0]);
            playUntilKilled(file, committed[1]);
        }
        ::close(committed[1]);
        int last = 0;
        if (!early) {
            ASSERT_EQ(::read(committed[0], &last, sizeof last), static_cast<ssize_t>(sizeof last))
                << "the game committed no frame";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        for (int n = 0; ::read(committed[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);) {
            last = n;
        }
        ::close(committed[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the game stopped by itself, status " << status;
        if (last > 0) {
            floor = last;
            ++reportedRuns;
        }
        // A copy this run was writing when it was killed: one that was not there, or not this one.
        std::error_code noCopyNow;
        const auto copyNow = fs::last_write_time(writing, noCopyNow);
        midBackup += !noCopyNow && (noCopy || copyNow != copyBefore) ? 1 : 0;

        // Every backup in the rotation passes its check and holds a whole safe moment, newest first, and
        // the newest holds the latest safe moment that returned.
        log::clearCaptured();
        int newer = INT_MAX;
        newestBackup = 0;
        for (int n = 1; n <= PrefsStore::kBackupsKept; ++n) {
            if (!fs::exists(backup(n))) {
                continue;
            }
            SCOPED_TRACE(backup(n).string());
            {
                RawFile check(backup(n));
                ASSERT_EQ(check.integrity(), "ok");
                ASSERT_EQ(check.applicationId(), std::to_string(0x44465047));
            }
            const int held = frameHeld(BackupValues(backup(n)));
            ASSERT_GT(held, 0) << "torn or empty";
            ASSERT_EQ(held % kBackupEvery, 0) << "not a safe moment";
            ASSERT_LT(held, newer) << "out of order";
            newer = held;
            newestBackup = newestBackup == 0 ? held : newestBackup;
        }
        if (const int safe = last - last % kBackupEvery; last > 0 && safe >= firstFrame) {
            ASSERT_GE(newestBackup, safe) << "a safe moment that returned has no backup";
        }

        auto store = openStore();
        ASSERT_TRUE(store);
        if (!damaged) {
            ASSERT_EQ(warnings() + countLevel(LogLevel::Error), 0) << warningLines();
        }
        const int held = frameHeld(*store);
        ASSERT_GE(held, 0) << "torn";
        ASSERT_TRUE(held == floor || held == floor + 1) << "holds frame " << held << ", the last commit that returned was "
                                                        << floor;
        ASSERT_LE(newestBackup, held);
        floor = held;
    }
    // The test proves little unless the kills landed among frames, among backups and among restores.
    EXPECT_GT(reportedRuns, kKills / 2);
    EXPECT_GT(midBackup, 0);
    EXPECT_GT(restores, 0);
    std::printf("[          ] %d kills (seed %u): %d after commits, %d mid-backup, %d on a damaged file; frame %d\n",
                kKills, kSeed, reportedRuns, midBackup, restores, floor);
}

} // namespace
} // namespace df
