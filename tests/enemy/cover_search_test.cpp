// The cover search of a hiding soldier: which cover it picks, the back side and the shooting spot, the
// corner spot that real ray casts find hidden from the player, reservations between soldiers and the
// exclusion of the last cover; and the "Flesh" trigger that clears "InTrigger".
#include "enemy_scene.h"

#include "enemy/hide_location_script.h"
#include "enemy/hideable_sit_ai.h"
#include "platform/engine/math.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace df::test {
namespace {

constexpr int kCoverLayer = 9;
constexpr glm::vec3 kCube{2.0f, 2.0f, 2.0f};

::testing::AssertionResult near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
    if (glm::length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") is not within " << tolerance << " of (" << expected.x << ", "
                                         << expected.y << ", " << expected.z << ")";
}

struct Search {
    bool found = false;
    glm::vec3 spot{0.0f};
};

class CoverSearchTest : public EnemyScene {
protected:
    // A cover object: a box on the cover layer with its marker, turned `yaw` degrees.
    GameObject& cover(const std::string& name, const glm::vec3& centre, const glm::vec3& size = kCube,
                      float yaw = 0.0f) {
        GameObject& o = box(name, centre, size, kCoverLayer);
        o.transform().setRotation(fromEuler({0.0f, yaw, 0.0f}));
        o.addComponent<HideLocationScript>();
        return o;
    }
    // A soldier that fights from cover on the cover layer. The tests call its search directly and leave
    // the world unstepped, so nothing else of the soldier runs.
    SoldierRig hider(const glm::vec3& at, const std::string& name = "Soldier") {
        SoldierRig s = soldier(at, 0.0f, name);
        s.flags().isHideable = true;
        s.values().HideLayer = static_cast<std::int32_t>(layerBit(kCoverLayer));
        return s;
    }
    static Search search(const SoldierRig& s) {
        Search result;
        result.spot = s.ai->FindHidePlace(result.found);
        return result;
    }
    // Takes a finished case's objects out of the world at once (the world is not stepped between cases).
    static void retire(const std::vector<GameObject*>& objects) {
        for (GameObject* o : objects) o->setActive(false);
    }
    static bool occupied(const GameObject& o) { return o.getComponent<HideLocationScript>()->IsOccupied; }
    static std::string lastCover(const SoldierRig& s) {
        const BoxCollider* last = s.ai->lasthideplace.get();
        return last ? last->gameObject().name() : std::string();
    }
    // The candidate indexes the search wrote to the log, in order.
    static std::vector<int> examinedIndexes() {
        std::vector<int> indexes;
        for (const LogLine& line : log::captured()) {
            const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
            if (!line.text.empty() && std::all_of(line.text.begin(), line.text.end(), digit))
                indexes.push_back(std::stoi(line.text));
        }
        return indexes;
    }
};

// A 2 x 2 x 2 box at the origin with the player at (0, 0, 10): the back is P1 = (0, -1, -1), the shooting
// spot (-3.8, -1, -4.8), the back corner (-1, -1, -1) (a tie, so the first); the ray from above
// A = (-2, -1, 0) passes beside the box, the one from above B = (0, -1, -2) meets it.
TEST_F(CoverSearchTest, WorkedBoxExampleReturnsTheSecondSpotAndReservesTheBox) {
    player({0.0f, 0.0f, 10.0f});
    GameObject& crate = cover("Crate", {0.0f, 0.0f, 0.0f});
    SoldierRig s = hider({6.0f, 0.0f, -6.0f});

    const Search result = search(s);
    EXPECT_TRUE(result.found);
    EXPECT_TRUE(near(result.spot, {0.0f, -1.0f, -2.0f}));
    EXPECT_TRUE(near(s.ai->ShootPosition, {-3.8f, -1.0f, -4.8f}));
    EXPECT_EQ(lastCover(s), "Crate");
    EXPECT_TRUE(occupied(crate));
}

// The back side (seen through ShootPosition), the corner nearer to the player and the first spot that the
// ray casts find hidden, for covers of other shapes, turns and player positions.
TEST_F(CoverSearchTest, BackSideCornerAndSpot) {
    struct Case {
        const char* name;
        glm::vec3 size;
        float yaw;
        glm::vec3 player;
        glm::vec3 shootPosition;
        std::optional<glm::vec3> spot; // none: both spots are seen from the player
    };
    const Case cases[] = {
        {"player behind: back P2, tied corners give the first, B hidden", kCube, 0.0f, {0, 0, -10}, {-3.8f, -1, 4.8f},
         glm::vec3{0, -1, 2}},
        {"player to the left: back P4, the nearer corner (hi.x, hi.z), A hidden", kCube, 0.0f, {-8, 0, 4},
         {4.8f, -1, 3.8f}, glm::vec3{2, -1, 0}},
        {"both spots hidden: A is taken", {1, 1, 4}, 0.0f, {0, 0, -3}, {-3.8f, -0.5f, 5.8f},
         glm::vec3{-1.5f, -0.5f, 1}},
        // Turned 30 degrees: the world-space corner offsets (+-2.2321, -1, +-0.134) are used along the box's
        // own axes, so the back is P3 at (-1.933, -1, 1.116) and its nearer corner is (-2, -1, 1).
        {"turned cover", {4, 2, 2}, 30.0f, {-4, -3, -10}, {1.867f, -1, -2.684f}, glm::vec3{-1, -1, 2}},
        {"a low box hides neither spot", {2, 1, 2}, 0.0f, {3, 0, 10}, {-3.8f, -0.5f, -4.8f}, std::nullopt},
    };
    player();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placePlayer(c.player);
        GameObject& crate = cover(c.name, {0.0f, 0.0f, 0.0f}, c.size, c.yaw);
        SoldierRig s = hider({15.0f, 0.0f, 15.0f}, c.name);

        const Search result = search(s);
        EXPECT_TRUE(near(s.ai->ShootPosition, c.shootPosition)) << "ShootPosition";
        EXPECT_EQ(lastCover(s), c.name);
        EXPECT_EQ(result.found, c.spot.has_value());
        EXPECT_EQ(occupied(crate), c.spot.has_value()) << "only a cover with a hidden spot is reserved";
        EXPECT_TRUE(near(result.spot, c.spot.value_or(glm::vec3(0.0f)))) << "spot";

        retire({&crate, s.object});
    }
}

// Which candidate the search takes: only hide-layer colliders near the player, only boxes with a free
// marker, never the last cover, the nearest to the soldier and the first listed of equals. Every examined
// index is logged, an index again after a removal.
TEST_F(CoverSearchTest, CandidateFilter) {
    enum class Kind { Cover, NoMarker, Occupied, SphereOnly, OtherLayer, Last };
    struct Placed {
        const char* name;
        glm::vec3 at;
        Kind kind = Kind::Cover;
    };
    struct Case {
        const char* name;
        std::vector<Placed> placed; // in creation order, which is the overlap query's order
        const char* chosen;         // "" for none
        std::vector<int> examined;
    };
    // The soldier stands at the origin, the player at (0, 0, 30) with the default firing range of 100.
    const Case cases[] = {
        {"nearest to the soldier", {{"far", {0, 1, 12}}, {"near", {0, 1, 6}}}, "near", {0, 1}},
        {"equal distances: the first created", {{"right", {5, 1, 6}}, {"left", {-5, 1, 6}}}, "right", {0, 1}},
        {"occupied cover skipped", {{"near", {0, 1, 6}, Kind::Occupied}, {"far", {0, 1, 12}}}, "far", {0, 0}},
        {"cover without its marker skipped", {{"near", {0, 1, 6}, Kind::NoMarker}, {"far", {0, 1, 12}}}, "far", {0, 0}},
        {"marker without a box skipped", {{"near", {0, 1, 6}, Kind::SphereOnly}, {"far", {0, 1, 12}}}, "far", {0, 0}},
        {"last cover skipped", {{"far", {0, 1, 12}}, {"near", {0, 1, 6}, Kind::Last}}, "far", {0, 1}},
        {"other layers unseen", {{"near", {0, 1, 6}, Kind::OtherLayer}, {"far", {0, 1, 12}}}, "far", {0}},
        {"only near the player: 105 m from it is out", {{"behind", {0, 1, -75}}, {"ahead", {0, 1, 60}}}, "ahead", {0}},
        {"nothing left", {{"near", {0, 1, 6}, Kind::Occupied}, {"gone", {0, 1, 12}, Kind::Last}}, "", {0, 0}},
    };
    player();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placePlayer({0.0f, 0.0f, 30.0f});
        SoldierRig s = hider({0.0f, 0.0f, 0.0f}, c.name);
        std::vector<GameObject*> made;
        std::string last;
        for (const Placed& p : c.placed) {
            GameObject* o = nullptr;
            switch (p.kind) {
            case Kind::NoMarker: o = &box(p.name, p.at, kCube, kCoverLayer); break;
            case Kind::SphereOnly:
                o = &world->createObject(p.name, &floor->gameObject());
                o->setLayer(kCoverLayer);
                o->transform().setPosition(p.at);
                o->addComponent<SphereCollider>().radius = 1.0f;
                o->addComponent<HideLocationScript>();
                break;
            case Kind::OtherLayer:
                o = &cover(p.name, p.at);
                o->setLayer(0);
                break;
            default: o = &cover(p.name, p.at); break;
            }
            if (p.kind == Kind::Occupied) o->getComponent<HideLocationScript>()->IsOccupied = true;
            if (p.kind == Kind::Last) {
                s.ai->lasthideplace = o->getComponent<BoxCollider>();
                last = p.name;
            }
            made.push_back(o);
        }
        log::clearCaptured();

        search(s);
        EXPECT_EQ(lastCover(s), *c.chosen ? std::string(c.chosen) : last) << "an empty result keeps the last cover";
        EXPECT_EQ(examinedIndexes(), c.examined);

        made.push_back(s.object);
        retire(made);
    }
}

// A spot passes only when the chosen cover is the first hide-layer object on the line to the player. A plate
// between the crate and its spot B spoils it when the plate is on the hide layers (a cover another soldier
// holds, or any object there), not when it is on another layer.
TEST_F(CoverSearchTest, ObjectBetweenSpotAndCover) {
    enum class Plate { HeldCover, Unmarked, OtherLayer };
    struct Case {
        const char* name;
        Plate plate;
        bool found;
    };
    const Case cases[] = {
        {"a cover another soldier holds", Plate::HeldCover, false},
        {"an unmarked object on the hide layer", Plate::Unmarked, false},
        {"an object on another layer", Plate::OtherLayer, true},
    };
    player({0.0f, 0.0f, 20.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& crate = cover("Crate", {0.0f, 1.0f, 0.0f});
        // Spot B is (0, 0, -2) and the crate's back face is at z = -1: the plate stands between them.
        const int plateLayer = c.plate == Plate::OtherLayer ? 0 : kCoverLayer;
        GameObject& plate = box("Plate", {0.0f, 1.5f, -1.5f}, {6.0f, 3.0f, 0.2f}, plateLayer);
        if (c.plate == Plate::HeldCover) plate.addComponent<HideLocationScript>().IsOccupied = true;
        SoldierRig s = hider({0.0f, 0.0f, -10.0f});

        const Search result = search(s);
        EXPECT_EQ(result.found, c.found);
        EXPECT_EQ(lastCover(s), "Crate") << "the chosen cover is remembered either way";
        EXPECT_EQ(occupied(crate), c.found);
        if (c.found) {
            EXPECT_TRUE(near(result.spot, {0.0f, 0.0f, -2.0f}));
        }

        retire({&crate, &plate, s.object});
    }
}

// Every search gives up the previous cover, and an enemy's last cover stays out of its own searches until
// it has chosen another.
TEST_F(CoverSearchTest, LastCoverIsReleasedAndExcluded) {
    player({0.0f, 0.0f, 10.0f});
    GameObject& first = cover("First", {0.0f, 1.0f, 0.0f});
    SoldierRig s = hider({0.0f, 0.0f, -8.0f});

    ASSERT_TRUE(search(s).found);
    ASSERT_TRUE(occupied(first));
    for (int again = 0; again < 2; ++again) {
        SCOPED_TRACE(again);
        const Search result = search(s);
        EXPECT_FALSE(result.found);
        EXPECT_TRUE(near(result.spot, glm::vec3(0.0f), 0.0f));
        EXPECT_FALSE(occupied(first)) << "released even though nothing else was found";
        EXPECT_EQ(lastCover(s), "First");
    }

    GameObject& second = cover("Second", {20.0f, 1.0f, 0.0f});
    EXPECT_TRUE(search(s).found);
    EXPECT_EQ(lastCover(s), "Second");
    EXPECT_TRUE(occupied(second));
    EXPECT_TRUE(search(s).found) << "with another cover chosen, the first is a candidate again";
    EXPECT_EQ(lastCover(s), "First");
    EXPECT_FALSE(occupied(second));
}

// Two soldiers hunting at once never share a cover while one holds it.
TEST_F(CoverSearchTest, ReservationsBetweenTwoSoldiers) {
    player({0.0f, 0.0f, 10.0f});
    GameObject& nearCrate = cover("Near", {0.0f, 1.0f, 0.0f});
    SoldierRig a = hider({2.0f, 0.0f, -8.0f}, "A");
    SoldierRig b = hider({-2.0f, 0.0f, -8.0f}, "B");

    ASSERT_TRUE(search(a).found);
    EXPECT_EQ(lastCover(a), "Near");
    EXPECT_FALSE(search(b).found) << "the only cover is held by A";
    EXPECT_TRUE(occupied(nearCrate)) << "B's search leaves A's reservation alone";

    GameObject& farCrate = cover("Far", {-15.0f, 1.0f, 0.0f});
    const Search second = search(b);
    EXPECT_TRUE(second.found);
    EXPECT_EQ(lastCover(b), "Far");
    EXPECT_TRUE(occupied(nearCrate) && occupied(farCrate));

    // A searches again: it gives "Near" up, may not take it back, and "Far" is B's.
    EXPECT_FALSE(search(a).found);
    EXPECT_FALSE(occupied(nearCrate));
    EXPECT_TRUE(occupied(farCrate));
}

// What a hiding soldier does with the result through its own tick, on the navigation mesh: with a cover
// near the player it runs to the hidden spot beside the cover and opens fire there; with none within firing
// range of the player it runs towards where the player stood, counts as arrived at once and opens fire as
// soon as the player is in range.
struct HuntCase {
    const char* name;
    float shotRange;
    glm::vec3 player;
    glm::vec3 crate;
    glm::vec3 soldier;
    bool toCover;
};

void PrintTo(const HuntCase& c, std::ostream* out) { *out << c.name; }

class HidingHuntTest : public CoverSearchTest, public ::testing::WithParamInterface<HuntCase> {};

TEST_P(HidingHuntTest, RunsToTheSpotOrThePlayer) {
    const HuntCase& c = GetParam();
    player(c.player);
    GameObject& crate = cover("Crate", c.crate);
    rebakeNav();
    SoldierRig s = hider(c.soldier);
    s.values().shotRange = c.shotRange;
    // The spot B beside the crate's back corner, on the floor.
    const glm::vec3 spot = c.crate + glm::vec3(0.0f, -1.0f, -2.0f);

    // The first tick notices the player, the second sets the hunt up.
    steps(2);
    ASSERT_TRUE(s.flags().IsHuntPlayerStart);
    EXPECT_EQ(s.ai->IsLocationSet, c.toCover);
    EXPECT_EQ(occupied(crate), c.toCover);
    EXPECT_TRUE(near(s.ai->myAgentDestination, c.toCover ? spot : c.player));
    EXPECT_EQ(s.flags().IsReachedToLocation, !c.toCover) << "without a cover it counts as arrived at once";

    int frames = 0;
    while (!s.flags().isStartShooting && frames < 1000) {
        steps(1);
        ++frames;
    }
    ASSERT_TRUE(s.flags().isStartShooting);
    if (c.toCover) {
        EXPECT_LT(glm::distance(s.position(), spot), 2.0f) << "fire opens on arrival beside the cover";
    } else {
        const float dis = glm::distance(s.position(), c.player);
        EXPECT_LE(dis, c.shotRange);
        EXPECT_GT(dis, c.shotRange - 0.5f) << "fire opens as soon as the player is in range";
    }
}

INSTANTIATE_TEST_SUITE_P(
    CoverSearch, HidingHuntTest,
    ::testing::Values(HuntCase{"CoverNearThePlayer", 100.0f, {0, 0, 10}, {0, 1, 0}, {10, 0, -10}, true},
                      // The crate stands 43 m from the player, beyond its 30 m range, though beside the soldier.
                      HuntCase{"NoCoverInThePlayersRange", 30.0f, {0, 0, 28}, {0, 1, -15}, {0, 0, -20}, false}),
    [](const ::testing::TestParamInfo<HuntCase>& info) { return std::string(info.param.name); });

// "InTrigger" goes off when a "Flesh" collider leaves the volume, never when it enters, and only for flesh.
TEST_F(CoverSearchTest, FleshLeavingTheSitTriggerClearsInTrigger) {
    struct Case {
        const char* tag;
        bool inTriggerAfterLeaving;
    };
    const Case cases[] = {{"Flesh", false}, {"Untagged", true}};
    player({0.0f, 0.0f, 190.0f}); // far out of every range: the soldier only stands
    SoldierRig s = soldier({10.0f, 0.0f, 10.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        GameObject& volume = world->createObject("SitVolume");
        volume.transform().setPosition({0.0f, 1.0f, 0.0f});
        auto& trigger = volume.addComponent<BoxCollider>();
        trigger.size = {2.0f, 2.0f, 2.0f};
        trigger.isTrigger = true;
        volume.addComponent<HideableSitAI>().EnemyAnimator = s.animator;

        GameObject& body = world->createObject("Body");
        body.setTag(c.tag);
        body.transform().setPosition({0.0f, 1.0f, 5.0f});
        body.addComponent<SphereCollider>().radius = 0.3f;
        body.addComponent<Rigidbody>().setIsKinematic(true);
        steps(2);
        s.animator->setBool("InTrigger", true);

        body.transform().setPosition({0.0f, 1.0f, 0.0f});
        steps(2);
        EXPECT_TRUE(s.animator->getBool("InTrigger")) << "entering changes nothing";
        body.transform().setPosition({0.0f, 1.0f, 5.0f});
        steps(2);
        EXPECT_EQ(s.animator->getBool("InTrigger"), c.inTriggerAfterLeaving);

        retire({&volume, &body});
    }
}

} // namespace
} // namespace df::test
