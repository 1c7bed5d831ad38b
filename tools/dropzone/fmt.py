import json, re, math

def r(x, n=3):
    if isinstance(x, float):
        v = round(x, n)
        if v == int(v) and abs(v) < 1e6:
            return int(v)
        return v
    return x

def clean(o):
    if isinstance(o, dict):
        return {k: clean(v) for k, v in o.items()}
    if isinstance(o, list):
        return [clean(v) for v in o]
    return r(o)

def dumps(o):
    s = json.dumps(clean(o), indent=2)
    # number arrays on one line
    def join(m):
        inner = re.sub(r"\s+", " ", m.group(1)).strip()
        return "[" + inner + "]"
    s = re.sub(r"\[((?:\s*-?[0-9.eE+-]+,?)+\s*)\]", join, s)
    # short flat dicts on one line
    def joind(m):
        body = m.group(0)
        flat = re.sub(r"\s*\n\s*", " ", body)
        flat = flat.replace("{ ", "{").replace(" }", "}")
        return flat if len(flat) < 118 else body
    s = re.sub(r"\{[^{}\[\]]*\}", joind, s)
    s = re.sub(r"\{[^{}]*\}", joind, s)
    # arrays of short strings / refs on one line
    def joins(m):
        flat = re.sub(r"\s*\n\s*", " ", m.group(0)).replace("[ ", "[").replace(" ]", "]")
        return flat if len(flat) < 118 else m.group(0)
    s = re.sub(r"\[[^\[\]{}]*\]", joins, s)
    return s + "\n"

import os
MISSING = set(filter(None, os.environ.get("MISSING_TYPES", "").split(",")))

def strip(o):
    if isinstance(o, dict):
        if "components" in o:
            o["components"] = [c for c in o["components"] if c.get("type") not in MISSING]
            if not o["components"]:
                del o["components"]
        for v in o.values():
            strip(v)
    elif isinstance(o, list):
        for v in o:
            strip(v)
    return o

def write(path, o):
    strip(o)
    with open(path, "w") as f:
        f.write(dumps(o))

# Euler (degrees, engine order: Z, then X, then Y) that turns +Y onto direction d (no yaw).
def align_y(d):
    x, y, z = d
    l = math.sqrt(x * x + y * y + z * z)
    x, y, z = x / l, y / l, z / l
    zr = math.degrees(math.asin(max(-1, min(1, -x))))
    a = math.degrees(math.atan2(z, y))
    return [a, 0.0, zr]

def cyl_between(p, q, radius, mat, name):
    mid = [(p[i] + q[i]) / 2 for i in range(3)]
    d = [q[i] - p[i] for i in range(3)]
    L = math.sqrt(sum(v * v for v in d))
    return {"name": name, "position": mid, "rotation": align_y(d), "scale": [radius * 2, L / 2, radius * 2],
            "components": [mesh("Cylinder", mat, shadows=False)]}

def mesh(kind, mat, shadows=True):
    c = {"type": "MeshRenderer", "mesh": kind, "material": mat}
    if not shadows:
        c["castShadows"] = False
    return c

def mat(color, texture=None, scale=None, emissive=False):
    m = {"color": list(color) if len(color) == 4 else list(color) + [1]}
    if texture:
        m["texture"] = texture
    if scale is not None:
        m["textureScale"] = scale
    if emissive:
        m["emissive"] = True
    return m

def part(name, kind, m, position=(0, 0, 0), scale=(1, 1, 1), rotation=None, shadows=True, children=None):
    o = {"name": name, "position": list(position)}
    if rotation is not None:
        o["rotation"] = list(rotation)
    o["scale"] = list(scale)
    o["components"] = [mesh(kind, m, shadows)]
    if children:
        o["children"] = children
    return o

def node(name, position=(0, 0, 0), children=None, rotation=None, components=None, **extra):
    o = {"name": name}
    o.update(extra)
    o["position"] = list(position)
    if rotation is not None:
        o["rotation"] = list(rotation)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o
