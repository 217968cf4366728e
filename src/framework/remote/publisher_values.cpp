/*
 * Passes each read to the publisher SDK service of the current engine, looked up again on every
 * call, and returns `def` itself when Engine::Current() gives null.
 */
#include "framework/remote/publisher_values.h"

#include "framework/service_access.h"
#include "platform/core/engine.h"
#include "platform/services/publisher_sdk.h"

namespace mw::BaseTemplate {

int PublisherValues::GetInt(std::string_view key, int def) {
    Engine* engine = Engine::Current();
    return engine ? PublisherSdkService(*engine).GetRemoteInt(key, def) : def;
}

float PublisherValues::GetFloat(std::string_view key, float def) {
    Engine* engine = Engine::Current();
    return engine ? PublisherSdkService(*engine).GetRemoteFloat(key, def) : def;
}

}  // namespace mw::BaseTemplate
