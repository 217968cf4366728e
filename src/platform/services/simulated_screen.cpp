/*
 * Turns a SimulatedScreen into rectangles, and those into canvas quads and texts. LayoutScreen
 * does all the geometry from the screen data and the pixel size; DrawScreen calls it afresh on
 * each draw, while ButtonAt takes a layout the caller has made. Nothing is kept between calls, so
 * a press matches the picture only when its layout was made from the same screen and size.
 */
#include "platform/services/simulated_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/canvas_draw_list.h"

namespace mw {
namespace {

constexpr Color kBackdrop{0.02f, 0.02f, 0.04f, 0.92f};
constexpr Color kPanel{0.96f, 0.96f, 0.98f, 1.0f};
constexpr Color kBanner{0.85f, 0.86f, 0.9f, 1.0f};
constexpr Color kButton{0.16f, 0.45f, 0.95f, 1.0f};
constexpr Color kBarTrack{0.3f, 0.3f, 0.35f, 1.0f};
constexpr Color kBarFill{1.0f, 0.78f, 0.15f, 1.0f};
constexpr Color kTitle{0.08f, 0.08f, 0.1f, 1.0f};
constexpr Color kButtonText = Color::White();

void Quad(CanvasDrawList& list, const ServiceRect& r, Color color, float radius) {
    CanvasCommand c;
    c.center = r.center;
    c.size = r.size;
    c.color = color;
    c.cornerRadius = radius;
    list.commands.push_back(c);
}

}  // namespace

// The final return covers values outside the enumerators, which a cast could produce.
const char* ToString(ServiceScreenKind kind) {
    switch (kind) {
        case ServiceScreenKind::Banner:
            return "banner";
        case ServiceScreenKind::RewardedVideo:
            return "rewarded_video";
        case ServiceScreenKind::Interstitial:
            return "interstitial";
        case ServiceScreenKind::PurchaseConfirmation:
            return "purchase_confirmation";
        case ServiceScreenKind::ReviewStars:
            return "review_stars";
        case ServiceScreenKind::PrivacySettings:
            return "privacy_settings";
        case ServiceScreenKind::TrackingAuthorization:
            return "tracking_authorization";
    }
    return "unknown";
}

// Compares distances from the centre with half the size; points exactly on an edge count as
// inside.
bool ServiceRect::Contains(glm::vec2 p) const {
    return std::abs(p.x - center.x) <= size.x * 0.5f && std::abs(p.y - center.y) <= size.y * 0.5f;
}

ScreenLayout LayoutScreen(const SimulatedScreen& screen, glm::vec2 size) {
    ScreenLayout l;
    // The floor of one pixel keeps every scaled size positive when the window has no area.
    const float w = std::max(size.x, 1.0f);
    const float h = std::max(size.y, 1.0f);
    // The shorter side sets the scale, so a landscape window shrinks the panel to suit its height.
    // 1080x1920 gives 1, and 720x1280 gives about 0.67.
    const float unit = std::min(w, h) / 1080.0f;  // the canvas' reference width
    // Buttons past kMaxButtons get no rectangle, so they are neither drawn nor hit; the cap also
    // keeps the loops inside the fixed array.
    l.buttonCount = std::min(screen.buttons.size(), ScreenLayout::kMaxButtons);

    // The banner is a strip along the bottom edge, 150 pixels high at unit 1. Its backdrop and
    // countdown bar stay at zero size.
    if (!screen.fullScreen) {
        const float bannerHeight = std::round(150.0f * unit);
        l.panel = {{w * 0.5f, bannerHeight * 0.5f}, {w, bannerHeight}};
        l.titleCenter = l.panel.center;
        l.titleHeight = bannerHeight * 0.35f;
        return l;
    }

    l.backdrop = {{w * 0.5f, h * 0.5f}, {w, h}};
    const float buttonHeight = 120.0f * unit;
    const float gap = 24.0f * unit;
    const float panelWidth = std::min(w * 0.86f, 900.0f * unit);
    // The panel grows with its buttons. At 1080x1920 with six buttons it is 420 + 6 * 144 = 1284
    // high, so its top is at 960 + 642 = 1602.
    const float panelHeight = 420.0f * unit + static_cast<float>(l.buttonCount) * (buttonHeight + gap);
    l.panel = {{w * 0.5f, h * 0.5f}, {panelWidth, panelHeight}};
    const float top = l.panel.center.y + panelHeight * 0.5f;
    l.titleHeight = 64.0f * unit;
    l.titleCenter = {w * 0.5f, top - 110.0f * unit};
    l.bodyCenter = {w * 0.5f, top - 220.0f * unit};
    if (screen.secondsLeft >= 0)
        l.countdownBar = {{w * 0.5f, top - 300.0f * unit}, {panelWidth * 0.8f, 24.0f * unit}};
    // Y grows upwards, so the rows step down by subtraction. In the same example the first button
    // is centred at 1602 - 360 - 60 = 1182 and the sixth at 462, which leaves 84 pixels below it.
    // Changing a height here means changing the 420 above too.
    float y = top - 360.0f * unit - buttonHeight * 0.5f;
    for (std::size_t i = 0; i < l.buttonCount; ++i) {
        l.buttons[i] = {{w * 0.5f, y}, {panelWidth * 0.7f, buttonHeight}};
        y -= buttonHeight + gap;
    }
    return l;
}

// Returns the lowest matching index, the same index the screen's button list uses.
int ButtonAt(const ScreenLayout& layout, glm::vec2 point) {
    for (std::size_t i = 0; i < layout.buttonCount; ++i)
        if (layout.buttons[i].Contains(point)) return static_cast<int>(i);
    return -1;
}

void DrawScreen(const SimulatedScreen& screen, glm::vec2 screenSize, CanvasDrawList& list,
                const ServiceTextDrawer& text) {
    const ScreenLayout l = LayoutScreen(screen, screenSize);
    if (!screen.fullScreen) {
        Quad(list, l.panel, kBanner, 0);
        if (text) text(list, screen.title, l.titleCenter, l.titleHeight, kTitle);
        return;
    }
    Quad(list, l.backdrop, kBackdrop, 0);
    // titleHeight is 64 units here, so this recovers the scale and gives a radius of 36 units.
    Quad(list, l.panel, kPanel, 36.0f * l.titleHeight / 64.0f);
    if (l.countdownBar.size.x > 0) {
        Quad(list, l.countdownBar, kBarTrack, l.countdownBar.size.y * 0.5f);
        // The elapsed share: 12 of 30 seconds left gives 0.6. A total of zero shows a full bar
        // instead of dividing by zero.
        const float done = screen.totalSeconds > 0
                               ? std::clamp(1.0f - screen.secondsLeft / screen.totalSeconds, 0.0f, 1.0f)
                               : 1.0f;
        ServiceRect fill = l.countdownBar;
        fill.size.x *= done;
        // Shifts the centre left by half the missing width, so the fill keeps the track's left
        // edge. A 720 wide track at 0.6 has a 432 wide fill, moved by 144.
        fill.center.x = l.countdownBar.center.x - (l.countdownBar.size.x - fill.size.x) * 0.5f;
        if (fill.size.x > 0) Quad(list, fill, kBarFill, fill.size.y * 0.5f);
    }
    for (std::size_t i = 0; i < l.buttonCount; ++i)
        Quad(list, l.buttons[i], kButton, l.buttons[i].size.y * 0.3f);
    if (!text) return;
    text(list, screen.title, l.titleCenter, l.titleHeight, kTitle);
    std::string body = screen.body;
    if (screen.secondsLeft >= 0) {
        char buf[32];
        // Rounds up, so 4.2 seconds reads "5 s" and zero appears only once the time is up.
        std::snprintf(buf, sizeof buf, "%s%d s", body.empty() ? "" : "  ",
                      static_cast<int>(std::ceil(screen.secondsLeft)));
        body += buf;
    }
    text(list, body, l.bodyCenter, l.titleHeight * 0.6f, kTitle);
    for (std::size_t i = 0; i < l.buttonCount; ++i)
        text(list, screen.buttons[i], l.buttons[i].center, l.titleHeight * 0.7f, kButtonText);
}

}  // namespace mw
