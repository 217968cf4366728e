/*
 * Photographs a set of scene objects one at a time and writes each picture as a PNG.
 * TakeScreenshots gathers the active children of itemsParent, hides them all, shows each alone
 * while TriggerCapture renders the main camera, and finally shows them all again. TriggerCapture
 * settles folder and file name, then hands over to one of the two CaptureScreenshot functions,
 * which share WriteCapture for the output. A capture that fails comes back as an empty path and is
 * left out of the result, so the remaining items still get their turn.
 */
#include "meta/gallery/items_screenshots_taker.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/capture.h"
#include "platform/render/rgba_image.h"

namespace mw {

namespace {

// An empty optional means the render gave no picture; it is reported with the path it was meant
// for, and no file is written.
bool WriteCapture(const std::optional<RgbaImage>& image, const std::string& path) {
    if (!image) {
        Log::Error("CaptureScreenshot : no picture for \"" + path + "\" (no GL context)");
        return false;
    }
    return WritePng(path, *image);
}

void SetLayerDeep(Transform& t, int layer) {
    t.Owner().SetLayer(layer);
    for (Transform* c : t.Children()) SetLayerDeep(*c, layer);
}

// The tool is a designer's: the local time tells two runs of one afternoon apart.
std::string LocalTimeStamp() {
    // Seconds and milliseconds are both taken from this one reading, so they belong to the same
    // instant. 14:03:09 and 42 ms gives "14-03-09-042".
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d-%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(ms));
    return text;
}

}  // namespace

namespace CaptureScreenshot {

// Renders with the camera's current CullingMask, so the caller has to set the mask before the
// call.
bool CaptureTransparentScreenshot(Camera& camera, int width, int height,
                                  const std::string& screengrabfile_path) {
    return WriteCapture(Capture::TransparentCameraImage(camera, width, height, camera.CullingMask),
                        screengrabfile_path);
}

bool SimpleCaptureTransparentScreenshot(Camera& camera, int width, int height,
                                        const std::string& screengrabfile_path) {
    return WriteCapture(Capture::CameraImage(camera, width, height, Color::Clear(), camera.CullingMask),
                        screengrabfile_path);
}

}  // namespace CaptureScreenshot

// Works byte by byte, so a two-byte UTF-8 letter becomes two underscores. Different names can
// share a stem: "Red Car" and "Red.Car" both give "Red_Car".
std::string ThumbnailFileStem(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-';
        out.push_back(plain ? c : '_');
    }
    return out.empty() ? "_" : out;
}

void TriggerCapture::Describe(TypeBuilder<TriggerCapture>& t) {
    t.Field("screenshotLayer", &TriggerCapture::screenshotLayer);
    t.Field("UseSimple", &TriggerCapture::UseSimple);
    t.Field("SizeX", &TriggerCapture::SizeX).Min(1);
    t.Field("SizeY", &TriggerCapture::SizeY).Min(1);
    t.Field("WorkingFolder", &TriggerCapture::WorkingFolder);
    t.Field("Stamp", &TriggerCapture::Stamp);
}

std::string TriggerCapture::RelativePathFor(std::string_view name) const {
    // Emptiness is tested before cleaning, because ThumbnailFileStem turns "" into "_" and the
    // time would never be used. Name "Red Car" with stamp "0" gives
    // "ItemsThumbnails/Red_Car_0.png".
    const std::string stamp = Stamp.empty() ? LocalTimeStamp() : ThumbnailFileStem(Stamp);
    return std::string(kFolder) + "/" + ThumbnailFileStem(name) + "_" + stamp + ".png";
}

std::filesystem::path TriggerCapture::TakeNewScreenshot(std::string_view name) {
    Camera* camera = Camera::Main();
    if (!camera) {
        Log::Error("TriggerCapture : no main camera; no picture of \"" + std::string(name) + "\"");
        return {};
    }
    // Both capture functions read the mask from the camera, so it is set before either runs.
    camera->CullingMask = screenshotLayer;
    const std::filesystem::path root =
        WorkingFolder.empty() ? std::filesystem::current_path() : std::filesystem::path(WorkingFolder);
    std::error_code ec;
    // A folder that already exists is no error here. The error_code overload reports a failure
    // through `ec` instead of throwing, which lets it end as a log line and an empty path.
    std::filesystem::create_directories(root / kFolder, ec);
    if (ec) {
        Log::Error("TriggerCapture : cannot make " + (root / kFolder).string() + ": " + ec.message());
        return {};
    }
    // Built once and kept: with an empty Stamp a second call would read the clock again and could
    // name another file than the one written.
    const std::filesystem::path path = root / RelativePathFor(name);
    const bool ok = UseSimple
                        ? CaptureScreenshot::SimpleCaptureTransparentScreenshot(*camera, SizeX, SizeY, path)
                        : CaptureScreenshot::CaptureTransparentScreenshot(*camera, SizeX, SizeY, path);
    return ok ? path : std::filesystem::path();
}

void ItemsScreenshotsTaker::Describe(TypeBuilder<ItemsScreenshotsTaker>& t) {
    t.Field("triggerCapture", &ItemsScreenshotsTaker::triggerCapture);
    t.Field("itemsParent", &ItemsScreenshotsTaker::itemsParent);
    t.Field("items", &ItemsScreenshotsTaker::items);
}

// Rebuilds the list from scratch, so earlier entries are dropped. Without a parent it stays empty
// and TakeScreenshots writes nothing.
void ItemsScreenshotsTaker::SetupItems() {
    items.clear();
    Transform* parent = itemsParent.Get();
    if (!parent) return;
    const int layer = Owner().Layer();
    for (Transform* child : parent->Children()) {
        // Children switched off in the scene get no picture, and since they never enter `items`,
        // ShowAllItems does not switch them on either.
        if (!child->Owner().ActiveSelf()) continue;
        // The renderers sit below the item's root: the whole item moves to the tool's layer.
        SetLayerDeep(*child, layer);
        items.emplace_back(child);
    }
    ShowAllItems(true);
}

void ItemsScreenshotsTaker::ShowAllItems(bool show) {
    for (const Ref<Transform>& item : items)
        if (Transform* t = item.Get()) t->Owner().SetActive(show);
}

std::vector<std::filesystem::path> ItemsScreenshotsTaker::TakeScreenshots() {
    std::vector<std::filesystem::path> written;
    TriggerCapture* capture = triggerCapture.Get();
    if (!capture) {
        Log::Error("ItemsScreenshotsTaker : no TriggerCapture; nothing captured");
        return written;
    }
    // The items must be gathered before they are hidden, since SetupItems skips inactive children.
    SetupItems();
    ShowAllItems(false);
    for (const Ref<Transform>& item : items) {
        Transform* t = item.Get();
        if (!t) continue;
        t->Owner().SetActive(true);
        // The file is named after the item's object, so with a fixed Stamp two items of the same
        // name go to the same path.
        if (auto path = capture->TakeNewScreenshot(t->Owner().Name()); !path.empty()) written.push_back(path);
        t->Owner().SetActive(false);
    }
    // Also needed for the next run: items left hidden here would be skipped by SetupItems.
    ShowAllItems(true);
    return written;
}

}  // namespace mw
