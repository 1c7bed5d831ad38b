// seeds:
// The progress store opened on arbitrary bytes: the input is written as progress.db in a folder of its
// own and opened as the game opens its store. A store that opens reads the game's keys, writes a few in
// one frame and commits; when the commit went through, the file opened again must hold exactly what was
// written and everything else as it was, and so must the store restored from a backup of it once the file
// is lost. The folder goes after every input, with whatever the store left beside the file (its lock,
// write-ahead log, backups, damaged files moved aside).
//
// The seeds in fuzz/corpus/prefs_store/ are small store files made through SQLite with 512-byte pages:
// ours with values of each kind (write-ahead logged, as the game leaves it), one without our application
// id, two of other programs, prefs tables of the wrong shape (other columns, a value column that converts,
// keys compared without case), rows whose kind and value disagree, a damaged page, a schema row naming
// the table by a blob, a bare header and an empty file.
#include "fuzz_support.h"
#include "platform/engine/prefs_store.h"
#include "progress/my_game_constants.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Value = std::variant<std::monostate, int, float, std::string>;

// The keys the game reads and writes.
constexpr std::string_view kGameKeys[] = {
    df::MyGameConstants::weaponsPref,
    df::MyGameConstants::currentLevelPref,
    df::MyGameConstants::unlockedLevelPref,
    df::MyGameConstants::fxVolume,
    df::MyGameConstants::musicVolume,
    df::MyGameConstants::healthFactor,
    df::MyGameConstants::gernadesQuantity,
    df::MyGameConstants::cashPref,
    df::MyGameConstants::defaultCash,
    df::MyGameConstants::totalCoinsEarned,
    df::MyGameConstants::equippedWeapon,
    df::MyGameConstants::characterSelection,
    "Weapons3",
    "CharacterUnlocked2",
};

// What the store holds under `key`, found through the typed readers alone: a stored value reads the same
// whatever default is asked for.
Value read(const df::PrefsStore& store, std::string_view key) {
    const bool isInt = store.getInt(key, 1) == store.getInt(key, 2);
    const bool isFloat = std::bit_cast<std::uint32_t>(store.getFloat(key, 1.0f)) ==
                         std::bit_cast<std::uint32_t>(store.getFloat(key, 2.0f));
    const bool isString = store.getString(key, "a") == store.getString(key, "b");
    DF_FUZZ_CHECK(isInt + isFloat + isString == (store.hasKey(key) ? 1 : 0),
                  "a key holds one value of one type: " + std::string(key));
    if (isInt) return store.getInt(key);
    if (isFloat) return store.getFloat(key);
    if (isString) return store.getString(key);
    return std::monostate{};
}

bool same(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

std::string show(const Value& v) {
    if (std::holds_alternative<int>(v)) return "int " + std::to_string(std::get<int>(v));
    if (std::holds_alternative<float>(v)) return "float " + std::to_string(std::get<float>(v));
    if (std::holds_alternative<std::string>(v)) return "string of " + std::to_string(std::get<std::string>(v).size());
    return "nothing";
}

struct Write {
    std::string key;
    Value value; // monostate: deleted
};

// The frame's writes: a value of every kind (the awkward ones too), over the game's keys and new ones,
// and the first game key the file held deleted.
std::vector<Write> writesFor(const df::PrefsStore& store) {
    std::vector<Write> writes = {
        {std::string(df::MyGameConstants::cashPref), 123456},
        {std::string(df::MyGameConstants::fxVolume), 1.0f},
        {std::string(df::MyGameConstants::musicVolume), -0.0f},
        {std::string(df::MyGameConstants::unlockedLevelPref), std::numeric_limits<int>::min()},
        {"fuzz nan", std::bit_cast<float>(0x7fc01234u)},
        {"fuzz big", 3.4e38f},
        {std::string("fuzz key with \0 inside", 22), std::string("v\xc3\xa4lue\0 with a nul", 19)},
        {"", std::string()},
    };
    for (std::string_view key : kGameKeys) {
        bool written = false;
        for (const Write& w : writes) written = written || w.key == key;
        if (!written && store.hasKey(key)) {
            writes.push_back({std::string(key), std::monostate{}});
            break;
        }
    }
    return writes;
}

void apply(df::PrefsStore& store, const Write& w) {
    if (const int* i = std::get_if<int>(&w.value))
        store.setInt(w.key, *i);
    else if (const float* f = std::get_if<float>(&w.value))
        store.setFloat(w.key, *f);
    else if (const std::string* s = std::get_if<std::string>(&w.value))
        store.setString(w.key, *s);
    else
        store.deleteKey(w.key);
}

void cleanUp(const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot remove %s: %s\n", dir.c_str(), ec.message().c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    df::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path dir = df::fuzz::scratchDir() / "store";
    const fs::path file = dir / "progress.db";
    cleanUp(dir);
    fs::create_directories(dir);
    df::fuzz::writeFile(file, data, size);

    // Every key the game reads and every key the frame writes, as the file held them.
    std::vector<std::pair<std::string, Value>> before;
    std::vector<Write> writes;
    std::size_t countBefore = 0;
    bool saved = false;
    {
        auto opened = df::PrefsStore::open(file);
        if (!opened) {
            DF_FUZZ_CHECK(!opened.error.empty(), "a refused store says why");
            df::log::info(opened.error);
            cleanUp(dir);
            df::fuzz::forgetLog();
            return 0;
        }
        df::PrefsStore& store = *opened.store;
        DF_FUZZ_CHECK(!store.hasUnsavedWrites(), "a store opens with nothing unsaved");
        writes = writesFor(store);
        for (std::string_view key : kGameKeys) before.emplace_back(std::string(key), read(store, key));
        for (const Write& w : writes) before.emplace_back(w.key, read(store, w.key));
        countBefore = store.keyCount();

        store.beginFrame();
        for (const Write& w : writes) apply(store, w);
        for (const Write& w : writes) {
            DF_FUZZ_CHECK(same(read(store, w.key), w.value), "a write reads back at once: " + show(w.value));
        }
        store.endFrame();
        saved = !store.hasUnsavedWrites();
    }
    if (saved) {
        // What a store over the file must hold now: the writes, and the rest as it was.
        auto expected = static_cast<long long>(countBefore);
        for (const Write& w : writes) {
            bool wasThere = false;
            for (const auto& [key, value] : before) wasThere = wasThere || (key == w.key && value.index() != 0);
            expected += (w.value.index() != 0 ? 1 : 0) - (wasThere ? 1 : 0);
        }
        const auto checkHolds = [&](const df::PrefsStore& store, const char* when) {
            for (const auto& [key, value] : before) {
                const Write* written = nullptr;
                for (const Write& w : writes) written = w.key == key ? &w : written;
                const Value& want = written != nullptr ? written->value : value;
                const Value got = read(store, key);
                DF_FUZZ_CHECK(same(got, want), std::string(when) + ", a key of " + std::to_string(key.size()) +
                                                   " bytes holds " + show(want) + ", read " + show(got));
            }
            DF_FUZZ_CHECK(static_cast<long long>(store.keyCount()) == expected,
                          std::string(when) + ", " + std::to_string(store.keyCount()) + " keys, " +
                              std::to_string(expected) + " expected");
        };

        df::PrefsStore::BackupOutcome backup = df::PrefsStore::BackupOutcome::Failed;
        {
            auto reopened = df::PrefsStore::open(file);
            DF_FUZZ_CHECK(reopened.ok(), "a store that saved opens again: " + reopened.error);
            checkHolds(*reopened.store, "opened again");
            backup = reopened.store->backUp();
        }
        // A lost file comes back from the backup just taken.
        if (backup == df::PrefsStore::BackupOutcome::Written) {
            fs::remove(file);
            auto restored = df::PrefsStore::open(file);
            DF_FUZZ_CHECK(restored.ok(), "a store whose file is lost opens from its backup: " + restored.error);
            checkHolds(*restored.store, "restored from the backup");
        }
    }
    cleanUp(dir);
    df::fuzz::forgetLog();
    return 0;
}
