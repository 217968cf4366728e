#pragma once
// Per-level choosers: data assets that pick one entry by the current level, so consecutive levels
// wear different colours, materials or props. Each answers its entry at "LEVEL_ID" mod its length
// (a negative stored level counts from the end); an empty list answers nothing, with a warning.
#include <vector>

#include "platform/core/asset_database.h"
#include "platform/core/color.h"

namespace mw {

class Material;

namespace LevelPools {
// Index into a list of `count` entries for the stored level; -1 when count is 0.
int CurrentIndex(int count);
}  // namespace LevelPools

class ColorPool : public DataAsset {
    MW_ASSET(ColorPool, DataAsset)

  public:
    static void Describe(TypeBuilder<ColorPool>& t);
    // White when the list is empty.
    Color GetCurrentColor() const;
    std::vector<Color> Colors;
};

class MaterialPool : public DataAsset {
    MW_ASSET(MaterialPool, DataAsset)

  public:
    static void Describe(TypeBuilder<MaterialPool>& t);
    AssetRef<Material> GetCurrentMaterial() const;
    std::vector<AssetRef<Material>> Materials;
};

class PropPool : public DataAsset {
    MW_ASSET(PropPool, DataAsset)

  public:
    static void Describe(TypeBuilder<PropPool>& t);
    PrefabRef GetCurrentProp() const;
    std::vector<PrefabRef> Props;
};

}  // namespace mw
