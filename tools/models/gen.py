# Writes the game's models into assets/models/ as glTF 2.0 binaries (.glb), built from code here with the
# standard library only; the same run writes the same bytes. Run it after changing any of them:
#   python3 tools/models/gen.py            write every model, check each, print its triangles and size
#   python3 tools/models/gen.py --verify   write nothing; fail if a file in assets/models/ is stale or missing
#
# The node and bone names are the contract: a file may be replaced by an artist's model that keeps them.
# Frame: metres, +Y up, front +Z, the file right-handed (its model's own left at +X; the game mirrors X).
#
# Humanoids (EnemySoldier, CommandoRanger, CommandoScout, CommandoElite, CommandoUrban): roots "Body" (the
#   skinned mesh) and "Hips", the skeleton of the game's 17 bones Hips > Spine > Chest > Neck > Head,
#   Chest > LeftUpperArm > LeftLowerArm > LeftHand (and Right...), Hips > LeftUpperLeg > LeftLowerLeg >
#   LeftFoot (and Right...), each at the primitive avatar's rest position, unrotated; origin at the feet.
#   Under Head: "Headgear" (helmet or beret) and, for the commandos, "Goggles", rigid; under each hand an
#   empty "LeftGrip" / "RightGrip" where a held weapon's hand grip goes.
# Weapons (WeaponKnife, WeaponM1911, WeaponShotgun, WeaponMP5, WeaponAK47, WeaponM4, WeaponSniper,
#   WeaponMachineGun, WeaponGrenade, WeaponCrossbow): the view model's frame (the receiver's middle at the
#   origin, +Z out of the barrel); a root named as the kit's weapon with "Magazine", "Muzzle", "Ejection",
#   "RightHandGrip", "LeftHandGrip" (and "Slide", "Pump", "Bolt", "Lever" where they move); materials
#   "Finish <texture>" are the skins, the first the one in use (see weapons.py).
# FirstPersonHands: roots "Arms" (skinned) and "LeftForearm", "RightForearm" with their hand and finger
#   bones and "LeftGrip", "RightGrip" (see hands.py).
# Helicopter: "MainRotor" (turns about Y) and "TailRotor" (about X) at their hubs, "Door", "Skids".
# TransportAeroplane: "Engine -9", "Engine -5", "Engine +5", "Engine +9" each with its "Prop" (turns about
#   Z), "Cabin", "Ramp" (hinged at the cabin floor's back edge), "Door".
# Canopy: the ram-air wing with lines, risers and slider. RewardChest: "Lid" (hinged at the back, opens
#   about X) and "Item" inside.
# Props: OilBarrel, OilBarrelRed, SandbagWall, FenceWood, FenceWire, Crate, CrateLarge, Jeep and Truck
#   (wheels "WheelFrontLeft", "WheelFrontRight", "WheelRearLeft", "WheelRearRight", turning about X),
#   TreePine, TreeBroadleaf, Rock, RockLarge.
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import check  # noqa: E402
import glb  # noqa: E402
import hands  # noqa: E402
import humans  # noqa: E402
import props  # noqa: E402
import vehicles  # noqa: E402
import weapons  # noqa: E402

OUT = os.path.join(HERE, "..", "..", "assets", "models")

# Triangle budgets by kind: a humanoid, a weapon, anything else.
BUDGET = {"humanoid": 6000, "weapon": 3000, "other": 12000}


def all_models():
    """name -> (kind, root nodes), in a fixed order."""
    out = {}
    for name, roots in humans.models().items():
        out[name] = ("humanoid", roots)
    for name, roots in weapons.models().items():
        out[name] = ("weapon", roots)
    for module in (hands, vehicles, props):
        for name, roots in module.models().items():
            out[name] = ("other", roots)
    return out


def build():
    """name -> (kind, GLB bytes); raises when a model fails its check or its budget."""
    files = {}
    problems = []
    for name, (kind, roots) in all_models().items():
        data = glb.write(roots)
        problems += check.check(data, name)
        tris = check.Model(data).triangles()
        if tris > BUDGET[kind]:
            problems.append("%s: %d triangles, over the %s budget of %d" % (name, tris, kind, BUDGET[kind]))
        files[name] = (kind, data)
    if problems:
        raise SystemExit("\n".join(problems))
    return files


def main(argv):
    verify = "--verify" in argv
    files = build()
    stale = []
    if not verify:
        os.makedirs(OUT, exist_ok=True)
    for name, (kind, data) in files.items():
        path = os.path.join(OUT, name + ".glb")
        if verify:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(name)
            except FileNotFoundError:
                stale.append(name)
            continue
        with open(path, "wb") as f:
            f.write(data)
        print("%-20s %-9s %6d triangles %8d bytes" % (name, kind, check.Model(data).triangles(), len(data)))
    if verify and stale:
        raise SystemExit("stale or missing in assets/models/: " + ", ".join(stale) + " (run tools/models/gen.py)")


if __name__ == "__main__":
    main(sys.argv[1:])
