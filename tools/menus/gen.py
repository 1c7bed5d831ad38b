# Writes the menu scenes into assets/: the splash (assets/scenes/Splash.json) and the main menu
# (assets/scenes/MainMenu.json) with the forward base, the main-menu panel, the level selection and the dialogs
# (front.py), the character, weapon and store screens (screens.py) and the stand's clips. Run it after changing
# any of them: python3 tools/menus/gen.py
import os, sys
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "dropzone"))
from fmt import write
import front
import screens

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
    "weaponClip": front.WEAPON_CLIP,
    "coin": front.COIN,
}

screen_objects = []
for make in (screens.character_screen, screens.weapon_screen, screens.store_screen):
    screen_objects += make(ids)
menu = front.main_menu(screen_objects, list(screens.CASH_LABELS))

out = {
    "scenes/Splash.json": front.splash(),
    "scenes/MainMenu.json": menu,
    "anim/animations/%s.json" % front.TURNTABLE_CLIP: front.turntable_clip(),
    "anim/animations/%s.json" % front.WEAPON_CLIP: front.weapon_clip(),
}
for path, o in out.items():
    write(os.path.join(A, path), o)
    print(path)
