#pragma once
// Image: a sprite or a plain colour over the element's rectangle. Without a sprite it can be a
// rounded rectangle (corner radius in canvas units) or a circle (the largest that fits, or a capsule
// for a non-square rectangle), drawn without a texture. Fills cut the drawn part to FillAmount.
#include "platform/ui/graphic.h"
#include "platform/ui/sprite.h"

namespace mw {

enum class ImageShape : std::uint8_t { Rectangle, Circle };
enum class ImageFill : std::uint8_t { None, Horizontal, Radial360 };

class Image : public Graphic {
    MW_COMPONENT(Image, Graphic)

  public:
    static void Describe(TypeBuilder<Image>& t);

    const SpriteRef& GetSprite() const { return _sprite; }
    void SetSprite(SpriteRef sprite) { _sprite = std::move(sprite); }
    // Loads through Sprite::Load; an empty path clears. False (sprite unchanged) when it fails.
    bool SetSpritePath(std::string_view resourcePath);

    ImageShape Shape() const { return _shape; }
    void SetShape(ImageShape shape) { _shape = shape; }
    float CornerRadius() const { return _cornerRadius; }
    void SetCornerRadius(float radius) { _cornerRadius = radius < 0 ? 0 : radius; }
    bool PreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool on) { _preserveAspect = on; }

    ImageFill Fill() const { return _fill; }
    void SetFill(ImageFill fill) { _fill = fill; }
    float FillAmount() const { return _fillAmount; }
    // Clamped to [0, 1].
    void SetFillAmount(float amount);
    // Horizontal: fill from the right edge; radial: clockwise.
    bool FillFromEnd() const { return _fillFromEnd; }
    void SetFillFromEnd(bool on) { _fillFromEnd = on; }

    void Emit(const CanvasEmitContext& ctx) override;

  private:
    SpriteRef _sprite;
    ImageShape _shape = ImageShape::Rectangle;
    float _cornerRadius = 0;
    bool _preserveAspect = false;
    ImageFill _fill = ImageFill::None;
    float _fillAmount = 1;
    bool _fillFromEnd = false;
};

template <>
struct EnumNames<ImageShape> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"Rectangle", "Circle"};
    static constexpr long long values[] = {0, 1};
};
template <>
struct EnumNames<ImageFill> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"None", "Horizontal", "Radial360"};
    static constexpr long long values[] = {0, 1, 2};
};

}  // namespace mw
