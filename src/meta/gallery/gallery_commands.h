#pragma once
// Driver commands of the gallery: read, open, close, press a cell, swipe.
namespace mw {
void RegisterGalleryCommands();
}
