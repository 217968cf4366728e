#pragma once
// SimulatedReview: the in-app review flow as a star dialog. A ticket comes a moment after the request;
// launching shows five star buttons and "Not now"; any answer closes the flow. The rating is recorded
// for tests, although (as with the real service) the game is never told.
#include <functional>
#include <optional>

#include "platform/services/review.h"
#include "platform/services/service_scheduler.h"
#include "platform/services/simulated_screen.h"

namespace mw {

class EventRecorder;

class SimulatedReview final : public IReview {
  public:
    struct Settings {
        double requestDelay = 0.2;
    };
    // `scheduler` must outlive the provider; `recorder` may be null.
    SimulatedReview(ServiceScheduler& scheduler, EventRecorder* recorder, Settings settings);
    ~SimulatedReview() override;

    void RequestReview(std::function<void(ReviewTicket, ReviewError)> onDone) override;
    void LaunchReview(ReviewTicket ticket, std::function<void(ReviewError)> onDone) override;

    // The next request fails with ServiceUnavailable.
    void ScriptRequestFailure() { _failNextRequest = true; }
    // Stars given in the last flow (1..5); 0 for "Not now"; nullopt before any answer.
    std::optional<int> LastRating() const { return _lastRating; }

    // ---- screen: buttons 0..4 give 1..5 stars, 5 is "Not now" ----
    const SimulatedScreen* Screen() const { return _dialog ? &*_dialog : nullptr; }
    bool PressButton(int index);

  private:
    ServiceScheduler& _scheduler;
    EventRecorder* _recorder;
    Settings _settings;
    std::uint64_t _nextTicket = 0;
    std::uint64_t _issued = 0;  // the one ticket not used yet
    bool _failNextRequest = false;
    std::optional<int> _lastRating;
    std::optional<SimulatedScreen> _dialog;
    std::function<void(ReviewError)> _onFlowDone;
};

}  // namespace mw
