// Reloads as timelines over the reload's progress: each step a span of it, eased, between poses given as
// offsets from the parts' rest (metres in their parents' frames, +Z along the bore).
#include "platform/kit/view_model_reload.h"

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

#include <algorithm>
#include <cmath>

namespace df {

namespace {

constexpr float kPi = 3.14159265359f;
// Where the left hand goes for a new magazine or round: down and back, out of sight below the view.
constexpr glm::vec3 kPouch{-0.06f, -0.32f, -0.12f};
// The left hand holds a magazine this far below the magazine's own origin (its top).
constexpr glm::vec3 kMagazineGrip{0.0f, -0.07f, -0.01f};
// A magazine is this far below its seat when it lines up with the well, before it goes in.
constexpr glm::vec3 kBelowWell{0.0f, -0.07f, 0.0f};
// The old magazine falls this far before it leaves the view.
constexpr float kDropDistance = 0.4f;
// A shell goes from the hand to below the loading port, then up into it.
constexpr glm::vec3 kShellFetch{-0.04f, -0.2f, -0.12f};
constexpr glm::vec3 kBelowPort{0.0f, -0.05f, -0.02f};
// A crossbow bolt is held by its back half and laid on the rail from above and behind.
constexpr glm::vec3 kBoltGrip{0.0f, -0.03f, -0.08f};
constexpr glm::vec3 kAboveRail{0.0f, 0.04f, -0.12f};

// 0 before a, 1 after b, eased in between.
float span(float t, float a, float b) {
    const float x = clamp01((t - a) / (b - a));
    return x * x * (3.0f - 2.0f * x);
}

// The tilt in at the start and out at the end: 0 .. 1 .. 0.
float tilt(float t, float in, float outFrom) { return span(t, 0.0f, in) * (1.0f - span(t, outFrom, 1.0f)); }

ViewModelParts::Part partOf(GameObject& viewModel, const char* name) {
    ViewModelParts::Part p;
    if (Transform* t = findPart(viewModel.transform(), name)) {
        p.object = t->gameObject();
        p.position = t->localPosition();
        p.rotation = t->localRotation();
        p.active = t->gameObject().activeSelf();
    }
    return p;
}

void restore(const ViewModelParts::Part& p) {
    if (GameObject* o = p.get()) {
        o->transform().setLocalPosition(p.position);
        o->transform().setLocalRotation(p.rotation);
        if (o->activeSelf() != p.active) o->setActive(p.active);
    }
}

void show(const ViewModelParts::Part& p, bool shown) {
    if (GameObject* o = p.get(); o && o->activeSelf() != shown) o->setActive(shown);
}

void place(const ViewModelParts::Part& p, glm::vec3 position, glm::quat rotation) {
    if (GameObject* o = p.get()) {
        o->transform().setLocalPosition(position);
        o->transform().setLocalRotation(rotation);
    }
}

} // namespace

void ViewModelParts::find(GameObject& viewModel) {
    m_magazine = partOf(viewModel, kMagazinePart);
    m_leftHand = partOf(viewModel, kLeftHandPart);
    m_action = partOf(viewModel, kActionPart);
    m_shell = partOf(viewModel, kShellPart);
    // The loading port, seen from the hand's parent, less the shell's place in the hand.
    m_portTarget = m_leftHand.position;
    GameObject* hand = m_leftHand.get();
    Transform* port = findPart(viewModel.transform(), "LoadingPort");
    if (hand && port && hand->transform().parent()) {
        const glm::vec3 at = hand->transform().parent()->inverseTransformPoint(port->position());
        const glm::vec3 shellInHand = m_shell ? m_shell.position : glm::vec3(0.0f);
        m_portTarget = at - shellInHand - glm::vec3(0.0f, 0.004f, 0.0f);
    }
}

void ViewModelParts::rest() {
    restore(m_magazine);
    restore(m_leftHand);
    restore(m_action);
    restore(m_shell);
}

void ViewModelParts::workAction(float amount, float travel) {
    if (GameObject* o = m_action.get())
        o->transform().setLocalPosition(m_action.position - kForward * (travel * clamp01(amount)));
}

void ViewModelParts::placeHand(glm::vec3 position) { place(m_leftHand, position, m_leftHand.rotation); }

void ViewModelParts::magazineInHand(glm::vec3 handPosition) {
    place(m_magazine, handPosition - kMagazineGrip, m_magazine.rotation);
}

ReloadPose ViewModelParts::reload(ReloadStyle style, float progress, int rounds) {
    ReloadPose pose;
    const float t = clamp01(progress);
    if (t >= 1.0f) {
        rest();
        return pose;
    }
    switch (style) {
    case ReloadStyle::None: break;
    case ReloadStyle::Magazine: reloadMagazine(t, pose); break;
    case ReloadStyle::Shells: reloadShells(t, std::max(rounds, 1), pose); break;
    case ReloadStyle::Bolt: reloadBolt(t, pose); break;
    }
    return pose;
}

void ViewModelParts::reloadMagazine(float t, ReloadPose& pose) {
    // The gun turns its magazine well to the left hand, and back at the end.
    const float lean = tilt(t, 0.12f, 0.86f);
    pose.offset = lean * glm::vec3(-0.03f, 0.02f, 0.0f);
    pose.turn = lean * glm::vec3(-10.0f, 10.0f, -25.0f);
    // A jolt as the new magazine seats.
    pose.offset.y += 0.01f * std::sin(kPi * clamp01((t - 0.68f) / 0.06f));

    const glm::vec3 home = m_leftHand.position;
    const glm::vec3 pouch = home + kPouch;
    const glm::vec3 atWell = m_magazine.position + kBelowWell + kMagazineGrip;
    const glm::vec3 seated = m_magazine.position + kMagazineGrip;
    glm::vec3 hand = home;
    if (t < 0.35f) {
        hand = glm::mix(home, pouch, span(t, 0.1f, 0.35f));
    } else if (t < 0.42f) {
        hand = pouch;
    } else if (t < 0.62f) {
        hand = glm::mix(pouch, atWell, span(t, 0.42f, 0.62f));
    } else if (t < 0.7f) {
        hand = glm::mix(atWell, seated, span(t, 0.62f, 0.7f));
    } else {
        hand = glm::mix(seated, home, span(t, 0.7f, 0.82f));
    }
    placeHand(hand);

    if (t < 0.32f) {
        // The old one falls free, tumbling a little.
        const float fall = clamp01((t - 0.12f) / 0.2f);
        show(m_magazine, true);
        place(m_magazine, m_magazine.position - kUp * (kDropDistance * fall * fall),
              m_magazine.rotation * angleAxis(25.0f * fall, kRight));
    } else if (t < 0.42f) {
        show(m_magazine, false); // gone; the new one is still in the pouch
    } else if (t < 0.7f) {
        show(m_magazine, true);
        magazineInHand(hand);
    } else {
        show(m_magazine, true);
        place(m_magazine, m_magazine.position, m_magazine.rotation);
    }
    // The action worked once the magazine is in: pulled back and let go.
    pose.action = t < 0.84f ? span(t, 0.76f, 0.84f) : 1.0f - span(t, 0.84f, 0.88f);
}

void ViewModelParts::reloadShells(float t, int rounds, ReloadPose& pose) {
    // Raised, muzzle up and rolled onto its right side: the loading port underneath turns to the eye.
    const float lean = tilt(t, 0.1f, 0.9f);
    pose.offset = lean * glm::vec3(-0.06f, 0.07f, -0.04f);
    pose.turn = lean * glm::vec3(-14.0f, 12.0f, -32.0f);

    const glm::vec3 home = m_leftHand.position;
    const glm::vec3 fetch = home + kShellFetch;
    const glm::vec3 below = m_portTarget + kBelowPort;
    constexpr float kFrom = 0.1f, kTo = 0.82f;
    glm::vec3 hand = home;
    bool holding = false;
    if (t < kFrom) {
        hand = home;
    } else if (t < kTo) {
        const float per = (kTo - kFrom) / static_cast<float>(rounds);
        const int i = std::min(static_cast<int>((t - kFrom) / per), rounds - 1);
        const float c = (t - kFrom - per * static_cast<float>(i)) / per; // 0 .. 1 through this round
        const glm::vec3 from = i == 0 ? home : m_portTarget;
        if (c < 0.35f) {
            hand = glm::mix(from, fetch, span(c, 0.0f, 0.35f));
        } else if (c < 0.7f) {
            hand = glm::mix(fetch, below, span(c, 0.35f, 0.7f));
        } else {
            hand = glm::mix(below, m_portTarget, span(c, 0.7f, 0.88f));
        }
        holding = c >= 0.3f && c < 0.88f;
    } else {
        hand = glm::mix(m_portTarget, home, span(t, kTo, 0.9f));
    }
    placeHand(hand);
    show(m_shell, holding);
    // The pump racked once the tube is full.
    pose.action = std::sin(kPi * span(t, 0.88f, 0.98f));
}

void ViewModelParts::reloadBolt(float t, ReloadPose& pose) {
    // Nose down while a bolt is laid on.
    const float lean = tilt(t, 0.15f, 0.85f);
    pose.offset = lean * glm::vec3(-0.02f, 0.0f, 0.0f);
    pose.turn = lean * glm::vec3(18.0f, 8.0f, -10.0f);

    const glm::vec3 home = m_leftHand.position;
    const glm::vec3 pouch = home + kPouch;
    const glm::vec3 above = m_magazine.position + kAboveRail + kBoltGrip;
    const glm::vec3 laid = m_magazine.position + kBoltGrip;
    glm::vec3 hand = home;
    if (t < 0.35f) {
        hand = glm::mix(home, pouch, span(t, 0.1f, 0.35f));
    } else if (t < 0.45f) {
        hand = pouch;
    } else if (t < 0.7f) {
        hand = glm::mix(pouch, above, span(t, 0.45f, 0.7f));
    } else if (t < 0.82f) {
        hand = glm::mix(above, laid, span(t, 0.7f, 0.82f));
    } else {
        hand = glm::mix(laid, home, span(t, 0.82f, 0.95f));
    }
    placeHand(hand);
    if (t < 0.4f) {
        show(m_magazine, false);
    } else if (t < 0.82f) {
        show(m_magazine, true);
        place(m_magazine, hand - kBoltGrip, m_magazine.rotation);
    } else {
        show(m_magazine, true);
        place(m_magazine, m_magazine.position, m_magazine.rotation);
    }
}

} // namespace df
