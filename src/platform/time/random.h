#pragma once
// Random numbers that are the same on every platform and standard library: xoshiro128** (Blackman and
// Vigna) seeded through SplitMix64, with the mapping to ranges done here in integer arithmetic or
// exact float operations (no <random> distributions, no libm calls).
//
// RandomGenerator is an independent stream; Random is the engine's one process-wide stream. Until
// InitState is called the process-wide stream is seeded with 0, so a headless run repeats.
#include <array>
#include <cstdint>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace mw {

class RandomGenerator {
  public:
    using State = std::array<std::uint32_t, 4>;

    explicit RandomGenerator(std::int32_t seed = 0) { InitState(seed); }

    void InitState(std::int32_t seed);
    // A seed that names a stream by text (a level's path, say): FNV-1a over the bytes, the same on
    // every platform, so the stream a name picks never changes between builds.
    static std::int32_t SeedFromText(std::string_view text);
    // The raw generator state, to save and restore a stream. An all-zero state is replaced by the
    // state of seed 0 (xoshiro would only ever answer 0).
    State GetState() const { return _s; }
    void SetState(const State& state);

    // The next raw 32-bit output.
    std::uint32_t NextUInt();
    // [0, 1): 24 random bits scaled exactly.
    float Value();
    // [min, maxExclusive), uniform without bias. maxExclusive <= min answers min.
    int Range(int min, int maxExclusive);
    // [min, max], both ends reachable (24-bit steps); min > max is allowed and mirrors the range.
    float Range(float min, float max);
    // A uniform point in the unit disc / ball (by rejection from the square / cube).
    glm::vec2 InsideUnitCircle();
    glm::vec3 InsideUnitSphere();

  private:
    State _s{};
};

class Random {
  public:
    static void InitState(std::int32_t seed);
    static RandomGenerator::State GetState();
    static void SetState(const RandomGenerator::State& state);
    static float Value();
    static int Range(int min, int maxExclusive);
    static float Range(float min, float max);
    static glm::vec2 InsideUnitCircle();
    static glm::vec3 InsideUnitSphere();
    // The process-wide stream itself.
    static RandomGenerator& Global();
};

}  // namespace mw
