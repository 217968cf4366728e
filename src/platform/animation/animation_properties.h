#pragma once
// Animated properties: how an animator track writes its sampled values onto the object it addresses.
// A track names a property ("localPosition", "active", "blend:2"); the part before ':' picks a setter
// registered here and the rest is handed to it as its argument. This area registers the transform
// ones and "active"; render and ui add theirs ("color", "alpha", "blend") from their Register...Types.
//
// Built in:
//   "localPosition"                     up to 3 values (x, y, z); missing ones keep their value
//   "localRotation", "localEulerAngles" up to 3 values, Euler degrees
//   "localScale"                        up to 3 values
//   "active"                            1 value; the object is active while it is above 0.5
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace mw {

class Transform;

using AnimatedPropertySetter =
    std::function<void(Transform& target, std::string_view argument, std::span<const float> values)>;

class AnimationProperties {
  public:
    // Replaces a setter of the same name. Register at start-up, before animators run; main thread.
    static void Register(std::string name, AnimatedPropertySetter setter);
    // The setter for a track property, or nullptr when none is registered. `argumentOffset` receives
    // where the argument starts in `property` (its size when there is none).
    static const AnimatedPropertySetter* Find(std::string_view property,
                                              std::size_t* argumentOffset = nullptr);
};

}  // namespace mw
