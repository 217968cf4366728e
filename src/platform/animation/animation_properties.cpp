/*
 * Keeps the table that turns a track's property name into the function writing its values.
 * Register fills it beside the built-in transform and "active" setters, and Find splits the name
 * at the colon and looks up the first part. Find returns a pointer into the table, which Animator
 * keeps in its track bindings, so entries must stay where they are.
 */
#include "platform/animation/animation_properties.h"

#include <algorithm>
#include <map>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"

namespace mw {
namespace {

// Components without a value keep their own: (1, 2, 3) with the single value 5 gives (5, 2, 3),
// and values past the third are ignored.
glm::vec3 Overwrite(glm::vec3 v, std::span<const float> values) {
    for (std::size_t i = 0; i < std::min<std::size_t>(3, values.size()); ++i)
        v[static_cast<int>(i)] = values[i];
    return v;
}

std::map<std::string, AnimatedPropertySetter, std::less<>>& Table() {
    // Built on first use, so it is ready however early Register is called.
    static std::map<std::string, AnimatedPropertySetter, std::less<>> table = [] {
        std::map<std::string, AnimatedPropertySetter, std::less<>> t;
        t["localPosition"] = [](Transform& x, std::string_view, std::span<const float> v) {
            x.SetLocalPosition(Overwrite(x.LocalPosition(), v));
        };
        auto rotation = [](Transform& x, std::string_view, std::span<const float> v) {
            // The current angles are read only when the track leaves some of them out.
            x.SetLocalEulerAngles(v.size() >= 3 ? glm::vec3(v[0], v[1], v[2])
                                                : Overwrite(x.LocalEulerAngles(), v));
        };
        t["localRotation"] = rotation;
        t["localEulerAngles"] = rotation;
        t["localScale"] = [](Transform& x, std::string_view, std::span<const float> v) {
            x.SetLocalScale(Overwrite(x.LocalScale(), v));
        };
        t["active"] = [](Transform& x, std::string_view, std::span<const float> v) {
            if (v.empty()) return;
            const bool active = v[0] > 0.5f;
            // Poses are written again and again, so SetActive is called only on a real change.
            if (x.Owner().ActiveSelf() != active) x.Owner().SetActive(active);
        };
        return t;
    }();
    return table;
}

}  // namespace

void AnimationProperties::Register(std::string name, AnimatedPropertySetter setter) {
    // std::map nodes do not move and a repeated name is assigned in place, so pointers handed out
    // by Find stay valid and see the new setter.
    Table()[std::move(name)] = std::move(setter);
}

const AnimatedPropertySetter* AnimationProperties::Find(std::string_view property,
                                                        std::size_t* argumentOffset) {
    const std::size_t colon = property.find(':');
    const std::string_view key = property.substr(0, colon);
    // For "blend:2" the key is "blend" and the offset 6, leaving "2". Without a colon the offset
    // is the whole length, which leaves an empty argument.
    if (argumentOffset) *argumentOffset = colon == std::string_view::npos ? property.size() : colon + 1;
    auto& t = Table();
    auto it = t.find(key);
    return it == t.end() || !it->second ? nullptr : &it->second;
}

}  // namespace mw
