#!/usr/bin/env python3
"""Writes the end screens' authored objects (assets/prefabs/ui/success_screen, failure_screen,
currency_panel). The layouts are kept here as code because the screens repeat the same button and
group shapes many times; rerun after editing and commit the JSON."""
import json
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "prefabs", "ui")
BOLD = "DejaVuSans-Bold"
INK = [0.23, 0.18, 0.42, 1]
WHITE = [1, 1, 1, 1]


def rt(size, pos=(0, 0), anchor=(0.5, 0.5), pivot=None, stretch=False):
    t = {"type": "RectTransform"}
    if stretch:
        t.update({"AnchorMin": [0, 0], "AnchorMax": [1, 1], "SizeDelta": [0, 0]})
        return t
    t.update({"AnchorMin": list(anchor), "AnchorMax": list(anchor), "SizeDelta": list(size),
              "AnchoredPosition": list(pos)})
    if pivot:
        t["Pivot"] = list(pivot)
    return t


def obj(name, transform, components=(), children=(), active=True, rotation=None):
    o = {"name": name, "transform": transform}
    if not active:
        o["active"] = False
    if rotation is not None:
        o["rotation"] = rotation
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def image(color=WHITE, radius=0, shape=None, sprite=None, raycast=False, aspect=False):
    c = {"type": "Image", "Color": color, "RaycastTarget": raycast}
    if radius:
        c["CornerRadius"] = radius
    if shape:
        c["Shape"] = shape
    if sprite:
        c["Sprite"] = sprite
    if aspect:
        c["PreserveAspect"] = True
    return c


def label(text, size, color=WHITE, bold=True, align="Center"):
    return {"type": "Label", "Text": text, "FontSize": size, "Color": color, "AlignH": align, "AlignV": "Middle",
            "RaycastTarget": False, "Font": BOLD if bold else "DejaVuSans", "AutoSize": True,
            "MinFontSize": max(24, size // 2)}


def group(alpha=0):
    return {"type": "UIGroup", "Alpha": alpha}


def button(name, size, pos, caption, color, caption_size=64, extra_children=()):
    shadow = obj("Shadow", rt(size, (0, -12)), [image([c * 0.7 for c in color[:3]] + [1], radius=size[1] / 2)])
    face = obj("Face", rt(size), [image(color, radius=size[1] / 2)])
    cap = obj("Caption", rt((size[0] - 40, size[1] - 20)), [label(caption, caption_size)])
    return obj(name, rt(size, pos), [image([1, 1, 1, 0.001], radius=size[1] / 2, raycast=True), {"type": "Button"}],
               [shadow, face, cap, *extra_children])


def star_slot(i, x, y, size):
    return obj("Slot%d" % i, rt((size, size), (x, y)), [image(sprite="sprites/end/star_empty", aspect=True)])


def star(i, x, y, size):
    return obj("Star%d" % i, rt((size, size), (x, y)), [image(sprite="sprites/end/star", aspect=True)])


def success_screen():
    stars_xy = [(-290, -10, 230), (0, 40, 300), (290, -10, 230)]
    stars_module = obj("Stars", rt((1000, 360)), [], [star_slot(i, *p) for i, p in enumerate(stars_xy)] +
                       [star(i, *p) for i, p in enumerate(stars_xy)])
    text_module = obj("TextScore", rt((900, 360)), [], [
        obj("Score", rt((700, 170), (0, 40)), [label("0", 150, INK)]),
        obj("Best", rt((700, 80), (0, -100)), [label("BEST SCORE: 0", 48, [0.5, 0.45, 0.7, 1])]),
        obj("Stamp", rt((260, 90), (300, 120)), [image([1, 0.42, 0.42, 1], radius=45)],
            [obj("Caption", rt((240, 80)), [label("NEW BEST", 40)])], active=False),
    ])
    score_group = obj("ScoreGroup", rt((1000, 380), (0, 500)), [group()], [stars_module, text_module])
    message_group = obj("MessageGroup", rt((760, 190), (0, 200)), [group()], [
        obj("Badge", rt((700, 170)), [image([1, 0.45, 0.55, 1], radius=85)], [
            obj("Word", rt((660, 150)), [label("", 104)])]),
        obj("Victory", rt((700, 170)), [label("VICTORY!", 110, [1, 0.8, 0.25, 1])], active=False),
    ])

    def sector_label(name, angle_deg, radius, text):
        import math
        a = math.radians(angle_deg)
        # around the needle's pivot, which sits on the dial's bottom edge
        x, y = -math.sin(a) * radius, math.cos(a) * radius - 171
        return obj(name, rt((150, 80), (round(x), round(y))), [label(text, 56)])

    wheel = obj("Wheel", rt((1000, 760), (0, -40)), [
        {"type": "RV_FortuneWheel", "rotationDuration": 1.1, "arrowRectTransform": {"ref": "FirstPanel/RewardGroup/Wheel/Dial/Needle"},
         "rvRewardText": {"ref": "FirstPanel/RewardGroup/Wheel/Video/Amount"},
         "regRewardText": {"ref": "FirstPanel/RewardGroup/Wheel/Regular/Amount"},
         "delayedButton": {"ref": "FirstPanel/RewardGroup/Wheel/Regular"},
         "rvButton": {"ref": "FirstPanel/RewardGroup/Wheel/Video", "component": "Button"},
         "regularButton": {"ref": "FirstPanel/RewardGroup/Wheel/Regular", "component": "Button"}},
        {"type": "FortuneWheel_ABTest", "Wheel": {"ref": "FirstPanel/RewardGroup/Wheel", "component": "RV_FortuneWheel"},
         "FirstMult": {"ref": "FirstPanel/RewardGroup/Wheel/Dial/M1", "component": "Label"},
         "SecondMult": {"ref": "FirstPanel/RewardGroup/Wheel/Dial/M2", "component": "Label"},
         "ThirdMult": {"ref": "FirstPanel/RewardGroup/Wheel/Dial/M3", "component": "Label"},
         "FourthMult": {"ref": "FirstPanel/RewardGroup/Wheel/Dial/M4", "component": "Label"},
         "StdMult": [2, 3, 4, 5], "OldMult": [2, 3, 5, 4]},
        {"type": "CoinsTranslateAnim", "Seed": 7},
    ], [
        obj("Dial", rt((680, 358), (0, 150)), [image(sprite="sprites/end/wheel", aspect=True)], [
            sector_label("M1", 62, 215, "x2"), sector_label("M2", 6, 225, "x3"),
            sector_label("M3", -46, 225, "x5"), sector_label("M4", -79, 235, "x4"),
            obj("Needle", rt((46, 270), (0, -171), pivot=(0.5, 0.06)), [image(sprite="sprites/end/needle")]),
            obj("Hub", rt((70, 70), (0, -171)), [image(INK, shape="Circle")]),
        ]),
        button("Video", (640, 170), (0, -110), "", [0.3, 0.8, 0.45, 1], extra_children=[
            obj("Play", rt((76, 76), (-220, 0)), [image(WHITE, shape="Circle")],
                [obj("Mark", rt((48, 48), (4, 0)), [image([0.3, 0.8, 0.45, 1], sprite="sprites/end/play")])]),
            obj("Coin", rt((80, 80), (-110, 0)), [image(sprite="sprites/end/coin", aspect=True)]),
            obj("Amount", rt((300, 120), (90, 0)), [label("0", 84)]),
        ]),
        button("Regular", (440, 124), (0, -300), "", [0.55, 0.5, 0.78, 1], extra_children=[
            obj("Coin", rt((60, 60), (-120, 0)), [image(sprite="sprites/end/coin", aspect=True)]),
            obj("Amount", rt((240, 90), (40, 0)), [label("0", 58)]),
        ]),
    ])
    regular = obj("Regular", rt((900, 360), (0, 0)), [{"type": "CoinsTranslateAnim", "Seed": 3}], [
        obj("Card", rt((900, 360)), [image([1, 1, 1, 0.95], radius=70)]),
        obj("Caption", rt((700, 80), (0, 110)), [label("REWARD", 56, [0.5, 0.45, 0.7, 1])]),
        obj("Coin", rt((170, 170), (-150, -20)), [image(sprite="sprites/end/coin", aspect=True)]),
        obj("Amount", rt((400, 170), (110, -20)), [label("0", 140, INK, align="Left")]),
    ])
    reward_group = obj("RewardGroup", rt((1000, 760), (0, -250)), [group()], [regular, wheel])
    continue_group = obj("ContinueGroup", rt((600, 180), (150, -790)), [group()], [
        button("Continue", (560, 170), (0, 0), "CONTINUE", [0.3, 0.8, 0.45, 1], 70)])
    rv_group = obj("RVGroup", rt((800, 200), (0, -790)), [group()], [
        button("Video", (620, 170), (0, 0), "x2 COINS", [1, 0.6, 0.2, 1], 64)])
    delayed_rv = obj("DelayedRV", rt((500, 110), (0, -940)), [group()], [
        obj("NoThanks", rt((500, 110)), [label("no, thanks", 50, [1, 1, 1, 0.85], bold=False)])])
    title = obj("Ribbon", rt((980, 190), (0, 820)), [image([0.3, 0.8, 0.55, 1], radius=95)], [
        obj("Title", rt((920, 160)), [label("LEVEL COMPLETED", 80)])])
    first = obj("FirstPanel", rt((0, 0), stretch=True), [group(1)],
                [title, score_group, message_group, reward_group, continue_group, rv_group, delayed_rv])
    second = obj("SecondPanel", rt((0, 0), stretch=True), [group()], [
        obj("Slot", rt((1000, 1200), (0, 0))),
        obj("DelayedRV", rt((500, 110), (0, -940)), [group()])], active=False)
    halo = obj("Halo", rt((1100, 1100), (0, 0)), [image([1, 1, 1, 0.8], sprite="sprites/end/halo")])
    skip = obj("Skip", rt((0, 0), stretch=True), [image([1, 1, 1, 0.001], raycast=True), {"type": "Button"}])
    retry = button("Retry", (300, 150), (-340, -790), "RETRY", [1, 0.62, 0.25, 1], 52, extra_children=[
        obj("Badge", rt((64, 64), (128, 58)), [image(WHITE, shape="Circle")],
            [obj("Mark", rt((40, 40), (3, 0)), [image([1, 0.62, 0.25, 1], sprite="sprites/end/play")])])])
    bonus = obj("BonusImage", rt((300, 300), (0, 0)), [image(WHITE, radius=40), {"type": "BonusLevelImage"}], active=False)

    view = {"type": "KVSuccesView", "m_CanvasGroup": {"ref": "", "component": "UIGroup"},
            "_continueButton": {"ref": "FirstPanel/ContinueGroup/Continue", "component": "Button"},
            "_levelCompletedLabel": {"ref": "FirstPanel/Ribbon/Title", "component": "Label"},
            "_continueButtonGroup": {"ref": "FirstPanel/ContinueGroup", "component": "UIGroup"},
            "_skipAnimationsCollider": {"ref": "Skip"},
            "_firstPanelGroup": {"ref": "FirstPanel", "component": "UIGroup"},
            "_secondPanelGroup": {"ref": "SecondPanel", "component": "UIGroup"},
            "_delayedRVGroup_panel2": {"ref": "SecondPanel/DelayedRV", "component": "UIGroup"},
            "_haloObject": {"ref": "Halo"},
            "_showScoreGroup": True, "_scoreGroup": {"ref": "FirstPanel/ScoreGroup", "component": "UIGroup"},
            "_scoreType": "Stars",
            "_scoreGroupDelayBefore": 0.4, "_scoreGroupApparitionDuration": 0.35,
            "_scoreTextModule": {"ref": "FirstPanel/ScoreGroup/TextScore"},
            "_scoreTexts": [{"ref": "FirstPanel/ScoreGroup/TextScore/Score", "component": "Label"}],
            "_bestScoreText": {"ref": "FirstPanel/ScoreGroup/TextScore/Best", "component": "Label"},
            "_bestScoreStamp": {"ref": "FirstPanel/ScoreGroup/TextScore/Stamp"},
            "_scoreStarsModule": {"ref": "FirstPanel/ScoreGroup/Stars"},
            "_stars": [{"ref": "FirstPanel/ScoreGroup/Stars/Star%d" % i} for i in range(3)],
            "_showMessageGroup": True, "_triggerNiceWordsFromCode": True,
            "_messageGroup": {"ref": "FirstPanel/MessageGroup", "component": "UIGroup"},
            "_messageGroupDelayBefore": 1.4, "_messageGroupApparitionDuration": 0.3,
            "_niceMessageImage": {"ref": "FirstPanel/MessageGroup/Badge", "component": "Image"},
            "_niceMessageLabel": {"ref": "FirstPanel/MessageGroup/Badge/Word", "component": "Label"},
            "_victoryImage": {"ref": "FirstPanel/MessageGroup/Victory"},
            "_niceWords": ["AWESOME!", "PERFECT!", "BRILLIANT!", "SUPERB!", "AMAZING!"],
            "_showRewardGroup": True, "_showFortuneWheel": True,
            "_RewardGroup": {"ref": "FirstPanel/RewardGroup", "component": "UIGroup"},
            "_RewardGroupDelayBefore": 0.5, "_RewardGroupApparitionDuration": 0.35,
            "_rewardText": {"ref": "FirstPanel/RewardGroup/Regular/Amount", "component": "Label"},
            "_regularRewardGroup": {"ref": "FirstPanel/RewardGroup/Regular"},
            "_fortuneWheel": {"ref": "FirstPanel/RewardGroup/Wheel", "component": "RV_FortuneWheel"},
            "_coinsTranslateAnim": {"ref": "FirstPanel/RewardGroup/Regular", "component": "CoinsTranslateAnim"},
            "_regularCoinsTranslateAnim": {"ref": "FirstPanel/RewardGroup/Wheel", "component": "CoinsTranslateAnim"},
            "_rvCoinsTranslateAnim": {"ref": "FirstPanel/RewardGroup/Wheel", "component": "CoinsTranslateAnim"},
            "_RVGroup": {"ref": "FirstPanel/RVGroup", "component": "UIGroup"},
            "_delayedRVGroup": {"ref": "FirstPanel/DelayedRV", "component": "UIGroup"},
            "_continueGroupDelayBefore": 0.8, "_continueGroupApparitionDuration": 0.35,
            "RetryButton": {"ref": "Retry", "component": "Button"},
            "RetryRVSprite": {"ref": "Retry/Badge", "component": "Image"},
            "_bonusLevelAtlernate": None, "_worldsAtlernate": None}
    view = {k: v for k, v in view.items() if v is not None}
    root = obj("Success", rt((0, 0), stretch=True), [group(0), view], [
        obj("Dim", rt((0, 0), stretch=True), [image([0.2, 0.16, 0.42, 0.86])]),
        halo, first, second, skip, retry, bonus])
    return root


def failure_screen():
    emojis = [obj("Face%d" % i, rt((300, 300)), [image(sprite="sprites/end/emoji_" + k, aspect=True)], active=(i == 0))
              for i, k in enumerate(["sad", "cry", "dizzy", "meh"])]
    header = obj("HeaderGroup", rt((1000, 900), (0, 250)), [group()], [
        obj("Ribbon", rt((980, 190), (0, 360)), [image([1, 0.42, 0.42, 1], radius=95)], [
            obj("Title", rt((920, 160)), [label("LEVEL FAILED", 80)])]),
        obj("Emoji", rt((300, 300), (0, 40)), [], emojis),
        obj("Word", rt((900, 170), (0, -230)), [label("OOPS!", 120, WHITE)]),
    ])
    cont = obj("ContinueGroup", rt((640, 190), (0, -560)), [group()], [
        button("Continue", (600, 170), (0, 0), "TRY AGAIN", [0.3, 0.8, 0.45, 1], 68)])
    view = {"type": "CustomizableFailureView", "m_CanvasGroup": {"ref": "", "component": "UIGroup"},
            "_continueButton": {"ref": "ContinueGroup/Continue", "component": "Button"},
            "_levelLabel": {"ref": "HeaderGroup/Ribbon/Title", "component": "Label"},
            "_showHeaderGroup": True, "_HeaderGroup": {"ref": "HeaderGroup", "component": "UIGroup"},
            "_headerGroupDelayBefore": 0.4, "_headerGroupApparitionDuration": 0.35,
            "_failMessageImage": {"ref": "HeaderGroup/Word", "component": "Label"},
            "_failWords": ["OOPS!", "SO CLOSE!", "ALMOST!", "TRY AGAIN!"],
            "_emojiImage": {"ref": "HeaderGroup/Emoji"},
            "_emojis": [{"ref": "HeaderGroup/Emoji/Face%d" % i} for i in range(4)],
            "_continueButtonGroup": {"ref": "ContinueGroup", "component": "UIGroup"},
            "_skipAnimationsCollider": {"ref": "Skip"}}
    return obj("Failure", rt((0, 0), stretch=True), [group(0), view], [
        obj("Dim", rt((0, 0), stretch=True), [image([0.25, 0.12, 0.3, 0.86])]),
        obj("Skip", rt((0, 0), stretch=True), [image([1, 1, 1, 0.001], raycast=True), {"type": "Button"}]),
        header, cont])


def currency_panel():
    return obj("CurrencyPanel", rt((320, 116), (-190, -200), anchor=(1, 1)), [
        {"type": "CurrencyPanel", "CoinTranslationTarget": {"ref": "Coin", "component": "RectTransform"},
         "_currencyText": {"ref": "Amount", "component": "Label"}}], [
        obj("Pill", rt((320, 116)), [image([0.23, 0.18, 0.42, 0.85], radius=58)]),
        obj("Coin", rt((104, 104), (-106, 0)), [image(sprite="sprites/end/coin", aspect=True)]),
        obj("Amount", rt((200, 90), (46, 0)), [label("0", 60)]),
    ])


def main():
    for name, make in [("success_screen", success_screen), ("failure_screen", failure_screen),
                       ("currency_panel", currency_panel)]:
        with open(os.path.join(OUT, name + ".prefab.json"), "w") as f:
            json.dump(make(), f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
