// The clip library: sound clips found by name under assets/sound/, synthesised from <name>.json recipes
// or read from <name>.wav files, made once and kept.
#pragma once

#include "platform/audio/audio_clip.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace df {

class AudioClipLibrary {
public:
    explicit AudioClipLibrary(std::filesystem::path assetDir) : m_assetDir(std::move(assetDir)) {}

    const std::filesystem::path& assetDir() const { return m_assetDir; }

    // Null, after logging why once, when there is no such clip or it does not load. A recipe wins over a
    // WAV file of the same name.
    std::shared_ptr<const AudioClip> clip(std::string_view name);
    // A clip made in code, found by its name from now on.
    void add(std::shared_ptr<const AudioClip> clip);
    // Makes every clip under sound/ now, so that nothing is synthesised mid-game; how many are ready.
    std::size_t loadAll();
    // The names of the clips under sound/, sorted.
    std::vector<std::string> names() const;

private:
    std::filesystem::path m_assetDir;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> m_clips;
};

// Whether sound/<name>.json or sound/<name>.wav exists under the asset folder.
bool soundAssetExists(const std::filesystem::path& assetDir, std::string_view name);

} // namespace df
