// MyGameConstants: the cash ledger and the composite key names.
#include "progress/my_game_constants.h"

#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace df {

namespace {

// Keeps the cash balance and the character unlock values in a key-value store, and builds
// composite keys by appending numbers and suffixes to base names. Reads and writes go through
// store(), so bindStore() must come first or the process aborts. The store is held by raw pointer
// and not owned here: it has to stay alive while bound. getCash() also makes the first-run grant,
// and AddCash() builds on it.
PrefsStore* g_store = nullptr;

std::function<void(int)>& cashLabelRefresh() {
    static std::function<void(int)> hook;
    return hook;
}

} // namespace

int MyGameConstants::getCash() {
    PrefsStore& prefs = store();
    if (prefs.getInt(defaultCash, 0) == 1) {
        cash = prefs.getInt(cashPref, 0);
        if (const auto& refresh = cashLabelRefresh()) {
            refresh(cash);
        }
    } else {
        // The flag, not the balance, marks a first run, so a player who has spent down to 0 isn't
        // granted the starting cash again.
        prefs.setInt(defaultCash, 1);
        cash = kStartingCash;
        prefs.setInt(cashPref, cash);
    }
    return cash;
}

void MyGameConstants::SetCash(int cashParam) { store().setInt(cashPref, cashParam); }

void MyGameConstants::AddCash(int cashParam) {
    // Wraps at 32 bits like the stored value does, rather than overflowing.
    const auto sum = static_cast<std::uint32_t>(cashParam) + static_cast<std::uint32_t>(getCash());
    // getCash() runs first and may grant the starting cash: AddCash(5) on a fresh store writes 10,
    // then 15, while `cash` stays at 10. A negative amount subtracts through the same wrap, so -3
    // on 10 stores 7.
    store().setInt(cashPref, static_cast<std::int32_t>(sum));
}

void MyGameConstants::SetCharacterUnlocked(int characterNo, int val) {
    store().setInt(characterUnlockedKey(characterNo), val);
}

int MyGameConstants::GetCharacterUnlocked(int characterNo) {
    return store().getInt(characterUnlockedKey(characterNo), 0);
}

std::string MyGameConstants::numberedKey(std::string_view base, int number) {
    return std::string(base) + std::to_string(number);
}

std::string MyGameConstants::weaponKey(int slot) { return numberedKey(weaponsPref, slot); }

std::string MyGameConstants::weaponTextureEquippedKey(int slot) {
    return weaponKey(slot) + std::string(textureEquipped);
}

std::string MyGameConstants::weaponTextureKey(int slot, int texture) {
    return numberedKey(weaponKey(slot) + std::string(textureNo), texture);
}

std::string MyGameConstants::characterUnlockedKey(int characterNo) { return numberedKey(charcterUnlocked, characterNo); }

void MyGameConstants::bindStore(PrefsStore* store) { g_store = store; }

PrefsStore& MyGameConstants::store() {
    if (g_store == nullptr) {
        constexpr const char* kMessage = "MyGameConstants: no progress store bound (call bindStore first)";
        log::error(kMessage);
        // The last word before the abort must reach stderr even when the log's echo is off.
        if (!log::echo()) {
            std::fprintf(stderr, "%s\n", kMessage);
        }
        std::abort();
    }
    return *g_store;
}

void MyGameConstants::setCashLabelRefresh(std::function<void(int)> hook) { cashLabelRefresh() = std::move(hook); }

} // namespace df
