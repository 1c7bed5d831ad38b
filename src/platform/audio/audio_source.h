// Audio sources: a behaviour that plays one clip at a time (and one-shots on top) with its volume, pitch,
// looping and placement in the world.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace df {

class AudioSystem;

// Sound plays in real time by default: a click under the pause menu's near-zero time scale, or the
// level-end jingle under the end dialog, plays through at its own pace, and game code that wants slow
// motion heard sets the pitch itself (as breaking objects do). With followTimeScale set, the source's
// playback rate is multiplied by the time scale instead, so pausing the game freezes it.
//
// Playback state lives here and is the same whatever backend makes it heard: the world's AudioSystem
// advances time() at the start of every frame and ends a clip that does not loop once it has played
// through. A disabled source, or one on an inactive object, stops; enabling it plays its clip again when
// playOnAwake is set.
class AudioSource : public Behaviour {
    DF_TYPE(AudioSource)

public:
    static void describe(TypeBuilder<AudioSource>& type);

    // Setting a clip cuts off the one playing; it does not start the new one.
    void setClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& clip() const { return m_clip; }
    // The clip asset a file names, loaded through the world's AudioSystem at awake.
    const std::string& clipName() const { return m_clipName; }

    // Starts the clip from its beginning, cutting off whatever this source was playing.
    void play();
    // Stops the clip and this source's one-shots; time() goes back to 0.
    void stop();
    void pause();
    void unPause();
    // True while the clip plays, not while paused.
    bool isPlaying() const { return m_playing && !m_paused; }
    bool isPaused() const { return m_playing && m_paused; }
    // Seconds into the clip.
    float time() const { return static_cast<float>(m_time); }
    void setTime(float seconds);

    // Plays a clip once on top of the source's own, at volume() * volumeScale, where the source is.
    void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    // Sets the clip by name (through the AudioSystem's library) and plays it, for events.
    void playClipNamed(std::string_view name);

    float volume() const { return m_volume; }
    // Clamped to 0..1.
    void setVolume(float volume);
    float pitch() const { return m_pitch; }
    // Playback rate, clamped to 0..3; 0 holds the sound where it is.
    void setPitch(float pitch);
    bool loop() const { return m_loop; }
    void setLoop(bool loop) { m_loop = loop; }
    bool mute() const { return m_mute; }
    void setMute(bool mute) { m_mute = mute; }
    bool playOnAwake() const { return m_playOnAwake; }
    void setPlayOnAwake(bool play) { m_playOnAwake = play; }
    float spatialBlend() const { return m_spatialBlend; }
    // 0: flat (music, interface), 1: placed in the world; clamped to 0..1.
    void setSpatialBlend(float blend);
    float minDistance() const { return m_minDistance; }
    float maxDistance() const { return m_maxDistance; }
    // Metres: full volume within minDistance, fading with distance until maxDistance.
    void setDistances(float minDistance, float maxDistance);
    bool followTimeScale() const { return m_followTimeScale; }
    void setFollowTimeScale(bool follow) { m_followTimeScale = follow; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class AudioSystem;

    AudioSystem* system();
    void clampSettings();

    std::string m_clipName;
    std::shared_ptr<const AudioClip> m_clip;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    float m_spatialBlend = 0.0f;
    float m_minDistance = 1.0f;   // metres
    float m_maxDistance = 500.0f; // metres
    bool m_loop = false;
    bool m_playOnAwake = true;
    bool m_mute = false;
    bool m_followTimeScale = false;

    bool m_playing = false;
    bool m_paused = false;
    double m_time = 0.0;           // seconds
    std::uint32_t m_playCount = 0; // each play() is a new voice
    AudioSystem* m_system = nullptr;
};

} // namespace df
