#!/usr/bin/env python3
"""Writes the gallery: one GalleryLevelScriptable per level (assets/data/gallery), in the order the
level pipeline plays them, then the bonus levels; the gallery panel and its templates
(assets/prefabs/ui/gallery*.prefab.json), drawn with canvas shapes at the 1080-wide reference; and
the cells' "appear" animation. Pictures are the ones `marbleway --thumbnails` renders into
assets/resources/ItemsThumbnails (a level without one shows its number).

Run from anywhere: python3 tools/gallery/make_gallery.py (tools/make_pictures.sh runs it).
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
PIPELINE = "data/pipelines/pipeline_variant_0"
LEVELS_PER_WORLD = 10  # the worlds' block (WorldsDetails.LevelPerWorld)
LEVELS_PER_THEME = 5
THEMES = ["Meadow", "Brook", "Canyon", "Summit", "Harbour", "Orchard", "Glacier", "Lagoon"]


def write(rel, obj, indent=1):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(obj, f, indent=indent)
        f.write("\n")


def picture(name):
    if os.path.exists(os.path.join(ROOT, "resources", "ItemsThumbnails", name + ".png")):
        return "ItemsThumbnails/" + name
    return None


with open(os.path.join(ROOT, PIPELINE + ".asset.json")) as f:
    pipeline = json.load(f)
regular = [s for s in pipeline.get("TutorialScenes", []) + pipeline.get("LoopingScenes", [])]
bonus = pipeline.get("BonusScenes", [])

levels = []
for i, scene in enumerate(regular + bonus):
    name = scene.split("/")[-1]
    is_bonus = i >= len(regular)
    last_world = (len(regular) - 1) // LEVELS_PER_WORLD
    entry = {"type": "GalleryLevelScriptable",
             "worldIndex": last_world if is_bonus else i // LEVELS_PER_WORLD,
             "theme": "Bonus" if is_bonus else THEMES[(i // LEVELS_PER_THEME) % len(THEMES)],
             "isBonus": is_bonus, "scene": scene}
    unlocked = picture(name + "_0")
    locked = picture(name + "_locked_0") if is_bonus else unlocked
    if locked:
        entry["thumbnailLocked"] = locked
    if unlocked:
        entry["thumbnailUnlocked"] = unlocked
    write("data/gallery/%s.asset.json" % name, entry, indent=2)
    levels.append({"asset": "data/gallery/" + name})


def rt(amin, amax, size, pos=(0, 0), pivot=None):
    t = {"type": "RectTransform", "AnchorMin": list(amin), "AnchorMax": list(amax), "SizeDelta": list(size),
         "AnchoredPosition": list(pos)}
    if pivot:
        t["Pivot"] = list(pivot)
    return t


def centre(size, pos=(0, 0)):
    return rt((0.5, 0.5), (0.5, 0.5), size, pos)


def fill(size=(0, 0), pos=(0, 0)):
    return rt((0, 0), (1, 1), size, pos)


def image(color, radius=0, raycast=False, shape=None, sprite=None):
    c = {"type": "Image", "Color": list(color), "CornerRadius": radius, "RaycastTarget": raycast}
    if shape:
        c["Shape"] = shape
    if sprite:
        c["Sprite"] = sprite
    return c


def label(text, size, color=(1, 1, 1, 1)):
    return {"type": "Label", "Text": text, "FontSize": size, "Color": list(color), "AlignH": "Center",
            "AlignV": "Middle", "RaycastTarget": False, "Font": "DejaVuSans-Bold"}


def obj(name, transform, components=(), children=(), active=True):
    o = {"name": name, "transform": transform, "components": list(components), "children": list(children)}
    if not active:
        o["active"] = False
    return o


NAVY = (0.23, 0.22, 0.47, 1)
LOCK = (0.35, 0.35, 0.5, 0.95)


def lock(name, size, pos):
    s = size / 64.0
    return obj(name, centre((64 * s, 64 * s), pos), [image(LOCK, 16 * s)],
               [obj("Shackle", centre((36 * s, 34 * s), (0, 34 * s)), [image(LOCK, 18 * s)]),
                obj("Hole", centre((14 * s, 14 * s), (0, 3 * s)), [image((1, 1, 1, 0.9), shape="Circle")])])


def star(k, x):
    return obj("Star%d" % k, centre((74, 74), (x, 0)), [image((1, 1, 1, 1), sprite="sprites/end/star_empty")],
               [obj("Full", centre((74, 74)), [image((1, 1, 1, 1), sprite="sprites/end/star")])])


cell = obj("GalleryCell", centre((300, 380)), [
    image((1, 1, 1, 0), raycast=True),
    {"type": "Animator", "Controller": {"asset": "data/look/animators/gallery_cell"}},
    {"type": "GalleryLevel",
     "openHolder": {"ref": "Open"}, "openBackground": {"ref": "Open/Background"},
     "completedHolder": {"ref": "Completed"}, "completedBackground": {"ref": "Completed/Background"},
     "completedBackgroundBonus": {"ref": "Completed/BackgroundBonus"},
     "levelSprite": {"ref": "Picture", "component": "Image"}, "lockSprite": {"ref": "Lock", "component": "Image"},
     "numText": {"ref": "Number", "component": "Label"}, "stars": {"ref": "Stars"},
     "star1": {"ref": "Stars/Star1"}, "star1Full": {"ref": "Stars/Star1/Full"},
     "star2": {"ref": "Stars/Star2"}, "star2Full": {"ref": "Stars/Star2/Full"},
     "star3": {"ref": "Stars/Star3"}, "star3Full": {"ref": "Stars/Star3/Full"}, "rv": {"ref": "Video"}}], [
    obj("Open", centre((300, 380)), [image((0.78, 0.8, 0.93, 1), 44)],
        [obj("Background", centre((276, 356)), [image((0.9, 0.91, 0.98, 1), 36)])]),
    obj("Completed", centre((300, 380)), [image((1, 0.8, 0.25, 1), 44)],
        [obj("Background", centre((276, 356)), [image((1, 1, 1, 1), 36)]),
         obj("BackgroundBonus", centre((276, 356)), [image((1, 0.9, 0.96, 1), 36)], active=False)]),
    obj("Picture", centre((220, 330), (0, 10)), [image((1, 1, 1, 1))]),
    obj("Number", centre((240, 200), (0, 20)), [label("1", 110, NAVY)]),
    lock("Lock", 84, (96, 136)),
    obj("Stars", centre((260, 80), (0, -150)), [image((0.23, 0.22, 0.47, 0.55), 40)],
        [star(1, -80), star(2, 0), star(3, 80)], active=False),
    obj("Video", centre((210, 70), (0, -150)), [image((0.36, 0.8, 0.35, 1), 35)],
        [obj("Text", fill(), [label("VIDEO", 40)])], active=False),
])

header = obj("GalleryHeader", rt((0, 1), (1, 1), (0, 110), pivot=(0.5, 1)), [image((0.42, 0.55, 1, 1), 55)], [
    obj("Text", fill(), [label("THEME", 56)]),
    lock("Locks", 64, (380, 0)),
])
header["children"][1]["active"] = False

grid = obj("GalleryGrid", rt((0, 1), (1, 1), (0, 400), pivot=(0.5, 1)), [
    {"type": "GridLayout", "CellSize": [300, 380], "Spacing": [30, 30], "Columns": 3, "Padding": [0, 0, 0, 0],
     "Alignment": "UpperCenter", "FitHeight": True}])

page = obj("GalleryPage", rt((0.5, 0), (0.5, 0), (1080, 1600), pivot=(0.5, 0)), [
    image((1, 1, 1, 0), raycast=True),
    {"type": "ScrollView", "Content": {"ref": "Viewport/Content"}, "Viewport": {"ref": "Viewport"},
     "Vertical": True, "Horizontal": False, "ClipContent": True}], [
    obj("Viewport", fill(), [image((1, 1, 1, 0))], [
        obj("Content", rt((0, 1), (1, 1), (0, 1000), pivot=(0.5, 1)),
            [{"type": "VerticalLayout", "Spacing": 28, "Padding": [60, 60, 30, 60], "FitHeight": True}])])])

arrow_color = (0.42, 0.55, 1, 1)
panel = obj("Gallery", fill(), [
    {"type": "UIGroup", "Alpha": 0, "Interactable": False, "BlocksInput": False},
    {"type": "Gallery", "_levels": levels, "_levelAmountToSkip": 1, "_isLevelLockable": True,
     "_showTheme": True, "_isLastThemeLevelBonus": True, "_showStars": True, "_galleryWorldAmount": 2,
     "_galleryLevelAmountPerTheme": LEVELS_PER_THEME, "_galleryLevelAmountPerWorld": 0,
     "_galleryTitle": {"ref": "Title", "component": "Label"}, "_galleryTitleLabel": "GALLERY ",
     "_galleryWorldArrowRight": {"ref": "ArrowRight"}, "_galleryWorldArrowLeft": {"ref": "ArrowLeft"},
     "_galleryWorldSwitchSwipeScreenRatio": 0.2, "_galleryWorldSwitchDuration": 0.4,
     "_galleryWorldSwitchCurve": {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 2.4},
                                           {"time": 1, "value": 1, "inTangent": 0, "outTangent": 0}]},
     "_galleryScrollViewHolder": {"ref": "Pages", "component": "RectTransform"},
     "_galleryScrollViewPrefab": {"asset": "prefabs/ui/gallery_page"},
     "_galleryScrollViewSeparationPrefab": {"asset": "prefabs/ui/gallery_header"},
     "_galleryGridPrefab": {"asset": "prefabs/ui/gallery_grid"},
     "_galleryLevelPrefab": {"asset": "prefabs/ui/gallery_cell"},
     "_canvasGroup": {"ref": "", "component": "UIGroup"},
     "_closeButton": {"ref": "Close", "component": "Button"}}], [
    obj("Backdrop", fill(), [image((0.91, 0.9, 1, 1), raycast=True)]),
    obj("Band", rt((0, 1), (1, 1), (0, 250), pivot=(0.5, 1)), [image((0.8, 0.84, 1, 1))]),
    obj("Title", rt((0.5, 1), (0.5, 1), (700, 140), (0, -125)), [label("GALLERY 1", 92, NAVY)]),
    obj("Pages", fill((0, -670), (0, 85)), []),
    obj("ArrowLeft", rt((0.5, 0), (0.5, 0), (150, 150), (-300, 320)),
        [image(arrow_color, 75, raycast=True), {"type": "Button", "PressedScale": 0.9}],
        [obj("Text", fill(), [label("<", 84)])]),
    obj("ArrowRight", rt((0.5, 0), (0.5, 0), (150, 150), (300, 320)),
        [image(arrow_color, 75, raycast=True), {"type": "Button", "PressedScale": 0.9}],
        [obj("Text", fill(), [label(">", 84)])]),
    obj("Close", rt((0, 1), (0, 1), (130, 130), (100, -125)), [image((1, 0.4, 0.4, 1), 65, raycast=True),
                                                               {"type": "Button", "PressedScale": 0.9}],
        [obj("X", fill(), [label("X", 64)])]),
])

for name, o in (("gallery_cell", cell), ("gallery_header", header), ("gallery_grid", grid),
                ("gallery_page", page), ("gallery", panel)):
    write("prefabs/ui/%s.prefab.json" % name, o)

pop = {"keys": [{"time": 0, "value": 1, "inTangent": 0, "outTangent": 0},
                {"time": 0.15, "value": 1.18, "inTangent": 0, "outTangent": 0},
                {"time": 0.4, "value": 1, "inTangent": 0, "outTangent": 0}]}
write("data/look/animators/gallery_cell.asset.json", {
    "type": "AnimatorController",
    "Parameters": [{"Name": "appear", "Type": "Trigger"}],
    "DefaultState": "idle",
    "States": [{"Name": "idle", "Clip": {"Loop": False}},
               {"Name": "appear", "Clip": {"Loop": False, "Tracks": [
                   {"Path": "Completed", "Property": "localScale", "Curves": [pop, pop, pop]}]}}],
    "Transitions": [{"From": "Any", "To": "appear", "Conditions": [{"Parameter": "appear"}]},
                    {"From": "appear", "To": "idle", "HasExitTime": True, "ExitTime": 1}]}, indent=2)
