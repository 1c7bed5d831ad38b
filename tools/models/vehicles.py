# The big things: the utility helicopter (tools/extraction/heli.py's sizes), the transport aeroplane
# (tools/dropzone/plane.py's), the ram-air canopy, and the reward chest with its item. Same frame as the
# templates: +Z forward, +X right, origins where the templates put theirs (the helicopter's at the skids'
# bottoms, the aeroplane's at the fuselage's axis).
import math

from geom import (Mesh, capsule, cylinder, cross, ellipsoid, prism, rbox, rod, rot_x, rot_y, rot_z, sub, sweep,
                  zloft)
from glb import Material, Node
from textures import texture


def mat(name, colour, tex=None, metallic=0.0, roughness=0.8, emissive=None, alpha=None, double=False):
    return Material(name, colour, metallic, roughness, emissive=emissive, texture=texture(tex) if tex else None,
                    alpha=alpha, double_sided=double)


# The helicopter ----------------------------------------------------------------------------------------
HUB = (0.0, 3.75, 0.3)
TAIL_HUB = (-0.32, 3.05, -8.55)
BLADE_LENGTH = 7.0


def helicopter():
    olive = mat("Olive", (0.36, 0.4, 0.28), "metal", 0.3, 0.7)
    dark = mat("Olive Dark", (0.26, 0.29, 0.2), "metal", 0.3, 0.7)
    belly = mat("Belly", (0.3, 0.32, 0.27), "metal", 0.3, 0.7)
    glass = mat("Glass", (0.16, 0.26, 0.32), None, 0.6, 0.1)
    frame = mat("Frame", (0.14, 0.15, 0.13), None, 0.5, 0.6)
    inside = mat("Interior", (0.1, 0.11, 0.1))
    skid = mat("Skid", (0.2, 0.21, 0.2), "metal", 0.7, 0.5)
    blade = mat("Blade", (0.1, 0.1, 0.1))
    tip = mat("Blade Tip", (0.95, 0.8, 0.15))
    white = mat("Marking", (0.92, 0.92, 0.88))
    red = mat("Red", (0.85, 0.12, 0.08))
    red_lamp = mat("Red Lamp", (1.0, 0.15, 0.1), emissive=(1.0, 0.15, 0.1))
    green_lamp = mat("Green Lamp", (0.15, 1.0, 0.3), emissive=(0.15, 1.0, 0.3))
    seat = mat("Seat", (0.22, 0.22, 0.2))
    body = []
    # The cabin: a rounded box from the glazed nose back to the bulge where the boom starts.
    cabin = [(-2.9, 0.0, 2.2, 0.0, 0.0, 2.6), (-2.85, 0.0, 2.2, 0.55, 0.55, 2.6), (-2.4, 0.0, 2.0, 0.95, 0.95, 3.0),
             (-1.6, 0.0, 1.85, 1.16, 1.15, 3.4), (0.5, 0.0, 1.8, 1.18, 1.15, 3.4), (1.6, 0.0, 1.75, 1.15, 1.05, 3.0),
             (1.61, 0.0, 1.75, 0.0, 0.0)]
    body.append((zloft(cabin, 20, uv_scale=0.5), olive))
    nose = [(1.49, 0.0, 1.75, 0.0, 0.0), (1.5, 0.0, 1.75, 1.15, 1.05, 3.0), (2.3, 0.0, 1.72, 1.02, 0.95, 2.6), (2.9, 0.0, 1.7, 0.75, 0.75, 2.3),
            (3.25, 0.0, 1.65, 0.35, 0.4), (3.33, 0.0, 1.62, 0.0, 0.0)]
    body.append((zloft(nose, 20), glass))
    body.append((ellipsoid((1.0, 0.45, 1.6), 16, 6, (0.0, 1.05, 0.4)), belly))
    body.append((rbox((1.9, 0.7, 2.4), 0.3, (0.0, 2.85, -0.1), steps=2), olive))  # roof
    for s in (-1, 1):
        body.append((rbox((0.06, 0.7, 0.9), 0.05, (1.16 * s, 2.15, 1.55)), glass))
    body.append((rbox((0.08, 1.5, 1.9), 0.04, (1.14, 1.65, -0.05)), inside))  # the open doorway
    body.append((rbox((0.5, 0.06, 1.9), 0.02, (1.3, 0.76, -0.05)), seat))  # door sill
    body.append((rbox((0.06, 0.06, 3.6), 0.02, (1.22, 2.47, -0.9)), frame))  # door rail
    body.append((rbox((0.07, 1.55, 1.9), 0.04, (-1.17, 1.65, -0.05)), dark))
    body.append((rbox((0.03, 0.5, 0.8), 0.02, (-1.21, 2.05, -0.05)), glass))
    # Engine, intakes, exhausts, mast.
    body.append((capsule(0.55, 2.0, 14, 4, "z", (0.0, 3.1, -0.4)), dark))
    body.append((ellipsoid((0.42, 0.22, 0.25), 12, 5, (0.0, 3.15, 0.75)), frame))
    for s in (-1, 1):
        body.append((sweep([(0.4 * s, 3.05, -1.3), (0.48 * s, 3.2, -1.8), (0.56 * s, 3.38, -2.15)], 0.17, 10), frame))
    body.append((cylinder(0.13, 0.5, 10, "y", (0.0, 3.5, 0.3)), frame))
    body.append((ellipsoid((0.08, 0.06, 0.08), 8, 4, (0.0, 3.5, -1.5)), red_lamp))
    # The tail boom tapering back and up, its fin, stabiliser and stripe.
    boom = [(-2.6, 0.0, 2.25, 0.7, 0.7), (-3.6, 0.0, 2.35, 0.4, 0.42), (-6.0, 0.0, 2.5, 0.3, 0.32),
            (-8.3, 0.0, 2.75, 0.22, 0.24), (-8.6, 0.0, 2.8, 0.0, 0.0)]
    body.append((zloft(boom, 14), olive))
    body.append((zloft([(-6.74, 0.0, 2.5, 0.0, 0.0), (-6.73, 0.0, 2.5, 0.285, 0.305), (-6.62, 0.0, 2.49, 0.29, 0.31),
                        (-6.61, 0.0, 2.49, 0.0, 0.0)], 14), red))
    fin = [(-7.9, 2.6), (-8.5, 2.7), (-9.35, 4.1), (-8.95, 4.15), (-8.35, 3.1)]
    body.append((prism(fin, 0.14), olive))
    body.append((prism([(-9.12, 3.8), (-9.35, 4.1), (-8.95, 4.15), (-8.84, 3.85)], 0.15), red))
    body.append((rbox((2.3, 0.07, 0.55), 0.03, (0.0, 2.55, -7.5)), olive))
    body.append((rod((0.0, 2.4, -8.0), (0.0, 1.7, -8.3), 0.04, 6), skid))
    body.append((cylinder(0.08, 0.1, 10, "x", (-0.2, 3.05, -8.55)), frame))
    for s in (-1, 1):
        body.append((cylinder(0.2, 0.012, 14, "x", (0.366 * s, 2.42, -4.6)), white))  # the boom's stars
        body.append((ellipsoid((0.07, 0.07, 0.07), 8, 4, (1.2 * s, 1.4, 1.9)), green_lamp if s > 0 else red_lamp))
    body.append((ellipsoid((0.06, 0.06, 0.06), 8, 4, (0.0, 2.6, -8.95)), white))
    # Seats seen through the glass.
    for s in (-1, 1):
        body.append((rbox((0.5, 0.12, 0.5), 0.04, (0.45 * s, 1.2, 1.6)), seat))
        body.append((rbox((0.5, 0.7, 0.1), 0.04, (0.45 * s, 1.55, 1.3)), seat))
    root = Node("Helicopter", (0, 0, 0), body)
    # The skids, each on two struts.
    skids = []
    for s in (-1, 1):
        x = 1.15 * s
        skids.append((sweep([(x, 0.07, -1.8), (x, 0.07, 2.2), (x, 0.2, 2.55), (x, 0.34, 2.7)], 0.06, 8), skid))
        for z in (1.35, -0.9):
            skids.append((rod((x, 0.07, z), (0.78 * s, 0.72, z + 0.05), 0.05, 6), skid))
    root.add(Node("Skids", (0, 0, 0), skids))
    # The right-hand door, slid back along its rail; it closes by moving 1.7 m forward along +Z.
    door = [(rbox((0.07, 1.6, 1.6), 0.04, (0, 0, 0)), dark), (rbox((0.03, 0.5, 0.8), 0.02, (0.04, 0.4, 0)), glass)]
    root.add(Node("Door", (1.24, 1.65, -1.75), door))
    # The main rotor: hub and four blades, turning about Y.
    rotor = [(cylinder(0.37, 0.14, 14, "y", (0, 0, 0)), frame),
             (ellipsoid((0.2, 0.13, 0.2), 10, 5, (0, 0.14, 0)), frame)]
    for k in range(4):
        b = prism([(0.3, -0.18), (BLADE_LENGTH + 0.1, -0.18), (BLADE_LENGTH + 0.3, -0.1), (BLADE_LENGTH + 0.3, 0.21),
                   (0.3, 0.21)], 0.05)
        b.transform(((0, 1, 0), (1, 0, 0), (0, 0, 1)))  # the chord across X, the blade flat
        t = rbox((0.43, 0.055, 0.4), 0.01, (0.015, 0.0, BLADE_LENGTH + 0.1))
        rotor.append((b.transform(rot_y(90 * k + 45)), blade))
        rotor.append((t.transform(rot_y(90 * k + 45)), tip))
    root.add(Node("MainRotor", HUB, rotor))
    # The tail rotor on the left of the fin, turning about X.
    tail = [(cylinder(0.09, 0.12, 10, "x", (0, 0, 0)), frame)]
    for k in range(4):
        b = rbox((0.04, 1.0, 0.17), 0.01, (0.0, 0.55, 0.0)).transform(rot_x(90 * k))
        t = rbox((0.045, 0.14, 0.175), 0.01, (0.0, 1.05, 0.0)).transform(rot_x(90 * k))
        tail += [(b, blade), (t, tip)]
    root.add(Node("TailRotor", TAIL_HUB, tail))
    return [root]


# The transport aeroplane -------------------------------------------------------------------------------
ENGINES = (-9.6, -5.0, 5.0, 9.6)


def aeroplane():
    body_m = mat("Body", (0.46, 0.5, 0.42), "metal", 0.3, 0.7)
    belly_m = mat("Belly", (0.62, 0.64, 0.6), "metal", 0.3, 0.7)
    dark = mat("Dark", (0.12, 0.13, 0.14))
    glass = mat("Glass", (0.1, 0.16, 0.22), None, 0.6, 0.1)
    cabin_m = mat("Cabin", (0.42, 0.43, 0.37), "metal", 0.2, 0.8, emissive=(0.25, 0.25, 0.22))
    deck = mat("Deck", (0.26, 0.26, 0.24), "metal", 0.3, 0.8, emissive=(0.15, 0.15, 0.14))
    floor = mat("Ramp", (0.3, 0.3, 0.28), "metal", 0.4, 0.7)
    seat = mat("Seat", (0.5, 0.15, 0.1), emissive=(0.3, 0.09, 0.06))
    lamp = mat("Lamp", (1.0, 0.86, 0.6), emissive=(1.0, 0.86, 0.6))
    red = mat("Red Lamp", (0.9, 0.1, 0.08), emissive=(0.9, 0.1, 0.08))
    green = mat("Green Lamp", (0.1, 0.9, 0.2), emissive=(0.1, 0.9, 0.2))
    roundel = mat("Roundel", (0.85, 0.85, 0.8))
    blade = mat("Blade", (0.08, 0.08, 0.08))
    body = []
    # The fuselage: a round nose, the cabin's box section, the upswept tail.
    fus = [(11.6, 0.0, -0.1, 0.0, 0.0), (11.5, 0.0, -0.05, 0.6, 0.6), (10.8, 0.0, 0.0, 1.4, 1.5),
           (9.0, 0.0, 0.0, 1.8, 1.85, 2.6), (2.0, 0.0, 0.0, 1.85, 1.9, 2.8), (-2.0, 0.0, 0.0, 1.85, 1.9, 2.8),
           (-9.4, 0.0, 0.05, 1.78, 1.72, 3.2)]
    body.append((zloft(fus, 20, uv_scale=0.3), body_m))
    tail = [(-9.4, 0.0, 1.0, 1.7, 0.7, 3.0), (-12.0, 0.0, 2.0, 1.3, 0.8), (-15.0, 0.0, 2.9, 0.8, 0.6),
            (-17.8, 0.0, 3.4, 0.3, 0.3), (-18.0, 0.0, 3.4, 0.0, 0.0)]
    body.append((zloft(tail, 16), body_m))
    body.append((ellipsoid((1.2, 0.5, 0.9), 14, 6, (0.0, 0.85, 10.2)), glass))
    body.append((zloft([(-8.0, 0.0, -1.25, 1.65, 0.4, 3.0), (6.0, 0.0, -1.3, 1.7, 0.5, 3.0),
                        (9.0, 0.0, -0.9, 1.2, 0.6)], 16), belly_m))
    for s in (-1, 1):
        body.append((capsule(0.65, 3.0, 12, 4, "z", (1.75 * s, -1.2, 1.5)), belly_m))
    # The tail's fin and stabiliser; the high wing with its nacelles and lamps.
    body.append((prism([(-13.6, 3.0), (-17.8, 3.2), (-19.0, 8.0), (-17.4, 8.0), (-15.0, 4.5)], 0.36), body_m))
    body.append((ellipsoid((0.2, 0.4, 0.6), 10, 5, (0.0, 7.7, -18.2)), red))
    stab = prism([(-15.0, 0.0), (-17.6, 0.0), (-17.4, 4.6), (-16.6, 4.6)], 0.24)
    stab.extend(prism([(-15.0, 0.0), (-17.6, 0.0), (-17.4, -4.6), (-16.6, -4.6)], 0.24))
    body.append((stab.transform(((0, 1, 0), (1, 0, 0), (0, 0, 1))).move((0, 3.4, 0)), body_m))
    wing = [(4.2, 0.0), (0.6, 0.0), (0.9, 16.0), (3.4, 16.0)]
    w = prism(wing, 0.45).transform(((0, 1, 0), (1, 0, 0), (0, 0, 1)))
    w.extend(prism(wing, 0.45).transform(((0, -1, 0), (1, 0, 0), (0, 0, 1))))
    body.append((w.move((0, 2.05, 0)), body_m))
    body.append((rbox((2.6, 1.0, 4.2), 0.45, (0.0, 1.7, 2.4), steps=2), body_m))
    body.append((ellipsoid((0.2, 0.2, 0.2), 8, 4, (-16.0, 2.05, 2.2)), red))
    body.append((ellipsoid((0.2, 0.2, 0.2), 8, 4, (16.0, 2.05, 2.2)), green))
    for x in ENGINES:
        body.append((capsule(0.55, 3.6, 12, 4, "z", (x, 1.55, 3.9)), body_m))
    for x in (-10.5, 10.5):
        body.append((cylinder(0.8, 0.02, 14, "y", (x, 2.3, 2.0)), roundel))
    root = Node("Transport Aeroplane", (0, 0, 0), body)
    for x in ENGINES:
        eng = Node("Engine %+d" % x, (x, 1.55, 6.2), [(ellipsoid((0.27, 0.27, 0.4), 12, 5, (0, 0, 0.1)), dark)])
        prop = []
        for k in range(4):
            b = capsule(0.11, 1.55, 8, 3, "y", (0, 0.8, 0)).scale((1.0, 1.0, 0.3)).transform(rot_z(45 + 90 * k))
            prop.append((b, blade))
        eng.add(Node("Prop", (0, 0, 0), prop))
        root.add(eng)
    # The cabin, seen from inside when the camera is in it: slabs whose inner faces are the walls.
    cabin = [(rbox((2.9, 0.1, 18.4), 0.0, (0, -1.3, -0.5)), deck),
             (rbox((0.08, 2.7, 18.4), 0.0, (-1.45, 0.05, -0.5)), cabin_m),
             (rbox((0.08, 2.7, 18.4), 0.0, (1.45, 0.05, -0.5)), cabin_m),
             (rbox((2.9, 0.08, 18.4), 0.0, (0, 1.4, -0.5)), cabin_m),
             (rbox((2.9, 2.7, 0.08), 0.0, (0, 0.05, 8.6)), cabin_m)]
    for s in (-1, 1):
        cabin.append((rbox((0.42, 0.08, 13.0), 0.02, (1.2 * s, -0.75, 0.5)), seat))
        cabin.append((rod((0.55 * s, 1.25, 8.5), (0.55 * s, 1.25, -9.5), 0.025, 6), roundel))
    for z in (6, 2, -2, -6):
        cabin.append((ellipsoid((0.25, 0.06, 0.25), 10, 4, (0, 1.32, z)), lamp))
    cabin.append((ellipsoid((0.09, 0.09, 0.05), 8, 4, (1.1, 1.1, -9.2)), green))
    root.add(Node("Cabin", (0, 0, 0), cabin))
    # The rear ramp, lowered as in the cut scene: hinged at the cabin floor's back edge, turning about X.
    ramp = rbox((2.9, 0.14, 3.9), 0.03, (0, 0, -1.95)).transform(rot_x(22))
    lip = rbox((2.9, 0.16, 0.3), 0.03, (0, 0, -3.9)).transform(rot_x(22))
    root.add(Node("Ramp", (0, -1.32, -9.3), [(ramp, floor), (lip, dark)]))
    root.add(Node("Door", (0, 1.3, -9.4), [(rbox((2.6, 0.05, 0.3), 0.0, (0, 0, -0.1)), lamp),
                                           (ellipsoid((0.3, 0.08, 0.15), 10, 4, (0, 0, 0.8)), lamp)]))
    return [root]


# The canopy --------------------------------------------------------------------------------------------
def canopy():
    # A ram-air wing of nine cells, arched in span, on its lines, risers and slider, as the canopy
    # templates (Canopy*.json) lay theirs out: the wing 4.6 m above the harness, 9 m span, 3.5 m chord.
    cells, span_steps, chord_steps = 9, 3, 10
    tip_drop = 0.25
    arch_angle = 2.0 * math.atan(2.0 * tip_drop)
    arch_r = 0.5 / math.sin(arch_angle)
    thick, camber, camber_at = 0.17, 0.05, 0.3

    def half(c):
        return 5 * thick * (0.2969 * math.sqrt(c) - 0.126 * c - 0.3516 * c * c + 0.2843 * c ** 3 - 0.1036 * c ** 4)

    def mean(c):
        p = camber_at
        if c < p:
            return camber / (p * p) * (2 * p * c - c * c)
        return camber / ((1 - p) ** 2) * (1 - 2 * p + 2 * p * c - c * c)

    def point(top, cell, s, u):
        c = u * u
        start = -1 + 2 * cell / cells
        across = min(1.0, max(0.0, (s - start) * cells * 0.5))
        bulge = math.sin(math.pi * across) * half(c)
        h = mean(c) + half(c) + 0.25 * bulge if top else mean(c) - half(c) - 0.3 * bulge
        a = s * arch_angle
        up = (math.sin(a), math.cos(a), 0.0)
        return (up[0] * (arch_r + h), -arch_r + up[1] * (arch_r + h), 0.5 - c)

    m = Mesh()
    for top in (True, False):
        for cell in range(cells):
            grid = []
            for i in range(span_steps + 1):
                s = -1 + 2 * (cell + i / span_steps) / cells
                grid.append([point(top, cell, s, j / chord_steps) for j in range(chord_steps + 1)])
            ids = []
            for i in range(span_steps + 1):
                row = []
                for j in range(chord_steps + 1):
                    a = grid[max(0, i - 1)][j]
                    b = grid[min(span_steps, i + 1)][j]
                    c = grid[i][max(0, j - 1)]
                    d = grid[i][min(chord_steps, j + 1)]
                    n = cross(sub(b, a), sub(d, c)) if top else cross(sub(d, c), sub(b, a))
                    row.append(m.vertex(grid[i][j], n, (i / span_steps, j / chord_steps)))
                ids.append(row)
            for i in range(span_steps):
                for j in range(chord_steps):
                    a, b, c, d = ids[i][j], ids[i + 1][j], ids[i + 1][j + 1], ids[i][j + 1]
                    # Along the span then the chord (front to back) winds round +Y on the top skin.
                    if top:
                        m.triangle(a, b, c)
                        m.triangle(a, c, d)
                    else:
                        m.triangle(a, c, b)
                        m.triangle(a, d, c)
    for side in (-1, 1):
        cell = 0 if side < 0 else cells - 1
        tops = [point(True, cell, side, j / chord_steps) for j in range(chord_steps + 1)]
        bots = [point(False, cell, side, j / chord_steps) for j in range(chord_steps + 1)]
        a = side * arch_angle
        n = (math.cos(a) * side, -math.sin(a) * side, 0.0)  # out along the arch
        t = [m.vertex(p, n) for p in tops]
        b = [m.vertex(p, n) for p in bots]
        for j in range(chord_steps):
            if side < 0:
                m.triangle(t[j], t[j + 1], b[j + 1])
                m.triangle(t[j], b[j + 1], b[j])
            else:
                m.triangle(t[j], b[j + 1], t[j + 1])
                m.triangle(t[j], b[j], b[j + 1])
    # Fitted as the templates scale the unit canopy: 9 m span, 3.5 m chord and height, centred 4.6 m up.
    lo, hi = m.bounds()
    m.scale((4.5 / max(-lo[0], hi[0]), 3.5, 3.5))
    lo, hi = m.bounds()
    m.move((0.0, 4.6 - (lo[1] + hi[1]) * 0.5, 0.0))
    fabric = mat("Canopy", (0.9, 0.9, 0.88), "canvas", 0.0, 0.9, double=True)
    line = mat("Lines", (0.86, 0.86, 0.82))
    riser = mat("Risers", (0.15, 0.15, 0.14))
    slider = mat("Slider", (0.9, 0.88, 0.78))
    lines = Mesh()
    for s in (-1, 1):
        for x, y in ((4.44, 4.15), (2.34, 4.4)):
            for z in (1.1, -1.1):
                lines.extend(rod((0.205 * s, 1.05, -0.03), (x * s * 1.02, y - 0.4, z * 0.55), 0.018, 4))
    risers = Mesh()
    for s in (-1, 1):
        risers.extend(rod((0.17 * s, 0.49, -0.03), (0.24 * s, 1.05, -0.03), 0.03, 6))
    parts = [(m, fabric), (lines, line), (risers, riser), (rbox((0.7, 0.03, 0.45), 0.01, (0, 1.35, 0)), slider)]
    return [Node("Canopy", (0, 0, 0), parts)]


# The reward chest --------------------------------------------------------------------------------------
def chest():
    wood = mat("Chest Wood", (0.75, 0.5, 0.28), "planks", 0.0, 0.7)
    band = mat("Chest Bands", (0.85, 0.68, 0.2), "gold", 0.9, 0.35)
    dark = mat("Chest Inside", (0.18, 0.1, 0.05))
    w, d, h = 0.8, 0.5, 0.42
    # The box is hollow, so the open lid shows the dark inside and the reward in it.
    t = 0.03
    base = [(rbox((w, h, t), 0.01, (0, h * 0.5, (d - t) * 0.5 * s)), wood) for s in (-1, 1)]
    base += [(rbox((t, h, d - 2 * t), 0.005, ((w - t) * 0.5 * s, h * 0.5, 0)), wood) for s in (-1, 1)]
    base.append((rbox((w, t, d), 0.01, (0, t * 0.5, 0)), wood))
    base.append((rbox((w - 2 * t - 0.002, 0.004, d - 2 * t - 0.002), 0.0, (0, t + 0.002, 0)), dark))
    for s in (-1, 1):
        base.append((rbox((0.004, h - t, d - 2 * t - 0.002), 0.0, ((w * 0.5 - t - 0.002) * s, (h + t) * 0.5, 0)), dark))
        base.append((rbox((w - 2 * t - 0.002, h - t, 0.004), 0.0, (0, (h + t) * 0.5, (d * 0.5 - t - 0.002) * s)), dark))
    for x in (-w * 0.35, w * 0.35):
        base.append((rbox((0.06, h + 0.01, d + 0.02), 0.01, (x, h * 0.5, 0)), band))
    base.append((rbox((0.08, 0.1, 0.03), 0.01, (0, h - 0.05, d * 0.5 + 0.01)), band))
    root = Node("Chest", (0, 0, 0), base)
    # The lid: an arched top hinged along the back edge; it opens by turning about X, its front going up.
    # Built in the lid's frame: its origin on the hinge, the lid reaching forward along +Z.
    arch = [(math.cos(math.pi * i / 8) * d * 0.5 + d * 0.5, math.sin(math.pi * i / 8) * 0.14) for i in range(9)]
    lid = [(prism(arch, w), wood)]
    for x in (-w * 0.35, w * 0.35):
        # The band stands 8 mm proud of the arch all round it and 4 mm below the lid's underside.
        raised = [(math.cos(math.pi * i / 8) * (d * 0.5 + 0.008) + d * 0.5, math.sin(math.pi * i / 8) * 0.148)
                  for i in range(9)]
        raised = [(d + 0.008, -0.004)] + raised + [(-0.008, -0.004)]
        lid.append((prism(raised, 0.062, centre_x=x), band))
    lid.append((rbox((0.08, 0.06, 0.03), 0.01, (0, 0.0, d + 0.01)), band))
    root.add(Node("Lid", (0, h, -d * 0.5), lid))
    # The reward inside: a stack of gold bars and a coin pile, on its own node so the game can lift it out.
    gold = mat("Gold", (0.95, 0.75, 0.25), "gold", 1.0, 0.3)
    bars = Mesh()
    for i, (x, y, z, a) in enumerate(((-0.12, 0.0, 0.0, 0), (0.02, 0.0, 0.02, 8), (-0.05, 0.06, 0.01, -5))):
        bar = prism([(-0.1, 0.0), (0.1, 0.0), (0.085, 0.055), (-0.085, 0.055)], 0.09).transform(rot_y(90))
        bars.extend(bar.transform(rot_y(a)).move((x, y, z)))
    coins = Mesh()
    for i in range(7):
        ang = i * 2.4
        coins.extend(cylinder(0.035, 0.008, 10, "y", (0.18 + 0.04 * math.cos(ang), 0.004 + 0.008 * (i % 3),
                                                    0.04 * math.sin(ang))))
    root.add(Node("Item", (0, t + 0.004, 0), [(bars, gold), (coins, gold)]))
    return [root]


def models():
    return {"Helicopter": helicopter(), "TransportAeroplane": aeroplane(), "Canopy": canopy(),
            "RewardChest": chest()}
