// The clip animation player: named transform clips on this object and its children, played, stopped and
// cross-faded by name.
#pragma once

#include "platform/anim/animation_clip.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace df {

// Advances in its after-frame step by the frame's scaled time, like the animator. While several clips play
// (during a cross-fade), each animated value is their weighted mean; a value no playing clip animates is
// left as it is.
class Animation : public Behaviour {
    DF_TYPE(Animation)

public:
    static void describe(TypeBuilder<Animation>& type);

    // Under the clip's own name, or under `name` when given; a clip of the same name is replaced.
    void addClip(std::shared_ptr<const AnimationClip> clip, std::string name = {});
    bool hasClip(std::string_view name) const { return find(name) >= 0; }
    std::size_t clipCount() const { return m_clips.size(); }

    // Starts the clip from its beginning at full weight and stops every other; false (with a warning) for
    // an unknown clip.
    bool play(std::string_view name);
    // Plays the default clip.
    bool play();
    // Fades the clip in over `fadeLength` seconds and the others out; a clip already playing keeps its time.
    void crossFade(std::string_view name, float fadeLength = 0.3f);
    bool isPlaying(std::string_view name) const;
    bool isPlaying() const { return !m_playing.empty(); }
    // Stops every clip; the pose stays where it is.
    void stop();
    // Seconds into the clip while it plays, 0 otherwise.
    float time(std::string_view name) const;

    const std::string& defaultClip() const { return m_defaultClip; }
    void setDefaultClip(std::string name) { m_defaultClip = std::move(name); }
    bool playAutomatically() const { return m_playAutomatically; }
    void setPlayAutomatically(bool play) { m_playAutomatically = play; }

    // One step of `deltaTime` seconds; lateUpdate calls it with the frame's scaled time.
    void advance(float deltaTime);

    void awake() override;
    void start() override;
    void lateUpdate() override;

private:
    struct Slot {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
        std::vector<Handle<GameObject>> targets; // by curve; found again when empty
    };
    struct Playing {
        int slot = 0;
        float time = 0.0f; // seconds
        float weight = 1.0f;
        float targetWeight = 1.0f;
        float fadeSpeed = 0.0f; // weight per second; 0: no fade
        bool finished = false;
    };
    struct Accumulator {
        Transform* target;
        glm::vec3 position{0.0f};
        glm::quat rotation{0.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{0.0f};
        float positionWeight = 0.0f;
        float rotationWeight = 0.0f;
        float scaleWeight = 0.0f;
    };

    int find(std::string_view name) const;
    Transform* target(Slot& slot, std::size_t curve);
    void applyPose();

    std::vector<std::string> m_clipAssets; // asset names under anim/animations/, loaded at awake
    std::string m_defaultClip;
    bool m_playAutomatically = true;
    std::vector<Slot> m_clips;
    std::vector<Playing> m_playing;
    std::vector<Accumulator> m_accumulators;
};

} // namespace df
