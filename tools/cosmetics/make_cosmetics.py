#!/usr/bin/env python3
"""Writes the cosmetic catalogue as data: marble skins (materials, replacement models), board
palettes, their shop items, and prints the lists that the marble, board and manager prefabs hold.

Run from the repository root: python3 tools/cosmetics/make_cosmetics.py
Every skin keeps yellow marbles told apart from blue ones by more than hue: the yellow material
always carries the white dots, and replacement models add a shape of their own to the yellow one.
Thumbnails are named only when the game's thumbnail tool has written them
(assets/resources/ItemsThumbnails/<label>_0.png).
"""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "assets")


def write(rel, obj):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(obj, f, indent=2)
        f.write("\n")


def load(rel):
    with open(os.path.join(ROOT, rel)) as f:
        return json.load(f)


def material(rel, color, shading="Glossy", **extra):
    m = {"type": "Material", "Color": color, "Shading": shading}
    m.update(extra)
    write("materials/" + rel + ".asset.json", m)
    return {"asset": "materials/" + rel}


# label, price, buying type, category, blue material, yellow material, options
SKINS = []


def skin(label, price, buying, blue, yellow, mesh="", models=None, remove_trail=False, listed=True):
    blue_ref = material("skins/%s_blue" % label, **blue)
    yellow = dict(yellow)
    yellow.setdefault("Pattern", "Dots")
    yellow_ref = material("skins/%s_yellow" % label, **yellow)
    asset = {"type": "MarbleSkinScriptable", "SkinName": label, "Mesh": mesh,
             "MaterialBlue": [blue_ref], "MaterialYellow": [yellow_ref], "RemoveTrail": remove_trail}
    if models:
        asset["PrefabToSpawnBlue"] = {"asset": models[0]}
        asset["PrefabToSpawnYellow"] = {"asset": models[1]}
    write("data/skins/%s.asset.json" % label, asset)
    if listed:
        SKINS.append((label, price, buying))
    return {"asset": "data/skins/" + label}


def piece(name, mesh, mat, position=(0, 0, 0), scale=(1, 1, 1), rotation=(0, 0, 0), kind="MeshRenderer", extra=None):
    comp = {"type": kind, "Mesh": mesh, "Materials": [mat]}
    if extra:
        comp.update(extra)
    return {"name": name, "position": list(position), "rotation": list(rotation), "scale": list(scale),
            "components": [comp]}


def model(rel, parts, scale=None):
    root = {"name": rel, "children": parts}
    if scale:
        root["scale"] = [scale, scale, scale]
    write("prefabs/skins/%s.prefab.json" % rel, root)
    return "prefabs/skins/" + rel


BLUE = "#2F6BFF"
YELLOW = "#FFC928"

# The standard skin: the colour assets' own materials.
standard = {"asset": "data/skins/ball_standard"}
write("data/skins/ball_standard.asset.json", {
    "type": "MarbleSkinScriptable", "SkinName": "ball_standard",
    "MaterialBlue": [{"asset": "resources/EColors/materials/blue_standard"}],
    "MaterialYellow": [{"asset": "resources/EColors/materials/yellow_standard"}]})
SKINS.append(("ball_standard", 0, "Currency"))

skins = [standard]
skins.append(skin("ball_chalk", 200, "Currency",
                  {"color": "#3D6FE0", "shading": "Lit", "Smoothness": 0.1},
                  {"color": "#F2C14A", "shading": "Lit", "Smoothness": 0.1}))
skins.append(skin("ball_pearl", 300, "Currency",
                  {"color": "#7FA6FF", "Smoothness": 0.95, "Rim": 0.9, "Reflectivity": 0.3},
                  {"color": "#FFE08A", "Smoothness": 0.95, "Rim": 0.9, "Reflectivity": 0.3}))
# Chrome reads as metal: a dark body that the mirror edge and the highlight light up.
skins.append(skin("ball_chrome", 500, "Currency",
                  {"color": "#0E2473", "Smoothness": 1.0, "Rim": 1.6, "Reflectivity": 1.0},
                  {"color": "#A87C0A", "Smoothness": 1.0, "Rim": 1.6, "Reflectivity": 1.0}))
skins.append(skin("ball_glass", 600, "Currency",
                  {"color": [0.25, 0.5, 1.0, 0.55], "shading": "Glass", "Smoothness": 0.95, "Rim": 0.7,
                   "Reflectivity": 0.5, "Emission": [0.05, 0.12, 0.35, 1]},
                  {"color": [1.0, 0.8, 0.2, 0.6], "shading": "Glass", "Smoothness": 0.95, "Rim": 0.7,
                   "Reflectivity": 0.5, "Emission": [0.35, 0.26, 0.04, 1]}))
skins.append(skin("ball_neon", 800, "Currency",
                  {"color": "#3C8BFF", "shading": "Unlit", "Emission": [0.1, 0.35, 1.0, 1]},
                  {"color": "#FFD23C", "shading": "Unlit", "Emission": [1.0, 0.75, 0.1, 1]}))
skins.append(skin("ball_cube", 1000, "Currency",
                  {"color": BLUE, "Smoothness": 0.7, "Rim": 0.3},
                  {"color": YELLOW, "Smoothness": 0.7, "Rim": 0.3}, mesh="box"))

ring_blue = material("skins/planet_ring_blue", "#BFD4FF", "Glossy", Smoothness=0.9, Rim=0.5)
ring_yellow = material("skins/planet_ring_yellow", "#FFFFFF", "Glossy", Smoothness=0.9, Rim=0.5)
body_blue = material("skins/planet_body_blue", "#1E4FD8", "Glossy", Smoothness=0.8, Rim=0.45)
body_yellow = material("skins/planet_body_yellow", "#F5B800", "Glossy", Smoothness=0.8, Rim=0.45, Pattern="Dots")
skins.append(skin("ball_planet", 1500, "Currency", {"color": BLUE}, {"color": YELLOW}, models=(
    model("planet_blue", [piece("Body", "sphere", body_blue, scale=(0.5, 0.5, 0.5)),
                          piece("Ring", "cylinder", ring_blue, rotation=(70, 0, 20), scale=(0.85, 0.02, 0.85))]),
    model("planet_yellow", [piece("Body", "sphere", body_yellow, scale=(0.5, 0.5, 0.5)),
                            piece("Ring", "cylinder", ring_yellow, rotation=(70, 0, 20), scale=(0.85, 0.02, 0.85)),
                            piece("Ring2", "cylinder", ring_yellow, rotation=(-70, 0, -20),
                                  scale=(0.8, 0.02, 0.8))]))))

skins.append(skin("ball_galaxy", 0, "RV",
                  {"color": "#2B2F9E", "Smoothness": 0.9, "Rim": 1.0, "Emission": [0.1, 0.1, 0.45, 1]},
                  {"color": "#FFB81F", "Smoothness": 0.9, "Rim": 1.0, "Emission": [0.45, 0.25, 0.0, 1]}))
skins.append(skin("ball_ghost", 0, "RV",
                  {"color": [0.45, 0.65, 1.0, 0.35], "shading": "Glass", "Rim": 1.0, "Emission": [0.1, 0.2, 0.5, 1]},
                  {"color": [1.0, 0.9, 0.4, 0.4], "shading": "Glass", "Rim": 1.0, "Emission": [0.5, 0.4, 0.1, 1]},
                  remove_trail=True))

spring_blue = material("skins/spring_blue", "#3A78FF", "Glossy", Smoothness=0.9, Rim=0.4)
spring_yellow = material("skins/spring_yellow", "#FFC928", "Glossy", Smoothness=0.9, Rim=0.4, Pattern="Dots")
skins.append(skin("ball_epic_spring", 2500, "Currency", {"color": BLUE}, {"color": YELLOW}, models=(
    # The marble's visual is drawn 3.4 times larger; the model undoes that so the spring's offset
    # along z is in board units.
    model("spring_blue", [piece("Spring", "marble_spring", spring_blue, position=(0, 0, -0.5), scale=(1.7, 1.7, 1.7),
                                kind="SkinnedMeshRenderer")], scale=1 / 3.4),
    model("spring_yellow", [piece("Spring", "marble_spring", spring_yellow, position=(0, 0, -0.5),
                                  scale=(1.7, 1.7, 1.7), kind="SkinnedMeshRenderer")], scale=1 / 3.4))))

crown = material("skins/premium_crown", "#FFFFFF", "Unlit", Emission=[0.8, 0.8, 0.8, 1])
skins.append(skin("ball_epic_premium", 0, "IAP",
                  {"color": "#5B3CFF", "Smoothness": 1.0, "Rim": 0.8, "Reflectivity": 0.6,
                   "Emission": [0.15, 0.05, 0.4, 1]},
                  {"color": "#FFD54A", "Smoothness": 1.0, "Rim": 0.8, "Reflectivity": 0.6,
                   "Emission": [0.4, 0.3, 0.05, 1]}))

cannon = skin("ball_cannon", 0, "Currency", {"color": "#3A3F6B", "Smoothness": 0.8, "Rim": 0.3},
              {"color": "#C9A227", "Smoothness": 0.8, "Rim": 0.3}, listed=False)

# Board palettes: tube tint (edge), button tray (tube) and background.
PALETTES = []


def palette(label, price, buying, background, edge, tube, mill=None):
    refs = {"Background": material("palettes/%s_background" % label, background, "Lit", Smoothness=0.25, Rim=0.1),
            "Edge": material("palettes/%s_edge" % label, edge["color"], edge.get("shading", "Glass"),
                             **{k: v for k, v in edge.items() if k not in ("color", "shading")}),
            "Tube": material("palettes/%s_tube" % label, tube, "Lit", Smoothness=0.45, Rim=0.35)}
    asset = {"type": "AmbiantColorsPalette"}
    asset.update(refs)
    if mill:
        asset["EmitterMillPrefab"] = {"asset": mill}
    write("data/palettes/%s.asset.json" % label, asset)
    PALETTES.append((label, price, buying))


def glass(r, g, b, a=0.14, em=(0.04, 0.05, 0.08)):
    return {"color": [r, g, b, a], "shading": "Glass", "Smoothness": 0.95, "Rim": 0.55, "Reflectivity": 0.45,
            "Emission": [em[0], em[1], em[2], 1]}


palette("bg_classic", 0, "Currency", "#FCFAFF", glass(0.92, 0.97, 1.0, 0.12), "#A99AFB")
palette("bg_mint", 300, "Currency", "#86CDAE", glass(0.7, 1.0, 0.88), "#4CCB9A")
palette("bg_sunset", 500, "Currency", "#EBA27F", glass(1.0, 0.8, 0.7), "#FF8A5B")
palette("bg_candy", 800, "Currency", "#E596C2", glass(1.0, 0.75, 0.9), "#F46BB5")
glow_mill_mat = material("palettes/bg_night_mill", "#6CF0FF", "Unlit", Emission=[0.3, 0.9, 1.0, 1])
night_mill = model("night_mill", [
    piece("Hub", "cylinder", glow_mill_mat, rotation=(90, 0, 0), scale=(0.6, 0.3, 0.6)),
    piece("BladeA", "box", glow_mill_mat, scale=(2.4, 0.25, 0.2)),
    piece("BladeB", "box", glow_mill_mat, rotation=(0, 0, 90), scale=(2.4, 0.25, 0.2))])
palette("bg_night", 0, "RV", "#23264A", glass(0.5, 0.9, 1.0, 0.2, (0.05, 0.25, 0.35)), "#3B3F86", night_mill)
palette("bg_forest", 1200, "Currency", "#93C47A", glass(0.75, 0.95, 0.7), "#5E9B4E")

# Shop items.
thumbs = os.path.join(ROOT, "resources", "ItemsThumbnails")
catalogue = []
for kind, category, entries in (("ball", "Marbles", SKINS), ("background", "Boards", PALETTES)):
    for label, price, buying in entries:
        item = {"type": "ItemObject", "label": label, "itemType": kind, "galleryCategory": category,
                "price": price, "buyingType": buying,
                "mesh": {"asset": "prefabs/skins/preview_" + label}}
        if buying == "IAP":
            item["iapitem"] = label
        if os.path.exists(os.path.join(thumbs, label + "_0.png")):
            item["thumbnail"] = "ItemsThumbnails/%s_0" % label
        write("data/items/%s.asset.json" % label, item)
        catalogue.append({"asset": "data/items/" + label})
        # The shop's turning preview.
        if kind == "ball":
            skin_asset = load("data/skins/%s.asset.json" % label)
            if "PrefabToSpawnBlue" in skin_asset:
                children = [{"prefab": skin_asset["PrefabToSpawnBlue"]["asset"], "name": "Model",
                             "position": [0, 0, 0.5] if label == "ball_epic_spring" else [0, 0, 0]}]
            else:
                children = [piece("Ball", skin_asset.get("Mesh") or "sphere", skin_asset["MaterialBlue"][0],
                                  scale=(0.5, 0.5, 0.5))]
                children.append(piece("BallYellow", skin_asset.get("Mesh") or "sphere",
                                      skin_asset["MaterialYellow"][0], position=(0.6, -0.25, -0.3),
                                      scale=(0.32, 0.32, 0.32)))
        else:
            p = load("data/palettes/%s.asset.json" % label)
            # A small board: the panel on its coloured rim, two glass tubes holding a marble of each
            # colour, and the button tray, so the palette reads as the board it dresses.
            blue = {"asset": "resources/EColors/materials/blue_standard"}
            yellow = {"asset": "resources/EColors/materials/yellow_standard"}
            children = [piece("Rim", "box", p["Tube"], position=(0, 0, 0.36), scale=(1.36, 1.76, 0.08)),
                        piece("Back", "box", p["Background"], position=(0, 0.04, 0.28), scale=(1.2, 1.56, 0.1)),
                        piece("TubeLeft", "tube", p["Edge"], position=(-0.3, 0.12, 0), scale=(0.34, 1.0, 0.34)),
                        piece("TubeRight", "tube", p["Edge"], position=(0.3, 0.12, 0), scale=(0.34, 1.0, 0.34)),
                        piece("MarbleBlue", "sphere", blue, position=(-0.3, -0.16, 0), scale=(0.28, 0.28, 0.28)),
                        piece("MarbleYellow", "sphere", yellow, position=(0.3, -0.16, 0),
                              scale=(0.28, 0.28, 0.28)),
                        piece("Tray", "box", p["Tube"], position=(0, -0.62, 0), scale=(1.04, 0.16, 0.3))]
        write("prefabs/skins/preview_%s.prefab.json" % label, {"name": "preview_" + label, "children": children})

win_list = [{"asset": "data/items/" + l} for l, price, buying in SKINS if buying == "Currency" and price > 0]

# The lists the scene's prefabs hold, printed for the designer to paste where they live:
# InventoryManager (prefabs/frame/managers), MarbleSkin (prefabs/marble_*), SettingsSkinSetter
# (prefabs/board).
print(json.dumps({"galleryObjects": catalogue, "winscreenUnlockableObjects": win_list}))
print(json.dumps({"Skins": skins, "_cannonSkin": cannon}))
print(json.dumps({"Palettes": [{"Key": l, "Palette": {"asset": "data/palettes/" + l}} for l, _, _ in PALETTES]}))
