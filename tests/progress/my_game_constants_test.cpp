// The cash ledger (first-run grant, balance reads, setting and adding cash, the cash labels), the
// character unlocks and the stored key names.
#include "progress/my_game_constants.h"

#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace df {
namespace {

using C = MyGameConstants;

// Drives the cash ledger and unlock calls against a real in-memory store, then checks both the
// stored keys and the static `cash`. The ledger is all static: the bound store, the refresh hook
// and `cash` outlive a test, so SetUp and TearDown both reset the three of them. getCash is the
// hub: it grants or reads the balance, copies it to `cash` and may refresh the labels, and AddCash
// goes through that same read before it stores the sum. SetCash writes the store alone, so `cash`
// and the labels lag until the next getCash.
class MyGameConstantsTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        C::bindStore(store.get());
        C::setCashLabelRefresh({});
        C::cash = 0;
    }
    void TearDown() override {
        // Must happen before the fixture dies: the ledger is static and would otherwise keep a
        // pointer to a store that the fixture is about to free.
        C::bindStore(nullptr);
        C::setCashLabelRefresh({});
        C::cash = 0;
        log::setEcho(true);
    }

    // Stands in for the main menu: three cash labels that the refresh hook fills.
    void showMainMenu() {
        // The hook captures this fixture, so it may not outlive the test; TearDown replaces it
        // with an empty one.
        C::setCashLabelRefresh([this](int balance) {
            ++refreshes;
            for (std::string& label : labels) {
                label = std::to_string(balance);
            }
        });
    }

    std::unique_ptr<PrefsStore> store = PrefsStore::inMemory();
    std::vector<std::string> labels = std::vector<std::string>(3, "-");
    int refreshes = 0;
};

TEST_F(MyGameConstantsTest, TheFirstRunGrantsTheStartingCashOnce) {
    // The new store has no "DefaultCash", which makes this the first run: the call writes 10 and
    // sets the flag to 1.
    EXPECT_EQ(C::getCash(), 10);
    EXPECT_EQ(C::cash, 10);
    EXPECT_EQ(store->getInt("DefaultCash", -1), 1);
    EXPECT_EQ(store->getInt("cashEarned", -1), 10);

    // Written past the ledger, so only a fresh read of the store can return 55; a cached `cash`
    // would still say 10.
    store->setInt("cashEarned", 55);
    EXPECT_EQ(C::getCash(), 55) << "a later call reads the balance instead of granting it again";
    EXPECT_EQ(C::cash, 55);
    EXPECT_EQ(store->getInt("cashEarned"), 55);
}

TEST_F(MyGameConstantsTest, GetCashReadsWhatTheStoreHolds) {
    struct Case {
        const char* name;
        std::function<void(PrefsStore&)> prepare;
        int balance;        // getCash's result and `cash` afterwards
        int storedCash;     // cashEarned read as an int afterwards, -1 when it holds no int
    };
    // A stored -1 means that getCash left no int behind: with the flag at 1 and no balance it
    // returns 0 without writing that 0. A float balance reads as 0 for the same reason, since the
    // stored kind has to match.
    const Case cases[] = {
        {"granted, balance stored", [](PrefsStore& s) { s.setInt("DefaultCash", 1); s.setInt("cashEarned", 250); }, 250, 250},
        {"granted, balance missing", [](PrefsStore& s) { s.setInt("DefaultCash", 1); }, 0, -1},
        {"granted, balance negative", [](PrefsStore& s) { s.setInt("DefaultCash", 1); s.setInt("cashEarned", -40); }, -40, -40},
        // Only exactly 1 counts as granted: anything else is a first run, which resets the balance.
        {"never granted, balance stored", [](PrefsStore& s) { s.setInt("cashEarned", 500); }, 10, 10},
        {"grant flag 2", [](PrefsStore& s) { s.setInt("DefaultCash", 2); s.setInt("cashEarned", 500); }, 10, 10},
        {"grant flag a string", [](PrefsStore& s) { s.setString("DefaultCash", "1"); s.setInt("cashEarned", 500); }, 10, 10},
        {"balance a float", [](PrefsStore& s) { s.setInt("DefaultCash", 1); s.setFloat("cashEarned", 99.0f); }, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so a key left by the case before would change what the next
        // one tests.
        store->deleteAll();
        // No case expects 12345, so the check on `cash` proves that getCash assigned it, even
        // where the balance is 0.
        C::cash = 12345;
        c.prepare(*store);
        EXPECT_EQ(C::getCash(), c.balance);
        EXPECT_EQ(C::cash, c.balance);
        EXPECT_EQ(store->getInt("DefaultCash"), 1);
        EXPECT_EQ(store->getInt("cashEarned", -1), c.storedCash);
    }
}

TEST_F(MyGameConstantsTest, AddCashStoresTheSumWithTheBalance) {
    struct Case {
        int balance;
        int added;
        int stored;
    };
    // In the last case 10 + 2147483647 is 2147483657; less 2^32 that is -2147483639, which is the
    // minimum plus 9.
    const Case cases[] = {
        {10, 200, 210},
        {500, -120, 380},
        {0, 0, 0},
        // Past the top the balance wraps at 32 bits, as a stored 32-bit value does.
        {10, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() + 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " + " + std::to_string(c.added));
        // Without the flag AddCash would take this for a first run and replace the case's balance
        // with 10 before adding.
        store->setInt("DefaultCash", 1);
        store->setInt("cashEarned", c.balance);
        C::AddCash(c.added);
        EXPECT_EQ(store->getInt("cashEarned"), c.stored);
        // Has to be checked before the getCash below, which overwrites `cash` with the new sum.
        EXPECT_EQ(C::cash, c.balance) << "`cash` holds the balance read before the addition";
        EXPECT_EQ(C::getCash(), c.stored);
    }
}

TEST_F(MyGameConstantsTest, AddCashOnAFirstRunAddsToTheStartingCash) {
    // No getCash comes first: AddCash triggers the grant itself, so 10 + 200 gives 210.
    C::AddCash(200);
    EXPECT_EQ(store->getInt("cashEarned"), 210);
    EXPECT_EQ(store->getInt("DefaultCash"), 1);
}

TEST_F(MyGameConstantsTest, SetCashStoresAsGivenAndLeavesTheBalanceReadUntilTheNextGetCash) {
    EXPECT_EQ(C::getCash(), 10);
    showMainMenu();
    C::SetCash(5);
    EXPECT_EQ(store->getInt("cashEarned"), 5);
    EXPECT_EQ(C::cash, 10);
    EXPECT_EQ(refreshes, 0) << "SetCash does not refresh the labels";
    EXPECT_EQ(C::getCash(), 5);

    C::SetCash(-3);
    EXPECT_EQ(store->getInt("cashEarned"), -3) << "no sign check";
    // Still the 5 from the last getCash, not the -3 just stored.
    EXPECT_EQ(C::cash, 5);
}

TEST_F(MyGameConstantsTest, TheMainMenusCashLabelsShowTheBalanceGetCashRead) {
    // The hook is in place before the very first read, so a count of 0 after it shows that the
    // grant path skips the hook.
    showMainMenu();
    EXPECT_EQ(C::getCash(), 10);
    EXPECT_EQ(refreshes, 0) << "the first-run grant does not touch the labels";

    store->setInt("cashEarned", 1234);
    EXPECT_EQ(C::getCash(), 1234);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(labels, (std::vector<std::string>{"1234", "1234", "1234"}));

    // The read inside AddCash fires the hook a second time with 1234, and only then is 1234 + 66
    // stored.
    C::AddCash(66);
    EXPECT_EQ(labels, (std::vector<std::string>{"1234", "1234", "1234"})) << "AddCash shows the balance before it";
    EXPECT_EQ(store->getInt("cashEarned"), 1300);

    // The menu went away: getCash only returns the balance.
    C::setCashLabelRefresh({});
    EXPECT_EQ(C::getCash(), 1300);
    // One refresh came from getCash and one from AddCash; the read after the hook was removed adds
    // none.
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(labels, (std::vector<std::string>{"1234", "1234", "1234"}));
}

TEST_F(MyGameConstantsTest, CharacterUnlocksLiveUnderNumberedKeys) {
    C::SetCharacterUnlocked(2, 1);
    // The value is kept as given, so 5 comes back as 5 rather than being reduced to a yes or no.
    C::SetCharacterUnlocked(0, 5);
    EXPECT_EQ(store->getInt("CharacterUnlocked2", -1), 1);
    EXPECT_EQ(store->getInt("CharacterUnlocked0", -1), 5);
    EXPECT_EQ(C::GetCharacterUnlocked(2), 1);
    EXPECT_EQ(C::GetCharacterUnlocked(3), 0);
    // A string "1" is not an int, so the unlock reads as 0, just like a character that was never
    // set.
    store->setString("CharacterUnlocked4", "1");
    EXPECT_EQ(C::GetCharacterUnlocked(4), 0);
}

TEST_F(MyGameConstantsTest, KeyNamesMatchTheStoredProgress) {
    // The odd names are the ones a tidy-up would break, and with them every existing save.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(C::prev_robot), "robot"},
        {std::string(C::charcterUnlocked), "CharacterUnlocked"},
        {std::string(C::gernadesQuantity), "GernadesGiven"},
        {std::string(C::healthFactor), "HealthmultiplyFactor"},
        {std::string(C::unlockedLevelPref), "UnlockedLevelsPrefs"},
        {C::weaponKey(3), "Weapons3"},
        {C::weaponKey(-1), "Weapons-1"},
        {C::weaponTextureEquippedKey(3), "Weapons3textureEquipped"},
        {C::weaponTextureKey(3, 2), "Weapons3textureNo2"},
        {C::weaponTextureKey(12, 10), "Weapons12textureNo10"},
        {C::characterUnlockedKey(7), "CharacterUnlocked7"},
        {C::numberedKey(C::characterPrefs, 1), "characterPrefs1"},
    };
    for (const auto& [key, expected] : cases) {
        EXPECT_EQ(key, expected);
    }
}

TEST(MyGameConstantsDeathTest, UsingTheLedgerWithoutAStoreAbortsSayingSo) {
    // This style runs the test again in a fresh process up to the dying statement, so threads in
    // this one cannot disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    C::bindStore(nullptr);
    EXPECT_DEATH(C::getCash(), "no progress store bound");
}

} // namespace
} // namespace df
