// GameplayHud: the heads-up display readings of a mission that the mission controller does not write: the
// player's health bar, the rounds of the weapon drawn, and the mini-map with the player and the living
// enemies of the level being played.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace df {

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
    // The mini-map panel: the player at its centre, where the player looks is up.
    Handle<RectTransform> miniMap;
    // An inactive dot under the mini-map, anchored at its centre, cloned once for every living enemy shown.
    Handle<GameObject> enemyDot;
    float miniMapRange = 40.0f; // metres from the player to the panel's nearer edges; farther enemies sit on the rim

    // The ammunition text for a weapon ("" for none).
    static std::string ammoLabel(const Weapon* weapon);
    // Where something `offset` metres from the player (world axes) sits on the mini-map, in map units from
    // its centre, for a player whose view has `yawDegrees`: forward is +y, the player's right +x.
    static glm::vec2 miniMapPoint(glm::vec3 offset, float yawDegrees, float unitsPerMetre);

    // The enemy dots showing now, in the order of the enemies under the level's Enemies object.
    std::vector<GameObject*> shownEnemyDots() const;

    void lateUpdate() override;

private:
    void showHealth(const FpsPlayer& p);
    void showAmmo(const FpsPlayer& p);
    void showMiniMap(const FpsPlayer& p);
    GameObject* dot(std::size_t index);

    std::vector<Handle<GameObject>> m_dots; // clones of enemyDot, reused from frame to frame
    std::size_t m_shown = 0;                // how many of m_dots show this frame
};

} // namespace df
