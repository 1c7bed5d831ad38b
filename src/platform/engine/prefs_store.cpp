// The progress store on SQLite: locking and opening the file, telling ours from other programs' databases,
// checking and loading it into memory, committing each frame's writes in one transaction, and the checked
// backups beside it, taken at safe moments and restored when the file is damaged or lost.
#include "platform/engine/prefs_store.h"

#include "platform/engine/detail/sqlite_handle.h"
#include "platform/engine/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Whether SQLite keeps a value written to a column of this declared type exactly as it was bound: no
// affinity (an empty type, or one naming BLOB) keeps any value, TEXT affinity only text (a `textOnly`
// column: the key). SQLite's rules, in their order: INT gives INTEGER affinity; CHAR, CLOB or TEXT gives
// TEXT; BLOB or none gives none; anything else converts numbers and number-like text.
bool keepsAsBound(std::string declared, bool textOnly) {
    for (char& c : declared) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const auto has = [&](const char* part) { return declared.find(part) != std::string::npos; };
    if (has("INT")) {
        return false;
    }
    if (has("CHAR") || has("CLOB") || has("TEXT")) {
        return textOnly;
    }
    return has("BLOB") || declared.empty();
}

// The prefs table must be absent (a new file) or have exactly the columns key (the primary key),
// kind and value. Anything else is someone else's table, and writing into it would go wrong: so is a
// value column that converts what is written to it (a "value TEXT" stores 7 as '7', which then reads
// as a string), a key column that turns "0123" into 123, and keys compared other than byte for byte
// (a NOCASE key updates "Cash" when "cash" is written, and "cash" is gone on the next start).
OpenAttempt checkShape(sqlite3* db, bool& tableExists) {
    // Whether there is a table is SQLite's own answer, not the schema rows': a row may hold the name
    // as a blob, which equals no text, while SQLite still reads the table from its CREATE statement
    // (and the store would start empty over the player's progress every time).
    tableExists = sqlite3_table_column_metadata(db, "main", "prefs", nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr) == SQLITE_OK;
    sqlite3_stmt* raw = nullptr;
    int rc = SQLITE_OK;
    if (!tableExists) {
        rc = sqlite3_prepare_v2(db, "SELECT type FROM sqlite_schema WHERE CAST(name AS TEXT) = 'prefs' COLLATE NOCASE",
                                -1, &raw, nullptr);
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
        return damaged("\"prefs\" is not a table");
    }

    rc = sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &raw, nullptr);
    detail::SqliteStatement columns(raw);
    if (rc != SQLITE_OK) {
        return readError(db, rc, "reading the prefs table");
    }
    std::string names;
    std::string found; // the names with their declared types
    bool keyIsPrimary = false;
    bool typesKeep = true;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 1));
        const auto* declared = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 2));
        const std::string column = name != nullptr ? name : "";
        const std::string type = declared != nullptr ? declared : "";
        names += (names.empty() ? "" : ", ") + column;
        found += (found.empty() ? "" : ", ") + column + (type.empty() ? "" : " " + type);
        if (column == "key" && sqlite3_column_int(columns.get(), 5) == 1) {
            keyIsPrimary = true;
        }
        if ((column == "key" && !keepsAsBound(type, true)) || (column == "value" && !keepsAsBound(type, false))) {
            typesKeep = false;
        }
    }
    if (rc != SQLITE_DONE) {
        return readError(db, rc, "reading the prefs table");
    }
    if (names != "key, kind, value" || !keyIsPrimary || !typesKeep) {
        return damaged("the prefs table has the wrong shape (columns: " + found + ")");
    }
    const char* collation = nullptr;
    rc = sqlite3_table_column_metadata(db, "main", "prefs", "key", nullptr, &collation, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        return readError(db, rc, "reading the prefs table");
    }
    if (collation == nullptr || sqlite3_stricmp(collation, "BINARY") != 0) {
        return damaged(std::string("the prefs table compares its keys by ") + (collation != nullptr ? collation : "?") +
                       ", not byte for byte");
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
// game) is skipped and counted in `ignored`.
OpenAttempt loadValues(sqlite3* db, detail::PrefsValueMap& values, int& ignored) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &raw, nullptr);
    detail::SqliteStatement select(raw);
    if (rc != SQLITE_OK) {
        return readError(db, rc, "reading the prefs table");
    }
    ignored = 0;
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
        int ignored = 0;
        opening.attempt = loadValues(db, opening.values, ignored);
        if (!opening.attempt.ready()) {
            return opening;
        }
        if (ignored > 0) {
            log::warning("progress store " + name + ": ignored " + std::to_string(ignored) +
                         " entries whose kind and value do not match");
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

// A name beside `file` that nothing has yet: "<file>.corrupt-<time>", or with "-n" after it.
fs::path asideName(const fs::path& file) {
    const std::string base = file.string() + ".corrupt-" + timestamp();
    fs::path target = base;
    std::error_code ec;
    for (int counter = 1; fs::exists(target, ec) || fs::exists(withSuffix(target, "-wal"), ec); ++counter) {
        target = base + "-" + std::to_string(counter);
    }
    return target;
}

// Moves the side files of `file` to the same suffixes after `target`; false with `error` set when one
// can neither be moved nor removed. Left in place, a side file would be read as part of whatever file
// comes next at `file`: a stale write-ahead log is replayed into it.
bool moveSideFiles(const fs::path& file, const fs::path& target, std::string& error) {
    for (const char* suffix : kSideSuffixes) {
        const fs::path side = withSuffix(file, suffix);
        std::error_code ec;
        if (!fs::exists(side, ec)) {
            continue;
        }
        fs::rename(side, withSuffix(target, suffix), ec);
        if (ec) {
            std::error_code removeError;
            fs::remove(side, removeError);
            if (removeError) {
                error = "cannot move or remove " + side.string() + ": " + ec.message();
                return false;
            }
        }
    }
    return true;
}

// Moves a damaged file and its side files to "<file>.corrupt-<time>[-n]"; the moved path, or empty
// with `error` set. The side files go first: a kill between the two steps leaves the damaged file where
// it was, found damaged again next time, and never a lone write-ahead log beside a missing file.
fs::path moveAside(const fs::path& file, std::string& error) {
    const fs::path target = asideName(file);
    if (!moveSideFiles(file, target, error)) {
        return {};
    }
    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        error = "cannot move the damaged file aside to " + target.string() + ": " + ec.message();
        return {};
    }
    return target;
}

// Removes a file of ours with its side files, quietly: a temporary copy left by a kill.
void removeWithSideFiles(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
    for (const char* suffix : kSideSuffixes) {
        fs::remove(withSuffix(file, suffix), ignored);
    }
}

// Flushes a file, or a folder's entries after a rename in it, to the disk; the reason when that failed.
std::string syncToDisk(const fs::path& path, bool folder) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) {
        return "cannot open " + path.string() + " to sync it: " + std::strerror(errno);
    }
    const int rc = ::fsync(fd);
    const int reason = errno;
    ::close(fd);
    return rc == 0 ? std::string() : "cannot sync " + path.string() + ": " + std::strerror(reason);
}

std::string folderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path().string() : "."; }

// When a file was last written, in the local time of the player: "2024-06-11 14:03:22".
std::string modifiedTime(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        return "an unknown time";
    }
    std::tm local{};
    localtime_r(&info.st_mtime, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Opens a copy of a store (a backup, or one being written) read-only and untouched, and checks it as a
// backup must be: a sound SQLite file with our application id and the prefs table in its shape.
OpenAttempt openCheckedCopy(const fs::path& copy, detail::SqliteDb& db) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(immutableUri(copy.string()).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                   nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) {
        return damaged("cannot open it: " + sqliteMessage(raw, rc));
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_stmt* rawQuery = nullptr;
    int step = sqlite3_prepare_v2(raw, "PRAGMA application_id", -1, &rawQuery, nullptr);
    detail::SqliteStatement idQuery(rawQuery);
    if (step != SQLITE_OK || (step = sqlite3_step(idQuery.get())) != SQLITE_ROW) {
        return damaged("reading its application id: " + sqliteMessage(raw, step));
    }
    if (const auto id = static_cast<std::uint32_t>(sqlite3_column_int64(idQuery.get(), 0)); id != kApplicationId) {
        return damaged("application id " + hexId(id) + ", ours is " + hexId(kApplicationId));
    }
    if (OpenAttempt integrity = checkIntegrity(raw); !integrity.ready()) {
        return integrity;
    }
    bool tableExists = false;
    if (OpenAttempt shape = checkShape(raw, tableExists); !shape.ready()) {
        return shape;
    }
    return tableExists ? ready() : damaged("it has no prefs table");
}

// Writes the database open on `source` to `copy` with SQLite's online backup API, as a file complete in
// itself (no write-ahead log), syncs it and checks it as a backup. Empty when the copy is good; else
// what went wrong, and the copy is gone.
std::string writeCheckedCopy(sqlite3* source, const fs::path& copy) {
    removeWithSideFiles(copy);
    auto fail = [&](std::string what) {
        removeWithSideFiles(copy);
        return what;
    };
    {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        detail::SqliteDb target(raw);
        if (rc != SQLITE_OK) {
            return fail("cannot create " + copy.string() + ": " + sqliteMessage(raw, rc));
        }
        // No journal: a copy cut short is never used, only checked, found wanting and written again.
        rc = sqlite3_exec(raw, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF",
                          nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            return fail("cannot set up " + copy.string() + ": " + sqliteMessage(raw, rc));
        }
        sqlite3_backup* backup = sqlite3_backup_init(raw, "main", source, "main");
        if (backup == nullptr) {
            return fail("cannot start copying to " + copy.string() + ": " + sqliteMessage(raw, sqlite3_errcode(raw)));
        }
        const int stepped = sqlite3_backup_step(backup, -1);
        rc = sqlite3_backup_finish(backup);
        if (stepped != SQLITE_DONE || rc != SQLITE_OK) {
            return fail("cannot copy to " + copy.string() + ": " +
                        sqliteMessage(raw, stepped != SQLITE_DONE ? stepped : rc));
        }
        // The pages came with the source's write-ahead mode in their header: back to a plain file.
        rc = sqlite3_exec(raw, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            return fail("cannot finish " + copy.string() + ": " + sqliteMessage(raw, rc));
        }
    }
    if (std::string error = syncToDisk(copy, false); !error.empty()) {
        return fail(std::move(error));
    }
    detail::SqliteDb check;
    if (const OpenAttempt checked = openCheckedCopy(copy, check); !checked.ready()) {
        check.reset();
        return fail("the copy " + copy.string() + " fails its check: " + checked.reason);
    }
    return {};
}

// Puts the newest backup of `file` that passes its checks at `file` (where nothing is): copied to
// "<file>.restoring", checked and renamed into place, so that a kill midway leaves no half file there.
// Backups that fail are skipped with a warning and left where they are. The backup restored and when it
// was taken ("<file>.backup-2 from 2024-06-11 14:03:22"), or empty when none could be.
std::string restoreNewestBackup(const fs::path& file, int& present) {
    present = 0;
    const std::string name = file.string();
    const fs::path restoring = withSuffix(file, ".restoring");
    for (int n = 1; n <= PrefsStore::kBackupsKept; ++n) {
        const fs::path backup = PrefsStore::backupPath(file, n);
        std::error_code ec;
        if (!fs::is_regular_file(backup, ec)) {
            continue;
        }
        ++present;
        detail::SqliteDb source;
        if (const OpenAttempt checked = openCheckedCopy(backup, source); !checked.ready()) {
            log::warning("progress store " + name + ": the backup " + backup.string() + " fails its check (" +
                         checked.reason + "); skipped it and left it as it is");
            continue;
        }
        std::string error = writeCheckedCopy(source.get(), restoring);
        source.reset();
        if (error.empty()) {
            fs::rename(restoring, file, ec);
            if (ec) {
                error = "cannot rename " + restoring.string() + " to " + name + ": " + ec.message();
                removeWithSideFiles(restoring);
            }
        }
        if (!error.empty()) {
            log::warning("progress store " + name + ": cannot restore the backup " + backup.string() + " (" + error +
                         ")");
            continue;
        }
        syncToDisk(folderOf(file), true);
        return backup.string() + " from " + modifiedTime(backup);
    }
    return {};
}

bool anyBackup(const fs::path& file) {
    for (int n = 1; n <= PrefsStore::kBackupsKept; ++n) {
        std::error_code ec;
        if (fs::is_regular_file(PrefsStore::backupPath(file, n), ec)) {
            return true;
        }
    }
    return false;
}

// A missing progress file with a backup beside it was lost rather than never made: it comes back from the
// newest good backup, with a warning (a player starting afresh on purpose removes the backups too). So
// does an empty one, which is moved aside first: a store that got as far as holding progress is never
// empty, and neither is a file restored from a backup. Side files left without their file are moved aside
// too, so that none is read into the restored one.
void recoverMissing(const fs::path& file) {
    const std::string name = file.string();
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(file, ec);
    std::string what = "is missing";
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status) || fs::file_size(file, ec) != 0 || ec || !anyBackup(file)) {
            return;
        }
        std::string error;
        const fs::path moved = moveAside(file, error);
        if (moved.empty()) {
            log::warning("progress store " + name + " is empty and " + error);
            return;
        }
        what = "is empty; moved it aside to " + moved.string() + " and";
    } else {
        bool stranded = false;
        for (const char* suffix : kSideSuffixes) {
            stranded = stranded || fs::exists(withSuffix(file, suffix), ec);
        }
        if (stranded) {
            const fs::path target = asideName(file);
            std::string error;
            if (moveSideFiles(file, target, error)) {
                log::warning("progress store " + name + " is missing but its side files were left; moved them aside "
                             "to " + target.string() + "-*");
            } else {
                log::warning("progress store " + name + " is missing but its side files were left; " + error);
            }
        }
        what += ";";
    }
    int present = 0;
    const std::string restored = restoreNewestBackup(file, present);
    if (!restored.empty()) {
        log::warning("progress store " + name + " " + what + " restored the backup " + restored +
                     " (to start afresh on purpose, remove its backups too)");
    } else if (present > 0) {
        log::warning("progress store " + name + " " + what + " no backup beside it passes its check; starting "
                     "with fresh progress");
    }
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

    if (!inMemory) {
        recoverMissing(file);
    }
    Opening opening = connect(name);
    // A restored backup passed the checks the store makes, so only a fault while copying it brings a
    // second round; that one starts fresh.
    for (int round = 0; round < 2 && opening.attempt.outcome == OpenAttempt::Outcome::Damaged && !inMemory; ++round) {
        const std::string reason = opening.attempt.reason;
        std::string moveError;
        const fs::path moved = moveAside(file, moveError);
        if (moved.empty()) {
            return fail("the file is damaged (" + reason + ") and " + moveError);
        }
        int present = 0;
        const std::string restored = round == 0 ? restoreNewestBackup(file, present) : std::string();
        log::warning("progress store " + name + " is damaged (" + reason + "); moved it aside to " + moved.string() +
                     (restored.empty() ? std::string(" and starting with fresh progress")
                                       : " and restored the backup " + restored + "; progress made since is lost"));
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

fs::path PrefsStore::backupPath(const fs::path& file, int n) { return withSuffix(file, ".backup-" + std::to_string(n)); }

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
    if (m_backupRequested) {
        takeBackup();
    }
}

PrefsStore::BackupOutcome PrefsStore::backUp() {
    if (!m_lock) {
        return BackupOutcome::InMemory;
    }
    if (m_inFrame) {
        m_backupRequested = true;
        return BackupOutcome::AtFrameEnd;
    }
    return takeBackup();
}

bool PrefsStore::newestBackupIsCurrent() const {
    detail::SqliteDb backup;
    if (!openCheckedCopy(backupPath(m_path, 1), backup).ready()) {
        return false;
    }
    ValueMap held;
    int ignored = 0;
    if (!loadValues(backup.get(), held, ignored).ready() || held.size() != m_values.size()) {
        return false;
    }
    return std::all_of(m_values.begin(), m_values.end(), [&](const auto& entry) {
        const auto it = held.find(entry.first);
        return it != held.end() && sameValue(it->second, entry.second);
    });
}

PrefsStore::BackupOutcome PrefsStore::takeBackup() {
    m_backupRequested = false;
    // The commit has logged its own error; the backup waits for the next safe moment.
    if (hasUnsavedWrites() && !commit()) {
        return BackupOutcome::Failed;
    }
    if (m_backupState == BackupState::Unknown) {
        m_backupState = newestBackupIsCurrent() ? BackupState::Current : BackupState::Behind;
    }
    if (m_backupState == BackupState::Current) {
        return BackupOutcome::Unchanged;
    }

    const fs::path writing = withSuffix(m_path, ".backup-writing");
    std::string error = writeCheckedCopy(m_connection->db.get(), writing);
    // Down the rotation from the oldest end, each rename replacing the next one in one step: a kill between
    // two of them loses one backup's place, never a backup that passed its check for a bad one.
    for (int n = kBackupsKept - 1; error.empty() && n >= 0; --n) {
        const fs::path from = n == 0 ? writing : backupPath(m_path, n);
        const fs::path to = backupPath(m_path, n + 1);
        std::error_code ec;
        if (n > 0 && !fs::exists(from, ec)) {
            continue;
        }
        fs::rename(from, to, ec);
        if (ec) {
            error = "cannot rename " + from.string() + " to " + to.string() + ": " + ec.message();
        }
    }
    if (error.empty()) {
        error = syncToDisk(folderOf(m_path), true);
    }
    if (!error.empty()) {
        removeWithSideFiles(writing);
        if (!m_backupFailing) {
            m_backupFailing = true;
            log::warning("cannot back up progress store " + m_path.string() + ": " + error +
                         "; its backups stay as they were and the next safe moment tries again");
        }
        return BackupOutcome::Failed;
    }
    m_backupFailing = false;
    m_backupState = BackupState::Current;
    log::info("progress store " + m_path.string() + " backed up to " + backupPath(m_path, 1).string());
    return BackupOutcome::Written;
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
    m_backupState = BackupState::Behind;
    if (m_commitFailing) {
        m_commitFailing = false;
        log::info("progress store " + m_path.string() + ": saving works again");
    }
    return true;
}

} // namespace df
