#pragma once
// IReview: the in-app review service. A ticket is requested first, then the flow is launched with it;
// the service never says whether the player rated. Callbacks run on the main thread, on later frames.
#include <cstdint>
#include <functional>
#include <string>

namespace mw {

struct ReviewTicket {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

enum class ReviewError { None, NoTicket, ServiceUnavailable };

const char* ToString(ReviewError error);

class IReview {
  public:
    virtual ~IReview() = default;
    // `onDone` receives a ticket and ReviewError::None, or an empty ticket and the error.
    virtual void RequestReview(std::function<void(ReviewTicket, ReviewError)> onDone) = 0;
    // A ticket works once. `onDone` runs when the flow has closed (or at once, on a later frame, with
    // NoTicket for a used or empty ticket).
    virtual void LaunchReview(ReviewTicket ticket, std::function<void(ReviewError)> onDone) = 0;
};

}  // namespace mw
