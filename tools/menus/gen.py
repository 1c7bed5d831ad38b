# Writes the menu scenes into assets/: the splash (assets/scenes/Splash.json) and the main menu
# (assets/scenes/MainMenu.json) with the forward base, the main-menu panel, the level selection and the dialogs
# (front.py), the character, weapon and store screens (screens.py), the turntable clip and whatever templates
# the screens add. Run it after changing any of them: python3 tools/menus/gen.py
import os, sys
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "dropzone"))
from fmt import write
import front

try:
    import screens
except ImportError as e:
    if getattr(e, "name", None) != "screens":
        raise
    screens = None

A = front.ASSETS

ids = {
    "menu": "menu",
    "loading": "loading",
    "levelSelection": "levelSelection",
    "characters": front.CHARACTER_SCREEN,
    "weapons": front.WEAPON_SCREEN,
    "store": front.STORE_SCREEN,
    "stand": list(front.STAND_TOP),
    "standClip": front.TURNTABLE_CLIP,
    "camera": list(front.CAMERA_POS),
    "cameraId": "menuCamera",
    "coin": front.COIN,
}


def collect_ids(o, out):
    if isinstance(o, dict):
        if "@id" in o:
            out.add(o["@id"])
        for v in o.values():
            collect_ids(v, out)
    elif isinstance(o, list):
        for v in o:
            collect_ids(v, out)
    return out


def known(ref, have):
    return not (isinstance(ref, str) and ref.startswith("@")) or ref[1:].split(":")[0].split("/")[0] in have


def prune(o, have, dropped):
    # Without the screens the menu still loads: bindings and fields that name a screen not written are left out.
    if isinstance(o, dict):
        if o.get("type") == "Menus_Script_Handler":
            for k in [k for k, v in o.items() if isinstance(v, str) and not known(v, have)]:
                dropped.append(o.pop(k))
        for k, v in list(o.items()):
            if k in ("onClick", "onPress", "onRelease", "onValueChanged") and isinstance(v, list):
                dropped += [b["target"] for b in v if not known(b.get("target"), have)]
                o[k] = [b for b in v if known(b.get("target"), have)]
            else:
                prune(v, have, dropped)
    elif isinstance(o, list):
        for v in o:
            prune(v, have, dropped)
    return dropped


screen_objects, cash_labels, files = [], [], {}
if screens:
    for make in (screens.character_screen, screens.weapon_screen, screens.store_screen):
        screen_objects += make(ids)
    cash_labels = list(getattr(screens, "CASH_LABELS", []))
    if hasattr(screens, "files"):
        files = screens.files(ids)

menu = front.main_menu(screen_objects, cash_labels)
dropped = prune(menu, collect_ids(menu, set()), [])
if dropped and screens:
    sys.exit("gen.py: MainMenu names objects nobody writes: " + ", ".join(sorted(set(dropped))))
if dropped:
    print("without screens.py, left out:", ", ".join(sorted(set(dropped))), file=sys.stderr)

out = {
    "scenes/Splash.json": front.splash(),
    "scenes/MainMenu.json": menu,
    "anim/animations/%s.json" % front.TURNTABLE_CLIP: front.turntable_clip(),
}
out.update(files)
for path, o in out.items():
    write(os.path.join(A, path), o)
    print(path)
