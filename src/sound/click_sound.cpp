// ClickSound: forwards a control's click to the sound manager of the moment.
#include "sound/click_sound.h"

#include "sound/sound_manager_script.h"

namespace df {

void ClickSound::buttonClickSound() {
    SoundManager_Script::playClick();
}

} // namespace df
