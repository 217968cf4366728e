// Writes the game's sound effects and music loops as 16-bit mono WAV files. Everything is made
// here from sines, filtered noise and envelopes, so the sounds are ours and can be remade at will:
//   build/<preset>/tools/synth/mw_synth assets/audio
// The output is the same on every run (fixed noise seed).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Samples per second for every buffer and for the WAV headers. The highest frequency a buffer can
// hold is half of this, 11025 Hz.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<double>;

// Truncates: 0.029 s is 639.45 samples and gives 639. `seconds` must not be negative, as the
// result is unsigned.
std::size_t Samples(double seconds) {
    return static_cast<std::size_t>(seconds * kRate);
}

// Equal temperament: 12 semitones double the frequency, so C5 (3) gives about 523.25 Hz and `C5 +
// 12` twice that.
double NoteHz(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}
// Note names used below, as semitones from A4.
constexpr int C4 = -9, D4 = -7, E4 = -5, F4 = -4, G4 = -2, A4 = 0, B4 = 2, C5 = 3, D5 = 5, E5 = 7, F5 = 8,
              G5 = 10, A5 = 12, B5 = 14, C6 = 15, E6 = 19, G6 = 22, C7 = 27, Bb3 = -11, F3 = -16, C3 = -21,
              A3 = -12, G3 = -14, D3 = -19, Bb4 = 1;

// Adds `source` into `into` at `offset` seconds; wraps around when `wrap` (seamless loops).
void MixAt(Buffer& into, const Buffer& source, double offset, double gain = 1.0, bool wrap = false) {
    // `into` never grows: without `wrap`, whatever runs past its end is dropped, so a caller makes
    // it long enough for its last note. With `wrap` it must not be empty, because the index is
    // taken modulo its size.
    const std::size_t start = Samples(offset);
    for (std::size_t i = 0; i < source.size(); ++i) {
        std::size_t j = start + i;
        if (j >= into.size()) {
            if (!wrap) break;
            j %= into.size();
        }
        into[j] += source[i] * gain;
    }
}

// A struck, bell- or marimba-like tone: partials with their own decays and a short attack.
Buffer Bell(double hz, double seconds, double decay,
            std::initializer_list<std::pair<double, double>> partials, double attack = 0.004) {
    Buffer out(Samples(seconds));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A straight rise over `attack` seconds times a decay that falls to 37% every `decay`
        // seconds. Nothing fades the end: a 0.5 s tone with decay 0.16 is cut at about 4% of its
        // level, which Edges smooths for one-shots.
        const double env = std::min(1.0, t / attack) * std::exp(-t / decay);
        double v = 0;
        // Place in the list, not frequency, sets the extra decay: the first partial gets none, the
        // third loses a further 62% by 0.16 s. Keep the fundamental first.
        int k = 0;
        for (auto [ratio, amp] : partials) {
            // Higher partials die sooner, as on a struck bar.
            v += amp * std::exp(-t * k * 3.0) * std::sin(2 * kPi * hz * ratio * t);
            ++k;
        }
        out[i] = v * env;
    }
    return out;
}

Buffer Marimba(double hz, double seconds = 0.5, double decay = 0.16) {
    return Bell(hz, seconds, decay, {{1.0, 1.0}, {3.9, 0.25}, {9.2, 0.06}});
}
Buffer Chime(double hz, double seconds = 0.6, double decay = 0.25) {
    return Bell(hz, seconds, decay, {{1.0, 1.0}, {2.0, 0.35}, {3.0, 0.12}, {5.4, 0.05}});
}

// A soft pad: detuned sines with a slow attack and release.
Buffer Pad(double hz, double seconds, double attack, double release) {
    Buffer out(Samples(seconds));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The smallest of full level, the rise and the time left over `release`, so the pad
        // reaches zero just as the buffer ends. With 0.7 s, attack 0.05 and release 0.5 it holds
        // full level from 0.05 to 0.2 s.
        const double env = std::min({1.0, t / attack, (seconds - t) / release});
        // The copy at 1.003 times the pitch drifts in and out of step with the first sine: at C4
        // (261.6 Hz) they beat about 0.8 times a second, a slow swell.
        const double v = std::sin(2 * kPi * hz * t) + 0.6 * std::sin(2 * kPi * hz * 1.003 * t) +
                         0.25 * std::sin(2 * kPi * hz * 2.0 * t) + 0.1 * std::sin(2 * kPi * hz * 3.0 * t);
        out[i] = v * std::max(0.0, env);
    }
    return out;
}

// A sine gliding from `fromHz` to `toHz` (exponentially) under an exponential decay.
Buffer Glide(double fromHz, double toHz, double seconds, double decay, double attack = 0.003) {
    Buffer out(Samples(seconds));
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Equal ratios in equal times: 1100 to 620 Hz passes about 826 Hz halfway, not 860. Both
        // ends must be above zero.
        const double hz = fromHz * std::pow(toHz / fromHz, t / seconds);
        // The phase is summed step by step because the pitch changes; sin(2 * pi * hz * t) with a
        // moving `hz` would not sound at `hz`.
        phase += 2 * kPi * hz / kRate;
        out[i] = std::sin(phase) * std::min(1.0, t / attack) * std::exp(-t / decay);
    }
    return out;
}

// One generator serves every noisy sound, so each result depends on how many samples were drawn
// before it. Lengthening the noise in ButtonPress, or moving an entry in main's table, changes the
// noise of the sounds made after it.
std::mt19937 noiseSource(20261224u);
double WhiteSample() {
    // The generator yields 0 to 4294967295, mapped here to -1 to 1. Its sequence is fixed by the
    // C++ standard, while the standard distributions may differ between libraries.
    return static_cast<double>(noiseSource()) / 4294967295.0 * 2.0 - 1.0;
}

// Noise through a one-pole low-pass at `cutoffHz`, under an envelope.
Buffer Noise(double seconds, double cutoffHz, const std::function<double(double)>& envelope) {
    Buffer out(Samples(seconds));
    // The share of the gap to the new sample that `y` closes each step: about 0.087 at 320 Hz,
    // 0.82 at 6000 Hz. A low cutoff therefore also makes the noise quieter, which matters when
    // choosing a mix gain.
    const double a = 1.0 - std::exp(-2 * kPi * cutoffHz / kRate);
    double y = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        y += a * (WhiteSample() - y);
        out[i] = y * envelope(static_cast<double>(i) / kRate);
    }
    return out;
}

// A small room: a few feedback delays, mixed in quietly, so the dry synth does not sound sterile.
void Room(Buffer& buffer, double wet, bool wrap = false) {
    // 639, 815, 904 and 1168 samples: unequal lengths keep the first echoes from landing together.
    const std::size_t delays[] = {Samples(0.029), Samples(0.037), Samples(0.041), Samples(0.053)};
    Buffer tail(buffer.size(), 0.0);
    for (std::size_t d : delays) {
        Buffer line(buffer.size(), 0.0);
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            const std::size_t back = i >= d ? i - d : (wrap ? i + buffer.size() - d : SIZE_MAX);
            const double fb = back == SIZE_MAX ? 0 : line[back];
            // Each pass round the delay keeps 55%, so echoes fall to 0.55, 0.30, 0.17 and so on. A
            // factor of 1 or more would never die away.
            line[i] = buffer[i] + 0.55 * fb;
            tail[i] += line[i];
        }
    }
    // The input changes only here, after all four lines have read it dry. The length stays the
    // same, so echoes past the end are lost; recipes leave some silence there for them.
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] += wet * tail[i] / 4.0;
}

// Peaks at `peak` of full scale (about -6 dBFS by default), so effects sum without clipping.
void Normalize(Buffer& buffer, double peak = 0.5) {
    double max = 0;
    for (double v : buffer) max = std::max(max, std::abs(v));
    // A silent buffer is left alone, which avoids dividing by zero.
    if (max > 0)
        for (double& v : buffer) v *= peak / max;
}

// Short fades at both ends so a one-shot never clicks.
void Edges(Buffer& buffer, double fadeIn = 0.002, double fadeOut = 0.02) {
    // Limited to the buffer's length, so a sound shorter than a fade stays in bounds. The first
    // and last samples become exactly zero.
    const std::size_t in = std::min(buffer.size(), Samples(fadeIn));
    const std::size_t out = std::min(buffer.size(), Samples(fadeOut));
    for (std::size_t i = 0; i < in; ++i) buffer[i] *= static_cast<double>(i) / in;
    for (std::size_t i = 0; i < out; ++i) buffer[buffer.size() - 1 - i] *= static_cast<double>(i) / out;
}

// Lowest byte first whatever the host's byte order: 22050 (0x5622) goes out as 22 56 00 00.
void WriteLe(std::ofstream& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool WriteWav(const std::filesystem::path& path, const Buffer& buffer) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(buffer.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts everything after its own field: 36 header bytes plus the data. Two
    // seconds are 88200 data bytes, so 88236.
    WriteLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    WriteLe(out, 16, 4);
    WriteLe(out, 1, 2);  // PCM
    WriteLe(out, 1, 2);  // mono
    WriteLe(out, kRate, 4);
    // Bytes per second, bytes per sample frame and bits per sample must agree with each other and
    // with the two-byte samples below; change them together.
    WriteLe(out, kRate * 2, 4);
    WriteLe(out, 2, 2);
    WriteLe(out, 16, 2);
    out.write("data", 4);
    WriteLe(out, dataBytes, 4);
    for (double v : buffer) {
        // Clamped before scaling, so a value beyond full scale flattens instead of wrapping to the
        // opposite sign. -1.0 becomes -32767.
        const auto s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        WriteLe(out, static_cast<std::uint16_t>(s), 2);
    }
    return static_cast<bool>(out);
}

Buffer Silence(double seconds) {
    return Buffer(Samples(seconds), 0.0);
}

// ---- the game's sounds ----

Buffer ButtonPress() {
    Buffer b = Glide(1100, 620, 0.07, 0.018);
    MixAt(b, Noise(0.01, 4000, [](double t) { return 1.0 - t / 0.01; }), 0, 0.15);
    Edges(b, 0.001, 0.01);
    Normalize(b, 0.4);
    return b;
}

Buffer Launch() {
    Buffer b = Glide(180, 520, 0.16, 0.07, 0.006);
    // Half a sine arch: the hiss swells from nothing, peaks at 0.07 s and is gone at 0.14 s.
    MixAt(b, Noise(0.14, 1400, [](double t) { return std::sin(kPi * t / 0.14); }), 0, 0.35);
    Edges(b);
    Normalize(b, 0.45);
    return b;
}

// A seamless two-second loop of soft rumble; its volume follows the marbles' speed.
Buffer Roll() {
    const double seconds = 2.0;
    // The 7 Hz wobble makes 14 whole turns in two seconds, so it is at the same point at the
    // loop's end as at its start.
    Buffer b = Noise(seconds + 0.2, 320, [](double t) { return 1.0 + 0.25 * std::sin(2 * kPi * 7 * t); });
    // Cross-fade the extra tail into the head so the loop has no seam.
    const std::size_t n = Samples(seconds), fade = Samples(0.2);
    // At i = 0 the head is wholly b[n], the sample that followed the last one kept, so the jump
    // back continues the noise; 4410 samples later it is wholly the original head. The tail must
    // be read before the resize drops it.
    for (std::size_t i = 0; i < fade; ++i) {
        const double w = static_cast<double>(i) / fade;
        b[i] = b[i] * w + b[n + i] * (1 - w);
    }
    b.resize(n);
    Normalize(b, 0.35);
    return b;
}

Buffer Collision() {
    Buffer b = Bell(2350, 0.09, 0.02, {{1.0, 1.0}, {1.58, 0.5}, {2.9, 0.2}}, 0.0008);
    Edges(b, 0.0005, 0.01);
    Normalize(b, 0.35);
    return b;
}

Buffer Catch() {
    Buffer b = Marimba(NoteHz(G5), 0.45, 0.14);
    // A second, quieter note a fifth higher, 50 ms later; it ends at 0.40 s, inside the 0.45 s of
    // the first.
    MixAt(b, Marimba(NoteHz(D5 + 12), 0.35, 0.08), 0.05, 0.35);
    Room(b, 0.3);
    Edges(b);
    Normalize(b);
    return b;
}

Buffer Wrong() {
    Buffer b(Samples(0.34));
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double hz = 210 * std::pow(150.0 / 210.0, t / 0.34);
        const double env = std::min(1.0, t / 0.01) * std::exp(-t / 0.12);
        // Only the odd harmonics 1, 3 and 5, as in a square wave, for a hollow, buzzing tone
        // unlike the bell sounds.
        b[i] = env * (std::sin(2 * kPi * hz * t) + 0.3 * std::sin(2 * kPi * hz * 3 * t) +
                      0.12 * std::sin(2 * kPi * hz * 5 * t));
    }
    Edges(b);
    Normalize(b, 0.42);
    return b;
}

Buffer Combo() {
    Buffer b = Silence(0.6);
    const int notes[] = {C6, E6, G6};
    // The last chime starts at 0.12 s and ends at 0.52 s, leaving 80 ms of the buffer for Room's
    // echoes.
    for (int i = 0; i < 3; ++i) MixAt(b, Chime(NoteHz(notes[i]), 0.4, 0.12), 0.06 * i, 0.8);
    Room(b, 0.35);
    Edges(b);
    Normalize(b);
    return b;
}

Buffer Coin() {
    Buffer b = Silence(0.4);
    MixAt(b, Bell(NoteHz(B5 + 12), 0.3, 0.09, {{1.0, 1.0}, {2.76, 0.2}}), 0);
    MixAt(b, Bell(NoteHz(E6 + 12), 0.3, 0.12, {{1.0, 1.0}, {2.76, 0.2}}), 0.06);
    Edges(b);
    Normalize(b, 0.4);
    return b;
}

Buffer Star() {
    Buffer b = Silence(0.8);
    const int notes[] = {C6, E6, G6, C7};
    for (int i = 0; i < 4; ++i) MixAt(b, Chime(NoteHz(notes[i]), 0.5, 0.18), 0.045 * i, 0.7);
    MixAt(b, Noise(0.5, 6000, [](double t) { return 0.15 * std::exp(-t / 0.15); }), 0.02);
    Room(b, 0.4);
    Edges(b);
    Normalize(b);
    return b;
}

Buffer Win() {
    Buffer b = Silence(1.6);
    const int run[] = {C5, E5, G5};
    for (int i = 0; i < 3; ++i) MixAt(b, Marimba(NoteHz(run[i]), 0.5, 0.18), 0.12 * i, 0.8);
    // The chord enters at 0.36 s, one step of 0.12 s after the run's third note, and its chimes
    // end at 1.56 s of 1.6.
    for (int n : {C5, E5, G5, C6}) MixAt(b, Chime(NoteHz(n), 1.2, 0.45), 0.36, 0.45);
    MixAt(b, Pad(NoteHz(C4), 1.1, 0.05, 0.6), 0.36, 0.25);
    Room(b, 0.4);
    Edges(b, 0.002, 0.2);
    Normalize(b);
    return b;
}

Buffer Loss() {
    Buffer b = Silence(1.2);
    const int run[] = {G4, E4, C4};
    for (int i = 0; i < 3; ++i) MixAt(b, Marimba(NoteHz(run[i]), 0.6, 0.22), 0.18 * i, 0.8);
    MixAt(b, Pad(NoteHz(C3 + 12), 0.7, 0.05, 0.5), 0.36, 0.3);
    Room(b, 0.3);
    Edges(b, 0.002, 0.2);
    Normalize(b, 0.45);
    return b;
}

Buffer WheelTick() {
    Buffer b = Bell(3100, 0.03, 0.006, {{1.0, 1.0}, {1.7, 0.4}}, 0.0005);
    Edges(b, 0.0005, 0.005);
    Normalize(b, 0.3);
    return b;
}

Buffer Purchase() {
    Buffer b = Silence(1.0);
    // Coin returns a finished sound peaking at 0.4, so these gains are relative to that; the
    // second overlaps the first.
    MixAt(b, Coin(), 0);
    MixAt(b, Coin(), 0.1, 0.8);
    for (int n : {E5, G5, C6}) MixAt(b, Chime(NoteHz(n), 0.8, 0.3), 0.18, 0.45);
    Room(b, 0.35);
    Edges(b, 0.002, 0.15);
    Normalize(b);
    return b;
}

// Eight bars of soft chords with a slow bell melody; rendered around a ring so the loop is seamless.
Buffer MenuMusic() {
    const double beat = 60.0 / 84.0, bar = 4 * beat;
    Buffer b = Silence(8 * bar);
    const int chords[4][3] = {{C4, E4, B4}, {A3, C4, G4}, {F3 + 12, A4, E5}, {G3 + 12, B4, D5}};
    for (int i = 0; i < 8; ++i) {
        const auto& c = chords[i % 4];
        // Each pad lasts 1.1 bars, so chords overlap. The eighth runs about 0.29 s past the end,
        // and wrapping adds that to the first bar.
        for (int n : c) MixAt(b, Pad(NoteHz(n), bar * 1.1, 0.6, 0.8), i * bar, 0.18, true);
        MixAt(b, Pad(NoteHz(c[0] - 12), bar, 0.3, 0.6), i * bar, 0.12, true);
    }
    const int melody[] = {E5, G5, B5, A5, G5, E5, D5, E5, C5, E5, A5, G5, F5, E5, D5, B4};
    // Sixteen notes two beats apart fill the 32 beats exactly; a longer melody would wrap onto the
    // opening.
    for (int i = 0; i < 16; ++i) MixAt(b, Chime(NoteHz(melody[i]), 1.4, 0.5), i * 2 * beat, 0.22, true);
    Room(b, 0.45, true);
    // No Edges in the music loops: a fade at each end would be heard as a dip at every repeat.
    Normalize(b, 0.5);
    return b;
}

// A lighter loop for play: plucked arpeggios over a soft bass, eight bars.
Buffer PlayMusic() {
    const double beat = 60.0 / 108.0, bar = 4 * beat;
    Buffer b = Silence(8 * bar);
    const int chords[4][4] = {{F4, A4, C5, E5}, {C4, E4, G4, C5}, {D4, F4, A4, D5}, {Bb3, D4, F4, Bb4}};
    for (int i = 0; i < 8; ++i) {
        const auto& c = chords[i % 4];
        MixAt(b, Marimba(NoteHz(c[0] - 12), 1.2, 0.4), i * bar, 0.35, true);
        // The bass returns halfway through the third beat, off the pulse.
        MixAt(b, Marimba(NoteHz(c[0] - 12), 0.8, 0.3), i * bar + 2.5 * beat, 0.2, true);
        const int pattern[8] = {0, 1, 2, 3, 2, 1, 2, 3};
        // Eight half-beat steps fill the bar (about 0.28 s each), an octave above the chord, with
        // the even steps louder to mark the beat.
        for (int s = 0; s < 8; ++s)
            MixAt(b, Marimba(NoteHz(c[pattern[s]] + 12), 0.5, 0.12), i * bar + s * beat / 2,
                  s % 2 ? 0.14 : 0.2, true);
        for (int n : c) MixAt(b, Pad(NoteHz(n), bar, 0.4, 0.5), i * bar, 0.05, true);
    }
    Room(b, 0.35, true);
    Normalize(b, 0.5);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: mw_synth OUTPUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    // An error here does not stop the run; a folder that could not be made shows up as failed
    // writes below.
    std::filesystem::create_directories(folder, ec);
    // Names become file names, and the order also decides which noise each sound draws.
    const std::pair<const char*, Buffer (*)()> sounds[] = {
        {"button", ButtonPress},  {"launch", Launch},
        {"roll", Roll},           {"collision", Collision},
        {"catch", Catch},         {"wrong", Wrong},
        {"combo", Combo},         {"coin", Coin},
        {"star", Star},           {"win", Win},
        {"loss", Loss},           {"wheel_tick", WheelTick},
        {"purchase", Purchase},   {"music_menu", MenuMusic},
        {"music_play", PlayMusic}};
    // One failed file does not stop the rest; any failure makes the exit code 1, while wrong usage
    // gives 2.
    int failures = 0;
    for (auto [name, make] : sounds) {
        const Buffer b = make();
        const auto path = folder / (std::string(name) + ".wav");
        if (!WriteWav(path, b)) {
            std::cerr << "cannot write " << path << "\n";
            ++failures;
        } else {
            std::cout << path.string() << " " << b.size() / static_cast<double>(kRate) << " s\n";
        }
    }
    return failures ? 1 : 0;
}
