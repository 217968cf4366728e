#pragma once
// What the simulated services put on screen (videos, interstitials, the banner, confirmation and
// rating dialogs, the privacy page), as plain data that tests and the automation driver read, plus
// the few quads that draw it on top of the canvas. Text goes through a hook the UI layer supplies.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/color.h"

namespace mw {

struct CanvasDrawList;

enum class ServiceScreenKind : std::uint8_t {
    Banner,
    RewardedVideo,
    Interstitial,
    PurchaseConfirmation,
    ReviewStars,
    PrivacySettings,
    TrackingAuthorization,
};

const char* ToString(ServiceScreenKind kind);

struct SimulatedScreen {
    ServiceScreenKind kind = ServiceScreenKind::Banner;
    std::string title;
    std::string body;
    // Pressed by index: SimulatedServices::PressButton(n).
    std::vector<std::string> buttons;
    // Countdown of videos and interstitials; negative when the screen has none.
    float secondsLeft = -1;
    float totalSeconds = 0;
    // Full-screen screens take every press; the banner only presses on itself.
    bool fullScreen = true;
};

struct ServiceRect {
    glm::vec2 center{0};
    glm::vec2 size{0};
    bool Contains(glm::vec2 p) const;
};

// Where a screen's parts sit on a screen of `screenSize` pixels (origin bottom left). Drawing and
// hit-testing both use it, so what is seen is what is pressed.
struct ScreenLayout {
    static constexpr std::size_t kMaxButtons = 8;
    ServiceRect backdrop;  // zero size for the banner
    ServiceRect panel;
    ServiceRect countdownBar;  // zero size without a countdown
    float titleHeight = 0;
    glm::vec2 titleCenter{0};
    glm::vec2 bodyCenter{0};
    std::array<ServiceRect, kMaxButtons> buttons{};
    std::size_t buttonCount = 0;
};

ScreenLayout LayoutScreen(const SimulatedScreen& screen, glm::vec2 screenSize);
// The button under `point`, or -1.
int ButtonAt(const ScreenLayout& layout, glm::vec2 point);

// Draws `text` centred on `center`, `pixelHeight` tall. Supplied by the UI layer once it has a font.
using ServiceTextDrawer = std::function<void(CanvasDrawList& list, std::string_view text, glm::vec2 center,
                                             float pixelHeight, Color color)>;

// Appends the screen's quads (and, with a text drawer, its texts) to `list`.
void DrawScreen(const SimulatedScreen& screen, glm::vec2 screenSize, CanvasDrawList& list,
                const ServiceTextDrawer& text);

}  // namespace mw
