/*
 * Reads gradients and float ranges from JSON in several short forms, and writes them back in forms
 * the readers accept. Each Read works in locals and assigns v as its last step, so a FieldError
 * leaves v as it was. In the object forms, keys or bounds left out are taken from v, so JSON can
 * override part of a default.
 */
#include "platform/render/render_codecs.h"

namespace mw {
namespace {
// Refuses numeric strings such as "1" too, and puts the key's name in the error so the bad field
// can be found.
float Number(const nlohmann::json& j, const char* what) {
    if (!j.is_number()) throw FieldError(std::string("expected a number for ") + what);
    return detail::ReadFloat(j);
}
}  // namespace

void FieldCodec<Gradient>::Read(Gradient& v, const nlohmann::json& j, LoadContext& c) {
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    // An object without "Mode" reads as Blend; unlike the keys, the mode does not fall back on v.
    GradientMode mode = GradientMode::Blend;
    if (j.is_string()) {
        Color col;
        FieldCodec<Color>::Read(col, j, c);
        v = Gradient::Constant(col);
        return;
    }
    if (j.is_array()) {
        if (j.empty()) throw FieldError("expected at least one colour");
        // A bare [r, g, b, a] is one colour, not four.
        if (j[0].is_number()) {
            // The whole array j is read here, not j[0], because its numbers are the channels of a
            // single colour.
            Color col;
            FieldCodec<Color>::Read(col, j, c);
            v = Gradient::Constant(col);
            return;
        }
        // Three colours give a step of 1 / 2, so times 0, 0.5 and 1. A single colour has no gap to
        // divide by, hence the guard that puts it at time 0.
        const float step = j.size() > 1 ? 1.0f / static_cast<float>(j.size() - 1) : 0.0f;
        for (std::size_t i = 0; i < j.size(); ++i) {
            Color col;
            FieldCodec<Color>::Read(col, j[i], c);
            const float t = j.size() > 1 ? step * static_cast<float>(i) : 0.0f;
            colors.push_back({col, t});
            // Each colour's alpha becomes an alpha key at the same time, so the fade follows the
            // colours.
            alphas.push_back({col.a, t});
        }
        v = Gradient(std::move(colors), std::move(alphas));
        return;
    }
    if (!j.is_object()) throw FieldError("expected a gradient, a colour or an array of colours");
    if (j.contains("ColorKeys")) {
        const auto& keys = j["ColorKeys"];
        if (!keys.is_array()) throw FieldError("ColorKeys: expected an array");
        for (const auto& k : keys) {
            if (!k.is_object() || !k.contains("Color"))
                throw FieldError("ColorKeys: expected {\"Color\", \"Time\"}");
            GradientColorKey key;
            FieldCodec<Color>::Read(key.color, k["Color"], c);
            // A missing time means 0, so keys after the first normally need one.
            key.time = k.contains("Time") ? Number(k["Time"], "Time") : 0.0f;
            colors.push_back(key);
        }
    } else {
        // Copies the current colours, so JSON with AlphaKeys alone changes the fade and keeps
        // them.
        colors = v.ColorKeys();
    }
    if (j.contains("AlphaKeys")) {
        const auto& keys = j["AlphaKeys"];
        if (!keys.is_array()) throw FieldError("AlphaKeys: expected an array");
        for (const auto& k : keys) {
            if (!k.is_object() || !k.contains("Alpha"))
                throw FieldError("AlphaKeys: expected {\"Alpha\", \"Time\"}");
            GradientAlphaKey key;
            key.alpha = Number(k["Alpha"], "Alpha");
            key.time = k.contains("Time") ? Number(k["Time"], "Time") : 0.0f;
            alphas.push_back(key);
        }
    } else {
        alphas = v.AlphaKeys();
    }
    if (j.contains("Mode")) FieldCodec<GradientMode>::Read(mode, j["Mode"], c);
    v = Gradient(std::move(colors), std::move(alphas), mode);
}

nlohmann::json FieldCodec<Gradient>::Write(const Gradient& v, SaveContext& s) {
    // Starting from an explicit array makes an empty key list come out as [] rather than null.
    auto colors = nlohmann::json::array();
    for (const auto& k : v.ColorKeys()) {
        // Opacity is saved in AlphaKeys, so the colour goes out with alpha 1 whatever its own
        // alpha holds.
        Color opaque = k.color;
        opaque.a = 1;
        colors.push_back({{"Color", FieldCodec<Color>::Write(opaque, s)}, {"Time", k.time}});
    }
    auto alphas = nlohmann::json::array();
    for (const auto& k : v.AlphaKeys()) alphas.push_back({{"Alpha", k.alpha}, {"Time", k.time}});
    return {
        {"ColorKeys", colors}, {"AlphaKeys", alphas}, {"Mode", FieldCodec<GradientMode>::Write(v.Mode(), s)}};
}

void FieldCodec<FloatRange>::Read(FloatRange& v, const nlohmann::json& j, LoadContext&) {
    if (j.is_number()) {
        v = FloatRange(detail::ReadFloat(j));
    } else if (j.is_array()) {
        if (j.size() != 2) throw FieldError("expected [min, max]");
        v = FloatRange(Number(j[0], "min"), Number(j[1], "max"));
    } else if (j.is_object()) {
        // Starting from v keeps a bound that is left out: {"Max": 3} read over 1..1 gives 1..3.
        FloatRange r = v;
        if (j.contains("Min")) r.min = Number(j["Min"], "Min");
        if (j.contains("Max")) r.max = Number(j["Max"], "Max");
        v = r;
    } else {
        throw FieldError("expected a number, [min, max] or {\"Min\", \"Max\"}");
    }
}

nlohmann::json FieldCodec<FloatRange>::Write(const FloatRange& v, SaveContext&) {
    // Equal bounds shrink to one number, which Read turns back into the same range: 5..5 is
    // written as 5, while 1..0 stays [1, 0].
    if (v.min == v.max) return v.min;
    return nlohmann::json::array({v.min, v.max});
}

}  // namespace mw
