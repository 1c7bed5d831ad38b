// Scripted input: planned device actions applied in frame order.
#include "platform/input/scripted_input.h"

#include <algorithm>

namespace df {

// Keeps the pending actions sorted by frame, and within a frame in the order they were added,
// which m_order records. Scripts can therefore be written in whatever frame order is convenient.
ScriptedInput& ScriptedInput::add(std::uint64_t frame, std::function<void(InputDevices&)> apply) {
    Action action{frame, m_order++, std::move(apply)};
    // The search starts at m_next, leaving the applied actions in front alone. With frames 5, 5
    // and 9 pending, a new action for 5 goes just before the 9. One for a frame already past goes
    // ahead of later pending frames and runs at the next feed().
    const auto at = std::upper_bound(
        m_actions.begin() + static_cast<std::ptrdiff_t>(m_next), m_actions.end(), action,
        [](const Action& a, const Action& b) { return a.frame != b.frame ? a.frame < b.frame : a.order < b.order; });
    m_actions.insert(at, std::move(action));
    return *this;
}

ScriptedInput& ScriptedInput::pressKey(std::uint64_t frame, std::string key) {
    return add(frame, [key = std::move(key)](InputDevices& d) { d.keys.insert(key); });
}

ScriptedInput& ScriptedInput::releaseKey(std::uint64_t frame, std::string key) {
    return add(frame, [key = std::move(key)](InputDevices& d) { d.keys.erase(key); });
}

ScriptedInput& ScriptedInput::tapKey(std::uint64_t frame, std::string key, std::uint64_t frames) {
    // The press takes a copy because the name is still needed for the release, which may then move
    // it. The hold is at least one frame: with zero, both would run in the same feed() and the key
    // would never be seen held. A tap at frame 10 for 3 frames is held in 10, 11 and 12 and
    // released in 13.
    pressKey(frame, key);
    return releaseKey(frame + std::max<std::uint64_t>(frames, 1), std::move(key));
}

ScriptedInput& ScriptedInput::pressMouse(std::uint64_t frame, int button) {
    return add(frame, [button](InputDevices& d) {
        // A button outside the array is ignored when the action runs, with no error when it is
        // planned.
        if (button >= 0 && button < InputDevices::kMouseButtons)
            d.mouseButtons[static_cast<std::size_t>(button)] = true;
    });
}

ScriptedInput& ScriptedInput::releaseMouse(std::uint64_t frame, int button) {
    return add(frame, [button](InputDevices& d) {
        if (button >= 0 && button < InputDevices::kMouseButtons)
            d.mouseButtons[static_cast<std::size_t>(button)] = false;
    });
}

ScriptedInput& ScriptedInput::moveMouse(std::uint64_t frame, glm::vec2 delta) {
    return add(frame, [delta](InputDevices& d) {
        // Added rather than set, so that several moves in one frame sum up. The delta starts from
        // zero each frame, while the position carries over.
        d.mouseDelta += delta;
        d.mousePosition += delta;
    });
}

ScriptedInput& ScriptedInput::setMousePosition(std::uint64_t frame, glm::vec2 position) {
    // Leaves the delta alone, so the pointer jumps without any mouse motion being reported.
    return add(frame, [position](InputDevices& d) { d.mousePosition = position; });
}

ScriptedInput& ScriptedInput::scroll(std::uint64_t frame, float notches) {
    return add(frame, [notches](InputDevices& d) { d.scroll += notches; });
}

ScriptedInput& ScriptedInput::pressGamepadButton(std::uint64_t frame, std::string button) {
    return add(frame, [button = std::move(button)](InputDevices& d) { d.gamepadButtons.insert(button); });
}

ScriptedInput& ScriptedInput::releaseGamepadButton(std::uint64_t frame, std::string button) {
    return add(frame, [button = std::move(button)](InputDevices& d) { d.gamepadButtons.erase(button); });
}

ScriptedInput& ScriptedInput::setGamepadAxis(std::uint64_t frame, std::string axis, float value) {
    // The value stays until another action sets it, so a stick has to be returned to 0 explicitly.
    // It is stored as given, without clamping.
    return add(frame, [axis = std::move(axis), value](InputDevices& d) { d.gamepadAxes[axis] = value; });
}

ScriptedInput& ScriptedInput::touchDown(std::uint64_t frame, int id, glm::vec2 position) {
    return add(frame, [id, position](InputDevices& d) {
        // A finger that is already down is moved instead of added twice, which keeps one touch per
        // id.
        for (Touch& t : d.touches) {
            if (t.id == id) {
                t.position = position;
                return;
            }
        }
        d.touches.push_back(Touch{id, position});
    });
}

ScriptedInput& ScriptedInput::touchMove(std::uint64_t frame, int id, glm::vec2 position) {
    return add(frame, [id, position](InputDevices& d) {
        for (Touch& t : d.touches) {
            if (t.id == id) t.position = position;
        }
    });
}

ScriptedInput& ScriptedInput::touchUp(std::uint64_t frame, int id) {
    return add(frame, [id](InputDevices& d) { std::erase_if(d.touches, [id](const Touch& t) { return t.id == id; }); });
}

// A swipe at frame 10 over 4 frames from x 0 to x 100 touches down at 10, moves to 25, 50, 75 and
// 100 in frames 11 to 14 and lifts at 15. Lifting one frame after the last move lets the end
// position be seen while the finger is still down.
ScriptedInput& ScriptedInput::swipe(std::uint64_t frame, int id, glm::vec2 from, glm::vec2 to, std::uint64_t frames) {
    frames = std::max<std::uint64_t>(frames, 1);
    touchDown(frame, id, from);
    for (std::uint64_t i = 1; i <= frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        touchMove(frame + i, id, from + (to - from) * t);
    }
    return touchUp(frame + frames + 1, id);
}

// Applies what is due, including actions whose frame was passed without a feed, in their sorted
// order. m_next marks the first action still to come.
void ScriptedInput::feed(InputDevices& devices, std::uint64_t frame) {
    while (m_next < m_actions.size() && m_actions[m_next].frame <= frame) m_actions[m_next++].apply(devices);
    // What has been applied is done with: a bot that plays for hours adds actions every frame.
    if (m_next == m_actions.size()) {
        m_actions.clear();
        m_next = 0;
    } else if (m_next >= kKeptApplied) {
        // Erasing shifts all pending actions forward, so it waits until kKeptApplied have piled up
        // instead of happening every frame. m_next must return to 0 with it, as the first pending
        // action is now at the front.
        m_actions.erase(m_actions.begin(), m_actions.begin() + static_cast<std::ptrdiff_t>(m_next));
        m_next = 0;
    }
}

} // namespace df
