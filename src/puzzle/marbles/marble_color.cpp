/*
 * Ties each colour value to its asset and its spelling. Load builds the resource path through
 * ToString, while ParseMColors reads the EnumNames table, so the switch and that table must spell
 * every colour alike.
 */
#include "puzzle/marbles/marble_color.h"

#include <string>

#include "platform/core/field_codec.h"
#include "platform/render/material.h"

namespace mw {

void MarbleColor::Describe(TypeBuilder<MarbleColor>& t) {
    t.Field("Type", &MarbleColor::Type);
    t.Field("StandartMateral", &MarbleColor::StandartMateral);
    t.Field("LockedMateral", &MarbleColor::LockedMateral);
    t.Field("ButtonMateral", &MarbleColor::ButtonMateral);
    t.Field("ButtonGreyMaterial", &MarbleColor::ButtonGreyMaterial);
    t.Field("FeedbackMateral", &MarbleColor::FeedbackMateral);
    t.Field("LooseMaterial", &MarbleColor::LooseMaterial);
    t.Field("Color", &MarbleColor::Color);
    t.Field("ColorUI", &MarbleColor::ColorUI);
}

// Yellow asks for "EColors/Yellow"; a value without a case in ToString asks for "EColors/Unknown".
AssetRef<MarbleColor> MarbleColor::Load(MColors color) {
    return Resources::Load<MarbleColor>(std::string("EColors/") + ToString(color));
}

const char* ToString(MColors color) {
    switch (color) {
        case MColors::Blue:
            return "Blue";
        case MColors::Yellow:
            return "Yellow";
    }
    return "Unknown";
}

bool ParseMColors(std::string_view name, MColors& out) {
    // Names and values are paired by index: "Yellow" matches at 1 and takes values[1]. With no
    // match `out` keeps what the caller put there.
    for (std::size_t i = 0; i < std::size(EnumNames<MColors>::names); ++i) {
        if (name == EnumNames<MColors>::names[i]) {
            out = static_cast<MColors>(EnumNames<MColors>::values[i]);
            return true;
        }
    }
    return false;
}

}  // namespace mw
