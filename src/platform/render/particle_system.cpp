/*
 * Emits and moves particles on the CPU, one Simulate step per late frame. A step first ages and
 * moves the live particles, then emits bursts and the steady rate for the time covered, then
 * handles the end of the run. Two flags steer it: _playing marks a run in progress, and _stopped
 * ends emission while live particles run out. Random numbers come from per-system state seeded in
 * Restart, so the order of draws decides how an effect looks.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/render/material.h"
#include "platform/render/render_codecs.h"

namespace mw {

// Code can set these fields without passing these limits, so LiveCapacity and Simulate clamp
// counts and cycles again.
void ParticleBurst::Describe(TypeBuilder<ParticleBurst>& t) {
    t.Field("Time", &ParticleBurst::Time).Min(0);
    t.Field("MinCount", &ParticleBurst::MinCount).Min(0);
    t.Field("MaxCount", &ParticleBurst::MaxCount).Min(0);
    t.Field("Cycles", &ParticleBurst::Cycles).Min(1);
    t.Field("Interval", &ParticleBurst::Interval).Min(0);
}

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
    t.Field("Duration", &ParticleSystem::Duration).Min(0.01f);
    t.Field("Looping", &ParticleSystem::Looping);
    t.Field("PlayOnAwake", &ParticleSystem::PlayOnAwake);
    t.Field("StartLifetime", &ParticleSystem::StartLifetime);
    t.Field("StartSpeed", &ParticleSystem::StartSpeed);
    t.Field("StartSize", &ParticleSystem::StartSize);
    t.Field("StartColor", &ParticleSystem::StartColor);
    t.Field("GravityModifier", &ParticleSystem::GravityModifier);
    t.Field("Drag", &ParticleSystem::Drag).Min(0);
    t.Field("RateOverTime", &ParticleSystem::RateOverTime).Min(0);
    t.Field("Bursts", &ParticleSystem::Bursts);
    t.Field("Shape", &ParticleSystem::Shape);
    t.Field("ShapeRadius", &ParticleSystem::ShapeRadius).Min(0);
    t.Field("ShapeAngle", &ParticleSystem::ShapeAngle).Range(0, 90);
    t.Field("ColorOverLifetime", &ParticleSystem::ColorOverLifetime);
    t.Field("SizeOverLifetime", &ParticleSystem::SizeOverLifetime);
    t.Field("MaxParticles", &ParticleSystem::MaxParticles).Min(0);
    t.Field("UseUnscaledTime", &ParticleSystem::UseUnscaledTime);
    t.Field("StopAction", &ParticleSystem::StopAction);
    t.Field("Seed", &ParticleSystem::Seed);
    t.Field("Material", &ParticleSystem::ParticleMaterial);
    t.Field("Additive", &ParticleSystem::Additive);
}

float ParticleSystem::Random01() {
    // xorshift32: the same numbers on every platform for a given seed.
    _rng ^= _rng << 13;
    _rng ^= _rng >> 17;
    _rng ^= _rng << 5;
    // The top 24 bits fit a float exactly, so the result runs from 0 up to but not including 1.
    return static_cast<float>(_rng >> 8) * (1.0f / 16777216.0f);
}

// Live particles are kept. With Seed 0 the seed comes from CreationIndex, so systems differ from
// each other while one system repeats its sequence on each restart.
void ParticleSystem::Restart() {
    std::uint32_t seed = Seed != 0 ? Seed : static_cast<std::uint32_t>(CreationIndex() * 2654435761u);
    // Zero must be avoided: xorshift would return 0 forever.
    _rng = seed != 0 ? seed : 1u;
    _playing = true;
    _stopped = false;
    _finishedHandled = false;
    _time = 0;
    _rateCarry = 0;
    _particles.reserve(LiveCapacity());
}

std::size_t ParticleSystem::LiveCapacity() const {
    // The most alive at once: what the bursts and the rate emit over a particle's longest life,
    // over every cycle that life spans when looping.
    const float life = std::max({0.0f, StartLifetime.min, StartLifetime.max});
    // Looping with life 2, Duration 5, rate 10 and one burst of 20: cycles is ceil(0.4) + 1 = 2,
    // so the count is 10 * 2 + 1 + 20 * 2 = 61.
    const float cycles = Looping ? std::ceil(life / std::max(Duration, 0.01f)) + 1 : 1;
    float count = std::max(0.0f, RateOverTime) * (Looping ? life : std::min(life, Duration)) + 1;
    for (const ParticleBurst& b : Bursts)
        count += static_cast<float>(std::max<int>(b.MinCount, b.MaxCount)) *
                 static_cast<float>(std::max(1, b.Cycles)) * cycles;
    // Converting an infinite or NaN count to an integer is undefined; 0 merely reserves nothing,
    // and the vector grows as needed.
    if (!std::isfinite(count)) count = 0;
    return static_cast<std::size_t>(
        std::clamp(std::ceil(count), 0.0f, static_cast<float>(std::max(0, MaxParticles))));
}

void ParticleSystem::OnCreate() {
    // Sized when made (a pool makes its copies with the level), not on the first play; with room
    // for a burst set in code before a play (a collision's sparks), within MaxParticles.
    constexpr std::size_t kRoomForCodeBursts = 64;
    const std::size_t most = static_cast<std::size_t>(std::max(0, MaxParticles));
    _particles.reserve(std::min(most, std::max(LiveCapacity(), kRoomForCodeBursts)));
    // Room for one burst, so the first one added from code does not allocate.
    if (Bursts.capacity() == 0) Bursts.reserve(1);
}

// A system that is still emitting is left as it is; one that is stopped but has live particles
// starts again and keeps them.
void ParticleSystem::Play(bool withChildren) {
    auto playOne = [](ParticleSystem& s) {
        if (!s._playing || s._stopped) s.Restart();
    };
    if (!withChildren) return playOne(*this);
    Owner().ForEachComponentInChildren<ParticleSystem>(playOne, true);
}

// Without clear, _playing stays true until Simulate sees the last particle die. Even with clear,
// StopAction waits for the next Simulate.
void ParticleSystem::Stop(bool withChildren, bool clear) {
    auto stopOne = [clear](ParticleSystem& s) {
        s._stopped = true;
        if (clear) s._particles.clear();
        if (s._particles.empty()) s._playing = false;
    };
    if (!withChildren) return stopOne(*this);
    Owner().ForEachComponentInChildren<ParticleSystem>(stopOne, true);
}

// Resetting _stopped means no StopAction follows. The random state is left alone, since Restart
// seeds it.
void ParticleSystem::Rewind() {
    _particles.clear();
    _playing = false;
    _stopped = false;
    _finishedHandled = false;
    _time = 0;
    _rateCarry = 0;
}

// Leaves the clock and flags alone, so a playing system goes on emitting.
void ParticleSystem::Clear(bool withChildren) {
    if (!withChildren) {
        _particles.clear();
        return;
    }
    Owner().ForEachComponentInChildren<ParticleSystem>([](ParticleSystem& s) { s._particles.clear(); }, true);
}

// Particles made by Emit count as alive even if Play was never called.
bool ParticleSystem::IsAlive(bool withChildren) const {
    auto alive = [](const ParticleSystem& s) { return s._playing || !s._particles.empty(); };
    if (!withChildren) return alive(*this);
    bool any = false;
    Owner().ForEachComponentInChildren<ParticleSystem>(
        [&](const ParticleSystem& s) { any = any || alive(s); }, true);
    return any;
}

void ParticleSystem::Emit(int count) {
    // A state of 1 on an idle system is taken as not yet seeded, so Emit works without Play.
    if (_rng == 1 && !_playing) {
        std::uint32_t seed = Seed != 0 ? Seed : static_cast<std::uint32_t>(CreationIndex() * 2654435761u);
        _rng = seed != 0 ? seed : 1u;
    }
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    // At the cap a birth is dropped before any random number is drawn.
    if (static_cast<int>(_particles.size()) >= MaxParticles) return;
    glm::vec3 dir{0, 0, 1};
    glm::vec3 pos{0};
    // Drawn for every shape, used or not: with speed, lifetime and size below, each particle takes
    // six numbers.
    const float u = Random01(), v = Random01(), w = Random01();
    const float phi = glm::two_pi<float>() * u;
    switch (Shape) {
        case ParticleShape::Point:
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            // An even spread of z from -1 to 1 gives an even spread over the sphere's surface;
            // spreading the angle instead would crowd the poles.
            float z = 2 * v - 1;
            if (Shape == ParticleShape::Hemisphere) z = std::abs(z);
            const float r = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = {r * std::cos(phi), r * std::sin(phi), z};
            // The cube root fills the volume evenly: w = 0.125 gives half the radius, which
            // encloses an eighth of the volume.
            if (Shape != ParticleShape::Point) pos = dir * (ShapeRadius * std::cbrt(w));
            break;
        }
        case ParticleShape::Cone: {
            const float cosMax = std::cos(glm::radians(std::clamp(ShapeAngle, 0.0f, 90.0f)));
            // ShapeAngle is measured from the axis. At 60 degrees cosMax is 0.5, so z runs from 1
            // down to 0.5, evenly over the cap.
            const float z = 1 - v * (1 - cosMax);
            const float r = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = {r * std::cos(phi), r * std::sin(phi), z};
            const float pr = ShapeRadius * std::sqrt(w);
            // The start point shares phi with the direction, so particles fly outwards and do not
            // cross the axis; the square root fills the disc evenly.
            pos = {pr * std::cos(phi), pr * std::sin(phi), 0};
            break;
        }
    }
    const Transform& t = GetTransform();
    Particle p;
    // The transform is applied once, at birth; moving the system later does not drag its particles
    // along.
    p.position = t.TransformPoint(pos);
    p.velocity = t.TransformDirection(dir) * StartSpeed.Lerp(Random01());
    p.age = 0;
    p.lifetime = std::max(1e-3f, StartLifetime.Lerp(Random01()));
    p.size = StartSize.Lerp(Random01());
    p.color = StartColor;
    _particles.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Move and age the live particles first, so those born below start at their birth state.
    const glm::vec3 gravity{0, -9.81f * GravityModifier, 0};
    // Floored at 0 so that strong drag stops a particle instead of reversing it: Drag 5 with dt
    // 0.3 would give -0.5.
    const float keep = std::max(0.0f, 1 - Drag * dt);
    for (std::size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, and i stays put so that it is handled next.
            // Particle order is not kept.
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        ++i;
    }

    if (_playing && !_stopped && dt > 0) {
        float remaining = dt;
        while (remaining > 0 && !_stopped) {
            const float from = _time;
            // Steps are cut at the end of Duration: with Duration 1, time 0.9 and dt 0.3, a
            // looping system runs 0.1, then 0.2 of the next cycle.
            const float step = std::min(remaining, std::max(0.0f, Duration - from));
            const float to = from + step;
            for (const ParticleBurst& b : Bursts) {
                for (int c = 0; c < std::max(1, b.Cycles); ++c) {
                    const float at = b.Time + static_cast<float>(c) * b.Interval;
                    // The start is included and the end is not, so a burst on the border of two
                    // steps fires once. The end of Duration is included, as no later step of that
                    // cycle would catch it.
                    if (at >= from && (at < to || (to >= Duration && at <= Duration && step > 0))) {
                        const int lo = std::max<int>(0, b.MinCount);
                        const int hi = std::max<int>(lo, b.MaxCount);
                        // Both ends can occur: for 2 to 4 the random part is 0, 1 or 2. The min
                        // below guards against float rounding on wide ranges.
                        const int n = lo + static_cast<int>(Random01() * static_cast<float>(hi - lo + 1));
                        Emit(std::min(n, hi));
                    }
                }
            }
            // The fraction is carried over: rate 20 with steps of 0.02 adds 0.4 each, so the third
            // step emits one and keeps 0.2.
            _rateCarry += RateOverTime * step;
            while (_rateCarry >= 1) {
                EmitOne();
                _rateCarry -= 1;
            }
            _time = to;
            remaining -= step;
            if (_time >= Duration) {
                if (Looping) {
                    _time = 0;
                    // With a Duration of 0 the step is 0 and remaining would not shrink; without
                    // this the loop would not end.
                    if (step <= 0) break;
                } else {
                    _stopped = true;
                }
            }
        }
    }
    if (_stopped && _particles.empty()) _playing = false;

    // _finishedHandled limits the action to once per run; Restart and Rewind re-arm it.
    if (!_playing && _particles.empty() && _stopped && !_finishedHandled) {
        _finishedHandled = true;
        if (StopAction == ParticleStopAction::Disable)
            Owner().SetActive(false);
        else if (StopAction == ParticleStopAction::Destroy)
            GetEngine().Destroy(Owner());
    }
}

// A system still emitting when it was disabled carries on, as Play does not restart it.
void ParticleSystem::OnEnable() {
    if (PlayOnAwake) Play(false);
}

void ParticleSystem::OnLateFrame() {
    const Clocks& c = GetEngine().GetClocks();
    Simulate(UseUnscaledTime ? c.unscaledDelta : c.delta);
}

}  // namespace mw
