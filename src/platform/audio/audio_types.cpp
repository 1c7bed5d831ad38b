// Sound components' schemas and the check of sound assets.
#include "platform/audio/audio_types.h"

#include "platform/audio/audio_clip_library.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sound_recipe.h"
#include "platform/engine/json_reader.h"
#include "platform/engine/schema.h"

namespace df {

// Tells the schema which settings and operations the sound components have, and tells the asset
// catalog what a clip is and how files under sound/ are checked. The descriptions bind member
// pointers, so settings reach AudioSource without its setters and awake() clamps them. The clip is
// bound as a name, which awake() turns into the AudioClip.
void AudioSource::describe(TypeBuilder<AudioSource>& type) {
    type.asset("clip", &AudioSource::m_clipName, "clip")
        .field("volume", &AudioSource::m_volume)
        .field("pitch", &AudioSource::m_pitch)
        .field("loop", &AudioSource::m_loop)
        .field("playOnAwake", &AudioSource::m_playOnAwake)
        .field("spatialBlend", &AudioSource::m_spatialBlend)
        .field("minDistance", &AudioSource::m_minDistance)
        .field("maxDistance", &AudioSource::m_maxDistance)
        .field("mute", &AudioSource::m_mute)
        .field("followTimeScale", &AudioSource::m_followTimeScale)
        .op("play", &AudioSource::play)
        .op("stop", &AudioSource::stop)
        .op("pause", &AudioSource::pause)
        .op("unPause", &AudioSource::unPause)
        .op("setMute", &AudioSource::setMute)
        .op("playClipNamed", &AudioSource::playClipNamed);
}

// Nothing to set: a listener acts through its object's position and rotation alone.
void AudioListener::describe(TypeBuilder<AudioListener>&) {}

void registerAudioTypes(TypeRegistry& registry) {
    AssetCatalog& assets = registry.assets();
    assets.addKind("clip", [](const std::filesystem::path& assetDir, std::string_view name) {
        return soundAssetExists(assetDir, name);
    });
    assets.addFolder("sound", [](AssetCheck& check, const std::filesystem::path& relative) {
        const std::string display = check.displayName(relative);
        const std::filesystem::path path = check.assetDir() / relative;
        // The name without folder or extension: sound/click.wav is the clip "click".
        const std::string name = relative.stem().string();
        // The comparison is case-sensitive: a file ending in .WAV is reported by the last branch.
        if (relative.extension() == ".json") {
            // The recipe is really loaded, but only its errors are kept.
            check.add(loadSoundRecipe(path, name, display).errors());
        } else if (relative.extension() == ".wav") {
            check.add(loadWav(path, name, display).errors());
        } else {
            check.add({display, "", "a sound recipe <name>.json or a clip <name>.wav",
                       jsonQuote(relative.filename().string())});
        }
    });

    registry.component<AudioSource>("AudioSource");
    registry.component<AudioListener>("AudioListener");
}

} // namespace df
