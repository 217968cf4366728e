#pragma once
// PublisherValues: the one way game code reads the publisher SDK's remote values. The SDK answers
// `def` while it is not ready or has no value for the key; without a running engine so does this.
// Main thread.
#include <string_view>

namespace mw::BaseTemplate {

struct PublisherValues {
    static int GetInt(std::string_view key, int def);
    static float GetFloat(std::string_view key, float def);
};

}  // namespace mw::BaseTemplate
