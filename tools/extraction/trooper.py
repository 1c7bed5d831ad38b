# The trooper seated in the helicopter's open door: his animator controller and three pose clips. He sits on
# the floor's edge with his legs out over the skid, looks about, and leans out to the side the craft is
# steered to (the panel sets "isLeft" / "isRight" for a few seconds).

# Bones of the commando figure, local Euler degrees.
SEATED = {
    "Hips": [0, 0, 0],
    "LeftUpperLeg": [-82, 0, -6], "RightUpperLeg": [-80, 0, 6],
    "LeftLowerLeg": [70, 0, 0], "RightLowerLeg": [78, 0, 0],
    "LeftFoot": [-10, 0, 0], "RightFoot": [-14, 0, 0],
    "LeftUpperArm": [-28, 0, -10], "RightUpperArm": [-24, 0, 10],
    "LeftLowerArm": [-48, 0, 0], "RightLowerArm": [-52, 0, 0],
}


def pose(over):
    p = dict(SEATED)
    p.update(over)
    return p


def clip(length, frames):
    """frames: list of (seconds, {bone: euler}); bones missing from a frame keep the seated pose. The file's
    key times are fractions of the length."""
    bones = sorted({b for _, f in frames for b in f} | set(SEATED))
    out = {}
    for b in bones:
        keys = []
        for t, f in frames:
            v = f.get(b, SEATED.get(b, [0, 0, 0]))
            if not keys or keys[-1]["rotation"] != v or t == frames[-1][0]:
                keys.append({"time": t / length, "rotation": v})
        if len(keys) == 2 and keys[0]["rotation"] == keys[1]["rotation"]:
            keys = keys[:1]
        out[b] = keys
    return {"length": length, "loop": True, "bones": out}


def idle():
    # Breathing and a look up and down the valley.
    return clip(6.0, [
        (0.0, {"Spine": [-4, 0, 0], "Neck": [0, 0, 0], "Head": [6, 0, 0]}),
        (1.5, {"Spine": [-2, 0, 0], "Neck": [0, 28, 0], "Head": [4, 0, 0]}),
        (3.0, {"Spine": [-4, 0, 0], "Neck": [0, 5, 0], "Head": [10, 0, 0]}),
        (4.5, {"Spine": [-2, 0, 0], "Neck": [0, -30, 0], "Head": [4, 0, 0]}),
        (6.0, {"Spine": [-4, 0, 0], "Neck": [0, 0, 0], "Head": [6, 0, 0]}),
    ])


def lean(side):
    s = 1 if side == "left" else -1
    near, far = ("Left", "Right") if s > 0 else ("Right", "Left")
    # Out over the skid towards the turn: the near arm points the way, the far hand holds the door frame.
    held = {"Spine": [6, 0, 18 * s], "Chest": [4, 0, 8 * s], "Neck": [0, 22 * s, -8 * s], "Head": [-4, 0, 0],
            near + "UpperArm": [-80, 0, -55 * s], near + "LowerArm": [-12, 0, 0],
            far + "UpperArm": [-150, 0, 20 * s], far + "LowerArm": [-30, 0, 0],
            near + "UpperLeg": [-74, 0, -14 * s], far + "UpperLeg": [-86, 0, -4 * s]}
    sway = dict(held)
    sway["Spine"] = [8, 0, 22 * s]
    sway["Neck"] = [0, 26 * s, -8 * s]
    return clip(1.6, [(0.0, held), (0.8, sway), (1.6, held)])


def controller():
    return {
        "parameters": {
            "isIdle": {"type": "bool", "default": True},
            "isLeft": {"type": "bool"},
            "isRight": {"type": "bool"},
        },
        "entry": "Seated",
        "states": [
            {"name": "Seated", "clip": "heli_door_idle"},
            {"name": "LeanLeft", "clip": "heli_door_left"},
            {"name": "LeanRight", "clip": "heli_door_right"},
        ],
        "transitions": [
            {"from": "any", "to": "LeanLeft", "duration": 0.35, "conditions": [{"parameter": "isLeft", "is": True}]},
            {"from": "any", "to": "LeanRight", "duration": 0.35, "conditions": [{"parameter": "isRight", "is": True}]},
            {"from": "any", "to": "Seated", "duration": 0.5,
             "conditions": [{"parameter": "isIdle", "is": True}, {"parameter": "isLeft", "is": False},
                            {"parameter": "isRight", "is": False}]},
        ],
    }


def files():
    return {
        "anim/HeliTrooper.json": controller(),
        "anim/clips/heli_door_idle.json": idle(),
        "anim/clips/heli_door_left.json": lean("left"),
        "anim/clips/heli_door_right.json": lean("right"),
    }
