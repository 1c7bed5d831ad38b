# The GLB writer: a node tree of meshes, materials, embedded PNG textures and skins, written as one binary
# glTF 2.0 file (a JSON chunk and a BIN chunk). Models are built in the game's frame (+X right); the file is
# the standard right-handed one, so X is mirrored here: positions, normals and translations negate X,
# rotations (x, y, z, w) become (x, -y, -z, w), and triangles wind the other way round.
import array
import json
import struct
import zlib

from geom import Mesh

GL_FLOAT, GL_UBYTE, GL_USHORT, GL_UINT = 5126, 5121, 5123, 5125
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963


def png(width, height, rgba):
    """A PNG of 8-bit RGBA rows from a flat bytes-like of width * height * 4."""
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)
        raw += rgba[y * stride:(y + 1) * stride]

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


class Texture:
    def __init__(self, name, png_bytes):
        self.name, self.png = name, png_bytes


class Material:
    def __init__(self, name, color, metallic=0.0, roughness=0.8, emissive=None, texture=None, double_sided=False,
                 alpha=None):
        self.name = name
        self.color = tuple(color) if len(color) == 4 else tuple(color) + (1.0,)
        self.metallic, self.roughness = metallic, roughness
        self.emissive, self.texture, self.double_sided, self.alpha = emissive, texture, double_sided, alpha


class Node:
    def __init__(self, name, t=(0.0, 0.0, 0.0), parts=None, children=None, r=None, s=None, skin=None):
        self.name = name
        self.t = tuple(t)
        self.r, self.s = r, s
        self.parts = list(parts or [])  # [(Mesh, Material)]
        self.children = list(children or [])
        self.skin = skin  # [Node] joints, for a skinned mesh node

    def add(self, *nodes):
        self.children += nodes
        return self

    def find(self, name):
        if self.name == name:
            return self
        for c in self.children:
            f = c.find(name)
            if f:
                return f
        return None

    def walk(self):
        yield self
        for c in self.children:
            yield from c.walk()


def _mirror_q(q):
    return (q[0], -q[1], -q[2], q[3])


def _round(v):
    return [round(float(x), 6) + 0.0 for x in v]


def _mat4_trs(t, r, s):
    x, y, z, w = r if r else (0.0, 0.0, 0.0, 1.0)
    sx, sy, sz = s if s else (1.0, 1.0, 1.0)
    m = [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
         [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
         [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]
    return [[m[0][0] * sx, m[0][1] * sy, m[0][2] * sz, t[0]],
            [m[1][0] * sx, m[1][1] * sy, m[1][2] * sz, t[1]],
            [m[2][0] * sx, m[2][1] * sy, m[2][2] * sz, t[2]],
            [0.0, 0.0, 0.0, 1.0]]


def mat4_mul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(4)) for c in range(4)] for r in range(4)]


def mat4_inverse_affine(m):
    # Rotation and scale block inverted by cofactors, then the translation.
    a = [row[:3] for row in m[:3]]
    det = (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]))
    inv = [[0.0] * 3 for _ in range(3)]
    for r in range(3):
        for c in range(3):
            r1, r2 = [i for i in range(3) if i != c]
            c1, c2 = [i for i in range(3) if i != r]
            inv[r][c] = ((-1) ** (r + c)) * (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / det
    t = [-sum(inv[r][k] * m[k][3] for k in range(3)) for r in range(3)]
    return [inv[0] + [t[0]], inv[1] + [t[1]], inv[2] + [t[2]], [0.0, 0.0, 0.0, 1.0]]


class _Writer:
    def __init__(self):
        self.bin = bytearray()
        self.doc = {"asset": {"version": "2.0", "generator": "dropfront tools/models"}, "scene": 0, "scenes": [],
                    "nodes": [], "meshes": [], "materials": [], "accessors": [], "bufferViews": [],
                    "buffers": [], "textures": [], "images": [], "samplers": [], "skins": []}
        self.materials = {}
        self.textures = {}

    def view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        v = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            v["target"] = target
        self.bin += data
        self.doc["bufferViews"].append(v)
        return len(self.doc["bufferViews"]) - 1

    def accessor(self, values, kind, comp, target=ARRAY_BUFFER, bounds=False, normalized=False):
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[kind]
        code = {GL_FLOAT: "f", GL_UBYTE: "B", GL_USHORT: "H", GL_UINT: "I"}[comp]
        flat = array.array(code, [x for v in values for x in (v if width > 1 else (v,))])
        data = flat.tobytes()
        if comp in (GL_UBYTE, GL_USHORT):
            while len(data) % 4:
                data += b"\0"
        acc = {"bufferView": self.view(data, target), "componentType": comp, "count": len(values), "type": kind}
        if normalized:
            acc["normalized"] = True
        if bounds:
            acc["min"] = [min(flat[i::width]) for i in range(width)]
            acc["max"] = [max(flat[i::width]) for i in range(width)]
        self.doc["accessors"].append(acc)
        return len(self.doc["accessors"]) - 1

    def texture(self, tex):
        if tex.name not in self.textures:
            if not self.doc["samplers"]:
                self.doc["samplers"].append({"magFilter": 9729, "minFilter": 9987, "wrapS": 10497, "wrapT": 10497})
            self.doc["images"].append({"name": tex.name, "mimeType": "image/png", "bufferView": self.view(tex.png)})
            self.doc["textures"].append({"name": tex.name, "sampler": 0, "source": len(self.doc["images"]) - 1})
            self.textures[tex.name] = len(self.doc["textures"]) - 1
        return self.textures[tex.name]

    def material(self, m):
        if m.name in self.materials:
            return self.materials[m.name]
        pbr = {"baseColorFactor": _round(m.color), "metallicFactor": m.metallic, "roughnessFactor": m.roughness}
        if m.texture:
            pbr["baseColorTexture"] = {"index": self.texture(m.texture)}
        out = {"name": m.name, "pbrMetallicRoughness": pbr}
        if m.emissive:
            out["emissiveFactor"] = _round(m.emissive)
        if m.double_sided:
            out["doubleSided"] = True
        if m.alpha:
            out["alphaMode"] = m.alpha
        self.doc["materials"].append(out)
        self.materials[m.name] = len(self.doc["materials"]) - 1
        return self.materials[m.name]

    def mesh(self, name, parts, joint_index):
        merged = {}
        order = []
        for mesh, mat in parts:
            if mat.name not in merged:
                merged[mat.name] = (Mesh(), mat)
                order.append(mat.name)
            merged[mat.name][0].extend(mesh)
        prims = []
        for key in order:
            mesh, mat = merged[key]
            if not mesh.tri:
                continue
            if len(mesh.p) > 65536:
                raise ValueError("%s: %d vertices in one primitive (at most 65,536)" % (name, len(mesh.p)))
            attrs = {
                "POSITION": self.accessor([(-p[0], p[1], p[2]) for p in mesh.p], "VEC3", GL_FLOAT, bounds=True),
                "NORMAL": self.accessor([(-n[0], n[1], n[2]) for n in mesh.n], "VEC3", GL_FLOAT),
                "TEXCOORD_0": self.accessor(mesh.uv, "VEC2", GL_FLOAT),
            }
            if joint_index is not None:
                joints, weights = [], []
                for i, w in enumerate(mesh.w):
                    if not w:
                        raise ValueError("%s: vertex %d of a skinned mesh has no weights" % (name, i))
                    unknown = [b for b, _ in w if b not in joint_index]
                    if unknown:
                        raise ValueError("%s: vertex %d is weighted to %s, not a joint of its skin"
                                         % (name, i, unknown[0]))
                    w = sorted(w, key=lambda bw: -bw[1])[:4]
                    total = sum(x for _, x in w)
                    js = [joint_index[b] for b, _ in w] + [0] * (4 - len(w))
                    ws = [x / total for _, x in w] + [0.0] * (4 - len(w))
                    joints.append(js)
                    weights.append(ws)
                attrs["JOINTS_0"] = self.accessor(joints, "VEC4", GL_UBYTE)
                attrs["WEIGHTS_0"] = self.accessor(weights, "VEC4", GL_FLOAT)
            comp = GL_USHORT if len(mesh.p) <= 65535 else GL_UINT
            indices = [(a, c, b) for a, b, c in mesh.tri]  # mirrored: wind the other way
            idx = self.accessor([i for t in indices for i in t], "SCALAR", comp, ELEMENT_ARRAY_BUFFER)
            prims.append({"attributes": attrs, "indices": idx, "material": self.material(mat), "mode": 4})
        self.doc["meshes"].append({"name": name, "primitives": prims})
        return len(self.doc["meshes"]) - 1


def write(roots):
    """The GLB bytes of a scene with these root nodes."""
    w = _Writer()
    index = {}
    parent = {}
    order = []

    def number(node, up):
        if id(node) in index:
            raise ValueError("node %s appears twice in the tree" % node.name)
        index[id(node)] = len(order)
        parent[id(node)] = up
        order.append(node)
        for c in node.children:
            number(c, node)

    for r in roots:
        number(r, None)

    def local(node):
        t = (-node.t[0], node.t[1], node.t[2])
        return _mat4_trs(t, _mirror_q(node.r) if node.r else None, node.s)

    def world(node):
        m = local(node)
        up = parent[id(node)]
        while up is not None:
            m = mat4_mul(local(up), m)
            up = parent[id(up)]
        return m

    for node in order:
        out = {"name": node.name}
        if any(node.t):
            out["translation"] = _round((-node.t[0], node.t[1], node.t[2]))
        if node.r:
            out["rotation"] = _round(_mirror_q(node.r))
        if node.s:
            out["scale"] = _round(node.s)
        if node.children:
            out["children"] = [index[id(c)] for c in node.children]
        w.doc["nodes"].append(out)
    for node in order:
        out = w.doc["nodes"][index[id(node)]]
        joint_index = None
        if node.skin:
            joint_index = {j.name: k for k, j in enumerate(node.skin)}
            ibms = []
            for j in node.skin:
                inv = mat4_inverse_affine(world(j))
                ibms.append([inv[r][c] for c in range(4) for r in range(4)])  # column-major
            out["skin"] = len(w.doc["skins"])
            w.doc["skins"].append({"name": node.name, "joints": [index[id(j)] for j in node.skin],
                                   "inverseBindMatrices": w.accessor(ibms, "MAT4", GL_FLOAT, target=None)})
        if node.parts:
            out["mesh"] = w.mesh(node.name, node.parts, joint_index)
    # Materials no mesh uses yet (a weapon's other skins) still go in the file, after the used ones.
    for node in order:
        for mat in getattr(node, "extra_materials", []):
            w.material(mat)
    w.doc["scenes"].append({"nodes": [index[id(r)] for r in roots]})
    while len(w.bin) % 4:
        w.bin.append(0)
    w.doc["buffers"].append({"byteLength": len(w.bin)})
    for key in ("textures", "images", "samplers", "skins", "materials", "meshes"):
        if not w.doc[key]:
            del w.doc[key]
    js = json.dumps(w.doc, separators=(",", ":")).encode()
    while len(js) % 4:
        js += b" "
    total = 12 + 8 + len(js) + 8 + len(w.bin)
    return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<I", len(js)) + b"JSON" + js +
            struct.pack("<I", len(w.bin)) + b"BIN\0" + bytes(w.bin))
