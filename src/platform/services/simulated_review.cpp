/*
 * Plays a store review flow as two steps that meet in one issued ticket. RequestReview issues the
 * ticket, LaunchReview spends it to open the star dialog, and PressButton turns the answer into a
 * rating and closes the dialog. Callers hear back through callbacks posted on the scheduler with
 * this object as owner.
 */
#include "platform/services/simulated_review.h"

#include <nlohmann/json.hpp>

#include "platform/services/event_recorder.h"

namespace mw {

const char* ToString(ReviewError error) {
    switch (error) {
        case ReviewError::None:
            return "None";
        case ReviewError::NoTicket:
            return "NoTicket";
        case ReviewError::ServiceUnavailable:
            return "ServiceUnavailable";
    }
    return "Unknown";
}

SimulatedReview::SimulatedReview(ServiceScheduler& scheduler, EventRecorder* recorder, Settings settings)
    : _scheduler(scheduler), _recorder(recorder), _settings(settings) {}

SimulatedReview::~SimulatedReview() {
    // The posted callbacks belong to callers who may not expect them once the provider is gone. A
    // dialog still open here ends without its callback being called.
    _scheduler.CancelOwner(this);
}

void SimulatedReview::RequestReview(std::function<void(ReviewTicket, ReviewError)> onDone) {
    const bool fails = _failNextRequest;
    _failNextRequest = false;
    ReviewTicket ticket;
    if (!fails) {
        ticket.id = ++_nextTicket;
        // A newer request replaces the ticket: after tickets 1 and 2, launching 1 answers
        // NoTicket. A failed request leaves an earlier ticket usable.
        _issued = ticket.id;
    }
    if (_recorder) _recorder->Record({{"event", "request"}, {"ok", !fails}});
    _scheduler.Post(
        _settings.requestDelay,
        [ticket, fails, onDone = std::move(onDone)] {
            if (onDone) onDone(ticket, fails ? ReviewError::ServiceUnavailable : ReviewError::None);
        },
        this);
}

void SimulatedReview::LaunchReview(ReviewTicket ticket, std::function<void(ReviewError)> onDone) {
    if (!ticket || ticket.id != _issued || _dialog) {
        _scheduler.Post(
            0,
            [onDone = std::move(onDone)] {
                if (onDone) onDone(ReviewError::NoTicket);
            },
            this);
        return;
    }
    // Spent at launch, so the same ticket cannot open a second dialog.
    _issued = 0;
    _onFlowDone = std::move(onDone);
    _dialog = SimulatedScreen{ServiceScreenKind::ReviewStars,
                              "Enjoying the game?",
                              "Tap a star to rate it.",
                              {"1 star", "2 stars", "3 stars", "4 stars", "5 stars", "Not now"}};
    if (_recorder) _recorder->Record({{"event", "launch"}});
}

bool SimulatedReview::PressButton(int index) {
    if (!_dialog || index < 0 || index > 5) return false;
    _dialog.reset();
    // Index 4 gives 5 stars; index 5, "Not now", gives 0.
    _lastRating = index < 5 ? index + 1 : 0;
    if (_recorder) _recorder->Record({{"event", "answer"}, {"stars", *_lastRating}});
    _scheduler.Post(
        0,
        [onDone = std::move(_onFlowDone)] {
            if (onDone) onDone(ReviewError::None);
        },
        this);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    _onFlowDone = nullptr;
    return true;
}

}  // namespace mw
