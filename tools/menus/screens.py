# The main menu's three shop screens: character selection, weapon selection and the store, written into
# MainMenu.json by gen.py. Each screen is a top-level object with its own Canvas (the character screen's
# component switches its parent canvas between overlay and camera mode), and the 3D models stand on the
# turntable of the menu's backdrop as separate top-level objects.
#
# Layout is in canvas units of the 1280x720 reference (match 0.5): the canvas is between 1239x744 (800x480)
# and 1413x652 (2340x1080), so everything sits within 1230x640 and hangs on the edge it belongs to.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "dropzone"))
from fmt import mat, part, node  # noqa: E402

# Draw order of the screens' canvases among the menu's (main panel 0, level selection 20, dialogs 50,
# loading 60).
CHARACTER_ORDER = 10
WEAPON_ORDER = 30
STORE_ORDER = 40

# The four commandos in the order the levels' character lists use (characterPrefs 0-3).
CHARACTERS = [
    # template, name, stamina, health, energy, power, price
    ("CommandoRanger", "RANGER", 0.55, 0.5, 0.5, 0.45, 0),
    ("CommandoScout", "SCOUT", 0.85, 0.45, 0.7, 0.5, 2200),
    ("CommandoUrban", "URBAN", 0.65, 0.75, 0.6, 0.7, 3100),
    ("CommandoElite", "ELITE", 0.9, 0.9, 0.85, 0.95, 5000),
]

# Menu weapon k is the player kit's slot k + 2 (M1911, Shotgun, MP5, AK47, M4, Sniper): what is shown here
# is what the mission hands over. Skin 0 is the kit's own finish.
WEAPONS = [
    # name, accuracy, damage, reload, stability, price, skins, shot sound
    ("M1911 PISTOL", 0.55, 0.3, 0.9, 0.7, 0, ["metal", "gold", "carbon"], "shot_pistol"),
    ("PUMP SHOTGUN", 0.3, 0.85, 0.35, 0.45, 2200, ["planks", "camo_woodland", "gold"], "shot_shotgun"),
    ("MP5", 0.6, 0.45, 0.75, 0.75, 3100, ["carbon", "camo_urban", "gold"], "shot_rifle"),
    ("AK-47", 0.6, 0.7, 0.55, 0.45, 5000, ["planks", "camo_desert", "gold"], "shot_rifle"),
    ("M4 CARBINE", 0.75, 0.65, 0.65, 0.7, 6200, ["camo_desert", "carbon", "gold"], "shot_rifle"),
    ("SNIPER RIFLE", 0.98, 1.0, 0.25, 0.6, 7400, ["camo_urban", "camo_woodland", "gold"], "shot_sniper"),
]
TEXTURE_FIELDS = ["_pistolTextures", "_rifleTextures", "_thompsonTextures", "_SMG42Textures", "_MG42Textures",
                  "_SniperTextures"]
# The swatch colour a skin entry shows for each texture.
SWATCH = {
    "metal": [0.55, 0.57, 0.6, 1], "gold": [0.95, 0.75, 0.25, 1], "carbon": [0.16, 0.16, 0.18, 1],
    "planks": [0.58, 0.4, 0.24, 1], "camo_woodland": [0.33, 0.38, 0.22, 1], "camo_desert": [0.76, 0.66, 0.48, 1],
    "camo_urban": [0.55, 0.56, 0.58, 1],
}

# The screens' cash labels, for the main menu's list of labels the cash ledger refreshes.
CASH_LABELS = ["@characterCash:Text", "@weaponCash:Text", "@storeCash:Text"]

GRENADE_PRICE = 400
HEALTH_PRICE = 1000

# Colours.
PANEL = [0.06, 0.08, 0.07, 0.82]
PANEL_EDGE = [0.93, 0.6, 0.2, 1]
DIM = [0, 0, 0, 0.6]
ORANGE = [0.93, 0.6, 0.2, 1]
GREEN = [0.28, 0.62, 0.3, 1]
YELLOW = [0.95, 0.72, 0.15, 1]
BLUE = [0.2, 0.45, 0.75, 1]
GREY = [0.25, 0.27, 0.26, 0.95]
WHITE = [1, 1, 1, 1]
DARK_TEXT = [0.08, 0.08, 0.06, 1]
BAR_BACK = [0.15, 0.17, 0.16, 1]
GOLD = [0.98, 0.78, 0.22, 1]


# --- Interface building blocks

def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 40), anchor_max=None, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch():
    return rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))


def ui(name, rt, components=(), children=(), id=None, active=True):
    o = {}
    if id:
        o["@id"] = id
    o["name"] = name
    if not active:
        o["active"] = False
    o["components"] = [rt] + list(components)
    if children:
        o["children"] = list(children)
    return o


def image(color, sprite="UISprite", raycast=False, **extra):
    c = {"type": "Image", "sprite": sprite, "color": list(color)}
    if raycast:
        c["raycastTarget"] = True
    c.update(extra)
    return c


def text(value, size, color=WHITE, align="MiddleCenter", bold=True):
    c = {"type": "Text", "text": value, "fontSize": size, "color": list(color), "alignment": align}
    if bold:
        c["fontStyle"] = "Bold"
    return c


def call(target, op, arg=None):
    b = {"target": target, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def show(target, active):
    return call("@" + target, "SetActive", active)


def label(name, rt, value, size, color=WHITE, align="MiddleCenter", id=None, active=True):
    return ui(name, rt, [text(value, size, color, align)], id=id, active=active)


def button(name, rt, caption, on_click, color=GREEN, id=None, size=26, caption_color=WHITE, active=True,
           children=(), sprite="UISprite"):
    kids = []
    if caption:
        kids.append(label(name + " Label", stretch(), caption, size, caption_color))
    kids += list(children)
    return ui(name, rt, [image(color, sprite, raycast=True), {"type": "Button", "onClick": list(on_click)}], kids,
              id=id, active=active)


def framed(name, rt, children=(), id=None, active=True, color=PANEL):
    # A panel with a thin orange rim: the rim is the panel's own rectangle, the fill an inset child.
    fill = ui(name + " Fill", rect((0, 0), (0, 0), (-6, -6), anchor_max=(1, 1)), [image(color)], children)
    return ui(name, rt, [image(PANEL_EDGE)], [fill], id=id, active=active)


def cash_pill(name, rt, text_id, coin, value="0"):
    return ui(name, rt, [image([0.05, 0.06, 0.05, 0.85])], [
        ui("Coin", rect((0, 0.5), (28, 0), (40, 40)), [image(WHITE if coin == "Coin" else GOLD, coin)]),
        label("Amount", rect((0, 0), (58, 0), (-68, 0), anchor_max=(1, 1), pivot=(0, 0.5)), value, 28, GOLD,
              "MiddleLeft", id=text_id),
    ])


def arrow(name, rt, on_click, left, id=None):
    # The catalog's arrow points up; turned a quarter to point sideways.
    return ui(name, rt, [image([0, 0, 0, 0.35], "Circle", raycast=True), {"type": "Button", "onClick": on_click}], [
        ui(name + " Icon", rect(size=(44, 44)), [image(ORANGE, "Arrow", rotation=-90 if left else 90)]),
    ], id=id)


def stat_bar(name, y, caption, bar_id, value, width=290):
    return ui(name, rect((0, 1), (20, y), (width, 44), pivot=(0, 1)), [], [
        label(caption + " Caption", rect((0, 1), (0, 0), (width, 20), pivot=(0, 1)), caption, 17,
              [0.85, 0.85, 0.8, 1], "MiddleLeft"),
        ui("Back", rect((0, 0), (0, 2), (width, 14), pivot=(0, 0)), [image(BAR_BACK, "Panel")]),
        ui("Fill", rect((0, 0), (0, 2), (width, 14), pivot=(0, 0)),
           [image(ORANGE, "Panel", imageType="Filled", fillMethod="Horizontal", fillAmount=value)], id=bar_id),
    ])


def dialog(name, id, message, buttons, message_id=None, size=(560, 260)):
    # A dialog: the screen dimmed (and its controls covered), a framed panel with a message and controls.
    return ui(name, stretch(), [image(DIM, "Panel", raycast=True)], [
        framed(name + " Panel", rect(size=size), [
            label("Message", rect((0.5, 1), (0, -30), (size[0] - 60, size[1] - 120), pivot=(0.5, 1)), message, 28,
                  id=message_id),
        ] + buttons),
    ], id=id, active=False)


def dialog_button(name, x, caption, on_click, color=GREEN):
    return button(name, rect((0.5, 0), (x, 50), (170, 62)), caption, on_click, color, size=28)


def canvas(name, order, children):
    return {"name": name, "components": [
        {"type": "Canvas", "sortOrder": order, "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}],
        "children": children}


def top_bar(title, back, cash_id, coin, extra=()):
    return [
        ui("Top Bar", rect((0, 1), (0, 0), (0, 84), anchor_max=(1, 1), pivot=(0.5, 1)),
           [image([0.03, 0.04, 0.03, 0.7], "Panel")]),
        label("Title", rect((0.5, 1), (0, -42), (520, 60)), title, 36, ORANGE),
        button("Back Button", rect((0, 1), (84, -42), (130, 56)), "BACK", back, GREY, size=26),
        cash_pill("Cash", rect((1, 1), (-130, -42), (220, 56)), cash_id, coin),
    ] + list(extra)


def turntable(ids, name, children, id=None, clip=None):
    clip = clip or ids.get("standClip", "MenuTurntable")
    o = node(name, ids.get("stand", [0, 0, 0]), children,
             components=[{"type": "Animation", "clips": [clip], "clip": clip, "playAutomatically": True}])
    if id:
        o = {"@id": id, **o}
    return o


def coin_sprite(ids):
    return ids.get("coin", "Coin")


# --- Character selection

def character_screen(ids):
    coin = coin_sprite(ids)
    root = ids.get("characters", "characterScreen")
    rsh = "@" + root + ":RobotSelectionHandler"

    # Per commando, what the screen shows while it is picked: the figure turning on the stand, and its name
    # over it, facing the camera.
    models = []
    for i, (template, title, *_rest) in enumerate(CHARACTERS):
        figure = turntable(ids, "Turntable", [{"template": template, "name": template}])
        figure["position"] = [0, 0, 0]
        name = node("Name", (0, 2.2, 0), components=[{
            "type": "TextMesh", "text": title, "color": GOLD, "characterSize": 0.26, "anchor": "MiddleCenter",
            "fontStyle": "Bold"}])
        models.append({"@id": "characterModel%d" % i, **node("Character %d %s" % (i, title.title()),
                                                              ids.get("stand", [0, 0, 0]), [figure, name]),
                       "active": False})

    stats = framed("Stats", rect((0, 0.5), (186, -10), (340, 330)), [
        label("Heading", rect((0, 1), (20, -14), (320, 40), pivot=(0, 1)), "ABILITIES", 26, ORANGE, "MiddleLeft"),
        stat_bar("Stamina", -66, "STAMINA", "characterStamina", CHARACTERS[0][2]),
        stat_bar("Health", -126, "HEALTH", "characterHealth", CHARACTERS[0][3]),
        stat_bar("Energy", -186, "ENERGY", "characterEnergy", CHARACTERS[0][4]),
        stat_bar("Power", -246, "POWER", "characterPower", CHARACTERS[0][5]),
    ])

    offer = framed("Offer", rect((1, 0.5), (-176, -10), (320, 330)), [
        ui("Selected Mark", rect((0.5, 1), (0, -150), (260, 44)), [], [
            ui("Check", rect((0, 0.5), (30, 0), (36, 36)), [image(GREEN, "Checkmark")]),
            label("Selected Caption", rect((0, 0), (60, 0), (-60, 0), anchor_max=(1, 1), pivot=(0, 0.5)), "SELECTED", 24,
                  GREEN, "MiddleLeft"),
        ], id="characterSelected", active=False),
        # The price belongs to the buy control and shows with it; an owned commando reads "OWNED" there instead
        # (the heading and the price row sit 240 and 188 px over the control's centre).
        button("Select Button", rect((0.5, 0), (0, 56), (250, 70)), "SELECT", [call(rsh, "SelectClicked")], GREEN,
               id="characterSelect", size=32, children=[
                   label("Owned", rect((0.5, 0.5), (0, 188), (260, 50)), "OWNED", 30, GREEN)]),
        button("Buy Button", rect((0.5, 0), (0, 56), (250, 70)), "BUY", [call(rsh, "BuyClicked")], YELLOW,
               id="characterBuy", size=32, caption_color=DARK_TEXT, active=False, children=[
                   ui("Lock", rect((0, 0.5), (36, 0), (30, 30)), [image(DARK_TEXT, "Lock")]),
                   label("Heading", rect((0.5, 0.5), (0, 240), (280, 40)), "PRICE", 24, ORANGE),
                   ui("Price Coin", rect((0.5, 0.5), (-70, 188), (46, 46)),
                      [image(WHITE if coin == "Coin" else GOLD, coin)]),
                   label("Price", rect((0.5, 0.5), (35, 188), (140, 50)), "0", 36, GOLD, "MiddleLeft",
                         id="characterPrice")]),
    ])

    video = button("Coins Video Button", rect((1, 1), (-130, -116), (220, 52)), "", [call(rsh, "watchVideoToGetCoins")],
                   BLUE, children=[
                       ui("Play", rect((0, 0.5), (28, 0), (30, 30)), [image(WHITE, "Arrow", rotation=90)]),
                       label("Caption", rect((0, 0), (50, 0), (-56, 0), anchor_max=(1, 1), pivot=(0, 0.5)), "FREE 400", 24,
                             WHITE, "MiddleLeft"),
                   ])

    screen = ui("Character Selection", stretch(), [{
        "type": "RobotSelectionHandler",
        "stamina": "@characterStamina:Image", "health": "@characterHealth:Image",
        "energy": "@characterEnergy:Image", "power": "@characterPower:Image",
        "cost": "@characterPrice:Text",
        "staminaDetails": [c[2] for c in CHARACTERS], "healthDetails": [c[3] for c in CHARACTERS],
        "energyDetails": [c[4] for c in CHARACTERS], "powerDetails": [c[5] for c in CHARACTERS],
        "costDetails": [c[6] for c in CHARACTERS],
        "totalCoinsText": "@characterCash:Text",
        "selectButton": "@characterSelect", "buyButton": "@characterBuy",
        "rightArrow": "@characterRight", "leftArrow": "@characterLeft",
        "robotSprites": ["@characterModel%d" % i for i in range(len(CHARACTERS))],
        "confirmationDialogue": "@characterConfirm", "purchaseSuccessfulDialogue": "@characterBought",
        "notEnoughCoinsDialogue": "@characterNoCash", "selectedImage": "@characterSelected",
    }], top_bar("CHOOSE YOUR COMMANDO", [call(rsh, "BackClicked")], "characterCash", coin, [video]) + [
        stats,
        offer,
        arrow("Left Arrow", rect((0.5, 0.5), (-205, -10), (90, 90)), [call(rsh, "ArrowClicked", True)], True,
              id="characterLeft"),
        arrow("Right Arrow", rect((0.5, 0.5), (205, -10), (90, 90)), [call(rsh, "ArrowClicked", False)], False,
              id="characterRight"),
        dialog("Confirmation Dialog", "characterConfirm", "Do you want to buy this commando?", [
            dialog_button("Yes Button", -100, "YES", [call(rsh, "YesClicked")]),
            dialog_button("No Button", 100, "NO", [call(rsh, "NoClicked")], GREY),
        ]),
        dialog("Purchase Dialog", "characterBought", "Commando unlocked!", [
            dialog_button("Ok Button", 0, "OK", [call(rsh, "OkButtonClicked", False)]),
        ]),
        dialog("Not Enough Cash Dialog", "characterNoCash", "Not enough cash for this commando.", [
            dialog_button("Ok Button", 0, "OK", [call(rsh, "OkButtonClicked", True)]),
        ]),
    ], id=root)

    # Under the main-menu panel the stand shows the commando the player has chosen.
    figures = [{"@id": "showcase%d" % i, **turntable(ids, template, [{"template": template, "name": template}]),
                "active": False} for i, (template, *_rest) in enumerate(CHARACTERS)]
    showcase = node("Showcase", (0, 0, 0), figures, components=[{
        "type": "MenuShowcase", "panel": "@" + ids.get("mainPanel", "mainPanel"),
        "figures": ["@showcase%d" % i for i in range(len(CHARACTERS))]}])

    return [
        canvas("Character Selection Canvas", CHARACTER_ORDER, [screen]),
        showcase,
    ] + models


# --- Weapon models, barrel along +X, built round the grip at the origin, in metres

def box(name, m, position, size, rz=0.0, id=None, **kw):
    o = part(name, "Cube", m, position, size, rotation=[0, 0, rz] if rz else None, **kw)
    return {"@id": id, **o} if id else o


def tube(name, m, position, length, diameter, id=None):
    # A cylinder lying along X (the cylinder mesh is 2 long on Y).
    o = part(name, "Cylinder", m, position, (diameter, length / 2, diameter), rotation=[0, 0, 90])
    return {"@id": id, **o} if id else o


STEEL = mat([0.42, 0.43, 0.46], "metal", 2)
BLACK = mat([0.17, 0.17, 0.18])
WOOD = mat([0.55, 0.34, 0.18], "planks", 1.5)
GLASS = mat([0.15, 0.35, 0.45])


def body_mat(skin):
    return mat([0.92, 0.92, 0.92], skin, 1.5)


def pistol(k, skin):
    body = "weaponBody%d" % k
    return [
        box("Slide", body_mat(skin), (0.02, 0.055, 0), (0.21, 0.035, 0.03), id=body),
        box("Frame", STEEL, (0.0, 0.028, 0), (0.17, 0.022, 0.027)),
        tube("Muzzle", BLACK, (0.128, 0.058, 0), 0.012, 0.014),
        box("Grip", WOOD, (-0.058, -0.025, 0), (0.038, 0.11, 0.03), rz=-14),
        box("Trigger Guard", STEEL, (-0.005, 0.0, 0), (0.045, 0.008, 0.012)),
        box("Hammer", BLACK, (-0.088, 0.07, 0), (0.012, 0.018, 0.012)),
        box("Front Sight", BLACK, (0.115, 0.078, 0), (0.008, 0.01, 0.006)),
    ], 3.8


def shotgun(k, skin):
    body = "weaponBody%d" % k
    return [
        box("Receiver", body_mat(skin), (0.0, 0.0, 0), (0.24, 0.075, 0.05), id=body),
        tube("Barrel", STEEL, (0.5, 0.02, 0), 0.72, 0.026),
        tube("Magazine Tube", STEEL, (0.38, -0.025, 0), 0.5, 0.026),
        box("Pump", WOOD, (0.32, -0.03, 0), (0.2, 0.05, 0.05)),
        box("Stock", WOOD, (-0.3, -0.04, 0), (0.38, 0.07, 0.045), rz=-7),
        box("Butt Pad", BLACK, (-0.49, -0.065, 0), (0.025, 0.12, 0.05), rz=-7),
        box("Trigger Guard", STEEL, (-0.03, -0.05, 0), (0.06, 0.012, 0.014)),
        box("Bead", BLACK, (0.85, 0.04, 0), (0.01, 0.01, 0.01)),
    ], 1.5


def mp5(k, skin):
    body = "weaponBody%d" % k
    return [
        box("Receiver", body_mat(skin), (0.05, 0.04, 0), (0.3, 0.06, 0.045), id=body),
        box("Handguard", BLACK, (0.26, 0.03, 0), (0.14, 0.055, 0.05)),
        tube("Barrel", STEEL, (0.38, 0.045, 0), 0.12, 0.02),
        box("Grip", BLACK, (-0.05, -0.04, 0), (0.04, 0.11, 0.035), rz=-12),
        box("Magazine", BLACK, (0.12, -0.06, 0), (0.035, 0.16, 0.025), rz=10),
        box("Trigger Guard", STEEL, (-0.015, -0.01, 0), (0.05, 0.01, 0.012)),
        box("Stock Top", STEEL, (-0.22, 0.045, 0), (0.2, 0.012, 0.03)),
        box("Stock Bottom", STEEL, (-0.22, -0.005, 0), (0.2, 0.012, 0.03)),
        box("Butt", BLACK, (-0.32, 0.02, 0), (0.02, 0.075, 0.045)),
        box("Rear Drum", BLACK, (-0.09, 0.085, 0), (0.03, 0.03, 0.03)),
        box("Front Hood", BLACK, (0.31, 0.085, 0), (0.02, 0.04, 0.02)),
    ], 2.4


def ak47(k, skin):
    body = "weaponBody%d" % k
    return [
        box("Receiver", STEEL, (0.05, 0.03, 0), (0.32, 0.07, 0.045)),
        box("Handguard", body_mat(skin), (0.3, 0.025, 0), (0.2, 0.055, 0.05), id=body),
        tube("Gas Tube", STEEL, (0.3, 0.07, 0), 0.22, 0.022),
        tube("Barrel", STEEL, (0.5, 0.02, 0), 0.26, 0.018),
        box("Front Sight", BLACK, (0.56, 0.05, 0), (0.015, 0.05, 0.012)),
        box("Stock", WOOD, (-0.26, -0.01, 0), (0.34, 0.065, 0.04), rz=-8),
        box("Grip", WOOD, (-0.06, -0.05, 0), (0.04, 0.1, 0.035), rz=-14),
        box("Magazine Top", STEEL, (0.13, -0.06, 0), (0.05, 0.12, 0.028), rz=8),
        box("Magazine Curve", STEEL, (0.17, -0.16, 0), (0.05, 0.1, 0.028), rz=25),
        box("Trigger Guard", STEEL, (0.0, -0.012, 0), (0.05, 0.01, 0.012)),
    ], 2.2


def m4(k, skin):
    body = "weaponBody%d" % k
    return [
        box("Receiver", body_mat(skin), (0.05, 0.03, 0), (0.3, 0.075, 0.045), id=body),
        box("Rail", BLACK, (0.1, 0.075, 0), (0.4, 0.015, 0.03)),
        box("Carry Sight", BLACK, (-0.05, 0.095, 0), (0.05, 0.03, 0.02)),
        tube("Handguard", BLACK, (0.32, 0.035, 0), 0.24, 0.055),
        tube("Barrel", STEEL, (0.53, 0.035, 0), 0.2, 0.018),
        box("Front Sight", BLACK, (0.46, 0.085, 0), (0.015, 0.06, 0.012), rz=-8),
        box("Magazine", BLACK, (0.12, -0.07, 0), (0.05, 0.14, 0.025), rz=4),
        box("Grip", BLACK, (-0.05, -0.045, 0), (0.04, 0.1, 0.035), rz=-16),
        box("Buffer Tube", BLACK, (-0.17, 0.04, 0), (0.14, 0.03, 0.03)),
        box("Stock", BLACK, (-0.28, 0.015, 0), (0.12, 0.07, 0.04), rz=-4),
        box("Trigger Guard", STEEL, (-0.005, -0.01, 0), (0.05, 0.01, 0.012)),
    ], 2.2


def sniper(k, skin):
    body = "weaponBody%d" % k
    return [
        box("Stock", body_mat(skin), (-0.12, -0.015, 0), (0.62, 0.07, 0.05), id=body),
        box("Cheek Rest", body_mat(skin), (-0.3, 0.03, 0), (0.2, 0.03, 0.045)),
        box("Butt", BLACK, (-0.44, -0.03, 0), (0.025, 0.12, 0.05)),
        box("Receiver", STEEL, (0.08, 0.03, 0), (0.22, 0.05, 0.04)),
        tube("Barrel", STEEL, (0.55, 0.035, 0), 0.72, 0.022),
        tube("Muzzle Brake", BLACK, (0.92, 0.035, 0), 0.05, 0.034),
        tube("Scope", BLACK, (0.08, 0.11, 0), 0.3, 0.04),
        tube("Scope Front", BLACK, (0.25, 0.11, 0), 0.06, 0.058),
        tube("Scope Rear", BLACK, (-0.09, 0.11, 0), 0.05, 0.05),
        tube("Lens", GLASS, (0.282, 0.11, 0), 0.004, 0.05),
        box("Scope Mount", BLACK, (0.08, 0.07, 0), (0.08, 0.035, 0.02)),
        box("Bolt Handle", STEEL, (-0.02, 0.03, 0.045), (0.015, 0.015, 0.05)),
        box("Grip", BLACK, (-0.02, -0.07, 0), (0.04, 0.08, 0.035), rz=-14),
        box("Magazine", BLACK, (0.09, -0.05, 0), (0.05, 0.05, 0.03)),
        box("Bipod Left", BLACK, (0.5, -0.07, 0.03), (0.012, 0.15, 0.012), rz=-25),
        box("Bipod Right", BLACK, (0.5, -0.07, -0.03), (0.012, 0.15, 0.012), rz=-25),
    ], 1.45


MODELS = [pistol, shotgun, mp5, ak47, m4, sniper]


def weapon_model(k):
    name, _a, _d, _r, _s, _price, skins, sound = WEAPONS[k]
    parts, scale = MODELS[k](k, skins[0])
    # The weapon carries its shot for the fire preview; its first child is the model itself.
    return {"@id": "weaponModel%d" % k, "name": name.title(), "active": False,
            "components": [{"type": "AudioSource", "clip": sound, "playOnAwake": True, "spatialBlend": 0,
                            "volume": 0.6}],
            "children": [node("Model", (0, 0, 0), parts, scale=[scale, scale, scale])]}


# --- Weapon selection

def skin_row(k, wss):
    # The three skins of weapon k: each entry picks its skin; a locked one's first child, the lock overlay,
    # covers it and asks for the video that unlocks it.
    skins = WEAPONS[k][6]
    entries = []
    for s, texture in enumerate(skins):
        lock = []
        if s > 0:
            lock = [ui("Lock", stretch(), [image([0, 0, 0, 0.62], raycast=True),
                                           {"type": "Button", "onClick": [call(wss, "WatchVideoForSkin", s)]}], [
                ui("Lock Icon", rect((0.5, 0.5), (0, 8), (34, 34)), [image(WHITE, "Lock")]),
                label("Video Caption", rect((0.5, 0), (0, 14), (90, 22)), "VIDEO", 16, WHITE),
            ])]
        entries.append(ui("Skin %d" % s, rect((0.5, 0.5), ((s - 1) * 104, 0), (92, 80)),
                          [image(SWATCH[texture], raycast=True),
                           {"type": "Button", "onClick": [call(wss, "TextureChange", s)]}], lock))
    return ui("Skins %d" % k, rect(size=(320, 84)), [], entries, id="weaponSkins%d" % k, active=False)


def weapon_screen(ids):
    coin = coin_sprite(ids)
    root = ids.get("weapons", "weaponScreen")
    wss = "@" + root + ":WeaponSelectionScript"
    menu = ids.get("menu", "menu")
    store = ids.get("store", "storeScreen")
    characters = ids.get("characters", "characterScreen")
    levels = ids.get("levelSelection", "levelSelection")

    plates = [label("Name %d" % k, stretch(), w[0], 34, WHITE, id="weaponName%d" % k, active=False)
              for k, w in enumerate(WEAPONS)]

    stats = framed("Stats", rect((0, 0.5), (186, 0), (340, 330)), [
        label("Heading", rect((0, 1), (20, -14), (320, 40), pivot=(0, 1)), "STATS", 26, ORANGE, "MiddleLeft"),
        stat_bar("Accuracy", -66, "ACCURACY", "weaponAccuracy", WEAPONS[0][1]),
        stat_bar("Damage", -126, "DAMAGE", "weaponDamage", WEAPONS[0][2]),
        stat_bar("Reload", -186, "RELOAD SPEED", "weaponReload", WEAPONS[0][3]),
        stat_bar("Stability", -246, "STABILITY", "weaponStability", WEAPONS[0][4]),
    ])

    offer = framed("Offer", rect((1, 0.5), (-176, 0), (320, 330)), [
        label("Heading", rect((0.5, 1), (0, -14), (280, 40), pivot=(0.5, 1)), "PRICE", 24, ORANGE),
        label("Price", rect((0.5, 1), (30, -86), (200, 50)), "0", 30, GOLD, "MiddleLeft", id="weaponPrice"),
        ui("Locked", rect((0.5, 1), (100, -34), (34, 34)), [image(WHITE, "Lock")], id="weaponLocked", active=False),
        button("Fire Button", rect((0.5, 0), (0, 140), (250, 56)), "TEST FIRE", [call(wss, "Fire")], GREY, size=24),
        button("Select Button", rect((0.5, 0), (0, 56), (250, 70)), "SELECT", [call(wss, "SelectButtonPressed")], GREEN,
               id="weaponSelect", size=32),
        # The coin goes with the buy control, so an owned weapon reads "Purchased" with no coin before it.
        button("Buy Button", rect((0.5, 0), (0, 56), (250, 70)), "BUY", [call(wss, "BuyWeapon")], YELLOW,
               id="weaponBuy", size=32, caption_color=DARK_TEXT, active=False, children=[
                   ui("Price Coin", rect((0.5, 0.5), (-100, 188), (42, 42)),
                      [image(WHITE if coin == "Coin" else GOLD, coin)])]),
    ])

    video = button("Coins Video Button", rect((1, 1), (-130, -116), (220, 52)), "", [call(wss, "WatchVideoForCoins")],
                   BLUE, children=[
                       ui("Play", rect((0, 0.5), (28, 0), (30, 30)), [image(WHITE, "Arrow", rotation=90)]),
                       label("Caption", rect((0, 0), (50, 0), (-56, 0), anchor_max=(1, 1), pivot=(0, 0.5)), "FREE 200", 24,
                             WHITE, "MiddleLeft"),
                   ])
    store_button = button("Store Button", rect((0, 1), (250, -42), (170, 56)), "STORE", [call(wss, "onStoreClick", True)],
                          YELLOW, size=26, caption_color=DARK_TEXT)

    panel = ui("Weapon Panel", stretch(), [], top_bar("ARMORY", [show(root, False), show(levels, True)], "weaponCash", coin,
                                                      [video, store_button]) + [
        ui("Name Plates", rect((0.5, 1), (0, -122), (520, 50)), [], plates),
        stats,
        offer,
        # Beside the stand, below the weapon: a long rifle reaches past the stand's edges.
        arrow("Left Arrow", rect((0.5, 0.5), (-205, -120), (90, 90)), [call(wss, "LeftButtonPressed")], True),
        arrow("Right Arrow", rect((0.5, 0.5), (205, -120), (90, 90)), [call(wss, "RightButtonPressed")], False),
        ui("Skin Bar", rect((0.5, 0), (0, 62), (340, 100)), [image([0.03, 0.04, 0.03, 0.7])],
           [skin_row(k, wss) for k in range(len(WEAPONS))]),
    ], id="weaponPanel")

    no_cash = dialog("Not Enough Cash Dialog", "weaponNoCash", "Not enough cash for this weapon.", [
        dialog_button("Store Button", -100, "STORE", [show("weaponNoCash", False), call(wss, "onStoreClick", True)],
                      YELLOW),
        dialog_button("Ok Button", 100, "OK", [show("weaponNoCash", False), show("weaponPanel", True),
                                               show("weaponDisplay", True)]),
    ])

    screen = ui("Weapon Selection", stretch(), [{
        "type": "WeaponSelectionScript",
        "TotalCashText": "@weaponCash:Text", "PriceText": "@weaponPrice:Text",
        "_weapons": ["@weaponModel%d" % k for k in range(len(WEAPONS))],
        "_weaponNames": ["@weaponName%d" % k for k in range(len(WEAPONS))],
        "Accuracy": [w[1] for w in WEAPONS], "Damage": [w[2] for w in WEAPONS],
        "Reload": [w[3] for w in WEAPONS], "Stability": [w[4] for w in WEAPONS],
        "StatsImages": ["@weaponAccuracy:Image", "@weaponDamage:Image", "@weaponReload:Image",
                        "@weaponStability:Image"],
        "_skinsParents": ["@weaponSkins%d" % k for k in range(len(WEAPONS))],
        "_gunsMaterial": ["@weaponBody%d:MeshRenderer" % k for k in range(len(WEAPONS))],
        "_prices": [w[5] for w in WEAPONS],
        "_loadingObject": "@" + ids.get("loading", "loading"),
        "_lockedImage": "@weaponLocked", "_buyImage": "@weaponBuy", "_selectImage": "@weaponSelect",
        "_dialogue": "@weaponPanel", "_notEnoughCoins": "@weaponNoCash", "_storeDialogue": "@" + store,
        **{field: WEAPONS[k][6] for k, field in enumerate(TEXTURE_FIELDS)},
        "menuScript": "@" + menu + ":Menus_Script_Handler",
    }, {
        # The weapon takes the stand and the backdrop: the character screen, still up under the level
        # selection, goes, and the level selection makes way until the screen's back control brings it back.
        "type": "EnableEvent", "onEnabled": [show(characters, False), show(levels, False)],
    }], [panel, no_cash], id=root, active=False)

    # The weapon hangs over the stand half as big again as life, so it fills the space between the panels.
    display = node("Weapon Display", (0, 0.7, 0), [weapon_model(k) for k in range(len(WEAPONS))],
                   scale=[1.5, 1.5, 1.5])
    display = {"@id": "weaponDisplay", **display}
    return [
        canvas("Weapon Selection Canvas", WEAPON_ORDER, [screen]),
        turntable(ids, "Weapon Stand", [display], clip=ids.get("weaponClip")),
    ]


# --- Store

def store_card(name, x, caption, icon, price, control, id=None):
    sprite, color = icon
    return framed(name, rect((0.5, 0.5), (x, -20), (220, 320)), [
        label("Caption", rect((0.5, 1), (0, -34), (200, 50)), caption, 24, ORANGE),
        ui("Icon", rect((0.5, 1), (0, -130), (110, 110)), [image(color, sprite)]),
        price,
        control,
    ], id=id)


def price_row(value, coin):
    return ui("Price", rect((0.5, 0), (0, 112), (200, 44)), [], [
        ui("Coin", rect((0, 0.5), (40, 0), (36, 36)), [image(WHITE if coin == "Coin" else GOLD, coin)]),
        label("Amount", rect((0, 0), (66, 0), (-66, 0), anchor_max=(1, 1), pivot=(0, 0.5)), str(value), 28, GOLD,
              "MiddleLeft"),
    ])


def store_screen(ids):
    coin = coin_sprite(ids)
    root = ids.get("store", "storeScreen")
    shs = "@" + root + ":StoreHandlerScript"
    weapons = ids.get("weapons", "weaponScreen")

    def buy(name, op, id=None):
        return button(name, rect((0.5, 0), (0, 50), (180, 62)), "BUY", [call(shs, op)], YELLOW, id=id, size=28,
                      caption_color=DARK_TEXT)

    def watch(name, op):
        return button(name, rect((0.5, 0), (0, 50), (180, 62)), "", [call(shs, op)], BLUE, children=[
            ui("Play", rect((0, 0.5), (34, 0), (28, 28)), [image(WHITE, "Arrow", rotation=90)]),
            label("Caption", rect((0, 0), (56, 0), (-60, 0), anchor_max=(1, 1), pivot=(0, 0.5)), "WATCH", 26, WHITE,
                  "MiddleLeft"),
        ])

    free = ui("Price", rect((0.5, 0), (0, 112), (200, 44)), [], [label("Free", stretch(), "FREE VIDEO", 24, WHITE)])

    cards = [
        store_card("Grenades Card", -360, "3 GRENADES", ("Grenade", [0.45, 0.55, 0.3, 1]), price_row(GRENADE_PRICE, coin),
                   buy("Buy Grenades Button", "Buy3Gernades")),
        framed("Health Card", rect((0.5, 0.5), (-120, -20), (220, 320)), [
            label("Caption", rect((0.5, 1), (0, -34), (200, 50)), "DOUBLE HEALTH", 24, ORANGE),
            ui("Heart", rect((0.5, 1), (0, -130), (110, 110)), [image([0.8, 0.15, 0.15, 1], "Circle")], [
                ui("Cross Bar", rect(size=(64, 20)), [image(WHITE, "Panel")]),
                ui("Cross Post", rect(size=(20, 64)), [image(WHITE, "Panel")]),
            ]),
            price_row(HEALTH_PRICE, coin),
            buy("Buy Health Button", "DoubleHealth", id="storeHealthButton"),
        ]),
        store_card("Cash Video Card", 120, "+200 CASH", (coin, WHITE if coin == "Coin" else GOLD), free,
                   watch("Cash Video Button", "WatchVideoClickedForCash")),
        store_card("Grenade Video Card", 360, "+1 GRENADE", ("Grenade", [0.45, 0.55, 0.3, 1]), free,
                   watch("Grenade Video Button", "WatchVideoClickedForGernades")),
    ]

    message = dialog("Message Dialog", "storeMessage", "", [
        dialog_button("Ok Button", 0, "OK", [call(shs, "WarningDialogue", False)]),
    ], message_id="storeMessageText", size=(620, 280))

    panel = framed("Store Panel", rect(size=(1040, 600)), [
        label("Title", rect((0.5, 1), (0, -44), (400, 60)), "STORE", 40, ORANGE),
        cash_pill("Cash", rect((0.5, 0), (-120, 58), (220, 56)), "storeCash", coin),
        ui("Grenade Count", rect((0.5, 0), (120, 58), (200, 56)), [image([0.05, 0.06, 0.05, 0.85])], [
            ui("Icon", rect((0, 0.5), (28, 0), (40, 40)), [image([0.45, 0.55, 0.3, 1], "Grenade")]),
            label("Amount", rect((0, 0), (58, 0), (-68, 0), anchor_max=(1, 1), pivot=(0, 0.5)), "0", 28, WHITE,
                  "MiddleLeft", id="storeGrenades"),
        ]),
        button("Close Button", rect((1, 1), (-50, -44), (60, 60)), "", [call("@" + weapons + ":WeaponSelectionScript",
                                                                             "onStoreClick", False)],
               [0.7, 0.2, 0.15, 1], children=[ui("Cross", rect(size=(30, 30)), [image(WHITE, "Close")])]),
    ] + cards)

    screen = ui("Store", stretch(), [image([0.02, 0.03, 0.02, 0.75], "Panel", raycast=True), {
        "type": "StoreHandlerScript",
        "priceOfHealth": HEALTH_PRICE, "priceOfGernades": GRENADE_PRICE,
        "DoubleHealthBtn": "@storeHealthButton", "WarningText": "@storeMessageText:Text",
        "TextDialogue": "@storeMessage", "cashText": "@storeCash:Text", "gernadeText": "@storeGrenades:Text",
    }], [panel, message], id=root, active=False)

    return [canvas("Store Canvas", STORE_ORDER, [screen])]
