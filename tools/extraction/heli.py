# The utility helicopter: cabin, glazed nose, the open right-hand door with the trooper in it, tail boom,
# skids, engine housing, rotors; its colliders and body from flight.py, its engine sound and its wreck.
from fmt import *
import flight

OLIVE = mat([0.36, 0.4, 0.28], "metal", 0.35)
OLIVE_DARK = mat([0.26, 0.29, 0.2], "metal", 0.35)
BELLY = mat([0.3, 0.32, 0.27], "metal", 0.35)
GLASS = mat([0.16, 0.26, 0.32])
FRAME = mat([0.14, 0.15, 0.13])
INTERIOR = mat([0.1, 0.11, 0.1])
SKID = mat([0.2, 0.21, 0.2], "metal", 0.5)
BLADE = mat([0.1, 0.1, 0.1])
BLADE_TIP = mat([0.95, 0.8, 0.15])
DISC = mat([0.15, 0.15, 0.15, 0.1])
EXHAUST = mat([0.12, 0.1, 0.09], "metal", 0.5)
WHITE = mat([0.92, 0.92, 0.88])
RED = mat([0.85, 0.12, 0.08])
RED_LAMP = mat([1.0, 0.15, 0.1], emissive=True)
GREEN_LAMP = mat([0.15, 1.0, 0.3], emissive=True)
SEAT = mat([0.22, 0.22, 0.2])

# The main rotor's hub height above the skid bottoms, and the tail rotor's place.
HUB = (0, 3.75, 0.3)
TAIL_HUB = (-0.32, 3.05, -8.55)
BLADE_LENGTH = 7.0
DOOR_FLOOR = 0.78  # the cabin floor above the skid bottoms
TROOPER_MODEL = "CommandoScout"

# The collision boxes (centre, size): the fuselage's bottom 0.6 m above the skid bottoms.
COLLIDERS = [
    ("Fuselage Collider", (0, 1.8, 0.3), (2.4, 2.4, 6.0)),
    ("Boom Collider", (0, 2.45, -5.6), (0.6, 0.8, 5.0)),
    ("Skid Left Collider", (-1.15, 0.06, 0.3), (0.14, 0.12, 4.0)),
    ("Skid Right Collider", (1.15, 0.06, 0.3), (0.14, 0.12, 4.0)),
]
LAYER = 8  # the follow camera's wall rays leave the craft out


def skids():
    out = []
    for s, side in ((-1, "Left"), (1, "Right")):
        x = 1.15 * s
        out.append(part("Skid " + side, "Cylinder", SKID, (x, 0.07, 0.2), (0.12, 2.0, 0.12), rotation=(90, 0, 0)))
        out.append(cyl_between([x, 0.07, 2.2], [x, 0.32, 2.65], 0.06, SKID, "Skid Tip " + side))
        for k, z in enumerate((1.35, -0.9)):
            out.append(cyl_between([x, 0.1, z], [0.78 * s, 0.72, z + 0.05], 0.06, SKID, "Strut %s %d" % (side, k)))
    return out


def fuselage():
    return [
        part("Cabin", "Capsule", OLIVE, (0, 1.8, 0.3), (2.3, 3.0, 2.3), rotation=(90, 0, 0)),
        part("Cabin Roof", "Capsule", OLIVE, (0, 2.72, -0.1), (1.95, 2.0, 0.7), rotation=(90, 0, 0)),
        part("Belly", "Capsule", BELLY, (0, 1.05, 0.2), (2.0, 2.6, 0.9), rotation=(90, 0, 0)),
        part("Nose Glass", "Sphere", GLASS, (0, 2.05, 2.55), (1.95, 1.35, 1.5)),
        part("Chin Glass", "Sphere", GLASS, (0, 1.25, 2.55), (1.5, 0.7, 1.1)),
        part("Side Window Left", "Cube", GLASS, (-1.13, 2.15, 1.6), (0.06, 0.75, 1.0)),
        part("Side Window Right", "Cube", GLASS, (1.13, 2.15, 1.6), (0.06, 0.75, 1.0)),
        # The right-hand door slid back along its rail: the dark doorway with the trooper sitting in it.
        part("Doorway", "Cube", INTERIOR, (1.1, 1.65, -0.05), (0.14, 1.55, 1.9)),
        part("Door Sill", "Cube", SEAT, (1.3, DOOR_FLOOR - 0.02, -0.05), (0.5, 0.06, 1.9)),
        part("Door Panel", "Cube", OLIVE_DARK, (1.24, 1.65, -1.75), (0.07, 1.6, 1.6)),
        part("Door Window", "Cube", GLASS, (1.28, 2.05, -1.75), (0.03, 0.5, 0.8)),
        part("Door Rail", "Cube", FRAME, (1.22, 2.47, -0.9), (0.06, 0.06, 3.6)),
        part("Door Left", "Cube", OLIVE_DARK, (-1.16, 1.65, -0.05), (0.07, 1.55, 1.9)),
        part("Door Left Window", "Cube", GLASS, (-1.2, 2.05, -0.05), (0.03, 0.5, 0.8)),
        part("Rear Bulge", "Capsule", OLIVE, (0, 2.2, -2.4), (1.7, 1.2, 1.6), rotation=(95, 0, 0)),
    ]


def engine():
    return [
        part("Engine Housing", "Capsule", OLIVE_DARK, (0, 3.05, -0.4), (1.3, 1.6, 0.75), rotation=(90, 0, 0)),
        part("Intake", "Sphere", FRAME, (0, 3.12, 0.95), (0.9, 0.45, 0.4)),
        cyl_between([-0.4, 3.05, -1.4], [-0.55, 3.35, -2.15], 0.17, EXHAUST, "Exhaust Left"),
        cyl_between([0.4, 3.05, -1.4], [0.55, 3.35, -2.15], 0.17, EXHAUST, "Exhaust Right"),
        part("Mast", "Cylinder", FRAME, (0, 3.5, 0.3), (0.24, 0.25, 0.24)),
        part("Beacon", "Sphere", RED_LAMP, (0, 3.5, -1.5), (0.16, 0.12, 0.16), shadows=False),
    ]


def tail():
    return [
        part("Tail Boom", "Capsule", OLIVE, (0, 2.45, -5.6), (0.62, 3.1, 0.62), rotation=(93, 0, 0)),
        part("Boom Stripe", "Cylinder", RED, (0, 2.5, -6.7), (0.64, 0.12, 0.64), rotation=(93, 0, 0)),
        part("Fin", "Cube", OLIVE, (0, 3.15, -8.45), (0.16, 1.7, 0.95), rotation=(-28, 0, 0)),
        part("Fin Tip", "Cube", RED, (0, 3.95, -8.9), (0.17, 0.25, 0.7), rotation=(-28, 0, 0)),
        part("Stabiliser", "Cube", OLIVE, (0, 2.55, -7.5), (2.3, 0.07, 0.55)),
        part("Tail Skid", "Cube", SKID, (0, 1.75, -8.1), (0.06, 0.7, 0.1), rotation=(25, 0, 0)),
        part("Tail Rotor Hub", "Cylinder", FRAME, (-0.2, 3.05, -8.55), (0.16, 0.1, 0.16), rotation=(0, 0, 90)),
    ]


def markings():
    out = []
    for s, side in ((-1, "Left"), (1, "Right")):
        out.append(part("Star " + side, "Cylinder", WHITE, (0.3 * s, 2.5, -4.6), (0.5, 0.01, 0.5),
                        rotation=(0, 0, 90 - 3 * s)))
        out.append(part("Number " + side, "Cube", WHITE, (0.09 * s, 3.1, -8.35), (0.01, 0.28, 0.55), rotation=(-28, 0, 0)))
    out += [
        part("Nav Left", "Sphere", RED_LAMP, (-1.2, 1.4, 1.9), (0.14, 0.14, 0.14), shadows=False),
        part("Nav Right", "Sphere", GREEN_LAMP, (1.2, 1.4, 1.9), (0.14, 0.14, 0.14), shadows=False),
        part("Tail Lamp", "Sphere", WHITE, (0, 2.6, -8.95), (0.12, 0.12, 0.12), shadows=False),
    ]
    return out


def main_rotor():
    blades = []
    for k in range(4):
        blades.append(node("Blade %d" % k, (0, 0, 0), [
            part("Blade", "Cube", BLADE, (0, 0, BLADE_LENGTH / 2 + 0.3), (0.42, 0.05, BLADE_LENGTH), shadows=True),
            part("Tip", "Cube", BLADE_TIP, (0, 0, BLADE_LENGTH + 0.1), (0.43, 0.055, 0.4), shadows=False),
        ], rotation=(0, 90 * k + 45, 0)))
    return node("Main Rotor", HUB, [
        part("Hub", "Cylinder", FRAME, (0, 0, 0), (0.75, 0.14, 0.75)),
        part("Hub Cap", "Sphere", FRAME, (0, 0.15, 0), (0.4, 0.25, 0.4)),
        part("Rotor Disc", "Cylinder", DISC, (0, 0.01, 0), (2 * BLADE_LENGTH + 0.8, 0.01, 2 * BLADE_LENGTH + 0.8),
             shadows=False),
    ] + blades, components=[{"type": "HeliRotorController", "RotateAxis": "Y"}], **{"@id": "mainRotor"})


def tail_rotor():
    blades = []
    for k in range(4):
        blades.append(node("Blade %d" % k, (0, 0, 0), [
            part("Blade", "Cube", BLADE, (0, 0.55, 0), (0.04, 1.0, 0.17), shadows=False),
            part("Tip", "Cube", BLADE_TIP, (0, 1.05, 0), (0.045, 0.14, 0.175), shadows=False),
        ], rotation=(90 * k, 0, 0)))
    return node("Tail Rotor", TAIL_HUB, [
        part("Rotor Disc", "Cylinder", DISC, (0, 0, 0), (2.3, 0.01, 2.3), rotation=(0, 0, 90), shadows=False),
    ] + blades, components=[{"type": "HeliRotorController", "RotateAxis": "X"}], **{"@id": "tailRotor"})


def trooper():
    # Seated on the door sill, his back to the doorway, legs out over the skid, facing out to the right.
    hips_y = DOOR_FLOOR + 0.13
    return {"@id": "trooper", "template": TROOPER_MODEL, "name": "Paratrooper",
            "position": [1.3, hips_y - 0.95, -0.1], "rotation": [0, 90, 0],
            "overrides": {"": {"Animator": {"controller": "HeliTrooper"}}}}


def blast():
    fire = {"name": "Fire", "position": [0, 1.6, 0], "rotation": [-90, 0, 0], "components": [{
        "type": "ParticleSystem", "duration": 8, "looping": True, "emissionRate": 45, "lifetime": 1.3,
        "startSpeed": 3.5, "startSize": 2.6, "startColor": [1.0, 0.5, 0.12, 0.85], "gravityModifier": -0.15,
        "maxParticles": 120, "shape": "cone", "shapeAngle": 25, "shapeRadius": 1.4}]}
    smoke = {"name": "Smoke", "position": [0, 2.6, 0], "rotation": [-90, 0, 0], "components": [{
        "type": "ParticleSystem", "duration": 12, "looping": True, "emissionRate": 14, "lifetime": 7,
        "startSpeed": 4, "startSize": 5, "startColor": [0.08, 0.08, 0.08, 0.7], "gravityModifier": -0.05,
        "maxParticles": 140, "shape": "cone", "shapeAngle": 15, "shapeRadius": 1.2}]}
    flash = {"name": "Flash", "position": [0, 1.8, 0], "components": [{
        "type": "ParticleSystem", "duration": 0.3, "looping": False, "emissionRate": 80, "lifetime": 0.35,
        "startSpeed": 9, "startSize": 6, "startColor": [1.0, 0.85, 0.5, 0.9], "maxParticles": 24,
        "shape": "sphere", "shapeRadius": 1.5}]}
    debris = {"name": "Debris", "position": [0, 1.8, 0], "components": [{
        "type": "ParticleSystem", "duration": 0.4, "looping": False, "emissionRate": 120, "lifetime": 2.2,
        "startSpeed": 14, "startSize": 0.35, "startColor": [0.1, 0.1, 0.09, 1], "gravityModifier": 1,
        "maxParticles": 48, "shape": "sphere", "shapeRadius": 1.0}]}
    scorch = [
        part("Scorch Cabin", "Capsule", mat([0.05, 0.05, 0.05, 0.75]), (0.1, 1.85, 0.2), (2.36, 2.9, 2.36),
             rotation=(90, 0, 0), shadows=False),
        part("Scorch Boom", "Capsule", mat([0.05, 0.05, 0.05, 0.7]), (0, 2.47, -5.2), (0.66, 2.2, 0.66),
             rotation=(93, 0, 0), shadows=False),
    ]
    bang = {"type": "AudioSource", "clip": "grenade_explosion", "playOnAwake": True, "spatialBlend": 1,
            "minDistance": 12, "maxDistance": 600}
    return {"@id": "blast", "name": "Blast", "active": False, "components": [bang],
            "children": [fire, smoke, flash, debris] + scorch}


def helicopter():
    c = flight.CONTROLLER
    kids = []
    for name, centre, size in COLLIDERS[1:]:
        kids.append({"name": name, "layer": LAYER, "position": list(centre),
                     "components": [{"type": "BoxCollider", "size": list(size)}]})
    # What the follow camera tracks: the craft's heading, a little above the skids so that the camera's
    # obstacle rays start clear of the ground it stands on.
    kids.append({"@id": "cameraTarget", "name": "Camera Target", "position": [0, 2, 0]})
    kids += [node("Body", (0, 0, 0), fuselage() + engine() + tail() + skids() + markings()),
             main_rotor(), tail_rotor(), trooper(), blast()]
    name, centre, size = COLLIDERS[0]
    comps = [
        dict(type="Rigidbody", **flight.BODY, collisionDetectionMode="Continuous"),
        {"type": "BoxCollider", "center": list(centre), "size": list(size)},
        {"type": "AirDrag", "area": list(flight.AIR_DRAG_AREA)},
        {"type": "AudioSource", "clip": "helicopter_engine", "loop": True, "playOnAwake": False, "spatialBlend": 1,
         "volume": 0.9, "minDistance": 8, "maxDistance": 500},
        {"type": "HelicopterController", "HelicopterSound": "@heli:AudioSource", "HelicopterModel": "@heli:Rigidbody",
         "MainRotorController": "@mainRotor:HeliRotorController",
         "SubRotorController": "@tailRotor:HeliRotorController",
         "IsOnGround": False, "isBlast": False, **c},
        dict(type="HeliCrash", controller="@heli:HelicopterController", blast="@blast", **flight.CRASH),
    ]
    return {"root": {"@id": "heli", "name": "Helicopter", "layer": LAYER, "components": comps, "children": kids}}
