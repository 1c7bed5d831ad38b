# The player's weapons, one file each, laid out as the game's view models are (src/platform/kit/
# weapon_view_model.cpp): metres, +Y up, the bore along +Z through the origin, each part where the view
# model puts its primitive, so a file stands in for the primitives with no offset. Every file has a root
# node named after the weapon with the body's mesh and these children:
#   "Magazine"       what a reload takes out and puts back (the shotgun's tube, the machine gun's ammo box,
#                    the crossbow's bolt, the grenade's pin ring; an empty in the knife's handle);
#   "Action"         the slide, pump, bolt or charging handle a shot or a reload pulls back (none on the
#                    knife, grenade and crossbow);
#   "Muzzle"         an empty at the muzzle, +Z out of the bore (the knife's point, the grenade's front);
#   "Ejection"       an empty at the ejection port, cases leaving along its +X (the right);
#   "RightHandGrip", "LeftHandGrip"   empties where the view model's hands hold it.
# The finish: materials named "Finish <texture>" are the weapon's skins, the first the one its meshes use
# (the kit's own finish), the others in the file for the game to swap in (the menu's three skins).
import math

from geom import cylinder, ellipsoid, lathe, prism, rbox, rod, rot_x, rot_z, sweep, torus
from glb import Material, Node
from textures import texture

GUNMETAL = Material("Gunmetal", (0.2, 0.2, 0.22), 0.8, 0.45, texture=texture("metal"))
POLYMER = Material("Polymer", (0.08, 0.08, 0.09), 0.0, 0.7)
BLADE = Material("Blade", (0.78, 0.8, 0.83), 0.9, 0.25, texture=texture("metal"))
OLIVE = Material("Olive Drab", (0.26, 0.31, 0.17), 0.2, 0.6)
WOOD = Material("Wood", (0.62, 0.38, 0.18), 0.0, 0.7, texture=texture("planks"))
BAKELITE = Material("Bakelite", (0.45, 0.2, 0.08), 0.0, 0.5)
GLASS = Material("Lens", (0.08, 0.12, 0.2), 0.5, 0.1, emissive=(0.02, 0.04, 0.07))
STRING = Material("String", (0.85, 0.83, 0.75), 0.0, 0.9)
BRASS = Material("Brass", (0.8, 0.62, 0.24), 0.9, 0.3)
RED = Material("Fletching", (0.66, 0.1, 0.08), 0.0, 0.8)

# The kit's own finish first (src/platform/kit/weapon_inventory.cpp), then the menu's skins
# (tools/menus/screens.py), without repeats.
FINISHES = {
    "Knife": ["metal"],
    "M1911": ["metal", "gold", "carbon"],
    "Shotgun": ["planks", "camo_woodland", "gold"],
    "MP5": ["carbon", "camo_urban", "gold"],
    "AK47": ["camo_woodland", "planks", "camo_desert", "gold"],
    "M4": ["camo_desert", "carbon", "gold"],
    "Sniper": ["camo_urban", "camo_woodland", "gold"],
    "MachineGun": ["metal"],
    "Grenade": ["olive"],
    "Crossbow": ["planks"],
}


def finish_materials(weapon):
    out = []
    for t in FINISHES[weapon]:
        if t == "olive":
            out.append(Material("Finish olive", (0.26, 0.31, 0.17), 0.2, 0.6))
        else:
            out.append(Material("Finish " + t, (0.85, 0.85, 0.85), 0.9 if t == "gold" else 0.3, 0.6,
                                texture=texture(t)))
    return out


def q_x(deg):
    # The turn about +X by `deg` (a positive one tips a part's bottom back).
    return (math.sin(math.radians(deg) * 0.5), 0.0, 0.0, math.cos(math.radians(deg) * 0.5))


def bar(centre, diameter, length, segs=12, radius_end=None):
    # A cylinder along +Z, `length` long, centred on `centre`.
    return cylinder(diameter * 0.5, length, segs, "z", centre,
                    radius_top=None if radius_end is None else radius_end * 0.5)


def box(centre, size, r=0.003, pitch=0.0, yaw=0.0, roll=0.0, steps=1):
    m = rbox(size, min(r, min(size) * 0.45), (0, 0, 0), steps)
    return m.turn(pitch, yaw, roll).move(centre)


def fine(mesh):
    # Small parts take fine tiles, as the view models' textures do: about ten tiles a metre.
    mesh.uv = [(u * TILES, v * TILES) for u, v in mesh.uv]
    return mesh


TILES = 10.0


class Gun:
    """Parts of a weapon collected by node, in the weapon's frame."""

    def __init__(self, name):
        self.name = name
        self.finishes = finish_materials(name)
        self.finish = self.finishes[0]
        self.body = []
        self.nodes = {}
        self.empties = {}

    def add(self, mesh, mat=None):
        self.body.append((fine(mesh), mat or self.finish))

    def part(self, node, at, mesh, mat=None, pitch=0.0):
        # A moving part: a node at `at` (turned by `pitch` about X) whose mesh is given in its own frame.
        if node not in self.nodes:
            self.nodes[node] = (at, pitch, [])
        self.nodes[node][2].append((fine(mesh), mat or self.finish))

    def empty(self, name, at):
        self.empties[name] = at

    def grips(self, right, left):
        self.empty("RightHandGrip", right)
        self.empty("LeftHandGrip", left)

    def build(self):
        root = Node(self.name, (0, 0, 0), self.body)
        root.extra_materials = self.finishes[1:]
        for name, (at, pitch, parts) in self.nodes.items():
            root.add(Node(name, at, parts, r=q_x(pitch) if pitch else None))
        for name in ("Magazine", "Muzzle", "Ejection", "RightHandGrip", "LeftHandGrip"):
            if name in self.empties:
                root.add(Node(name, self.empties[name]))
        return [root]


def trigger_guard(g, at):
    # The loop under the trigger, centred where the view model puts its guard, and the trigger in it.
    x, y, z = at
    path = [(0, y + 0.018, z + 0.03), (0, y + 0.004, z + 0.028), (0, y, z + 0.012), (0, y, z - 0.02),
            (0, y + 0.012, z - 0.028)]
    g.add(sweep(path, 0.0035, 6, flat=1.5), GUNMETAL)
    g.add(box((0, y + 0.012, z + 0.006), (0.004, 0.016, 0.005), 0.0015, pitch=-15), GUNMETAL)


def pistol_grip(g, centre, size, pitch, mat, panels=None):
    # A grip tapering to its heel, raked back by `pitch`; `panels` adds side plates of that material.
    w, h, d = size
    outline = [(d * 0.5, h * 0.5), (-d * 0.5, h * 0.5), (-d * 0.55, -h * 0.1), (-d * 0.45, -h * 0.5),
               (d * 0.4, -h * 0.5), (d * 0.5, -h * 0.2), (d * 0.42, h * 0.1)]
    m = prism(outline, w)
    m.extend(rbox((w * 1.05, 0.006, d * 0.95), 0.002, (0, -h * 0.5, -d * 0.02)))
    g.add(m.turn(x=pitch).move(centre), mat)
    if panels:
        for s in (-1, 1):
            p = prism([(d * 0.4, h * 0.4), (-d * 0.42, h * 0.4), (-d * 0.45, -h * 0.4), (d * 0.34, -h * 0.4)],
                      0.003, centre_x=s * (w * 0.5 + 0.0012))
            g.add(p.turn(x=pitch).move(centre), panels)


def curved_mag(top_depth, bottom_depth, width, thickness, curve, top_pitch):
    # A magazine from its seat (the origin) down, leaning forward as a part pitched by `top_pitch` does and
    # curving forward by `curve` metres more at the bottom.
    pts_f, pts_b = [], []
    depth = top_depth + bottom_depth
    for i in range(9):
        t = i / 8
        dz = curve * t * t + math.tan(math.radians(-top_pitch)) * depth * t
        y = -depth * t
        grow = thickness * 0.06 * t
        pts_f.append((thickness * 0.5 + grow + dz, y))
        pts_b.append((-thickness * 0.5 - grow + dz * 0.85, y))
    m = prism(pts_f + pts_b[::-1], width)
    end = pts_f[-1][0] * 0.5 + pts_b[-1][0] * 0.5
    m.extend(rbox((width + 0.004, 0.008, thickness * 1.2), 0.002, (0, -depth, end)))
    return m


def knife():
    g = Gun("Knife")
    # The ridged handle, the pommel, the guard, the clip-point blade with its spine.
    prof = [(0.0, -0.055), (0.013, -0.054), (0.015, -0.045), (0.013, -0.03), (0.015, -0.015), (0.013, 0.0),
            (0.015, 0.015), (0.013, 0.03), (0.015, 0.045), (0.014, 0.055), (0.0, 0.056)]
    g.add(lathe(prof, 10).transform(rot_x(90)).scale((0.9, 1.15, 1.0)), POLYMER)
    g.add(box((0, 0, -0.058), (0.03, 0.036, 0.012), 0.005), GUNMETAL)
    g.add(box((0, 0, 0.06), (0.03, 0.07, 0.01), 0.003), GUNMETAL)
    blade = [(0.065, -0.012), (0.19, -0.012), (0.225, -0.006), (0.238, 0.002), (0.205, 0.012), (0.185, 0.016),
             (0.065, 0.02)]
    g.add(prism(blade, 0.005), g.finish)
    g.add(prism([(0.07, 0.018), (0.17, 0.018), (0.17, 0.024), (0.07, 0.024)], 0.0056), GUNMETAL)
    g.add(prism([(0.07, -0.008), (0.19, -0.008), (0.19, -0.011), (0.07, -0.011)], 0.0052), BLADE)  # the edge
    g.empty("Magazine", (0.0, 0.0, -0.03))
    g.empty("Muzzle", (0.0, 0.002, 0.238))
    g.empty("Ejection", (0.016, 0.0, 0.0))
    g.grips((0.0, 0.0, -0.005), (-0.03, 0.0, -0.005))
    return g.build()


def m1911():
    g = Gun("M1911")
    # The slide: serrations at the back, the sights, the port; it is the action.
    slide = box((0, 0, 0), (0.028, 0.03, 0.21), 0.005)
    g.part("Action", (0, 0, 0), slide)
    for i in range(7):
        g.part("Action", (0, 0, 0), box((0, -0.001, -0.095 + i * 0.0045), (0.0288, 0.024, 0.0018), 0.0), POLYMER)
    g.part("Action", (0, 0, 0), box((0, 0.019, -0.095), (0.024, 0.008, 0.01), 0.002), POLYMER)
    g.part("Action", (0, 0, 0), box((0, 0.019, 0.098), (0.004, 0.008, 0.008), 0.0015), POLYMER)
    g.part("Action", (0, 0, 0), box((0.0143, 0.006, 0.0), (0.002, 0.012, 0.04), 0.0), POLYMER)
    # The frame, the barrel bushing, the hammer, the guard, the grip with its panels.
    g.add(box((0, -0.024, 0.012), (0.027, 0.02, 0.17), 0.004))
    g.add(bar((0, 0, 0.106), 0.015, 0.008), POLYMER)
    g.add(bar((0, 0, 0.106), 0.008, 0.0085), GUNMETAL)
    g.add(box((0, 0.012, -0.112), (0.01, 0.016, 0.014), 0.003, pitch=20), GUNMETAL)
    trigger_guard(g, (0, -0.045, -0.005))
    pistol_grip(g, (0, -0.07, -0.075), (0.029, 0.095, 0.05), 18, g.finish, panels=WOOD)
    # The magazine slides up into the grip: only its base shows until a reload drops it.
    mag = box((0, -0.045, 0), (0.022, 0.09, 0.032), 0.002)
    mag.extend(box((0, -0.092, 0), (0.026, 0.008, 0.036), 0.002))
    g.part("Magazine", (0, -0.03, -0.065), mag, GUNMETAL, pitch=18)
    g.empty("Muzzle", (0.0, 0.0, 0.112))
    g.empty("Ejection", (0.0145, 0.006, 0.0))
    g.grips((0.0, -0.072, -0.078), (-0.03, -0.085, -0.06))
    return g.build()


def shotgun():
    g = Gun("Shotgun")
    g.add(box((0, -0.005, -0.03), (0.044, 0.055, 0.2), 0.008), GUNMETAL)
    g.add(box((0, -0.033, 0.0), (0.026, 0.004, 0.07), 0.001), POLYMER)  # loading port
    g.add(box((0.0225, 0.006, -0.01), (0.002, 0.014, 0.05), 0.0), POLYMER)  # ejection port
    g.add(bar((0, 0.012, 0.3), 0.022, 0.46), GUNMETAL)
    g.add(bar((0, 0.012, 0.3), 0.012, 0.4605, 8), POLYMER)  # the bore's dark mouth
    g.add(ellipsoid((0.0035, 0.0035, 0.0035), 6, 3, (0, 0.025, 0.52)), BRASS)
    mag = bar((0, 0, 0), 0.02, 0.34)
    mag.extend(bar((0, 0, 0.172), 0.021, 0.008))
    g.part("Magazine", (0, -0.016, 0.24), mag, GUNMETAL)
    # The pump: a ribbed fore-end on the magazine tube.
    pump = lathe([(0.009, -0.065), (0.021, -0.065), (0.023, -0.055)] +
                 [(0.023 if i % 2 == 0 else 0.021, -0.045 + 0.015 * i) for i in range(7)] +
                 [(0.023, 0.055), (0.021, 0.065), (0.009, 0.065)], 12, crease=60).transform(rot_x(90))
    g.part("Action", (0, -0.018, 0.2), pump.scale((1.0, 0.87, 1.0)))
    # The wrist and the stock in one piece, the butt pad behind.
    stock = [(-0.11, 0.02), (-0.11, -0.025), (-0.16, -0.062), (-0.2, -0.072), (-0.42, -0.1), (-0.42, -0.01),
             (-0.3, 0.0), (-0.19, 0.012)]
    g.add(prism(stock, 0.04))
    g.add(prism([(-0.42, -0.102), (-0.432, -0.102), (-0.432, -0.008), (-0.42, -0.008)], 0.042), POLYMER)
    trigger_guard(g, (0, -0.04, -0.085))
    g.empty("Muzzle", (0.0, 0.012, 0.535))
    g.empty("Ejection", (0.0225, 0.006, -0.01))
    g.grips((0.0, -0.06, -0.12), (0.0, -0.05, 0.2))
    return g.build()


def mp5():
    g = Gun("MP5")
    g.add(bar((0, 0, 0), 0.044, 0.26, 14))
    g.add(box((0, 0.02, 0), (0.028, 0.014, 0.24), 0.003))
    g.add(bar((0, 0.04, -0.1), 0.026, 0.02, 12), POLYMER)  # the rear sight drum
    g.add(box((0, 0.03, -0.1), (0.012, 0.02, 0.012), 0.002), POLYMER)
    hood = prism([(0.13, 0.0), (0.15, 0.0), (0.15, 0.05), (0.13, 0.05)], 0.024)
    g.add(hood.move((0, 0.013, 0)), POLYMER)
    hg = lathe([(0.0, -0.06), (0.022, -0.06), (0.026, -0.05), (0.026, 0.05), (0.022, 0.06), (0.0, 0.06)], 12)
    g.add(hg.transform(rot_x(90)).scale((1.0, 1.0, 1.0)).move((0, -0.014, 0.2)), POLYMER)
    g.add(bar((0, 0, 0.29), 0.02, 0.06), GUNMETAL)
    g.add(bar((0, 0, 0.318), 0.024, 0.014), GUNMETAL)
    g.add(bar((-0.012, 0.026, 0.2), 0.014, 0.12, 10), GUNMETAL)  # cocking tube
    g.part("Action", (-0.026, 0.026, 0.18), box((0, 0, 0), (0.018, 0.008, 0.012), 0.002), POLYMER)
    g.part("Magazine", (0, -0.02, 0.08), curved_mag(0.09, 0.07, 0.022, 0.034, 0.04, -10), GUNMETAL)
    g.add(box((0, -0.034, -0.03), (0.034, 0.03, 0.11), 0.006), POLYMER)
    pistol_grip(g, (0, -0.07, -0.06), (0.03, 0.08, 0.04), 18, POLYMER)
    trigger_guard(g, (0, -0.052, -0.02))
    for s in (-1, 1):
        g.add(bar((0.014 * s, 0.0, -0.2), 0.008, 0.16, 8), GUNMETAL)
    g.add(box((0, -0.02, -0.285), (0.04, 0.08, 0.015), 0.005), POLYMER)
    g.add(box((0.0225, 0.004, 0.05), (0.002, 0.012, 0.04), 0.0), POLYMER)  # ejection port
    g.empty("Muzzle", (0.0, 0.0, 0.325))
    g.empty("Ejection", (0.023, 0.004, 0.05))
    g.grips((0.0, -0.075, -0.065), (0.0, -0.05, 0.2))
    return g.build()


def ak47():
    g = Gun("AK47")
    g.add(box((0, -0.005, -0.02), (0.04, 0.05, 0.24), 0.004))
    cover = lathe([(0.0, -0.1), (0.018, -0.1), (0.018, 0.1), (0.0, 0.1)], 10).transform(rot_x(90))
    g.add(cover.scale((1.0, 0.55, 1.0)).move((0, 0.02, -0.035)))  # the rounded dust cover
    g.add(box((0, 0.03, 0.095), (0.02, 0.016, 0.03), 0.003), GUNMETAL)
    g.add(box((0, -0.01, 0.17), (0.045, 0.04, 0.13), 0.012, steps=2), WOOD)
    g.add(box((0, 0.026, 0.165), (0.034, 0.022, 0.12), 0.009), WOOD)
    g.add(bar((0, 0, 0.33), 0.016, 0.2), GUNMETAL)
    g.add(bar((0, 0.008, 0.37), 0.028, 0.025), GUNMETAL)
    g.add(prism([(0.362, 0.0), (0.378, 0.0), (0.374, 0.05), (0.366, 0.05)], 0.012), GUNMETAL)
    g.add(bar((0, 0, 0.44), 0.022, 0.03), GUNMETAL)
    g.add(bar((0, 0.02, 0.28), 0.012, 0.16, 8), GUNMETAL)  # gas tube
    g.part("Magazine", (0, -0.03, 0.04), curved_mag(0.08, 0.075, 0.026, 0.066, 0.06, -8), BAKELITE)
    pistol_grip(g, (0, -0.06, -0.1), (0.028, 0.07, 0.035), 20, WOOD)
    stock = [(-0.15, 0.01), (-0.15, -0.03), (-0.2, -0.05), (-0.405, -0.085), (-0.405, -0.005), (-0.2, 0.012)]
    g.add(prism(stock, 0.04), WOOD)
    g.add(prism([(-0.405, -0.087), (-0.415, -0.087), (-0.415, -0.003), (-0.405, -0.003)], 0.042), GUNMETAL)
    g.add(box((0.021, 0.005, -0.06), (0.003, 0.01, 0.1), 0.001), GUNMETAL)  # selector
    trigger_guard(g, (0, -0.035, -0.06))
    g.part("Action", (0.028, 0.006, 0.03), box((0, 0, 0), (0.018, 0.012, 0.014), 0.003), GUNMETAL)
    g.add(box((0.0203, 0.012, 0.0), (0.002, 0.012, 0.05), 0.0), POLYMER)
    g.empty("Muzzle", (0.0, 0.0, 0.455))
    g.empty("Ejection", (0.0205, 0.012, 0.0))
    g.grips((0.0, -0.065, -0.105), (0.0, -0.04, 0.18))
    return g.build()


def m4():
    g = Gun("M4")
    g.add(box((0, 0, 0), (0.036, 0.04, 0.2), 0.004))
    g.add(box((0, -0.034, -0.01), (0.032, 0.03, 0.16), 0.004))
    g.add(box((0, 0.026, 0), (0.022, 0.012, 0.2), 0.001), POLYMER)
    for i in range(10):
        g.add(box((0, 0.0335, -0.09 + i * 0.02), (0.024, 0.004, 0.008), 0.0), POLYMER)
    g.add(box((0, 0.045, -0.08), (0.02, 0.026, 0.025), 0.003), POLYMER)
    ribs = [(0.0, -0.09), (0.022, -0.09)]
    for i in range(8):
        ribs += [(0.025, -0.08 + i * 0.022), (0.022, -0.069 + i * 0.022)]
    ribs += [(0.022, 0.09), (0.0, 0.09)]
    g.add(lathe(ribs, 12, crease=60).transform(rot_x(90)).move((0, 0, 0.19)), POLYMER)
    g.add(bar((0, 0, 0.3), 0.03, 0.03), GUNMETAL)
    g.add(prism([(0.29, 0.01), (0.31, 0.01), (0.305, 0.058), (0.297, 0.058)], 0.01), GUNMETAL)  # A-frame sight
    g.add(bar((0, 0, 0.36), 0.016, 0.14), GUNMETAL)
    g.add(bar((0, 0, 0.445), 0.024, 0.045), POLYMER)
    g.part("Magazine", (0, -0.045, 0.03), curved_mag(0.06, 0.07, 0.024, 0.06, 0.025, -10), GUNMETAL)
    pistol_grip(g, (0, -0.075, -0.07), (0.028, 0.07, 0.036), 20, POLYMER)
    g.add(bar((0, -0.004, -0.17), 0.028, 0.14), POLYMER)
    stock = [(-0.2, 0.02), (-0.2, -0.04), (-0.29, -0.068), (-0.3, -0.068), (-0.3, 0.02)]
    g.add(prism(stock, 0.04))
    trigger_guard(g, (0, -0.055, -0.035))
    g.part("Action", (0, 0.016, -0.105), box((0, 0, 0), (0.034, 0.01, 0.02), 0.003), POLYMER)
    g.add(box((0.0183, 0.005, -0.015), (0.002, 0.012, 0.045), 0.0), POLYMER)
    g.empty("Muzzle", (0.0, 0.0, 0.47))
    g.empty("Ejection", (0.0185, 0.005, -0.015))
    g.grips((0.0, -0.075, -0.075), (0.0, -0.04, 0.19))
    return g.build()


def sniper():
    g = Gun("Sniper")
    g.add(bar((0, 0, -0.03), 0.034, 0.2, 14), GUNMETAL)
    # The stock in one piece: fore-end, action bed, grip, butt and the raised cheek rest.
    stock = [(0.28, -0.01), (0.28, -0.05), (0.06, -0.056), (-0.07, -0.058), (-0.11, -0.1), (-0.15, -0.108),
             (-0.16, -0.07), (-0.2, -0.075), (-0.42, -0.09), (-0.42, 0.01), (-0.34, 0.018), (-0.18, 0.018),
             (-0.14, -0.008), (-0.1, -0.012)]
    g.add(prism(stock, 0.046))
    g.add(prism([(-0.42, -0.092), (-0.434, -0.092), (-0.434, 0.012), (-0.42, 0.012)], 0.048), POLYMER)
    g.add(bar((0, 0, 0.35), 0.02, 0.5, 12, radius_end=0.017), GUNMETAL)
    g.add(bar((0, 0, 0.615), 0.028, 0.045), GUNMETAL)
    # The scope, on the view's centre line when aiming: tube, objective and eyepiece bells, turrets, rings.
    prof = [(0.0, -0.185), (0.02, -0.185), (0.022, -0.16), (0.022, -0.135), (0.017, -0.125), (0.017, 0.1),
            (0.025, 0.115), (0.025, 0.19), (0.0, 0.19)]
    g.add(lathe(prof, 14, crease=50).transform(rot_x(90)).move((0, 0.055, 0)), POLYMER)
    g.add(bar((0, 0.055, 0.1905), 0.044, 0.002, 14), GLASS)
    g.add(bar((0, 0.055, -0.1855), 0.036, 0.002, 14), GLASS)
    g.add(cylinder(0.011, 0.02, 10, "y", (0, 0.078, -0.02)), GUNMETAL)
    g.add(cylinder(0.01, 0.016, 10, "x", (0.022, 0.055, -0.02)), GUNMETAL)
    for z in (0.06, -0.09):
        g.add(box((0, 0.03, z), (0.02, 0.03, 0.02), 0.003), GUNMETAL)
    bolt = rod((0.0, 0.0, 0.0), (0.04, -0.016, 0.0), 0.004, 6)
    bolt.extend(ellipsoid((0.009, 0.009, 0.009), 8, 4, (0.046, -0.018, 0.0)))
    g.part("Action", (0.018, 0.0, -0.09), bolt, GUNMETAL)
    g.part("Magazine", (0, -0.055, 0.0), box((0, -0.02, 0), (0.03, 0.045, 0.07), 0.003), GUNMETAL)
    trigger_guard(g, (0, -0.062, -0.09))
    g.add(box((0.0172, 0.008, -0.03), (0.002, 0.012, 0.05), 0.0), POLYMER)
    g.empty("Muzzle", (0.0, 0.0, 0.64))
    g.empty("Ejection", (0.0175, 0.008, -0.03))
    g.grips((0.0, -0.075, -0.135), (0.0, -0.06, 0.17))
    return g.build()


def machine_gun():
    g = Gun("MachineGun")
    g.add(box((0, 0, -0.02), (0.055, 0.07, 0.28), 0.006))
    g.add(box((0, 0.042, -0.03), (0.05, 0.016, 0.16), 0.004))
    g.add(sweep([(0, 0.04, 0.09), (0, 0.075, 0.1), (0, 0.075, 0.2), (0, 0.06, 0.21)], 0.006, 6), POLYMER)
    g.add(box((0, 0.022, 0.24), (0.032, 0.01, 0.18), 0.002), POLYMER)
    # The barrel in its perforated jacket (rings of holes as dark bands), the flash hider, the gas tube.
    g.add(bar((0, 0, 0.3), 0.026, 0.4), GUNMETAL)
    for i in range(6):
        g.add(bar((0, 0, 0.14 + i * 0.05), 0.0268, 0.012), POLYMER)
    g.add(bar((0, 0, 0.52), 0.03, 0.05), POLYMER)
    g.add(bar((0, -0.03, 0.22), 0.022, 0.2, 10), GUNMETAL)
    for s in (-1, 1):
        g.add(rod((0.012 * s, -0.047, 0.44), (0.012 * s, -0.047, 0.22), 0.005, 6), POLYMER)
        g.add(box((0.012 * s, -0.047, 0.445), (0.008, 0.006, 0.012), 0.002), POLYMER)
    # The box of belted rounds under the left side, the belt running up into the feed tray.
    ammo = box((-0.012, -0.07, 0), (0.08, 0.1, 0.11), 0.006)
    ammo.extend(box((-0.012, -0.018, 0), (0.084, 0.008, 0.114), 0.002))
    g.part("Magazine", (-0.01, -0.04, 0.0), ammo, OLIVE)
    belt = sweep([(-0.03, -0.018, 0.0), (-0.035, 0.0, 0.0), (-0.028, 0.02, 0.0)], 0.012, 6, flat=0.45)
    g.part("Magazine", (-0.01, -0.04, 0.0), belt, BRASS)
    pistol_grip(g, (0, -0.075, -0.12), (0.032, 0.07, 0.04), 20, POLYMER)
    stock = [(-0.16, 0.03), (-0.16, -0.045), (-0.2, -0.07), (-0.42, -0.075), (-0.42, 0.02)]
    g.add(prism(stock, 0.05), POLYMER)
    trigger_guard(g, (0, -0.05, -0.09))
    g.part("Action", (0.033, -0.01, 0.05), box((0, 0, 0), (0.02, 0.012, 0.02), 0.003), GUNMETAL)
    g.add(box((0.0278, -0.012, -0.03), (0.002, 0.014, 0.05), 0.0), POLYMER)
    g.empty("Muzzle", (0.0, 0.0, 0.55))
    g.empty("Ejection", (0.028, -0.012, -0.03))
    g.grips((0.0, -0.075, -0.125), (0.0, -0.045, 0.2))
    return g.build()


def grenade():
    g = Gun("Grenade")
    # A fragmentation grenade: the ribbed egg, the fuse, the lever down its back and the pin's ring.
    prof = [(0.0, -0.0375)]
    for i in range(1, 12):
        a = math.pi * i / 12
        prof.append((0.03 * math.sin(a) * (1.0 + 0.06 * (i % 2)), -0.0375 * math.cos(a)))
    prof.append((0.0, 0.0375))
    g.add(lathe(prof, 14, crease=70), g.finish)
    g.add(cylinder(0.012, 0.012, 10, "y", (0, 0.043, 0)), GUNMETAL)
    g.add(sweep([(0, 0.05, 0.004), (0, 0.052, -0.012), (0, 0.04, -0.03), (0, 0.01, -0.036), (0, -0.01, -0.034)],
                0.007, 6, flat=0.3), GUNMETAL)
    g.part("Magazine", (-0.025, 0.05, 0.0), torus(0.011, 0.0036, 12, 5, "x"), BLADE)
    g.empty("Muzzle", (0.0, 0.0, 0.03))
    g.empty("Ejection", (0.0, 0.05, -0.03))
    g.grips((0.01, -0.03, -0.02), (-0.06, 0.03, 0.0))
    return g.build()


def crossbow():
    g = Gun("Crossbow")
    stock = [(0.23, 0.002), (0.23, -0.042), (0.0, -0.043), (-0.05, -0.045), (-0.1, -0.105), (-0.135, -0.105),
             (-0.12, -0.05), (-0.16, -0.06), (-0.26, -0.1), (-0.26, -0.02), (-0.14, 0.0)]
    g.add(prism(stock, 0.04))
    g.add(box((0, 0.008, 0.08), (0.02, 0.012, 0.36), 0.002), GUNMETAL)
    g.add(box((0, -0.01, 0.25), (0.07, 0.008, 0.01), 0.002), GUNMETAL)
    g.add(box((0, 0.0, 0.215), (0.05, 0.03, 0.03), 0.006), GUNMETAL)
    for s in (-1, 1):
        limb = [(0.02 * s, 0.0, 0.216), (0.08 * s, 0.0, 0.205), (0.14 * s, 0.0, 0.185), (0.19 * s, 0.0, 0.155)]
        g.add(sweep(limb, [0.011, 0.01, 0.009, 0.007], 6, flat=0.5), POLYMER)
        g.add(sweep([(0.19 * s, 0.006, 0.155), (0.004 * s, 0.006, -0.004)], 0.0016, 4), STRING)
    g.add(box((0, 0.016, -0.01), (0.024, 0.014, 0.02), 0.003), GUNMETAL)
    trigger_guard(g, (0, -0.05, -0.06))
    # The bolt on the rail: what a reload lays on again.
    bolt = bar((0, 0, 0), 0.008, 0.34, 6)
    bolt.extend(cylinder(0.008, 0.04, 8, "z", (0, 0, 0.19), radius_top=0.0))
    vanes = prism([(-0.175, 0.0), (-0.125, 0.0), (-0.135, 0.012), (-0.17, 0.012)], 0.0015)
    fletch = vanes.copy()
    for a in (120, 240):
        fletch.extend(vanes.copy().transform(rot_z(a)))
    g.part("Magazine", (0, 0.02, 0.15), bolt, WOOD)
    g.part("Magazine", (0, 0.02, 0.15), fletch, RED)
    g.empty("Muzzle", (0.0, 0.02, 0.36))
    g.empty("Ejection", (0.02, 0.02, 0.0))
    g.grips((0.0, -0.075, -0.085), (0.0, -0.05, 0.14))
    return g.build()


def models():
    # Each model's root nodes; the spare finishes ride on the root as extra materials.
    return {"Weapon" + name: make() for name, make in (
        ("Knife", knife), ("M1911", m1911), ("Shotgun", shotgun), ("MP5", mp5), ("AK47", ak47), ("M4", m4),
        ("Sniper", sniper), ("MachineGun", machine_gun), ("Grenade", grenade), ("Crossbow", crossbow))}
