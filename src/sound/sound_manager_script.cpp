// SoundManager_Script: taking over from an older manager, applying the stored volumes, and the
// operations the game and the settings sliders call.
#include "sound/sound_manager_script.h"

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/prefs_store.h"
#include "platform/graphics/camera.h"
#include "platform/ui/slider.h"
#include "progress/my_game_constants.h"

#include <algorithm>

namespace df {

// Routes sound requests by child index: the public operations pick a channel, playOn finds that
// child's source and the named clip, and a missing piece makes the request do nothing. awake
// claims the static handle and applies the stored volumes, so playClick reaches this manager only
// after it has run; onDestroy gives the claim up. The slider handlers work the other way, from a
// slider's value to the sources and the store. lateUpdate moves the object with the camera while
// its own listener is on.
AudioSource* SoundManager_Script::source(std::size_t index) const {
    const Transform& t = gameObject().transform();
    // With three children, indices 0 to 2 are looked up, while the jingle (3) and effects (4) get
    // null and stay silent.
    if (index >= t.childCount()) return nullptr;
    return t.child(index).gameObject().getComponent<AudioSource>();
}

std::shared_ptr<const AudioClip> SoundManager_Script::clipNamed(const std::string& name) const {
    // An empty name means no clip and is not looked up. Null also comes back when the world has no
    // audio system.
    if (name.empty()) return nullptr;
    AudioSystem* audio = world().system<AudioSystem>();
    return audio ? audio->clips().clip(name) : nullptr;
}

void SoundManager_Script::playOn(std::size_t index, const std::string& clip) {
    AudioSource* s = source(index);
    if (!s) return;
    auto found = clipNamed(clip);
    // The clip is found before the source is touched, so an unknown name leaves whatever is
    // playing to carry on.
    if (!found) return;
    s->setClip(std::move(found));
    s->play();
}

void SoundManager_Script::setVolume(std::size_t index, float volume) {
    if (AudioSource* s = source(index)) s->setVolume(volume);
}

void SoundManager_Script::awake() {
    if (SoundManager_Script* previous = _instance.get(); previous && previous != this) {
        world().destroy(previous->gameObject());
    }
    // The handle ends on this manager whenever the older one's onDestroy runs: an earlier reset is
    // overwritten here, and a later one fails the comparison in onDestroy.
    _instance = this;
    gameObject().setSurvivesLoads(true);

    m_listener = gameObject().getComponent<AudioListener>();

    // Without its slider, a stored volume is held to the range a slider would give it.
    PrefsStore& prefs = world().prefs();
    const float stored = prefs.getFloat(MyGameConstants::fxVolume, kDefaultVolume);
    // For example, without a slider a stored 1.7 plays at 1.0 and a stored -0.2 at 0.0.
    const float volume = volumeSilder ? stored : std::clamp(stored, 0.0f, 1.0f);
    if (Slider* slider = volumeSilder.get()) {
        slider->setValue(volume);
        setVolume(kClick, slider->value());
        setVolume(kJingle, slider->value());
    } else {
        setVolume(kClick, volume);
        setVolume(kJingle, volume);
    }
    setVolume(kEffects, volume);

    const float storedMusic = prefs.getFloat(MyGameConstants::musicVolume, kDefaultMusicVolume);
    const float music = musicSilder ? storedMusic : std::clamp(storedMusic, 0.0f, 1.0f);
    setVolume(kMusic, music);
    if (Slider* slider = musicSilder.get()) slider->setValue(music);
}

void SoundManager_Script::lateUpdate() {
    const AudioListener* listener = m_listener.get();
    if (!listener || !listener->isActiveAndEnabled()) return;
    Camera* camera = m_camera.get();
    if (!camera || !camera->isActiveAndEnabled()) {
        // Looked up again only when the scene's camera changed (a load, the player switched on).
        camera = Camera::main(world());
        m_camera = camera;
        // With no main camera the object stays where it was last put, and the empty handle makes
        // the next frame look again.
        if (!camera) return;
    }
    const Transform& eyes = camera->transform();
    transform().setPositionAndRotation(eyes.position(), eyes.rotation());
}

void SoundManager_Script::onDestroy() {
    // A manager that has been replaced finds another in the handle and leaves it alone. Resetting
    // it regardless would cut playClick off from the live one.
    if (_instance.get() == this) _instance.reset();
}

void SoundManager_Script::playMusic_Sound(const std::string& clip) { playOn(kMusic, clip); }

void SoundManager_Script::gp_Sound_Stop() {
    if (AudioSource* s = source(kMusic)) s->stop();
}

void SoundManager_Script::gp_Sound_Resume() {
    if (AudioSource* s = source(kMusic)) s->play();
}

void SoundManager_Script::buttonClickSound() { playOn(kClick, buttonClick); }

void SoundManager_Script::levelFail_Or_CompleteSound(const std::string& clip) { playOn(kJingle, clip); }

void SoundManager_Script::Stop_levelFail_Or_CompleteSound() {
    if (AudioSource* s = source(kJingle)) s->stop();
}

void SoundManager_Script::playClick() {
    if (SoundManager_Script* sound = _instance.get()) sound->buttonClickSound();
}

void SoundManager_Script::PlayFX(const std::string& clip) { playOn(kEffects, clip); }

void SoundManager_Script::PlayFX_Death() { playOn(kEffects, enemyDeath); }

void SoundManager_Script::changeVolume() {
    const Slider* slider = volumeSilder.get();
    // Without a slider there is no value to read, so both the store and the sources keep what they
    // have.
    if (!slider) return;
    const float value = slider->value();
    world().prefs().setFloat(MyGameConstants::fxVolume, value);
    setVolume(kClick, value);
    setVolume(kEffects, value);
    setVolume(kJingle, value);
}

void SoundManager_Script::changeMusic_Vol() {
    const Slider* slider = musicSilder.get();
    if (!slider) return;
    const float value = slider->value();
    setVolume(kMusic, value);
    world().prefs().setFloat(MyGameConstants::musicVolume, value);
}

} // namespace df
