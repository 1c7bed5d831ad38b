// The sound manager's fields and the operations sliders, buttons and scene events bind.
#include "sound/sound_types.h"

#include "platform/audio/audio_types.h"
#include "platform/engine/schema.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_types.h"
#include "sound/click_sound.h"
#include "sound/sound_manager_script.h"

namespace df {

// Ties the sound classes to the names that scenes use for them. The describe functions hand a type
// builder the fields, clip names and callable operations, and registerSoundTypes enters both
// classes in the registry once the audio and interface types are there. The strings are the lookup
// keys, so changing one also means changing the data that names it.
void SoundManager_Script::describe(TypeBuilder<SoundManager_Script>& type) {
    // The sliders are plain fields, while the six strings are declared as assets of kind "clip",
    // which marks them as clip names and not free text. Operations such as PlayFX take their clip
    // name from the caller instead.
    type.field("volumeSilder", &SoundManager_Script::volumeSilder)
        .field("musicSilder", &SoundManager_Script::musicSilder)
        .asset("mmSound", &SoundManager_Script::mmSound, "clip")
        .asset("gpSound", &SoundManager_Script::gpSound, "clip")
        .asset("buttonClick", &SoundManager_Script::buttonClick, "clip")
        .asset("enemyDeath", &SoundManager_Script::enemyDeath, "clip")
        .asset("levelFail", &SoundManager_Script::levelFail, "clip")
        .asset("levelComplete", &SoundManager_Script::levelComplete, "clip")
        .op("playMusic_Sound", &SoundManager_Script::playMusic_Sound)
        .op("gp_Sound_Stop", &SoundManager_Script::gp_Sound_Stop)
        .op("gp_Sound_Resume", &SoundManager_Script::gp_Sound_Resume)
        .op("buttonClickSound", &SoundManager_Script::buttonClickSound)
        .op("levelFail_Or_CompleteSound", &SoundManager_Script::levelFail_Or_CompleteSound)
        .op("Stop_levelFail_Or_CompleteSound", &SoundManager_Script::Stop_levelFail_Or_CompleteSound)
        .op("PlayFX", &SoundManager_Script::PlayFX)
        .op("PlayFX_Death", &SoundManager_Script::PlayFX_Death)
        .op("changeVolume", &SoundManager_Script::changeVolume)
        .op("changeMusic_Vol", &SoundManager_Script::changeMusic_Vol);
}

// The operation has the same name as the manager's own.
void ClickSound::describe(TypeBuilder<ClickSound>& type) { type.op("buttonClickSound", &ClickSound::buttonClickSound); }

void registerSoundTypes(TypeRegistry& registry) {
    registerAudioTypes(registry);
    registerUiTypes(registry);
    registry.component<SoundManager_Script>("SoundManager_Script");
    registry.component<ClickSound>("ClickSound");
}

} // namespace df
