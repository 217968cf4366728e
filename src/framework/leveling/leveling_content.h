#pragma once
// LevelingContent<T>: one step of a stepped per-level value inside a leveling-variables asset. A
// step applies from LowerStepLevel (0-based) up to the next step's; within it an element of
// ContentArray is picked at random or in order (looping or keeping the last value).
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/color.h"
#include "platform/core/type_info.h"

namespace mw::BaseTemplate {

enum class AccessMode : std::int32_t { RANDOM = 0, ORDERED = 1 };
enum class OrderingMode : std::int32_t { LOOP = 0, KEEP_LAST_VALUE = 1 };

template <class T>
struct LevelingContent {
    std::string ContentName;
    int LowerStepLevel = 0;
    BaseTemplate::AccessMode AccessMode = BaseTemplate::AccessMode::RANDOM;
    BaseTemplate::OrderingMode OrderingMode = BaseTemplate::OrderingMode::LOOP;
    std::vector<T> ContentArray;

    // Defined for the six step types below (leveling_content.cpp).
    static void Describe(TypeBuilder<LevelingContent>& t);
};

using LevelingInts = LevelingContent<int>;
using LevelingFloats = LevelingContent<float>;
using LevelingStrings = LevelingContent<std::string>;
using LevelingVector2s = LevelingContent<glm::vec2>;
using LevelingVector3s = LevelingContent<glm::vec3>;
using LevelingColors = LevelingContent<Color>;

// The value a failed pick answers: 0, an empty string, a zero vector, a zero (transparent black)
// colour.
template <class T>
T LevelingDefault() {
    if constexpr (std::is_same_v<T, Color>) {
        return Color::Clear();
    } else {
        return T{};
    }
}

}  // namespace mw::BaseTemplate

namespace mw {
template <>
struct EnumNames<BaseTemplate::AccessMode> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"RANDOM", "ORDERED"};
    static constexpr long long values[] = {0, 1};
};
template <>
struct EnumNames<BaseTemplate::OrderingMode> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"LOOP", "KEEP_LAST_VALUE"};
    static constexpr long long values[] = {0, 1};
};
}  // namespace mw
