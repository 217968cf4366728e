#pragma once
// ParticleSystem: an effect that emits particles by bursts and by rate while it plays. Simulated in
// OnLateFrame on the game clock (or real time), headless too, so IsAlive() is meaningful there.
// Particles live in world space. A seed makes each play repeat exactly.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/asset_database.h"
#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/render/gradient.h"
#include "platform/render/render_enums.h"

namespace mw {

class Material;

struct ParticleBurst {
    static void Describe(TypeBuilder<ParticleBurst>& t);
    float Time = 0;  // seconds after Play
    std::int16_t MinCount = 30;
    std::int16_t MaxCount = 30;
    int Cycles = 1;
    float Interval = 0.01f;  // seconds between cycles
};

struct Particle {
    glm::vec3 position;
    glm::vec3 velocity;
    float age;
    float lifetime;
    float size;
    Color color;
};

class ParticleSystem : public Component {
    MW_COMPONENT(ParticleSystem, Component)

  public:
    static void Describe(TypeBuilder<ParticleSystem>& t);

    float Duration = 1;  // seconds of emission per cycle
    bool Looping = false;
    bool PlayOnAwake = true;  // plays when enabled
    FloatRange StartLifetime{1};
    FloatRange StartSpeed{5};
    FloatRange StartSize{0.2f};
    Color StartColor = Color::White();
    float GravityModifier = 0;  // times 9.81 down
    float Drag = 0;             // fraction of speed lost per second
    float RateOverTime = 0;     // particles per second while emitting
    std::vector<ParticleBurst> Bursts;
    ParticleShape Shape = ParticleShape::Cone;
    float ShapeRadius = 0.1f;
    float ShapeAngle = 25;  // cone half-angle, degrees; the cone opens along the object's +z
    Gradient ColorOverLifetime;
    FloatRange SizeOverLifetime{1};  // size multiplier at birth (min) and death (max)
    int MaxParticles = 1000;
    bool UseUnscaledTime = false;
    ParticleStopAction StopAction = ParticleStopAction::None;
    std::uint32_t Seed = 0;               // 0: derived from the creation index
    AssetRef<Material> ParticleMaterial;  // "Material": texture and tint of the sprites
    bool Additive = false;

    // Starts (or restarts after Stop) from time 0; does nothing while already playing. With
    // children, the same for every particle system below this object.
    void Play(bool withChildren = true);
    // Stops emitting; live particles play out unless `clear`.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    // Back to a copy never played: no particles, not playing, its stop action not taken (a Stop
    // would take it on the next frame). For pools reusing an object.
    void Rewind();
    // Emits `count` particles at once, playing or not.
    void Emit(int count);
    bool IsPlaying() const { return _playing; }
    bool IsEmitting() const { return _playing && !_stopped; }
    // Playing, or with particles still alive (itself and, with children, any system below).
    bool IsAlive(bool withChildren = true) const;
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& Particles() const { return _particles; }
    float PlayTime() const { return _time; }

    // Advances the effect by `dt` seconds (OnLateFrame does it with the frame's delta).
    void Simulate(float dt);

    void OnCreate() override;
    void OnEnable() override;
    void OnLateFrame() override;

  private:
    void Restart();
    std::size_t LiveCapacity() const;
    void EmitOne();
    float Random01();
    std::vector<Particle> _particles;
    bool _playing = false;
    bool _stopped = false;
    bool _finishedHandled = false;
    float _time = 0;
    float _rateCarry = 0;
    std::uint32_t _rng = 1;
};

}  // namespace mw
