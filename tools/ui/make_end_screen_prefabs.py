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
    second = unlock_panel()
    halo = obj("Halo", rt((1100, 1100), (0, 0)), [image([1, 1, 1, 0.8], sprite="sprites/end/halo")])
    skip = obj("Skip", rt((0, 0), stretch=True), [image([1, 1, 1, 0.001], raycast=True), {"type": "Button"}])
    retry = button("Retry", (300, 150), (-340, -790), "RETRY", [1, 0.62, 0.25, 1], 52, extra_children=[
        obj("Badge", rt((64, 64), (128, 58)), [image(WHITE, shape="Circle")],
            [obj("Mark", rt((40, 40), (3, 0)), [image([1, 0.62, 0.25, 1], sprite="sprites/end/play")])])])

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
            "RetryRVSprite": {"ref": "Retry/Badge", "component": "Image"}, "_showSecondPanel": True,
            "_winScreenUnlock": {"ref": "SecondPanel", "component": "WinScreenUnlock"},
            "_bonusLevelAtlernate": {"ref": "BonusOffer", "component": "KVAlternateSecondScreen"},
            "_worldsAtlernate": {"ref": "WorldOffer", "component": "WorldAlternateScreen"}}
    view = {k: v for k, v in view.items() if v is not None}
    root = obj("Success", rt((0, 0), stretch=True), [group(0), view], [
        obj("Dim", rt((0, 0), stretch=True), [image([0.2, 0.16, 0.42, 0.86])]),
        halo, first, second, bonus_offer(), world_offer(), skip, retry])
    return root


GOLD = [1, 0.74, 0.18, 1]
GREEN = [0.3, 0.8, 0.45, 1]
MUTED = [0.5, 0.45, 0.7, 1]


def video_button(name, size, pos, caption, color, caption_size=64, caption_name="Caption"):
    """A pill button with the white play badge of a rewarded video on its left."""
    shadow = obj("Shadow", rt(size, (0, -12)), [image([c * 0.7 for c in color[:3]] + [1], radius=size[1] / 2)])
    face = obj("Face", rt(size), [image(color, radius=size[1] / 2)])
    badge = obj("Play", rt((84, 84), (-size[0] / 2 + 74, 0)), [image(WHITE, shape="Circle")],
                [obj("Mark", rt((52, 52), (4, 0)), [image(color, sprite="sprites/end/play")])])
    text = obj(caption_name, rt((size[0] - 170, size[1] - 30), (44, 0)), [label(caption, caption_size)])
    return obj(name, rt(size, pos), [image([1, 1, 1, 0.001], radius=size[1] / 2, raycast=True), {"type": "Button"}],
               [shadow, face, badge, text])


def no_thanks(pos):
    return obj("NoThanks", rt((520, 130), pos), [image([1, 1, 1, 0.001], radius=65, raycast=True), {"type": "Button"}],
               [obj("Caption", rt((500, 110)), [label("no, thanks", 50, [1, 1, 1, 0.85], bold=False)])])


def unlock_panel():
    """The skin-unlock progress: the skin's picture filling up over a grey copy, the gauge, the video."""
    card = obj("Card", rt((760, 760), (0, 210)), [image([1, 1, 1, 0.96], radius=90)], [
        obj("Shine", rt((620, 620), (0, 0)), [image([0.93, 0.91, 1, 1], shape="Circle")]),
        obj("Fx", rt((980, 980), (0, 0)), [image([1, 0.95, 0.6, 0.95], sprite="sprites/end/halo")], active=False),
        obj("ThumbnailBg", rt((520, 520), (0, 0)), [dict(image([0.62, 0.6, 0.72, 0.55], shape="Circle", aspect=True))]),
        obj("ThumbnailFill", rt((520, 520), (0, 0)), [dict(image(WHITE, shape="Circle", aspect=True), Fill="Horizontal", FillAmount=0)]),
    ])
    gauge = obj("Gauge", rt((820, 110), (0, -300)), [image([0.16, 0.12, 0.33, 0.9], radius=55)], [
        obj("Fill", rt((800, 90), (0, 0)), [dict(image(GOLD, radius=45), Fill="Horizontal", FillAmount=0)]),
        obj("Percent", rt((780, 100), (0, 0)), [label("0%", 64, WHITE)]),
    ])
    rv = obj("RVGroup", rt((700, 190), (0, -560)), [], [
        video_button("Video", (660, 176), (0, 0), "+ 20%", [1, 0.6, 0.2, 1], 70, caption_name="Text")])
    cont = obj("ContinueGroup", rt((600, 190), (0, -560)), [], [
        button("Continue", (560, 170), (0, 0), "CONTINUE", GREEN, 70)], active=False)
    panel = {"type": "WinScreenUnlock", "fillIncrementPerLevel": 10, "fillIncrementPerRV": 20,
             "jauge_fill": {"ref": "SecondPanel/Gauge/Fill", "component": "Image"},
             "thumbnail_fill": {"ref": "SecondPanel/Card/ThumbnailFill", "component": "Image"},
             "thumbnail_bg": {"ref": "SecondPanel/Card/ThumbnailBg", "component": "Image"},
             "jaugeText": {"ref": "SecondPanel/Gauge/Percent", "component": "Label"},
             "buttonText": {"ref": "SecondPanel/RVGroup/Video/Text", "component": "Label"},
             "rvGroup": {"ref": "SecondPanel/RVGroup"}, "continueGroup": {"ref": "SecondPanel/ContinueGroup"}, "fx": {"ref": "SecondPanel/Card/Fx"},
             "EnjoyThisSkinLabel": {"ref": "SecondPanel/Enjoy", "component": "Label"},
             "rvButton": {"ref": "SecondPanel/RVGroup/Video", "component": "Button"},
             "continueButton": {"ref": "SecondPanel/ContinueGroup/Continue", "component": "Button"}}
    return obj("SecondPanel", rt((0, 0), stretch=True), [group(), panel], [
        obj("Ribbon", rt((900, 180), (0, 780)), [image([0.55, 0.42, 0.95, 1], radius=90)], [
            obj("Title", rt((840, 150)), [label("NEW SKIN", 84)])]),
        obj("Enjoy", rt((900, 110), (0, 640)), [label("ENJOY THIS SKIN!", 64, GOLD)], active=False),
        card, gauge, rv, cont,
        obj("DelayedRV", rt((520, 130), (0, -790)), [group()], [no_thanks((0, 0))]),
    ], active=False)


def offer_screen(name, component, title, ribbon, picture, caption, play_caption, picture_extra=()):
    """A full-screen offer over the success screen: a ribbon, a picture card, a caption, a video."""
    return obj(name, rt((0, 0), stretch=True), [group(), component], [
        obj("Ribbon", rt((900, 180), (0, 780)), [image(ribbon, radius=90)], [
            obj("Title", rt((840, 150)), [label(title, 84)])]),
        obj("Card", rt((760, 760), (0, 210)), [image([1, 1, 1, 0.96], radius=90)], [
            obj("Picture", rt((680, 680), (0, 0)), [image(WHITE, radius=60, sprite=picture, aspect=True), *picture_extra])]),
        *caption,
        video_button("Play", (660, 176), (0, -560), play_caption, GREEN, 70, caption_name="Text"),
        no_thanks((0, -790)),
    ], active=False)


BONUS_LEVELS = 8


def bonus_offer():
    component = {"type": "KVAlternateSecondScreen",
                 "PlayRVButton": {"ref": "BonusOffer/Play", "component": "Button"},
                 "NoThanksButton": {"ref": "BonusOffer/NoThanks", "component": "Button"},
                 "TopBanner": {"ref": "BonusOffer/Ribbon", "component": "Image"},
                 "GoldTopBanner": "sprites/progression/gold_ribbon",
                 "LevelImage": {"ref": "BonusOffer/Card/Picture", "component": "Image"},
                 "GoldLevelsSprites": ["sprites/progression/gold_level_%d" % i for i in range(1, 4)],
                 "GoldGroup": {"ref": "BonusOffer/GoldCaption"}, "PlainGroup": {"ref": "BonusOffer/PlainCaption"}}
    caption = [obj("PlainCaption", rt((900, 200), (0, -330)), [], [
                   obj("Text", rt((900, 100), (0, 30)), [label("A SPECIAL LEVEL", 72)]),
                   obj("Sub", rt((900, 80), (0, -50)), [label("watch a video to play it now", 46, [1, 1, 1, 0.8], bold=False)])]),
               obj("GoldCaption", rt((900, 200), (0, -330)), [], [
                   obj("Text", rt((900, 100), (0, 30)), [label("GOLD RUN: 3 LEVELS", 72, GOLD)]),
                   obj("Sub", rt((900, 80), (0, -50)), [label("cannons, gold marbles and coins", 46, [1, 1, 1, 0.8], bold=False)])],
                   active=False)]
    # The card shows the offered bonus level's own gallery picture (in the pipelines' bonus order) once
    # the puzzle names it; the drawn picture stays when it names none.
    level_pictures = {"type": "BonusLevelImage",
                      "Sprites": ["ItemsThumbnails/bonus_%02d_0" % i for i in range(1, BONUS_LEVELS + 1)]}
    return offer_screen("BonusOffer", component, "BONUS LEVEL!", [1, 0.45, 0.55, 1], "sprites/progression/bonus_level",
                        caption, "PLAY", [level_pictures])


def world_offer():
    component = {"type": "WorldAlternateScreen",
                 "PlayRVButton": {"ref": "WorldOffer/Play", "component": "Button"},
                 "NoThanksButton": {"ref": "WorldOffer/NoThanks", "component": "Button"},
                 "_worldLabel": {"ref": "WorldOffer/Caption/Name", "component": "Label"},
                 "_worldImage": {"ref": "WorldOffer/Card/Picture", "component": "Image"}}
    caption = [obj("Caption", rt((900, 200), (0, -330)), [], [
        obj("Name", rt((900, 110), (0, 30)), [label("", 80, GOLD)]),
        obj("Sub", rt((900, 80), (0, -50)), [label("watch a video to open the next world", 46, [1, 1, 1, 0.8], bold=False)])])]
    return offer_screen("WorldOffer", component, "NEW WORLD!", [0.3, 0.62, 1, 1], None, caption, "UNLOCK")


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
