from fmt import *

BODY = mat([0.46, 0.5, 0.42], "metal", 0.25)
BELLY = mat([0.62, 0.64, 0.6], "metal", 0.25)
DARK = mat([0.12, 0.13, 0.14])
GLASS = mat([0.1, 0.16, 0.22])
CABIN = mat([0.42, 0.43, 0.37], "metal", 0.6, emissive=True)
FLOOR = mat([0.3, 0.3, 0.28], "metal", 1.0)
DECK = mat([0.26, 0.26, 0.24], "metal", 1.0, emissive=True)
SEAT = mat([0.5, 0.15, 0.1], emissive=True)
LAMP = mat([1.0, 0.86, 0.6], emissive=True)
GLOW = mat([1.0, 0.8, 0.5], emissive=True)
RED = mat([0.9, 0.1, 0.08], emissive=True)
GREEN = mat([0.1, 0.9, 0.2], emissive=True)
BLADE = mat([0.08, 0.08, 0.08])
DISC = mat([0.2, 0.2, 0.22, 0.22])
ROUNDEL = mat([0.85, 0.85, 0.8])


def propeller(name, x, y, z):
    blades = []
    for k in range(4):
        blades.append(part("Blade %d" % k, "Capsule", BLADE, (0, 0, 0), (0.22, 1.55, 0.06),
                           rotation=(0, 0, 45 + 90 * k), shadows=False))
    return node(name, (x, y, z), [
        part("Spinner", "Sphere", DARK, (0, 0, 0.1), (0.55, 0.55, 0.8)),
        node("Prop", (0, 0, 0), blades),
        part("Prop Disc", "Cylinder", DISC, (0, 0, -0.05), (3.2, 0.01, 3.2), rotation=(90, 0, 0), shadows=False),
    ])


def aeroplane():
    kids = []
    # Fuselage: the rounded front two thirds, the cabin's slab walls behind, an upswept tail boom.
    kids += [
        part("Fuselage", "Capsule", BODY, (0, 0, 3.2), (3.6, 8.2, 3.6), rotation=(90, 0, 0)),
        part("Belly", "Capsule", BELLY, (0, -0.7, 2.6), (3.3, 8.0, 2.6), rotation=(90, 0, 0)),
        part("Nose Glass", "Sphere", GLASS, (0, 0.75, 10.3), (2.4, 1.1, 1.8)),
        part("Nose Tip", "Sphere", BODY, (0, 0.0, 11.0), (2.0, 1.9, 1.6)),
        part("Rear Wall Left", "Cube", BODY, (-1.62, 0.05, -6.0), (0.28, 3.2, 6.8)),
        part("Rear Wall Right", "Cube", BODY, (1.62, 0.05, -6.0), (0.28, 3.2, 6.8)),
        part("Rear Roof", "Cube", BODY, (0, 1.62, -6.0), (3.5, 0.3, 6.8)),
        part("Rear Belly", "Cube", BELLY, (0, -1.52, -5.4), (3.5, 0.26, 5.6)),
        part("Tail Boom", "Capsule", BODY, (0, 2.9, -12.8), (2.5, 5.0, 1.7), rotation=(96, 0, 0)),
        part("Tail Fairing", "Capsule", BODY, (0, 2.3, -7.2), (3.0, 3.2, 1.4), rotation=(90, 0, 0)),
        part("Fin", "Capsule", BODY, (0, 5.4, -16.2), (0.36, 2.1, 4.6), rotation=(-30, 0, 0)),
        part("Stabiliser", "Capsule", BODY, (0, 3.4, -16.6), (0.26, 4.6, 2.6), rotation=(0, 0, 90)),
        part("Fin Stripe", "Sphere", RED, (0, 7.0, -17.4), (0.38, 0.5, 0.7)),
    ]
    # The high wing and its four engines.
    kids += [
        part("Wing", "Capsule", BODY, (0, 2.05, 2.4), (0.5, 16.0, 3.8), rotation=(0, 0, 90)),
        part("Wing Root", "Capsule", BODY, (0, 1.6, 2.4), (1.2, 2.6, 4.2), rotation=(0, 0, 90)),
        part("Nav Left", "Sphere", RED, (-15.9, 2.05, 2.4), (0.35, 0.35, 0.35)),
        part("Nav Right", "Sphere", GREEN, (15.9, 2.05, 2.4), (0.35, 0.35, 0.35)),
        part("Roundel Left", "Cylinder", ROUNDEL, (-10.5, 2.32, 2.0), (1.6, 0.02, 1.6)),
        part("Roundel Right", "Cylinder", ROUNDEL, (10.5, 2.32, 2.0), (1.6, 0.02, 1.6)),
    ]
    for x in (-9.6, -5.0, 5.0, 9.6):
        kids.append(part("Nacelle %+d" % x, "Capsule", BODY, (x, 1.55, 3.6), (1.05, 2.4, 1.15), rotation=(90, 0, 0)))
        kids.append(propeller("Engine %+d" % x, x, 1.55, 6.2))
    # Sponsons over the wheels.
    for s in (-1, 1):
        kids.append(part("Sponson %d" % s, "Capsule", BELLY, (1.75 * s, -1.2, 1.5), (1.0, 3.0, 1.3), rotation=(90, 0, 0)))
    # The cabin, seen from inside: slabs whose inner faces are the walls.
    cabin = [
        part("Floor", "Cube", DECK, (0, -1.3, -0.5), (2.9, 0.1, 18.4)),
        part("Wall Left", "Cube", CABIN, (-1.45, 0.05, -0.5), (0.08, 2.7, 18.4)),
        part("Wall Right", "Cube", CABIN, (1.45, 0.05, -0.5), (0.08, 2.7, 18.4)),
        part("Ceiling", "Cube", CABIN, (0, 1.4, -0.5), (2.9, 0.08, 18.4)),
        part("Bulkhead", "Cube", CABIN, (0, 0.05, 8.6), (2.9, 2.7, 0.08)),
        part("Bench Left", "Cube", SEAT, (-1.2, -0.75, 0.5), (0.42, 0.08, 13)),
        part("Bench Right", "Cube", SEAT, (1.2, -0.75, 0.5), (0.42, 0.08, 13)),
        part("Static Line Left", "Cylinder", mat([0.55, 0.55, 0.5], emissive=True), (-0.55, 1.25, -0.5), (0.025, 9, 0.025), rotation=(90, 0, 0)),
        part("Static Line Right", "Cylinder", mat([0.55, 0.55, 0.5], emissive=True), (0.55, 1.25, -0.5), (0.025, 9, 0.025), rotation=(90, 0, 0)),
        part("Jump Light", "Sphere", GREEN, (1.1, 1.1, -9.2), (0.18, 0.18, 0.1)),
        part("Door Glow", "Cube", GLOW, (0, 1.3, -9.5), (2.6, 0.05, 0.3)),
    ]
    for k, z in enumerate((6, 2, -2, -6)):
        cabin.append(part("Lamp %d" % k, "Sphere", LAMP, (0, 1.32, z), (0.5, 0.12, 0.5), shadows=False))
    kids.append(node("Cabin", (0, 0, 0), cabin))
    # The lowered rear ramp, its lit top face seen from behind.
    kids += [
        part("Ramp", "Cube", FLOOR, (0, -2.05, -11.1), (2.9, 0.14, 3.9), rotation=(-22, 0, 0)),
        part("Ramp Lip", "Cube", DARK, (0, -2.8, -12.9), (2.9, 0.16, 0.3), rotation=(-22, 0, 0)),
        part("Door Lamp", "Sphere", LAMP, (0, 1.3, -8.6), (0.6, 0.15, 0.3), shadows=False),
    ]
    spin = {"type": "Animation", "clips": ["PropellerSpin"], "clip": "PropellerSpin", "playAutomatically": True}
    return {"root": {"name": "Transport Aeroplane", "components": [spin], "children": kids}}


def propeller_spin():
    curves = []
    for x in (-9.6, -5.0, 5.0, 9.6):
        curves.append({"path": "Engine %+d/Prop" % x, "rotation": [
            {"time": 0.0, "value": [0, 0, 0]}, {"time": 0.4, "value": [0, 0, -360]}]})
    return {"name": "PropellerSpin", "length": 0.4, "wrap": "loop", "curves": curves}
