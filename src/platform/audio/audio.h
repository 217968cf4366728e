#pragma once
// Audio: the game's sound effects and music, as an engine module (engine.GetModule<Audio>()).
//
// Sounds are files under <assets>/audio: "<name>.wav" for effects and loops, "<name>.wav" for music
// too (music loops for ever until another track or StopMusic). Every request is recorded, with the
// volume it was played at, whether or not a device is open, so headless runs and tests can check what
// a player would have heard. Nothing is audible until OpenDevice() succeeds; headless runs never call
// it. A missing device or file logs one line and the game plays on silently. Main thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine_module.h"

namespace mw {

class Engine;
class MixerDevice;

struct PlayedSound {
    std::string name;
    float volume = 0;  // 0..1, after the effects or music switch (0 when switched off)
    std::string kind;  // "effect", "loop" or "music"
    double time = 0;   // unscaled clock, seconds
    long frame = 0;
};

class Audio final : public EngineModule {
  public:
    // The oldest records are dropped beyond this many, so a long automated run stays bounded.
    static constexpr std::size_t kRecordCapacity = 1024;

    explicit Audio(Engine& engine);
    ~Audio() override;

    // Opens the default output device; sounds under <assets>/audio are read on first use. Music
    // asked for and a pause made before it are applied. False, with one information line, when no
    // device can be opened. Call once, from the windowed loop (after its first frame).
    bool OpenDevice();
    bool DeviceOpen() const { return _device != nullptr; }

    // A one-shot effect at `volume` (0..1, clamped). Effects of one name overlap up to a few voices;
    // past that the oldest voice of the name is cut, so a burst of collisions cannot saturate the mix.
    void Play(std::string_view name, float volume = 1.0f);
    // A looping sound held at `volume` while the caller keeps asking for it (the marbles' roll);
    // volume 0 silences it. Only changes of more than a few percent are recorded.
    void SetLoopVolume(std::string_view name, float volume);
    // Starts looping music track `name`; the same track again changes nothing.
    void PlayMusic(std::string_view name);
    void StopMusic();
    const std::string& CurrentMusic() const { return _music; }

    // The player's switches (kept by the settings panel). Off silences at once; on resumes music.
    void SetEffectsEnabled(bool enabled);
    bool EffectsEnabled() const { return _effectsEnabled; }
    void SetMusicEnabled(bool enabled);
    bool MusicEnabled() const { return _musicEnabled; }
    // The whole game's sound, e.g. while the game is paused in the background.
    void SetPaused(bool paused);

    // Records since the previous call (tests, the automation driver), oldest first.
    std::vector<PlayedSound> TakePlayed();
    // Every record kept, oldest first.
    std::vector<PlayedSound> Played() const;

    int Order() const override { return 90; }
    void Quit() override;

  private:
    void Record(std::string_view name, float volume, const char* kind);
    // The last `n` records, oldest first.
    std::vector<PlayedSound> Newest(std::size_t n) const;

    Engine& _engine;
    std::unique_ptr<MixerDevice> _device;
    // A ring made full size at construction: recording in play allocates nothing (sound names fit
    // in a string's own buffer).
    std::vector<PlayedSound> _played;
    std::size_t _next = 0;  // the slot the next record takes
    std::size_t _count = 0;
    std::size_t _unread = 0;
    std::string _music;
    std::string _loopName;
    float _loopVolume = 0;
    float _recordedLoopVolume = 0;
    bool _effectsEnabled = true;
    bool _musicEnabled = true;
    bool _paused = false;
};

}  // namespace mw
