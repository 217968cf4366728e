/*
 * Binds the keys of authored item and palette records to the members that hold them. Each string
 * must match the key used in the data, so renaming a member is harmless but renaming its string
 * cuts existing records off from it.
 */
#include "framework/items/item_object.h"

#include "platform/core/field_codec.h"
#include "platform/render/material.h"
#include "platform/ui/sprite_field.h"

namespace mw {

void ItemObject::Describe(TypeBuilder<ItemObject>& t) {
    t.Field("label", &ItemObject::label);
    t.Field("itemType", &ItemObject::itemType);
    t.Field("galleryCategory", &ItemObject::galleryCategory);
    t.Field("price", &ItemObject::price);
    t.Field("mesh", &ItemObject::mesh);
    t.Field("thumbnail", &ItemObject::thumbnail);
    // Written by name in the records, as in "Currency", so a new BuyingType needs its entry in
    // both arrays of EnumNames, at the same position.
    t.Field("buyingType", &ItemObject::buyingType);
    t.Field("iapitem", &ItemObject::iapitem);
}

void AmbiantColorsPalette::Describe(TypeBuilder<AmbiantColorsPalette>& t) {
    t.Field("Tube", &AmbiantColorsPalette::Tube);
    t.Field("Edge", &AmbiantColorsPalette::Edge);
    t.Field("Background", &AmbiantColorsPalette::Background);
    t.Field("EmitterMillPrefab", &AmbiantColorsPalette::EmitterMillPrefab);
}

}  // namespace mw
