// SoundManager_Script: the sound manager that plays the music, the interface click, the level-end jingles
// and one-shot effects at the two stored volumes, and survives scene loads.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/engine/handle.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <memory>
#include <string>

namespace df {

class AudioListener;
class AudioSource;
class Camera;
class Slider;

// The object's children carry the sources: child 0 the music, child 2 the click, child 3 the jingles and
// child 4 the effects (child 1 is not used). Each source plays one clip at a time, so a new clip on a
// source cuts off the one before. The newest sound manager wins: one created while another lives
// destroys the other's whole object. Volumes come from the store only when a manager is created; while
// it lives, only the sliders change them. A manager without sliders plays at the stored volumes, held to
// 0 to 1 as a slider would hold them.
//
// The object's own listener (switched on by the gameplay scene for a mission) is older than any scene's
// camera listener, so while it is on it is the one that hears: the manager then keeps its object on the
// main camera, so that positioned sounds are heard from where the player stands.
class SoundManager_Script : public Behaviour {
    DF_TYPE(SoundManager_Script)

public:
    static void describe(TypeBuilder<SoundManager_Script>& type);

    // The live sound manager, or empty. Callers test it before every call.
    static inline Handle<SoundManager_Script> _instance;

    static constexpr float kDefaultVolume = 0.8f;      // effects, 0 to 1
    static constexpr float kDefaultMusicVolume = 0.4f; // music, 0 to 1

    Handle<Slider> volumeSilder; // the effects-volume slider of the settings dialog
    Handle<Slider> musicSilder;  // the music-volume slider of the settings dialog
    // Clips by name.
    std::string mmSound;       // menu music
    std::string gpSound;       // gameplay music
    std::string buttonClick;   // interface click
    std::string enemyDeath;    // enemy death effect
    std::string levelFail;     // level-failed jingle
    std::string levelComplete; // level-complete jingle

    // Puts the clip on the music source and plays it from its start.
    void playMusic_Sound(const std::string& clip);
    void gp_Sound_Stop();
    // Plays the music source again, its clip from the beginning.
    void gp_Sound_Resume();
    void buttonClickSound();
    // The interface click on the live sound manager; nothing when there is none (a scene run on its own).
    static void playClick();
    void levelFail_Or_CompleteSound(const std::string& clip);
    void Stop_levelFail_Or_CompleteSound();
    void PlayFX(const std::string& clip);
    void PlayFX_Death();
    // The effects slider moved: store its value and set the click, effects and jingle sources to it.
    void changeVolume();
    // The music slider moved: set the music source to its value and store it.
    void changeMusic_Vol();

    // The source on child `index`, or null when the child or its source is missing.
    AudioSource* source(std::size_t index) const;

    void awake() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    static constexpr std::size_t kMusic = 0;
    static constexpr std::size_t kClick = 2;
    static constexpr std::size_t kJingle = 3;
    static constexpr std::size_t kEffects = 4;

    std::shared_ptr<const AudioClip> clipNamed(const std::string& name) const;
    void playOn(std::size_t index, const std::string& clip);
    void setVolume(std::size_t index, float volume);

    Handle<AudioListener> m_listener; // on this object, if the scene gave it one
    Handle<Camera> m_camera;          // the main camera the listener rides with
};

} // namespace df
