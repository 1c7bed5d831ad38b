// GameplayHud: the health bar, the ammunition and grenade counters, the mini-map and the hit marker,
// refreshed after every frame, and the on-screen controls switched off under the mission's dialogs.
#include "mission/gameplay_hud.h"

#include "mission/gameplay_script_handler.h"
#include "mission/level_model.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/world.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/kit_bot_target.h"
#include "platform/kit/one_shot_sound.h"
#include "platform/kit/weapon.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>

namespace df {

// Redraws the mission's display from the player, the current level and the kit's record of hits.
// All of it runs from lateUpdate, which calls one step per reading and then compares whether the
// controls should be covered with whether they are. Enemy dots come from a pool that grows on
// demand and is reused, with the shown ones packed at its front. The hit marker keeps its own
// countdown between frames and a running total that separates new hits from old ones. Missing
// scene objects are tolerated: the step that needs one skips its work.
void GameplayHud::describe(TypeBuilder<GameplayHud>& type) {
    type.field("player", &GameplayHud::player)
        .field("healthBar", &GameplayHud::healthBar)
        .field("ammoText", &GameplayHud::ammoText)
        .field("miniMap", &GameplayHud::miniMap)
        .field("enemyDot", &GameplayHud::enemyDot)
        .field("miniMapRange", &GameplayHud::miniMapRange)
        .field("northMark", &GameplayHud::northMark)
        .field("grenadeCounter", &GameplayHud::grenadeCounter)
        .field("hitMarker", &GameplayHud::hitMarker)
        .asset("hitSound", &GameplayHud::hitSound, "clip");
}

namespace {

// How one kind of hit is drawn, and for how long.
struct MarkerLook {
    const char* sprite;
    glm::vec3 colour;
    float scale; // of the marker's rectangle
    float seconds;
};

// A plain hit leaves the switch and takes the white look below, as would an outcome with no case
// of its own.
MarkerLook markerLook(KitHitOutcome outcome) {
    switch (outcome) {
    case KitHitOutcome::Kill: return {"HitMarker", {0.95f, 0.18f, 0.12f}, 1.2f, GameplayHud::kKillMarkerSeconds};
    case KitHitOutcome::HeadShot:
        return {"HeadShotMarker", {1.0f, 0.78f, 0.15f}, 1.35f, GameplayHud::kHeadShotMarkerSeconds};
    case KitHitOutcome::Hit: break;
    }
    return {"HitMarker", {1.0f, 1.0f, 1.0f}, 1.0f, GameplayHud::kHitMarkerSeconds};
}

} // namespace

std::string GameplayHud::ammoLabel(const Weapon* weapon) {
    if (!weapon) return "";
    // Tested before the magazine, so a grenade shows its bare count whatever usesMagazine() says.
    if (weapon->kind == WeaponKind::Grenade) return std::to_string(weapon->ammo);
    if (!weapon->usesMagazine()) return "";
    return std::to_string(weapon->inMagazine) + " / " + std::to_string(weapon->ammo);
}

// Projects the ground offset on the view's two axes; height is ignored. With a yaw of 90, right is
// (0, -1) and forward is (1, 0) in x and z, so an offset of 10 along +X at 2 units per metre gives
// (0, 20): straight ahead, hence straight up.
glm::vec2 GameplayHud::miniMapPoint(glm::vec3 offset, float yawDegrees, float unitsPerMetre) {
    // The view's right and forward on the ground for a yaw turning +Z towards +X.
    const float yaw = glm::radians(yawDegrees);
    const glm::vec2 right(std::cos(yaw), -std::sin(yaw));
    const glm::vec2 forward(std::sin(yaw), std::cos(yaw));
    const glm::vec2 ground(offset.x, offset.z);
    return glm::vec2(glm::dot(ground, right), glm::dot(ground, forward)) * unitsPerMetre;
}

glm::vec2 GameplayHud::keepOnMap(glm::vec2 at, glm::vec2 room) {
    // An icon larger than its panel makes the room negative; taken as zero, it pins the point to
    // the centre instead of flipping it to the other side.
    room = glm::max(room, glm::vec2(0.0f));
    const glm::vec2 size = glm::abs(at);
    if (size.x <= room.x && size.y <= room.y) return at;
    // Divides only when the size exceeds a room of at least zero, so the divisor is never zero.
    const float x = size.x > room.x ? room.x / size.x : 1.0f;
    const float y = size.y > room.y ? room.y / size.y : 1.0f;
    // One factor for both axes keeps the direction. For (30, 60) in a room of (20, 20) the factors
    // are 2/3 and 1/3; the smaller gives (10, 20), on the upper edge.
    return at * std::min(x, y);
}

std::vector<GameObject*> GameplayHud::shownEnemyDots() const {
    std::vector<GameObject*> out;
    for (std::size_t i = 0; i < m_shown && i < m_dots.size(); ++i) {
        // A handle whose clone is gone yields null and is left out.
        if (GameObject* d = m_dots[i].get()) out.push_back(d);
    }
    return out;
}

void GameplayHud::awake() {
    // Hits from before this display (a mission played earlier in the same world) are not its own.
    if (const KitPlayerHits* hits = world().system<KitPlayerHits>()) m_hitsSeen = hits->total();
    if (Image* marker = hitMarker.get()) {
        // The unscaled size is kept because each flash multiplies it afresh; scaling the current
        // size would make the marker grow from kill to kill.
        if (const auto* rect = marker->gameObject().getComponent<RectTransform>()) m_markerSize = rect->sizeDelta;
        marker->setEnabled(false);
    }
}

void GameplayHud::lateUpdate() {
    const FpsPlayer* p = player.get();
    if (!p) return;
    showHealth(*p);
    showAmmo(*p);
    showGrenades(*p);
    showMiniMap(*p);
    showHitMarker(*p);
    const bool off = controlsCovered(*p);
    // Acts only on a change. Repeating the switch each frame would needlessly walk the control
    // groups again.
    if (off != m_controlsOff) switchControls(off);
}

bool GameplayHud::controlsCovered(const FpsPlayer& p) const {
    const Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh;
    if (!mission) return false;
    // The event flag is set only when an end dialog opens, so the player's death is tested
    // separately to cover the delay before it.
    if (mission->level_complete_or_fail_event || p.dead()) return true;
    // Covers the same delay after the last kill. Requiring a total above zero keeps a level
    // without enemies from counting as finished from the start.
    if (const LevelModel* level = mission->currentLevel();
        level && level->TotalNoEnemies > 0 && level->RemainingNoEnemies <= 0)
        return true;
    for (const Handle<GameObject>* cover :
         {&mission->loadingScreenObject, &mission->objective_dailoug, &mission->pause_dailoug, &mission->level_fail,
          &mission->level_complete, &mission->rate_us_dialoug, &mission->ChestBox}) {
        if (const GameObject* o = cover->get(); o && o->activeInHierarchy()) return true;
    }
    return false;
}

void GameplayHud::switchControls(bool off) {
    m_controlsOff = off;
    if (!off) {
        for (const Handle<Behaviour>& h : m_switchedOff) {
            if (Behaviour* b = h.get()) b->setEnabled(true);
        }
        m_switchedOff.clear();
        return;
    }
    const Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh;
    if (!mission) return;
    const auto switchOff = [this](Behaviour* b) {
        // Something already disabled is not recorded, so switching back on does not enable what
        // another part had turned off.
        if (!b->enabled()) return;
        b->setEnabled(false);
        m_switchedOff.emplace_back(*b);
    };
    for (const Handle<GameObject>* group : {&mission->gp_1, &mission->gp_2, &mission->gp_3, &mission->gp_4}) {
        const GameObject* g = group->get();
        if (!g) continue;
        // Inactive children are included because the mission controller hides and shows these
        // groups itself; a group activated under a dialog must come up with its controls already
        // disabled.
        for (Selectable* c : g->getComponentsInChildren<Selectable>(true)) switchOff(c);
        for (Image* i : g->getComponentsInChildren<Image>(true)) switchOff(i);
        for (Text* t : g->getComponentsInChildren<Text>(true)) switchOff(t);
    }
}

void GameplayHud::showGrenades(const FpsPlayer& p) {
    GameObject* counter = grenadeCounter.get();
    const GameObject* holder = p.weaponObject.get();
    const WeaponInventory* inventory = holder ? holder->getComponent<WeaponInventory>() : nullptr;
    const Weapon* grenades = inventory ? inventory->grenadeWeapon() : nullptr;
    // It sits beside the ammunition counter and goes with it (the reward chest puts that away).
    const Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh;
    const GameObject* ammo = mission ? mission->AmmoCounter.get() : nullptr;
    // Without a mission or an ammunition counter to follow, owning grenades is enough.
    const bool show = grenades && (!ammo || ammo->activeInHierarchy());
    if (counter && counter->activeSelf() != show) counter->setActive(show);
}

void GameplayHud::showHealth(const FpsPlayer& p) {
    Image* bar = healthBar.get();
    if (!bar) return;
    // 30 of 120 points fills a quarter of the bar. A maximum of zero or less gives an empty bar
    // instead of a division by zero.
    const float fill = p.maximumHitPoints > 0.0f ? p.hitPoints / p.maximumHitPoints : 0.0f;
    bar->setFillAmount(std::clamp(fill, 0.0f, 1.0f));
}

void GameplayHud::showAmmo(const FpsPlayer& p) {
    Text* label = ammoText.get();
    if (!label) return;
    const GameObject* holder = p.weaponObject.get();
    const WeaponInventory* inventory = holder ? holder->getComponent<WeaponInventory>() : nullptr;
    const std::string text = inventory ? ammoLabel(inventory->currentWeapon()) : "";
    // The label is touched only when its text differs, not every frame.
    if (label->text != text) label->setText(text);
}

// Adds clones until the index exists, beside the original so that they share its anchoring.
// Returns null when the original is gone before the pool is large enough, or when the clone at
// that index no longer exists.
GameObject* GameplayHud::dot(std::size_t index) {
    while (m_dots.size() <= index) {
        GameObject* original = enemyDot.get();
        if (!original) return nullptr;
        Transform* parent = original->transform().parent();
        GameObject& clone = instantiate(world(), *original, parent);
        m_dots.emplace_back(clone);
    }
    return m_dots[index].get();
}

void GameplayHud::showNorth(Image& mark, glm::vec2 half, float yawDegrees) {
    RectTransform* rect = mark.gameObject().getComponent<RectTransform>();
    if (!rect) return;
    // North as a unit vector on the map. With a yaw of 90 it is (-1, 0), to the left, and the
    // rotation below comes to -90 degrees, a quarter turn anticlockwise.
    const glm::vec2 way = miniMapPoint(glm::vec3(0.0f, 0.0f, 1.0f), yawDegrees, 1.0f);
    const glm::vec2 room = half - rect->sizeDelta * 0.5f;
    // Far enough out to land on the rim whatever the panel's size.
    rect->anchoredPosition = keepOnMap(way * (half.x + half.y + 1.0f), room);
    mark.rotation = glm::degrees(std::atan2(way.x, way.y)); // clockwise from up
}

void GameplayHud::showMiniMap(const FpsPlayer& p) {
    const RectTransform* map = miniMap.get();
    // The map is the player's surroundings: a mission without the player on foot (a dive, a flight) has none.
    if (map && map->gameObject().activeSelf() && !p.gameObject().activeInHierarchy())
        map->gameObject().setActive(false);
    // Counts the dots placed and is also the next free pool index. It stays zero when the map is
    // not drawn, so the last loop then hides the whole pool.
    std::size_t shown = 0;
    const Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh;
    const LevelModel* level = mission ? mission->currentLevel() : nullptr;
    const GameObject* enemies = level ? level->Enemies.get() : nullptr;
    if (map && enemies && map->gameObject().activeInHierarchy() && enemies->activeInHierarchy()) {
        const glm::vec2 half = map->canvasRect().size() * 0.5f;
        // The shorter half sets the scale: a panel of 200 by 160 with a range of 40 gives 80 / 40
        // = 2 units per metre. A range of zero or less puts the dots at the centre.
        const float unitsPerMetre = miniMapRange > 0.0f ? std::min(half.x, half.y) / miniMapRange : 0.0f;
        // A dot's centre keeps half the dot inside the panel's edges, so no dot spills over them.
        const GameObject* original = enemyDot.get();
        const RectTransform* dotRect = original ? original->getComponent<RectTransform>() : nullptr;
        const glm::vec2 room = half - (dotRect ? dotRect->sizeDelta * 0.5f : glm::vec2(0.0f));
        const glm::vec3 centre = p.transform().position();
        const float yaw = p.transform().eulerAngles().y;
        if (Image* north = northMark.get()) showNorth(*north, half, yaw);
        // Every kind of enemy soldier under the level is a target the kit's scripted player can hunt.
        for (const KitBotTarget* enemy : enemies->getComponentsInChildren<KitBotTarget>()) {
            if (!enemy->botTargetAlive()) continue;
            // Indexed by living enemies, not by position in the list, so the dead leave no gaps.
            GameObject* d = dot(shown);
            if (!d) break;
            const glm::vec3 offset = enemy->botTargetRoot().transform().position() - centre;
            const glm::vec2 at = keepOnMap(miniMapPoint(offset, yaw, unitsPerMetre), room);
            if (auto* rect = d->getComponent<RectTransform>()) rect->anchoredPosition = at;
            d->setActive(true);
            ++shown;
        }
    }
    // Hides dots left from a frame with more enemies.
    for (std::size_t i = shown; i < m_dots.size(); ++i) {
        if (GameObject* d = m_dots[i].get()) d->setActive(false);
    }
    m_shown = shown;
}

void GameplayHud::showHitMarker(const FpsPlayer& p) {
    // The frame's hits flash the marker once, as the strongest of them.
    bool struck = false;
    KitHitOutcome strongest = KitHitOutcome::Hit;
    if (const KitPlayerHits* hits = world().system<KitPlayerHits>()) {
        for (const KitPlayerHit& hit : hits->since(m_hitsSeen)) {
            // The first hit replaces the starting value; later ones go through std::max, so the
            // order of the KitHitOutcome enumerators decides which is strongest.
            strongest = struck ? std::max(strongest, hit.outcome) : hit.outcome;
            struck = true;
        }
        // Brought up to date even when there is no marker image, so old hits cannot flash later.
        m_hitsSeen = hits->total();
    }
    Image* marker = hitMarker.get();
    if (!marker) return;
    if (struck) {
        const MarkerLook look = markerLook(strongest);
        m_markerOutcome = strongest;
        // Both are set together: one counts down, the other stays as the full length to divide by.
        // A new hit restarts the fade.
        m_markerTime = m_markerLeft = look.seconds;
        ++m_markersFlashed;
        marker->setSprite(look.sprite);
        marker->color = glm::vec4(look.colour, 1.0f);
        if (auto* rect = marker->gameObject().getComponent<RectTransform>())
            rect->sizeDelta = m_markerSize * look.scale;
        marker->setEnabled(true);
        if (!hitSound.empty()) OneShotSound::play(world(), hitSound, p.transform().position(), kHitSoundVolume, 0.0f);
        return; // shown at full strength in the frame of the hit
    }
    if (m_markerLeft <= 0.0f) return;
    m_markerLeft = std::max(m_markerLeft - world().time().unscaledDeltaTime(), 0.0f);
    // Fades in a straight line: a 0.5 second kill marker with 0.2 left has an alpha of 0.4.
    marker->color.a = m_markerTime > 0.0f ? m_markerLeft / m_markerTime : 0.0f;
    if (m_markerLeft <= 0.0f) marker->setEnabled(false);
}

} // namespace df
