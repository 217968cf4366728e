/*
 * Replaces the sprite of the Image on its own object with the entry of a designer-filled list at
 * the given index, so the list has to stand in bonus scene order.
 */
#include "screens/success/bonus_level_image.h"

#include "platform/core/field_codec.h"
#include "platform/core/scene_object.h"
#include "platform/ui/image.h"
#include "platform/ui/sprite_field.h"

namespace mw {

void BonusLevelImage::Describe(TypeBuilder<BonusLevelImage>& t) {
    t.Field("Sprites", &BonusLevelImage::Sprites);
}

void BonusLevelImage::SetIndex(int index) {
    if (index < 0 || index >= static_cast<int>(Sprites.size())) return;
    const SpriteRef& sprite = Sprites[static_cast<size_t>(index)];
    if (!sprite) return;  // a picture that failed to load: the drawn one stays
    if (Image* image = Owner().GetComponent<Image>()) image->SetSprite(sprite);
}

}  // namespace mw
