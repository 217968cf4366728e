#pragma once
// MarbleColor: the look of one marble colour, authored as assets/resources/EColors/<Name>.asset.json.
// Every coloured element of the puzzle loads it by colour when it needs it; nothing caches it globally.
#include <cstdint>
#include <string>

#include "platform/core/asset_database.h"
#include "platform/core/color.h"
#include "platform/core/type_info.h"

namespace mw {

class Material;

class MarbleColor : public DataAsset {
    MW_ASSET(MarbleColor, DataAsset)

  public:
    // Value names double as resource names ("EColors/Blue").
    enum class MColors : std::int32_t { Blue = 0, Yellow = 1 };

    static void Describe(TypeBuilder<MarbleColor>& t);

    MColors Type = MColors::Blue;
    AssetRef<Material> StandartMateral;
    AssetRef<Material> LockedMateral;
    AssetRef<Material> ButtonMateral;
    AssetRef<Material> ButtonGreyMaterial;
    AssetRef<Material> FeedbackMateral;
    AssetRef<Material> LooseMaterial;
    // Trail colour.
    ::mw::Color Color = {1, 1, 1, 1};
    // User-interface colour (slots of the in-game row).
    ::mw::Color ColorUI = {0, 0, 1, 1};

    // The asset of `color` from the build's resources; nullptr (with the loader's error line) when it
    // is missing or broken. Main thread.
    static AssetRef<MarbleColor> Load(MColors color);
};

using MColors = MarbleColor::MColors;

// "Blue", "Yellow"; "Unknown" for a value outside the enum.
const char* ToString(MColors color);
// False for a name that is not a colour (exact spelling).
bool ParseMColors(std::string_view name, MColors& out);

template <>
struct EnumNames<MarbleColor::MColors> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"Blue", "Yellow"};
    static constexpr long long values[] = {0, 1};
};

}  // namespace mw
