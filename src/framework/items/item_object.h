#pragma once
// ItemObject: one cosmetic item (a marble skin or a board palette) that the shop sells and the
// success screen awards. AmbiantColorsPalette: the look of the board for one background item.
// Both are authored data assets shared by the puzzle, the screens and the meta game, so they live
// here under the roles that hand them around (framework/roles/inventory_roles.h).
//   {"type": "ItemObject", "label": "ball_glass", "itemType": "ball", "galleryCategory": "Marbles",
//    "price": 300, "buyingType": "Currency", "thumbnail": "ItemsThumbnails/ball_glass_0"}
#include <cstdint>
#include <string>

#include "platform/core/asset_database.h"
#include "platform/core/type_info.h"
#include "platform/ui/sprite.h"

namespace mw {

class Material;

enum class BuyingType : std::int32_t { Currency = 0, IAP = 1, RV = 2 };

template <>
struct EnumNames<BuyingType> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"Currency", "IAP", "RV"};
    static constexpr long long values[] = {0, 1, 2};
};

class ItemObject : public DataAsset {
    MW_ASSET(ItemObject, DataAsset)

  public:
    static void Describe(TypeBuilder<ItemObject>& t);

    static constexpr const char* kBall = "ball";
    static constexpr const char* kBackground = "background";

    std::string label;            // unique; the key its state is stored under
    std::string itemType;         // "ball" or "background"
    std::string galleryCategory;  // the shop tab that lists it
    std::int32_t price = 0;       // coins; 0 for free items
    PrefabRef mesh;               // the shop's 3D preview
    SpriteRef thumbnail;          // shop cell and unlock gauge picture
    BuyingType buyingType = BuyingType::Currency;
    // The product's name (its record's ItemName) for items bought with money; empty otherwise.
    std::string iapitem;
};

class AmbiantColorsPalette : public DataAsset {
    MW_ASSET(AmbiantColorsPalette, DataAsset)

  public:
    static void Describe(TypeBuilder<AmbiantColorsPalette>& t);

    AssetRef<Material> Tube;        // second material of the tubes; the button board
    AssetRef<Material> Edge;        // first material of the tubes; the spawners' default mill
    AssetRef<Material> Background;  // the board background
    PrefabRef EmitterMillPrefab;    // replaces each spawner's mill when set
};

}  // namespace mw
