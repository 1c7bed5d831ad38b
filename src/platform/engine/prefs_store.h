// The persistent store the player's progress lives in: ints, floats and strings under string keys,
// read from memory and written to an SQLite file, one transaction per frame, with checked backups beside
// the file taken at the game's safe moments and restored when the file is damaged or lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace df {

namespace detail {
struct PrefsConnection;
struct PrefsLock;
struct PrefsKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};
using PrefsValue = std::variant<std::int32_t, float, std::string>;
using PrefsValueMap = std::unordered_map<std::string, PrefsValue, PrefsKeyHash, std::equal_to<>>;
} // namespace detail

// Main loop only: not safe to share between threads.
//
// Reads come from memory. Writes change memory at once; inside beginFrame()/endFrame() they are queued
// and endFrame() commits them together, so that a purchase's item and its payment land in the file
// together or not at all. Outside a frame every write commits on its own. Once endFrame() (or a write
// outside a frame) has returned, the value survives the process being killed.
//
// Backups: "<file>.backup-1" (the newest) to "<file>.backup-3" (the oldest), copies of the whole file
// that backUp() writes at the game's safe moments. Each is written to "<file>.backup-writing", synced,
// checked (integrity, our application id, the prefs table's shape) and only then renamed into the
// rotation, so that a kill at any moment leaves only sound backups there.
class PrefsStore {
public:
    static constexpr int kBackupsKept = 3; // backups in the rotation beside the file
    // The store, or why it could not be opened: the file and what failed.
    struct OpenResult {
        std::unique_ptr<PrefsStore> store;
        std::string error;

        bool ok() const { return store != nullptr; }
        explicit operator bool() const { return ok(); }
    };

    // What backUp() did.
    enum class BackupOutcome {
        Written,    // a new "<file>.backup-1", the older ones moved down the rotation
        Unchanged,  // the newest backup already holds every value: nothing written
        AtFrameEnd, // asked for inside a frame: endFrame() takes it once the frame's writes are committed
        Failed,     // logged; the backups stay as they were and the next safe moment tries again
        InMemory,   // a store without a file has nothing to back up
    };

    // Opens or creates the store at `file`, creating its parent directories. A file that is not a
    // valid store is moved aside to "<file>.corrupt-YYYYMMDD-HHMMSS" and replaced by a copy of the
    // newest backup that passes its checks (a backup that fails them is skipped and left where it is),
    // or by a fresh store when there is none; a missing (or empty) file with a good backup beside it is
    // restored from it too. Each is logged as a warning naming the backup and its time. Refused, and left exactly
    // as it is, with no backup restored over it: another program's SQLite database (an application
    // id not ours, or tables of its own), and a file another store holds (in this process or another),
    // through the lock on "<file>.lock" that the store keeps for its whole life and the system drops
    // when the process ends however it ends. Never throws.
    static OpenResult open(const std::filesystem::path& file);
    // Backup `n` (1 the newest, to kBackupsKept) of the store at `file`.
    static std::filesystem::path backupPath(const std::filesystem::path& file, int n);
    // A store that lives in memory only, for tests and for running without a save file.
    static std::unique_ptr<PrefsStore> inMemory();
    // $XDG_DATA_HOME/dropfront/progress.db, else $HOME/.local/share/dropfront/progress.db.
    static std::filesystem::path defaultPath();

    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;
    // Commits whatever is still queued.
    ~PrefsStore();

    // A key holding a value of another type reads as the default.
    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0.0f) const;
    std::string getString(std::string_view key, std::string_view def = {}) const;
    bool hasKey(std::string_view key) const;

    // A write replaces whatever the key held, of any type.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    // Forgets every key: for tests and developer menus.
    void deleteAll();

    void beginFrame();
    // Commits the frame's writes in one transaction. When that fails the error is logged, the values
    // stay in memory and stay queued, and the next commit tries again.
    void endFrame();
    bool inFrame() const { return m_inFrame; }

    // A backup at one of the game's safe moments (a mission's end, leaving the menus). Pending writes are
    // committed first, so that the backup holds them; inside a frame the backup waits for endFrame(),
    // which commits the whole frame and then takes it. Skipped when the newest backup already holds every
    // value. A commit or backup that fails is logged and leaves the backups as they were.
    BackupOutcome backUp();

    // True while memory holds writes the file does not have yet: the open frame's, or a failed commit's.
    bool hasUnsavedWrites() const { return m_clearPending || !m_dirty.empty(); }
    std::size_t keyCount() const { return m_values.size(); }
    // ":memory:" for a store made by inMemory().
    const std::filesystem::path& path() const { return m_path; }

private:
    using Value = detail::PrefsValue;
    using ValueMap = detail::PrefsValueMap;
    using KeySet = std::unordered_set<std::string, detail::PrefsKeyHash, std::equal_to<>>;

    PrefsStore(std::filesystem::path path, std::unique_ptr<detail::PrefsLock> lock,
               std::unique_ptr<detail::PrefsConnection> connection, ValueMap values);

    const Value* find(std::string_view key) const;
    void write(std::string_view key, Value value);
    void markDirty(std::string_view key);
    // Writes every queued change in one transaction; false (after logging) when that failed.
    bool commit();
    BackupOutcome takeBackup();
    // Whether the newest backup holds exactly the values in memory.
    bool newestBackupIsCurrent() const;

    // Whether the newest backup holds what the file holds: not known until a backup is taken or compared.
    enum class BackupState { Unknown, Current, Behind };

    std::filesystem::path m_path;
    std::unique_ptr<detail::PrefsLock> m_lock; // before the connection: let go only once the file is closed
    std::unique_ptr<detail::PrefsConnection> m_connection;
    ValueMap m_values;
    KeySet m_dirty;               // keys whose value in memory the file does not have yet
    bool m_clearPending = false;  // deleteAll() not committed yet; applies before m_dirty
    bool m_inFrame = false;
    bool m_commitFailing = false; // the last commit failed: its error is logged once, not every frame
    bool m_backupRequested = false; // backUp() inside the open frame: endFrame() takes it
    bool m_backupFailing = false;   // the last backup failed: logged once, not at every safe moment
    BackupState m_backupState = BackupState::Unknown;
};

} // namespace df
