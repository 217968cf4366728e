#pragma once
// MixerDevice: the SDL2_mixer output behind Audio. Only Audio uses it; it keeps SDL out of the
// module's header.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct Mix_Chunk;

namespace mw {

class MixerDevice {
  public:
    // nullptr, with one information line, when no device can be opened.
    static std::unique_ptr<MixerDevice> Open(const std::filesystem::path& soundFolder);
    ~MixerDevice();
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;

    void PlayEffect(std::string_view name, float volume);
    void SetLoop(std::string_view name, float volume);
    void PlayMusic(std::string_view name, float volume);
    void StopMusic();
    void SetMusicVolume(float volume);
    void StopEffects();
    void Pause(bool paused);

  private:
    explicit MixerDevice(std::filesystem::path folder) : _folder(std::move(folder)) {}
    Mix_Chunk* Chunk(std::string_view name);

    struct ChunkDeleter {
        void operator()(Mix_Chunk* chunk) const;
    };
    std::filesystem::path _folder;
    std::unordered_map<std::string, std::unique_ptr<Mix_Chunk, ChunkDeleter>> _chunks;
    std::unordered_map<std::string, bool> _missing;  // names already reported
    std::string _loop;
    int _loopChannel = -1;
    int _musicChannel = -1;
    std::string _musicName;
};

}  // namespace mw
