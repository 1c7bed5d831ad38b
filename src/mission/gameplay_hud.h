// GameplayHud: the heads-up display readings of a mission that the mission controller does not write: the
// player's health bar, the rounds of the weapon drawn, whether the grenade counter shows, the mini-map with the
// player and the living enemies of the level being played, and the hit marker round the cross-hair; and the
// on-screen controls kept off under dialogs.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"
#include "platform/kit/kit_player_hits.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace df {

class Behaviour;
class FpsPlayer;
class Image;
class RectTransform;
class Text;
class Weapon;

class GameplayHud : public Behaviour {
    DF_TYPE(GameplayHud)

public:
    static void describe(TypeBuilder<GameplayHud>& type);

    Handle<FpsPlayer> player;
    // A filled image: the player's hit points over their maximum. The level-complete statistics read it.
    Handle<Image> healthBar;
    // The rounds of the weapon drawn: "7 / 42" (magazine / reserve), a grenade count, nothing for a blade.
    Handle<Text> ammoText;
    // The mini-map panel: the player at its centre, where the player looks is up. Kept hidden while the
    // player is not in the level (a sky-dive, a flight).
    Handle<RectTransform> miniMap;
    // An inactive dot under the mini-map, anchored at its centre, cloned once for every living enemy shown.
    Handle<GameObject> enemyDot;
    float miniMapRange = 40.0f; // metres from the player to the panel's nearer edges; farther enemies sit on the rim
    // A picture of an arrow (pointing up unturned) under the mini-map, anchored at its centre: it sits on
    // the rim where north (the world's +Z) lies and points that way, turning as the player turns.
    Handle<Image> northMark;
    // The grenade counter's panel (its icon and its label, which a GernadeCountHandler keeps), shown while
    // the player owns grenades and the mission's ammunition counter shows.
    Handle<GameObject> grenadeCounter;
    // Ticks round the cross-hair that flash when one of the player's rounds strikes an enemy (the kit's
    // KitPlayerHits): white for a hit, red and larger for a kill, gold round a ring and larger still for a
    // head shot. Its rectangle's size is the hit's; the image is switched off between hits.
    Handle<Image> hitMarker;
    std::string hitSound; // clip played flat as each marker flashes; empty: silent

    // Real seconds a marker takes to fade out, by what the hit did: the same under slow motion.
    static constexpr float kHitMarkerSeconds = 0.3f;
    static constexpr float kKillMarkerSeconds = 0.5f;
    static constexpr float kHeadShotMarkerSeconds = 0.6f;
    static constexpr float kHitSoundVolume = 0.5f;

    // What the hit marker shows now (meaningful while hitMarkerShowing()), and how many markers flashed.
    KitHitOutcome hitMarkerOutcome() const { return m_markerOutcome; }
    bool hitMarkerShowing() const { return m_markerLeft > 0.0f; }
    std::uint64_t hitMarkersFlashed() const { return m_markersFlashed; }

    // The ammunition text for a weapon ("" for none).
    static std::string ammoLabel(const Weapon* weapon);
    // Where something `offset` metres from the player (world axes) sits on the mini-map, in map units from
    // its centre, for a player whose view has `yawDegrees`: forward is +y, the player's right +x.
    static glm::vec2 miniMapPoint(glm::vec3 offset, float yawDegrees, float unitsPerMetre);
    // `at` moved towards the centre along its own direction until it lies within ±room: a point beyond the
    // map's range sits on its rim, in the direction it lies.
    static glm::vec2 keepOnMap(glm::vec2 at, glm::vec2 room);

    // Whether the mission's on-screen controls are switched off now: while the loading overlay or a dialog
    // of the mission controller shows, and for good once the mission is over (the player dead, the last
    // enemy down, or an end dialog called). Switched off, their pictures, labels and controls are disabled:
    // nothing of them is drawn or touched and they let go of what they held. Their groups keep the active
    // flags the mission controller gives them, and what was switched off comes back with the dialogs gone.
    bool controlsSwitchedOff() const { return m_controlsOff; }

    // The enemy dots showing now, in the order of the enemies under the level's Enemies object.
    std::vector<GameObject*> shownEnemyDots() const;

    void awake() override;
    void lateUpdate() override;

private:
    void showHealth(const FpsPlayer& p);
    void showAmmo(const FpsPlayer& p);
    void showGrenades(const FpsPlayer& p);
    void showMiniMap(const FpsPlayer& p);
    void showHitMarker(const FpsPlayer& p);
    void showNorth(Image& mark, glm::vec2 half, float yawDegrees);
    GameObject* dot(std::size_t index);
    bool controlsCovered(const FpsPlayer& p) const;
    void switchControls(bool off);

    std::vector<Handle<GameObject>> m_dots; // clones of enemyDot, reused from frame to frame
    std::size_t m_shown = 0;                // how many of m_dots show this frame
    bool m_controlsOff = false;
    std::vector<Handle<Behaviour>> m_switchedOff; // what switchControls(true) disabled, to enable again
    std::uint64_t m_hitsSeen = 0;                 // KitPlayerHits::total() when last read
    KitHitOutcome m_markerOutcome = KitHitOutcome::Hit;
    float m_markerLeft = 0.0f; // real seconds until the marker is gone
    float m_markerTime = 0.0f; // real seconds the shown marker lasts in all
    glm::vec2 m_markerSize{0.0f};
    std::uint64_t m_markersFlashed = 0;
};

} // namespace df
