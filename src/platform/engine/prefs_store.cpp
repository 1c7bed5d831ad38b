// The progress store on SQLite: locking and opening the file, telling ours from other programs' databases,
// checking and loading it into memory, and committing each frame's writes in one transaction.
#include "platform/engine/prefs_store.h"

#include "platform/engine/detail/sqlite_handle.h"
#include "platform/engine/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

namespace df {

namespace fs = std::filesystem;

// The store's connection and the statements it keeps for its whole life.
struct detail::PrefsConnection {
    detail::SqliteDb db;
    detail::SqliteStatement begin;
    detail::SqliteStatement commit;
    detail::SqliteStatement rollback;
    detail::SqliteStatement upsert;
    detail::SqliteStatement erase;
    detail::SqliteStatement eraseAll;
};

// The advisory lock on "<file>.lock" that keeps a second store, in this process or another, off the file.
// flock() belongs to the open file description, so two opens in one process exclude each other too, and
// the system drops it with the descriptor when the process ends, a crash or a kill included.
struct detail::PrefsLock {
    int fd = -1;
    std::filesystem::path created; // the lock file, when this lock made it: removed again on a refusal

    // Before letting go of a file that is not ours: no lock file of ours stays beside it.
    void removeCreated() {
        if (!created.empty()) {
            ::unlink(created.c_str());
            created.clear();
        }
    }

    PrefsLock() = default;
    PrefsLock(const PrefsLock&) = delete;
    PrefsLock& operator=(const PrefsLock&) = delete;
    ~PrefsLock() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

namespace {

static_assert(sizeof(int) == sizeof(std::int32_t), "stored ints are 32-bit");

constexpr const char* kMemoryName = ":memory:";

// How long a commit waits for another connection (a second copy of the game, a developer's sqlite3
// shell) to let go of the file before it counts as failed (milliseconds).
constexpr int kBusyTimeoutMs = 250;

// PRAGMA application_id of our progress files ("DFPG"): the header says the file is the game's.
constexpr std::uint32_t kApplicationId = 0x44465047;

// Values of the kind column. Zero is not used, so that a NULL or a default never reads as a kind.
enum class ValueKind : int { Int = 1, Float = 2, String = 3 };

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";

// Side files that belong to a database file and must move with it: a stale write-ahead log next to a
// fresh file would be replayed into it.
constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};

bool isCorruptionCode(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string sqliteMessage(sqlite3* db, int code) {
    std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return text.empty() ? sqlite3_errstr(code) : text;
}

// Runs one statement to completion; SQLITE_DONE on success.
int stepOnce(sqlite3_stmt* statement) {
    detail::StatementReset reset(statement);
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) {
        rc = sqlite3_step(statement);
    }
    return rc;
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += std::string(suffix);
    return result;
}

bool sameValue(const detail::PrefsValue& a, const detail::PrefsValue& b) {
    if (a.index() != b.index()) {
        return false;
    }
    // Floats compare by bits: -0 differs from +0, and a NaN equals only the same NaN.
    if (const float* fa = std::get_if<float>(&a)) {
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    return a == b;
}

// How a step of opening a file went: fine, the file is damaged (and why), or a failure that a fresh
// file would not cure (and why).
struct OpenAttempt {
    enum class Outcome { Ready, Damaged, Failed, Foreign };
    Outcome outcome = Outcome::Failed;
    std::string reason;

    bool ready() const { return outcome == Outcome::Ready; }
};

OpenAttempt ready() { return {OpenAttempt::Outcome::Ready, {}}; }
OpenAttempt failed(std::string reason) { return {OpenAttempt::Outcome::Failed, std::move(reason)}; }
OpenAttempt damaged(std::string reason) { return {OpenAttempt::Outcome::Damaged, std::move(reason)}; }

std::string hexId(std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", id);
    return text;
}

OpenAttempt foreign(const std::string& why) {
    return {OpenAttempt::Outcome::Foreign,
            "it is another program's SQLite database (" + why + "); it was left as it was"};
}

// A file whose header carries an application id that is not ours.
OpenAttempt foreignId(std::uint32_t id) {
    return foreign("application id " + hexId(id) + ", ours is " + hexId(kApplicationId));
}

// The application id in the header of an SQLite file (big-endian at byte 68), read without SQLite so
// that another program's file is refused before anything opens it; empty when `file` is not an SQLite
// file at all (missing, short, other bytes), which SQLite then judges.
std::optional<std::uint32_t> headerApplicationId(const fs::path& file) {
    constexpr std::string_view kMagic{"SQLite format 3\0", 16};
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 100> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) {
        return std::nullopt;
    }
    if (std::string_view(reinterpret_cast<const char*>(header.data()), kMagic.size()) != kMagic) {
        return std::nullopt;
    }
    return std::uint32_t{header[68]} << 24 | std::uint32_t{header[69]} << 16 | std::uint32_t{header[70]} << 8 |
           std::uint32_t{header[71]};
}

// Classifies an SQLite error met while reading the file.
OpenAttempt readError(sqlite3* db, int code, std::string_view doing) {
    std::string reason = std::string(doing) + ": " + sqliteMessage(db, code);
    return isCorruptionCode(code) ? damaged(std::move(reason)) : failed(std::move(reason));
}

OpenAttempt execute(sqlite3* db, const char* sql, std::string_view doing) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? ready() : readError(db, rc, doing);
}

OpenAttempt prepare(sqlite3* db, const char* sql, detail::SqliteStatement& out) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    if (rc != SQLITE_OK) {
        return readError(db, rc, std::string("preparing \"") + sql + "\"");
    }
    return ready();
}

OpenAttempt checkIntegrity(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &raw, nullptr);
    detail::SqliteStatement check(raw);
    if (rc != SQLITE_OK) {
        return readError(db, rc, "reading the file");
    }
    std::string problems;
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        const std::string line = text != nullptr ? text : "";
        if (line != "ok" && problems.empty()) {
            problems = line;
        }
    }
    if (rc != SQLITE_DONE) {
        return readError(db, rc, "checking the file");
    }
    if (!problems.empty()) {
        return damaged("integrity check failed: " + problems);
    }
    return ready();
}

// The prefs table must be absent (a new file) or have exactly the columns key (the primary key),
// kind and value. Anything else is someone else's table, and writing into it would go wrong.
OpenAttempt checkShape(sqlite3* db, bool& tableExists) {
    tableExists = false;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE", -1, &raw,
                                nullptr);
    detail::SqliteStatement schema(raw);
    if (rc != SQLITE_OK) {
        return readError(db, rc, "reading the schema");
    }
    rc = sqlite3_step(schema.get());
    if (rc == SQLITE_DONE) {
        return ready();
    }
    if (rc != SQLITE_ROW) {
        return readError(db, rc, "reading the schema");
    }
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 0));
    if (type == nullptr || std::string_view(type) != "table") {
        return damaged("\"prefs\" is not a table");
    }
    tableExists = true;

    rc = sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &raw, nullptr);
    detail::SqliteStatement columns(raw);
    if (rc != SQLITE_OK) {
        return readError(db, rc, "reading the prefs table");
    }
    std::string found;
    bool keyIsPrimary = false;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 1));
        const std::string column = name != nullptr ? name : "";
        found += (found.empty() ? "" : ", ") + column;
        if (column == "key" && sqlite3_column_int(columns.get(), 5) == 1) {
            keyIsPrimary = true;
        }
    }
    if (rc != SQLITE_DONE) {
        return readError(db, rc, "reading the prefs table");
    }
    if (found != "key, kind, value" || !keyIsPrimary) {
        return damaged("the prefs table has the wrong shape (columns: " + found + ")");
    }
    return ready();
}

// Ours: our application id, or none with nothing in it but our table (a file from before the id, or a
// new one), which `unstamped` reports so that it gets the id. Anything else is another program's.
OpenAttempt checkOwner(sqlite3* db, bool& unstamped) {
    unstamped = false;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &raw, nullptr);
    detail::SqliteStatement idQuery(raw);
    if (rc != SQLITE_OK || (rc = sqlite3_step(idQuery.get())) != SQLITE_ROW) {
        return readError(db, rc, "reading the file's application id");
    }
    const auto id = static_cast<std::uint32_t>(sqlite3_column_int64(idQuery.get(), 0));
    if (id == kApplicationId) {
        return ready();
    }
    if (id != 0) {
        return foreignId(id);
    }

    // SQLite's own objects (sqlite_sequence, the prefs key's automatic index) start with "sqlite_".
    rc = sqlite3_prepare_v2(db,
                            "SELECT type, name FROM sqlite_schema WHERE lower(name) <> 'prefs' "
                            "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name LIMIT 1",
                            -1, &raw, nullptr);
    detail::SqliteStatement others(raw);
    if (rc != SQLITE_OK) {
        return readError(db, rc, "reading the schema");
    }
    rc = sqlite3_step(others.get());
    if (rc == SQLITE_ROW) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(others.get(), 0));
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(others.get(), 1));
        return foreign(std::string("no application id, and a ") + (type != nullptr ? type : "?") + " \"" +
                       (name != nullptr ? name : "") + "\" that is not ours");
    }
    if (rc != SQLITE_DONE) {
        return readError(db, rc, "reading the schema");
    }
    unstamped = true;
    return ready();
}

// A percent-encoded "file:" URI that opens `file` as immutable: read-only, without locks and without
// touching a write-ahead log, so that looking into a file that may not be ours leaves no side files.
std::string immutableUri(const std::string& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : file) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xf];
        }
    }
    return uri + "?immutable=1";
}

// A file without an application id, looked into before the store's own connection opens it (which
// would leave a write-ahead log and its index beside a file in that mode): another program's is refused
// here untouched. Ready also when the file cannot be read this way; the store's connection judges it.
OpenAttempt checkOwnerUntouched(const std::string& file) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(immutableUri(file).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    detail::SqliteDb db(raw);
    if (rc != SQLITE_OK) {
        return ready();
    }
    bool unstamped = false;
    OpenAttempt attempt = checkOwner(db.get(), unstamped);
    return attempt.outcome == OpenAttempt::Outcome::Foreign ? attempt : ready();
}

// Everything the store needs from the file, or why it could not get it.
struct Opening {
    OpenAttempt attempt;
    std::unique_ptr<detail::PrefsConnection> connection;
    detail::PrefsValueMap values;
};

// Reads every row into memory. A row whose kind and stored value disagree (an edit from outside the
// game) is skipped, with one warning for all of them.
OpenAttempt loadValues(sqlite3* db, const std::string& name, detail::PrefsValueMap& values) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &raw, nullptr);
    detail::SqliteStatement select(raw);
    if (rc != SQLITE_OK) {
        return readError(db, rc, "reading the prefs table");
    }
    int ignored = 0;
    sqlite3_stmt* row = select.get();
    while ((rc = sqlite3_step(row)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        std::string key(keyText != nullptr ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
        const int kind = sqlite3_column_int(row, 1);
        const int storage = sqlite3_column_type(row, 2);
        if (kind == static_cast<int>(ValueKind::Int) && storage == SQLITE_INTEGER) {
            const sqlite3_int64 value = sqlite3_column_int64(row, 2);
            if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
                values.emplace(std::move(key), static_cast<std::int32_t>(value));
                continue;
            }
        } else if (kind == static_cast<int>(ValueKind::Float) && storage == SQLITE_FLOAT) {
            // Stored as the double the float widens to, so narrowing gives back the same bits.
            values.emplace(std::move(key), static_cast<float>(sqlite3_column_double(row, 2)));
            continue;
        } else if (kind == static_cast<int>(ValueKind::Float) && storage == SQLITE_INTEGER) {
            // A NaN, which SQLite cannot hold as REAL, is stored as its bit pattern.
            const sqlite3_int64 bits = sqlite3_column_int64(row, 2);
            if (bits >= 0 && bits <= std::numeric_limits<std::uint32_t>::max()) {
                values.emplace(std::move(key), std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
                continue;
            }
        } else if (kind == static_cast<int>(ValueKind::String) && storage == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
            const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(row, 2));
            values.emplace(std::move(key), std::string(text != nullptr ? text : "", bytes));
            continue;
        }
        ++ignored;
    }
    if (rc != SQLITE_DONE) {
        return readError(db, rc, "reading the prefs table");
    }
    if (ignored > 0) {
        log::warning("progress store " + name + ": ignored " + std::to_string(ignored) +
                     " entries whose kind and value do not match");
    }
    return ready();
}

Opening connect(const std::string& name) {
    Opening opening;
    auto connection = std::make_unique<detail::PrefsConnection>();

    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    connection->db.reset(raw);
    sqlite3* db = raw;
    if (rc != SQLITE_OK) {
        opening.attempt = failed(sqliteMessage(db, rc));
        return opening;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (sqlite3_db_readonly(db, "main") == 1) {
        opening.attempt = failed("the file is read-only");
        return opening;
    }
    // Until the file has passed its checks, closing must not checkpoint a write-ahead log into it: a
    // damaged file is moved aside exactly as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    bool unstamped = false;
    opening.attempt = checkOwner(db, unstamped);
    if (!opening.attempt.ready()) {
        return opening;
    }
    opening.attempt = checkIntegrity(db);
    if (!opening.attempt.ready()) {
        return opening;
    }
    bool tableExists = false;
    opening.attempt = checkShape(db, tableExists);
    if (!opening.attempt.ready()) {
        return opening;
    }
    if (tableExists) {
        opening.attempt = loadValues(db, name, opening.values);
        if (!opening.attempt.ready()) {
            return opening;
        }
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    // WAL with synchronous=FULL: a commit is on disk when it returns, and a kill at any moment leaves
    // either the whole transaction or none of it.
    struct Setup {
        const char* sql;
        const char* doing;
    };
    const std::string stamp = "PRAGMA application_id=" + std::to_string(kApplicationId);
    const Setup setup[] = {
        {"PRAGMA journal_mode=WAL", "switching to write-ahead logging"},
        {"PRAGMA synchronous=FULL", "setting full synchronous writes"},
        {unstamped ? stamp.c_str() : "SELECT 1", "stamping the file with the game's application id"},
        {kCreateTable, "creating the prefs table"},
        // Takes and releases the write lock, so that a file we may read but not write fails here.
        {"BEGIN IMMEDIATE; COMMIT", "taking the write lock"},
    };
    for (const Setup& s : setup) {
        opening.attempt = execute(db, s.sql, s.doing);
        if (!opening.attempt.ready()) {
            return opening;
        }
    }

    struct Kept {
        detail::SqliteStatement& statement;
        const char* sql;
    };
    const Kept kept[] = {
        {connection->begin, "BEGIN IMMEDIATE"},
        {connection->commit, "COMMIT"},
        {connection->rollback, "ROLLBACK"},
        {connection->upsert, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                             "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {connection->erase, "DELETE FROM prefs WHERE key = ?1"},
        {connection->eraseAll, "DELETE FROM prefs"},
    };
    for (const Kept& k : kept) {
        opening.attempt = prepare(db, k.sql, k.statement);
        if (!opening.attempt.ready()) {
            return opening;
        }
    }

    opening.connection = std::move(connection);
    return opening;
}

// Moves a damaged file and its side files to "<file>.corrupt-<time>[-n]"; the moved path, or empty
// with `error` set.
fs::path moveAside(const fs::path& file, std::string& error) {
    const std::string base = file.string() + ".corrupt-" + timestamp();
    fs::path target = base;
    std::error_code ec;
    for (int counter = 1; fs::exists(target, ec) || fs::exists(withSuffix(target, "-wal"), ec); ++counter) {
        target = base + "-" + std::to_string(counter);
    }
    fs::rename(file, target, ec);
    if (ec) {
        error = "cannot move the damaged file aside to " + target.string() + ": " + ec.message();
        return {};
    }
    for (const char* suffix : kSideSuffixes) {
        const fs::path side = withSuffix(file, suffix);
        if (!fs::exists(side, ec)) {
            continue;
        }
        fs::rename(side, withSuffix(target, suffix), ec);
        if (ec) {
            // Left in place it would be read as part of the fresh file.
            std::error_code removeError;
            fs::remove(side, removeError);
            if (removeError) {
                error = "cannot move or remove " + side.string() + ": " + ec.message();
                return {};
            }
        }
    }
    return target;
}

// A folder the store cannot create its files in (the database, its write-ahead log, the lock) is
// reported as such up front; SQLite would only say that it could not read the file. Empty when writable.
std::string unwritableFolder(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) {
        return {};
    }
    const int error = errno;
    if (error == EACCES || error == EPERM || error == EROFS) {
        return "the folder " + folder.string() + " is read-only (" + std::strerror(error) + ")";
    }
    return {}; // a missing or odd folder: the steps after this one name what is wrong with it
}

// Takes the lock beside `file` (through symbolic links, so that every name of one file shares one
// lock); the held lock, or null with `error` set.
std::unique_ptr<detail::PrefsLock> lockFile(const fs::path& file, std::string& error) {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(file, ec);
    if (ec || resolved.empty()) {
        resolved = file;
    }
    const fs::path lockPath = withSuffix(resolved, ".lock");
    auto lock = std::make_unique<detail::PrefsLock>();
    lock->fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (lock->fd >= 0) {
        lock->created = lockPath;
    } else if (errno == EEXIST) {
        lock->fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    }
    if (lock->fd < 0) {
        error = "cannot create the lock file " + lockPath.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    int rc = 0;
    while ((rc = ::flock(lock->fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    if (rc != 0) {
        const int reason = errno;
        error = reason == EWOULDBLOCK ? "another copy of the game has it open (it holds " + lockPath.string() + ")"
                                      : "cannot lock " + lockPath.string() + ": " + std::strerror(reason);
        return nullptr;
    }
    return lock;
}

} // namespace

PrefsStore::OpenResult PrefsStore::open(const fs::path& file) {
    const std::string name = file.string();
    auto fail = [&](const std::string& what) {
        return OpenResult{nullptr, "cannot open progress store " + name + " for writing: " + what};
    };
    if (file.empty()) {
        return fail("no file name given");
    }
    const bool inMemory = name == kMemoryName;
    if (!inMemory && file.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            return fail("cannot create directory " + file.parent_path().string() + ": " + ec.message());
        }
    }

    std::unique_ptr<detail::PrefsLock> lock;
    if (!inMemory) {
        if (const std::string readOnly = unwritableFolder(file); !readOnly.empty()) {
            return fail(readOnly);
        }
        // Checked before SQLite opens the file, and before the lock: nothing at all is left beside it.
        if (const auto id = headerApplicationId(file); id && *id != 0 && *id != kApplicationId) {
            return fail(foreignId(*id).reason);
        } else if (id && *id == 0) {
            if (const OpenAttempt owner = checkOwnerUntouched(name); owner.outcome == OpenAttempt::Outcome::Foreign) {
                return fail(owner.reason);
            }
        }
        std::string lockError;
        lock = lockFile(file, lockError);
        if (!lock) {
            return fail(lockError);
        }
    }

    Opening opening = connect(name);
    if (opening.attempt.outcome == OpenAttempt::Outcome::Damaged && !inMemory) {
        const std::string reason = opening.attempt.reason;
        std::string moveError;
        const fs::path moved = moveAside(file, moveError);
        if (moved.empty()) {
            return fail("the file is damaged (" + reason + ") and " + moveError);
        }
        log::warning("progress store " + name + " is damaged (" + reason + "); moved it aside to " + moved.string() +
                     " and starting with fresh progress");
        opening = connect(name);
    }
    if (!opening.attempt.ready()) {
        if (lock && opening.attempt.outcome == OpenAttempt::Outcome::Foreign) {
            lock->removeCreated(); // the connection closed when connect() returned
        }
        return fail(opening.attempt.reason);
    }
    return OpenResult{std::unique_ptr<PrefsStore>(new PrefsStore(file, std::move(lock), std::move(opening.connection),
                                                                 std::move(opening.values))),
                      {}};
}

std::unique_ptr<PrefsStore> PrefsStore::inMemory() {
    OpenResult result = open(kMemoryName);
    if (!result) {
        // Only running out of memory gets here; there is nothing sensible to fall back to.
        std::fprintf(stderr, "%s\n", result.error.c_str());
        std::abort();
    }
    return std::move(result.store);
}

fs::path PrefsStore::defaultPath() {
    // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory convention says.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && fs::path(data).is_absolute()) {
        return fs::path(data) / "dropfront" / "progress.db";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return fs::path(home) / ".local" / "share" / "dropfront" / "progress.db";
    }
    return fs::path("dropfront") / "progress.db";
}

PrefsStore::PrefsStore(fs::path path, std::unique_ptr<detail::PrefsLock> lock,
                       std::unique_ptr<detail::PrefsConnection> connection, ValueMap values)
    : m_path(std::move(path)), m_lock(std::move(lock)), m_connection(std::move(connection)),
      m_values(std::move(values)) {}

PrefsStore::~PrefsStore() {
    if (hasUnsavedWrites() && !commit()) {
        log::error("progress store " + m_path.string() + " closed with unsaved values; they are lost");
    }
}

const PrefsStore::Value* PrefsStore::find(std::string_view key) const {
    const auto it = m_values.find(key);
    return it != m_values.end() ? &it->second : nullptr;
}

int PrefsStore::getInt(std::string_view key, int def) const {
    const Value* value = find(key);
    const std::int32_t* stored = value != nullptr ? std::get_if<std::int32_t>(value) : nullptr;
    return stored != nullptr ? *stored : def;
}

float PrefsStore::getFloat(std::string_view key, float def) const {
    const Value* value = find(key);
    const float* stored = value != nullptr ? std::get_if<float>(value) : nullptr;
    return stored != nullptr ? *stored : def;
}

std::string PrefsStore::getString(std::string_view key, std::string_view def) const {
    const Value* value = find(key);
    const std::string* stored = value != nullptr ? std::get_if<std::string>(value) : nullptr;
    return stored != nullptr ? *stored : std::string(def);
}

bool PrefsStore::hasKey(std::string_view key) const { return find(key) != nullptr; }

void PrefsStore::setInt(std::string_view key, int value) { write(key, std::int32_t{value}); }
void PrefsStore::setFloat(std::string_view key, float value) { write(key, value); }
void PrefsStore::setString(std::string_view key, std::string_view value) { write(key, std::string(value)); }

void PrefsStore::write(std::string_view key, Value value) {
    const auto it = m_values.find(key);
    if (it != m_values.end()) {
        // Rewriting the value a key already holds changes nothing on disk: skip the commit.
        if (sameValue(it->second, value)) {
            return;
        }
        it->second = std::move(value);
    } else {
        m_values.emplace(std::string(key), std::move(value));
    }
    markDirty(key);
}

void PrefsStore::deleteKey(std::string_view key) {
    const auto it = m_values.find(key);
    if (it == m_values.end()) {
        return;
    }
    m_values.erase(it);
    markDirty(key);
}

void PrefsStore::deleteAll() {
    m_values.clear();
    m_dirty.clear();
    m_clearPending = true;
    if (!m_inFrame) {
        commit();
    }
}

void PrefsStore::markDirty(std::string_view key) {
    if (m_dirty.find(key) == m_dirty.end()) {
        m_dirty.emplace(key);
    }
    if (!m_inFrame) {
        commit();
    }
}

void PrefsStore::beginFrame() { m_inFrame = true; }

void PrefsStore::endFrame() {
    m_inFrame = false;
    if (hasUnsavedWrites()) {
        commit();
    }
}

bool PrefsStore::commit() {
    detail::PrefsConnection& c = *m_connection;
    sqlite3* db = c.db.get();

    int rc = stepOnce(c.begin.get());
    if (rc == SQLITE_DONE && m_clearPending) {
        rc = stepOnce(c.eraseAll.get());
    }
    for (auto key = m_dirty.begin(); rc == SQLITE_DONE && key != m_dirty.end(); ++key) {
        const Value* value = find(*key);
        sqlite3_stmt* statement = value != nullptr ? c.upsert.get() : c.erase.get();
        sqlite3_bind_text(statement, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
        if (const std::int32_t* i = value != nullptr ? std::get_if<std::int32_t>(value) : nullptr) {
            sqlite3_bind_int(statement, 2, static_cast<int>(ValueKind::Int));
            sqlite3_bind_int(statement, 3, *i);
        } else if (const float* f = value != nullptr ? std::get_if<float>(value) : nullptr) {
            sqlite3_bind_int(statement, 2, static_cast<int>(ValueKind::Float));
            if (*f != *f) {
                sqlite3_bind_int64(statement, 3, std::bit_cast<std::uint32_t>(*f));
            } else {
                sqlite3_bind_double(statement, 3, static_cast<double>(*f));
            }
        } else if (const std::string* s = value != nullptr ? std::get_if<std::string>(value) : nullptr) {
            sqlite3_bind_int(statement, 2, static_cast<int>(ValueKind::String));
            sqlite3_bind_text(statement, 3, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
        }
        rc = stepOnce(statement);
    }
    if (rc == SQLITE_DONE) {
        rc = stepOnce(c.commit.get());
    }

    if (rc != SQLITE_DONE) {
        const std::string message = sqliteMessage(db, rc);
        if (sqlite3_get_autocommit(db) == 0) {
            stepOnce(c.rollback.get());
        }
        if (!m_commitFailing) {
            m_commitFailing = true;
            log::error("cannot save progress to " + m_path.string() + ": " + message +
                       "; the unsaved values stay in memory and saving is retried every frame");
        }
        return false;
    }
    m_dirty.clear();
    m_clearPending = false;
    if (m_commitFailing) {
        m_commitFailing = false;
        log::info("progress store " + m_path.string() + ": saving works again");
    }
    return true;
}

} // namespace df
