# Vector helpers and the mesh builders the models are made of. Everything here is in the game's own frame
# (+X right, +Y up, +Z forward, the frame of the templates under assets/prefabs/); the writer mirrors X into
# the file's frame. A builder returns a Mesh whose triangles wind counter-clockwise seen from outside
# (cross(b - a, c - a) points out), its normals unit length.
import math

TAU = 2.0 * math.pi


def add(a, b): return (a[0] + b[0], a[1] + b[1], a[2] + b[2])
def sub(a, b): return (a[0] - b[0], a[1] - b[1], a[2] - b[2])
def mul(a, s): return (a[0] * s, a[1] * s, a[2] * s)
def dot(a, b): return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]
def cross(a, b): return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
def length(a): return math.sqrt(dot(a, a))


def norm(a, fallback=(0.0, 1.0, 0.0)):
    l = length(a)
    return fallback if l < 1e-12 else (a[0] / l, a[1] / l, a[2] / l)


def smoothstep(e0, e1, x):
    t = min(1.0, max(0.0, (x - e0) / (e1 - e0)))
    return t * t * (3.0 - 2.0 * t)


# 3x3 matrices as tuples of rows.
def mat_mul(a, b):
    return tuple(tuple(sum(a[r][k] * b[k][c] for k in range(3)) for c in range(3)) for r in range(3))


def mat_vec(m, v):
    return (dot(m[0], v), dot(m[1], v), dot(m[2], v))


def rot_x(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return ((1, 0, 0), (0, c, -s), (0, s, c))


def rot_y(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return ((c, 0, s), (0, 1, 0), (-s, 0, c))


def rot_z(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return ((c, -s, 0), (s, c, 0), (0, 0, 1))


def rot(x=0.0, y=0.0, z=0.0):
    # Turns about Z first, then X, then Y (the order of the game's Euler angles), right-handed degrees.
    return mat_mul(rot_y(y), mat_mul(rot_x(x), rot_z(z)))


def rot_between(a, b):
    # The shortest turn taking unit vector a to unit vector b.
    v = cross(a, b)
    c = dot(a, b)
    if c < -0.999999:
        axis = norm(cross(a, (1, 0, 0)) if abs(a[0]) < 0.9 else cross(a, (0, 1, 0)))
        x, y, z = axis
        return ((2 * x * x - 1, 2 * x * y, 2 * x * z), (2 * x * y, 2 * y * y - 1, 2 * y * z),
                (2 * x * z, 2 * y * z, 2 * z * z - 1))
    k = 1.0 / (1.0 + c)
    vx, vy, vz = v
    return ((1 - k * (vy * vy + vz * vz), k * vx * vy - vz, k * vx * vz + vy),
            (k * vx * vy + vz, 1 - k * (vx * vx + vz * vz), k * vy * vz - vx),
            (k * vx * vz - vy, k * vy * vz + vx, 1 - k * (vx * vx + vy * vy)))


def det3(m):
    return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
            + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))


def inverse_transpose(m):
    d = det3(m)
    c = [[0.0] * 3 for _ in range(3)]
    for r in range(3):
        for k in range(3):
            r1, r2 = [i for i in range(3) if i != r]
            k1, k2 = [i for i in range(3) if i != k]
            c[r][k] = ((-1) ** (r + k)) * (m[r1][k1] * m[r2][k2] - m[r1][k2] * m[r2][k1]) / d
    return tuple(tuple(row) for row in c)  # the cofactor matrix over the determinant


class Mesh:
    """Triangles with per-vertex normal, uv and (for skinned meshes) up to four joint weights by bone name."""

    def __init__(self):
        self.p, self.n, self.uv, self.w, self.tri = [], [], [], [], []

    def vertex(self, p, n, uv=(0.0, 0.0), w=None):
        self.p.append(tuple(p))
        self.n.append(norm(n))
        self.uv.append(tuple(uv))
        self.w.append(w)
        return len(self.p) - 1

    def triangle(self, a, b, c):
        pa, pb, pc = self.p[a], self.p[b], self.p[c]
        if length(cross(sub(pb, pa), sub(pc, pa))) > 1e-14:
            self.tri.append((a, b, c))

    def extend(self, other):
        base = len(self.p)
        self.p += other.p
        self.n += other.n
        self.uv += other.uv
        self.w += other.w
        self.tri += [(a + base, b + base, c + base) for a, b, c in other.tri]
        return self

    def copy(self):
        return Mesh().extend(self)

    def transform(self, m=((1, 0, 0), (0, 1, 0), (0, 0, 1)), t=(0.0, 0.0, 0.0)):
        nm = inverse_transpose(m)
        self.p = [add(mat_vec(m, p), t) for p in self.p]
        self.n = [norm(mat_vec(nm, n)) for n in self.n]
        if det3(m) < 0:
            self.tri = [(a, c, b) for a, b, c in self.tri]
        return self

    def move(self, t): return self.transform(t=t)
    def turn(self, x=0.0, y=0.0, z=0.0, about=(0.0, 0.0, 0.0)):
        self.move(mul(about, -1))
        self.transform(rot(x, y, z))
        return self.move(about)
    def scale(self, s): return self.transform(((s[0], 0, 0), (0, s[1], 0), (0, 0, s[2])))

    def bind(self, weights):
        # Gives every vertex the same weights: [(bone, weight)].
        self.w = [list(weights) for _ in self.p]
        return self

    def bounds(self):
        return (tuple(min(p[i] for p in self.p) for i in range(3)), tuple(max(p[i] for p in self.p) for i in range(3)))


def _profile_rings(profile, crease):
    # Splits a 2D (r, y) profile into rings, one per point, two where the turn there is sharper than
    # `crease` degrees; each ring (r, y, normal2d, arclength) and the segments between them.
    segs = []
    for (r0, y0), (r1, y1) in zip(profile, profile[1:]):
        dr, dy = r1 - r0, y1 - y0
        l = math.hypot(dr, dy)
        segs.append((dy / l, -dr / l) if l > 0 else None)
    rings, spans = [], []
    arc = 0.0
    cos_crease = math.cos(math.radians(crease))
    prev_end = None
    for i, (r, y) in enumerate(profile):
        if i > 0:
            arc += math.hypot(r - profile[i - 1][0], y - profile[i - 1][1])
        before = segs[i - 1] if i > 0 else None
        after = segs[i] if i < len(segs) else None
        if before and after and before[0] * after[0] + before[1] * after[1] >= cos_crease:
            nr, ny = before[0] + after[0], before[1] + after[1]
            l = math.hypot(nr, ny)
            rings.append((r, y, (nr / l, ny / l), arc))
            start = end = len(rings) - 1
        else:
            if before:
                rings.append((r, y, before, arc))
            end = len(rings) - 1 if before else None
            if after:
                rings.append((r, y, after, arc))
            start = len(rings) - 1
        if prev_end is not None and end is not None:
            spans.append((prev_end, end))
        prev_end = start
    return rings, spans


def lathe(profile, segs=16, crease=40.0, uv_scale=1.0, arc=TAU):
    """Turns a profile of (radius, height) points round the Y axis. Walk the profile so that the outside is
    on the right (bottom to top for a solid); a point at radius 0 closes the shape there."""
    rings, spans = _profile_rings(profile, crease)
    m = Mesh()
    cols = segs + 1
    index = []
    for r, y, (nr, ny), s in rings:
        row = []
        for k in range(cols):
            a = arc * k / segs
            ca, sa = math.cos(a), math.sin(a)
            row.append(m.vertex((r * ca, y, r * sa), (nr * ca, ny, nr * sa), (k / segs * uv_scale, s * uv_scale)))
        index.append(row)
    for lo, hi in spans:
        A, B = index[lo], index[hi]
        for k in range(segs):
            m.triangle(A[k], B[k], B[k + 1])
            m.triangle(A[k], B[k + 1], A[k + 1])
    return m


def ellipsoid(radii, segs=12, rings=8, centre=(0.0, 0.0, 0.0)):
    prof = [(math.sin(math.pi * i / rings), -math.cos(math.pi * i / rings)) for i in range(rings + 1)]
    return lathe(prof, segs, crease=90).scale(radii).move(centre)


def capsule(radius, height, segs=12, rings=4, axis="y", centre=(0.0, 0.0, 0.0)):
    # `height` end to end, along the axis.
    half = max(0.0, height * 0.5 - radius)
    prof = []
    for i in range(rings + 1):
        a = math.pi * 0.5 * i / rings
        prof.append((radius * math.sin(a), -half - radius * math.cos(a)))
    for i in range(rings + 1):
        a = math.pi * 0.5 * i / rings
        prof.append((radius * math.cos(a), half + radius * math.sin(a)))
    return _along(lathe(prof, segs, crease=60), axis).move(centre)


def _along(m, axis):
    if axis == "x":
        return m.transform(rot_z(-90))
    if axis == "z":
        return m.transform(rot_x(90))
    return m


def cylinder(radius, height, segs=12, axis="y", centre=(0.0, 0.0, 0.0), radius_top=None, caps=True):
    rt = radius if radius_top is None else radius_top
    h = height * 0.5
    prof = ([(0.0, -h)] if caps else []) + [(radius, -h), (rt, h)] + ([(0.0, h)] if caps else [])
    return _along(lathe(prof, segs), axis).move(centre)


def tube(outer, inner, height, segs=12, axis="y", centre=(0.0, 0.0, 0.0)):
    h = height * 0.5
    prof = [(inner, -h), (outer, -h), (outer, h), (inner, h), (inner, -h)]
    return _along(lathe(prof, segs), axis).move(centre)


def rbox(size, radius=0.0, centre=(0.0, 0.0, 0.0), steps=1, uv_scale=1.0):
    """A box `size` across with its edges rounded by `radius` (0: sharp)."""
    h = [s * 0.5 for s in size]
    r = max(0.0, min(radius, min(h) * 0.98))
    m = Mesh()

    def grid(hh):
        if r <= 0:
            return [-hh, hh]
        bevel = [-hh + r * (1 - math.cos(math.pi * 0.5 * i / steps)) for i in range(steps)]
        inner = [-hh + r, hh - r] if hh - r > 1e-9 else [0.0]
        return bevel + inner + [-b for b in reversed(bevel)]

    for axis in range(3):
        j, k = (axis + 1) % 3, (axis + 2) % 3
        gj, gk = grid(h[j]), grid(h[k])
        for sign in (-1.0, 1.0):
            idx = []
            for a in gj:
                row = []
                for b in gk:
                    p = [0.0, 0.0, 0.0]
                    p[axis], p[j], p[k] = sign * h[axis], a, b
                    inner = [max(-h[i] + r, min(h[i] - r, p[i])) for i in range(3)]
                    d = sub(p, inner)
                    if r > 0 and length(d) > 1e-12:
                        n = norm(d)
                        pos = add(inner, mul(n, r))
                    else:
                        n = [0.0, 0.0, 0.0]
                        n[axis] = sign
                        pos = p
                    row.append(m.vertex(add(pos, centre), n, (a * uv_scale, b * uv_scale)))
                idx.append(row)
            for u in range(len(gj) - 1):
                for v in range(len(gk) - 1):
                    a, b, c, d = idx[u][v], idx[u + 1][v], idx[u + 1][v + 1], idx[u][v + 1]
                    # (j, k, axis) is right-handed, so j then k winds round +axis.
                    if sign > 0:
                        m.triangle(a, b, c)
                        m.triangle(a, c, d)
                    else:
                        m.triangle(a, c, b)
                        m.triangle(a, d, c)
    return m


def loft(sections, segs=12, weights=None, uv_scale=1.0, power=2.0):
    """Rings stacked up Y: sections of (y, centre x, centre z, radius x, radius z[, squareness]); radius 0 at
    an end closes it. `weights(y)` gives a ring's joint weights. Normals come from the surface itself."""
    sections = sorted(sections, key=lambda s: s[0])
    grid = []
    for sec in sections:
        y, cx, cz, rx, rz = sec[:5]
        e = sec[5] if len(sec) > 5 else power
        row = []
        for k in range(segs):
            a = TAU * k / segs
            c, s = math.cos(a), math.sin(a)
            c = math.copysign(abs(c) ** (2.0 / e), c)
            s = math.copysign(abs(s) ** (2.0 / e), s)
            row.append((cx + rx * c, y, cz + rz * s))
        grid.append(row)
    m = Mesh()
    rows = len(grid)
    arc = [0.0]
    for i in range(1, rows):
        arc.append(arc[-1] + abs(sections[i][0] - sections[i - 1][0]) +
                   abs(sections[i][3] - sections[i - 1][3]))
    index = []
    for i in range(rows):
        w = weights(sections[i][0]) if weights else None
        pole = sections[i][3] == 0 and sections[i][4] == 0
        row = []
        for k in range(segs + 1):
            kk = k % segs
            if pole:
                n = (0.0, -1.0 if i == 0 else 1.0, 0.0)
            else:
                du = sub(grid[i][(kk + 1) % segs], grid[i][(kk - 1) % segs])
                dv = sub(grid[min(rows - 1, i + 1)][kk], grid[max(0, i - 1)][kk])
                n = cross(dv, du)
            row.append(m.vertex(grid[i][kk], n, (k / segs * uv_scale, arc[i] * uv_scale), w))
        index.append(row)
    for i in range(rows - 1):
        A, B = index[i], index[i + 1]
        for k in range(segs):
            m.triangle(A[k], B[k], B[k + 1])
            m.triangle(A[k], B[k + 1], A[k + 1])
    return m


def _frames(path):
    # Rotation-minimising frames along a polyline: (tangent, normal, binormal) per point.
    tangents = []
    for i in range(len(path)):
        a = path[max(0, i - 1)]
        b = path[min(len(path) - 1, i + 1)]
        tangents.append(norm(sub(b, a)))
    t0 = tangents[0]
    up = (0.0, 1.0, 0.0) if abs(t0[1]) < 0.9 else (1.0, 0.0, 0.0)
    n = norm(cross(cross(t0, up), t0))
    frames = []
    for i, t in enumerate(tangents):
        if i > 0:
            n = mat_vec(rot_between(tangents[i - 1], t), n)
            n = norm(sub(n, mul(t, dot(n, t))))
        frames.append((t, n, cross(t, n)))
    return frames


def sweep(path, radii, segs=8, caps=True, flat=1.0, uv_scale=1.0):
    """A round (or, with `flat` < 1, flattened) tube along a polyline, radius per point."""
    if not isinstance(radii, (list, tuple)):
        radii = [radii] * len(path)
    frames = _frames(path)
    m = Mesh()
    rings = []
    arc = 0.0
    for i, (p, (t, n, b)) in enumerate(zip(path, frames)):
        if i:
            arc += length(sub(p, path[i - 1]))
        row = []
        for k in range(segs + 1):
            a = TAU * k / segs
            d = add(mul(n, math.cos(a)), mul(b, math.sin(a) * flat))
            dn = add(mul(n, math.cos(a) * flat), mul(b, math.sin(a)))
            row.append(m.vertex(add(p, mul(d, radii[i])), dn, (k / segs * uv_scale, arc * uv_scale)))
        rings.append(row)
    for i in range(len(path) - 1):
        A, B = rings[i], rings[i + 1]
        for k in range(segs):
            # Round the tangent, (n, b) winds like (x, y) round z: A then B along the tangent.
            m.triangle(A[k], A[k + 1], B[k + 1])
            m.triangle(A[k], B[k + 1], B[k])
    if caps:
        for end, sign in ((0, -1.0), (len(path) - 1, 1.0)):
            t, n, b = frames[end]
            c = m.vertex(path[end], mul(t, sign))
            ring = []
            for k in range(segs):
                a = TAU * k / segs
                d = add(mul(n, math.cos(a)), mul(b, math.sin(a) * flat))
                ring.append(m.vertex(add(path[end], mul(d, radii[end])), mul(t, sign)))
            for k in range(segs):
                if sign > 0:
                    m.triangle(c, ring[k], ring[(k + 1) % segs])
                else:
                    m.triangle(c, ring[(k + 1) % segs], ring[k])
    return m


def rod(a, b, radius, segs=8, caps=True):
    return sweep([a, b], radius, segs, caps)


def _area2(poly):
    return sum(p[0] * q[1] - q[0] * p[1] for p, q in zip(poly, poly[1:] + poly[:1]))


def triangulate(poly):
    """Ear clipping of a simple polygon given counter-clockwise; index triples."""
    idx = list(range(len(poly)))
    out = []

    def inside(p, a, b, c):
        def s(u, v, w): return (v[0] - u[0]) * (w[1] - u[1]) - (v[1] - u[1]) * (w[0] - u[0])
        return s(a, b, p) >= 0 and s(b, c, p) >= 0 and s(c, a, p) >= 0

    guard = 0
    while len(idx) > 3 and guard < 10000:
        guard += 1
        for i in range(len(idx)):
            ia, ib, ic = idx[i - 1], idx[i], idx[(i + 1) % len(idx)]
            a, b, c = poly[ia], poly[ib], poly[ic]
            if (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]) <= 1e-12:
                continue
            if any(inside(poly[j], a, b, c) for j in idx if j not in (ia, ib, ic)):
                continue
            out.append((ia, ib, ic))
            idx.pop(i)
            break
        else:
            break
    if len(idx) == 3:
        out.append(tuple(idx))
    return out


def prism(outline, width, centre_x=0.0, uv_scale=1.0, crease=35.0):
    """A side outline of (z, y) points stood `width` across X, centred on `centre_x`."""
    poly = list(outline)
    if _area2(poly) < 0:
        poly.reverse()
    m = Mesh()
    hx = width * 0.5
    tris = triangulate(poly)
    for sign in (-1.0, 1.0):
        x = centre_x + sign * hx
        ids = [m.vertex((x, y, z), (sign, 0, 0), (z * uv_scale, y * uv_scale)) for z, y in poly]
        for a, b, c in tris:
            # (z, y) counter-clockwise winds round -X.
            if sign < 0:
                m.triangle(ids[a], ids[b], ids[c])
            else:
                m.triangle(ids[a], ids[c], ids[b])
    count = len(poly)
    # Side walls: each edge's outward normal in the (z, y) plane, smoothed across gentle corners.
    edge_n = []
    for i in range(count):
        (z0, y0), (z1, y1) = poly[i], poly[(i + 1) % count]
        edge_n.append(norm((0.0, -(z1 - z0), (y1 - y0))))
    cos_c = math.cos(math.radians(crease))
    for i in range(count):
        j = (i + 1) % count
        n0, n1 = edge_n[i], edge_n[i]
        if dot(edge_n[i - 1], edge_n[i]) > cos_c:
            n0 = norm(add(edge_n[i - 1], edge_n[i]))
        if dot(edge_n[i], edge_n[j]) > cos_c:
            n1 = norm(add(edge_n[i], edge_n[j]))
        (z0, y0), (z1, y1) = poly[i], poly[j]
        a = m.vertex((centre_x - hx, y0, z0), n0, (0, 0))
        b = m.vertex((centre_x + hx, y0, z0), n0, (width * uv_scale, 0))
        c = m.vertex((centre_x + hx, y1, z1), n1, (width * uv_scale, 1))
        d = m.vertex((centre_x - hx, y1, z1), n1, (0, 1))
        m.triangle(a, b, c)
        m.triangle(a, c, d)
    return m


def zloft(sections, segs=12, weights=None, uv_scale=1.0, power=2.0):
    """A loft along +Z: sections of (z, centre x, centre y, radius x, radius y[, squareness])."""
    rows = [(s[0], s[1], -s[2], s[3], s[4]) + tuple(s[5:]) for s in sections]
    return loft(rows, segs, weights, uv_scale, power).transform(rot_x(90))


def faceted(mesh):
    """The same triangles, each with its own vertices and its face's normal: the low-poly look. The smooth
    normals say which side is out: a triangle wound against them is turned round."""
    out = Mesh()
    for a, b, c in mesh.tri:
        pa, pb, pc = mesh.p[a], mesh.p[b], mesh.p[c]
        n = norm(cross(sub(pb, pa), sub(pc, pa)))
        if dot(n, add(add(mesh.n[a], mesh.n[b]), mesh.n[c])) < 0:
            b, c = c, b
            n = mul(n, -1.0)
        ids = [out.vertex(mesh.p[i], n, mesh.uv[i], mesh.w[i]) for i in (a, b, c)]
        out.triangle(*ids)
    return out


def displace(mesh, f):
    """Moves every vertex by f(position) (shared positions move alike, so the surface stays closed)."""
    mesh.p = [add(p, f(p)) for p in mesh.p]
    return mesh


def torus(radius, thickness, segs=16, sides=6, axis="y", centre=(0.0, 0.0, 0.0)):
    """A ring `radius` round its axis, its section `thickness` across."""
    r = thickness * 0.5
    prof = [(radius + r * math.cos(TAU * i / sides), r * math.sin(TAU * i / sides)) for i in range(sides + 1)]
    return _along(lathe(prof, segs, crease=80), axis).move(centre)
