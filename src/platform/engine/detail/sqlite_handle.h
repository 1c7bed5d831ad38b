// Owning handles for SQLite connections and prepared statements, and a guard that resets a statement.
// Engine-internal: only the engine's own .cpp files include this, so that SQLite stays out of its API.
#pragma once

#include <sqlite3.h>

#include <memory>

namespace df::detail {

struct SqliteClose {
    // close_v2 defers the close until every statement is finalized, so member order cannot leak a handle.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

struct SqliteFinalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

using SqliteDb = std::unique_ptr<sqlite3, SqliteClose>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalize>;

// Resets a kept statement and drops its bindings on scope exit, so the next use starts clean and a
// finished statement does not hold a read transaction open.
class StatementReset {
public:
    explicit StatementReset(sqlite3_stmt* statement) : m_statement(statement) {}
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;
    ~StatementReset() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

private:
    sqlite3_stmt* m_statement;
};

} // namespace df::detail
