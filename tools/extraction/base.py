# The base at the foot of the valley (the helipad the flight starts from, hangar, fuel tanks, control tower,
# fences, parked vehicles) and the landing zone's clearing at its head.
from fmt import *
from valley import solid, GROUND_LAYER, LZ
import models

CONCRETE = mat([0.62, 0.62, 0.6], "concrete", 0.15)
TARMAC = mat([0.3, 0.3, 0.3], "concrete", 0.08)
PAINT_WHITE = mat([0.95, 0.95, 0.92])
PAINT_YELLOW = mat([0.95, 0.78, 0.15])
LAMP_AMBER = mat([1.0, 0.72, 0.25], emissive=True)
LAMP_GREEN = mat([0.3, 1.0, 0.4], emissive=True)
LAMP_RED = mat([1.0, 0.2, 0.12], emissive=True)
STEEL = mat([0.55, 0.57, 0.58], "metal", 0.3)
HANGAR = mat([0.42, 0.45, 0.4], "metal", 0.1)
DARK = mat([0.08, 0.08, 0.08])
GLASS = mat([0.25, 0.38, 0.45])
OLIVE = mat([0.34, 0.38, 0.26], "metal", 0.3)
CANVAS = mat([0.42, 0.43, 0.3], "camo_woodland", 0.4)
TYRE = mat([0.08, 0.08, 0.08])
FENCE = mat([0.6, 0.62, 0.62, 0.45], "checker", 0.5)
ORANGE = mat([1.0, 0.45, 0.08], emissive=True)


def helipad():
    kids = [
        part("Apron", "Cube", TARMAC, (0, 0.01, -10), (60, 0.02, 70), shadows=False),
        part("Pad", "Cylinder", CONCRETE, (0, 0.02, 0), (24, 0.02, 24), shadows=False),
        part("Ring", "Cylinder", PAINT_YELLOW, (0, 0.025, 0), (21, 0.02, 21), shadows=False),
        part("Ring Inner", "Cylinder", CONCRETE, (0, 0.03, 0), (19.6, 0.02, 19.6), shadows=False),
        part("H Left", "Cube", PAINT_WHITE, (-3, 0.04, 0), (1.4, 0.02, 9), shadows=False),
        part("H Right", "Cube", PAINT_WHITE, (3, 0.04, 0), (1.4, 0.02, 9), shadows=False),
        part("H Bar", "Cube", PAINT_WHITE, (0, 0.04, 0), (4.6, 0.02, 1.4), shadows=False),
    ]
    import math
    for k in range(8):
        a = math.radians(45 * k)
        kids.append(part("Pad Light %d" % k, "Sphere", LAMP_GREEN if k % 3 else LAMP_AMBER,
                         (12.6 * math.sin(a), 0.15, 12.6 * math.cos(a)), (0.35, 0.3, 0.35), shadows=False))
    return node("Helipad", (0, 0, 0), kids)


def hangar(name, x, z, yaw):
    return node(name, (x, 0, z), [
        solid("Shell", "Cylinder", HANGAR, (0, 0, 0), (26, 18, 26), rotation=(90, 0, 0)),
        part("Front Wall", "Cube", mat([0.5, 0.5, 0.46], "planks", 0.2), (0, 5.5, 17.7), (25, 11, 0.4)),
        part("Doorway", "Cube", DARK, (0, 4.5, 17.95), (15, 9, 0.2)),
        part("Door Slid", "Cube", mat([0.46, 0.48, 0.44], "metal", 0.2), (9.5, 4.5, 18.2), (7, 9, 0.25)),
        part("Sign", "Cube", PAINT_WHITE, (0, 10.2, 17.95), (6, 1.2, 0.15)),
        part("Hangar Lamp", "Sphere", LAMP_AMBER, (0, 9.4, 18.3), (0.6, 0.3, 0.4), shadows=False),
    ], rotation=(0, yaw, 0))


def fuel_tanks(x, z):
    kids = [part("Bund", "Cube", CONCRETE, (0, 0.4, 0), (30, 0.8, 14), shadows=False)]
    for k in range(3):
        kids.append(solid("Tank %d" % k, "Cylinder", mat([0.78, 0.78, 0.74], "metal", 0.3), (-9 + 9 * k, 4.2, 0),
                          (7, 3.6, 7)))
        kids.append(part("Tank Band %d" % k, "Cylinder", PAINT_YELLOW, (-9 + 9 * k, 6.2, 0), (7.05, 0.3, 7.05)))
    kids.append(part("Pipe", "Cylinder", STEEL, (0, 1.5, -4.2), (0.5, 13, 0.5), rotation=(0, 0, 90)))
    return node("Fuel Tanks", (x, 0, z), kids)


def tower(x, z):
    kids = []
    for k, (lx, lz) in enumerate(((-2.5, -2.5), (2.5, -2.5), (-2.5, 2.5), (2.5, 2.5))):
        kids.append(part("Leg %d" % k, "Cube", STEEL, (lx, 7, lz), (0.5, 14, 0.5)))
    kids += [
        {"name": "Tower Collider", "position": [0, 9, 0], "components": [{"type": "BoxCollider", "size": [6, 18, 6]}]},
        part("Stair", "Cube", STEEL, (0, 7, -3.6), (1.2, 0.3, 14), rotation=(-55, 0, 0)),
        part("Deck", "Cube", CONCRETE, (0, 14.2, 0), (8, 0.4, 8)),
        part("Cab", "Cube", mat([0.7, 0.7, 0.66], "concrete", 0.3), (0, 15.3, 0), (7, 1.8, 7)),
        part("Cab Glass", "Cube", GLASS, (0, 17.2, 0), (7.2, 2.0, 7.2)),
        part("Cab Roof", "Cube", DARK, (0, 18.4, 0), (8, 0.4, 8)),
        part("Antenna", "Cylinder", STEEL, (1.5, 21, 1.5), (0.12, 2.6, 0.12)),
        part("Antenna Lamp", "Sphere", LAMP_RED, (1.5, 23.7, 1.5), (0.4, 0.4, 0.4), shadows=False),
    ]
    return node("Control Tower", (x, 0, z), kids)


def truck(name, x, z, yaw, colliding=True):
    kids = [
        (solid if colliding else part)("Chassis", "Cube", OLIVE, (0, 1.3, 0), (2.5, 1.0, 7.2)),
        part("Cab", "Cube", OLIVE, (0, 2.4, 2.6), (2.4, 1.4, 1.9)),
        part("Windscreen", "Cube", GLASS, (0, 2.6, 3.56), (2.1, 0.7, 0.05)),
        part("Tilt", "Cube", CANVAS, (0, 2.7, -1.1), (2.5, 1.9, 4.8)),
    ]
    for k, (wx, wz) in enumerate(((-1.2, 2.5), (1.2, 2.5), (-1.2, -2.4), (1.2, -2.4))):
        kids.append(part("Wheel %d" % k, "Cylinder", TYRE, (wx, 0.55, wz), (1.1, 0.2, 1.1), rotation=(0, 0, 90)))
    return node(name, (x, 0, z), kids, rotation=(0, yaw, 0))


def jeep(name, x, z, yaw):
    kids = [
        part("Body", "Cube", OLIVE, (0, 0.95, 0), (1.8, 0.8, 3.8)),
        part("Bonnet", "Cube", OLIVE, (0, 1.15, 1.3), (1.7, 0.4, 1.2)),
        part("Screen", "Cube", GLASS, (0, 1.65, 0.6), (1.6, 0.6, 0.06), rotation=(-15, 0, 0)),
        part("Seat", "Cube", DARK, (0, 1.45, -0.6), (1.5, 0.4, 1.2)),
        part("Spare", "Cylinder", TYRE, (0, 1.1, -2.0), (0.8, 0.15, 0.8), rotation=(90, 0, 0)),
        part("Aerial", "Cylinder", STEEL, (-0.7, 2.4, -1.6), (0.04, 1.3, 0.04)),
    ]
    for k, (wx, wz) in enumerate(((-0.95, 1.3), (0.95, 1.3), (-0.95, -1.2), (0.95, -1.2))):
        kids.append(part("Wheel %d" % k, "Cylinder", TYRE, (wx, 0.42, wz), (0.84, 0.16, 0.84), rotation=(0, 0, 90)))
    return node(name, (x, 0, z), kids, rotation=(0, yaw, 0))


def fences():
    out = []
    for k, (x, z, sx, sz) in enumerate(((0, -175, 200, 0.1), (-100, -60, 0.1, 230), (100, -60, 0.1, 230))):
        out.append(part("Fence %d" % k, "Cube", FENCE, (x, 1.3, z), (sx, 2.6, sz), shadows=False))
    return out


def windsock(x, z):
    return node("Windsock", (x, 0, z), [
        part("Pole", "Cylinder", STEEL, (0, 4, 0), (0.15, 4, 0.15)),
        part("Sock", "Capsule", ORANGE, (0.9, 7.6, 0.4), (0.55, 1.1, 0.55), rotation=(0, 20, 80)),
    ])


def base():
    kids = [helipad(), hangar("Hangar", -68, -50, 90), fuel_tanks(80, -80), tower(58, 22),
            truck("Truck 1", -44, -92, 10), truck("Truck 2", -36, -98, 14), jeep("Jeep", -22, -34, -30),
            windsock(-40, 30),
            part("Road", "Cube", TARMAC, (-56, 0.015, -60), (12, 0.02, 190), shadows=False)]
    kids += fences()
    return node("Base", (0, 0, 0), kids)


def figure(name, model, x, z, yaw, wave=False):
    # A commando of the waiting party, seen from the air: a few shapes in his colours (the full figure's
    # thirty-odd parts would cost more draw calls than the distance shows).
    c = models.CHARACTERS[model]
    u = c["uniform"]
    kids = [
        part("Legs", "Capsule", u, (0, 0.5, 0), (0.36, 0.5, 0.26)),
        part("Body", "Capsule", u, (0, 1.25, 0), (0.5, 0.38, 0.34)),
        part("Vest", "Cube", mat(c["vest"]), (0, 1.3, 0.02), (0.44, 0.36, 0.34)),
        part("Head", "Sphere", mat(c["skin"]), (0, 1.72, 0), (0.24, 0.26, 0.24)),
        part("Headgear", "Sphere", c["headgear"], (0, 1.8, -0.01), (0.28, 0.16, 0.29)),
    ]
    if wave:
        kids.append(part("Arm", "Capsule", u, (0.3, 1.85, 0), (0.1, 0.32, 0.1), rotation=(0, 0, -20)))
    return node(name, (x, 0, z), kids, rotation=(0, yaw, 0))


def landing_zone():
    kids = [
        part("Clearing", "Cylinder", mat([0.66, 0.66, 0.4], "grass", 0.12), (0, 0.02, 0), (80, 0.02, 80), shadows=False),
    ]
    size = 24.0
    for k, (x, z, sx, sz) in enumerate(((0, size / 2, size, 1.2), (0, -size / 2, size, 1.2),
                                        (size / 2, 0, 1.2, size), (-size / 2, 0, 1.2, size))):
        kids.append(part("Pad Edge %d" % k, "Cube", ORANGE, (x, 0.06, z), (sx, 0.04, sz), shadows=False))
    kids += [
        part("Cross A", "Cube", PAINT_WHITE, (0, 0.07, 0), (1.5, 0.04, 11), rotation=(0, 45, 0), shadows=False),
        part("Cross B", "Cube", PAINT_WHITE, (0, 0.07, 0), (1.5, 0.04, 11), rotation=(0, -45, 0), shadows=False),
    ]
    # The flare at the pad's corner and its orange smoke, drifting.
    kids.append(node("Flare", (15, 0, 14), [
        part("Flare Can", "Cylinder", LAMP_RED, (0, 0.2, 0), (0.3, 0.2, 0.3)),
        {"name": "Flare Smoke", "position": [0, 0.5, 0], "rotation": [-80, 30, 0], "components": [{
            "type": "ParticleSystem", "duration": 10, "looping": True, "emissionRate": 16, "lifetime": 9,
            "startSpeed": 3, "startSize": 3.5, "startColor": [1.0, 0.48, 0.12, 0.6], "gravityModifier": -0.04,
            "maxParticles": 160, "shape": "cone", "shapeAngle": 14, "shapeRadius": 0.4, "randomSeed": 5}]},
    ]))
    # The column seen from down the valley: a smoke pot by a radio mast with a lamp on top.
    kids.append(node("Beacon", (34, 0, 52), [
        part("Smoke Pot", "Cylinder", DARK, (0, 0.5, 0), (1.4, 0.5, 1.4)),
        {"name": "Smoke Column", "position": [0, 1, 0], "rotation": [-90, 0, 0], "components": [{
            "type": "ParticleSystem", "duration": 20, "looping": True, "emissionRate": 10, "lifetime": 22,
            "startSpeed": 12, "startSize": 18, "startColor": [0.96, 0.66, 0.44, 0.32], "gravityModifier": -0.01,
            "maxParticles": 280, "shape": "cone", "shapeAngle": 9, "shapeRadius": 2, "randomSeed": 9}]},
    ]))
    kids.append(node("Radio Mast", (-42, 0, 62), [
        solid("Mast", "Cylinder", STEEL, (0, 20, 0), (0.8, 20, 0.8)),
        part("Mast Stripe", "Cylinder", mat([0.9, 0.2, 0.15]), (0, 34, 0), (0.85, 2, 0.85)),
        part("Mast Lamp", "Sphere", LAMP_RED, (0, 40.5, 0), (1.2, 1.2, 1.2), shadows=False),
    ]))
    # The party waiting at the edge of the clearing.
    for k, (model, x, z, yaw) in enumerate((("CommandoRanger", -20, 14, 130), ("CommandoUrban", -22, 9, 110),
                                            ("CommandoElite", -17, 18, 150))):
        kids.append(figure("Waiting %d" % k, model, x, z, yaw, wave=(k == 0)))
    kids += [jeep("Jeep", -34, 26, 150), truck("Truck", 26, 34, -20)]
    for k, (x, z) in enumerate(((-30, 36), (-26, 34), (28, 32))):
        kids.append(part("Crate %d" % k, "Cube", mat([0.45, 0.36, 0.22], "planks", 0.5), (x, 0.5, z), (1.4, 1.0, 1.0),
                         rotation=(0, 20 * k, 0)))
    return node("Clearing", (LZ[0], 0, LZ[2]), kids)
