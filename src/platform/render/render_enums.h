#pragma once
// Small enums shared by the render components and their JSON forms (names in render_codecs.h).
#include <cstdint>

namespace mw {

// How a material is lit. Glossy: strong highlight, environment reflection and rim (marbles).
// Glass: see-through with a fresnel edge and reflections (tubes); always drawn transparent.
enum class Shading : std::uint8_t { Lit, Glossy, Glass, Unlit };

// A mark drawn over a material's colour, fixed to the object so it turns with it (the colour-blind
// mark of a marble colour). Dots: twelve round spots spread evenly over the object's directions, so
// some always face the camera whatever the object's turn (spheres). FlatDots: a flower of seven spots
// across the object's x-z plane, for flat round caps such as buttons and lids.
enum class SurfacePattern : std::uint8_t { None, Dots, FlatDots };

enum class CameraClear : std::uint8_t { Color, Gradient, DepthOnly, Nothing };

enum class LightType : std::uint8_t { Directional, Ambient };

enum class BlendStyle : std::uint8_t { Cut, EaseInOut, Linear, EaseIn, EaseOut };

enum class ParticleShape : std::uint8_t { Point, Sphere, Hemisphere, Cone };

// What a particle effect does with its object once it has played out and its last particle died.
enum class ParticleStopAction : std::uint8_t { None, Disable, Destroy };

}  // namespace mw
