#include "platform/audio/mixer_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/log.h"

namespace mw {
namespace {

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

}  // namespace

void MixerDevice::ChunkDeleter::operator()(Mix_Chunk* chunk) const {
    Mix_FreeChunk(chunk);
}

std::unique_ptr<MixerDevice> MixerDevice::Open(const std::filesystem::path& soundFolder) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("Audio : no sound device (") + SDL_GetError() + "); playing silently");
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Info(std::string("Audio : no sound device (") + Mix_GetError() + "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(2);
    return std::unique_ptr<MixerDevice>(new MixerDevice(soundFolder));
}

MixerDevice::~MixerDevice() {
    Mix_HaltChannel(-1);
    _chunks.clear();
    Mix_CloseAudio();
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
    Mix_Chunk* chunk = plain ? Mix_LoadWAV((_folder / (key + ".wav")).string().c_str()) : nullptr;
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
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == chunk) {
            ++voices;
            if (oldest < 0) oldest = ch;
        }
    }
    if (voices >= kVoicesPerEffect && oldest >= 0) Mix_HaltChannel(oldest);
    const int ch = Mix_PlayChannel(-1, chunk, 0);
    if (ch >= 0) Mix_Volume(ch, ToMixVolume(volume * kEffectsGain));
}

void MixerDevice::SetLoop(std::string_view name, float volume) {
    if (volume <= 0) {
        if (Mix_Playing(kLoopChannel)) Mix_HaltChannel(kLoopChannel);
        return;
    }
    if (name != _loop || !Mix_Playing(kLoopChannel)) {
        Mix_Chunk* chunk = Chunk(name);
        if (!chunk) return;
        _loop = std::string(name);
        Mix_PlayChannel(kLoopChannel, chunk, -1);
    }
    Mix_Volume(kLoopChannel, ToMixVolume(volume * kLoopGain));
}

void MixerDevice::PlayMusic(std::string_view name, float volume) {
    Mix_Chunk* chunk = Chunk(name);
    if (!chunk) return;
    _musicName = std::string(name);
    Mix_FadeInChannel(kMusicChannel, chunk, -1, 400);
    SetMusicVolume(volume);
}

void MixerDevice::StopMusic() {
    _musicName.clear();
    Mix_FadeOutChannel(kMusicChannel, 300);
}

void MixerDevice::SetMusicVolume(float volume) {
    Mix_Volume(kMusicChannel, ToMixVolume(volume * kMusicGain));
}

void MixerDevice::StopEffects() {
    for (int ch = 1; ch < kChannels; ++ch) Mix_HaltChannel(ch);
}

void MixerDevice::Pause(bool paused) {
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

}  // namespace mw
