#!/usr/bin/env python3
"""Writes the shop panel and its cell template (assets/prefabs/ui/shop*.prefab.json), drawn with
canvas shapes at the 1080-wide reference. Run from the repository root."""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "prefabs", "ui")


def rt(amin, amax, size, pos=(0, 0), pivot=None):
    t = {"type": "RectTransform", "AnchorMin": list(amin), "AnchorMax": list(amax), "SizeDelta": list(size),
         "AnchoredPosition": list(pos)}
    if pivot:
        t["Pivot"] = list(pivot)
    return t


def centre(size, pos=(0, 0)):
    return rt((0.5, 0.5), (0.5, 0.5), size, pos)


def fill():
    return rt((0, 0), (1, 1), (0, 0))


def image(color, radius=0, raycast=False, shape=None):
    c = {"type": "Image", "Color": color, "CornerRadius": radius, "RaycastTarget": raycast}
    if shape:
        c["Shape"] = shape
    return c


def label(text, size, color=(1, 1, 1, 1)):
    return {"type": "Label", "Text": text, "FontSize": size, "Color": list(color), "AlignH": "Center",
            "AlignV": "Middle", "RaycastTarget": False, "Font": "DejaVuSans-Bold"}


def obj(name, transform, components=(), children=(), active=True):
    o = {"name": name, "transform": transform, "components": list(components), "children": list(children)}
    if not active:
        o["active"] = False
    return o


cell = obj("ShopCell", centre((300, 300)), [image([1, 1, 1, 0], raycast=True), {"type": "Button", "PressedScale": 0.94},
                                             {"type": "ShopCell",
                                              "openHolder": {"ref": "Open"}, "openRay": {"ref": "Open/Ray"},
                                              "completedHolder": {"ref": "Completed"},
                                              "completedRay": {"ref": "Completed/Ray"},
                                              "selected": {"ref": "Selected"},
                                              "itemSprite": {"ref": "Picture", "component": "Image"},
                                              "lockSprite": {"ref": "Lock"}, "priceGroup": {"ref": "Price"},
                                              "priceText": {"ref": "Price/Text", "component": "Label"},
                                              "rvGroup": {"ref": "Video"}, "iapGroup": {"ref": "Money"}}], [
    obj("Selected", centre((300, 300)), [image([1, 0.83, 0.2, 1], 56)]),
    obj("Open", centre((276, 276)), [image([0.82, 0.84, 0.93, 1], 48)],
        [obj("Ray", centre((240, 240)), [image([1, 0.95, 0.6, 0.45], shape="Circle")])]),
    obj("Completed", centre((276, 276)), [image([1, 1, 1, 1], 48)],
        [obj("Ray", centre((240, 240)), [image([1, 0.9, 0.4, 0.5], shape="Circle")])]),
    obj("Swatch", centre((150, 150), (0, 14)), [image([0.3, 0.45, 1, 0.25], shape="Circle")]),
    obj("Picture", centre((200, 200), (0, 14)), [image([1, 1, 1, 1])]),
    # The lock sits in the corner so the item's picture stays readable.
    obj("Lock", centre((64, 64), (96, 96)), [image([0.35, 0.35, 0.5, 0.95], 16)],
        [obj("Shackle", centre((36, 34), (0, 34)), [image([0.35, 0.35, 0.5, 0.95], 18)]),
         obj("Hole", centre((14, 14), (0, 3)), [image([1, 1, 1, 0.9], shape="Circle")])]),
    obj("Price", rt((0.5, 0), (0.5, 0), (200, 64), (0, 40)), [image([1, 0.76, 0.1, 1], 32)],
        [obj("Coin", centre((40, 40), (-66, 0)), [image([1, 0.95, 0.55, 1], shape="Circle")]),
         obj("Text", centre((130, 64), (18, 0)), [label("0", 40, (0.35, 0.2, 0.0, 1))])]),
    obj("Video", rt((0.5, 0), (0.5, 0), (200, 64), (0, 40)), [image([0.36, 0.8, 0.35, 1], 32)],
        [obj("Text", fill(), [label("VIDEO", 38)])]),
    obj("Money", rt((0.5, 0), (0.5, 0), (200, 64), (0, 40)), [image([0.62, 0.4, 1, 1], 32)],
        [obj("Text", fill(), [label("BUY", 38)])]),
])

tabs = []
scrolls = []
colors = [[0.42, 0.55, 1, 1], [0.35, 0.78, 0.6, 1]]
for k, title in enumerate(("MARBLES", "BOARDS")):
    tabs.append(obj("Tab%d" % k, rt((0.5, 1), (0.5, 1), (400, 130), (-210 + 420 * k, -900)),
                    [image(colors[k], 44, raycast=True), {"type": "Button", "PressedScale": 0.94}],
                    [obj("Title", fill(), [label(title, 54)])]))
    scrolls.append(obj("Page%d" % k, rt((0, 0), (1, 1), (-40, -60), (0, 0)),
                       [image([1, 1, 1, 0.0], raycast=True),
                        {"type": "ScrollView", "Content": {"ref": "Content/Page%d/Grid" % k},
                         "Viewport": {"ref": "Content/Page%d" % k}, "Vertical": True, "Horizontal": False,
                         "ClipContent": True}],
                       [obj("Grid", rt((0, 1), (1, 1), (0, 1000), (0, 0), pivot=(0.5, 1)),
                            [image([1, 1, 1, 0.0]),
                             {"type": "GridLayout", "CellSize": [300, 300], "Spacing": [24, 24], "Columns": 3,
                              "Padding": [20, 20, 20, 20], "FitHeight": True}])]))

shop = obj("Shop", fill(), [
    {"type": "UIGroup", "Alpha": 0, "Interactable": False, "BlocksInput": False},
    {"type": "ShopView", "rvCoinAmount": 500, "_categoryColors": colors,
     "_canvasGroup": {"ref": "", "component": "UIGroup"},
     "_contentHolder": {"ref": "Content", "component": "Image"},
     "_shopTabs": [{"ref": "Tab0"}, {"ref": "Tab1"}],
     "_shopScrollViews": [{"ref": "Content/Page0", "component": "ScrollView"},
                          {"ref": "Content/Page1", "component": "ScrollView"}],
     "_shopGrids": [{"ref": "Content/Page0/Grid", "component": "RectTransform"},
                    {"ref": "Content/Page1/Grid", "component": "RectTransform"}],
     "_rvBackground": {"ref": "Bonus", "component": "Image"},
     "_rvCoinText": {"ref": "Bonus/Text", "component": "Label"},
     "_itemHolder": {"ref": "Stage/Holder", "component": "Transform"},
     "_previewCamera": {"ref": "Stage/PreviewCamera", "component": "Camera"},
     "_previewStage": {"ref": "Stage", "component": "RectTransform"},
     "_shopCellPrefab": {"asset": "prefabs/ui/shop_cell"},
     "_closeButton": {"ref": "Close", "component": "Button"}}], [
    obj("Backdrop", fill(), [image([0.16, 0.17, 0.33, 0.92], raycast=True)]),
    obj("Title", rt((0.5, 1), (0.5, 1), (900, 140), (0, -120)), [label("SHOP", 96)]),
    obj("Stage", rt((0.5, 1), (0.5, 1), (520, 520), (0, -520)), [image([1, 1, 1, 0.12], shape="Circle")],
        [{"name": "Holder", "components": [], "children": []},
         # Draws the turning preview over the panel (the world's own cameras are under the canvas).
         {"name": "PreviewCamera", "components": [
             {"type": "Camera", "ClearMode": "DepthOnly", "DrawOverCanvas": True, "FieldOfView": 30,
              "NearClip": 1, "FarClip": 60, "Depth": 10}]}]),
    obj("Content", rt((0, 0), (1, 1), (-60, -1000), (0, -470)), [image(colors[0], 60)], scrolls),
] + tabs + [
    obj("Close", rt((0, 1), (0, 1), (130, 130), (100, -120)), [image([1, 0.4, 0.4, 1], 65, raycast=True),
                                                               {"type": "Button", "PressedScale": 0.9}],
        [obj("X", fill(), [label("X", 64)])]),
    obj("Bonus", rt((1, 1), (1, 1), (300, 130), (-190, -120)), [image(colors[0], 65, raycast=True),
                                                                 {"type": "Button", "PressedScale": 0.92}],
        [obj("Icon", centre((56, 56), (-90, 0)), [image([0.36, 0.8, 0.35, 1], 12)]),
         obj("Text", centre((200, 130), (30, 0)), [label("+500", 52)])]),
])

os.makedirs(ROOT, exist_ok=True)
for name, o in (("shop_cell", cell), ("shop", shop)):
    with open(os.path.join(ROOT, name + ".prefab.json"), "w") as f:
        json.dump(o, f, indent=1)
        f.write("\n")
