#pragma once
// What the monetisation layer registers with the engine. Called by the game's registry (and by
// tests) before any engine is created.
namespace mw {

// The ads manager, the purchase manager, product records, the No-Ads panel and the store test screen.
void RegisterMonetisationTypes();
// Automation-driver commands: "read_ads", "show_rv", "show_is", "buy_item", "restore_purchases",
// "read_monetisation_callbacks", "read_products", "read_no_ads".
void RegisterMonetisationCommands();

}  // namespace mw
