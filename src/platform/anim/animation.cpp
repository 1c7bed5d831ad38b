// Clip animation playback, fading and blending.
#include "platform/anim/animation.h"

#include "platform/anim/anim_library.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"

#include <algorithm>
#include <cmath>

namespace df {

// Plays named clips by turning each playing clip's time and weight into one blended local
// transform per target. addClip fills the slots, play and crossFade put entries that index those
// slots into the playing list, and advance moves times and weights, poses the targets, then drops
// entries that have ended. Because entries hold slot indices, a slot keeps its place: replacing a
// clip first drops its entries, then rewrites the same slot with no cached targets.
void Animation::addClip(std::shared_ptr<const AnimationClip> clip, std::string name) {
    if (!clip) return;
    if (name.empty()) name = clip->name;
    const int existing = find(name);
    if (existing >= 0) {
        m_playing.erase(
            std::remove_if(m_playing.begin(), m_playing.end(), [&](const Playing& p) { return p.slot == existing; }),
            m_playing.end());
        m_clips[static_cast<std::size_t>(existing)] = Slot{std::move(name), std::move(clip), {}};
        return;
    }
    m_clips.push_back(Slot{std::move(name), std::move(clip), {}});
}

int Animation::find(std::string_view name) const {
    for (std::size_t i = 0; i < m_clips.size(); ++i) {
        if (m_clips[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

bool Animation::play(std::string_view name) {
    const int slot = find(name);
    if (slot < 0) {
        log::warning("animation on \"" + gameObject().name() + "\": no clip \"" + std::string(name) + "\"");
        return false;
    }
    m_playing.clear();
    m_playing.push_back(Playing{.slot = slot});
    return true;
}

bool Animation::play() {
    if (m_defaultClip.empty() && !m_clips.empty()) return play(m_clips.front().name);
    return play(m_defaultClip);
}

void Animation::crossFade(std::string_view name, float fadeLength) {
    const int slot = find(name);
    if (slot < 0) {
        log::warning("animation on \"" + gameObject().name() + "\": no clip \"" + std::string(name) + "\"");
        return;
    }
    // A zero length would divide by zero below, so it becomes a plain switch, which restarts the
    // clip even if it is playing.
    if (fadeLength <= 0.0f) {
        play(name);
        return;
    }
    const float speed = 1.0f / fadeLength;
    bool found = false;
    for (Playing& p : m_playing) {
        const bool target = p.slot == slot;
        found = found || target;
        // Weights stay as they are and just their goals change, so a clip caught halfway through
        // fading out turns round from its present weight. A fade of 0.5 s gives speed 2: a step of
        // 0.1 s moves a weight by 0.2.
        p.targetWeight = target ? 1.0f : 0.0f;
        p.fadeSpeed = speed;
    }
    if (!found) m_playing.push_back(Playing{.slot = slot, .weight = 0.0f, .targetWeight = 1.0f, .fadeSpeed = speed});
}

bool Animation::isPlaying(std::string_view name) const {
    const int slot = find(name);
    for (const Playing& p : m_playing) {
        if (p.slot == slot) return true;
    }
    return false;
}

void Animation::stop() { m_playing.clear(); }

float Animation::time(std::string_view name) const {
    const int slot = find(name);
    for (const Playing& p : m_playing) {
        if (p.slot == slot) return p.time;
    }
    return 0.0f;
}

void Animation::awake() {
    if (m_clipAssets.empty()) return;
    AnimLibrary* library = world().system<AnimLibrary>();
    if (!library) {
        log::warning("animation on \"" + gameObject().name() + "\": no animation library to load its clips from");
        return;
    }
    for (const std::string& asset : m_clipAssets) addClip(library->animationClip(asset));
}

void Animation::start() {
    // A clip started from code before this point is left alone.
    if (m_playAutomatically && !m_clips.empty() && !isPlaying()) play();
}

void Animation::lateUpdate() { advance(world().time().deltaTime()); }

Transform* Animation::target(Slot& slot, std::size_t curve) {
    if (slot.targets.size() != slot.clip->curves.size()) slot.targets.assign(slot.clip->curves.size(), {});
    Handle<GameObject>& handle = slot.targets[curve];
    // An empty handle means not looked up yet, or gone since; the path is then searched again at
    // each call until an object turns up.
    if (GameObject* o = handle.get()) return &o->transform();
    const std::string& path = slot.clip->curves[curve].path;
    Transform* t = path.empty() ? &transform() : transform().find(path);
    if (t) handle = t->gameObject();
    return t;
}

void Animation::advance(float deltaTime) {
    if (m_playing.empty()) return;
    const float dt = std::max(deltaTime, 0.0f);
    for (Playing& p : m_playing) {
        const AnimationClip& clip = *m_clips[static_cast<std::size_t>(p.slot)].clip;
        p.time += dt;
        if (p.time >= clip.length) {
            switch (clip.wrap) {
            case WrapMode::Once:
                // Held at the end so that applyPose still shows the last pose before the entry is
                // erased below.
                p.time = clip.length;
                p.finished = true;
                break;
            // The overshoot carries into the next pass: length 2 and time 2.1 go on from 0.1.
            case WrapMode::Loop: p.time = std::fmod(p.time, clip.length); break;
            case WrapMode::Clamp: p.time = clip.length; break;
            }
        }
        if (p.fadeSpeed > 0.0f) {
            p.weight = moveTowards(p.weight, p.targetWeight, p.fadeSpeed * dt);
            if (p.weight == p.targetWeight) p.fadeSpeed = 0.0f;
        }
    }
    applyPose();
    // After posing, so a finished clip leaves its end pose behind. The target weight is tested
    // too, or a clip just added by crossFade at weight 0 would be dropped on a step of zero
    // seconds.
    m_playing.erase(
        std::remove_if(m_playing.begin(), m_playing.end(),
                       [](const Playing& p) { return p.finished || (p.weight <= 0.0f && p.targetWeight <= 0.0f); }),
        m_playing.end());
}

void Animation::applyPose() {
    m_accumulators.clear();
    const auto slotFor = [&](Transform* t) -> Accumulator& {
        for (Accumulator& a : m_accumulators) {
            if (a.target == t) return a;
        }
        m_accumulators.push_back(Accumulator{t});
        return m_accumulators.back();
    };
    for (const Playing& p : m_playing) {
        if (p.weight <= 0.0f) continue;
        Slot& slot = m_clips[static_cast<std::size_t>(p.slot)];
        for (std::size_t c = 0; c < slot.clip->curves.size(); ++c) {
            Transform* t = target(slot, c);
            if (!t) continue;
            const AnimationClip::Curve& curve = slot.clip->curves[c];
            Accumulator& a = slotFor(t);
            if (!curve.position.empty()) {
                a.position += AnimationClip::sample(curve.position, p.time) * p.weight;
                a.positionWeight += p.weight;
            }
            if (!curve.rotation.empty()) {
                glm::quat q = fromEuler(AnimationClip::sample(curve.rotation, p.time));
                // q and -q are the same turn, but opposite signs would cancel in the sum, so q is
                // flipped to the side of the sum so far.
                if (a.rotationWeight > 0.0f && glm::dot(a.rotation, q) < 0.0f) q = -q;
                a.rotation = a.rotation + q * p.weight;
                a.rotationWeight += p.weight;
            }
            if (!curve.scale.empty()) {
                a.scale += AnimationClip::sample(curve.scale, p.time) * p.weight;
                a.scaleWeight += p.weight;
            }
        }
    }
    for (const Accumulator& a : m_accumulators) {
        // Dividing by the weight sum gives a mean even when weights do not add up to 1: 4 at
        // weight 0.25 and 1 at weight 0.5 give 1.5 / 0.75 = 2. A lone clip fading in thus shows
        // its full pose from its first nonzero weight.
        if (a.positionWeight > 0.0f) a.target->setLocalPosition(a.position / a.positionWeight);
        if (a.rotationWeight > 0.0f) a.target->setLocalRotation(glm::normalize(a.rotation));
        if (a.scaleWeight > 0.0f) a.target->setLocalScale(a.scale / a.scaleWeight);
    }
}

} // namespace df
