// What the progress store's tests share: a fixture with a folder of its own, a raw look at the files
// through SQLite, damaged files to open, a child process that ends as a killed game does, and a disk
// with no room.
#pragma once

#include "platform/engine/prefs_store.h"

#include "platform/engine/detail/sqlite_handle.h"
#include "platform/engine/log.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace df::test {

namespace fs = std::filesystem;

inline std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A second connection to a store's file, straight through SQLite, to see what is really on disk.
class RawFile {
public:
    explicit RawFile(const fs::path& file, int flags = SQLITE_OPEN_READONLY) {
        sqlite3* raw = nullptr;
        m_status = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
        m_db.reset(raw);
    }
    bool ok() const { return m_status == SQLITE_OK; }

    // The stored value of `key` as SQL text (quote()), empty when the file has no such row.
    std::optional<std::string> value(std::string_view key) const {
        return queryText("SELECT quote(value) FROM prefs WHERE key = ?1", key);
    }
    std::optional<std::string> integrity() const { return queryText("PRAGMA integrity_check", {}); }
    std::optional<std::string> applicationId() const { return queryText("PRAGMA application_id", {}); }
    void exec(const char* sql) const { ASSERT_EQ(sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

private:
    std::optional<std::string> queryText(const char* sql, std::optional<std::string_view> key) const {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(m_db.get(), sql, -1, &raw, nullptr) != SQLITE_OK) {
            return "error: " + std::string(sqlite3_errmsg(m_db.get()));
        }
        detail::SqliteStatement statement(raw);
        if (key) {
            sqlite3_bind_text(raw, 1, key->data(), static_cast<int>(key->size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(raw) != SQLITE_ROW) {
            return std::nullopt;
        }
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
    }

    detail::SqliteDb m_db;
    int m_status = SQLITE_ERROR;
};

class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        log::clearCaptured();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "dropfront-prefs-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
                           info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        m_dir = fs::temp_directory_path() / name;
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        file = m_dir / "progress.db";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
        log::setEcho(true);
    }

    std::unique_ptr<PrefsStore> openStore() {
        PrefsStore::OpenResult result = PrefsStore::open(file);
        EXPECT_TRUE(result.ok()) << result.error;
        return std::move(result.store);
    }

    // Files in the test directory whose name starts with `prefix`.
    std::vector<fs::path> filesStartingWith(std::string_view prefix) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            if (entry.path().filename().string().starts_with(prefix)) {
                found.push_back(entry.path());
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    static int countLevel(LogLevel level) {
        const auto& lines = log::captured();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.level == level; }));
    }

    // The first captured line of `level`, empty when there is none.
    static std::string firstLine(LogLevel level) {
        for (const LogLine& line : log::captured()) {
            if (line.level == level) {
                return line.text;
            }
        }
        return {};
    }

    fs::path file;

private:
    fs::path m_dir;
};

// Runs `child` in a forked process that leaves with _exit(its result), skipping every destructor, as
// a killed or crashed game would; the child's exit code.
template <class Child>
int runInChild(Child child) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(child());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct DamagedCase {
    const char* name;
    // Writes the damaged file (and side files) into place; the test then opens the store over it.
    void (*make)(const fs::path& file);
};

inline void makeGarbage(const fs::path& file) {
    std::mt19937 random(7);
    std::string bytes(8192, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(random());
    }
    writeBytes(file, bytes);
    writeBytes(fs::path(file.string() + "-wal"), bytes.substr(0, 3000));
}

inline void makeShortText(const fs::path& file) { writeBytes(file, "cashEarned=10\n"); }

// A store of a few hundred pages, closed cleanly; its bytes.
inline std::string makeLargeStore(const fs::path& file) {
    {
        auto result = PrefsStore::open(file);
        EXPECT_TRUE(result.ok()) << result.error;
        if (!result) {
            return {};
        }
        result.store->beginFrame();
        for (int i = 0; i < 3000; ++i) {
            result.store->setString("Weapons" + std::to_string(i) + "textureNo1", std::string(40, 'x'));
        }
        result.store->endFrame();
    }
    std::string bytes = readBytes(file);
    EXPECT_GT(bytes.size(), 48 * 4096u);
    return bytes;
}

inline void makeTruncated(const fs::path& file) {
    const std::string bytes = makeLargeStore(file);
    writeBytes(file, bytes.substr(0, bytes.size() / 2));
}

// Readable header and schema, but a page in the middle overwritten: only a full check finds it.
inline void makeDamagedPage(const fs::path& file) {
    std::string bytes = makeLargeStore(file);
    ASSERT_GT(bytes.size(), 41 * 4096u);
    std::fill_n(bytes.begin() + 40 * 4096 + 8, 64, '\xff');
    writeBytes(file, bytes);
}

inline void makeWrongTable(const fs::path& file) {
    RawFile db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db.ok());
    db.exec("CREATE TABLE prefs(name TEXT, amount INTEGER); INSERT INTO prefs VALUES('cashEarned', 10)");
}

inline void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

// Caps the size of files this process may write at zero bytes, so every write to the store's file
// fails as on a full disk; restores the limit when it goes.
class NoRoomOnDisk {
public:
    NoRoomOnDisk() {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit none = m_old;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoRoomOnDisk() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Every file in `folder` with its size and a hash of its bytes (short enough to print on a failure).
inline std::map<std::string, std::pair<std::size_t, std::size_t>> folderContents(const fs::path& folder) {
    std::map<std::string, std::pair<std::size_t, std::size_t>> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string bytes = readBytes(entry.path());
        files[entry.path().filename().string()] = {bytes.size(), std::hash<std::string>{}(bytes)};
    }
    return files;
}

// Backups beside `file` holding cashEarned = each of `cash` in turn, the last one the newest: taken by a
// store of another file and moved into place, so that `file` itself is not touched.
inline void placeBackups(const fs::path& file, std::initializer_list<int> cash) {
    const fs::path other = file.parent_path() / "elsewhere.db";
    {
        PrefsStore::OpenResult result = PrefsStore::open(other);
        ASSERT_TRUE(result.ok()) << result.error;
        for (const int value : cash) {
            result.store->setInt("cashEarned", value);
            ASSERT_EQ(result.store->backUp(), PrefsStore::BackupOutcome::Written);
        }
    }
    for (int n = 1; n <= static_cast<int>(cash.size()) && n <= PrefsStore::kBackupsKept; ++n) {
        fs::rename(PrefsStore::backupPath(other, n), PrefsStore::backupPath(file, n));
    }
    for (const char* leftover : {"", ".lock"}) {
        fs::remove(other.string() + leftover);
    }
    log::clearCaptured();
}

inline const std::vector<DamagedCase>& damagedCases() {
    static const std::vector<DamagedCase> cases = {
        {"GarbageWithSideFile", makeGarbage}, {"ShortTextFile", makeShortText}, {"TruncatedDatabase", makeTruncated},
        {"DamagedPage", makeDamagedPage},     {"WrongPrefsTable", makeWrongTable},
    };
    return cases;
}

} // namespace df::test
