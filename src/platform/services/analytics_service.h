// The analytics service: design events by name, kept with their time in an SQLite file next to the
// progress file, and listed by `dropfront --analytics`.
#pragma once

#include "platform/engine/world.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace df {

namespace detail {
struct AnalyticsConnection;
} // namespace detail

struct AnalyticsEvent {
    std::int64_t time = 0; // milliseconds since 1970-01-01 UTC
    std::string name;
};

class AnalyticsService final : public WorldSystem {
public:
    using Clock = std::function<std::int64_t()>; // milliseconds since 1970-01-01 UTC
    static constexpr const char* kInMemory = ":memory:";

    // Opens or creates the file, creating its folder, or keeps the events in memory only. A file that does
    // not open is logged once: ok() is false and events are logged but not kept. Never throws.
    explicit AnalyticsService(std::filesystem::path file = kInMemory);
    // analytics.db in the progress file's folder.
    static std::filesystem::path pathNextTo(const std::filesystem::path& progressFile);
    // The world's service; an in-memory one is added on first use when none was given.
    static AnalyticsService& of(World& world);

    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;
    ~AnalyticsService() override;

    bool ok() const { return m_connection != nullptr; }
    // Why the file did not open; empty when it did.
    const std::string& error() const { return m_error; }

    // Stores the event at once; a failed write is logged and the game goes on.
    void logDesignEvent(std::string_view name);
    // Every event stored, oldest first.
    std::vector<AnalyticsEvent> events() const;
    void setClock(Clock clock) { m_clock = std::move(clock); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::unique_ptr<detail::AnalyticsConnection> m_connection;
    std::string m_error;
    Clock m_clock;
};

// "2026-12-22T20:41:27.123Z".
std::string formatEventTime(std::int64_t millisecondsSinceEpoch);

// The `--analytics` of the executable: one line per event, its time and its name, oldest first, to stdout,
// or one line saying that no events are recorded yet (a missing file among them: it is not created);
// 0, or 1 with the reason on stderr when the file cannot be read.
int printAnalytics(const std::filesystem::path& file);

} // namespace df
