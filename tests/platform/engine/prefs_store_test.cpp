// The progress store: typed values, frame batching, persistence across processes, surviving kills,
// damaged files moved aside, other programs' databases refused, one store per file, files that cannot be
// opened, and commits that fail.
#include "prefs_store_fixture.h"

#include "platform/engine/world.h"

#include "platform/engine/detail/sqlite_handle.h"
#include "platform/engine/log.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <thread>

namespace df {
namespace {

using namespace test;

// Floats are compared by bit pattern because == would hide two of the cases: -0.0f equals 0.0f, so
// a lost sign would pass, and a NaN equals nothing, so a NaN stored correctly would fail.
std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// One stored value per case, under keys chosen to be awkward for SQL and for text handling.
struct TypedCase {
    // A std::string and not a C string, because one key holds a NUL in the middle and would be cut
    // there.
    std::string key;
    // The alternative held decides which setter writes the case and which getter must give the
    // value back.
    std::variant<int, float, std::string> value;
};

// The keys must stay distinct, since the test compares the store's keyCount() with the size of
// this list. Strings with a NUL inside need their length spelled out: "nul\0inside" is 3 + 1 + 6 =
// 10 characters, and without the 10 the constructor would stop after "nul".
const std::vector<TypedCase>& typedCases() {
    static const std::vector<TypedCase> cases = {
        {"zero", 0},
        {"Weapons3", 1},
        {"lowest", std::numeric_limits<int>::min()},
        {"highest", std::numeric_limits<int>::max()},
        {"savedVolume", 0.1f},
        {"negativeZero", -0.0f},
        {"tiniest", std::numeric_limits<float>::denorm_min()},
        {"largest", std::numeric_limits<float>::max()},
        {"infinity", -std::numeric_limits<float>::infinity()},
        {"nanWithPayload", std::bit_cast<float>(0x7fc01234u)},
        {"empty", std::string()},
        {"it's \"quoted\"; DROP TABLE prefs; --", std::string("O'Brien said \"hi\"")},
        {"ключ 鍵 🔑", std::string("héllo ✓ 日本 🎖")},
        {std::string("nul\0inside", 10), std::string("a\0b", 3)},
        {"", std::string("the empty key")},
    };
    return cases;
}

// std::get_if gives null for an alternative that is not held, so the last branch is reached with a
// string alone; a fourth type added to the variant would make std::get throw there.
void writeCase(PrefsStore& store, const TypedCase& c) {
    if (const int* i = std::get_if<int>(&c.value)) {
        store.setInt(c.key, *i);
    } else if (const float* f = std::get_if<float>(&c.value)) {
        store.setFloat(c.key, *f);
    } else {
        store.setString(c.key, std::get<std::string>(c.value));
    }
}

// The value reads back exactly through its own type, and every other type reads the default.
void expectCase(const PrefsStore& store, const TypedCase& c) {
    // The helper runs in a loop over all cases, so a failure has to name the key it belongs to.
    SCOPED_TRACE("key \"" + c.key + "\"");
    EXPECT_TRUE(store.hasKey(c.key));
    // The defaults 77, 7.5f and "fallback" equal no value in typedCases(). A getter that returns
    // one of them has therefore really fallen back, and one that returns something else has
    // converted a value of another type. New cases must keep clear of these three.
    if (const int* i = std::get_if<int>(&c.value)) {
        EXPECT_EQ(store.getInt(c.key, 77), *i);
        EXPECT_EQ(bits(store.getFloat(c.key, 7.5f)), bits(7.5f));
        EXPECT_EQ(store.getString(c.key, "fallback"), "fallback");
    } else if (const float* f = std::get_if<float>(&c.value)) {
        EXPECT_EQ(bits(store.getFloat(c.key, 7.5f)), bits(*f));
        EXPECT_EQ(store.getInt(c.key, 77), 77);
        EXPECT_EQ(store.getString(c.key, "fallback"), "fallback");
    } else {
        EXPECT_EQ(store.getString(c.key, "fallback"), std::get<std::string>(c.value));
        EXPECT_EQ(store.getInt(c.key, 77), 77);
        EXPECT_EQ(bits(store.getFloat(c.key, 7.5f)), bits(7.5f));
    }
}

// The same cases go into a store in memory and one on a file, and both must pass the same checks,
// so code tested against inMemory() can count on the file store reading alike.
TEST_F(PrefsStoreTest, EveryTypeReadsBackExactlyInMemoryAndFromTheFile) {
    auto memory = PrefsStore::inMemory();
    auto stored = openStore();
    ASSERT_TRUE(stored);
    for (const TypedCase& c : typedCases()) {
        writeCase(*memory, c);
        writeCase(*stored, c);
    }
    // The first store must be gone before the file is opened again, because a file takes one store
    // at a time. Reading through a new store also shows that the values came from the file and not
    // from the old store's memory.
    stored.reset();
    auto reopened = openStore();
    ASSERT_TRUE(reopened);
    for (PrefsStore* store : {memory.get(), reopened.get()}) {
        SCOPED_TRACE(store->path().string());
        // Checking each key alone would not notice an extra row; the count does.
        EXPECT_EQ(store->keyCount(), typedCases().size());
        for (const TypedCase& c : typedCases()) {
            expectCase(*store, c);
        }
    }
    // A row skipped on loading or a failed save would leave a line here even if the checks above
    // had passed.
    EXPECT_EQ(countLevel(LogLevel::Warning) + countLevel(LogLevel::Error), 0);
}

// Covers both forms of each getter: without a default they give 0, 0.0f and the empty string, and
// with one they give exactly what the caller passed.
TEST_F(PrefsStoreTest, MissingKeysReadTheDefaultGiven) {
    auto store = PrefsStore::inMemory();
    EXPECT_FALSE(store->hasKey("cashEarned"));
    EXPECT_EQ(store->getInt("cashEarned"), 0);
    EXPECT_EQ(store->getInt("cashEarned", -5), -5);
    EXPECT_EQ(store->getFloat("savedVolume"), 0.0f);
    EXPECT_EQ(store->getFloat("savedVolume", 0.75f), 0.75f);
    EXPECT_EQ(store->getString("robot"), "");
    EXPECT_EQ(store->getString("robot", "robot1"), "robot1");
}

// Each key is written twice with different types, and the second write must win. The defaults
// asked for below differ from the old values, so a leftover of the first type would show.
TEST_F(PrefsStoreTest, AWriteOfAnotherTypeReplacesTheValueInMemoryAndInTheFile) {
    auto store = openStore();
    ASSERT_TRUE(store);
    store->setString("equippedWeapon", "Weapons2");
    store->setInt("equippedWeapon", 2);
    store->setFloat("savedVolume", 0.5f);
    store->setString("savedVolume", "loud");
    store.reset();

    auto reopened = openStore();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->getInt("equippedWeapon", -1), 2);
    EXPECT_EQ(reopened->getString("equippedWeapon", "none"), "none");
    EXPECT_EQ(reopened->getString("savedVolume"), "loud");
    EXPECT_EQ(reopened->getFloat("savedVolume", -1.0f), -1.0f);
    // Four writes to two keys leave two entries: a change of type replaces the row and does not
    // add one beside it.
    EXPECT_EQ(reopened->keyCount(), 2u);
}

TEST_F(PrefsStoreTest, DeletedKeysStayDeletedAfterReopening) {
    auto store = openStore();
    ASSERT_TRUE(store);
    store->setInt("robot1", 1);
    store->setInt("robot2", 1);
    store->setString("robot", "robot2");
    store->deleteKey("robot1");
    // Deleting a key that was never stored must do nothing, and must not disturb the deletion
    // before it.
    store->deleteKey("never stored");
    EXPECT_FALSE(store->hasKey("robot1"));
    EXPECT_EQ(store->getInt("robot1", -1), -1);
    store.reset();

    auto reopened = openStore();
    ASSERT_TRUE(reopened);
    EXPECT_FALSE(reopened->hasKey("robot1"));
    EXPECT_EQ(reopened->getInt("robot2"), 1);
    // The deletion and the write after it have to reach the file in that order. The other way
    // round, DefaultCash would be wiped too and the reopened store would count 0 keys and not 1.
    reopened->deleteAll();
    EXPECT_EQ(reopened->keyCount(), 0u);
    reopened->setInt("DefaultCash", 1);
    reopened.reset();

    auto cleared = openStore();
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->keyCount(), 1u);
    EXPECT_EQ(cleared->getInt("DefaultCash"), 1);
}

TEST_F(PrefsStoreTest, AFrameCommitsItsWritesTogetherAtItsEnd) {
    auto store = openStore();
    ASSERT_TRUE(store);
    store->setInt("cashEarned", 500);
    store->setInt("Weapons1", 1);
    // This connection stays open through the whole test. Each value() call prepares a statement of
    // its own, so it can be asked again after every commit and sees the file as it is then.
    RawFile disk(file);
    ASSERT_TRUE(disk.ok());
    // value() returns the text of quote(), so the integer 500 reads as 500 without quotation
    // marks, while a string would come back inside single quotes. The comparison checks the stored
    // type along with the value.
    EXPECT_EQ(disk.value("cashEarned"), "500") << "a write outside a frame lands at once";

    store->beginFrame();
    store->setInt("Weapons2", 1);
    // Two writes to one key in a frame: the later one, 300, has to be the one committed. The key
    // set and then deleted below must likewise leave no row behind.
    store->setInt("cashEarned", 400);
    store->setInt("cashEarned", 300);
    store->deleteKey("Weapons1");
    store->setString("Weapons3textureNo1", "camo");
    store->deleteKey("Weapons3textureNo1");
    EXPECT_TRUE(store->inFrame());
    EXPECT_TRUE(store->hasUnsavedWrites());
    // Memory has the frame's writes already; the file has none of them.
    EXPECT_EQ(store->getInt("cashEarned"), 300);
    EXPECT_EQ(store->getInt("Weapons2"), 1);
    EXPECT_FALSE(store->hasKey("Weapons1"));
    // Still the values from before the frame, including Weapons1, which memory has already
    // dropped. Were any of the frame's writes on disk here, a kill at this point could leave half
    // a frame.
    EXPECT_EQ(disk.value("cashEarned"), "500");
    EXPECT_EQ(disk.value("Weapons2"), std::nullopt);
    EXPECT_EQ(disk.value("Weapons1"), "1");

    store->endFrame();
    EXPECT_FALSE(store->hasUnsavedWrites());
    EXPECT_EQ(disk.value("cashEarned"), "300");
    EXPECT_EQ(disk.value("Weapons2"), "1");
    EXPECT_EQ(disk.value("Weapons1"), std::nullopt);
    EXPECT_EQ(disk.value("Weapons3textureNo1"), std::nullopt);

    // deleteAll inside a frame wipes what came before it, and the writes after it survive it.
    store->beginFrame();
    // Set before deleteAll() and never committed on its own, so it has to vanish with the older
    // rows.
    store->setInt("Weapons4", 1);
    store->deleteAll();
    store->setInt("cashEarned", 10);
    EXPECT_EQ(disk.value("Weapons2"), "1");
    store->endFrame();
    EXPECT_EQ(disk.value("Weapons2"), std::nullopt);
    EXPECT_EQ(disk.value("Weapons4"), std::nullopt);
    EXPECT_EQ(disk.value("cashEarned"), "10");
}

TEST_F(PrefsStoreTest, ValuesSurviveAProcessRestartBothWays) {
    const float volume = 0.35f;
    // The child reports through its exit code, because a failed assertion in a forked process
    // would not reach the parent's test results. 10 means that the store did not open, 0 that the
    // frame was written.
    ASSERT_EQ(runInChild([&] {
                  auto result = PrefsStore::open(file);
                  if (!result) {
                      return 10;
                  }
                  result.store->beginFrame();
                  result.store->setInt("cashEarned", 1250);
                  result.store->setFloat("savedMusicVolume", volume);
                  result.store->setString("robot", "robot3");
                  result.store->endFrame();
                  return 0;
              }),
              0);
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->getInt("cashEarned"), 1250);
        // Compared by bits, as 0.35f has no exact binary form and a detour through rounded text
        // could change its last digit.
        EXPECT_EQ(bits(store->getFloat("savedMusicVolume")), bits(volume));
        EXPECT_EQ(store->getString("robot"), "robot3");
    }

    // The parent keeps its store open (so no other store may open the file): an ended frame is on disk
    // without closing anything, as another process reading the file sees.
    auto store = openStore();
    ASSERT_TRUE(store);
    store->beginFrame();
    store->setInt("UnlockedLevelsPrefs", 7);
    store->setFloat("savedMusicVolume", 1.0f);
    store->deleteKey("robot");
    store->endFrame();
    // The child looks through RawFile and not through a PrefsStore, which would be refused while
    // the parent holds the file.
    const int seen = runInChild([&] {
        RawFile disk(file);
        if (!disk.ok()) {
            // Outside the range of the four bits below, whose sum is at most 15, so a file that
            // cannot be opened is not taken for wrong values.
            return 16;
        }
        // Each wrong value sets a bit of its own, so one exit code tells them all: a wrong volume
        // and a key that was not deleted give 2 + 4 = 6.
        int wrong = 0;
        wrong |= disk.value("UnlockedLevelsPrefs") == "7" ? 0 : 1;
        wrong |= disk.value("savedMusicVolume") == "1.0" ? 0 : 2;
        wrong |= disk.value("robot") ? 4 : 0;
        wrong |= disk.value("cashEarned") == "1250" ? 0 : 8;
        return wrong;
    });
    EXPECT_EQ(seen, 0) << "bits of the values the child read wrong: 1 level, 2 volume, 4 deleted key, 8 cash";
}

// A shop that buys one weapon per frame, paying for it in the same frame, until it is killed.
constexpr int kStartingCash = 1'000'000'000;
// At 7 a weapon the starting billion pays for 142,857,142 purchases, far more than the kills leave
// time for, so cash stays above zero and the sums stay inside an int.
constexpr int kPrice = 7;

// Counts from Weapons0 up and stops at the first key that is missing or not 1. Weapons0, 1 and 3
// would count as 2; the stray item then shows in the kill test as one key too many.
int ownedWeapons(const PrefsStore& store) {
    int owned = 0;
    while (store.getInt("Weapons" + std::to_string(owned)) == 1) {
        ++owned;
    }
    return owned;
}

// Buys the next weapon every frame: its item and its payment are written in the same per-frame step.
struct Shop : Behaviour {
    // Index of the next weapon to buy, which is also the number already owned, since weapons are
    // numbered from 0 without gaps.
    int item = 0;
    // Cash before the next purchase. It is carried here between frames and is not read back from
    // the store.
    int cash = 0;
    // Opens no frame itself, and a write outside a frame lands at once. Item and payment are thus
    // committed together only because World::step() runs update() inside a frame, which is what
    // the kill test puts to the proof.
    void update() override {
        PrefsStore& store = world().prefs();
        store.setInt("Weapons" + std::to_string(item), 1);
        // Holds the index of the last weapon bought, so after n purchases it is n - 1, as the kill
        // test checks.
        store.setInt("totalCoinsEarned", item);
        store.setInt("cashEarned", cash - kPrice);
        cash -= kPrice;
        ++item;
    }
};

// Runs frames of a world that buys until killed; writes one byte to `ready` once the first purchase is
// committed, so that the kill's random delay falls among purchases however slow the machine is.
[[noreturn]] void shopUntilKilled(const fs::path& file, int ready) {
    auto result = PrefsStore::open(file);
    if (!result) {
        ::_exit(10);
    }
    PrefsStore& store = *result.store;
    World world(WorldOptions{.prefs = &store});
    Shop& shop = world.createObject("shop").addComponent<Shop>();
    // Both are taken from the file, so each new shop carries on from the last committed purchase
    // of the one killed before it, and progress adds up over all rounds.
    shop.cash = store.getInt("cashEarned", kStartingCash);
    shop.item = ownedWeapons(store);
    world.step(1.0f / 60.0f);
    // Sent only after step() has returned, when the first purchase should be on disk. Sent any
    // earlier, the parent's kill could come before there was a purchase to check.
    const char byte = 1;
    if (::write(ready, &byte, 1) != 1) {
        ::_exit(11);
    }
    // There is no way out of this loop but the kill; the parent treats a shop that ends by itself
    // as a failure.
    for (;;) world.step(1.0f / 60.0f);
}

// Each round forks a shop on the same file, kills it, checks the raw file with SQLite and then
// opens it as a store to compare items with payments. The file is carried from round to round, so
// damage or loss in one round also shows in the later ones.
TEST_F(PrefsStoreTest, KillsAtRandomMomentsNeverSplitAPurchaseOrDamageTheFile) {
    constexpr unsigned kSeed = 20240611;
    constexpr int kKills = 300;
    // A fixed seed repeats the same delays in each run. Where a kill lands still depends on the
    // machine, so a failure may not come back at the same round.
    std::mt19937 random(kSeed);
    // Microseconds to a few milliseconds into the shopping; one kill in ten counts from the fork
    // instead, so that some land while the store is still opening and recovering the file.
    std::uniform_int_distribution<int> delayMicroseconds(1, 3000);
    std::bernoulli_distribution duringOpen(0.1);
    RecordProperty("seed", static_cast<int>(kSeed));
    log::info("kill test seed " + std::to_string(kSeed));

    int killedMidRun = 0;
    // Weapons found after the previous round, the least that this round may find.
    int owned = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + " of seed " + std::to_string(kSeed));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            shopUntilKilled(file, ready[1]);
        }
        ::close(ready[1]);
        const bool early = duringOpen(random);
        const int delay = delayMicroseconds(random);
        char byte = 0;
        if (!early) {
            // The parent has closed its own writing end, so if the shop dies before its purchase,
            // read() returns 0 and the assertion fails; with that end left open it would wait
            // forever.
            ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the shop did not make its first purchase";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(ready[0]);
        // A shop that left by itself with code 10 or 11 was not killed and fails here. The wait
        // before this also makes sure the process is gone, and its hold on the file with it,
        // before the file is opened below.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the shop stopped by itself, status " << status;

        // A kill that counts from the fork may come before the shop has created the file.
        if (fs::exists(file)) {
            // Opened for writing so that SQLite can recover from whatever journal the killed
            // process left, which a read-only connection may not be able to do. The block ends
            // before the store is opened, so the two do not overlap.
            RawFile disk(file, SQLITE_OPEN_READWRITE);
            ASSERT_TRUE(disk.ok());
            ASSERT_EQ(disk.integrity(), "ok");
        }
        log::clearCaptured();
        // Closed again at the end of the round, before the next fork; otherwise the next shop
        // would be refused the file and exit with 10.
        auto store = openStore();
        ASSERT_TRUE(store);
        // A kill is ordinary for the store: it must recover silently and not take the file for a
        // damaged one.
        ASSERT_EQ(countLevel(LogLevel::Warning) + countLevel(LogLevel::Error), 0)
            << firstLine(LogLevel::Warning) << firstLine(LogLevel::Error);
        const int nowOwned = ownedWeapons(*store);
        // More weapons than before is fine, the same number is fine after an early kill, but fewer
        // means that a commit was undone.
        ASSERT_GE(nowOwned, owned) << "a committed purchase was lost";
        killedMidRun += nowOwned > owned ? 1 : 0;
        owned = nowOwned;
        // With 3 weapons owned, cash must be 1,000,000,000 - 21 = 999,999,979. An item without its
        // payment, or a payment without its item, breaks the equation.
        ASSERT_EQ(store->getInt("cashEarned", kStartingCash), kStartingCash - kPrice * owned);
        // Nothing beyond the owned weapons: no item without its payment, no gap.
        const std::size_t expectedKeys = owned == 0 ? 0 : static_cast<std::size_t>(owned) + 2;
        // The 2 are cashEarned and totalCoinsEarned: 3 weapons make 5 keys. Before the first
        // purchase there are none, as opening a store writes no entries of its own.
        ASSERT_EQ(store->keyCount(), expectedKeys);
        if (owned > 0) {
            ASSERT_EQ(store->getInt("totalCoinsEarned", -1), owned - 1);
        }
    }
    // The test proves nothing if the shop never got to buy: every kill timed from the shop's first
    // purchase finds at least that one.
    EXPECT_GT(killedMidRun, kKills / 2);
    EXPECT_GT(owned, kKills / 2);
    std::printf("[          ] %d kills (seed %u), %d of them after a purchase, %d weapons bought\n", kKills, kSeed,
                killedMidRun, owned);
}

class DamagedFileTest : public PrefsStoreTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFileTest, IsMovedAsideUntouchedAndAFreshStoreOpens) {
    GetParam().make(file);
    // An ASSERT that fails inside make() returns from that helper alone, so the test has to ask
    // whether it did before going on with a half-made file.
    ASSERT_FALSE(HasFatalFailure());
    const std::string original = readBytes(file);
    const fs::path wal(file.string() + "-wal");
    // Stays empty for the cases that leave no side file, and the comparison of the moved -wal is
    // then skipped.
    const std::string originalWal = fs::exists(wal) ? readBytes(wal) : "";
    log::clearCaptured();

    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->keyCount(), 0u);

    const std::vector<fs::path> moved = filesStartingWith("progress.db.corrupt-");
    ASSERT_FALSE(moved.empty());
    // The list is sorted, and a name comes before the same name with -wal added, so the first
    // entry is the database and not its side file.
    const fs::path& aside = moved.front();
    // Eight digits, a dash and six digits with nothing after them: a first file moved aside gets
    // the plain name.
    EXPECT_TRUE(std::regex_match(aside.filename().string(), std::regex(R"(progress\.db\.corrupt-\d{8}-\d{6})")))
        << aside;
    EXPECT_EQ(readBytes(aside), original);
    if (!originalWal.empty()) {
        EXPECT_EQ(readBytes(aside.string() + "-wal"), originalWal);
    }
    // Moving the side file along must not add a second warning.
    ASSERT_EQ(countLevel(LogLevel::Warning), 1);
    const std::string warning = firstLine(LogLevel::Warning);
    // The space matters: the name of the moved file begins with the original path, so a search
    // without it would succeed even if the warning named only the new place.
    EXPECT_NE(warning.find(file.string() + " "), std::string::npos) << warning;
    EXPECT_NE(warning.find(aside.string()), std::string::npos) << warning;

    // The fresh store at the original path is a working one.
    store->setInt("cashEarned", 10);
    store.reset();
    log::clearCaptured();
    auto reopened = openStore();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->getInt("cashEarned"), 10);
    EXPECT_EQ(countLevel(LogLevel::Warning), 0);
}

// The case's name becomes part of the test's name, so each one must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, DamagedFileTest, ::testing::ValuesIn(damagedCases()),
                         [](const auto& c) { return std::string(c.param.name); });

// Two files damaged within one second would get the same time in their names; the second must not
// overwrite the first.
TEST_F(PrefsStoreTest, DamageTwiceInOneSecondKeepsBothMovedAsideFiles) {
    writeBytes(file, "first damaged file");
    // The store returned is a temporary that closes at the end of the statement, which leaves the
    // path free for the next damaged file.
    ASSERT_TRUE(openStore());
    writeBytes(file, "second damaged file");
    ASSERT_TRUE(openStore());
    const std::vector<fs::path> moved = filesStartingWith("progress.db.corrupt-");
    std::vector<std::string> contents;
    for (const fs::path& p : moved) {
        contents.push_back(readBytes(p));
    }
    // Sorted by content, since the test does not care which name each file got. The exact
    // comparison also fails if anything else was moved aside.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damaged file", "second damaged file"}));
}

TEST_F(PrefsStoreTest, RowsWhoseKindAndValueDisagreeAreSkippedWithAWarning) {
    {
        // The table has the store's own shape, and two of its seven rows are sound: kind 1 with an
        // integer and kind 3 with text. The others each break one rule; 4294967296 is 2 to the
        // 32nd, which would turn into 0 if cut down to a 32-bit int.
        RawFile db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_TRUE(db.ok());
        db.exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
                "INSERT INTO prefs VALUES('cashEarned', 1, 250), ('robot', 3, 'robot2'),"
                "('unknownKind', 9, 1), ('intHoldingText', 1, 'ten'), ('intTooLarge', 1, 4294967296),"
                "('floatHoldingText', 2, 'half'), ('textHoldingNull', 3, NULL)");
    }
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->keyCount(), 2u);
    EXPECT_EQ(store->getInt("cashEarned"), 250);
    EXPECT_EQ(store->getString("robot"), "robot2");
    EXPECT_FALSE(store->hasKey("intTooLarge"));
    // One warning sums up all five rows, so a file with many bad ones does not flood the log.
    EXPECT_EQ(countLevel(LogLevel::Warning), 1);
    EXPECT_NE(firstLine(LogLevel::Warning).find("ignored 5 entries"), std::string::npos) << firstLine(LogLevel::Warning);
    // Bad rows alone do not make the file a damaged one; moving it aside would lose the good rows
    // as well.
    EXPECT_TRUE(filesStartingWith("progress.db.corrupt-").empty());

    // A write over a skipped row replaces it.
    store->setInt("intHoldingText", 10);
    store.reset();
    EXPECT_EQ(openStore()->getInt("intHoldingText"), 10);
}

// The right columns are not enough: a prefs table that would change what is written to it is damaged,
// as every write would come back otherwise (or not at all) on the next start.
TEST_F(PrefsStoreTest, APrefsTableThatWouldChangeItsWritesIsMovedAside) {
    // Kept because the loop points the fixture's file, which openStore() uses, at a new path for
    // each case.
    const fs::path folder = file.parent_path();
    const struct {
        const char* name;
        const char* table;
        bool damaged;
    } cases[] = {
        // 7 would be stored as '7', then skipped as an int holding text.
        {"TextValues", "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value TEXT) WITHOUT ROWID", true},
        // The string "12" would be stored as the number 12.
        {"NumericValues", "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NUMERIC) WITHOUT ROWID", true},
        // The key "0123" would come back as "123".
        {"NumericKeys", "key NUMERIC PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID", true},
        // Writing "cashEarned" would update the row "CASHEARNED", and "cashEarned" would be gone.
        {"CaseBlindKeys", "key TEXT PRIMARY KEY COLLATE NOCASE NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID",
         true},
        {"UntypedRowidTable", "key TEXT PRIMARY KEY, kind, value BLOB)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        file = folder / (std::string(c.name) + ".db");
        {
            RawFile db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            ASSERT_TRUE(db.ok());
            // The id marks the file as the store's own, so the table is what gets judged. Each
            // table text brings its own closing parenthesis, which is why none is added here.
            db.exec(("PRAGMA application_id=" + std::to_string(0x44465047) + "; CREATE TABLE prefs(" + c.table +
                     "; INSERT INTO prefs VALUES('CASHEARNED', 1, 5)")
                        .c_str());
        }
        log::clearCaptured();
        auto store = openStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(filesStartingWith(std::string(c.name) + ".db.corrupt-").size(), c.damaged ? 1u : 0u);
        EXPECT_EQ(store->keyCount(), c.damaged ? 0u : 1u);
        if (c.damaged) {
            EXPECT_NE(firstLine(LogLevel::Warning).find("prefs table"), std::string::npos)
                << firstLine(LogLevel::Warning);
        }
        // Together these two writes hit every trap above: an int in a text column, a string and a
        // key that look like numbers, and a key that differs from the stored row only in case.
        store->setInt("cashEarned", 7);
        store->setString("0123", "12");
        store.reset();
        auto reopened = openStore();
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->getInt("cashEarned", -1), 7);
        EXPECT_EQ(reopened->getString("0123"), "12");
        // In the sound table the old row lives on beside the new cashEarned; in the others it went
        // away with the file moved aside.
        EXPECT_EQ(reopened->getInt("CASHEARNED", -1), c.damaged ? -1 : 5);
    }
}

// The schema row may hold the table's name as a blob, which no text equals; SQLite still reads the table
// from its CREATE statement, and so must the store, or it starts empty over the progress every time.
TEST_F(PrefsStoreTest, ATableNamedByABlobInTheSchemaStillLoads) {
    openStore()->setInt("cashEarned", 250);
    {
        RawFile db(file, SQLITE_OPEN_READWRITE);
        ASSERT_TRUE(db.ok());
        // SQLite refuses changes to its schema table until writable_schema is on. The changed row
        // takes effect for the store because it opens a new connection, which reads the schema
        // afresh.
        db.exec("PRAGMA writable_schema=ON; UPDATE sqlite_schema SET name = CAST(name AS BLOB) WHERE name = 'prefs'");
    }
    log::clearCaptured();
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->keyCount(), 1u);
    EXPECT_EQ(store->getInt("cashEarned"), 250);
    EXPECT_TRUE(filesStartingWith("progress.db.corrupt-").empty());
    EXPECT_EQ(countLevel(LogLevel::Warning), 0) << firstLine(LogLevel::Warning);
}

TEST_F(PrefsStoreTest, AnUnwritablePlaceGivesAnErrorNamingThePath) {
    const fs::path regularFile = file.parent_path() / "a-file";
    writeBytes(regularFile, "not a directory");
    const fs::path directory = file.parent_path() / "a-directory";
    fs::create_directories(directory);
    const fs::path places[] = {
        regularFile / "progress.db",      // parent is a regular file
        regularFile / "deeper" / "progress.db",
        "/proc/dropfront/progress.db",    // a directory nobody may create
        "/proc/progress.db",              // a file nobody may create
        directory,                        // a directory in the way of the file
        "",
    };
    for (const fs::path& place : places) {
        SCOPED_TRACE(place.string());
        PrefsStore::OpenResult result = PrefsStore::open(place);
        EXPECT_FALSE(result.ok());
        EXPECT_FALSE(result);
        EXPECT_EQ(result.store, nullptr);
        // The path must appear just as the caller gave it, even when it is empty, where two spaces
        // in a row remain.
        EXPECT_TRUE(result.error.starts_with("cannot open progress store " + place.string() + " for writing: "))
            << result.error;
    }
    // The file in the way of a folder must not be replaced or moved to make room.
    EXPECT_EQ(readBytes(regularFile), "not a directory");
}

TEST_F(PrefsStoreTest, ParentDirectoriesAreCreated) {
    // Two levels are missing here, data and dropfront, so creating only the nearest parent would
    // not do.
    file = file.parent_path() / "data" / "dropfront" / "progress.db";
    auto store = openStore();
    ASSERT_TRUE(store);
    store->setInt("DefaultCash", 1);
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST_F(PrefsStoreTest, AFailedCommitLogsOnceKeepsTheValuesAndIsRetried) {
    auto store = openStore();
    ASSERT_TRUE(store);
    store->setInt("cashEarned", 10);
    log::clearCaptured();
    {
        // Two commits fail in this block, the lone write and the end of the frame. The limit holds
        // for the whole process, test output sent to a file included, so the checks wait until it
        // has been lifted.
        NoRoomOnDisk full;
        store->setInt("cashEarned", 42);
        store->beginFrame();
        store->setInt("Weapons5", 1);
        store->endFrame();
    }
    EXPECT_EQ(store->getInt("cashEarned"), 42);
    EXPECT_EQ(store->getInt("Weapons5"), 1);
    EXPECT_TRUE(store->hasUnsavedWrites());
    ASSERT_EQ(countLevel(LogLevel::Error), 1) << "one error for the failing streak, not one per commit";
    EXPECT_TRUE(firstLine(LogLevel::Error).starts_with("cannot save progress to " + file.string() + ": "))
        << firstLine(LogLevel::Error);
    {
        // The last good commit is still intact: the failed ones left neither a new value nor part
        // of one.
        RawFile disk(file);
        EXPECT_EQ(disk.value("cashEarned"), "10");
        EXPECT_EQ(disk.value("Weapons5"), std::nullopt);
    }

    // An empty frame is enough to try again. As it writes nothing itself, whatever reaches the
    // file now was kept from the two failed commits.
    store->beginFrame();
    store->endFrame();
    EXPECT_FALSE(store->hasUnsavedWrites());
    RawFile disk(file);
    EXPECT_EQ(disk.value("cashEarned"), "42");
    EXPECT_EQ(disk.value("Weapons5"), "1");
    EXPECT_EQ(disk.integrity(), "ok");
    EXPECT_EQ(countLevel(LogLevel::Error), 1);
}

TEST_F(PrefsStoreTest, DefaultPathFollowsTheDataHomeConvention) {
    struct Case {
        const char* dataHome; // null: unset
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/user", "/home/player", "/data/user/dropfront/progress.db"},
        {nullptr, "/home/player", "/home/player/.local/share/dropfront/progress.db"},
        {"", "/home/player", "/home/player/.local/share/dropfront/progress.db"},
        {"relative/data", "/home/player", "/home/player/.local/share/dropfront/progress.db"},
    };
    // Returns a copy, because the pointer from getenv() may not outlive the setenv() calls below.
    // An empty optional means unset, which differs from set to nothing when the value is put back.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto savedDataHome = saved("XDG_DATA_HOME");
    const auto savedHome = saved("HOME");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        c.dataHome != nullptr ? ::setenv("XDG_DATA_HOME", c.dataHome, 1) : ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", c.home, 1);
        // EXPECT and not ASSERT: leaving the test here would skip the lines that restore the
        // environment for the tests after it.
        EXPECT_EQ(PrefsStore::defaultPath(), fs::path(c.expected));
    }
    // The environment belongs to the whole process. A variable that was unset before is unset
    // again, not left as an empty string.
    savedDataHome ? ::setenv("XDG_DATA_HOME", savedDataHome->c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    savedHome ? ::setenv("HOME", savedHome->c_str(), 1) : ::unsetenv("HOME");
}


struct ForeignCase {
    const char* name;
    const char* sql; // builds the other program's database
};

// GoogleTest finds this by the argument's type and prints the case's name in place of the struct's
// raw bytes.
void PrintTo(const ForeignCase& c, std::ostream* out) { *out << c.name; }

class ForeignDatabaseTest : public PrefsStoreTest, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignDatabaseTest, IsRefusedNamingTheFileAndLeftByteForByte) {
    // A backup of ours beside it is not restored over it either.
    placeBackups(file, {4200});
    ASSERT_FALSE(HasFatalFailure());
    {
        RawFile other(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_TRUE(other.ok());
        other.exec(GetParam().sql);
    }
    // Taken once the backup and the foreign database are both in place and the raw connection is
    // closed. It covers names, sizes and hashes, so an added file, a rename or one changed byte
    // makes the maps differ.
    const auto before = folderContents(file.parent_path());
    log::clearCaptured();

    const PrefsStore::OpenResult result = PrefsStore::open(file);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.starts_with("cannot open progress store " + file.string() +
                                         " for writing: it is another program's SQLite database ("))
        << result.error;
    // No table added, no journal mode switched, nothing moved aside or restored, no lock file left beside it.
    EXPECT_EQ(folderContents(file.parent_path()), before);
    EXPECT_EQ(countLevel(LogLevel::Warning), 0) << firstLine(LogLevel::Warning);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ForeignDatabaseTest,
    ::testing::Values(
        ForeignCase{"AnotherApplicationId", "PRAGMA application_id=1129337920; CREATE TABLE scores(player, points)"},
        ForeignCase{"AnotherIdAndOurTableName",
                    "PRAGMA application_id=7; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                    "value) WITHOUT ROWID"},
        ForeignCase{"AnotherIdWriteAheadLogged",
                    "PRAGMA journal_mode=WAL; PRAGMA application_id=-2; CREATE TABLE t(x); INSERT INTO t VALUES(1)"},
        ForeignCase{"NoIdTablesOfItsOwn", "CREATE TABLE contacts(name TEXT, phone TEXT); INSERT INTO contacts "
                                          "VALUES('Ann', '555')"},
        ForeignCase{"NoIdOurTableBesideItsOwn",
                    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID; "
                    "CREATE TABLE sessions(id INTEGER PRIMARY KEY AUTOINCREMENT)"},
        ForeignCase{"NoIdWriteAheadLogged", "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1)"},
        ForeignCase{"NoIdOnlyAView", "CREATE VIEW now AS SELECT 1"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(PrefsStoreTest, OurFilesCarryTheApplicationIdAndOlderOnesAreStamped) {
    const std::string ours = std::to_string(0x44465047);
    {
        auto store = openStore();
        ASSERT_TRUE(store);
    }
    EXPECT_EQ(RawFile(file).applicationId(), ours);

    // A file written before the id: application id 0, only our table.
    fs::remove(file);
    {
        // Made without an application id, which SQLite then reports as 0. Such a file counts as
        // the store's own only because prefs is its sole table; with another table beside it, it
        // is refused as a foreign database.
        RawFile old(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_TRUE(old.ok());
        old.exec("PRAGMA journal_mode=WAL; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                 "value) WITHOUT ROWID; INSERT INTO prefs VALUES('cashEarned', 1, 4200)");
    }
    log::clearCaptured();
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->getInt("cashEarned"), 4200);
    }
    // Read after the store has closed: opening the old file was enough to stamp it, with no value
    // written.
    EXPECT_EQ(RawFile(file).applicationId(), ours);
    EXPECT_EQ(countLevel(LogLevel::Warning), 0) << firstLine(LogLevel::Warning);
    EXPECT_TRUE(filesStartingWith("progress.db.corrupt-").empty());
    // The file stamped a moment ago must open once more, now recognised by its id.
    ASSERT_TRUE(openStore());
}

TEST_F(PrefsStoreTest, OneStorePerFileInThisProcessAndOthersUntilItCloses) {
    auto first = openStore();
    ASSERT_TRUE(first);
    const fs::path link = file.parent_path() / "link.db";
    fs::create_symlink(file, link);
    // Three spellings of one file: the plain path, one with a dot in it and a symbolic link. A
    // lock that went by the text of the path would let the last two through.
    const fs::path names[] = {file, file.parent_path() / "." / "progress.db", link};
    for (const fs::path& name : names) {
        SCOPED_TRACE(name.string());
        const PrefsStore::OpenResult second = PrefsStore::open(name);
        EXPECT_FALSE(second.ok());
        EXPECT_TRUE(second.error.starts_with("cannot open progress store " + name.string() + " for writing: "))
            << second.error;
        EXPECT_NE(second.error.find("another copy of the game has it open"), std::string::npos) << second.error;
    }
    // Here the child returns 1 if it could open the store, so 0 means it was refused. After the
    // first store closes, the codes below are the other way round and 0 means success.
    EXPECT_EQ(runInChild([&] { return PrefsStore::open(file).ok() ? 1 : 0; }), 0) << "another process opened it";
    // The refusals cost the first store nothing.
    first->setInt("cashEarned", 5);
    EXPECT_EQ(RawFile(file).value("cashEarned"), "5");

    first.reset();
    EXPECT_EQ(runInChild([&] { return PrefsStore::open(file).ok() ? 0 : 1; }), 0);
    auto again = openStore();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getInt("cashEarned"), 5);

    // Stores in memory share nothing and lock nothing.
    auto memoryA = PrefsStore::inMemory();
    auto memoryB = PrefsStore::inMemory();
    memoryA->setInt("cashEarned", 1);
    memoryB->setInt("cashEarned", 2);
    EXPECT_EQ(memoryA->getInt("cashEarned"), 1);
    // The name a lock would get if the path of a store in memory were treated like that of a file.
    EXPECT_FALSE(fs::exists(":memory:.lock"));
}

TEST_F(PrefsStoreTest, AKilledGamesLockGoesWithIt) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto result = PrefsStore::open(file);
        // The child sends a byte even when it could not open the store, so the parent's read()
        // returns at once and the failure can be told from a dead child.
        const char byte = result.ok() ? 1 : 0;
        if (::write(ready[1], &byte, 1) != 1) {
            ::_exit(11);
        }
        // Holds the store open without using the processor; pause() returns after a handled
        // signal, hence the loop.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(byte, 1) << "the child could not open the store";
    // Without this refusal the test would prove nothing, since the last open would also succeed if
    // the child had never held a lock.
    EXPECT_FALSE(PrefsStore::open(file).ok()) << "opened while the child held it";
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // The parent has waited for the child by now, so the process is really gone and nothing but
    // the leftover lock file could stand in the way.
    const PrefsStore::OpenResult after = PrefsStore::open(file);
    EXPECT_TRUE(after.ok()) << after.error;
}

// A read-only folder, with and without a store in it: named as such, not as a file that cannot be read.
// Root writes anywhere, so the store is opened by a child running as nobody.
TEST_F(PrefsStoreTest, AReadOnlyFolderIsReportedAsSuch) {
    const fs::path folder = file.parent_path() / "locked";
    fs::create_directories(folder);
    const fs::path existing = folder / "progress.db";
    {
        // Made while the folder is still writable, and closed before the permissions change.
        auto store = PrefsStore::open(existing);
        ASSERT_TRUE(store) << store.error;
        store.store->setInt("cashEarned", 3);
    }
    // The file itself is open to everyone, so the folder's permissions are the only obstacle left.
    fs::permissions(existing, fs::perms::all, fs::perm_options::replace);
    fs::permissions(folder,
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
    for (const fs::path& place : {existing, folder / "fresh.db"}) {
        SCOPED_TRACE(place.string());
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            constexpr uid_t kNobody = 65534;
            // Without root's rights there is nothing to give up. The group goes first, because
            // after giving up the user id the process may no longer change its group.
            if (::geteuid() == 0 &&
                (::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0)) {
                ::_exit(12);
            }
            // Empty if the store opens after all, and the parent's check of the beginning then
            // fails.
            const std::string error = PrefsStore::open(place).error;
            const bool sent = ::write(pipeEnds[1], error.data(), error.size()) == static_cast<ssize_t>(error.size());
            ::_exit(sent ? 0 : 11);
        }
        ::close(pipeEnds[1]);
        std::string error;
        char chunk[512];
        // One read() may return only part of the message, so this goes on until it returns 0 at
        // the end. That end comes only because the parent has closed its own writing end.
        for (ssize_t n; (n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;) {
            error.append(chunk, static_cast<std::size_t>(n));
        }
        ::close(pipeEnds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // 12 means the child could not become nobody and 11 that the message was not sent whole;
        // in both cases the text says nothing about the store.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        EXPECT_TRUE(error.starts_with("cannot open progress store " + place.string() + " for writing: the folder " +
                                      folder.string() + " is read-only"))
            << error;
    }
    // The refusal moved nothing aside: the folder made writable again, the store is there as it was.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    // The right to write, given back just above, serves the clean-up too: without it a user other
    // than root could not delete the folder's contents in TearDown().
    const PrefsStore::OpenResult reopened = PrefsStore::open(existing);
    ASSERT_TRUE(reopened) << reopened.error;
    EXPECT_EQ(reopened.store->getInt("cashEarned"), 3);
}

} // namespace
} // namespace df
