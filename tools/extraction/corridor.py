# The flight corridor's check: no collider of the valley may reach into the space the route needs, CORRIDOR
# metres either side of each leg between marks (from the pad to the landing zone) from the floor up to
# CLEAR_TOP; and the walls must stand at least WALL_TOP high on both sides of every leg.
import math
import valley


def rot(e):
    """The matrix of engine Euler angles (degrees, applied Z, then X, then Y) as three columns."""
    x, y, z = (math.radians(v) for v in e)
    def rz(v): return (v[0] * math.cos(z) - v[1] * math.sin(z), v[0] * math.sin(z) + v[1] * math.cos(z), v[2])
    def rx(v): return (v[0], v[1] * math.cos(x) - v[2] * math.sin(x), v[1] * math.sin(x) + v[2] * math.cos(x))
    def ry(v): return (v[0] * math.cos(y) + v[2] * math.sin(y), v[1], -v[0] * math.sin(y) + v[2] * math.cos(y))
    return lambda v: ry(rx(rz(v)))


def boxes(o, parent=None, out=None):
    """World-space (point function, half size, name) of every solid box collider under o."""
    if out is None:
        out = []
    pos = o.get("position", [0, 0, 0])
    r = rot(o.get("rotation", [0, 0, 0]))
    s = o.get("scale", [1, 1, 1])

    def local(v, r=r, s=s, pos=pos):
        w = r((v[0] * s[0], v[1] * s[1], v[2] * s[2]))
        return (w[0] + pos[0], w[1] + pos[1], w[2] + pos[2])

    def world(v, local=local, parent=parent):
        p = local(v)
        return parent(p) if parent else p

    for c in o.get("components", []):
        if c["type"] == "BoxCollider" and not c.get("isTrigger"):
            out.append((world, c.get("center", [0, 0, 0]), c.get("size", [1, 1, 1]), o["name"]))
    for k in o.get("children", []):
        boxes(k, world, out)
    return out


def surface_points(world, centre, size, step=3.0):
    n = [max(1, int(math.ceil(size[i] * 1.0 / step))) for i in range(3)]
    # sample the box's size in world terms: scale the step by the world length of each local axis
    o = world(centre)
    lengths = []
    for i in range(3):
        d = list(centre)
        d[i] += size[i]
        p = world(d)
        lengths.append(math.dist(o, p))
    n = [max(1, int(math.ceil(lengths[i] / step))) for i in range(3)]
    for face in range(3):
        a, b = [i for i in range(3) if i != face]
        for sgn in (-0.5, 0.5):
            for i in range(n[a] + 1):
                for j in range(n[b] + 1):
                    v = [0, 0, 0]
                    v[face] = centre[face] + sgn * size[face]
                    v[a] = centre[a] + (i / n[a] - 0.5) * size[a]
                    v[b] = centre[b] + (j / n[b] - 0.5) * size[b]
                    yield world(v)


def legs():
    pts = [(0, 0)] + [(p[0], p[2]) for p in valley.ROUTE] + [(valley.LZ[0], valley.LZ[2])]
    return list(zip(pts, pts[1:]))


def flat_distance(p, a, b):
    ax, az = a
    bx, bz = b
    dx, dz = bx - ax, bz - az
    t = max(0.0, min(1.0, ((p[0] - ax) * dx + (p[2] - az) * dz) / (dx * dx + dz * dz)))
    return math.hypot(p[0] - (ax + dx * t), p[2] - (az + dz * t))


def check(env):
    problems = []
    segs = legs()
    tops = {}  # per leg and side: the highest wall point seen near it
    for world, centre, size, name in boxes(env):
        hit = None
        for p in surface_points(world, centre, size):
            for k, (a, b) in enumerate(segs):
                d = flat_distance(p, a, b)
                if 0.05 < p[1] < valley.CLEAR_TOP and d < valley.CORRIDOR:
                    hit = hit or (name, k, round(d, 1), tuple(round(v, 1) for v in p))
                if d < 140:
                    ax, az = a
                    bx, bz = b
                    side = (bx - ax) * (p[2] - az) - (bz - az) * (p[0] - ax) > 0
                    tops[(k, side)] = max(tops.get((k, side), 0), p[1])
        if hit:
            problems.append("%s reaches %s m from leg %d at %s" % (hit[0], hit[2], hit[1] + 1, hit[3]))
    for k in range(len(segs)):
        for side in (False, True):
            if tops.get((k, side), 0) < valley.WALL_TOP:
                problems.append("leg %d: the %s wall tops out at %.0f m" % (k + 1, "left" if side else "right",
                                                                           tops.get((k, side), 0)))
    return problems
