// The SDL side of haptics, kept out of every header.
#include <SDL.h>

#include <algorithm>

#include "platform/services/simulated_haptics.h"

namespace mw {

void RumbleOpenController(float lowFrequency, float highFrequency, int durationMs) {
    // Headless runs never initialise the controller subsystem.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        // FromInstanceID finds only controllers someone has opened; it never opens one.
        SDL_GameController* pad = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
        if (!pad) continue;
        auto strength = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 0xFFFF); };
        SDL_GameControllerRumble(pad, strength(lowFrequency), strength(highFrequency),
                                 static_cast<Uint32>(std::max(durationMs, 0)));
        return;
    }
}

}  // namespace mw
