/*
 * Each function looks up the Services module of the engine it is given and returns a reference to
 * one provider. Nothing is cached here, so a later call repeats the lookup.
 */
#include "framework/service_access.h"

#include "platform/core/engine.h"
#include "platform/services/services.h"

namespace mw::BaseTemplate {

IAnalytics& AnalyticsService(Engine& engine) {
    return engine.GetModule<Services>().Analytics();
}
ISecondAnalytics& SecondAnalyticsService(Engine& engine) {
    return engine.GetModule<Services>().SecondAnalytics();
}
IPublisherSdk& PublisherSdkService(Engine& engine) {
    return engine.GetModule<Services>().PublisherSdk();
}
INotifications& NotificationService(Engine& engine) {
    return engine.GetModule<Services>().Notifications();
}

}  // namespace mw::BaseTemplate
