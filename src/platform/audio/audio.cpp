#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/mixer_device.h"
#include "platform/core/asset_database.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace mw {

Audio::Audio(Engine& engine) : _engine(engine) {}
Audio::~Audio() = default;

bool Audio::OpenDevice() {
    if (_device) return true;
    _device = MixerDevice::Open(_engine.Assets().Root() / "audio");
    if (!_device) return false;
    if (!_music.empty() && _musicEnabled) _device->PlayMusic(_music, 1.0f);
    if (_paused) _device->Pause(true);
    return true;
}

void Audio::Record(std::string_view name, float volume, const char* kind) {
    const Clocks& clocks = _engine.GetClocks();
    _played.push_back(PlayedSound{std::string(name), volume, kind, clocks.unscaledNow,
                                  static_cast<long>(clocks.frameCount)});
    if (_played.size() > kRecordCapacity) _played.pop_front();
    _unread = std::min(_unread + 1, _played.size());
}

void Audio::Play(std::string_view name, float volume) {
    volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (!_effectsEnabled) volume = 0;
    Record(name, volume, "effect");
    if (_device && volume > 0) _device->PlayEffect(name, volume);
}

void Audio::SetLoopVolume(std::string_view name, float volume) {
    volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (!_effectsEnabled) volume = 0;
    if (name != _loopName) {
        _loopName = std::string(name);
        _recordedLoopVolume = -1;
    }
    _loopVolume = volume;
    if (std::abs(volume - _recordedLoopVolume) > 0.05f || (volume == 0) != (_recordedLoopVolume == 0)) {
        _recordedLoopVolume = volume;
        Record(name, volume, "loop");
    }
    if (_device) _device->SetLoop(name, volume);
}

void Audio::PlayMusic(std::string_view name) {
    if (name == _music) return;
    _music = std::string(name);
    Record(name, _musicEnabled ? 1.0f : 0.0f, "music");
    if (_device && _musicEnabled) _device->PlayMusic(name, 1.0f);
}

void Audio::StopMusic() {
    _music.clear();
    if (_device) _device->StopMusic();
}

void Audio::SetEffectsEnabled(bool enabled) {
    _effectsEnabled = enabled;
    if (!enabled && _device) _device->StopEffects();
}

void Audio::SetMusicEnabled(bool enabled) {
    if (enabled == _musicEnabled) return;
    _musicEnabled = enabled;
    if (!_device) return;
    if (!enabled)
        _device->StopMusic();
    else if (!_music.empty())
        _device->PlayMusic(_music, 1.0f);
}

void Audio::SetPaused(bool paused) {
    _paused = paused;
    if (_device) _device->Pause(paused);
}

std::vector<PlayedSound> Audio::TakePlayed() {
    std::vector<PlayedSound> out(_played.end() - static_cast<std::ptrdiff_t>(_unread), _played.end());
    _unread = 0;
    return out;
}

void Audio::Quit() {
    _device.reset();
}

}  // namespace mw
