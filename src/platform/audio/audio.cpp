/*
 * Sound requests go two ways here: into a ring of records and, when a device is open, on to the
 * mixer. Record writes the ring, and Newest reads it back for Played and TakePlayed. The switches,
 * the pause flag and the track name are held here rather than in the device, so OpenDevice can
 * apply what was asked before it.
 */
#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/mixer_device.h"
#include "platform/core/asset_database.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace mw {

Audio::Audio(Engine& engine) : _engine(engine), _played(kRecordCapacity) {}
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
    PlayedSound& s = _played[_next];
    s.name.assign(name);
    s.volume = volume;
    s.kind.assign(kind);
    s.time = clocks.unscaledNow;
    s.frame = static_cast<long>(clocks.frameCount);
    _next = (_next + 1) % kRecordCapacity;
    _count = std::min(_count + 1, kRecordCapacity);
    // Capped at the records still held: after 1500 unread sounds both counts are 1024, and
    // TakePlayed returns the newest 1024.
    _unread = std::min(_unread + 1, _count);
}

void Audio::Play(std::string_view name, float volume) {
    // std::clamp would let NaN through, so any non-finite volume becomes 0 first; infinity is
    // silent too, not full volume.
    volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (!_effectsEnabled) volume = 0;
    Record(name, volume, "effect");
    if (_device && volume > 0) _device->PlayEffect(name, volume);
}

void Audio::SetLoopVolume(std::string_view name, float volume) {
    volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (!_effectsEnabled) volume = 0;
    if (name != _loopName) {
        _loopName.assign(name);
        // -1 is more than 0.05 away from any volume in 0..1, so the first request under a new name
        // is recorded, even at 0.
        _recordedLoopVolume = -1;
    }
    _loopVolume = volume;
    // Compared with the last recorded volume, not the last requested, so slow drift adds up: after
    // a record at 0.50, 0.53 is skipped and 0.56 is recorded. Going to or from silence is recorded
    // however small the step.
    if (std::abs(volume - _recordedLoopVolume) > 0.05f || (volume == 0) != (_recordedLoopVolume == 0)) {
        _recordedLoopVolume = volume;
        Record(name, volume, "loop");
    }
    if (_device) _device->SetLoop(name, volume);
}

void Audio::PlayMusic(std::string_view name) {
    if (name == _music) return;
    // Remembered even while music is off, so SetMusicEnabled can start the track later.
    _music.assign(name);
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

std::vector<PlayedSound> Audio::Newest(std::size_t n) const {
    std::vector<PlayedSound> out;
    out.reserve(n);
    // With _next at 2 and n at 3 this reads slots 1023, 0 and 1. Adding the capacity first keeps
    // the unsigned sum from wrapping below zero, which needs n to be at most kRecordCapacity; both
    // callers pass capped counts.
    for (std::size_t i = n; i > 0; --i)
        out.push_back(_played[(_next + kRecordCapacity - i) % kRecordCapacity]);
    return out;
}

std::vector<PlayedSound> Audio::TakePlayed() {
    std::vector<PlayedSound> out = Newest(_unread);
    _unread = 0;
    return out;
}

std::vector<PlayedSound> Audio::Played() const {
    return Newest(_count);
}

void Audio::Quit() {
    _device.reset();
}

}  // namespace mw
