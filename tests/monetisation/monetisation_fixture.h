#pragma once
// Scaffolding for the monetisation tests: the framework fixture with the monetisation types, a build
// order of an entry scene holding the managers and two level scenes, the simulated services, and
// stand-ins that journal callbacks.
#include <optional>
#include <string>
#include <vector>

#include "framework/framework_fixture.h"
#include "monetisation/ads/ad_manager_nb.h"
#include "monetisation/monetisation_registry.h"
#include "platform/ui/ui_types.h"

namespace mw::test {

// What a callback received; nullopt until it is called. `calls` counts every call.
struct CallbackLog {
    std::optional<bool> value;
    int calls = 0;
    std::function<void(bool)> Callback() {
        return [this](bool success) {
            value = success;
            ++calls;
        };
    }
};

class MonetisationTest : public FrameworkTest {
  protected:
    MonetisationTest() {
        RegisterUiTypes();
        RegisterMonetisationTypes();
        _wasDevelopment = BuildFlavour::IsDevelopment();
        BuildFlavour::SetDevelopment(false);
        WriteStandardData({"scenes/level_a", "scenes/level_b"});
        engine->SetBuildOrder({"scenes/entry", "scenes/level_a", "scenes/level_b"});
        WriteScene("scenes/level_a", LevelObjects());
        WriteScene("scenes/level_b", LevelObjects());
    }
    ~MonetisationTest() override { BuildFlavour::SetDevelopment(_wasDevelopment); }

    // Writes the entry scene with `objects` after the ads manager.
    void WriteEntry(const nlohmann::json& extra = nlohmann::json::array()) {
        nlohmann::json objects =
            nlohmann::json::array({{{"name", "Ads"}, {"components", {{{"type", "AdManagerNB"}}}}}});
        for (const auto& o : extra) objects.push_back(o);
        WriteScene("scenes/entry", objects);
    }
    // The entry scene, then frames until the publisher SDK is ready and its interstitial and
    // banner have loaded.
    void StartEntry() {
        Load(0);
        StepSeconds(2.5);
    }
    AdManagerNB& Ads() {
        AdManagerNB* ads = AdManagerNB::Instance();
        EXPECT_NE(ads, nullptr);
        return *ads;
    }
    double Unscaled() const { return engine->GetClocks().unscaledNow; }
    void StepUntil(double unscaled) {
        while (Unscaled() < unscaled) Step();
    }
    // Entries of the "analytics" recorder with this event name.
    std::vector<nlohmann::json> AnalyticsEvents(const std::string& event) {
        std::vector<nlohmann::json> out;
        for (auto& e : Recorded("analytics"))
            if (e.value("event", "") == event) out.push_back(e);
        return out;
    }

  private:
    bool _wasDevelopment = false;
};

}  // namespace mw::test
