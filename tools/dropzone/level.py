from fmt import *
from divers import companion, MODELS
import place

RELEASE = [0, 1200, -420]  # the diver's body when the aeroplane lets it go
PLANE_Y = 1215
PLANE_SPEED = 70.0
SHOT = 12.0
Z0 = RELEASE[2] + 10 - PLANE_SPEED * SHOT  # the aeroplane's centre at the start of the shot


def plane_at(t):
    return [0.0, PLANE_Y, Z0 + PLANE_SPEED * t]


def add(a, b):
    return [a[i] + b[i] for i in range(3)]


def look(from_, to):
    dx, dy, dz = (to[i] - from_[i] for i in range(3))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = -math.degrees(math.atan2(dy, math.sqrt(dx * dx + dz * dz)))
    return [pitch, yaw, 0.0]


def lerp(a, b, u):
    return [a[i] + (b[i] - a[i]) * u for i in range(3)]


def camera_keys():
    pos, rot = [], []
    # Shot 1: outside, off the left wing, the aeroplane sweeping past.
    for k in range(10):
        t = k * 0.5
        u = t / 4.5
        off = lerp([-36, 7, 48], [-26, 1, -16], u)
        p = add(plane_at(t), off)
        aim = add(plane_at(t), [0, 0, 2 - 6 * u])
        pos.append({"time": min(t, 4.5), "value": p})
        rot.append({"time": min(t, 4.5), "value": look(p, aim)})
    # Shot 2: inside the cabin, the jumper at the open ramp.
    for t, off, pitch in ((4.501, [0.45, 0.5, 1.5], 9), (8.5, [0.3, 0.3, -3.5], 13)):
        pos.append({"time": t, "value": add(plane_at(t), off)})
        rot.append({"time": t, "value": [pitch, 180, 0]})
    # Shot 3: behind and below, looking into the lit ramp as the jumper goes.
    for k in range(8):
        t = 8.501 + k * 0.5
        if t > SHOT:
            t = SHOT
        u = (t - 8.5) / 3.5
        off = lerp([5, 2.0, -34], [2, 0.9, -21], u)
        p = add(plane_at(t), off)
        aim = add(plane_at(t), [0, -0.6, -6])
        pos.append({"time": t, "value": p})
        rot.append({"time": t, "value": look(p, aim)})
    return pos, rot


def flight_clip():
    cam_pos, cam_rot = camera_keys()
    return {"name": "AeroplaneFlight", "length": SHOT, "wrap": "clamp", "curves": [
        {"path": "Aeroplane", "position": [{"time": 0, "value": plane_at(0)}, {"time": SHOT, "value": plane_at(SHOT)}]},
        {"path": "Door Jumper", "position": [{"time": 0, "value": add(plane_at(0), [0, -1.3, -8.2])},
                                             {"time": SHOT, "value": add(plane_at(SHOT), [0, -1.3, -8.2])}]},
        {"path": "Cut Scene Particles", "position": [{"time": 0, "value": add(plane_at(0), [0, 0, -14])},
                                                     {"time": SHOT, "value": add(plane_at(SHOT), [0, 0, -14])}]},
        {"path": "Cut Scene Camera", "position": cam_pos, "rotation": cam_rot},
    ]}


def cut_scene():
    jumper_models = []
    for i, m in enumerate(MODELS):
        jumper_models.append({"@id": "jumper%d" % i, "template": m, "name": "Jumper %d" % i, "active": False})
    return {"@id": "cutscene", "name": "First Level Cut Scene", "active": False, "components": [
        {"type": "Animation", "clips": ["AeroplaneFlight"], "clip": "AeroplaneFlight", "playAutomatically": True}],
        "children": [
            {"template": "TransportAeroplane", "name": "Aeroplane", "position": plane_at(0)},
            {"name": "Door Jumper", "position": add(plane_at(0), [0, -1.3, -8.2]), "rotation": [0, 180, 0],
             "components": [{"type": "LandingCharacter", "LandingChars": ["@jumper%d" % i for i in range(4)]}],
             "children": jumper_models},
            {"@id": "cutSceneParticles", "name": "Cut Scene Particles", "active": False,
             "position": add(plane_at(0), [0, 0, -14]), "components": [{
                 "type": "ParticleSystem", "duration": 5, "looping": True, "emissionRate": 45, "lifetime": 1.4,
                 "startSpeed": 1, "startSize": 7, "startColor": [1, 1, 1, 0.3], "maxParticles": 200,
                 "shape": "sphere", "shapeRadius": 28}]},
            {"name": "Cut Scene Camera", "tag": "MainCamera", "position": camera_keys()[0][0]["value"],
             "components": [{"type": "Camera", "fieldOfView": 52, "nearClipPlane": 0.3, "farClipPlane": 5000,
                             "clearFlags": "Sky"}]},
        ]}


def camera_rig():
    return {"name": "Camera Rig", "position": RELEASE, "components": [{
        "type": "CameraManager", "target": "@diver", "moveSpeed": 12, "turnSpeed": 1.5, "turnSpeedController": 5.5,
        "turnSmooth": 0.1, "ignoreLayers": 1,
        "cameraStates": [{"id": "Dive", "minAngle": -15, "maxAngle": 80, "pivotPosition": [0, 1, 0],
                          "cameraZ": -7, "cameraFov": 70, "updateType": "AfterFrame"}]}],
        "children": [{"name": "Pivot", "position": [0, 1, 0], "children": [
            {"name": "Camera Holder", "position": [0, 0, -7],
             "components": [{"type": "Shaker", "shakeDuration": 0.4, "shakeSpeed": 10, "shakeAmount": 0.35}],
             "children": [{"name": "Main Camera", "tag": "MainCamera", "components": [
                 {"type": "Camera", "fieldOfView": 70, "nearClipPlane": 1.0, "farClipPlane": 5000,
                  "clearFlags": "Sky"},
                 {"type": "AudioListener"}]}]}]}]}


def released():
    comps = [
        ("Companion Scout", "CommandoScout", "CanopyScout", [-45, 235, -330], 10),
        ("Companion Urban", "CommandoUrban", "CanopyUrban", [40, 270, -230], -15),
        ("Companion Elite", "CommandoElite", "CanopyElite", [-20, 300, -110], 5),
    ]
    kids = []
    for name, model, can, pos, yaw in comps:
        o = companion(model, can)["root"]
        o["name"] = name
        o["position"] = pos
        o["rotation"] = [0, yaw, 0]
        kids.append(o)
    kids += [
        {"template": "EnemyDiver", "name": "Enemy Diver 1", "position": [-35, 1150, -300], "rotation": [0, 15, 0]},
        {"template": "EnemyDiver", "name": "Enemy Diver 2", "position": [40, 1165, -230], "rotation": [0, -20, 0]},
    ]
    # The aeroplane flies on over the divers and away into the haze.
    kids.append({"name": "Departing Aeroplane", "components": [
        {"type": "Animation", "clips": ["AeroplaneDeparture"], "clip": "AeroplaneDeparture", "playAutomatically": True}],
        "children": [{"template": "TransportAeroplane", "name": "Aeroplane", "position": plane_at(SHOT)}]})
    return {"@id": "released", "name": "Released Divers", "active": False, "children": kids}


def departure_clip():
    end = add(plane_at(SHOT), [0, 30, PLANE_SPEED * 30])
    return {"name": "AeroplaneDeparture", "length": 30, "wrap": "once", "curves": [
        {"path": "Aeroplane", "position": [{"time": 0, "value": plane_at(SHOT)}, {"time": 30, "value": end}],
         "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 4, "value": [-2, 0, 0]}]}]}


def level():
    chars = ["@diver/Models/Model %d" % i for i in range(4)]
    return {"root": {"@id": "level", "name": "Level 1 Drop Zone", "components": [{
        "type": "LevelModel", "playerPos": "@start", "FirstWeapon": "M1911", "SniperIndex": 7, "MGIndex": 8,
        "GernadesIndex": 9, "GernadesValue": 0, "Environment": "@env", "Enemies": "@enemies",
        "charachters": chars, "TotalNoEnemies": 0, "hasCutScene": True, "cutSceneObj": "@opening",
        "FirstLevelCutScene": "@cutscene",
        "DiverReleased": [{"target": "@released", "op": "SetActive", "arg": True}]}],
        "children": [
            {"@id": "start", "name": "Player Start", "position": RELEASE, "rotation": [0, 0, 0]},
            {"@id": "env", "template": "DropZoneLandscape", "name": "Environment", "active": False},
            {"@id": "cutscene", "template": "AeroplaneCutScene", "name": "First Level Cut Scene", "active": False},
            {"@id": "opening", "name": "Opening", "active": False, "components": [
                {"type": "EnableEvent", "onEnabled": [{"target": "@level:LevelModel", "op": "AeroplaneScene"}]}]},
            {"@id": "diver", "template": "PlayerDiver", "name": "Player Diver", "position": RELEASE,
             "rotation": [0, 0, 0]},
            # The sky-dive's own heads-up display: the scene shows the altimeter and hides what a fall has no
            # use for through the overrides of this object, which reach the gameplay screen.
            {"name": "Dive Hud", "components": [
                {"type": "EnableEvent"},
                {"type": "DiveAltimeter", "diver": "@diver:Rigidbody"}]},
            camera_rig(),
            released(),
            {"@id": "enemies", "name": "Enemies", "active": False},
        ]}}
