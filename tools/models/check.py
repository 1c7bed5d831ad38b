# Reads a GLB back and checks it the way the game will use it: the chunks, every accessor inside its
# buffer view and buffer, index and attribute counts, POSITION bounds, unit normals, triangles wound the way
# their normals face, weights summing to 1 on joints the skin has, the node tree (one parent each, no cycles),
# skins whose joints are nodes and whose inverse bind matrices undo the joints' bind pose, and embedded PNGs.
# `python3 tools/models/check.py FILE...` prints the problems; check() returns them as a list.
import json
import math
import struct
import sys

COMPONENTS = {5120: ("b", 1), 5121: ("B", 1), 5122: ("h", 2), 5123: ("H", 2), 5125: ("I", 4), 5126: ("f", 4)}
WIDTH = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}
MAX_FILE = 32 * 1024 * 1024


class Model:
    """A parsed GLB: its JSON, its BIN chunk and accessor reading."""

    def __init__(self, data):
        if len(data) < 20:
            raise ValueError("shorter than a GLB header")
        magic, version, total = struct.unpack_from("<III", data, 0)
        if magic != 0x46546C67 or version != 2:
            raise ValueError("not a glTF 2.0 binary (magic or version)")
        if total != len(data):
            raise ValueError("header length %d but the file has %d bytes" % (total, len(data)))
        jlen, jkind = struct.unpack_from("<II", data, 12)
        if jkind != 0x4E4F534A:
            raise ValueError("first chunk is not JSON")
        self.json = json.loads(data[20:20 + jlen].decode())
        self.bin = b""
        at = 20 + jlen
        if at + 8 <= len(data):
            blen, bkind = struct.unpack_from("<II", data, at)
            if bkind != 0x004E4942:
                raise ValueError("second chunk is not BIN")
            self.bin = data[at + 8:at + 8 + blen]

    def view_bytes(self, index):
        v = self.json["bufferViews"][index]
        start = v.get("byteOffset", 0)
        return self.bin[start:start + v["byteLength"]]

    def read(self, index):
        """The accessor's values as a list of tuples (floats normalised when the accessor says so)."""
        a = self.json["accessors"][index]
        code, size = COMPONENTS[a["componentType"]]
        width = WIDTH[a["type"]]
        v = self.json["bufferViews"][a["bufferView"]]
        stride = v.get("byteStride", size * width)
        base = v.get("byteOffset", 0) + a.get("byteOffset", 0)
        out = []
        scale = {"B": 255.0, "H": 65535.0}.get(code) if a.get("normalized") else None
        for i in range(a["count"]):
            vals = struct.unpack_from("<" + code * width, self.bin, base + i * stride)
            out.append(tuple(x / scale for x in vals) if scale else vals)
        return out

    def node_index(self, name):
        for i, n in enumerate(self.json.get("nodes", [])):
            if n.get("name") == name:
                return i
        return None

    def parents(self):
        up = {}
        for i, n in enumerate(self.json.get("nodes", [])):
            for c in n.get("children", []):
                up.setdefault(c, []).append(i)
        return up

    def local(self, i):
        n = self.json["nodes"][i]
        if "matrix" in n:
            m = n["matrix"]
            return [[m[c * 4 + r] for c in range(4)] for r in range(4)]
        t = n.get("translation", [0, 0, 0])
        x, y, z, w = n.get("rotation", [0, 0, 0, 1])
        sx, sy, sz = n.get("scale", [1, 1, 1])
        r = [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
             [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
             [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]
        return [[r[0][0] * sx, r[0][1] * sy, r[0][2] * sz, t[0]], [r[1][0] * sx, r[1][1] * sy, r[1][2] * sz, t[1]],
                [r[2][0] * sx, r[2][1] * sy, r[2][2] * sz, t[2]], [0, 0, 0, 1]]

    def world(self, i):
        up = self.parents()
        m = self.local(i)
        while i in up:
            i = up[i][0]
            m = _mul(self.local(i), m)
        return m

    def triangles(self):
        """How many triangles the file's mesh nodes draw."""
        count = 0
        for n in self.json.get("nodes", []):
            if "mesh" in n:
                for p in self.json["meshes"][n["mesh"]]["primitives"]:
                    count += self.json["accessors"][p["indices"]]["count"] // 3
        return count


def _mul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(4)) for c in range(4)] for r in range(4)]


def _png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def check(data, name="model"):
    """The problems found in a GLB's bytes, each naming what and where; empty when the file is sound."""
    errors = []

    def err(where, what):
        errors.append("%s: %s: %s" % (name, where, what))

    if len(data) > MAX_FILE:
        err("file", "%d bytes, more than 32 MiB" % len(data))
    try:
        m = Model(data)
    except (ValueError, UnicodeDecodeError, json.JSONDecodeError, struct.error) as e:
        err("file", str(e))
        return errors
    doc = m.json
    if doc.get("asset", {}).get("version") != "2.0":
        err("asset", "version is not 2.0")
    buf_len = doc.get("buffers", [{}])[0].get("byteLength", 0) if doc.get("buffers") else 0
    if buf_len > len(m.bin):
        err("buffers[0]", "byteLength %d beyond the BIN chunk's %d bytes" % (buf_len, len(m.bin)))
    for i, v in enumerate(doc.get("bufferViews", [])):
        if v.get("byteOffset", 0) + v["byteLength"] > len(m.bin):
            err("bufferViews[%d]" % i, "runs past the end of the buffer")
    good = set()
    for i, a in enumerate(doc.get("accessors", [])):
        where = "accessors[%d]" % i
        if "sparse" in a:
            err(where, "sparse accessors are not read")
            continue
        if a.get("componentType") not in COMPONENTS or a.get("type") not in WIDTH:
            err(where, "unknown component type or type")
            continue
        vi = a.get("bufferView")
        if vi is None or vi >= len(doc.get("bufferViews", [])):
            err(where, "bufferView %s out of range" % vi)
            continue
        v = doc["bufferViews"][vi]
        size = COMPONENTS[a["componentType"]][1] * WIDTH[a["type"]]
        stride = v.get("byteStride", size)
        need = a.get("byteOffset", 0) + (a["count"] - 1) * stride + size if a["count"] else 0
        if need > v["byteLength"]:
            err(where, "needs %d bytes, its view has %d" % (need, v["byteLength"]))
            continue
        good.add(i)

    nodes = doc.get("nodes", [])
    up = m.parents()
    for c, ps in up.items():
        if c >= len(nodes):
            err("nodes", "child %d out of range" % c)
        elif len(ps) > 1:
            err("nodes[%d] %s" % (c, nodes[c].get("name")), "has %d parents" % len(ps))
    for i in range(len(nodes)):
        seen, j = set(), i
        while j in up and j not in seen:
            seen.add(j)
            j = up[j][0]
        if j in seen:
            err("nodes[%d] %s" % (i, nodes[i].get("name")), "is in a cycle")
            return errors
    for r in doc.get("scenes", [{}])[doc.get("scene", 0)].get("nodes", []):
        if r >= len(nodes) or r in up:
            err("scene", "root %d is not a root node" % r)

    skins = doc.get("skins", [])
    for si, s in enumerate(skins):
        where = "skins[%d]" % si
        joints = s.get("joints", [])
        if len(joints) > 128:
            err(where, "%d joints, more than 128" % len(joints))
        if any(j >= len(nodes) for j in joints):
            err(where, "a joint is not a node")
            continue
        if len(set(joints)) != len(joints):
            err(where, "a joint is listed twice")
        if "inverseBindMatrices" in s:
            ai = s["inverseBindMatrices"]
            if ai not in good:
                continue
            ibm = m.read(ai)
            if len(ibm) != len(joints):
                err(where, "%d inverse bind matrices for %d joints" % (len(ibm), len(joints)))
                continue
            for j, flat in zip(joints, ibm):
                inv = [[flat[c * 4 + r] for c in range(4)] for r in range(4)]
                prod = _mul(inv, m.world(j))
                off = max(abs(prod[r][c] - (1.0 if r == c else 0.0)) for r in range(4) for c in range(4))
                if off > 1e-4:
                    err(where, "inverse bind matrix of joint %s does not invert its bind pose (off by %.4g)"
                        % (nodes[j].get("name"), off))

    for mi, mesh in enumerate(doc.get("meshes", [])):
        skin_joints = None
        for n in nodes:
            if n.get("mesh") == mi and "skin" in n:
                skin_joints = len(skins[n["skin"]]["joints"]) if n["skin"] < len(skins) else 0
        for pi, p in enumerate(mesh.get("primitives", [])):
            where = "meshes[%d] %s primitive %d" % (mi, mesh.get("name"), pi)
            if p.get("mode", 4) != 4:
                err(where, "mode %s, not triangles" % p.get("mode"))
                continue
            attrs = p.get("attributes", {})
            if "POSITION" not in attrs:
                err(where, "no POSITION")
                continue
            if any(a not in good for a in attrs.values()) or p.get("indices", 0) not in good:
                err(where, "reads a broken accessor")
                continue
            pa = doc["accessors"][attrs["POSITION"]]
            count = pa["count"]
            if count > 65536:
                err(where, "%d vertices, more than 65,536" % count)
            for key, ai in attrs.items():
                if doc["accessors"][ai]["count"] != count:
                    err(where, "%s has %d values for %d vertices" % (key, doc["accessors"][ai]["count"], count))
            pos = m.read(attrs["POSITION"])
            lo = [min(v[i] for v in pos) for i in range(3)]
            hi = [max(v[i] for v in pos) for i in range(3)]
            if pa.get("min") is None or pa.get("max") is None:
                err(where, "POSITION has no min/max")
            elif any(abs(a - b) > 1e-6 for a, b in zip(lo + hi, pa["min"] + pa["max"])):
                err(where, "POSITION min/max %s/%s but the values span %s/%s" % (pa["min"], pa["max"], lo, hi))
            if "indices" not in p:
                err(where, "no indices")
                continue
            idx = [i[0] for i in m.read(p["indices"])]
            if len(idx) % 3:
                err(where, "%d indices, not whole triangles" % len(idx))
                continue
            bad = [i for i in idx if i >= count]
            if bad:
                err(where, "index %d out of range of %d vertices" % (bad[0], count))
                continue
            nrm = None
            if "NORMAL" in attrs:
                nrm = m.read(attrs["NORMAL"])
                worst = max(abs(math.sqrt(sum(x * x for x in v)) - 1.0) for v in nrm)
                if worst > 1e-3:
                    err(where, "a normal is %.4g off unit length" % worst)
                # Triangles wound against their normals are inside out.
                against = total = 0
                for t in range(0, len(idx), 3):
                    a, b, c = pos[idx[t]], pos[idx[t + 1]], pos[idx[t + 2]]
                    e1 = [b[i] - a[i] for i in range(3)]
                    e2 = [c[i] - a[i] for i in range(3)]
                    g = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
                    if sum(x * x for x in g) < 1e-16:
                        continue
                    s = [nrm[idx[t]][i] + nrm[idx[t + 1]][i] + nrm[idx[t + 2]][i] for i in range(3)]
                    total += 1
                    if sum(g[i] * s[i] for i in range(3)) < 0:
                        against += 1
                if total and against > total * 0.02:
                    err(where, "%d of %d triangles wound against their normals (inside out)" % (against, total))
            if ("JOINTS_0" in attrs) != ("WEIGHTS_0" in attrs):
                err(where, "JOINTS_0 and WEIGHTS_0 come together")
            elif "JOINTS_0" in attrs:
                if skin_joints is None:
                    err(where, "has joints but no node gives it a skin")
                    continue
                js, ws = m.read(attrs["JOINTS_0"]), m.read(attrs["WEIGHTS_0"])
                for k, (j, w) in enumerate(zip(js, ws)):
                    if abs(sum(w) - 1.0) > 1e-3 or min(w) < 0:
                        err(where, "vertex %d weights %s do not sum to 1" % (k, list(w)))
                        break
                    if any(jj >= skin_joints for jj, ww in zip(j, w) if ww > 0):
                        err(where, "vertex %d uses joint %s beyond the skin's %d" % (k, list(j), skin_joints))
                        break

    for ii, img in enumerate(doc.get("images", [])):
        where = "images[%d]" % ii
        if "bufferView" not in img:
            err(where, "not embedded in the file")
            continue
        size = _png_size(m.view_bytes(img["bufferView"]))
        if img.get("mimeType") != "image/png" or not size:
            err(where, "not a PNG")
        elif max(size) > 4096:
            err(where, "%dx%d, more than 4096 px a side" % size)
    for ti, t in enumerate(doc.get("textures", [])):
        if t.get("source", 0) >= len(doc.get("images", [])):
            err("textures[%d]" % ti, "source out of range")
    for mi, mat in enumerate(doc.get("materials", [])):
        tex = mat.get("pbrMetallicRoughness", {}).get("baseColorTexture")
        if tex and tex["index"] >= len(doc.get("textures", [])):
            err("materials[%d]" % mi, "texture out of range")
    return errors


if __name__ == "__main__":
    problems = []
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            problems += check(f.read(), path)
    for p in problems:
        print(p)
    sys.exit(1 if problems else 0)
