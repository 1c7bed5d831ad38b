# A quick look at a model without the game: rasterises a GLB in software from three sides (front, left,
# three-quarter) into a PNG, faces lit from above and front, back faces in magenta so inside-out triangles
# show. Bones may be turned first, to see how the skin bends:
#   python3 tools/models/preview.py assets/models/CommandoRanger.glb /tmp/ranger.png --pose LeftLowerLeg=70,0,0
import math
import struct
import sys
import zlib

from check import Model
from glb import png

_images = {}


def _decode_png(data):
    # Our own PNGs only: 8-bit RGBA, every row filtered with type 0.
    w, h = struct.unpack(">II", data[16:24])
    at, idat = 8, b""
    while at < len(data):
        n = struct.unpack(">I", data[at:at + 4])[0]
        kind = data[at + 4:at + 8]
        if kind == b"IDAT":
            idat += data[at + 8:at + 8 + n]
        at += 12 + n
    raw = zlib.decompress(idat)
    rows = [raw[y * (w * 4 + 1) + 1:(y + 1) * (w * 4 + 1)] for y in range(h)]
    return w, h, rows


def _quat_euler(x, y, z):
    def q(axis, deg):
        s = math.sin(math.radians(deg) / 2)
        return tuple(a * s for a in axis) + (math.cos(math.radians(deg) / 2),)

    def mul(a, b):
        ax, ay, az, aw = a
        bx, by, bz, bw = b
        return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
                aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)
    return mul(q((0, 1, 0), y), mul(q((1, 0, 0), x), q((0, 0, 1), z)))


def _mul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(4)) for c in range(4)] for r in range(4)]


def _apply(m, p, w=1.0):
    return tuple(m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3] * w for r in range(3))


def triangles(model, pose=None):
    """World-space triangles (a, b, c, colour) of the model, bones turned by `pose` {name: (x, y, z)}."""
    doc = model.json
    nodes = doc.get("nodes", [])
    pose = pose or {}
    saved = {}
    for i, n in enumerate(nodes):
        if n.get("name") in pose:
            saved[i] = n.get("rotation")
            rest = n.get("rotation", [0, 0, 0, 1])
            turn = _quat_euler(*pose[n["name"]])
            x, y, z, w = rest
            bx, by, bz, bw = turn
            n["rotation"] = [w * bx + x * bw + y * bz - z * by, w * by - x * bz + y * bw + z * bx,
                             w * bz + x * by - y * bx + z * bw, w * bw - x * bx - y * by - z * bz]
    worlds = [model.world(i) for i in range(len(nodes))]
    for i, r in saved.items():
        if r is None:
            del nodes[i]["rotation"]
        else:
            nodes[i]["rotation"] = r
    out = []
    for ni, n in enumerate(nodes):
        if "mesh" not in n:
            continue
        skin = doc["skins"][n["skin"]] if "skin" in n else None
        if skin:
            ibm = model.read(skin["inverseBindMatrices"])
            joints = [_mul(worlds[j], [[f[c * 4 + r] for c in range(4)] for r in range(4)])
                      for j, f in zip(skin["joints"], ibm)]
        for p in doc["meshes"][n["mesh"]]["primitives"]:
            a = p["attributes"]
            pos = model.read(a["POSITION"])
            if skin:
                js, ws = model.read(a["JOINTS_0"]), model.read(a["WEIGHTS_0"])
                placed = []
                for v, j, w in zip(pos, js, ws):
                    acc = [0.0, 0.0, 0.0]
                    for jj, ww in zip(j, w):
                        if ww > 0:
                            q = _apply(joints[jj], v)
                            acc = [acc[k] + q[k] * ww for k in range(3)]
                    placed.append(tuple(acc))
            else:
                placed = [_apply(worlds[ni], v) for v in pos]
            mat = doc["materials"][p["material"]] if "material" in p else {}
            pbr = mat.get("pbrMetallicRoughness", {})
            base = pbr.get("baseColorFactor", [1, 1, 1, 1])
            tex = None
            if "baseColorTexture" in pbr:
                img = doc["textures"][pbr["baseColorTexture"]["index"]]["source"]
                if img not in _images:
                    _images[img] = _decode_png(model.view_bytes(doc["images"][img]["bufferView"]))
                tex = _images[img]
            uv = model.read(a["TEXCOORD_0"]) if tex and "TEXCOORD_0" in a else None
            idx = [i[0] for i in model.read(p["indices"])]
            for t in range(0, len(idx), 3):
                i0, i1, i2 = idx[t:t + 3]
                colour = list(base[:3])
                if uv:
                    u = (uv[i0][0] + uv[i1][0] + uv[i2][0]) / 3.0
                    v = (uv[i0][1] + uv[i1][1] + uv[i2][1]) / 3.0
                    w, h, rows = tex
                    x, y = int(u % 1.0 * w) % w, int(v % 1.0 * h) % h
                    px = rows[y][x * 4:x * 4 + 3]
                    colour = [c * px[k] / 255.0 for k, c in enumerate(colour)]
                out.append((placed[i0], placed[i1], placed[i2], colour))
    return out


def render(tris, size=320, yaw=0.0, pitch=-10.0):
    """An orthographic view from yaw degrees round Y (0: from the front, +Z), a pitch down; RGBA bytes."""
    cy, sy = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    cp, sp = math.cos(math.radians(pitch)), math.sin(math.radians(pitch))

    def view(p):
        # Camera on +Z looking at -Z, turned round the model by yaw, then tipped down by pitch.
        x = p[0] * cy - p[2] * sy
        z = p[0] * sy + p[2] * cy
        y = p[1] * cp + z * sp
        z = -p[1] * sp + z * cp
        return (x, y, z)
    vt = [(view(a), view(b), view(c), col) for a, b, c, col in tris]
    xs = [p[0] for t in vt for p in t[:3]]
    ys = [p[1] for t in vt for p in t[:3]]
    span = max(max(xs) - min(xs), max(ys) - min(ys)) * 1.08 or 1.0
    mx, my = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    scale = size / span
    depth = [-1e30] * (size * size)
    img = bytearray([40, 44, 52, 255] * (size * size))
    light = (0.35, 0.8, 0.5)
    ll = math.sqrt(sum(c * c for c in light))
    light = tuple(c / ll for c in light)
    for a, b, c, col in vt:
        e1 = [b[i] - a[i] for i in range(3)]
        e2 = [c[i] - a[i] for i in range(3)]
        n = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
        nl = math.sqrt(sum(x * x for x in n)) or 1.0
        n = tuple(x / nl for x in n)
        if n[2] < 0:
            shade = (1.0, 0.0, 1.0)  # a back face seen: inside out, or a hole in a closed surface
        else:
            k = 0.35 + 0.65 * max(0.0, sum(n[i] * light[i] for i in range(3)))
            shade = tuple(min(1.0, ch * k) for ch in col)
        pts = [((p[0] - mx) * scale + size / 2, size / 2 - (p[1] - my) * scale, p[2]) for p in (a, b, c)]
        x0, x1 = max(0, int(min(p[0] for p in pts))), min(size - 1, int(max(p[0] for p in pts)) + 1)
        y0, y1 = max(0, int(min(p[1] for p in pts))), min(size - 1, int(max(p[1] for p in pts)) + 1)
        (ax, ay, az), (bx, by, bz), (qx, qy, qz) = pts
        den = (by - qy) * (ax - qx) + (qx - bx) * (ay - qy)
        if abs(den) < 1e-12:
            continue
        rgb = bytes(int(ch * 255) for ch in shade)
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px, py = x + 0.5, y + 0.5
                w0 = ((by - qy) * (px - qx) + (qx - bx) * (py - qy)) / den
                w1 = ((qy - ay) * (px - qx) + (ax - qx) * (py - qy)) / den
                w2 = 1 - w0 - w1
                if w0 < 0 or w1 < 0 or w2 < 0:
                    continue
                z = w0 * az + w1 * bz + w2 * qz
                i = y * size + x
                if z > depth[i]:
                    depth[i] = z
                    img[i * 4:i * 4 + 3] = rgb
    return img


def sheet(path, out, pose=None, size=320):
    with open(path, "rb") as f:
        model = Model(f.read())
    tris = triangles(model, pose)
    # The file's front is +Z and the camera looks from +Z: yaw 0 is the front view.
    views = [render(tris, size, yaw, -8) for yaw in (0.0, 90.0, 35.0)]
    row = bytearray()
    for y in range(size):
        for v in views:
            row += v[y * size * 4:(y + 1) * size * 4]
    with open(out, "wb") as f:
        f.write(png(size * 3, size, row))


if __name__ == "__main__":
    args = sys.argv[1:]
    pose = {}
    if "--pose" in args:
        k = args.index("--pose")
        for item in args[k + 1].split(";"):
            name, angles = item.split("=")
            pose[name] = tuple(float(a) for a in angles.split(","))
        del args[k:k + 2]
    sheet(args[0], args[1], pose)
