// The moving parts of a view model, found by name, and the reload that moves them: the magazine out and a
// new one in by the left hand, shells pushed in one by one, a bolt laid on a crossbow's rail; and the
// action (slide, bolt, pump, charging handle) worked back and forth.
#pragma once

#include "platform/engine/handle.h"
#include "platform/kit/weapon_view_model.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace df {

class GameObject;

// What a reload does to the view model's root on top of its other motions.
struct ReloadPose {
    glm::vec3 offset{0.0f}; // metres
    glm::vec3 turn{0.0f};   // degrees (pitch, yaw, roll)
    float action = 0.0f;    // 0 home .. 1 fully back
};

class ViewModelParts {
public:
    // A part and the pose it was built with, in its parent's frame.
    struct Part {
        Handle<GameObject> object;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool active = true;

        GameObject* get() const { return object.get(); }
        explicit operator bool() const { return object.get() != nullptr; }
    };

    // Finds the named parts under the view model and takes their poses now as their rest.
    void find(GameObject& viewModel);
    // Every part back to its rest pose and shown as it was built.
    void rest();
    // Poses the parts `progress` (0 .. 1) through a reload of `style` loading `rounds` (shells: one push
    // each; at least one) and returns what it does to the root. At 1 every part is at rest.
    ReloadPose reload(ReloadStyle style, float progress, int rounds);
    // Moves the action `amount` (0 home .. 1) of `travel` metres back along the bore.
    void workAction(float amount, float travel);

    const Part& magazine() const { return m_magazine; }
    const Part& leftHand() const { return m_leftHand; }
    const Part& action() const { return m_action; }
    const Part& shell() const { return m_shell; }

private:
    void reloadMagazine(float t, ReloadPose& pose);
    void reloadShells(float t, int rounds, ReloadPose& pose);
    void reloadBolt(float t, ReloadPose& pose);
    void placeHand(glm::vec3 position);
    // The magazine held in the left hand, wherever the hand is.
    void magazineInHand(glm::vec3 handPosition);

    Part m_magazine;
    Part m_leftHand;
    Part m_action;
    Part m_shell;
    glm::vec3 m_portTarget{0.0f}; // where the left hand pushes a shell in, in the hand's parent's frame
};

} // namespace df
