// Finding, synthesising and reading clips by name.
#include "platform/audio/audio_clip_library.h"

#include "platform/audio/sound_recipe.h"
#include "platform/audio/sound_synth.h"
#include "platform/engine/asset_catalog.h"
#include "platform/engine/log.h"

#include <algorithm>

namespace df {

// Finds sounds by name in the asset folder and keeps what it makes. A request looks in the map
// first, then for a recipe to synthesise, then for a WAV file to read, and stores the outcome
// under the name. Clips made in code enter the same map, and loading everything simply requests
// each listed name. File checks use error codes, so a missing folder or file does not throw.
bool soundAssetExists(const std::filesystem::path& assetDir, std::string_view name) {
    if (!isAssetName(name)) return false;
    std::error_code ec;
    const std::filesystem::path base = assetDir / "sound";
    return std::filesystem::is_regular_file(base / (std::string(name) + ".json"), ec) ||
           std::filesystem::is_regular_file(base / (std::string(name) + ".wav"), ec);
}

std::shared_ptr<const AudioClip> AudioClipLibrary::clip(std::string_view name) {
    if (auto it = m_clips.find(name); it != m_clips.end()) return it->second;
    std::shared_ptr<const AudioClip> made;
    const std::string n(name);
    std::error_code ec;
    const std::filesystem::path recipe = std::filesystem::path("sound") / (n + ".json");
    const std::filesystem::path wav = std::filesystem::path("sound") / (n + ".wav");
    if (!isAssetName(name)) {
        log::error("sound clip \"" + n + "\": not a usable asset name");
    } else if (std::filesystem::is_regular_file(m_assetDir / recipe, ec)) {
        auto loaded = loadSoundRecipe(m_assetDir / recipe, n, assetDisplayName(m_assetDir, recipe));
        if (loaded) {
            made = synthesize(*loaded);
        } else {
            for (const LoadError& e : loaded.errors()) log::error(e.message());
        }
    } else if (std::filesystem::is_regular_file(m_assetDir / wav, ec)) {
        auto loaded = loadWav(m_assetDir / wav, n, assetDisplayName(m_assetDir, wav));
        if (loaded) {
            made = *loaded;
        } else {
            for (const LoadError& e : loaded.errors()) log::error(e.message());
        }
    } else {
        log::error("sound clip \"" + n + "\" not found: no " + assetDisplayName(m_assetDir, recipe) + " or .wav");
    }
    // Failures are stored as null too, so a bad name is logged once and not tried again; a file
    // that appears later is not noticed.
    m_clips.emplace(n, made);
    return made;
}

void AudioClipLibrary::add(std::shared_ptr<const AudioClip> clip) {
    if (!clip) return;
    const std::string name = clip->name();
    // Replaces an existing entry, even a stored null. The name was copied beforehand because the
    // clip is moved away here.
    m_clips[name] = std::move(clip);
}

std::vector<std::string> AudioClipLibrary::names() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(m_assetDir / "sound", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        const std::string stem = p.stem().string();
        if ((p.extension() == ".json" || p.extension() == ".wav") && isAssetName(stem)) out.push_back(stem);
    }
    std::sort(out.begin(), out.end());
    // A name with both a recipe and a WAV file is listed twice; sorting puts the two side by side
    // so that unique can drop one.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::size_t AudioClipLibrary::loadAll() {
    std::size_t ready = 0;
    // Only non-null results count, so a return below the number of names means some clips failed.
    for (const std::string& name : names()) ready += clip(name) ? 1 : 0;
    return ready;
}

} // namespace df
