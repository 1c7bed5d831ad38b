// Sound recipes: the small JSON files under assets/sound/ from which the game's effects and music are
// synthesised at start (oscillators, envelopes, sweeps, filters, layers, note sequences, formant voices).
#pragma once

#include "platform/engine/load_error.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace df {

enum class Wave : std::uint8_t { Sine, Square, Saw, Triangle, Noise, Voice };

// Attack and release are straight ramps; decay falls exponentially (to within 1% in `decay` seconds).
struct Envelope {
    float attack = 0.002f; // seconds
    float decay = 0.0f;    // seconds; 0 goes straight to the sustain level
    float sustain = 1.0f;  // level 0..1 held until the note ends
    float release = 0.02f; // seconds after the note ends
};

struct Filter {
    enum class Type : std::uint8_t { None, LowPass, HighPass, BandPass };
    Type type = Type::None;
    float cutoff = 1000.0f;   // Hz at the start of the sound
    float cutoffEnd = 0.0f;   // Hz at its end, swept exponentially; 0 keeps `cutoff`
    float resonance = 0.707f; // Q
    float lfoRate = 0.0f;     // Hz of a slow wobble of the cutoff
    float lfoDepth = 0.0f;    // octaves up and down
};

// A vowel of the formant voice held for some seconds; the formants glide from one to the next.
struct VowelSegment {
    char vowel = 'a'; // a, e, i, o, u, or 'h' for the neutral "uh"
    float seconds = 0.1f;
};

// How one sound source is made; layers and note tracks both use it.
struct Voice {
    Wave wave = Wave::Sine;
    float volume = 1.0f;
    float duty = 0.5f;         // square waves: the high part of each cycle
    float glide = 1.0f;        // frequency at the end of a note over that at its start (0.5: an octave down)
    float vibratoRate = 0.0f;  // Hz
    float vibratoDepth = 0.0f; // semitones
    float tremoloRate = 0.0f;  // Hz of amplitude chopping (a rotor, say)
    float tremoloDepth = 0.0f; // 0..1
    float drive = 0.0f;        // soft saturation; 0 is clean
    Envelope envelope;
    Filter filter;
    std::vector<VowelSegment> vowels; // Voice wave only
};

// A voice sounding once at a fixed place in the clip.
struct Layer {
    Voice voice;
    float start = 0.0f;        // seconds into the clip
    float length = -1.0f;      // seconds the note is held (release follows); below 0: to the clip's end
    float frequency = 440.0f;  // Hz at the start; noise ignores it
    float frequencyEnd = 0.0f; // Hz at the end; 0 uses the voice's glide
};

struct Note {
    float beat = 0.0f;              // from the start of the pattern
    float beats = 1.0f;             // held for
    std::vector<float> frequencies; // Hz; empty: the track's own frequency (drums)
};

// A pattern of notes played by one voice, repeated to fill the music.
struct Track {
    Voice voice;
    float frequency = 110.0f; // Hz of the "x" notes
    float legato = 0.9f;      // the part of each note's beats it is held
    float patternBeats = 0.0f;
    std::vector<Note> notes;
};

struct Music {
    float tempo = 120.0f; // beats per minute
    float beats = 0.0f;   // length of the music; 0: the longest pattern
    std::vector<Track> tracks;
};

struct Echo {
    float delay = 0.0f;    // seconds; 0: none
    float feedback = 0.3f; // 0..0.9
    float mix = 0.3f;      // wet level 0..1
};

struct SoundRecipe {
    // A clip is synthesised whole into memory at start: ten minutes at most.
    static constexpr float kMaxSeconds = 600.0f;
    // The shortest note or rest of a pattern (beats): a track repeats its pattern to the end of the music.
    static constexpr float kMinNoteBeats = 1.0f / 64.0f;

    std::string name;
    int sampleRate = 22050;
    float length = 0.0f;    // seconds; 0: from the music, or the end of the last layer's release
    bool loop = false;      // the end runs seamlessly into the start
    float peak = 0.8f;      // the loudest sample after normalising, 0..1
    std::uint64_t seed = 1; // noise
    Echo echo;
    std::vector<Layer> layers;
    Music music;

    // Seconds the clip lasts; a recipe that reads lasts more than 0 and at most kMaxSeconds.
    float duration() const;
};

// Frequency in Hz of a note name such as "A4", "C#3" or "Eb2"; 0 when it is not one.
float noteFrequency(std::string_view name);

Result<SoundRecipe> readSoundRecipe(const nlohmann::json& document, const std::string& name, const std::string& file);
Result<SoundRecipe> loadSoundRecipe(const std::filesystem::path& path, const std::string& name,
                                    const std::string& file);

} // namespace df
