# The skinned soldiers: the enemy soldier and the four commandos. One skeleton, the game's 17 bones at the
# rest positions of the primitive avatars in assets/prefabs/EnemySoldier.json and Commando*.json (all
# unrotated), and one skinned mesh "Body" whose limbs blend between the two bones at each joint. Headgear
# and goggles are rigid meshes on the Head bone ("Headgear", "Goggles") so the game may hide or swap them;
# "LeftGrip" and "RightGrip" are empties in the hands where a held weapon's hand grips go.
import math

from geom import capsule, ellipsoid, loft, rbox, rod, smoothstep, sweep, lathe, cylinder
from glb import Material, Node
from textures import texture

# (name, parent, local position in the game's frame), parents before children: the avatar's enum order.
BONES = [
    ("Hips", None, (0.0, 0.95, 0.0)),
    ("Spine", "Hips", (0.0, 0.1, 0.0)),
    ("Chest", "Spine", (0.0, 0.2, 0.0)),
    ("Neck", "Chest", (0.0, 0.3, 0.0)),
    ("Head", "Neck", (0.0, 0.07, 0.0)),
    ("LeftUpperArm", "Chest", (-0.24, 0.22, 0.0)),
    ("LeftLowerArm", "LeftUpperArm", (0.0, -0.28, 0.0)),
    ("LeftHand", "LeftLowerArm", (0.0, -0.27, 0.0)),
    ("RightUpperArm", "Chest", (0.24, 0.22, 0.0)),
    ("RightLowerArm", "RightUpperArm", (0.0, -0.28, 0.0)),
    ("RightHand", "RightLowerArm", (0.0, -0.27, 0.0)),
    ("LeftUpperLeg", "Hips", (-0.1, -0.05, 0.0)),
    ("LeftLowerLeg", "LeftUpperLeg", (0.0, -0.45, 0.0)),
    ("LeftFoot", "LeftLowerLeg", (0.0, -0.42, 0.0)),
    ("RightUpperLeg", "Hips", (0.1, -0.05, 0.0)),
    ("RightLowerLeg", "RightUpperLeg", (0.0, -0.45, 0.0)),
    ("RightFoot", "RightLowerLeg", (0.0, -0.42, 0.0)),
]
BONE_NAMES = [b[0] for b in BONES]


def bone_world():
    out = {}
    for name, parent, t in BONES:
        base = out[parent] if parent else (0.0, 0.0, 0.0)
        out[name] = (base[0] + t[0], base[1] + t[1], base[2] + t[2])
    return out


W = bone_world()


def blend(*pairs):
    return [(b, w) for b, w in pairs if w > 1e-4]


def torso_weights(y):
    a = smoothstep(0.96, 1.1, y)
    b = smoothstep(1.16, 1.32, y)
    return blend(("Hips", 1 - a), ("Spine", a * (1 - b)), ("Chest", b))


def arm_weights(side):
    up, low, hand = side + "UpperArm", side + "LowerArm", side + "Hand"
    elbow, wrist = W[low][1], W[hand][1]

    def f(y):
        s = smoothstep(elbow + 0.05, elbow - 0.05, y)
        h = smoothstep(wrist + 0.03, wrist - 0.02, y)
        c = 0.45 * smoothstep(1.44, 1.53, y)  # the shoulder's top stays partly with the chest
        return blend(("Chest", c), (up, (1 - s) * (1 - c)), (low, s * (1 - h)), (hand, h))
    return f


def leg_weights(side):
    up, low, foot = side + "UpperLeg", side + "LowerLeg", side + "Foot"
    knee, ankle = W[low][1], W[foot][1]

    def f(y):
        s = smoothstep(knee + 0.05, knee - 0.05, y)
        a = smoothstep(ankle + 0.12, ankle + 0.04, y)
        h = 0.5 * smoothstep(0.84, 0.98, y)  # the top of the thigh stays partly with the hips
        return blend(("Hips", h), (up, (1 - s) * (1 - h)), (low, s * (1 - a)), (foot, a))
    return f


def torso_sections(grow=0.0, top=1.57, bottom=0.78):
    # (y, x, z, half width, half depth, squareness): pelvis, waist, chest, shoulders, the base of the neck.
    rows = [(0.8, 0, 0.0, 0.15, 0.11), (0.87, 0, 0.0, 0.17, 0.12), (0.97, 0, 0.0, 0.165, 0.115),
            (1.08, 0, 0.005, 0.15, 0.108), (1.22, 0, 0.01, 0.172, 0.122), (1.35, 0, 0.01, 0.19, 0.13),
            (1.43, 0, 0.0, 0.2, 0.12), (1.49, 0, 0.0, 0.19, 0.105), (1.535, 0, 0.0, 0.12, 0.08)]
    out = [(y, x, z, rx + grow, rz + grow, 2.4) for y, x, z, rx, rz in rows]
    return out


def torso_at(y):
    rows = torso_sections()
    for a, b in zip(rows, rows[1:]):
        if a[0] <= y <= b[0]:
            t = (y - a[0]) / (b[0] - a[0])
            return tuple(p + (q - p) * t for p, q in zip(a, b))
    return rows[0] if y < rows[0][0] else rows[-1]


def ring_band(y0, y1, grow, weights, segs=16):
    # A band hugging the torso between two heights, standing `grow` proud of it, closing back onto the body
    # at both edges so it needs no caps.
    rows = []
    for y, g in ((y0 - 0.004, 0.0), (y0, grow), (y1, grow), (y1 + 0.004, 0.0)):
        t = torso_at(y)
        rows.append((y, t[1], t[2], t[3] + g, t[4] + g, 2.4))
    return loft(rows, segs, weights, uv_scale=2.0)


def glove(side, mat_glove):
    # Palm and fingers as one mitten, the thumb forward of it; the hand hangs with its palm to the thigh.
    x, y, _ = W[side + "Hand"]
    s = -1.0 if side == "Left" else 1.0
    m = rbox((0.042, 0.085, 0.082), 0.018, (x + s * 0.004, y - 0.045, 0.005))
    m.extend(rbox((0.036, 0.06, 0.074), 0.016, (x + s * 0.0, y - 0.105, 0.008)).turn(z=-s * 8, about=(x, y - 0.08, 0)))
    m.extend(capsule(0.014, 0.06, 8, 2, "y", (x - s * 0.012, y - 0.06, 0.045)).turn(x=20, about=(x, y - 0.04, 0.04)))
    cuff = loft([(y - 0.024, x, 0.0, 0.0, 0.0), (y - 0.02, x, 0.0, 0.038, 0.044), (y + 0.045, x, 0.0, 0.04, 0.043),
                 (y + 0.05, x, 0, 0.0, 0.0)], 10)
    m.extend(cuff)
    return m.bind([(side + "Hand", 1.0)]), mat_glove


def boot(side):
    x, y, _ = W[side + "Foot"]
    upper = rbox((0.11, 0.085, 0.25), 0.035, (x, 0.05, 0.05))
    upper.bind([(side + "Foot", 1.0)])
    shaft = loft([(0.06, x, -0.005, 0.058, 0.068), (0.16, x, -0.005, 0.06, 0.064), (0.24, x, -0.005, 0.062, 0.066),
                  (0.245, x, -0.005, 0.0, 0.0)], 12, leg_weights(side), uv_scale=2.0)
    sole = rbox((0.118, 0.026, 0.262), 0.01, (x, 0.013, 0.05))
    sole.bind([(side + "Foot", 1.0)])
    return upper.extend(shaft), sole


class Kit:
    def __init__(self, name, uniform, camo, camo_scale, skin, gloves, boots, vest, strap, headgear, head_tex=None,
                 beret=False, badge=None, goggles=None, container=None, chute=None):
        self.__dict__.update(locals())
        del self.__dict__["self"]


KITS = [
    Kit("EnemySoldier", (0.8, 0.74, 0.6), "camo_desert", 3.0, (0.82, 0.64, 0.5), None, (0.18, 0.15, 0.11),
        (0.5, 0.49, 0.36), (0.3, 0.26, 0.18), (0.38, 0.36, 0.26), "camo_desert"),
    Kit("CommandoRanger", (0.86, 0.92, 0.8), "camo_woodland", 3.0, (0.82, 0.64, 0.5), (0.16, 0.15, 0.12),
        (0.2, 0.15, 0.1), (0.28, 0.33, 0.22), (0.15, 0.15, 0.13), (0.55, 0.62, 0.45), "camo_woodland",
        goggles=((0.12, 0.12, 0.1), (0.95, 0.55, 0.15)), container=(0.3, 0.36, 0.24), chute=(0.2, 0.5, 0.9)),
    Kit("CommandoScout", (0.95, 0.86, 0.66), "camo_woodland", 3.0, (0.6, 0.42, 0.3), (0.4, 0.3, 0.2),
        (0.42, 0.3, 0.18), (0.52, 0.44, 0.3), (0.3, 0.22, 0.12), (0.5, 0.08, 0.12), beret=True,
        badge=(0.95, 0.75, 0.2), goggles=((0.08, 0.08, 0.08), (0.1, 0.1, 0.12)), container=(0.55, 0.47, 0.32),
        chute=(0.95, 0.75, 0.2)),
    Kit("CommandoElite", (0.55, 0.55, 0.6), "carbon", 2.5, (0.46, 0.31, 0.22), (0.05, 0.05, 0.05),
        (0.05, 0.05, 0.05), (0.2, 0.2, 0.22), (0.6, 0.48, 0.15), (0.75, 0.1, 0.08), beret=True,
        badge=(0.95, 0.8, 0.3), goggles=((0.75, 0.6, 0.2), (0.95, 0.78, 0.25)), container=(0.12, 0.12, 0.14),
        chute=(0.95, 0.8, 0.3)),
    Kit("CommandoUrban", (0.92, 0.93, 0.98), "camo_urban", 3.0, (0.9, 0.74, 0.6), (0.08, 0.08, 0.09),
        (0.06, 0.06, 0.07), (0.12, 0.13, 0.15), (0.05, 0.05, 0.06), (0.14, 0.14, 0.16), "carbon",
        goggles=((0.1, 0.1, 0.12), (0.35, 0.75, 0.95)), container=(0.2, 0.22, 0.28), chute=(0.9, 0.2, 0.2)),
]


def skeleton():
    nodes = {}
    for name, parent, t in BONES:
        nodes[name] = Node(name, t)
        if parent:
            nodes[parent].add(nodes[name])
    return nodes


def headgear(k):
    # In the Head bone's frame (its origin 1.62 m up, between the ears).
    hat = Material(k.name + " Headgear", k.headgear, 0.0, 0.7, texture=texture(k.head_tex) if k.head_tex else None)
    parts = []
    if k.beret:
        crown = ellipsoid((0.128, 0.045, 0.13), 14, 6, (0.0, 0.0, 0.0)).turn(z=-12).move((0.022, 0.195, -0.005))
        band = lathe([(0.11, 0.15), (0.118, 0.15), (0.121, 0.16), (0.121, 0.185), (0.112, 0.195), (0.104, 0.19),
                      (0.11, 0.15)], 16)
        parts += [(crown, hat), (band, hat)]
        badge = Material(k.name + " Badge", k.badge, 0.6, 0.4)
        parts.append((ellipsoid((0.018, 0.02, 0.008), 8, 4, (-0.05, 0.19, 0.118)), badge))
    else:
        # A steel helmet: the dome, a flared rim and its chin strap.
        # The profile runs from the rim's inside edge out under the lip and up over the dome to its crown.
        prof = [(0.128, 0.09), (0.152, 0.075), (0.155, 0.085)]
        for i in range(6, -1, -1):
            a = math.pi * 0.5 * i / 6
            prof.append((0.14 * math.sin(a), 0.1 + 0.165 * math.cos(a)))
        dome = lathe(prof, 16, crease=50).scale((1.0, 1.0, 1.06)).move((0.0, 0.0, -0.01))
        parts.append((dome, hat))
        strap = Material(k.name + " Strap", k.strap, 0.0, 0.9)
        chin = sweep([(-0.118, 0.09, 0.0), (-0.1, 0.0, 0.03), (-0.05, -0.05, 0.07), (0.0, -0.06, 0.08),
                      (0.05, -0.05, 0.07), (0.1, 0.0, 0.03), (0.118, 0.09, 0.0)], 0.006, 5)
        parts.append((chin, strap))
    node = Node("Headgear", (0, 0, 0), parts)
    out = [node]
    if k.goggles:
        strap_c, lens_c = k.goggles
        y = 0.175 if not k.beret else 0.13
        z = 0.128 if not k.beret else 0.112
        strap = Material(k.name + " Goggle Strap", strap_c, 0.0, 0.9)
        lens = Material(k.name + " Goggle Lens", lens_c, 0.3, 0.2)
        r = 0.142 if not k.beret else 0.121
        band = lathe([(r - 0.005, y - 0.012), (r, y - 0.012), (r + 0.003, y), (r, y + 0.012), (r - 0.005, y + 0.012),
                      (r - 0.005, y - 0.012)], 16)
        gparts = [(band, strap)]
        for s in (-1, 1):
            frame = rbox((0.075, 0.05, 0.03), 0.014, (0.048 * s, y, z - 0.004))
            gparts.append((frame, strap))
            gparts.append((ellipsoid((0.03, 0.02, 0.012), 10, 4, (0.048 * s, y, z + 0.012)), lens))
        out.append(Node("Goggles", (0, 0, 0), gparts))
    return out


def humanoid(k):
    uniform = Material(k.name + " Uniform", k.uniform, 0.0, 0.85, texture=texture(k.camo))
    skin = Material(k.name + " Skin", k.skin, 0.0, 0.6)
    glove_m = Material(k.name + " Gloves", k.gloves, 0.0, 0.8) if k.gloves else skin
    boot_m = Material(k.name + " Boots", k.boots, 0.1, 0.6)
    sole_m = Material(k.name + " Soles", tuple(c * 0.5 for c in k.boots), 0.0, 0.9)
    vest_m = Material(k.name + " Vest", k.vest, 0.0, 0.85, texture=texture("canvas"))
    strap_m = Material(k.name + " Straps", k.strap, 0.0, 0.9)
    metal_m = Material(k.name + " Buckles", (0.42, 0.42, 0.4), 0.8, 0.4)
    parts = []
    # The body: torso, neck, head, arms and legs.
    parts.append((loft([(0.775, 0, 0, 0, 0)] + torso_sections() + [(1.575, 0, 0, 0.0, 0.0)], 16, torso_weights,
                       uv_scale=k.camo_scale), uniform))

    def neck_w(y):
        a = smoothstep(1.52, 1.58, y)
        b = smoothstep(1.6, 1.66, y)
        return blend(("Chest", 1 - a), ("Neck", a * (1 - b)), ("Head", b))
    parts.append((loft([(1.5, 0, 0.0, 0.055, 0.055), (1.6, 0, 0.005, 0.052, 0.055), (1.68, 0, 0.01, 0.05, 0.05),
                        (1.685, 0, 0.01, 0, 0)], 10, neck_w), skin))
    head = ellipsoid((0.108, 0.122, 0.115), 14, 10, (0.0, 1.725, 0.006))
    head.extend(ellipsoid((0.016, 0.028, 0.02), 6, 4, (0.0, 1.708, 0.118)))  # nose
    for s in (-1, 1):
        head.extend(ellipsoid((0.012, 0.03, 0.02), 6, 4, (0.106 * s, 1.715, -0.005)))  # ears
    parts.append((head.bind([("Head", 1.0)]), skin))
    eyes = Material(k.name + " Eyes", (0.08, 0.07, 0.06), 0.0, 0.3)
    for s in (-1, 1):
        parts.append((ellipsoid((0.014, 0.009, 0.006), 6, 4, (0.038 * s, 1.738, 0.107)).bind([("Head", 1.0)]), eyes))
    for side, s in (("Left", -1), ("Right", 1)):
        x = W[side + "UpperArm"][0]
        arm = [(1.528, x, 0, 0, 0), (1.522, x, 0, 0.03, 0.032), (1.505, x, 0, 0.052, 0.054),
               (1.48, x, 0, 0.062, 0.064), (1.42, x, 0, 0.06, 0.058),
               (1.3, x, 0, 0.053, 0.053), (1.21, x, 0.004, 0.046, 0.048), (1.15, x, 0.006, 0.05, 0.05),
               (1.04, x, 0.004, 0.044, 0.046), (0.965, x, 0.0, 0.038, 0.04), (0.955, x, 0, 0, 0)]
        parts.append((loft(arm, 12, arm_weights(side), uv_scale=k.camo_scale), uniform))
        parts.append(glove(side, glove_m))
        x = W[side + "UpperLeg"][0]
        leg = [(0.975, x, 0, 0, 0), (0.96, x, 0, 0.07, 0.07), (0.92, x, 0.0, 0.09, 0.095),
               (0.8, x, 0.0, 0.087, 0.09), (0.65, x, 0.005, 0.075, 0.078), (0.5, x, 0.012, 0.062, 0.066),
               (0.44, x, 0.014, 0.06, 0.064), (0.34, x, -0.004, 0.062, 0.068), (0.22, x, -0.005, 0.05, 0.055),
               (0.12, x, -0.005, 0.045, 0.05), (0.11, x, -0.005, 0, 0)]
        parts.append((loft(leg, 12, leg_weights(side), uv_scale=k.camo_scale), uniform))
        up, sole = boot(side)
        parts += [(up, boot_m), (sole, sole_m)]
    # The belt, its buckle and the pouches on it.
    parts.append((ring_band(0.955, 0.99, 0.014, torso_weights), strap_m))
    parts.append((rbox((0.05, 0.035, 0.012), 0.004, (0.0, 0.972, torso_at(0.972)[4] + 0.014)).bind([("Hips", 1.0)]),
                  metal_m))
    for s in (-1, 1):
        parts.append((rbox((0.06, 0.08, 0.05), 0.012, (0.14 * s, 0.93, 0.06)).bind([("Hips", 1.0)]), vest_m))
    parts.append((rbox((0.09, 0.09, 0.055), 0.015, (0.0, 0.93, -0.13)).bind([("Hips", 1.0)]), vest_m))
    # The vest and its magazine pouches.
    parts.append((ring_band(1.1, 1.44, 0.026, torso_weights), vest_m))
    front = torso_at(1.2)[2] + torso_at(1.2)[4] + 0.026
    for i, x in enumerate((-0.09, -0.03, 0.03, 0.09)):
        parts.append((rbox((0.052, 0.085, 0.035), 0.01, (x, 1.19, front + 0.012)).bind([("Chest", 1.0)]), vest_m))
        parts.append((rbox((0.054, 0.02, 0.04), 0.006, (x, 1.235, front + 0.014)).bind([("Chest", 1.0)]), strap_m))
    if k.container:
        # Jump gear: harness straps over the shoulders, the parachute container and its pilot chute.
        cont = Material(k.name + " Container", k.container, 0.0, 0.85, texture=texture("canvas"))
        back = torso_at(1.29)[2] - torso_at(1.29)[4] - 0.02
        parts.append((rbox((0.34, 0.36, 0.13), 0.05, (0.0, 1.27, back - 0.04), steps=2).bind([("Chest", 1.0)]), cont))
        chute = Material(k.name + " Pilot Chute", k.chute, 0.0, 0.7)
        parts.append((cylinder(0.045, 0.012, 12, "z", (0.0, 1.2, back - 0.112)).bind([("Chest", 1.0)]), chute))
        for s in (-1, 1):
            path = [(0.1 * s, 1.5, -0.02), (0.11 * s, 1.47, 0.1), (0.1 * s, 1.35, 0.155), (0.085 * s, 1.15, 0.16),
                    (0.08 * s, 1.0, 0.135), (0.09 * s, 0.9, 0.1)]
            parts.append((sweep(path, 0.016, 6, flat=0.35).bind([("Chest", 1.0)]), strap_m))
            lx = W[("Left" if s < 0 else "Right") + "UpperLeg"][0]
            parts.append((ring_leg(lx, 0.82, 0.094, leg_weights("Left" if s < 0 else "Right")), strap_m))
        # A pistol holster strapped to the right thigh.
        hx = W["RightUpperLeg"][0] + 0.085
        holster = rbox((0.03, 0.16, 0.08), 0.012, (hx, 0.76, 0.01))
        parts.append((holster.bind([("RightUpperLeg", 1.0)]), vest_m))
    else:
        # The soldier's canteen on the left hip behind, and a radio pouch on the back of the vest.
        canteen = lathe([(0.0, 0.0), (0.045, 0.0), (0.05, 0.02), (0.05, 0.11), (0.03, 0.14), (0.012, 0.15),
                         (0.0, 0.15)], 10).scale((1.0, 1.0, 0.6)).move((-0.17, 0.86, -0.06))
        parts.append((canteen.bind([("Hips", 1.0)]), strap_m))
        back = torso_at(1.26)[2] - torso_at(1.26)[4] - 0.026
        parts.append((rbox((0.16, 0.2, 0.07), 0.02, (0.0, 1.25, back - 0.03)).bind([("Chest", 1.0)]), vest_m))
        parts.append((rod((0.06, 1.33, back - 0.04), (0.07, 1.58, back - 0.05), 0.005, 5).bind([("Chest", 1.0)]),
                      metal_m))  # its aerial
    bones = skeleton()
    for n in headgear(k):
        bones["Head"].add(n)
    # Where a held thing sits in each hand (the template's grenade in the right): a weapon's SHandGrip goes here.
    for side in ("Left", "Right"):
        bones[side + "Hand"].add(Node(side + "Grip", (0.0, -0.08, 0.02)))
    body = Node("Body", (0, 0, 0), parts, skin=[bones[b] for b in BONE_NAMES])
    return [body, bones["Hips"]]


def ring_leg(x, y, r, weights):
    return loft([(y - 0.02, x, 0, r - 0.01, r - 0.008), (y - 0.015, x, 0, r, r + 0.002),
                 (y + 0.015, x, 0, r, r + 0.002),
                 (y + 0.02, x, 0, r - 0.01, r - 0.008)], 12, weights)


def models():
    return {k.name: humanoid(k) for k in KITS}
