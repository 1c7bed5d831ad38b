# Tests of the model tool: the checker catches broken files, the skinned bodies bend without tearing, and
# the files keep the contract with the templates, the view models, the menu's skins and the clips.
#   python3 -m unittest discover -s tools/models -p "test_*.py"
import json
import math
import os
import struct
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, HERE)

import check  # noqa: E402
import gen  # noqa: E402
import glb  # noqa: E402
import humans  # noqa: E402
import preview  # noqa: E402
from geom import Mesh, loft, rbox  # noqa: E402

_built = None


def built():
    global _built
    if _built is None:
        _built = gen.build()
    return _built


def model(name):
    return check.Model(built()[name][1])


def repack(data, edit_json=None, edit_bin=None):
    # The GLB rebuilt after editing its JSON and/or its BIN chunk.
    m = check.Model(data)
    doc, binary = m.json, bytearray(m.bin)
    if edit_json:
        edit_json(doc)
    if edit_bin:
        edit_bin(doc, binary)
    js = json.dumps(doc).encode()
    while len(js) % 4:
        js += b" "
    total = 28 + len(js) + len(binary)
    return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<I", len(js)) + b"JSON" + js +
            struct.pack("<I", len(binary)) + b"BIN\0" + bytes(binary))


def accessor_offset(doc, index):
    a = doc["accessors"][index]
    return doc["bufferViews"][a["bufferView"]].get("byteOffset", 0) + a.get("byteOffset", 0)


def two_bone_limb(flip=False):
    # A small skinned limb: a tube hanging from "Upper" with "Lower" at its middle, blended at the joint.
    upper = glb.Node("Upper", (0.0, 1.0, 0.0))
    lower = glb.Node("Lower", (0.0, -0.5, 0.0))
    upper.add(lower)

    def w(y):
        s = min(1.0, max(0.0, (0.55 - y) / 0.1))
        return [(n, x) for n, x in (("Upper", 1 - s), ("Lower", s)) if x > 0]
    mesh = loft([(0.0, 0, 0, 0, 0), (0.05, 0, 0, 0.05, 0.05), (0.5, 0, 0, 0.05, 0.05), (0.95, 0, 0, 0.05, 0.05),
                 (1.0, 0, 0, 0, 0)], 8, w)
    if flip:
        mesh.tri = [(a, c, b) for a, b, c in mesh.tri]
    mat = glb.Material("Skin", (0.8, 0.6, 0.5))
    body = glb.Node("Body", (0, 0, 0), [(mesh, mat)], skin=[upper, lower])
    return glb.write([body, upper])


class CheckerTest(unittest.TestCase):
    def test_a_sound_file_passes_and_each_fault_is_named(self):
        good = two_bone_limb()
        self.assertEqual(check.check(good, "limb"), [])

        def bad_index(doc, b):
            at = accessor_offset(doc, doc["meshes"][0]["primitives"][0]["indices"])
            b[at:at + 2] = struct.pack("<H", 9999)

        def bad_weight(doc, b):
            at = accessor_offset(doc, doc["meshes"][0]["primitives"][0]["attributes"]["WEIGHTS_0"])
            b[at:at + 4] = struct.pack("<f", 0.5)

        def bad_normal(doc, b):
            at = accessor_offset(doc, doc["meshes"][0]["primitives"][0]["attributes"]["NORMAL"])
            b[at:at + 4] = struct.pack("<f", 3.0)

        def moved_bone(doc):
            doc["nodes"][doc["skins"][0]["joints"][1]]["translation"] = [0.0, -0.4, 0.0]

        def second_parent(doc):
            doc["nodes"][0].setdefault("children", []).append(doc["skins"][0]["joints"][1])

        def wrong_bounds(doc):
            doc["accessors"][doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"]]["max"][1] = 5.0

        def joint_not_node(doc):
            doc["skins"][0]["joints"][1] = 99

        cases = [
            ("an index past the vertices", repack(good, edit_bin=bad_index), "out of range"),
            ("weights summing to 1.5", repack(good, edit_bin=bad_weight), "do not sum to 1"),
            ("a normal three long", repack(good, edit_bin=bad_normal), "unit length"),
            ("a bone moved after binding", repack(good, edit_json=moved_bone), "does not invert"),
            ("a node with two parents", repack(good, edit_json=second_parent), "2 parents"),
            ("POSITION max too high", repack(good, edit_json=wrong_bounds), "min/max"),
            ("a joint that is no node", repack(good, edit_json=joint_not_node), "not a node"),
            ("triangles wound inside out", two_bone_limb(flip=True), "inside out"),
            ("a truncated file", good[:len(good) // 2], "length"),
        ]
        for what, data, expected in cases:
            with self.subTest(what):
                errors = check.check(data, "limb")
                self.assertTrue(any(expected in e for e in errors), "%s: %s" % (what, errors))


def torn(rest, posed):
    # How far apart points that were one point at rest end up: a crack opens where the skin splits.
    groups = {}
    for t0, t1 in zip(rest, posed):
        for p, q in zip(t0[:3], t1[:3]):
            groups.setdefault(tuple(round(x, 5) for x in p), []).append(q)
    return max(max(math.dist(qs[0], q) for q in qs) for qs in groups.values())


def stretch(rest, posed):
    # The most any triangle edge grows or shrinks when the bones turn, as ratios.
    longest, shortest = 1.0, 1.0
    for (a, b, c, _), (p, q, r, _) in zip(rest, posed):
        for (u, v), (s, t) in (((a, b), (p, q)), ((b, c), (q, r)), ((c, a), (r, p))):
            l0 = math.dist(u, v)
            if l0 > 1e-4:
                k = math.dist(s, t) / l0
                longest, shortest = max(longest, k), min(shortest, k)
    return longest, shortest


class WriterTest(unittest.TestCase):
    def test_the_writer_refuses_what_the_game_cannot_load(self):
        bone = glb.Node("Bone", (0.0, 1.0, 0.0))
        mat = glb.Material("M", (1, 1, 1))
        unweighted = rbox((0.1, 0.1, 0.1), 0.0)
        stranger = rbox((0.1, 0.1, 0.1), 0.0).bind([("Elsewhere", 1.0)])
        huge = Mesh()
        for i in range(70000):
            huge.vertex((i * 1e-3, 0.0, 0.0), (0, 1, 0))
        huge.tri = [(0, 1, 2)]
        cases = [
            ("a skinned vertex without weights", [glb.Node("Body", (0, 0, 0), [(unweighted, mat)], skin=[bone]), bone],
             "vertex 0 of a skinned mesh has no weights"),
            ("a weight on a bone the skin lacks", [glb.Node("Body", (0, 0, 0), [(stranger, mat)], skin=[bone]), bone],
             "Elsewhere"),
            ("more vertices than a primitive holds", [glb.Node("Big", (0, 0, 0), [(huge, mat)])], "65,536"),
            ("a node in the tree twice", [bone, glb.Node("Up", (0, 0, 0), children=[bone])], "appears twice"),
        ]
        for what, roots, expected in cases:
            with self.subTest(what):
                with self.assertRaises(ValueError) as caught:
                    glb.write(roots)
                self.assertIn(expected, str(caught.exception))


class SkinningTest(unittest.TestCase):
    def test_joints_bend_without_cracks(self):
        for name in ("EnemySoldier", "CommandoElite"):
            m = model(name)
            rest = preview.triangles(m)
            for bone, turn in (("LeftLowerLeg", (90, 0, 0)), ("RightLowerArm", (-100, 0, 0)),
                               ("LeftUpperLeg", (-70, 0, 0)), ("RightUpperArm", (0, 0, 80)), ("Spine", (30, 0, 0)),
                               ("LeftFoot", (30, 0, 0)), ("Head", (20, 50, 0))):
                with self.subTest(model=name, bone=bone):
                    posed = preview.triangles(m, {bone: turn})
                    self.assertLess(torn(rest, posed), 1e-4)
                    # No triangle is flung or crushed: the bend spreads over the blend zone.
                    longest, shortest = stretch(rest, posed)
                    self.assertLess(longest, 2.2)
                    self.assertGreater(shortest, 0.15)
                    moved = sum(1 for t0, t1 in zip(rest, posed) if math.dist(t0[0], t1[0]) > 1e-3)
                    self.assertGreater(moved, 50)  # the turn reached the mesh

    def test_the_crack_check_sees_two_limbs_that_only_touch(self):
        # The primitive avatars' way: an upper and a lower piece meeting at the knee, each on its own bone.
        upper = glb.Node("Upper", (0.0, 1.0, 0.0))
        lower = glb.Node("Lower", (0.0, -0.5, 0.0))
        upper.add(lower)
        top = loft([(0.5, 0, 0, 0.05, 0.05), (1.0, 0, 0, 0.05, 0.05), (1.01, 0, 0, 0, 0)], 8,
                   lambda y: [("Upper", 1.0)])
        bottom = loft([(-0.01, 0, 0, 0, 0), (0.0, 0, 0, 0.05, 0.05), (0.5, 0, 0, 0.05, 0.05)], 8,
                      lambda y: [("Lower", 1.0)])
        mat = glb.Material("M", (1, 1, 1))
        data = glb.write([glb.Node("Body", (0, 0, 0), [(top, mat), (bottom, mat)], skin=[upper, lower]), upper])
        m = check.Model(data)
        self.assertEqual(check.check(data), [])
        self.assertGreater(torn(preview.triangles(m), preview.triangles(m, {"Lower": (90, 0, 0)})), 0.02)


def template_bones(name):
    # The primitive figure the model stands in for: the enemy soldier's template, and for the commandos the
    # figure the drop zone's generator builds (their templates now name these files).
    if name.startswith("Commando"):
        sys.path.insert(0, os.path.join(ROOT, "tools", "dropzone"))
        import models as figures
        doc = figures.primitive_commando(name)
    else:
        with open(os.path.join(ROOT, "assets", "prefabs", name + ".json")) as f:
            doc = json.load(f)
    out = {}

    def walk(node, parent):
        name = node.get("name")
        if name in humans.BONE_NAMES:
            out[name] = (parent, tuple(node.get("position", [0, 0, 0])), node.get("rotation"))
            parent = name
        for c in node.get("children", []):
            walk(c, parent)
    walk(doc["root"], None)
    return out


class ContractTest(unittest.TestCase):
    def test_humanoid_skeletons_match_their_templates(self):
        for name in ("EnemySoldier", "CommandoRanger", "CommandoScout", "CommandoElite", "CommandoUrban"):
            with self.subTest(name):
                m = model(name)
                nodes = m.json["nodes"]
                up = m.parents()
                bones = template_bones(name)
                self.assertEqual(sorted(bones), sorted(humans.BONE_NAMES))
                skin = m.json["skins"][0]
                self.assertEqual([nodes[j]["name"] for j in skin["joints"]], humans.BONE_NAMES)
                for bone, (parent, pos, rotation) in bones.items():
                    i = m.node_index(bone)
                    n = nodes[i]
                    got_parent = nodes[up[i][0]]["name"] if i in up else None
                    self.assertEqual(got_parent, parent, bone)
                    t = n.get("translation", [0, 0, 0])
                    # The file is right-handed: the game's X is mirrored.
                    self.assertEqual((round(-t[0], 5) + 0.0, round(t[1], 5), round(t[2], 5)),
                                     tuple(round(p, 5) + 0.0 for p in pos), bone)
                    self.assertIn(n.get("rotation", [0, 0, 0, 1]), ([0, 0, 0, 1],), bone)
                    self.assertIsNone(rotation)
                self.assertLessEqual(m.triangles(), 6000)
                # The feet stand on the ground: the lowest vertex at the origin's height.
                low = min(p[1] for a, b, c, _ in preview.triangles(m) for p in (a, b, c))
                self.assertAlmostEqual(low, 0.0, delta=0.005)

    def test_weapons_carry_their_parts_and_the_menu_skins(self):
        sys.path.insert(0, os.path.join(ROOT, "tools", "dropzone"))
        sys.path.insert(0, os.path.join(ROOT, "tools", "menus"))
        import screens
        # Menu weapon k is the kit's slot k + 2.
        kit = ["M1911", "Shotgun", "MP5", "AK47", "M4", "Sniper"]
        menu_skins = {kit[k]: w[6] for k, w in enumerate(screens.WEAPONS)}
        for weapon in ("Knife", "M1911", "Shotgun", "MP5", "AK47", "M4", "Sniper", "MachineGun", "Grenade",
                       "Crossbow"):
            with self.subTest(weapon):
                m = model("Weapon" + weapon)
                names = [n["name"] for n in m.json["nodes"]]
                for part in ("Magazine", "Muzzle", "Ejection", "RightHandGrip", "LeftHandGrip"):
                    self.assertIn(part, names)
                self.assertEqual(m.json["nodes"][m.json["scenes"][0]["nodes"][0]]["name"], weapon)
                self.assertLessEqual(m.triangles(), 3000)
                # Nothing reaches past the muzzle along the bore, and the muzzle is the front of the gun.
                tris = preview.triangles(m)
                front = max(p[2] for a, b, c, _ in tris for p in (a, b, c))
                muzzle = m.world(m.node_index("Muzzle"))
                self.assertLess(abs(front - muzzle[2][3]), 0.012 if weapon != "Grenade" else 0.02)
                finishes = [x["name"] for x in m.json["materials"] if x["name"].startswith("Finish ")]
                for skin in menu_skins.get(weapon, []):
                    self.assertIn("Finish " + skin, finishes)
                used = {p["material"] for mesh in m.json["meshes"] for p in mesh["primitives"]}
                first = [i for i, x in enumerate(m.json["materials"]) if x["name"].startswith("Finish ")]
                self.assertTrue(any(i in used for i in first))

    def test_moving_parts_sit_where_the_game_moves_them(self):
        sys.path.insert(0, os.path.join(ROOT, "tools", "extraction"))
        sys.path.insert(0, os.path.join(ROOT, "tools", "dropzone"))
        import heli
        m = model("Helicopter")
        for node, hub in (("MainRotor", heli.HUB), ("TailRotor", heli.TAIL_HUB)):
            t = m.json["nodes"][m.node_index(node)]["translation"]
            self.assertEqual([round(-t[0], 4), round(t[1], 4), round(t[2], 4)], [float(h) for h in hub], node)
        # The aeroplane's propellers are where PropellerSpin turns them.
        plane = model("TransportAeroplane")
        with open(os.path.join(ROOT, "assets", "anim", "animations", "PropellerSpin.json")) as f:
            paths = [c["path"] for c in json.load(f)["curves"]]
        nodes = plane.json["nodes"]
        for path in paths:
            engine, prop = path.split("/")
            i = plane.node_index(engine)
            self.assertIsNotNone(i, path)
            self.assertIn(prop, [nodes[c]["name"] for c in nodes[i].get("children", [])], path)
        # The chest's lid hangs from its back edge: all of it ahead of and above the hinge (but for its bands'
        # thickness).
        chest = model("RewardChest")
        lid = chest.json["nodes"][chest.node_index("Lid")]
        pos = [p for prim in chest.json["meshes"][lid["mesh"]]["primitives"]
               for p in chest.read(prim["attributes"]["POSITION"])]
        self.assertGreaterEqual(min(p[2] for p in pos), -0.01)
        self.assertGreater(max(p[2] for p in pos), 0.4)
        self.assertGreaterEqual(min(p[1] for p in pos), -0.04)


class OutputTest(unittest.TestCase):
    def test_the_files_in_assets_are_the_tool_s_and_a_run_repeats_itself(self):
        again = gen.build()
        for name, (kind, data) in built().items():
            with self.subTest(name):
                self.assertEqual(again[name][1], data)
                with open(os.path.join(gen.OUT, name + ".glb"), "rb") as f:
                    self.assertEqual(f.read(), data, "stale: run tools/models/gen.py")

    def test_png_round_trip(self):
        pixels = bytes([255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110,
                        120])
        w, h, rows = preview._decode_png(glb.png(3, 2, pixels))
        self.assertEqual((w, h, b"".join(rows)), (3, 2, pixels))


if __name__ == "__main__":
    unittest.main()
