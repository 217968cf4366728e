#pragma once
// JSON for sprite fields: the resource path as a string ("sprites/coin"), or null. Include next to
// "platform/core/field_codec.h" in a .cpp whose Describe has a SpriteRef field.
#include "platform/core/field_codec.h"
#include "platform/ui/sprite.h"

namespace mw {

template <>
struct FieldCodec<SpriteRef> {
    static void Read(SpriteRef& v, const nlohmann::json& j, LoadContext&) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) throw FieldError("expected a sprite path");
        auto s = Sprite::Load(j.get<std::string>());
        if (!s) throw FieldError("cannot load sprite \"" + j.get<std::string>() + "\"");
        v = std::move(s);
    }
    static nlohmann::json Write(const SpriteRef& v, SaveContext&) {
        return v ? nlohmann::json(v->Path()) : nlohmann::json();
    }
};

}  // namespace mw
