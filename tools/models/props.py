# Props: oil barrels, a sandbag wall, wooden and wire fence sections, crates, the jeep and the truck (the
# sizes of tools/extraction/base.py's), a pine, a broad-leaved tree and rocks. Origins on the ground at the
# prop's middle, fronts along +Z; wheels are nodes of their own ("WheelFrontLeft" ...) turning about X.
import math

from geom import (Mesh, cylinder, displace, ellipsoid, faceted, lathe, loft, norm, prism, rbox, rod, rot_x, rot_y,
                  rot_z, sweep)
from glb import Material, Node
from textures import noise, texture


def mat(name, colour, tex=None, metallic=0.0, roughness=0.8, double=False):
    return Material(name, colour, metallic, roughness, texture=texture(tex) if tex else None, double_sided=double)


def oil_barrel(colour, name):
    paint = mat(name + " Paint", colour, "metal", 0.5, 0.5)
    steel = mat("Barrel Steel", (0.35, 0.35, 0.36), "metal", 0.8, 0.4)
    # A 200-litre drum: rolled hoops, the rim lip at each end, the bung on the lid.
    r, h = 0.3, 0.9
    prof = [(0.0, 0.0), (r - 0.01, 0.0), (r, 0.01), (r, 0.28), (r + 0.012, 0.3), (r, 0.32), (r, 0.58),
            (r + 0.012, 0.6), (r, 0.62), (r, h - 0.01), (r + 0.008, h - 0.005), (r, h), (r - 0.02, h),
            (r - 0.02, h - 0.015), (0.0, h - 0.015)]
    body = lathe(prof, 20, crease=50, uv_scale=2.0)
    bung = cylinder(0.03, 0.02, 8, "y", (0.15, h - 0.005, 0.05))
    return [Node(name, (0, 0, 0), [(body, paint), (bung, steel)])]


def sandbag_wall():
    bag = mat("Sandbag", (0.66, 0.6, 0.45), "canvas", 0.0, 0.95)
    m = Mesh()
    # Three courses of bags, the middle course shifted half a bag, each bag a squashed pillow.
    length_ = 3.8
    for row in range(3):
        n = int(length_ / 0.62) - (row % 2)
        for k in range(n):
            x = -length_ / 2 + 0.31 + k * 0.62 + (0.31 if row % 2 else 0)
            pillow = [(-0.3, 0, 0, 0, 0), (-0.29, 0, 0, 0.12, 0.07), (-0.22, 0, 0, 0.19, 0.12),
                      (0.22, 0, 0, 0.19, 0.12), (0.29, 0, 0, 0.12, 0.07), (0.3, 0, 0, 0, 0)]
            p = loft([(y, cx, cz, rz, rx, 3.0) for y, cx, cz, rx, rz in pillow], 10, uv_scale=2.0)
            p.transform(rot_z(-90))  # the bag's length along X, its flat sides up and down
            p.transform(rot_y(((k * 7 + row * 3) % 5 - 2) * 2.0))
            m.extend(p.move((x, 0.12 + row * 0.23, 0.0)))
    return [Node("SandbagWall", (0, 0, 0), [(m, bag)])]


def fence_wood():
    wood = mat("Fence Wood", (0.62, 0.46, 0.3), "planks", 0.0, 0.9)
    m = Mesh()
    # A 3 m section: two posts, three rails, the boards nailed across.
    for x in (-1.5, 1.5):
        m.extend(rbox((0.12, 1.3, 0.12), 0.01, (x, 0.65, 0.0)))
        m.extend(prism([(-0.06, 1.3), (0.06, 1.3), (0.0, 1.36)], 0.12, centre_x=x))
    for y in (0.3, 0.75, 1.15):
        m.extend(rbox((3.1, 0.1, 0.04), 0.005, (0.0, y, 0.08)))
    return [Node("FenceWood", (0, 0, 0), [(m, wood)])]


def fence_wire():
    post_m = mat("Fence Post", (0.3, 0.31, 0.3), "metal", 0.7, 0.5)
    wire_m = mat("Wire", (0.5, 0.5, 0.5), None, 0.9, 0.4)
    posts = Mesh()
    for x in (-1.5, 1.5):
        posts.extend(cylinder(0.03, 2.0, 8, "y", (x, 1.0, 0.0)))
        posts.extend(rod((x, 1.95, 0.0), (x, 2.25, 0.22), 0.02, 6))  # the outrigger for the barbed strands
    wire = Mesh()
    for y in (0.3, 0.7, 1.1, 1.5, 1.9):
        pts = [(-1.5 + 3.0 * i / 12, y - 0.03 * math.sin(math.pi * i / 12), 0.035) for i in range(13)]
        wire.extend(sweep(pts, 0.004, 4))
    for k in range(2):
        pts = [(-1.5 + 3.0 * i / 12, 2.08 + k * 0.12 - 0.02 * math.sin(math.pi * i / 12), 0.11 + k * 0.09)
               for i in range(13)]
        wire.extend(sweep(pts, 0.004, 4))
        for i in range(1, 12, 2):
            x, y, z = pts[i]
            wire.extend(rod((x - 0.02, y - 0.02, z), (x + 0.02, y + 0.02, z), 0.003, 3, False))
            wire.extend(rod((x - 0.02, y + 0.02, z), (x + 0.02, y - 0.02, z), 0.003, 3, False))
    return [Node("FenceWire", (0, 0, 0), [(posts, post_m), (wire, wire_m)])]


def crate(name, size, colour):
    board = mat(name + " Boards", colour, "planks", 0.0, 0.85)
    frame = mat(name + " Frame", tuple(c * 0.8 for c in colour), "planks", 0.0, 0.85)
    s = size
    m = rbox((s, s, s), 0.01, (0, s * 0.5, 0))
    f = Mesh()
    t = s * 0.09
    # The frame's battens along every edge, and a cross brace on each side face.
    for a in (-1, 1):
        for b in (-1, 1):
            f.extend(rbox((s + 0.01, t, t), 0.004, (0, s * 0.5 + a * (s - t) * 0.5, b * (s - t) * 0.5 + b * 0.005)))
            f.extend(rbox((t, s + 0.01, t), 0.004,
                          (a * (s - t) * 0.5 + a * 0.005, s * 0.5, b * (s - t) * 0.5 + b * 0.005)))
            f.extend(rbox((t, t, s + 0.01), 0.004, (a * (s - t) * 0.5 + a * 0.005, s * 0.5 + b * (s - t) * 0.5, 0)))
    diag = math.degrees(math.atan2(1, 1))
    for sign in (-1, 1):
        brace = rbox((s * 1.25, t * 0.8, t * 0.4), 0.003, (0, 0, 0)).transform(rot_z(diag))
        f.extend(brace.copy().move((0, s * 0.5, sign * (s * 0.5 + t * 0.2))))
        f.extend(brace.transform(rot_y(90)).move((sign * (s * 0.5 + t * 0.2), s * 0.5, 0)))
    return [Node(name, (0, 0, 0), [(m, board), (f, frame)])]


def wheel(name, at, radius, width, tyre, hub):
    r, w = radius, width * 0.5
    # Closed round the tyre's section: its inner wall faces the axle, under the hub.
    prof = [(r * 0.55, -w), (r * 0.9, -w), (r, -w * 0.7), (r, w * 0.7), (r * 0.9, w), (r * 0.55, w), (r * 0.55, -w)]
    t = lathe(prof, 16, crease=50).transform(rot_z(-90))
    h = lathe([(0.0, -w * 0.8), (r * 0.56, -w * 0.8), (r * 0.56, w * 0.8), (0.0, w * 0.8)], 12).transform(rot_z(-90))
    h.extend(cylinder(r * 0.18, width, 8, "x", (0, 0, 0)))
    return Node(name, at, [(t, tyre), (h, hub)])


def jeep():
    olive = mat("Jeep Olive", (0.36, 0.4, 0.28), "metal", 0.3, 0.7)
    dark = mat("Jeep Seats", (0.16, 0.15, 0.13))
    glass = mat("Jeep Glass", (0.2, 0.3, 0.36), None, 0.5, 0.1)
    tyre = mat("Tyre", (0.08, 0.08, 0.08), None, 0.0, 0.95)
    hub = mat("Hub", (0.3, 0.33, 0.25), "metal", 0.5, 0.6)
    steel = mat("Jeep Steel", (0.3, 0.3, 0.3), "metal", 0.8, 0.4)
    body = []
    # The tub: flat sides with the wheel arches cut as the outline, the bonnet, grille, wings and bumpers.
    side = [(-1.9, 0.6), (-1.55, 0.6), (-1.5, 0.85), (-0.9, 0.85), (-0.85, 0.6), (0.85, 0.6), (0.9, 0.85),
            (1.7, 0.85), (1.75, 0.6), (1.9, 0.6), (1.9, 1.3), (0.6, 1.35), (-1.9, 1.35)]
    body.append((prism(side, 1.75), olive))
    body.append((rbox((1.65, 0.18, 1.3), 0.05, (0, 1.36, 1.25)), olive))  # bonnet
    body.append((rbox((1.2, 0.5, 0.06), 0.02, (0, 1.05, 1.92)), steel))  # grille
    for s in (-1, 1):
        body.append((ellipsoid((0.12, 0.12, 0.05), 10, 4, (0.55 * s, 1.15, 1.95)), glass))
        body.append((rbox((0.3, 0.06, 1.0), 0.02, (0.92 * s, 0.88, 1.3)), olive))  # wings over the front wheels
    body.append((rbox((1.9, 0.12, 0.14), 0.03, (0, 0.6, 2.0)), steel))
    body.append((rbox((1.9, 0.12, 0.14), 0.03, (0, 0.6, -2.0)), steel))
    # The folded-down windscreen frame, the seats, the spare wheel and the aerial.
    screen = rbox((1.6, 0.55, 0.05), 0.02, (0, 0.27, 0)).transform(rot_x(-15)).move((0, 1.38, 0.55))
    body.append((screen, glass))
    frame = sweep([(-0.8, 1.36, 0.55), (-0.8, 1.93, 0.4), (0.8, 1.93, 0.4), (0.8, 1.36, 0.55)], 0.025, 6)
    body.append((frame, steel))
    for x in (-0.4, 0.4):
        body.append((rbox((0.5, 0.12, 0.5), 0.05, (x, 1.42, -0.15)), dark))
        body.append((rbox((0.5, 0.55, 0.12), 0.05, (x, 1.68, -0.45)), dark))
    body.append((rbox((1.5, 0.12, 0.6), 0.05, (0, 1.42, -1.3)), dark))
    body.append((rod((-0.7, 1.35, -1.6), (-0.7, 3.0, -1.6), 0.015, 5), steel))
    root = Node("Jeep", (0, 0, 0), body)
    spare = wheel("SpareWheel", (0, 1.1, -2.07), 0.4, 0.22, tyre, hub)
    spare.parts = [(p.transform(rot_y(90)), q) for p, q in spare.parts]  # on the tailgate, facing back
    root.add(spare)
    for name, x, z in (("WheelFrontLeft", -0.95, 1.3), ("WheelFrontRight", 0.95, 1.3), ("WheelRearLeft", -0.95, -1.2),
                       ("WheelRearRight", 0.95, -1.2)):
        root.add(wheel(name, (x, 0.42, z), 0.42, 0.26, tyre, hub))
    return [root]


def truck():
    olive = mat("Truck Olive", (0.36, 0.4, 0.28), "metal", 0.3, 0.7)
    canvas = mat("Truck Tilt", (0.5, 0.5, 0.38), "canvas", 0.0, 0.95)
    glass = mat("Truck Glass", (0.2, 0.3, 0.36), None, 0.5, 0.1)
    steel = mat("Truck Steel", (0.25, 0.25, 0.25), "metal", 0.8, 0.4)
    tyre = mat("Tyre", (0.08, 0.08, 0.08), None, 0.0, 0.95)
    hub = mat("Hub", (0.3, 0.33, 0.25), "metal", 0.5, 0.6)
    body = []
    # Chassis rails and the bed, the cab with its bonnet and windscreen, the canvas tilt over hoops.
    for s in (-1, 1):
        body.append((rbox((0.2, 0.3, 7.0), 0.02, (0.6 * s, 0.95, 0.0)), steel))
    body.append((rbox((2.5, 0.2, 4.9), 0.03, (0, 1.4, -1.1)), olive))
    for s in (-1, 1):
        body.append((rbox((0.06, 0.5, 4.9), 0.02, (1.22 * s, 1.7, -1.1)), olive))
    body.append((rbox((2.5, 0.5, 0.06), 0.02, (0, 1.7, -3.52)), olive))
    cab = [(2.6 - 0.95, 1.1), (2.6 + 0.95, 1.1), (2.6 + 0.95, 2.3), (2.6 + 0.7, 3.1), (2.6 - 0.95, 3.1)]
    body.append((prism(cab, 2.4), olive))
    body.append((rbox((2.2, 0.7, 1.3), 0.08, (0, 1.65, 4.1)), olive))  # bonnet
    body.append((rbox((1.7, 0.6, 0.05), 0.02, (0, 1.6, 4.76)), steel))  # grille
    ws = rbox((2.1, 0.6, 0.04), 0.02, (0, 0, 0)).transform(rot_x(-17)).move((0, 2.68, 3.43))
    body.append((ws, glass))
    for s in (-1, 1):
        body.append((rbox((0.04, 0.55, 0.9), 0.02, (1.21 * s, 2.6, 2.5)), glass))
        body.append((rbox((0.55, 0.08, 1.3), 0.03, (1.0 * s, 1.2, 4.0)), olive))  # front wings
    body.append((rbox((2.5, 0.18, 0.2), 0.04, (0, 0.85, 4.85)), steel))
    tilt = []
    for i in range(9):
        a = math.pi * i / 8
        tilt.append((1.27 * math.cos(a), 1.9 + 0.55 * math.sin(a)))
    tilt_outline = [(1.27, 1.55)] + tilt + [(-1.27, 1.55)]
    # The tilt: the arch's outline extruded 4.8 m along Z over the bed.
    tilt_mesh = prism(tilt_outline, 4.8)  # the outline as (z, y), its width along X ...
    tilt_mesh.transform(((0, 0, 1), (0, 1, 0), (1, 0, 0))).move((0, 0, -1.12))  # ... swapped onto X and Z
    body.append((tilt_mesh, canvas))
    root = Node("Truck", (0, 0, 0), body)
    for name, x, z in (("WheelFrontLeft", -1.2, 2.5), ("WheelFrontRight", 1.2, 2.5), ("WheelRearLeft", -1.2, -2.4),
                       ("WheelRearRight", 1.2, -2.4)):
        root.add(wheel(name, (x, 0.55, z), 0.55, 0.38, tyre, hub))
    return [root]


def tree_pine():
    bark = mat("Pine Bark", (0.45, 0.36, 0.28), "bark", 0.0, 0.95)
    needles = mat("Pine Needles", (0.22, 0.36, 0.2), "leaves", 0.0, 0.9)
    trunk = lathe([(0.0, 0.0), (0.22, 0.0), (0.16, 0.6), (0.1, 4.5), (0.0, 7.6)], 8, uv_scale=1.0)
    crown = Mesh()
    # Five tiers of drooping boughs, each a cone with a ragged hem, narrowing to the top.
    tiers = [(1.4, 2.2, 2.0), (2.6, 1.85, 1.9), (3.7, 1.5, 1.8), (4.8, 1.1, 1.6), (5.8, 0.7, 1.7)]
    for k, (y, r, h) in enumerate(tiers):
        segs = 9
        ring = []
        cone = Mesh()
        tip = (0.0, y + h, 0.0)
        for i in range(segs):
            a = 2 * math.pi * (i + 0.5 * (k % 2)) / segs
            rr = r * (0.85 + 0.3 * ((i * 5 + k * 3) % 4) / 3)
            ring.append((rr * math.cos(a), y - 0.25 * rr / r, rr * math.sin(a)))
        mid = []
        for i in range(segs):
            a, b = ring[i], ring[(i + 1) % segs]
            c = ((a[0] + b[0]) * 0.4, y + 0.1, (a[2] + b[2]) * 0.4)  # the notch between boughs
            mid.append(c)
        under = (0.0, y + 0.15, 0.0)
        for i in range(segs):
            a, b, c = ring[i], ring[(i + 1) % segs], mid[i]
            for tri, hint in (((a, tip, c), 1), ((c, tip, b), 1), ((a, c, under), -1), ((c, b, under), -1)):
                # The hint says which way is out (up and out over the bough, down beneath it).
                ids = [cone.vertex(p, (p[0] * 0.3, hint, p[2] * 0.3), (p[0] * 0.5, p[2] * 0.5)) for p in tri]
                cone.triangle(*ids)
        crown.extend(faceted(cone))
    return [Node("TreePine", (0, 0, 0), [(trunk, bark), (crown, needles)])]


def tree_broadleaf():
    bark = mat("Oak Bark", (0.42, 0.34, 0.26), "bark", 0.0, 0.95)
    leaves = mat("Oak Leaves", (0.34, 0.48, 0.24), "leaves", 0.0, 0.9)
    wood = sweep([(0.0, 0.0, 0.0), (0.05, 1.2, 0.0), (0.0, 2.4, 0.05), (-0.05, 3.2, 0.0)], [0.32, 0.24, 0.2, 0.15],
                 8)
    limbs = [((-0.05, 2.6, 0.0), (-1.4, 3.9, 0.4), (-2.0, 4.4, 0.6)), ((0.05, 2.2, 0.0), (1.3, 3.5, -0.3),
                                                                        (2.0, 4.0, -0.5)),
             ((0.0, 2.9, 0.0), (0.3, 4.2, 1.3), (0.4, 4.8, 1.8)), ((0.0, 3.0, 0.0), (-0.2, 4.5, -1.2),
                                                                   (-0.3, 5.0, -1.6))]
    for a, b, c in limbs:
        wood.extend(sweep([a, b, c], [0.14, 0.09, 0.05], 6))
    crown = Mesh()
    clumps = [((0.0, 5.2, 0.0), 2.0), ((-1.9, 4.6, 0.6), 1.4), ((1.9, 4.3, -0.5), 1.4), ((0.4, 5.0, 1.8), 1.3),
              ((-0.3, 5.2, -1.6), 1.3), ((0.0, 6.3, 0.0), 1.3)]
    for k, (c, r) in enumerate(clumps):
        e = ellipsoid((r, r * 0.8, r), 8, 5, c)
        seed = 120 + k

        def bump(p, c=c, seed=seed):
            d = norm((p[0] - c[0], p[1] - c[1], p[2] - c[2]))
            k_ = 0.18 * (noise((d[0] + 1) * 0.5, (d[2] + 1) * 0.5 + d[1] * 0.3, 4, 4, seed) - 0.5)
            return (d[0] * k_ * 2, d[1] * k_ * 2, d[2] * k_ * 2)
        crown.extend(faceted(displace(e, bump)))
    return [Node("TreeBroadleaf", (0, 0, 0), [(wood, bark), (crown, leaves)])]


def rock(name, radii, seed):
    stone = mat("Rock", (0.5, 0.48, 0.45), "metal", 0.0, 0.95)
    e = ellipsoid(radii, 10, 7, (0.0, radii[1] * 0.75, 0.0))

    def bump(p):
        d = norm((p[0], p[1] - radii[1] * 0.75, p[2]))
        k = 0.35 * (noise((d[0] + 1) * 0.5, (d[2] + 1) * 0.5 + d[1] * 0.25, 3, 3, seed) - 0.5)
        return (d[0] * k * radii[0], d[1] * k * radii[1], d[2] * k * radii[2])
    m = displace(e, bump)
    m.p = [(x, max(0.0, y), z) for x, y, z in m.p]  # the bottom flattened onto the ground
    return [Node(name, (0, 0, 0), [(faceted(m), stone)])]


def models():
    return {
        "OilBarrel": oil_barrel((0.3, 0.38, 0.24), "OilBarrel"),
        "OilBarrelRed": oil_barrel((0.55, 0.2, 0.15), "OilBarrelRed"),
        "SandbagWall": sandbag_wall(),
        "FenceWood": fence_wood(),
        "FenceWire": fence_wire(),
        "Crate": crate("Crate", 0.8, (0.74, 0.56, 0.36)),
        "CrateLarge": crate("CrateLarge", 1.2, (0.66, 0.52, 0.34)),
        "Jeep": jeep(),
        "Truck": truck(),
        "TreePine": tree_pine(),
        "TreeBroadleaf": tree_broadleaf(),
        "Rock": rock("Rock", (1.0, 0.7, 0.8), 131),
        "RockLarge": rock("RockLarge", (2.2, 1.4, 1.8), 137),
    }
