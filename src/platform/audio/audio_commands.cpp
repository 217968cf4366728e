/*
 * Registers three commands that let a caller read and switch the game's audio through JSON. Each
 * handler fetches the Audio module from the engine passed to it when it runs, so registration
 * needs no engine. Reading the sounds uses them up, while reading the state changes nothing.
 */
#include "platform/audio/audio_commands.h"

#include "platform/audio/audio.h"
#include "platform/core/command_table.h"
#include "platform/core/engine.h"

namespace mw {

void RegisterAudioCommands() {
    CommandTable& table = CommandTable::Global();
    table.Add("read_sounds", "the sounds asked for since the last read: name, volume, kind, t, frame",
              [](Engine& engine, const nlohmann::json&) {
                  // Made an array at the start so that a quiet spell answers [] rather than null.
                  nlohmann::json sounds = nlohmann::json::array();
                  // TakePlayed resets the unread count, so two callers polling this command split
                  // the records between them instead of each seeing them all.
                  for (const PlayedSound& s : engine.GetModule<Audio>().TakePlayed())
                      sounds.push_back({{"name", s.name},
                                        {"volume", s.volume},
                                        {"kind", s.kind},
                                        {"t", s.time},
                                        {"frame", s.frame}});
                  return nlohmann::json{{"sounds", std::move(sounds)}};
              });
    table.Add("read_audio", "device open, effects and music switches, current music",
              [](Engine& engine, const nlohmann::json&) {
                  Audio& audio = engine.GetModule<Audio>();
                  return nlohmann::json{{"device", audio.DeviceOpen()},
                                        {"effects", audio.EffectsEnabled()},
                                        {"music", audio.MusicEnabled()},
                                        {"track", audio.CurrentMusic()}};
              });
    table.Add("set_audio", "effects/music: switch sound effects or music on or off",
              [](Engine& engine, const nlohmann::json& request) {
                  Audio& audio = engine.GetModule<Audio>();
                  // Both keys are optional and independent: a request with only "music" leaves the
                  // effects switch as it was.
                  if (request.contains("effects")) audio.SetEffectsEnabled(Arg<bool>(request, "effects"));
                  if (request.contains("music")) audio.SetMusicEnabled(Arg<bool>(request, "music"));
                  return nlohmann::json::object();
              });
}

}  // namespace mw
