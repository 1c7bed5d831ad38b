// Oscillators, envelopes, state-variable filters, formant voices, note patterns and loop folding.
#include "platform/audio/sound_synth.h"

#include "platform/engine/random.h"

#include <algorithm>
#include <cmath>

namespace df {

namespace {

constexpr float kPi = 3.14159265358979f;
// Slow parameters (vibrato, sweeps of filters, formants) are refreshed every this many samples.
constexpr int kControlEvery = 16;

// sin(2 pi phase) for phase in [0, 1), to about 0.1%: plenty for sound and far cheaper than std::sin.
float fastSin(float phase) {
    const float x = 1.0f - 2.0f * phase; // sin(2 pi p) = sin(pi x)
    float y = 4.0f * x * (1.0f - std::fabs(x));
    y = 0.225f * (y * std::fabs(y) - y) + y;
    return y;
}

// Removes the step of a saw or square at phase 0 (t: phase, dt: phase advance per sample).
float polyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

float softClip(float x) {
    x = std::clamp(x, -3.0f, 3.0f);
    return x * (27.0f + x * x) / (27.0f + 9.0f * x * x);
}

// Topology-preserving state-variable filter: stays stable while its cutoff moves.
struct Svf {
    float ic1 = 0.0f, ic2 = 0.0f;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, k = 1.0f;

    void set(float cutoff, float q, float sampleRate) {
        const float fc = std::clamp(cutoff, 10.0f, 0.45f * sampleRate);
        const float g = std::tan(kPi * fc / sampleRate);
        k = 1.0f / q;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // Low, band (a gain of one at the centre) or high pass.
    float process(float v0, Filter::Type type) {
        const float v3 = v0 - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        switch (type) {
        case Filter::Type::LowPass: return v2;
        case Filter::Type::BandPass: return k * v1;
        case Filter::Type::HighPass: return v0 - k * v1 - v2;
        case Filter::Type::None: break;
        }
        return v0;
    }
};

struct Formants {
    float f[3];
};

// A man's vowels: the first three formants in Hz.
Formants vowelFormants(char vowel) {
    switch (vowel) {
    case 'a': return {{730.0f, 1090.0f, 2440.0f}};
    case 'e': return {{530.0f, 1840.0f, 2480.0f}};
    case 'i': return {{270.0f, 2290.0f, 3010.0f}};
    case 'o': return {{570.0f, 840.0f, 2410.0f}};
    case 'u': return {{300.0f, 870.0f, 2240.0f}};
    default: return {{640.0f, 1190.0f, 2390.0f}};
    }
}

// Formants at `t` seconds into the vowel list: held at each vowel's middle, gliding straight between.
Formants formantsAt(const std::vector<VowelSegment>& vowels, float t) {
    float start = 0.0f;
    float previousMiddle = 0.0f;
    Formants previous = vowelFormants(vowels.front().vowel);
    for (const VowelSegment& v : vowels) {
        const float middle = start + 0.5f * v.seconds;
        const Formants current = vowelFormants(v.vowel);
        if (t < middle) {
            if (&v == &vowels.front()) return current;
            const float w = (t - previousMiddle) / (middle - previousMiddle);
            Formants out;
            for (int i = 0; i < 3; ++i) out.f[i] = previous.f[i] + (current.f[i] - previous.f[i]) * w;
            return out;
        }
        previous = current;
        previousMiddle = middle;
        start += v.seconds;
    }
    return previous;
}

class Renderer {
public:
    Renderer(int sampleRate, std::uint64_t seed) : m_rate(static_cast<float>(sampleRate)), m_random(seed) {}

    // One note of a voice: held `gate` seconds from `start`, then released; f0 to f1 Hz over its length.
    void note(const Voice& v, float f0, float f1, double start, float gate, std::vector<float>& out) {
        const Envelope& e = v.envelope;
        const long first = std::lround(start * m_rate);
        const long gateN = std::max(1L, std::lround(gate * m_rate));
        const long releaseN = std::lround(e.release * m_rate);
        const long total = gateN + releaseN;
        const long end = std::min(first + total, static_cast<long>(out.size()));
        if (first >= end || first < 0) return;

        const float attackN = std::max(1.0f, e.attack * m_rate);
        const float decayCoef = e.decay > 0.0f ? std::exp(std::log(0.01f) / (e.decay * m_rate)) : 0.0f;
        const float freqRatio =
            f1 > 0.0f && f0 > 0.0f && f1 != f0 ? std::pow(f1 / f0, 1.0f / static_cast<float>(total)) : 1.0f;
        const Filter& fl = v.filter;
        const float cutoffRatio =
            fl.cutoffEnd > 0.0f ? std::pow(fl.cutoffEnd / fl.cutoff, kControlEvery / static_cast<float>(total)) : 1.0f;

        Svf filter;
        Svf formant[3];
        float phase = 0.0f;
        float freq = f0;
        float cutoff = fl.cutoff;
        float step = freq / m_rate; // phase per sample, vibrato included
        float decayLeft = 1.0f;     // part of the way from peak to sustain still to fall
        float level = 0.0f;
        float levelAtGate = 0.0f;
        const bool isVoice = v.wave == Wave::Voice;
        for (long n = 0; first + n < end; ++n) {
            const float t = static_cast<float>(n) / m_rate;
            if (n % kControlEvery == 0) {
                float vib = 1.0f;
                if (v.vibratoDepth > 0.0f) {
                    const float s = fastSin(fracOf(v.vibratoRate * t));
                    vib = std::exp2(v.vibratoDepth * s / 12.0f);
                }
                step = std::min(freq * vib / m_rate, 0.49f);
                if (fl.type != Filter::Type::None) {
                    float c = cutoff;
                    if (fl.lfoDepth > 0.0f) c *= std::exp2(fl.lfoDepth * fastSin(fracOf(fl.lfoRate * t)));
                    filter.set(c, fl.resonance, m_rate);
                    cutoff *= cutoffRatio;
                }
                if (isVoice) {
                    const Formants f = formantsAt(v.vowels, t);
                    static constexpr float kQ[3] = {9.0f, 12.0f, 18.0f};
                    for (int i = 0; i < 3; ++i) formant[i].set(f.f[i], kQ[i], m_rate);
                }
            }
            float x = 0.0f;
            switch (v.wave) {
            case Wave::Sine: x = fastSin(phase); break;
            case Wave::Square: {
                x = phase < v.duty ? 1.0f : -1.0f;
                x += polyBlep(phase, step);
                x -= polyBlep(fracOf(phase + 1.0f - v.duty), step);
                break;
            }
            case Wave::Saw: x = 2.0f * phase - 1.0f - polyBlep(phase, step); break;
            case Wave::Triangle: x = 1.0f - 4.0f * std::fabs(phase - 0.5f); break;
            case Wave::Noise: x = 2.0f * m_random.value() - 1.0f; break;
            case Wave::Voice: {
                // A buzzing glottal source with a breath of noise, shaped by three formants.
                const float source =
                    2.0f * phase - 1.0f - polyBlep(phase, step) + 0.08f * (2.0f * m_random.value() - 1.0f);
                x = formant[0].process(source, Filter::Type::BandPass) +
                    0.6f * formant[1].process(source, Filter::Type::BandPass) +
                    0.3f * formant[2].process(source, Filter::Type::BandPass);
                break;
            }
            }
            phase += step;
            if (phase >= 1.0f) phase -= 1.0f;
            freq *= freqRatio;

            if (n < gateN) {
                if (static_cast<float>(n) < attackN) {
                    level = static_cast<float>(n) / attackN;
                } else {
                    level = e.sustain + (1.0f - e.sustain) * decayLeft;
                    decayLeft *= decayCoef;
                }
                levelAtGate = level;
            } else {
                level =
                    levelAtGate * (1.0f - static_cast<float>(n - gateN) / static_cast<float>(std::max(1L, releaseN)));
            }
            x *= level;
            if (fl.type != Filter::Type::None) x = filter.process(x, fl.type);
            if (v.tremoloDepth > 0.0f) {
                const float c = 0.5f + 0.5f * fastSin(fracOf(v.tremoloRate * t));
                x *= 1.0f - v.tremoloDepth + v.tremoloDepth * c * c * c;
            }
            if (v.drive > 0.0f) x = softClip(x * (1.0f + v.drive)) / softClip(1.0f + v.drive);
            out[static_cast<std::size_t>(first + n)] += x * v.volume;
        }
    }

private:
    static float fracOf(float x) { return x - std::floor(x); }

    float m_rate;
    Random m_random;
};

void applyEcho(const Echo& echo, int sampleRate, std::vector<float>& buffer) {
    if (echo.delay <= 0.0f) return;
    const auto d = static_cast<std::size_t>(std::lround(echo.delay * static_cast<float>(sampleRate)));
    if (d == 0 || d >= buffer.size()) return;
    std::vector<float> wet(buffer.size(), 0.0f);
    for (std::size_t i = d; i < buffer.size(); ++i) wet[i] = buffer[i - d] + echo.feedback * wet[i - d];
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] += echo.mix * wet[i];
}

} // namespace

std::shared_ptr<const AudioClip> synthesize(const SoundRecipe& recipe) {
    const int rate = recipe.sampleRate;
    const float seconds = recipe.duration();
    const auto frames = static_cast<std::size_t>(std::max(1L, std::lround(seconds * static_cast<float>(rate))));
    // A loop renders this much more and folds it back over its start.
    const std::size_t fold = recipe.loop ? std::min<std::size_t>(frames / 4, static_cast<std::size_t>(rate / 8)) : 0;
    Renderer renderer(rate, recipe.seed);

    std::vector<float> mix(frames + fold, 0.0f);
    for (const Layer& layer : recipe.layers) {
        const float gate = layer.length >= 0.0f ? layer.length
                           : recipe.loop ? static_cast<float>(frames + fold) / static_cast<float>(rate) - layer.start
                                         : seconds - layer.start - layer.voice.envelope.release;
        const float f1 = layer.frequencyEnd > 0.0f ? layer.frequencyEnd : layer.frequency * layer.voice.glide;
        renderer.note(layer.voice, layer.frequency, f1, layer.start, std::max(gate, 0.001f), mix);
    }
    applyEcho(recipe.echo, rate, mix);
    if (fold > 0) {
        for (std::size_t i = 0; i < fold; ++i) {
            const float w = static_cast<float>(i) / static_cast<float>(fold);
            mix[i] = mix[i] * w + mix[frames + i] * (1.0f - w);
        }
    }
    mix.resize(frames);

    if (!recipe.music.tracks.empty()) {
        const Music& music = recipe.music;
        const float secondsPerBeat = 60.0f / music.tempo;
        const float beats = static_cast<float>(frames) / static_cast<float>(rate) / secondsPerBeat;
        float longestTail = 0.0f;
        for (const Track& t : music.tracks) longestTail = std::max(longestTail, t.voice.envelope.release);
        // Tails that ring past the end come round to the start of a loop, as they would when it repeats.
        std::vector<float> notes(
            frames + static_cast<std::size_t>(std::ceil((longestTail + 0.05f) * static_cast<float>(rate))), 0.0f);
        for (const Track& track : music.tracks) {
            if (track.patternBeats <= 0.0f) continue;
            for (float from = 0.0f; from < beats - 1e-4f; from += track.patternBeats) {
                for (const Note& note : track.notes) {
                    const float at = from + note.beat;
                    if (at >= beats - 1e-4f) break;
                    const float held = std::min(note.beats, beats - at) * track.legato * secondsPerBeat;
                    const double start = static_cast<double>(at) * secondsPerBeat;
                    if (note.frequencies.empty()) {
                        renderer.note(track.voice, track.frequency, track.frequency * track.voice.glide, start, held,
                                      notes);
                    } else {
                        for (float f : note.frequencies)
                            renderer.note(track.voice, f, f * track.voice.glide, start, held, notes);
                    }
                }
            }
        }
        applyEcho(recipe.echo, rate, notes);
        for (std::size_t i = 0; i < notes.size(); ++i) {
            if (i < frames)
                mix[i] += notes[i];
            else if (recipe.loop)
                mix[i % frames] += notes[i];
        }
    }

    if (!recipe.loop) {
        // A cut-off tail would click: the last 5 ms fade out.
        const std::size_t fade = std::min<std::size_t>(frames, static_cast<std::size_t>(rate / 200));
        for (std::size_t i = 0; i < fade; ++i) mix[frames - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
    float peak = 0.0f;
    for (float s : mix) peak = std::max(peak, std::fabs(s));
    if (peak > 0.0f) {
        // In double: the gain that lifts a very quiet mix (volumes near the smallest float) to its peak is
        // beyond a float, and would turn every sample into an infinity or a NaN.
        const double gain = static_cast<double>(recipe.peak) / static_cast<double>(peak);
        for (float& s : mix) s = static_cast<float>(static_cast<double>(s) * gain);
    }
    return AudioClip::fromFloat(recipe.name, rate, 1, std::move(mix));
}

} // namespace df
