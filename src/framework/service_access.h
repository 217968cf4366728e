#pragma once
// The outside services as the framework reaches them: the running engine's Services module. Kept
// behind functions so framework headers do not pull in every provider's header.
namespace mw {
class Engine;
class IAnalytics;
class ISecondAnalytics;
class IPublisherSdk;
class INotifications;
}  // namespace mw

namespace mw::BaseTemplate {

IAnalytics& AnalyticsService(Engine& engine);
ISecondAnalytics& SecondAnalyticsService(Engine& engine);
IPublisherSdk& PublisherSdkService(Engine& engine);
INotifications& NotificationService(Engine& engine);

}  // namespace mw::BaseTemplate
