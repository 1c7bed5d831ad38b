// Sound recipe reading.
#include "platform/audio/sound_recipe.h"

#include "platform/engine/json_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace df {

using nlohmann::json;

// An explicit length wins over everything else. Otherwise music decides when there are tracks, and
// layers are then not measured at all; the layers' ends count only in a recipe without tracks.
float SoundRecipe::duration() const {
    if (length > 0.0f) return length;
    if (!music.tracks.empty()) {
        float beats = music.beats;
        // A positive music.beats fixes the length, so the maximum is taken with 0 and changes
        // nothing; at 0 the longest pattern is used. Patterns of 8 and 16 beats at tempo 120 give
        // 16 * 60 / 120 = 8 seconds.
        for (const Track& t : music.tracks) beats = std::max(beats, music.beats > 0.0f ? 0.0f : t.patternBeats);
        return beats * 60.0f / music.tempo;
    }
    float end = 0.0f;
    // A layer without a length holds -1, which counts as 0 here: one starting at 0.5 with the
    // default release of 0.02 ends at 0.52. Such a layer therefore adds only its start and release
    // to the clip.
    for (const Layer& l : layers) end = std::max(end, l.start + std::max(l.length, 0.0f) + l.voice.envelope.release);
    return end;
}

// Accepts a capital letter, an optional # or b, an optional minus and exactly one octave digit.
// "A4" gives semitone 9 and MIDI number (4 + 1) * 12 + 9 = 69, hence 440 Hz; "C#3" gives 49, about
// 138.6 Hz. The result is above 0 for a valid name, so 0 can serve as the failure value.
float noteFrequency(std::string_view name) {
    if (name.size() < 2) return 0.0f;
    // Octave numbers change at C, not at A, which is why A and B carry the highest offsets.
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return 0.0f;
    int semitone = kSemitones[letter - 'A'];
    std::size_t at = 1;
    if (name[at] == '#') {
        ++semitone;
        ++at;
    } else if (name[at] == 'b') {
        // This may go to -1 for "Cb", which is fine: "Cb4" becomes MIDI number 59, the same as
        // "B3".
        --semitone;
        ++at;
    }
    bool negative = false;
    if (at < name.size() && name[at] == '-') {
        negative = true;
        ++at;
    }
    // The length test comes first, so that a name ending after its accidental or minus, such as
    // "A#", is turned down before name[at] could read past the end. It also rejects two-digit
    // octaves.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '9') return 0.0f;
    const int octave = (name[at] - '0') * (negative ? -1 : 1);
    const int midi = (octave + 1) * 12 + semitone;
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

namespace {

// Takes the place of a required key that is absent, so the usual type check reports it. It is a
// named object because the references below bind to it, and because operator[] on a const json
// must not be given a missing key.
const json kNull;

// The longest music and pattern (beats).
constexpr float kMaxBeats = 4096.0f;

// The whole text as one number.
bool parseNumber(std::string_view text, float& out) {
    // from_chars ignores the locale and stops at the first character it can't use, so the end must
    // be compared too: "0.5x" parses as 0.5 but is refused.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Both layers and track voices pass this list to onlyKeys, so a key newly read in readVoiceKeys
// has to be added here as well.
const std::vector<std::string_view> kVoiceKeys = {"wave",    "volume", "duty",     "glide",  "vibrato",
                                                  "tremolo", "drive",  "envelope", "filter", "vowels"};

// Fills a recipe while gathering errors in the caller's list, going on after most failures so that
// one load can report several mistakes. The out values may be half filled once an error exists,
// and readSoundRecipe then discards them. The locals taken from r.at live just as long as the
// reads of their key, so keep the blocks around them.
class RecipeReader {
public:
    RecipeReader(const std::string& file, std::vector<LoadError>& errors) : r(file, errors) {}

    void read(const json& doc, SoundRecipe& out) {
        if (!r.expectObject(doc, "an object with layers or music")) return;
        const std::size_t before = r.errorCount();
        r.onlyKeys(doc, {"sampleRate", "length", "loop", "peak", "seed", "echo", "layers", "music"}, "a recipe key");
        if (doc.contains("sampleRate")) {
            auto s = r.at("sampleRate");
            if (auto n = r.readInt(doc["sampleRate"], 8000, 96000)) out.sampleRate = *n;
        }
        number(doc, "length", out.length, 0.0f, SoundRecipe::kMaxSeconds);
        if (doc.contains("loop")) {
            auto s = r.at("loop");
            if (auto b = r.readBool(doc["loop"])) out.loop = *b;
        }
        // The range starts above 0 because synthesize scales the whole mix to this peak, and 0
        // would silence the clip.
        number(doc, "peak", out.peak, 0.01f, 1.0f);
        if (doc.contains("seed")) {
            auto s = r.at("seed");
            if (auto n = r.readInt(doc["seed"], 0)) out.seed = static_cast<std::uint64_t>(*n);
        }
        if (doc.contains("echo")) {
            auto s = r.at("echo");
            const json& e = doc["echo"];
            if (r.expectObject(e, "an echo {\"delay\", \"feedback\", \"mix\"}")) {
                r.onlyKeys(e, {"delay", "feedback", "mix"}, "an echo key");
                number(e, "delay", out.echo.delay, 0.0f, 2.0f);
                // Staying below 1 makes each repeat weaker than the last, as applyEcho feeds its
                // wet signal back into itself.
                number(e, "feedback", out.echo.feedback, 0.0f, 0.9f);
                number(e, "mix", out.echo.mix, 0.0f, 1.0f);
            }
        }
        if (doc.contains("layers")) {
            auto s = r.at("layers");
            const json& layers = doc["layers"];
            if (r.expectArray(layers, "a list of layers")) {
                for (std::size_t i = 0; i < layers.size(); ++i) {
                    auto l = r.at(i);
                    Layer layer;
                    // A layer with an error is dropped, but the loop goes on to check the
                    // remaining ones.
                    if (readLayer(layers[i], layer)) out.layers.push_back(std::move(layer));
                }
            }
        }
        if (doc.contains("music")) {
            auto s = r.at("music");
            readMusic(doc["music"], out.music);
        }
        // Asked only if nothing else failed: a broken layer is not stored, so an empty list may
        // just be the result of an error already reported.
        if (r.errorCount() == before && out.layers.empty() && out.music.tracks.empty())
            r.fail("at least one layer or music track", doc);
    }

private:
    // Leaves `out` at its default when the key is absent, is not a number or lies outside the
    // range, whose two ends are both allowed.
    void number(const json& object, const char* key, float& out, float low, float high) {
        if (!object.contains(key)) return;
        auto step = r.at(key);
        const json& v = object[key];
        if (auto f = r.readFloat(v)) {
            if (*f < low || *f > high) {
                std::ostringstream range;
                range << "a number from " << low << " to " << high;
                r.fail(range.str(), v);
            } else {
                out = *f;
            }
        }
    }

    void readVowels(const json& v, std::vector<VowelSegment>& out) {
        auto s = r.readString(v);
        if (!s) return;
        std::istringstream tokens(*s);
        std::string token;
        while (tokens >> token) {
            VowelSegment segment;
            const auto colon = token.find(':');
            // A colon at index 1 means exactly one letter stands before it, so token[0] exists and
            // the seconds begin at index 2.
            const bool vowelOk = colon == 1 && std::string_view("aeiouh").find(token[0]) != std::string_view::npos;
            float seconds = 0.0f;
            // vowelOk must be tested first, since substr(2) would throw on a one-character token
            // such as "a". For "a:" it yields an empty view, which parseNumber refuses.
            const bool secondsOk = vowelOk && parseNumber(std::string_view(token).substr(2), seconds) &&
                                   seconds > 0.0f && seconds <= SoundRecipe::kMaxSeconds;
            if (!vowelOk || !secondsOk) {
                r.fail("vowels as \"a:0.2 o:0.3\" (a, e, i, o, u or h, then seconds above 0, at most 600)",
                       jsonQuote(token));
                return;
            }
            segment.vowel = token[0];
            segment.seconds = seconds;
            out.push_back(segment);
        }
        // Reached with an empty list when the string is empty or holds only spaces.
        if (out.empty()) r.fail("at least one vowel", v);
    }

    // A periodic modulation {"rate", "depth"} under `key`, each from 0 to its maximum.
    void modulation(const json& o, const char* key, float& rate, float maxRate, float& depth, float maxDepth) {
        if (!o.contains(key)) return;
        auto s = r.at(key);
        const json& v = o[key];
        if (r.expectObject(v, std::string("a ") + key + " {\"rate\", \"depth\"}")) {
            r.onlyKeys(v, {"rate", "depth"}, std::string("a ") + key + " key");
            number(v, "rate", rate, 0.0f, maxRate);
            number(v, "depth", depth, 0.0f, maxDepth);
        }
    }

    // The wave has to be read before the vowels, because the check at the end compares the two.
    void readVoiceKeys(const json& o, Voice& voice) {
        if (o.contains("wave")) {
            auto s = r.at("wave");
            const json& w = o["wave"];
            if (w == "sine")
                voice.wave = Wave::Sine;
            else if (w == "square")
                voice.wave = Wave::Square;
            else if (w == "saw")
                voice.wave = Wave::Saw;
            else if (w == "triangle")
                voice.wave = Wave::Triangle;
            else if (w == "noise")
                voice.wave = Wave::Noise;
            else if (w == "voice")
                voice.wave = Wave::Voice;
            else
                r.fail("\"sine\", \"square\", \"saw\", \"triangle\", \"noise\" or \"voice\"", w);
        }
        number(o, "volume", voice.volume, 0.0f, 4.0f);
        // At 0 or 1 a square wave would never change level, so both ends are kept out.
        number(o, "duty", voice.duty, 0.05f, 0.95f);
        number(o, "glide", voice.glide, 0.01f, 100.0f);
        number(o, "drive", voice.drive, 0.0f, 20.0f);
        // Vibrato depth is in semitones, so 12 bends the pitch by up to an octave each way.
        // Tremolo depth 1 takes the volume down to nothing at each trough.
        modulation(o, "vibrato", voice.vibratoRate, 50.0f, voice.vibratoDepth, 12.0f);
        modulation(o, "tremolo", voice.tremoloRate, 200.0f, voice.tremoloDepth, 1.0f);
        if (o.contains("envelope")) {
            auto s = r.at("envelope");
            const json& e = o["envelope"];
            if (r.expectObject(e, "an envelope {\"attack\", \"decay\", \"sustain\", \"release\"}")) {
                r.onlyKeys(e, {"attack", "decay", "sustain", "release"}, "an envelope key");
                number(e, "attack", voice.envelope.attack, 0.0f, 30.0f);
                number(e, "decay", voice.envelope.decay, 0.0f, 30.0f);
                number(e, "sustain", voice.envelope.sustain, 0.0f, 1.0f);
                number(e, "release", voice.envelope.release, 0.0f, 30.0f);
            }
        }
        if (o.contains("filter")) {
            auto s = r.at("filter");
            const json& f = o["filter"];
            if (r.expectObject(f, "a filter {\"type\", \"cutoff\", \"cutoffEnd\", \"resonance\", \"lfoRate\", "
                                  "\"lfoDepth\"}")) {
                r.onlyKeys(f, {"type", "cutoff", "cutoffEnd", "resonance", "lfoRate", "lfoDepth"}, "a filter key");
                {
                    // The type is required once a filter is given: a missing one is read as null,
                    // matches no name and is reported under "type".
                    auto t = r.at("type");
                    const json& type = f.contains("type") ? f["type"] : kNull;
                    if (type == "lowpass")
                        voice.filter.type = Filter::Type::LowPass;
                    else if (type == "highpass")
                        voice.filter.type = Filter::Type::HighPass;
                    else if (type == "bandpass")
                        voice.filter.type = Filter::Type::BandPass;
                    else
                        r.fail("\"lowpass\", \"highpass\" or \"bandpass\"", type);
                }
                // The lower bound keeps the cutoff off 0, as the renderer divides by it for the
                // sweep. A filter without a sweep leaves cutoffEnd out, since its default of 0 is
                // itself outside the range.
                number(f, "cutoff", voice.filter.cutoff, 10.0f, 20000.0f);
                number(f, "cutoffEnd", voice.filter.cutoffEnd, 10.0f, 20000.0f);
                number(f, "resonance", voice.filter.resonance, 0.3f, 30.0f);
                number(f, "lfoRate", voice.filter.lfoRate, 0.0f, 50.0f);
                number(f, "lfoDepth", voice.filter.lfoDepth, 0.0f, 4.0f);
            }
        }
        if (o.contains("vowels")) {
            auto s = r.at("vowels");
            readVowels(o["vowels"], voice.vowels);
            if (voice.wave != Wave::Voice) r.fail("vowels only on the \"voice\" wave", o["vowels"]);
        } else if (voice.wave == Wave::Voice) {
            // The renderer takes the first vowel of the list without checking, so a voice wave
            // must not get through with none.
            r.fail("vowels for the \"voice\" wave", "none");
        }
    }

    bool readLayer(const json& o, Layer& layer) {
        if (!r.expectObject(o, "a layer")) return false;
        const std::size_t before = r.errorCount();
        // A copy, because the layer's own four keys are added and the shared list must stay as it
        // is for track voices.
        std::vector<std::string_view> keys = kVoiceKeys;
        for (std::string_view k : {"start", "length", "frequency", "frequencyEnd"}) keys.push_back(k);
        r.onlyKeys(o, keys, "a layer key");
        readVoiceKeys(o, layer.voice);
        number(o, "start", layer.start, 0.0f, SoundRecipe::kMaxSeconds);
        // Negative lengths are refused, so a file asks for "to the clip's end" by leaving the key
        // out and keeping the default of -1.
        number(o, "length", layer.length, 0.0f, SoundRecipe::kMaxSeconds);
        number(o, "frequency", layer.frequency, 1.0f, 20000.0f);
        number(o, "frequencyEnd", layer.frequencyEnd, 1.0f, 20000.0f);
        return r.errorCount() == before;
    }

    // Lays the tokens end to end, each starting where the one before stops. "C3:1 E3+G3:0.5 -:1
    // x:2" puts C3 at beat 0, the chord at 1 and the x note at 2.5, and gives a pattern of 4.5
    // beats.
    void readPattern(const json& v, Track& track) {
        auto s = r.readString(v);
        if (!s) return;
        std::istringstream tokens(*s);
        std::string token;
        float beat = 0.0f;
        while (tokens >> token) {
            const auto colon = token.rfind(':');
            float beats = 0.0f;
            bool ok = colon != std::string::npos && colon > 0 &&
                      parseNumber(std::string_view(token).substr(colon + 1), beats) &&
                      beats >= SoundRecipe::kMinNoteBeats && beats <= kMaxBeats;
            Note note;
            note.beat = beat;
            note.beats = beats;
            const std::string pitches = ok ? token.substr(0, colon) : std::string();
            bool rest = pitches == "-";
            // An "x" skips this block and keeps its frequency list empty, which the synthesiser
            // takes as the track's own frequency.
            if (ok && !rest && pitches != "x") {
                std::size_t from = 0;
                // The test is <= so that a trailing plus is caught: for "C3+" the last round
                // starts at 3, the size, and takes an empty name, for which noteFrequency returns
                // 0.
                while (ok && from <= pitches.size()) {
                    const auto plus = pitches.find('+', from);
                    const std::string one =
                        pitches.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
                    const float f = noteFrequency(one);
                    ok = f > 0.0f;
                    note.frequencies.push_back(f);
                    if (plus == std::string::npos) break;
                    from = plus + 1;
                }
            }
            if (!ok) {
                r.fail("notes as \"C3:1 E3+G3:0.5 -:1 x:2\" (a note, a chord, a rest \"-\" or the track's own pitch "
                       "\"x\", then beats from 1/64 to 4096)",
                       jsonQuote(token));
                return;
            }
            // A rest stores no note but still moves the beat on, so the gap is kept, also at the
            // end of a pattern.
            if (!rest) track.notes.push_back(std::move(note));
            beat += beats;
        }
        track.patternBeats = beat;
        if (beat <= 0.0f) r.fail("at least one note or rest", v);
        // Each token is within the limit by itself, but the sum may not be: two notes of 3000
        // beats make 6000.
        if (beat > kMaxBeats) r.fail("a pattern of at most 4096 beats", describeNumber(beat) + " beats");
    }

    void readMusic(const json& m, Music& music) {
        if (!r.expectObject(m, "music {\"tempo\", \"beats\", \"tracks\"}")) return;
        r.onlyKeys(m, {"tempo", "beats", "tracks"}, "a music key");
        // A tempo of at least 20 also keeps the division in duration() away from 0.
        number(m, "tempo", music.tempo, 20.0f, 400.0f);
        number(m, "beats", music.beats, 0.0f, kMaxBeats);
        auto s = r.at("tracks");
        // Tracks are required within music, so an absent key is passed on as null and fails the
        // array check.
        const json& tracks = m.contains("tracks") ? m["tracks"] : kNull;
        if (!r.expectArray(tracks, "a list of tracks")) return;
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            auto t = r.at(i);
            const json& o = tracks[i];
            if (!r.expectObject(o, "a track {\"voice\", \"frequency\", \"legato\", \"pattern\"}")) continue;
            r.onlyKeys(o, {"voice", "frequency", "legato", "pattern"}, "a track key");
            Track track;
            if (o.contains("voice")) {
                auto v = r.at("voice");
                const json& voice = o["voice"];
                if (r.expectObject(voice, "a voice")) {
                    r.onlyKeys(voice, kVoiceKeys, "a voice key");
                    readVoiceKeys(voice, track.voice);
                }
            }
            number(o, "frequency", track.frequency, 1.0f, 20000.0f);
            number(o, "legato", track.legato, 0.05f, 1.0f);
            {
                auto p = r.at("pattern");
                readPattern(o.contains("pattern") ? o["pattern"] : kNull, track);
            }
            // Unlike a layer, a track is stored even if parts of it failed; the errors already
            // recorded make readSoundRecipe drop the whole recipe.
            music.tracks.push_back(std::move(track));
        }
    }

    JsonReader r;
};

} // namespace

Result<SoundRecipe> readSoundRecipe(const json& document, const std::string& name, const std::string& file) {
    std::vector<LoadError> errors;
    SoundRecipe recipe;
    recipe.name = name;
    RecipeReader reader(file, errors);
    reader.read(document, recipe);
    // The length is checked only for a recipe read without errors, as half-read values would give
    // misleading complaints. A single layer with start, length and release all 0 ends up here. The
    // negated test also catches a NaN.
    if (errors.empty() && !(recipe.duration() > 0.0f))
        errors.push_back({file, "", "a sound that lasts some time (a length, layers or music)", "none"});
    // The single ranges don't bound the total: a layer starting at 600 and held for 600 seconds
    // would last at least 1200, and 4096 beats at tempo 20 take 12288.
    if (errors.empty() && recipe.duration() > SoundRecipe::kMaxSeconds)
        errors.push_back({file, "", "a sound of at most " + describeNumber(SoundRecipe::kMaxSeconds) + " seconds",
                          describeNumber(recipe.duration()) + " seconds"});
    if (!errors.empty()) return errors;
    return recipe;
}

Result<SoundRecipe> loadSoundRecipe(const std::filesystem::path& path, const std::string& name,
                                    const std::string& file) {
    // The path is what gets opened, while `file` is the name that errors carry. A file that can't
    // be read or parsed returns those errors unchanged.
    auto document = readJsonFile(path, file);
    if (!document) return document.errors();
    return readSoundRecipe(*document, name, file);
}

} // namespace df
