# The front of the game: the splash scene's title card, and in the main-menu scene the forward base at dusk
# behind the menus (camera, sun, sky, tents, crates, a parked helicopter and the turntable the screens put
# their models on), the main-menu panel, the level selection, the settings and exit dialogs and the loading
# overlay. The interface is laid out on a 1280x720 reference that matches width and height half and half:
# from 800x480 to 2340x1080 the canvas is 1240 to 1413 units wide and 652 to 744 high, so everything stays
# inside 1240x652 around the centre or hangs on an edge.
import json, math, os, re
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dropzone"))
from fmt import mat, part, node

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
ASSETS = os.path.join(ROOT, "assets")

# The missions the gameplay scene holds, with their names on the cards (as the campaign names them).
MISSIONS = [
    (1, "Drop Zone"),
    (2, "Supply Depot"),
    (3, "The Camp"),
    (4, "Bridge Charge"),
    (5, "Radio Station"),
    (7, "Extraction"),
]
LEVEL_BUTTONS = 7  # buttons for levels 1 to 7; level 6 has a hidden one until the gameplay scene holds it

# Colours of the interface.
INK = [0.96, 0.95, 0.9, 1]
DIM_INK = [0.78, 0.8, 0.76, 1]
GOLD = [1.0, 0.8, 0.25, 1]
OLIVE = [0.29, 0.36, 0.22, 0.94]
DARK = [0.07, 0.08, 0.07, 0.86]
PANEL = [0.1, 0.12, 0.1, 0.93]
FRAME = [0.55, 0.6, 0.45, 1]
GREEN = [0.36, 0.62, 0.2, 1]
AMBER = [0.85, 0.55, 0.12, 1]
STEEL = [0.3, 0.35, 0.38, 1]
RED = [0.7, 0.2, 0.16, 1]

MENU = "@menu:Menus_Script_Handler"
# The screens' roots (screens.py writes them under these @ids).
CHARACTER_SCREEN = "characterScreen"
WEAPON_SCREEN = "weaponScreen"
STORE_SCREEN = "storeScreen"


def sprite_exists(name):
    src = open(os.path.join(ROOT, "src", "platform", "ui", "sprite_catalog.cpp")).read()
    return ('"%s"' % name) in src


def pictures_ready():
    # The mission pictures are used once the engine knows the field and the files are in.
    ui = open(os.path.join(ROOT, "src", "platform", "ui", "ui_types.cpp")).read()
    if '"picture"' not in ui:
        return False
    return all(os.path.exists(os.path.join(ASSETS, "pictures", "mission%d.png" % n)) for n, _ in MISSIONS)


COIN = "Coin" if sprite_exists("Coin") else "Circle"
COIN_COLOR = [1, 1, 1, 1] if COIN == "Coin" else GOLD

# --- Interface pieces


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=None, anchor_max=None):
    a = list(anchor)
    return {"type": "RectTransform", "anchorMin": a, "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot or anchor), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(inset=0):
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "anchoredPosition": [0, 0], "sizeDelta": [-2 * inset, -2 * inset]}


def image(color, sprite="UISprite", **extra):
    c = {"type": "Image", "sprite": sprite, "color": list(color)}
    c.update(extra)
    return c


def text(value, size, color=INK, align="MiddleCenter", style=None):
    c = {"type": "Text", "text": value, "fontSize": size, "color": list(color), "alignment": align}
    if style:
        c["fontStyle"] = style
    return c


def ui(name, r, *components, children=None, id=None, active=None):
    o = {}
    if id:
        o["@id"] = id
    o["name"] = name
    if active is not None:
        o["active"] = active
    o["components"] = [r] + [c for c in components if c]
    if children:
        o["children"] = children
    return o


def label(name, value, size, r=None, color=INK, align="MiddleCenter", style=None, id=None):
    return ui(name, r or stretch(), text(value, size, color, align, style), id=id)


def call(target, op, arg=None):
    b = {"target": target, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def button(name, r, caption, clicks, color=OLIVE, size=30, sprite="UISprite", children=None, id=None, style="Bold"):
    kids = []
    if caption:
        kids.append(label("Label", caption, size, style=style))
    kids += children or []
    return ui(name, r, image(color, sprite), {"type": "Button", "onClick": clicks}, children=kids, id=id)


def canvas(name, sort, children, id=None, active=None, extra=None):
    o = {}
    if id:
        o["@id"] = id
    o["name"] = name
    if active is not None:
        o["active"] = active
    o["components"] = [{"type": "Canvas", "sortOrder": sort, "referenceResolution": [1280, 720],
                        "matchWidthOrHeight": 0.5}] + (extra or [])
    o["children"] = children
    return o


def dim(name="Dim", alpha=0.6):
    # Covers the screen and takes the touches meant for what is under it.
    return ui(name, stretch(), image([0, 0, 0, alpha], "Panel", raycastTarget=True))


def cash_box(name, text_id, anchor=(1, 1), pos=(-28, -24)):
    # A coin and the player's cash on a dark pill, hung from a corner.
    return ui(name, rect(pos, (230, 60), anchor), image(DARK),
              children=[ui("Coin", rect((34, 0), (42, 42), (0, 0.5), (0.5, 0.5)), image(COIN_COLOR, COIN)),
                        label("Cash", "0", 32, rect((-20, 0), (150, 50), (1, 0.5)), GOLD, "MiddleRight", "Bold",
                              id=text_id)])


def dialog_frame(name, size, title, children, id, close=None):
    kids = [dim(),
            ui("Panel", rect((0, 0), size), image(FRAME),
               children=[ui("Inside", stretch(4), image(PANEL)),
                         label("Title", title, 40, rect((0, -18), (size[0] - 40, 56), (0.5, 1)), GOLD,
                               style="Bold")] + children + ([close] if close else []))]
    return ui(name, stretch(), children=kids, id=id, active=False)

# --- The splash


def splash():
    title = canvas("Interface", 0, [
        ui("Backdrop", stretch(), image([0.06, 0.07, 0.06, 1], "Panel")),
        ui("Band", rect((0, 20), (0, 200), (0, 0.5), anchor_max=(1, 0.5)), image([0.2, 0.25, 0.15, 0.9], "Panel")),
        ui("Stripe Top", rect((0, 120), (0, 6), (0, 0.5), anchor_max=(1, 0.5)), image(AMBER, "Panel")),
        ui("Stripe Bottom", rect((0, -80), (0, 6), (0, 0.5), anchor_max=(1, 0.5)), image(AMBER, "Panel")),
        label("Title", "DROPFRONT", 96, rect((0, 40), (1000, 120)), INK, style="Bold"),
        label("Strapline", "COMMANDO OPERATIONS", 34, rect((0, -40), (900, 50)), GOLD, style="Bold"),
        label("Loading", "Loading...", 26, rect((0, 60), (600, 40), (0.5, 0)), DIM_INK),
    ], extra=[{"type": "SplashVideo"}])
    return {"objects": [
        {"name": "Main Camera", "tag": "MainCamera",
         "components": [{"type": "Camera", "fieldOfView": 60, "clearFlags": "SolidColor",
                         "backgroundColor": [0.06, 0.07, 0.06, 1]}, {"type": "AudioListener"}]},
        title,
        {"name": "Sound Manager", "template": "SoundManager"},
    ]}

# --- The forward base behind the menus

CAMERA_POS = [0, 1.75, -5.2]
CAMERA_ROT = [9, 0, 0]
STAND_TOP = [0, 0.26, 0]
TURNTABLE_CLIP = "MenuTurntable"
WEAPON_CLIP = "MenuWeaponSwing"


def turntable_clip():
    return {"name": TURNTABLE_CLIP, "length": 12, "wrap": "loop",
            "curves": [{"path": "", "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 12, "value": [0, 360, 0]}]}]}


def weapon_clip():
    # A weapon swings to and fro about its side view instead of turning round: end on, a gun is a dot.
    keys = [(0, -35), (5, 35), (10, -35)]
    return {"name": WEAPON_CLIP, "length": 10, "wrap": "loop",
            "curves": [{"path": "", "rotation": [{"time": t, "value": [0, y, 0]} for t, y in keys]}]}


def only_meshes(o):
    # A copy of a model's subtree with nothing but its transforms and mesh renderers.
    out = {k: v for k, v in o.items() if k in ("name", "position", "rotation", "scale")}
    comps = [c for c in o.get("components", []) if c["type"] == "MeshRenderer"]
    if comps:
        out["components"] = comps
    kids = [only_meshes(c) for c in o.get("children", []) if "template" not in c]
    if kids:
        out["children"] = kids
    return out


def parked_helicopter():
    heli = json.load(open(os.path.join(ASSETS, "prefabs", "Helicopter.json")))["root"]
    keep = [only_meshes(c) for c in heli["children"] if c["name"] in ("Body", "Main Rotor", "Tail Rotor")]
    return node("Parked Helicopter", (-3.5, 0, 17), rotation=(0, 118, 0), children=keep)


def tent(name, pos, yaw, color):
    canvas_mat = mat(color, "camo_desert", 0.6)
    dark = mat([c * 0.6 for c in color[:3]])
    return node(name, pos, rotation=(0, yaw, 0), children=[
        part("Wall", "Cube", canvas_mat, (0, 0.8, 0), (3.2, 1.6, 4.4)),
        part("Roof Left", "Cube", canvas_mat, (-0.85, 2.0, 0), (1.95, 0.08, 4.6), rotation=(0, 0, 38)),
        part("Roof Right", "Cube", canvas_mat, (0.85, 2.0, 0), (1.95, 0.08, 4.6), rotation=(0, 0, -38)),
        part("Door", "Cube", dark, (0, 0.7, -2.21), (1.0, 1.4, 0.02), shadows=False),
    ])


def crate(name, pos, size, yaw=0):
    wood = mat([0.75, 0.6, 0.4], "planks", 1.0)
    return part(name, "Cube", wood, (pos[0], pos[1] + size / 2, pos[2]), (size, size, size), rotation=(0, yaw, 0))


def barrel(name, pos, color):
    return part(name, "Cylinder", mat(color, "metal", 1.0), (pos[0], 0.45, pos[2]), (0.6, 0.45, 0.6))


def sandbags(name, pos, yaw, length):
    bag = mat([0.66, 0.6, 0.45], "dirt", 2.0)
    rows = []
    for row in range(3):
        n = int(length / 0.62)
        for k in range(n - (row % 2)):
            x = -length / 2 + 0.31 + k * 0.62 + (0.31 if row % 2 else 0)
            rows.append(part("Bag %d %d" % (row, k), "Capsule", bag, (x, 0.16 + row * 0.27, 0), (0.3, 0.3, 0.3),
                             rotation=(0, 0, 90), shadows=row == 2))
    return node(name, pos, rotation=(0, yaw, 0), children=rows)


def lamp_post(name, pos):
    pole = mat([0.2, 0.2, 0.2], "metal")
    glow = mat([1.0, 0.82, 0.5], emissive=True)
    return node(name, pos, children=[
        part("Pole", "Cylinder", pole, (0, 2.2, 0), (0.12, 2.2, 0.12)),
        part("Head", "Cube", pole, (0, 4.45, -0.2), (0.5, 0.2, 0.8)),
        part("Lamp", "Cube", glow, (0, 4.33, -0.3), (0.38, 0.05, 0.5), shadows=False),
    ])


def watchtower(name, pos):
    wood = mat([0.55, 0.42, 0.28], "planks", 1.5)
    legs = [part("Leg %d" % k, "Cube", wood, (x, 2.5, z), (0.2, 5.0, 0.2))
            for k, (x, z) in enumerate([(-1.1, -1.1), (1.1, -1.1), (-1.1, 1.1), (1.1, 1.1)])]
    return node(name, pos, children=legs + [
        part("Floor", "Cube", wood, (0, 5.0, 0), (2.8, 0.2, 2.8)),
        part("Rail", "Cube", wood, (0, 5.55, -1.35), (2.8, 0.9, 0.1)),
        part("Roof", "Cube", mat([0.35, 0.4, 0.28], "camo_woodland", 1.0), (0, 7.0, 0), (3.2, 0.15, 3.2)),
        part("Post L", "Cube", wood, (-1.3, 6.0, -1.3), (0.12, 2.0, 0.12)),
        part("Post R", "Cube", wood, (1.3, 6.0, -1.3), (0.12, 2.0, 0.12)),
    ])


def hills():
    rock = mat([0.36, 0.33, 0.32], "dirt", 6.0)
    out = []
    for k, (x, z, w, h) in enumerate([(-60, 90, 70, 22), (-10, 120, 90, 30), (50, 95, 70, 20), (95, 60, 60, 16),
                                      (-95, 55, 60, 14)]):
        out.append(part("Hill %d" % k, "Sphere", rock, (x, -2, z), (w, h, w * 0.6), shadows=False))
    return out


def stand():
    # The turntable the screens put their models on: a steel drum with a lit rim in front of the camera.
    return node("Stand", (0, 0, 0), children=[
        part("Base", "Cylinder", mat([0.22, 0.24, 0.25], "metal", 1.0), (0, 0.1, 0), (2.5, 0.1, 2.5)),
        part("Rim", "Cylinder", mat([1.0, 0.7, 0.3], emissive=True), (0, 0.21, 0), (2.34, 0.02, 2.34), shadows=False),
        part("Top", "Cylinder", mat([0.38, 0.4, 0.42], "metal", 1.5), (0, 0.235, 0), (2.2, 0.025, 2.2)),
    ])


def backdrop():
    objs = [
        {"name": "Render Settings", "components": [{
            "type": "RenderSettings", "skyTopColor": [0.16, 0.18, 0.36, 1], "skyHorizonColor": [0.96, 0.56, 0.3, 1],
            "groundColor": [0.3, 0.25, 0.2, 1], "ambientColor": [0.42, 0.36, 0.38, 1],
            "fogColor": [0.78, 0.5, 0.34, 1], "fogStart": 35, "fogEnd": 190}]},
        {"name": "Evening Sun", "position": [0, 20, 0], "rotation": [14, 235, 0],
         "components": [{"type": "Light", "color": [1.0, 0.68, 0.45, 1], "intensity": 1.05, "shadows": True}]},
        {"@id": "menuCamera", "name": "Main Camera", "tag": "MainCamera", "position": CAMERA_POS, "rotation": CAMERA_ROT,
         "components": [{"type": "Camera", "fieldOfView": 55, "nearClipPlane": 0.1, "farClipPlane": 400,
                         "clearFlags": "Sky"}, {"type": "AudioListener"}]},
    ]
    base = [
        part("Ground", "Plane", mat([0.72, 0.62, 0.46], "dirt", 0.35), (0, 0, 0), (300, 1, 300), shadows=False),
        part("Helipad", "Cylinder", mat([0.4, 0.4, 0.4], "concrete", 0.5), (-3.5, 0.01, 17), (9, 0.01, 9),
             shadows=False),
        part("Helipad Mark", "Cube", mat([0.95, 0.85, 0.3]), (-3.5, 0.03, 17), (0.6, 0.01, 3.6), rotation=(0, 28, 0),
             shadows=False),
        parked_helicopter(),
        tent("Tent Left", (-10.5, 0, 11), 25, [0.45, 0.5, 0.34]),
        tent("Tent Back", (6.5, 0, 19), -12, [0.5, 0.52, 0.38]),
        tent("Tent Right", (15, 0, 26), -40, [0.42, 0.46, 0.32]),
        crate("Crate 1", (-3.4, 0, 4.6), 1.0, 12),
        crate("Crate 2", (-2.5, 0, 5.0), 0.8, -20),
        crate("Crate 3", (-3.1, 1.0, 4.7), 0.7, 30),
        crate("Crate 4", (3.6, 0, 6.5), 1.1, 40),
        barrel("Barrel 1", (2.6, 0, 5.2), [0.3, 0.38, 0.24]),
        barrel("Barrel 2", (2.9, 0, 6.0), [0.55, 0.2, 0.15]),
        sandbags("Sandbags Left", (-5.5, 0, 3.5), 70, 3.8),
        sandbags("Sandbags Right", (5.6, 0, 3.8), -70, 3.8),
        lamp_post("Lamp Left", (-4.8, 0, 8)),
        lamp_post("Lamp Right", (4.2, 0, 10)),
        watchtower("Watchtower", (-14, 0, 24)),
        part("Flag Pole", "Cylinder", mat([0.7, 0.7, 0.7], "metal"), (1.5, 3.5, 22), (0.1, 3.5, 0.1)),
        part("Flag", "Cube", mat([0.3, 0.42, 0.2], "camo_woodland", 0.5), (2.2, 6.4, 22), (1.4, 0.9, 0.03)),
        stand(),
    ] + hills()
    objs.append(node("Forward Base", (0, 0, 0), children=base))
    return objs

# --- The main-menu panel


def main_panel():
    column = []
    entries = [
        ("Play", "PLAY", [call(MENU, "playButton_new"), call("@" + CHARACTER_SCREEN, "SetActive", True)], GREEN, 44, 96),
        # The weapon screen's store control opens the store with its click (and, from the main menu, nothing else),
        # as the store's close closes it.
        ("Store", "STORE", [call("@" + WEAPON_SCREEN + ":WeaponSelectionScript", "onStoreClick", True)],
         AMBER, 32, 70),
        ("Settings", "SETTINGS", [call(MENU, "settingsDialoug", True)], OLIVE, 32, 70),
        ("Exit", "EXIT", [call("@exitDialog", "SetActive", True)], STEEL, 32, 70),
    ]
    y = 150
    for name, caption, clicks, color, size, h in entries:
        column.append(button(name, rect((-40, y), (300, h), (1, 0.5), (1, 1)), caption, clicks, color, size))
        y -= h + 16
    links = []
    x = 28
    for name, caption, op, w in [("Rate Us", "RATE US", "rateUSButton", 150), ("More Games", "MORE GAMES",
                                  "moreAppsButton", 190), ("Videos", "VIDEOS", "visitYoutube", 130),
                                 ("News", "NEWS", "visitTwitter", 110), ("Community", "COMMUNITY", "visitGooglePlus", 180),
                                 ("Privacy", "PRIVACY", "privacyButton_Click", 140)]:
        links.append(button(name, rect((x, 24), (w, 52), (0, 0), (0, 0)), caption, [call(MENU, op)], DARK, 22))
        x += w + 10
    title = [
        label("Title", "DROPFRONT", 76, rect((40, -24), (640, 90), (0, 1)), INK, "MiddleLeft", "Bold"),
        label("Strapline", "COMMANDO OPERATIONS", 28, rect((44, -108), (640, 40), (0, 1)), GOLD, "MiddleLeft", "Bold"),
    ]
    return canvas("Main Menu", 0, title + column + links + [cash_box("Cash", "cashMain")], id="mainPanel",
                  extra=[{"type": "Bannercall"}])

# --- The level selection


def mission_card(k, n, name, pictures):
    # A card is the mission's face and, over it, the button of the level, whose first child is its lock.
    w, h = 376, 216
    col, row = k % 3, k // 3
    # Between the header (its lower edge 230 above the centre on the shortest canvas) and the video control.
    pos = ((col - 1) * (w + 20), 112 - row * (h + 20))
    face_pic = ({"type": "Image", "picture": "mission%d" % n, "color": [1, 1, 1, 1]} if pictures
                else image([0.18, 0.22, 0.18, 1], "Panel"))
    face = ui("Card %d" % n, rect(pos, (w, h)), image(FRAME, "Panel"), children=[
        ui("Picture", stretch(3), face_pic),
        ui("Number Plate", rect((10, -10), (60, 46), (0, 1)), image(AMBER),
           children=[label("Number", str(n), 30, color=[0.1, 0.08, 0.05, 1], style="Bold")]),
        ui("Name Plate", rect((0, 3), (-6, 46), (0, 0), anchor_max=(1, 0), pivot=(0.5, 0)),
           image([0.05, 0.06, 0.05, 0.82], "Panel"),
           children=[label("Name", name.upper(), 26, rect((0, 0), (-28, 0), (0, 0), (0.5, 0.5), (1, 1)), INK,
                           "MiddleLeft", "Bold")]),
    ])
    lock = ui("Lock", stretch(), image([0, 0, 0, 0.62], "Panel"), children=[
        ui("Padlock", rect((0, 22), (70, 84)), image(INK, "Lock")),
        label("Locked", "LOCKED", 24, rect((0, -40), (200, 36)), DIM_INK, style="Bold"),
    ])
    btn = ui("Level %d" % n, rect(pos, (w, h)), image([1, 1, 1, 0], "UISprite"),
             {"type": "Button", "onClick": [call(MENU, "PlayLevel", n)]}, children=[lock], id="level%d" % n)
    return face, btn


def level_selection(pictures):
    header = [
        ui("Header", rect((0, 0), (0, 96), (0, 1), anchor_max=(1, 1), pivot=(0.5, 1)), image(DARK, "Panel")),
        label("Heading", "SELECT MISSION", 44, rect((0, -48), (600, 70), (0.5, 1), (0.5, 0.5)), INK, style="Bold"),
        button("Back", rect((28, -20), (150, 58), (0, 1)), "BACK", [call(MENU, "backButton")], STEEL, 28),
        cash_box("Cash", "cashLevels", (1, 1), (-28, -18)),
    ]
    cards, buttons = [], []
    for k, (n, name) in enumerate(MISSIONS):
        face, btn = mission_card(k, n, name, pictures)
        cards.append(face)
        buttons.append(btn)
    # Level 6 is not in the gameplay scene yet: its button is there, hidden, so that level 7 keeps its place.
    hidden6 = ui("Level 6", rect((0, 0), (10, 10)), image([1, 1, 1, 0]),
                 {"type": "Button", "onClick": [call(MENU, "PlayLevel", 6)]},
                 children=[ui("Lock", stretch(), image([0, 0, 0, 0]))], id="level6", active=False)
    video = button("One More Level", rect((0, 22), (600, 62), (0.5, 0), (0.5, 0)), None,
                   [call(MENU, "showRewardedAd")], AMBER, id="moreLevels", children=[
                       ui("Play Mark", rect((34, 0), (34, 34), (0, 0.5), (0.5, 0.5)), image(INK, "Arrow", rotation=90)),
                       label("Label", "WATCH A VIDEO: ONE MORE MISSION", 24,
                             rect((30, 0), (-80, 0), (0, 0), (0.5, 0.5), (1, 1)), [0.1, 0.08, 0.05, 1], style="Bold")])
    body = [ui("Shade", stretch(), image([0.07, 0.09, 0.07, 1], "Panel", raycastTarget=True))] + header + cards + \
        buttons + [hidden6, video]
    return canvas("Level Selection", 20, body, id="levelSelection", active=False)

# --- Dialogs and the loading overlay


def settings_dialog():
    rows = [ui("Body", rect((0, 0), (620, 400)), children=[
        label("Graphics", "GRAPHICS", 26, rect((40, -112), (200, 40), (0, 1), (0, 0.5)), DIM_INK, "MiddleLeft", "Bold")] +
        [button(name, rect((236 + k * 124, -112), (116, 52), (0, 1), (0, 0.5)), caption,
                [call(MENU, "changeQuality_Settings", k + 1)], [1, 1, 1, 1], 22,
                sprite="ButtonOn" if k == 1 else "ButtonOff", id="quality" + name)
         for k, (name, caption) in enumerate([("Low", "LOW"), ("Medium", "MEDIUM"), ("High", "HIGH")])] +
        [label("Music", "MUSIC", 26, rect((40, -190), (200, 40), (0, 1), (0, 0.5)), DIM_INK, "MiddleLeft", "Bold"),
         ui("Music Slider", rect((236, -190), (344, 44), (0, 1), (0, 0.5)),
            {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.6}, id="musicSlider"),
         label("Effects", "EFFECTS", 26, rect((40, -262), (200, 40), (0, 1), (0, 0.5)), DIM_INK, "MiddleLeft", "Bold"),
         ui("Effects Slider", rect((236, -262), (344, 44), (0, 1), (0, 0.5)),
            {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.8}, id="effectsSlider"),
         button("Done", rect((0, 26), (220, 60), (0.5, 0), (0.5, 0)), "DONE", [call(MENU, "settingsDialoug", False)],
                GREEN, 28)])]
    return dialog_frame("Settings Dialog", (620, 400), "SETTINGS", rows, "settingsDialog",
                        close=button("Close", rect((-14, -14), (52, 52), (1, 1)), None,
                                     [call(MENU, "settingsDialoug", False)], RED,
                                     children=[ui("Cross", stretch(12), image(INK, "Close"))]))


def exit_dialog():
    body = [
        label("Question", "Leave the base and quit the game?", 30, rect((0, 10), (480, 90)), INK),
        button("Yes", rect((-120, 28), (200, 62), (0.5, 0), (0.5, 0)), "QUIT", [call(MENU, "Application_quit")], RED, 30),
        button("No", rect((120, 28), (200, 62), (0.5, 0), (0.5, 0)), "STAY", [call("@exitDialog", "SetActive", False)],
               GREEN, 30),
    ]
    return dialog_frame("Exit Dialog", (560, 300), "EXIT", body, "exitDialog")


def loading_overlay():
    return canvas("Loading", 60, [
        ui("Backdrop", stretch(), image([0.05, 0.06, 0.05, 1], "Panel", raycastTarget=True)),
        ui("Band", rect((0, 0), (0, 140), (0, 0.5), anchor_max=(1, 0.5)), image([0.2, 0.25, 0.15, 0.9], "Panel")),
        label("Title", "DROPFRONT", 64, rect((0, 20), (900, 80)), INK, style="Bold"),
        label("Loading", "LOADING...", 30, rect((0, -36), (600, 40)), GOLD, style="Bold"),
        # The bar fills over the overlay's five seconds.
        ui("Bar", rect((0, -110), (520, 14)), image([0.1, 0.12, 0.1, 1], "Panel"), children=[
            ui("Fill", stretch(), image(GOLD, "Panel", imageType="Filled", fillMethod="Horizontal", fillAmount=0),
               {"type": "FillOverTime", "seconds": 5})]),
        label("Tip", "Tip: grenades bought in the store go with you into every mission.", 24,
              rect((0, 56), (1000, 40), (0.5, 0)), DIM_INK),
    ], id="loading", active=False)


def dialogs():
    return canvas("Dialogs", 50, [settings_dialog(), exit_dialog()])

# --- The controller


def controller(cash_labels):
    return {"@id": "menu", "name": "Menu", "components": [{
        "type": "Menus_Script_Handler",
        "loadingScreenObject": "@loading",
        "main_menu_screen": "@mainPanel",
        "level_selection": "@levelSelection",
        "rewardedAdsButton": "@moreLevels",
        "WeaponSelection": "@" + WEAPON_SCREEN,
        "StoreDialogue": "@" + STORE_SCREEN,
        "settings_Dialoug": "@settingsDialog",
        "Exit_dialoge": "@exitDialog",
        "lowButton": "@qualityLow:Image", "mediumButton": "@qualityMedium:Image", "highButton": "@qualityHigh:Image",
        "lowButton_ON": "ButtonOn", "mediumButton_ON": "ButtonOn", "highButton_ON": "ButtonOn",
        "lowButton_OFF": "ButtonOff", "mediumButton_OFF": "ButtonOff", "highButton_OFF": "ButtonOff",
        "youTube_Link": "https://dropfront.example/videos",
        "gPlus_Link": "https://dropfront.example/community",
        "twitterLink": "https://dropfront.example/news",
        "currentPrivacyLink": "https://dropfront.example/privacy",
        "level": ["@level%d" % n for n in range(1, LEVEL_BUTTONS + 1)],
        "CoinsTextarray": ["@cashMain:Text", "@cashLevels:Text"] + list(cash_labels),
        "volumeSlider": "@effectsSlider:Slider",
        "musicSlider": "@musicSlider:Slider",
    }]}


def main_menu(screen_objects, cash_labels):
    pictures = pictures_ready()
    objs = backdrop() + [controller(cash_labels), main_panel(), level_selection(pictures)] + screen_objects + \
        [dialogs(), loading_overlay()]
    return {"objects": objs}
