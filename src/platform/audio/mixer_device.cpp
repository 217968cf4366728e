#include "platform/audio/mixer_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/log.h"

namespace mw {
namespace {

// SDL2_mixer's functions the device calls. On the desktop the library (and the two dozen codec
// libraries it brings: FLAC, MIDI, MP3, Opus...) is loaded when the device opens, after the first
// frame, rather than by the program's start; the browser build links it.
struct MixerLibrary {
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_ReserveChannels) ReserveChannels = nullptr;
    decltype(&Mix_LoadWAV) LoadWAV = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_FadeInChannel) FadeInChannel = nullptr;
    decltype(&Mix_FadeOutChannel) FadeOutChannel = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_GetChunk) GetChunk = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_Pause) Pause = nullptr;
    decltype(&Mix_Resume) Resume = nullptr;
};

#ifdef __EMSCRIPTEN__
const MixerLibrary* Mixer() {
    static const MixerLibrary m{
        &Mix_OpenAudio, &Mix_CloseAudio,  &Mix_AllocateChannels, &Mix_ReserveChannels, &Mix_LoadWAV,
        &Mix_FreeChunk, &Mix_PlayChannel, &Mix_FadeInChannel,    &Mix_FadeOutChannel,  &Mix_HaltChannel,
        &Mix_Playing,   &Mix_GetChunk,    &Mix_Volume,           &Mix_Pause,           &Mix_Resume};
    return &m;
}
#else
template <typename F>
bool Find(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(
        dlsym(lib, name));  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast): dlsym's contract
    return out != nullptr;
}

// nullptr, with one information line, when the library is not installed or lacks a function.
const MixerLibrary* Mixer() {
    static const MixerLibrary* loaded = []() -> const MixerLibrary* {
        void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            Log::Info(std::string("Audio : no SDL2_mixer (") + dlerror() + "); playing silently");
            return nullptr;
        }
        static MixerLibrary m;
        const bool all =
            Find(lib, "Mix_OpenAudio", m.OpenAudio) && Find(lib, "Mix_CloseAudio", m.CloseAudio) &&
            Find(lib, "Mix_AllocateChannels", m.AllocateChannels) &&
            Find(lib, "Mix_ReserveChannels", m.ReserveChannels) && Find(lib, "Mix_LoadWAV", m.LoadWAV) &&
            Find(lib, "Mix_FreeChunk", m.FreeChunk) && Find(lib, "Mix_PlayChannel", m.PlayChannel) &&
            Find(lib, "Mix_FadeInChannel", m.FadeInChannel) &&
            Find(lib, "Mix_FadeOutChannel", m.FadeOutChannel) &&
            Find(lib, "Mix_HaltChannel", m.HaltChannel) && Find(lib, "Mix_Playing", m.Playing) &&
            Find(lib, "Mix_GetChunk", m.GetChunk) && Find(lib, "Mix_Volume", m.Volume) &&
            Find(lib, "Mix_Pause", m.Pause) && Find(lib, "Mix_Resume", m.Resume);
        if (!all) {
            Log::Info("Audio : SDL2_mixer lacks a function this game calls; playing silently");
            return nullptr;
        }
        return &m;
    }();
    return loaded;
}
#endif

// Channel 0 carries the music, 1 the rolling loop; effects take the rest.
constexpr int kMusicChannel = 0;
constexpr int kLoopChannel = 1;
constexpr int kChannels = 24;
// Voices one effect may hold at once before its oldest is cut.
constexpr int kVoicesPerEffect = 3;
// Head room: the synthesised files peak at about -6 dBFS, so effects sum without clipping.
constexpr float kEffectsGain = 0.8f;
constexpr float kLoopGain = 0.6f;
constexpr float kMusicGain = 0.35f;

int ToMixVolume(float volume) {
    return std::clamp(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

constexpr int kRate = 44100;
constexpr int kFrames = 1024;

// False when the system lists no output device and none opens: the mixer's library and the
// codec libraries it brings (3 MB resident) are then never loaded for a game that cannot be heard.
// A system that lists devices, or cannot say, is left to the mixer as before: this costs a second
// opening of the device only where the list is empty and a device opens all the same.
bool SomeOutputDevice() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    if (SDL_GetNumAudioDevices(0) != 0) return true;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kFrames;
    const SDL_AudioDeviceID probe = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (probe == 0) return false;
    SDL_CloseAudioDevice(probe);
    return true;
#endif
}

}  // namespace

void MixerDevice::ChunkDeleter::operator()(Mix_Chunk* chunk) const {
    Mixer()->FreeChunk(chunk);
}

std::unique_ptr<MixerDevice> MixerDevice::Open(const std::filesystem::path& soundFolder) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("Audio : no sound device (") + SDL_GetError() + "); playing silently");
        return nullptr;
    }
    if (!SomeOutputDevice()) {
        Log::Info(std::string("Audio : no sound device (") + SDL_GetError() + "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (!Mixer()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (Mixer()->OpenAudio(kRate, AUDIO_S16SYS, 2, kFrames) != 0) {
        Log::Info(std::string("Audio : no sound device (") + Mix_GetError() + "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mixer()->AllocateChannels(kChannels);
    Mixer()->ReserveChannels(2);
    return std::unique_ptr<MixerDevice>(new MixerDevice(soundFolder));
}

MixerDevice::~MixerDevice() {
    Mixer()->HaltChannel(-1);
    _chunks.clear();
    Mixer()->CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerDevice::Chunk(std::string_view name) {
    const std::string key(name);
    if (auto it = _chunks.find(key); it != _chunks.end()) return it->second.get();
    if (_missing.count(key)) return nullptr;
    // Names come from the game's own code and data; anything that is not a plain name is refused
    // rather than turned into a path.
    const bool plain = !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
    Mix_Chunk* chunk = plain ? Mixer()->LoadWAV((_folder / (key + ".wav")).string().c_str()) : nullptr;
    if (!chunk) {
        Log::Warning("Audio : no sound \"" + key + "\" (" + (plain ? Mix_GetError() : "not a sound name") +
                     ")");
        _missing[key] = true;
        return nullptr;
    }
    _chunks.emplace(key, std::unique_ptr<Mix_Chunk, ChunkDeleter>(chunk));
    return chunk;
}

void MixerDevice::PlayEffect(std::string_view name, float volume) {
    Mix_Chunk* chunk = Chunk(name);
    if (!chunk) return;
    int voices = 0;
    int oldest = -1;
    for (int ch = 2; ch < kChannels; ++ch) {
        if (Mixer()->Playing(ch) && Mixer()->GetChunk(ch) == chunk) {
            ++voices;
            if (oldest < 0) oldest = ch;
        }
    }
    if (voices >= kVoicesPerEffect && oldest >= 0) Mixer()->HaltChannel(oldest);
    const int ch = Mixer()->PlayChannel(-1, chunk, 0);
    if (ch >= 0) Mixer()->Volume(ch, ToMixVolume(volume * kEffectsGain));
}

void MixerDevice::SetLoop(std::string_view name, float volume) {
    if (volume <= 0) {
        if (Mixer()->Playing(kLoopChannel)) Mixer()->HaltChannel(kLoopChannel);
        return;
    }
    if (name != _loop || !Mixer()->Playing(kLoopChannel)) {
        Mix_Chunk* chunk = Chunk(name);
        if (!chunk) return;
        _loop = std::string(name);
        Mixer()->PlayChannel(kLoopChannel, chunk, -1);
    }
    Mixer()->Volume(kLoopChannel, ToMixVolume(volume * kLoopGain));
}

void MixerDevice::PlayMusic(std::string_view name, float volume) {
    Mix_Chunk* chunk = Chunk(name);
    if (!chunk) return;
    _musicName = std::string(name);
    Mixer()->FadeInChannel(kMusicChannel, chunk, -1, 400);
    SetMusicVolume(volume);
}

void MixerDevice::StopMusic() {
    _musicName.clear();
    Mixer()->FadeOutChannel(kMusicChannel, 300);
}

void MixerDevice::SetMusicVolume(float volume) {
    Mixer()->Volume(kMusicChannel, ToMixVolume(volume * kMusicGain));
}

void MixerDevice::StopEffects() {
    for (int ch = 1; ch < kChannels; ++ch) Mixer()->HaltChannel(ch);
}

void MixerDevice::Pause(bool paused) {
    if (paused)
        Mixer()->Pause(-1);
    else
        Mixer()->Resume(-1);
}

}  // namespace mw
