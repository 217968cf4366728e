/*
 * Produces repeatable random numbers from four 32-bit words of state. InitState or SetState fills
 * the state, NextUInt advances it, and the other draws are built on NextUInt, so each one moves
 * the stream on. Random forwards to a single shared generator, where a draw by one caller changes
 * what the next caller gets.
 */
#include "platform/time/random.h"

namespace mw {
namespace {

// k must be 1 to 31; at 0 the right shift would be by 32, which is undefined.
std::uint32_t Rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

// Advances x through the reference, so successive calls give different words.
std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr float kInv24 = 1.0f / 16777216.0f;           // 2^-24
constexpr float kInv24Inclusive = 1.0f / 16777215.0f;  // 1 / (2^24 - 1)

}  // namespace

void RandomGenerator::InitState(std::int32_t seed) {
    // Going through uint32 avoids sign extension: seed -1 becomes 4294967295. The mixing is
    // one-to-one, so the two outputs differ and the state cannot be all zero.
    std::uint64_t x = static_cast<std::uint32_t>(seed);
    const std::uint64_t a = SplitMix64(x);
    const std::uint64_t b = SplitMix64(x);
    _s = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(b),
          static_cast<std::uint32_t>(b >> 32)};
}

std::int32_t RandomGenerator::SeedFromText(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (const char c : text) {
        // The cast makes bytes from 0x80 up hash alike whether char is signed or not.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<std::int32_t>(h);
}

void RandomGenerator::SetState(const State& state) {
    if (state[0] == 0 && state[1] == 0 && state[2] == 0 && state[3] == 0) {
        InitState(0);
        return;
    }
    _s = state;
}

std::uint32_t RandomGenerator::NextUInt() {
    // The output and t both need the old _s[1], so they come before the updates. The XORs below
    // feed on each other; reordering them changes every stream.
    const std::uint32_t result = Rotl(_s[1] * 5, 7) * 9;
    const std::uint32_t t = _s[1] << 9;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = Rotl(_s[3], 11);
    return result;
}

float RandomGenerator::Value() {
    // The top 24 bits fit a float exactly; the largest, 16777215 / 16777216, stays below 1.
    return static_cast<float>(NextUInt() >> 8) * kInv24;
}

int RandomGenerator::Range(int min, int maxExclusive) {
    // An empty range returns without a draw, leaving the stream where it was.
    if (maxExclusive <= min) return min;
    // The subtraction is done in 64 bits because the span of two ints can overflow an int.
    const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Lemire's multiply-and-shift with rejection of the short first interval: exact uniformity.
    std::uint64_t m = static_cast<std::uint64_t>(NextUInt()) * span;
    // The high half of m is the result and the low half decides rejection. For Range(10, 16), a
    // draw of 3000000000 times 6 has high half 4, giving 14.
    std::uint32_t low = static_cast<std::uint32_t>(m);
    if (low < span) {
        // This is 2^32 mod span, 4 for a span of 6. It is below span, so the costly modulo is
        // skipped unless low < span.
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(NextUInt()) * span;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(m >> 32));
}

float RandomGenerator::Range(float min, float max) {
    const float u = static_cast<float>(NextUInt() >> 8) * kInv24Inclusive;
    return min + (max - min) * u;
}

glm::vec2 RandomGenerator::InsideUnitCircle() {
    // About 79% of the points in the square are kept, so the number of draws used varies from call
    // to call.
    for (;;) {
        const glm::vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

glm::vec3 RandomGenerator::InsideUnitSphere() {
    // About 52% of the cube's points are kept, at three draws a try.
    for (;;) {
        const glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

RandomGenerator& Random::Global() {
    // Built on first use, so it also works during the static initialisation of other files.
    static RandomGenerator generator(0);
    return generator;
}

void Random::InitState(std::int32_t seed) {
    Global().InitState(seed);
}
// Saving here and calling SetState afterwards lets code draw from the shared stream without
// shifting later callers.
RandomGenerator::State Random::GetState() {
    return Global().GetState();
}
void Random::SetState(const RandomGenerator::State& state) {
    Global().SetState(state);
}
float Random::Value() {
    return Global().Value();
}
int Random::Range(int min, int maxExclusive) {
    return Global().Range(min, maxExclusive);
}
float Random::Range(float min, float max) {
    return Global().Range(min, max);
}
glm::vec2 Random::InsideUnitCircle() {
    return Global().InsideUnitCircle();
}
glm::vec3 Random::InsideUnitSphere() {
    return Global().InsideUnitSphere();
}

}  // namespace mw
