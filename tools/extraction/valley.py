# The river valley of the helicopter mission: the base at its foot, steep rocky walls (real colliders) along
# the route, the river on the floor, pines on the slopes, broken bridges, and the clearing of the landing
# zone at its head with a flare's smoke and a tall smoke column that shows the way from far down the valley.
from fmt import *
import math, random

rng = random.Random(7)

# The valley's centre line (x, z), through the route marks; and the floor's half width at each point.
CENTRE = [(0, -190), (0, 0), (0, 120), (70, 300), (30, 500), (-60, 680), (-20, 860), (0, 1000), (0, 1120)]
# (z, half width of the floor): the wide basin of the base, the gorge, the clearing at the head.
WIDTH = [(-190, 120), (40, 110), (150, 56), (400, 54), (600, 58), (800, 54), (920, 62), (1000, 82), (1120, 82)]
ROUTE = [(0, 25, 120), (70, 25, 300), (30, 25, 500), (-60, 25, 680), (-20, 25, 860)]
LZ = (0, 0, 1000)
CORRIDOR = 30.0   # clear of anything solid this far either side of each leg of the route ...
CLEAR_TOP = 50.0  # ... from the floor up to this height
WALL_TOP = 120.0  # the walls rise at least this high
GROUND_LAYER = 11  # the floor and the pads: below the follow camera's wall rays

ROCK = [0.5, 0.45, 0.4]
ROCK_DARK = [0.38, 0.35, 0.32]
FOREST = [0.2, 0.3, 0.17]
PINE = [[0.14, 0.24, 0.13], [0.17, 0.28, 0.14], [0.12, 0.21, 0.12]]


def half_width(z):
    for (z0, w0), (z1, w1) in zip(WIDTH, WIDTH[1:]):
        if z0 <= z <= z1:
            u = (z - z0) / (z1 - z0)
            u = u * u * (3 - 2 * u)
            return w0 + (w1 - w0) * u
    return WIDTH[-1][1] if z > WIDTH[-1][0] else WIDTH[0][1]


def polyline_samples(points, step):
    """(x, z, tx, tz) every `step` metres along the line, tangents smoothed across the bends."""
    out = []
    segs = []
    for (x0, z0), (x1, z1) in zip(points, points[1:]):
        L = math.hypot(x1 - x0, z1 - z0)
        segs.append((x0, z0, (x1 - x0) / L, (z1 - z0) / L, L))
    total = sum(s[4] for s in segs)
    d = 0.0
    while d <= total + 1e-6:
        acc = 0.0
        for i, (x0, z0, tx, tz, L) in enumerate(segs):
            if d <= acc + L or i == len(segs) - 1:
                u = d - acc
                x, z = x0 + tx * u, z0 + tz * u
                # blend the tangent with the neighbour's near the segment ends
                btx, btz = tx, tz
                if u < 25 and i > 0:
                    w = 0.5 * (1 - u / 25)
                    btx, btz = tx * (1 - w) + segs[i - 1][2] * w, tz * (1 - w) + segs[i - 1][3] * w
                elif L - u < 25 and i + 1 < len(segs):
                    w = 0.5 * (1 - (L - u) / 25)
                    btx, btz = tx * (1 - w) + segs[i + 1][2] * w, tz * (1 - w) + segs[i + 1][3] * w
                n = math.hypot(btx, btz)
                out.append((x, z, btx / n, btz / n))
                break
            acc += L
        d += step
    return out


def solid(name, kind, m, position, scale, rotation=None, layer=None, shadows=True, collider=True):
    o = part(name, kind, m, position, scale, rotation, shadows=shadows)
    if layer is not None:
        o = dict(o)
        o = {"name": o["name"], "layer": layer, **{k: v for k, v in o.items() if k != "name"}}
    if collider:
        box = {"type": "BoxCollider"}
        if kind in ("Cylinder", "Capsule"):
            box["size"] = [1, 2, 1]  # those meshes stand two units tall
        o["components"].append(box)
    return o


def slab(side, x, z, tx, tz, hw, thick, height, tilt, yaw_jitter=0.0):
    """A box leaning outwards whose inner face meets the floor hw metres from the centre line (side +1: the
    right of the valley looking up it). Returns the position, rotation and scale."""
    a = math.radians(tilt)
    cv = -10 - (thick / 2) * math.sin(a) + (height / 2) * math.cos(a)
    y0 = 10 / math.cos(a) - height / 2
    cu = hw + (thick / 2) * math.cos(a) - y0 * math.sin(a)
    nx, nz = tz * side, -tx * side  # outwards
    yaw = math.degrees(math.atan2(tx, tz)) + yaw_jitter
    return (x + nx * cu, cv, z + nz * cu), (0, yaw, -side * tilt)


def walls():
    cliffs, slopes, pines, rocks = [], [], [], []
    k = 0
    for (x, z, tx, tz) in polyline_samples(CENTRE, 45):
        hw = half_width(z)
        for side in (-1, 1):
            # The rock face: tall, steep, a little irregular.
            height = rng.uniform(190, 240)
            tilt = rng.uniform(14, 24)
            thick = rng.uniform(34, 46)
            jitter = rng.uniform(-5, 5)
            pos, rot = slab(side, x, z, tx, tz, hw + rng.uniform(6, 14), thick, height, tilt, jitter)
            shade = rng.uniform(0.85, 1.12)
            col = [c * shade for c in (ROCK if (k + side) % 3 else ROCK_DARK)]
            cliffs.append(solid("Cliff %d%s" % (k, "LR"[side > 0]), "Cube", mat(col, "concrete", 0.06), pos,
                                (thick, height, rng.uniform(58, 68)), rot))
            # A crag standing out of the face.
            if rng.random() < 0.5:
                cy = rng.uniform(45, 110)
                face = hw + rng.uniform(6, 14) + cy * math.tan(math.radians(tilt))
                nx, nz = tz * side, -tx * side
                size = (rng.uniform(14, 24), rng.uniform(20, 40), rng.uniform(18, 30))
                u = face + size[0] * 0.25
                along = rng.uniform(-12, 12)
                cliffs.append(solid("Crag %d%s" % (k, "LR"[side > 0]), "Cube",
                                    mat([c * rng.uniform(0.75, 0.95) for c in ROCK], "concrete", 0.1),
                                    (x + nx * u + tx * along, cy, z + nz * u + tz * along), size,
                                    (rng.uniform(-15, 15), math.degrees(math.atan2(tx, tz)) + rng.uniform(-30, 30),
                                     rng.uniform(-20, 20))))
            # The forested slope at its foot.
            sh = rng.uniform(70, 95)
            st = rng.uniform(48, 58)
            pos, rot = slab(side, x, z, tx, tz, hw, 24, sh, st, rng.uniform(-4, 4))
            fshade = rng.uniform(0.85, 1.15)
            slopes.append(solid("Slope %d%s" % (k, "LR"[side > 0]), "Cube",
                                mat([c * fshade for c in FOREST], "grass", 0.08), pos, (24, sh, rng.uniform(52, 60)),
                                rot, shadows=False))
            # Pines on the slope's face.
            nx, nz = tz * side, -tx * side
            for j in range(int(rng.random() < 0.85)):
                v = rng.uniform(2, 26)
                u = hw + v * math.tan(math.radians(st)) * 0.35 + rng.uniform(1, 5)
                along = rng.uniform(-15, 15)
                px, pz = x + nx * u + tx * along, z + nz * u + tz * along
                h = rng.uniform(12, 18)
                m = mat(rng.choice(PINE), "grass", 0.3)
                py = v * 0.35
                pines.append(node("Pine %d%s%d" % (k, "LR"[side > 0], j), (px, py, pz), [
                    part("Skirt", "Sphere", m, (0, h * 0.26, 0), (h * 0.5, h * 0.42, h * 0.5), shadows=False),
                    part("Middle", "Sphere", m, (0, h * 0.52, 0), (h * 0.34, h * 0.34, h * 0.34), shadows=False),
                    part("Top", "Capsule", m, (0, h * 0.76, 0), (h * 0.14, h * 0.22, h * 0.14), shadows=False)]))
            # Boulders on the floor by the wall.
            if rng.random() < 0.35:
                u = hw - rng.uniform(2, 8)
                if u - 4 > CORRIDOR + 3:
                    s = rng.uniform(3, 7)
                    rocks.append(solid("Boulder %d%s" % (k, "LR"[side > 0]), "Sphere",
                                       mat([c * rng.uniform(0.8, 1.05) for c in ROCK], "concrete", 0.2),
                                       (x + nx * u, s * 0.3, z + nz * u), (s * 1.3, s, s * 1.1),
                                       (0, rng.uniform(0, 90), 0)))
        k += 1
    # The head of the valley: a wall across it behind the clearing, and one behind the base.
    for name, z, d in (("Head Wall", 1165, 1), ("Foot Wall", -235, -1)):
        for j in range(6):
            x = -150 + 60 * j + rng.uniform(-10, 10)
            cliffs.append(solid("%s %d" % (name, j), "Cube", mat([c * rng.uniform(0.8, 1.1) for c in ROCK], "concrete", 0.06),
                                (x, 90, z + d * rng.uniform(-10, 15)), (rng.uniform(70, 90), rng.uniform(190, 250), 60),
                                (d * rng.uniform(8, 18), rng.uniform(-12, 12), rng.uniform(-6, 6))))
    return cliffs, slopes, pines, rocks


def floor():
    out = [{"name": "Valley Floor", "layer": GROUND_LAYER, "position": [0, -1, 470],
            "components": [{"type": "BoxCollider", "size": [700, 2, 1500]}]}]
    grass = mat([0.5, 0.58, 0.32], "grass", 0.05)
    meadow = mat([0.6, 0.64, 0.36], "grass", 0.06)
    for k, (z0, z1) in enumerate(((-240, 100), (100, 400), (400, 700), (700, 1000), (1000, 1220))):
        out.append(part("Floor %d" % k, "Plane", grass if k % 2 else meadow, (0, 0, (z0 + z1) / 2), (520, 1, z1 - z0),
                        shadows=False))
    return out


def river():
    water = mat([0.2, 0.34, 0.4], "metal", 0.03)
    bank = mat([0.55, 0.5, 0.4], "dirt", 0.08)
    pts = []
    for (x, z, tx, tz) in polyline_samples(CENTRE, 70):
        off = 14 * math.sin(z / 70.0)
        # round the base's apron and the clearing, on their right
        for (z0, z1, side_off) in ((60, 160, 42), (930, 850, 52)):
            u = max(0.0, min(1.0, (z1 - z) / (z1 - z0)))
            u = u * u * (3 - 2 * u)
            off = off * (1 - u) + side_off * u
        pts.append((x + tz * off, z - tx * off))
    out = []
    for k, ((x0, z0), (x1, z1)) in enumerate(zip(pts, pts[1:])):
        L = math.hypot(x1 - x0, z1 - z0) + 6
        yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
        c = ((x0 + x1) / 2, (z0 + z1) / 2)
        out.append(part("Gravel %d" % k, "Plane", bank, (c[0], 0.03, c[1]), (22, 1, L), rotation=(0, yaw, 0), shadows=False))
        out.append(part("River %d" % k, "Plane", water, (c[0], 0.06, c[1]), (12, 1, L), rotation=(0, yaw, 0), shadows=False))
    return out, pts


def broken_bridge(name, z, x_centre, yaw):
    # A stone bridge whose middle span has fallen into the river: the stubs stand at the sides, the span
    # lies in the water (no collider in the flight path).
    stone = mat([0.62, 0.6, 0.56], "concrete", 0.25)
    deck = mat([0.45, 0.42, 0.38], "concrete", 0.2)
    kids = []
    for s in (-1, 1):
        kids += [
            solid("Pier %+d" % s, "Cube", stone, (s * 42, 6, 0), (5, 12, 7)),
            solid("Far Pier %+d" % s, "Cube", stone, (s * 62, 6, 0), (5, 12, 7)),
            solid("Stub %+d" % s, "Cube", deck, (s * 62, 12.6, 0), (52, 1.2, 6)),
            solid("Rail %+d" % s, "Cube", stone, (s * 62, 13.6, 2.7), (52, 0.9, 0.4)),
            part("Broken Edge %+d" % s, "Cube", deck, (s * 36.2, 12.2, 0), (1.2, 1.0, 5.6), rotation=(0, 0, s * 25)),
        ]
    kids += [
        part("Fallen Span", "Cube", deck, (-6, 1.0, 1.5), (30, 1.2, 6), rotation=(4, 8, 6), shadows=False),
        part("Fallen Block", "Cube", stone, (9, 0.8, -3), (4, 2, 3), rotation=(0, 30, 12), shadows=False),
    ]
    return node(name, (x_centre, 0, z), kids, rotation=(0, yaw, 0))


def rocks_in_river(pts):
    out = []
    for k in range(8):
        x, z = pts[rng.randrange(2, len(pts) - 3)]
        s = rng.uniform(1.2, 2.5)
        out.append(part("River Rock %d" % k, "Sphere", mat([0.45, 0.43, 0.4], "concrete", 0.3),
                        (x + rng.uniform(-5, 5), 0.2, z + rng.uniform(-5, 5)), (s * 1.4, s * 0.6, s), shadows=False))
    return out
