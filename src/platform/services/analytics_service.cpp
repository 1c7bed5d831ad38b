// The analytics service's SQLite file: one row per design event.
#include "platform/services/analytics_service.h"

#include "platform/engine/detail/sqlite_handle.h"
#include "platform/engine/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace df {

namespace detail {
// Keeps events in one SQLite connection, opened by the service's constructor and held until it is
// destroyed. connect creates the table before it prepares the two statements, because SQLite
// cannot prepare a statement against a table that does not exist. logDesignEvent then reuses the
// insert and events the select. When opening fails the connection stays null, and both methods
// leave the database alone. Members are destroyed in reverse order, so the statements go before
// the database they belong to; keep db first.
struct AnalyticsConnection {
    SqliteDb db;
    SqliteStatement insert;
    SqliteStatement select;
};
} // namespace detail

namespace {

std::int64_t systemMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// All or nothing: either the database, the table and both statements are ready, or the result is
// null and error says why.
std::unique_ptr<detail::AnalyticsConnection> connect(const std::string& name, std::string& error) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto connection = std::make_unique<detail::AnalyticsConnection>();
    // SQLite can hand back a handle even when opening fails, and it must still be closed, so it is
    // owned before rc is checked.
    connection->db.reset(raw);
    if (rc != SQLITE_OK) {
        // Without a handle there is no connection to ask, so the text comes from the result code
        // alone.
        error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        return nullptr;
    }
    char* message = nullptr;
    if (sqlite3_exec(
            raw,
            "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY, time INTEGER NOT NULL, name TEXT NOT NULL)",
            nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : "cannot create the events table";
        // SQLite allocated the message, so it is copied into error first and then released with
        // SQLite's own function.
        sqlite3_free(message);
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(raw, "INSERT INTO events (time, name) VALUES (?, ?)", -1, &statement, nullptr) !=
        SQLITE_OK) {
        error = sqlite3_errmsg(raw);
        return nullptr;
    }
    connection->insert.reset(statement);
    // An INTEGER PRIMARY KEY grows with each insert here, so this order is the order of logging
    // even if the system clock was set back in between.
    if (sqlite3_prepare_v2(raw, "SELECT time, name FROM events ORDER BY id", -1, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(raw);
        return nullptr;
    }
    connection->select.reset(statement);
    return connection;
}

} // namespace

AnalyticsService::AnalyticsService(std::filesystem::path file) : m_path(std::move(file)), m_clock(systemMilliseconds) {
    const bool inMemory = m_path == kInMemory;
    std::error_code ec;
    // A folder that cannot be created is not reported here: ec only keeps the call from throwing,
    // and the open below then fails with its own reason.
    if (!inMemory && m_path.has_parent_path()) std::filesystem::create_directories(m_path.parent_path(), ec);
    m_connection = connect(m_path.string(), m_error);
    if (!m_connection) {
        m_error = "analytics file " + m_path.string() + ": " + m_error;
        log::error(m_error);
    }
}

// Defined here because the unique_ptr needs the complete AnalyticsConnection to delete it, and the
// header only declares that type.
AnalyticsService::~AnalyticsService() = default;

std::filesystem::path AnalyticsService::pathNextTo(const std::filesystem::path& progressFile) {
    // A bare file name has an empty parent, so the result is then just "analytics.db" in the
    // working directory.
    return progressFile.parent_path() / "analytics.db";
}

AnalyticsService& AnalyticsService::of(World& world) {
    if (AnalyticsService* existing = world.system<AnalyticsService>()) return *existing;
    return world.addSystem<AnalyticsService>();
}

void AnalyticsService::logDesignEvent(std::string_view name) {
    log::info("analytics: design event \"" + std::string(name) + "\"");
    if (!m_connection || !m_connection->insert) return;
    sqlite3_stmt* insert = m_connection->insert.get();
    // The statement is shared by all calls, and SQLite refuses new bindings on one that was
    // stepped and not reset.
    detail::StatementReset reset(insert);
    sqlite3_bind_int64(insert, 1, m_clock());
    // The length is passed because a string_view need not end in a zero byte; SQLITE_TRANSIENT
    // makes SQLite copy the text.
    sqlite3_bind_text(insert, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE)
        log::error("analytics: cannot store \"" + std::string(name) + "\": " + sqlite3_errmsg(m_connection->db.get()));
}

std::vector<AnalyticsEvent> AnalyticsService::events() const {
    std::vector<AnalyticsEvent> out;
    if (!m_connection || !m_connection->select) return out;
    sqlite3_stmt* select = m_connection->select.get();
    detail::StatementReset reset(select);
    while (sqlite3_step(select) == SQLITE_ROW) {
        // Result columns count from 0, while the insert's parameters count from 1. The text
        // pointer lasts only until the next step, so the event takes a copy.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        out.push_back(AnalyticsEvent{sqlite3_column_int64(select, 0), text ? text : ""});
    }
    return out;
}

std::string formatEventTime(std::int64_t ms) {
    std::int64_t seconds = ms / 1000;
    std::int64_t rest = ms % 1000;
    // Division rounds toward zero, so times before 1970 need a borrow: -1 ms gives 0 s and -1 ms,
    // which becomes -1 s and 999 ms, printed as 1969-12-31T23:59:59.999Z.
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(rest));
    return text;
}

int printAnalytics(const std::filesystem::path& file) {
    std::error_code ec;
    // A machine the game has not run on yet has no file: nothing to list, and nothing is created.
    if (!std::filesystem::exists(file, ec)) {
        std::printf("dropfront: no analytics events are recorded yet (%s does not exist)\n", file.string().c_str());
        return 0;
    }
    const AnalyticsService service(file);
    if (!service.ok()) {
        std::fprintf(stderr, "dropfront: %s\n", service.error().c_str());
        return 1;
    }
    const std::vector<AnalyticsEvent> events = service.events();
    if (events.empty()) std::printf("dropfront: no analytics events are recorded yet in %s\n", file.string().c_str());
    for (const AnalyticsEvent& e : events) std::printf("%s %s\n", formatEventTime(e.time).c_str(), e.name.c_str());
    return 0;
}

} // namespace df
