/*
 * Turns a sprite or a plain colour into a single canvas draw command. Emit tints the colour,
 * shrinks the rectangle to the sprite's proportions when asked, has the context place it, then
 * adds texture, corner radius and fill before appending it to the context's list. The setters
 * store state that the next Emit reads.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/field_codec.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite_field.h"

namespace mw {

void Image::Describe(TypeBuilder<Image>& t) {
    t.Field("Sprite", &Image::_sprite);
    t.Field("Shape", &Image::_shape);
    // Corner radius and fill amount go through their setters, so values written by way of the
    // field table get the same limits as values set in code.
    t.Property<float>(
        "CornerRadius", [](const Image& i) { return i.CornerRadius(); },
        [](Image& i, float v) { i.SetCornerRadius(v); });
    t.Field("PreserveAspect", &Image::_preserveAspect);
    t.Field("Fill", &Image::_fill);
    t.Property<float>(
         "FillAmount", [](const Image& i) { return i.FillAmount(); },
         [](Image& i, float v) { i.SetFillAmount(v); })
        .Range(0, 1);
    t.Field("FillFromEnd", &Image::_fillFromEnd);
}

bool Image::SetSpritePath(std::string_view resourcePath) {
    if (resourcePath.empty()) {
        _sprite.reset();
        return true;
    }
    auto s = Sprite::Load(resourcePath);
    if (!s) return false;
    _sprite = std::move(s);
    return true;
}

void Image::SetFillAmount(float amount) {
    // std::clamp would let NaN through, so non-finite input becomes 0 first; even +infinity gives
    // 0, not 1.
    _fillAmount = std::clamp(std::isfinite(amount) ? amount : 0.0f, 0.0f, 1.0f);
}

void Image::Emit(const CanvasEmitContext& ctx) {
    RectTransform* rt = Rect();
    if (!rt) return;
    Color c{_color.r * ctx.tint.r, _color.g * ctx.tint.g, _color.b * ctx.tint.b,
            _color.a * ctx.tint.a * ctx.alpha};
    if (c.a <= 0) return;
    // With no fill mode the amount is ignored, so an amount of 0 still draws the whole image.
    if (_fill != ImageFill::None && _fillAmount <= 0) return;

    UiRect r = rt->LocalRect();
    if (_preserveAspect && _sprite) {
        const glm::vec2 px = _sprite->PixelSize();
        const glm::vec2 size = r.Size();
        if (px.x > 0 && px.y > 0 && size.x > 0 && size.y > 0) {
            const float aspect = px.x / px.y;
            glm::vec2 fit = size;
            // A square sprite (aspect 1) in a 200x100 rectangle: 2 > 1, so the width drops to 100
            // and the image is 100x100, centred.
            if (size.x / size.y > aspect)
                fit.x = size.y * aspect;
            else
                fit.y = size.x / aspect;
            const glm::vec2 center = r.Center();
            r = {center - fit * 0.5f, center + fit * 0.5f};
        }
    }

    CanvasCommand cmd = ctx.Place(r.min, r.max);
    cmd.color = c;
    if (_sprite) {
        cmd.texture = _sprite->Texture();
        cmd.uv = _sprite->Uv();
    }
    if (_shape == ImageShape::Circle) {
        cmd.cornerRadius = std::min(cmd.size.x, cmd.size.y) * 0.5f;
    } else if (_cornerRadius > 0) {
        const glm::vec2 scale = ctx.PixelScale();
        // The smaller axis scale is used and the result stops at half the shorter side: radius 30
        // at scale 2 on a 100x80 command gives min(60, 40) = 40.
        cmd.cornerRadius =
            std::min(_cornerRadius * std::min(scale.x, scale.y), std::min(cmd.size.x, cmd.size.y) * 0.5f);
    }
    if (_fill == ImageFill::Horizontal)
        cmd.fill = CanvasFill::Horizontal;
    else if (_fill == ImageFill::Radial360)
        cmd.fill = CanvasFill::Radial360;
    cmd.fillAmount = _fill == ImageFill::None ? 1 : _fillAmount;
    cmd.fillFromEnd = _fillFromEnd;
    ctx.list->commands.push_back(std::move(cmd));
}

}  // namespace mw
