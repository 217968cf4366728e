#pragma once
namespace mw {
// read_sounds, read_audio, set_audio.
void RegisterAudioCommands();
}  // namespace mw
