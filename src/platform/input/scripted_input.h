// Scripted input: device actions planned by frame, for tests, bots and replays. It feeds the devices
// through the same path as the window, so that everything downstream sees real input.
#pragma once

#include "platform/input/input_devices.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace df {

// Every action is given the frame it happens in (the world's frame count, the first frame being 1);
// actions of one frame apply in the order they were added. A frame already past applies at the next one.
class ScriptedInput final : public InputSource {
public:
    ScriptedInput& pressKey(std::uint64_t frame, std::string key);
    ScriptedInput& releaseKey(std::uint64_t frame, std::string key);
    // Down in `frame`, up `frames` frames later.
    ScriptedInput& tapKey(std::uint64_t frame, std::string key, std::uint64_t frames = 1);

    ScriptedInput& pressMouse(std::uint64_t frame, int button);
    ScriptedInput& releaseMouse(std::uint64_t frame, int button);
    // Pixels this frame; the pointer moves by as much.
    ScriptedInput& moveMouse(std::uint64_t frame, glm::vec2 delta);
    ScriptedInput& setMousePosition(std::uint64_t frame, glm::vec2 position);
    ScriptedInput& scroll(std::uint64_t frame, float notches);

    ScriptedInput& pressGamepadButton(std::uint64_t frame, std::string button);
    ScriptedInput& releaseGamepadButton(std::uint64_t frame, std::string button);
    ScriptedInput& setGamepadAxis(std::uint64_t frame, std::string axis, float value);

    // A finger down at a point, moved to another, lifted.
    ScriptedInput& touchDown(std::uint64_t frame, int id, glm::vec2 position);
    ScriptedInput& touchMove(std::uint64_t frame, int id, glm::vec2 position);
    ScriptedInput& touchUp(std::uint64_t frame, int id);
    // Down at `from` in `frame`, moved in equal steps to `to` over `frames` frames, lifted the frame after.
    ScriptedInput& swipe(std::uint64_t frame, int id, glm::vec2 from, glm::vec2 to, std::uint64_t frames);

    // Actions not applied yet.
    std::size_t pending() const { return m_actions.size() - m_next; }

    void feed(InputDevices& devices, std::uint64_t frame) override;

private:
    // Applied actions are let go of once every action is applied, or once this many have piled up
    // ahead of the first one still to come.
    static constexpr std::size_t kKeptApplied = 1024;

    struct Action {
        std::uint64_t frame;
        std::uint64_t order;
        std::function<void(InputDevices&)> apply;
    };
    ScriptedInput& add(std::uint64_t frame, std::function<void(InputDevices&)> apply);

    std::vector<Action> m_actions; // kept sorted by frame, then order
    std::size_t m_next = 0;
    std::uint64_t m_order = 0;
};

} // namespace df
