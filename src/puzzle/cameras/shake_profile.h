#pragma once
// ShakeProfile: one camera shake, a data asset authored in JSON:
//   {"type": "ShakeProfile", "ShakeDuration": 0.4, "ShakeAmplitude": 0.3, "ShakeFrequency": 5,
//    "IsFadingOut": true}
// ShakeProfileID names a profile for MainCamera's profile map. Values that are negative or not
// finite are reported with the asset's path and replaced by the default.
#include <string>

#include "platform/core/asset_database.h"
#include "platform/core/type_info.h"

namespace mw::BaseTemplate {

class ShakeProfile : public DataAsset {
    MW_ASSET(ShakeProfile, DataAsset)

  public:
    static void Describe(TypeBuilder<ShakeProfile>& t);
    void OnLoaded() override;

    float ShakeDuration = 1;      // game seconds
    float ShakeAmplitude = 0.1f;  // the noise's amplitude gain
    float ShakeFrequency = 3;     // the noise's frequency gain
    bool IsFadingOut = true;      // both gains fall linearly to 0 over the duration
};

struct ShakeProfileID {
    static void Describe(TypeBuilder<ShakeProfileID>& t);
    std::string ID = "ShakeProfil_0";
    AssetRef<ShakeProfile> Profile;
};

}  // namespace mw::BaseTemplate
