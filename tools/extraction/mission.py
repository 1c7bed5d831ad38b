# The level object of the helicopter mission: the helicopter on the base's pad, its panel and the cockpit
# radio, the follow camera, the route marks for the scripted player, the landing zone, the clock.
from fmt import *
import valley

START = [0, 0.05, 0]
TIME_LIMIT = 360


def air():
    # Late afternoon: a low warm sun from behind the base, amber haze up the valley.
    return {"name": "Air", "components": [
        {"type": "RenderSettings",
         "skyTopColor": [0.28, 0.4, 0.66, 1], "skyHorizonColor": [1.0, 0.7, 0.45, 1],
         "groundColor": [0.5, 0.42, 0.34, 1], "ambientColor": [0.48, 0.42, 0.42, 1],
         "fogColor": [0.92, 0.7, 0.52, 1], "fogStart": 160, "fogEnd": 1600},
        {"type": "EnableEvent"},
    ], "children": [
        {"name": "Evening Sun", "rotation": [19, 32, 0],
         "components": [{"type": "Light", "color": [1.0, 0.72, 0.46, 1], "intensity": 1.3, "shadows": True}]},
    ]}


def environment():
    cliffs, slopes, pines, rocks = valley.walls()
    water, pts = valley.river()
    import base
    kids = [air(),
            node("Floor", (0, 0, 0), valley.floor()),
            node("Cliffs", (0, 0, 0), cliffs),
            node("Slopes", (0, 0, 0), slopes),
            node("Pines", (0, 0, 0), pines),
            node("Boulders", (0, 0, 0), rocks + valley.rocks_in_river(pts)),
            node("River", (0, 0, 0), water),
            node("Bridges", (0, 0, 0), [valley.broken_bridge("Old Bridge", 405, 52, -18),
                                        valley.broken_bridge("Rail Bridge", 770, -40, 12)]),
            base.base(),
            base.landing_zone()]
    return {"name": "Environment", "children": kids}


def camera_rig():
    # The default view is the flight view: 15 m behind the craft, looking down a little over it. It follows
    # the craft's "Camera Target" (its heading, 2 m above the skids).
    return {"@id": "rig", "name": "Camera Rig", "position": START, "components": [{
        "type": "CameraManager", "target": "@helicopter/Camera Target", "isSmoothFollow": True, "moveSpeed": 8, "turnSpeed": 1.5,
        "turnSpeedController": 5.5, "turnSmooth": 0.1, "ignoreLayers": 1,
        "cameraStates": [{"id": "Heli", "minAngle": -15, "maxAngle": 60, "pivotPosition": [0, 0, 0],
                          "cameraZ": -15, "cameraFov": 60, "updateType": "AfterFrame"}]}],
        "children": [{"name": "Pivot", "children": [
            {"name": "Camera Holder", "position": [0, 3.5, -15],
             "components": [{"type": "Shaker", "shakeDuration": 0.5, "shakeSpeed": 12, "shakeAmount": 0.4}],
             "children": [{"name": "Main Camera", "tag": "MainCamera", "components": [
                 {"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.5, "farClipPlane": 2500, "clearFlags": "Sky"},
                 {"type": "AudioListener"}]}]}]}]}


def route():
    kids = []
    for k, p in enumerate(valley.ROUTE):
        kids.append({"name": "R%d" % (k + 1), "position": list(p),
                     "components": [{"type": "BotObjective", "kind": "Reach", "order": k + 1, "radius": 12}]})
    kids.append({"name": "LZ", "position": list(valley.LZ),
                 "components": [{"type": "BotObjective", "kind": "Reach", "order": len(kids) + 1, "radius": 12}]})
    return {"name": "Route", "children": kids}


def timer():
    text = {"@id": "timerText", "name": "Timer Text", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
         "anchoredPosition": [0, 0], "sizeDelta": [0, 0]},
        {"type": "Text", "text": "06:00", "fontSize": 24, "color": [1, 1, 1, 1], "alignment": "MiddleCenter",
         "fontStyle": "Bold"}]}
    display = {"name": "Timer Display", "components": [
        {"type": "Canvas", "sortOrder": 1, "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}],
        "children": [{"name": "Timer Panel", "components": [
            {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 0.5],
             "anchoredPosition": [0, -82], "sizeDelta": [130, 40]},
            {"type": "Image", "sprite": "UISprite", "color": [0.09, 0.12, 0.14, 0.8]}], "children": [text]}]}
    return {"@id": "timer", "name": "Timer", "components": [
        {"type": "TimeScript", "TimerText": "@timerText:Text", "TimerVal": TIME_LIMIT, "mm_ss": True}],
        "children": [display]}


def level():
    return {"root": {"@id": "level", "name": "Level 7 Extraction", "components": [{
        "type": "LevelModel", "playerPos": "@start", "FirstWeapon": "M1911", "SniperIndex": 7, "MGIndex": 8,
        "GernadesIndex": 9, "GernadesValue": 0, "Environment": "@env", "Enemies": "@enemies",
        "TotalNoEnemies": 0, "hasCutScene": False}],
        "children": [
            {"@id": "start", "name": "Player Start", "position": START, "rotation": [0, 0, 0]},
            {"@id": "env", "template": "ExtractionValley", "name": "Environment", "active": False},
            {"@id": "helicopter", "template": "Helicopter", "name": "Helicopter", "position": START,
             "rotation": [0, 0, 0],
             "overrides": {"": {"HelicopterController": {"ControlPanel": "@panel:ControlPanel"}}}},
            {"@id": "panel", "name": "Control Panel", "components": [
                {"type": "ControlPanel", "ParaTrooper": "@helicopter/Paratrooper", "MusicSound": "@radio:AudioSource"},
                {"type": "PanelInput", "panel": "@panel:ControlPanel"}]},
            {"@id": "radio", "name": "Cockpit Radio", "components": [
                {"type": "AudioSource", "clip": "gameplay_music", "volume": 0, "loop": True, "playOnAwake": False,
                 "spatialBlend": 0}]},
            camera_rig(),
            {"@id": "lz", "name": "Landing Zone", "position": list(valley.LZ), "components": [
                {"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [24, 3, 24]},
                {"type": "HeliLandingZone", "helicopter": "@helicopter:HelicopterController",
                 "timer": "@timer:TimeScript", "restSpeed": 1, "settleSeconds": 1.5, "completeDelay": 2}]},
            route(),
            {"name": "Heli Hud", "components": [{"type": "EnableEvent"}]},
            timer(),
            {"@id": "enemies", "name": "Enemies", "active": False},
        ]}}
