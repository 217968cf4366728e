#pragma once
// The thumbnail tool: pictures of the catalogue's items (and of the levels) made by the game itself.
// ItemsScreenshotsTaker shows the items under `itemsParent` one at a time and asks its
// TriggerCapture for one transparent PNG each; CaptureScreenshot holds the two ways of capturing a
// camera. Development builds only: it writes files next to the game's assets.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class Camera;
class Transform;

namespace CaptureScreenshot {
// Renders `camera` over black and over white and keeps the difference as alpha. False (one error
// line) without GL or when the file cannot be written. The camera is left as it was.
bool CaptureTransparentScreenshot(Camera& camera, int width, int height,
                                  const std::string& screengrabfile_path);
// One render over a fully transparent background.
bool SimpleCaptureTransparentScreenshot(Camera& camera, int width, int height,
                                        const std::string& screengrabfile_path);
}  // namespace CaptureScreenshot

// A name as it may appear in a file name: letters, digits, '_' and '-'; anything else becomes '_'
// ("" becomes "_"), so no name can climb out of the thumbnails folder.
std::string ThumbnailFileStem(std::string_view name);

class TriggerCapture : public Component {
    MW_COMPONENT(TriggerCapture, Component)

  public:
    static void Describe(TypeBuilder<TriggerCapture>& t);
    static constexpr const char* kFolder = "ItemsThumbnails";

    std::uint32_t screenshotLayer = 0xFFFFFFFFu;
    bool UseSimple = false;
    int SizeX = 512;
    int SizeY = 512;
    // Where ItemsThumbnails/ is made; empty: the process's working folder.
    std::string WorkingFolder;
    // What follows the name: empty stamps the local time ("HH-mm-ss-fff"); the command-line tool
    // passes "0" so that a rerun replaces the committed pictures instead of adding new ones.
    std::string Stamp;

    // The file the next capture of `name` goes to, relative to the working folder.
    std::string RelativePathFor(std::string_view name) const;
    // Captures the main camera; answers the file written, or "" after an error line.
    std::filesystem::path TakeNewScreenshot(std::string_view name);
};

class ItemsScreenshotsTaker : public Component {
    MW_COMPONENT(ItemsScreenshotsTaker, Component)

  public:
    static void Describe(TypeBuilder<ItemsScreenshotsTaker>& t);

    Ref<TriggerCapture> triggerCapture;
    Ref<Transform> itemsParent;
    std::vector<Ref<Transform>> items;

    // One picture per item, named after it; answers the files written.
    std::vector<std::filesystem::path> TakeScreenshots();
    void SetupItems();
    void ShowAllItems(bool show);
};

}  // namespace mw
