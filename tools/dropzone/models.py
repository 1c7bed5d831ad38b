from fmt import *

# The four commandos of the character selection, and the enemy paratrooper.
CHARACTERS = {
    "CommandoRanger": dict(
        title="Ranger", uniform=mat([0.86, 0.92, 0.8], "camo_woodland", 2.2), skin=[0.82, 0.64, 0.5],
        head="helmet", headgear=mat([0.55, 0.62, 0.45], "camo_woodland", 2.5), lens=[0.95, 0.55, 0.15],
        strap=[0.12, 0.12, 0.1], vest=[0.28, 0.33, 0.22], harness=[0.15, 0.15, 0.13], container=[0.3, 0.36, 0.24],
        boots=[0.2, 0.15, 0.1], gloves=[0.16, 0.15, 0.12], patch=[0.2, 0.5, 0.9]),
    "CommandoScout": dict(
        title="Scout", uniform=mat([0.95, 0.86, 0.66], "camo_woodland", 2.2), skin=[0.6, 0.42, 0.3],
        head="beret", headgear=mat([0.5, 0.08, 0.12]), lens=[0.1, 0.1, 0.12],
        strap=[0.08, 0.08, 0.08], vest=[0.52, 0.44, 0.3], harness=[0.3, 0.22, 0.12], container=[0.55, 0.47, 0.32],
        boots=[0.42, 0.3, 0.18], gloves=[0.4, 0.3, 0.2], patch=[0.95, 0.75, 0.2]),
    "CommandoUrban": dict(
        title="Urban", uniform=mat([0.92, 0.93, 0.98], "camo_urban", 2.2), skin=[0.9, 0.74, 0.6],
        head="helmet", headgear=mat([0.14, 0.14, 0.16], "carbon", 3), lens=[0.35, 0.75, 0.95],
        strap=[0.1, 0.1, 0.12], vest=[0.12, 0.13, 0.15], harness=[0.05, 0.05, 0.06], container=[0.2, 0.22, 0.28],
        boots=[0.06, 0.06, 0.07], gloves=[0.08, 0.08, 0.09], patch=[0.9, 0.2, 0.2]),
    "CommandoElite": dict(
        title="Elite", uniform=mat([0.55, 0.55, 0.6], "carbon", 2.5), skin=[0.46, 0.31, 0.22],
        head="beret", headgear=mat([0.75, 0.1, 0.08]), lens=[0.95, 0.78, 0.25],
        strap=[0.75, 0.6, 0.2], vest=[0.2, 0.2, 0.22], harness=[0.6, 0.48, 0.15], container=[0.12, 0.12, 0.14],
        boots=[0.05, 0.05, 0.05], gloves=[0.05, 0.05, 0.05], patch=[0.95, 0.8, 0.3]),
    "EnemyDiverModel": dict(
        title="Enemy", uniform=mat([0.8, 0.74, 0.6], "camo_desert", 2.2), skin=[0.8, 0.62, 0.48],
        head="helmet", headgear=mat([0.42, 0.38, 0.27], "camo_desert", 2.5), lens=[0.6, 0.1, 0.1],
        strap=[0.1, 0.08, 0.06], vest=[0.35, 0.3, 0.2], harness=[0.1, 0.08, 0.06], container=[0.25, 0.22, 0.16],
        boots=[0.16, 0.13, 0.1], gloves=[0.15, 0.13, 0.1], patch=[0.8, 0.1, 0.08]),
}


def limb(side, c):
    s = -1 if side == "Left" else 1
    u = c["uniform"]
    arm = node(side + "UpperArm", (0.24 * s, 0.22, 0), [
        part(side + "UpperArmMesh", "Capsule", u, (0, -0.14, 0), (0.12, 0.16, 0.12)),
        node(side + "LowerArm", (0, -0.28, 0), [
            part(side + "LowerArmMesh", "Capsule", u, (0, -0.13, 0), (0.1, 0.15, 0.1)),
            node(side + "Hand", (0, -0.27, 0), [
                part(side + "HandMesh", "Sphere", mat(c["gloves"]), (0, -0.04, 0), (0.09, 0.11, 0.08)),
            ]),
        ]),
    ])
    leg = node(side + "UpperLeg", (0.1 * s, -0.05, 0), [
        part(side + "UpperLegMesh", "Capsule", u, (0, -0.22, 0), (0.16, 0.24, 0.16)),
        part(side + "LegStrap", "Cylinder", mat(c["harness"]), (0, -0.08, 0), (0.175, 0.025, 0.175)),
        node(side + "LowerLeg", (0, -0.45, 0), [
            part(side + "LowerLegMesh", "Capsule", u, (0, -0.18, 0), (0.13, 0.2, 0.13)),
            node(side + "Foot", (0, -0.42, 0), [
                part(side + "Boot", "Capsule", mat(c["boots"]), (0, -0.02, 0.05), (0.12, 0.14, 0.11), rotation=(90, 0, 0)),
            ]),
        ]),
    ])
    return arm, leg


def head(c):
    kids = [part("HeadMesh", "Sphere", mat(c["skin"]), (0, 0.1, 0.005), (0.22, 0.245, 0.23))]
    if c["head"] == "helmet":
        kids += [
            part("Helmet", "Sphere", c["headgear"], (0, 0.155, -0.01), (0.27, 0.19, 0.29)),
            part("GoggleStrap", "Cylinder", mat(c["strap"]), (0, 0.17, -0.005), (0.28, 0.02, 0.29)),
            part("GoggleLeft", "Sphere", mat(c["lens"]), (-0.05, 0.175, 0.13), (0.08, 0.05, 0.04)),
            part("GoggleRight", "Sphere", mat(c["lens"]), (0.05, 0.175, 0.13), (0.08, 0.05, 0.04)),
        ]
    else:
        kids += [
            part("Beret", "Sphere", c["headgear"], (0.025, 0.2, -0.005), (0.27, 0.09, 0.27), rotation=(0, 0, -12)),
            part("BeretBand", "Cylinder", c["headgear"], (0, 0.18, 0), (0.24, 0.015, 0.245)),
            part("BeretBadge", "Sphere", mat(c["patch"], emissive=False), (-0.05, 0.2, 0.11), (0.04, 0.04, 0.02)),
            part("GoggleStrap", "Cylinder", mat(c["strap"]), (0, 0.13, 0), (0.235, 0.018, 0.245)),
            part("GoggleLeft", "Sphere", mat(c["lens"]), (-0.05, 0.13, 0.11), (0.075, 0.045, 0.04)),
            part("GoggleRight", "Sphere", mat(c["lens"]), (0.05, 0.13, 0.11), (0.075, 0.045, 0.04)),
        ]
    return node("Neck", (0, 0.3, 0), [
        part("NeckMesh", "Cylinder", mat(c["skin"]), (0, 0.02, 0), (0.1, 0.05, 0.1)),
        node("Head", (0, 0.07, 0), kids),
    ])


# The commandos are drawn from their model files (assets/models/<name>.glb, written by tools/models), whose bones
# carry the same names and rest where the primitive figures' do; the enemy paratrooper is still built here.
MODEL_FILES = {"CommandoRanger", "CommandoScout", "CommandoUrban", "CommandoElite"}


def commando(name):
    if name in MODEL_FILES:
        # The model renderer comes first, so the animator finds the bones it builds.
        return {"root": {"name": name, "components": [{"type": "ModelRenderer", "model": name}, {"type": "Animator"}]}}
    return primitive_commando(name)


def primitive_commando(name):
    # The figure from primitives: the paratrooper's, and the skeleton the model files keep to.
    c = CHARACTERS[name]
    u = c["uniform"]
    la, ll = limb("Left", c)
    ra, rl = limb("Right", c)
    chest = node("Chest", (0, 0.2, 0), [
        part("ChestMesh", "Capsule", u, (0, 0.05, 0), (0.38, 0.27, 0.3)),
        part("Vest", "Capsule", mat(c["vest"]), (0, 0.05, 0.01), (0.4, 0.2, 0.32)),
        part("PouchLeft", "Capsule", mat(c["vest"]), (-0.09, -0.02, 0.15), (0.08, 0.06, 0.06)),
        part("PouchRight", "Capsule", mat(c["vest"]), (0.09, -0.02, 0.15), (0.08, 0.06, 0.06)),
        part("ChestStrap", "Cylinder", mat(c["harness"]), (0, 0.0, 0.005), (0.42, 0.025, 0.34)),
        part("HarnessLeft", "Capsule", mat(c["harness"]), (-0.1, 0.06, 0.15), (0.035, 0.2, 0.035), rotation=(8, 0, 8)),
        part("HarnessRight", "Capsule", mat(c["harness"]), (0.1, 0.06, 0.15), (0.035, 0.2, 0.035), rotation=(8, 0, -8)),
        part("Container", "Capsule", mat(c["container"]), (0, 0.04, -0.2), (0.34, 0.24, 0.16)),
        part("PilotChute", "Cylinder", mat(c["patch"]), (0, -0.05, -0.285), (0.09, 0.01, 0.09), rotation=(90, 0, 0)),
        head(c), la, ra,
    ])
    hips = node("Hips", (0, 0.95, 0), [
        part("HipsMesh", "Capsule", u, (0, 0, 0), (0.28, 0.18, 0.28), rotation=(0, 0, 90)),
        part("Belt", "Cylinder", mat(c["harness"]), (0, 0.06, 0), (0.34, 0.03, 0.25)),
        node("Spine", (0, 0.1, 0), [
            part("Waist", "Capsule", u, (0, 0.04, 0), (0.3, 0.14, 0.24)),
            chest,
        ]),
        ll, rl,
    ])
    return {"root": {"name": name, "components": [{"type": "Animator"}], "children": [hips]}}


def count_meshes(o):
    n = sum(1 for c in o.get("components", []) if c["type"] == "MeshRenderer")
    return n + sum(count_meshes(k) for k in o.get("children", []))
