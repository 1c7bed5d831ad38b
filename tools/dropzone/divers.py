from fmt import *
import os

USE_CANOPY_MESH = os.environ.get("CANOPY_MESH", "1") == "1"

# Two-tone wings: the centre cells and the tip cells.
CANOPIES = {
    "CanopyRanger": ([0.48, 0.6, 0.34], [0.9, 0.88, 0.78]),
    "CanopyScout": ([0.96, 0.52, 0.12], [0.98, 0.9, 0.72]),
    "CanopyUrban": ([0.16, 0.36, 0.86], [0.86, 0.9, 0.96]),
    "CanopyElite": ([0.8, 0.1, 0.1], [0.1, 0.1, 0.12]),
    "CanopyEnemy": ([0.16, 0.16, 0.17], [0.72, 0.12, 0.08]),
}

LINE = mat([0.86, 0.86, 0.82])
WING_Y = 4.6  # wing centre above the body's origin (the diver's hips)


def canopy(name, deploy=1.0):
    main, tips = CANOPIES[name]
    if USE_CANOPY_MESH:
        wing = [part("Wing", "Canopy", mat(main), (0, WING_Y, 0), (9, 3.5, 3.5))]
    else:
        wing = [
            part("Wing", "Sphere", mat(main), (0, WING_Y, 0), (4.8, 0.8, 3.5)),
            part("Wing Left", "Sphere", mat(tips), (-3.3, WING_Y - 0.45, 0), (3.4, 0.62, 3.3), rotation=(0, 0, 24)),
            part("Wing Right", "Sphere", mat(tips), (3.3, WING_Y - 0.45, 0), (3.4, 0.62, 3.3), rotation=(0, 0, -24)),
        ]
    riser_top = {s: [0.24 * s, 1.05, 0.0] for s in (-1, 1)}
    lines = []
    for s in (-1, 1):
        for (wx, wy) in ((4.2, WING_Y - 0.72), (2.1, WING_Y - 0.08)):
            for wz in (1.1, -1.1):
                lines.append(cyl_between(riser_top[s], [wx * s, wy, wz], 0.018, LINE,
                                         "Line %s%d%s" % ("L" if s < 0 else "R", int(wx), "F" if wz > 0 else "B")))
        lines.append(cyl_between([0.17 * s, 0.48, -0.06], riser_top[s], 0.03, mat([0.15, 0.15, 0.14]),
                                 "Riser " + ("Left" if s < 0 else "Right")))
    slider = part("Slider", "Cube", mat(tips), (0, 1.35, 0), (0.7, 0.03, 0.45), shadows=False)
    return {"root": {"name": name, "components": [
        {"type": "AirDrag", "area": [10, 35, 6], "deploySeconds": deploy}],
        "children": wing + lines + [slider]}}


MODELS = ["CommandoRanger", "CommandoScout", "CommandoUrban", "CommandoElite"]
CANOPY_FOR = ["CanopyRanger", "CanopyScout", "CanopyUrban", "CanopyElite"]


def wind(name="Wind", rate=70):
    # Wisps and streaks around the falling body: world-space puffs it falls past.
    return {"@id": "wind", "name": name, "position": [0, -4, 0], "rotation": [-90, 0, 0], "components": [{
        "type": "ParticleSystem", "duration": 5, "looping": True, "emissionRate": rate, "lifetime": 0.6,
        "startSpeed": 1, "startSize": 0.35, "startColor": [1, 1, 1, 0.22], "maxParticles": 200,
        "shape": "sphere", "shapeRadius": 6}]}


def diver_body(enemy=False):
    """The player's diver (or an enemy diver): body, four models, four canopies."""
    models, canopies, model_refs, canopy_refs = [], [], [], []
    if enemy:
        models.append({"@id": "model", "template": "EnemyDiverModel", "name": "Enemy Model",
                       "active": False, "position": [0, -0.95, 0]})
        canopies.append({"@id": "canopy", "template": "CanopyEnemy", "name": "Enemy Canopy", "active": False})
        model_refs = ["@model"] * 4
        canopy_refs = ["@canopy"] * 4
    else:
        for i, (m, c) in enumerate(zip(MODELS, CANOPY_FOR)):
            models.append({"@id": "model%d" % i, "template": m, "name": "Model %d" % i, "active": False,
                           "position": [0, -0.95, 0]})
            canopies.append({"@id": "canopy%d" % i, "template": c, "name": "Canopy %d" % i, "active": False})
            model_refs.append("@model%d" % i)
            canopy_refs.append("@canopy%d" % i)
    diver = {
        "type": "EnemySkyDiver" if enemy else "SkyDiver",
        "diveGroundDis": 150, "parachuteGroundDis": 5,
        "cloudParticles": "@wind:ParticleSystem",
        "Parachute": canopy_refs[0], "diver": model_refs[0],
        "LandingChars": model_refs, "ParachuteList": canopy_refs,
    }
    name = "Enemy Diver" if enemy else "Player Diver"
    root = {"@id": "body", "name": name, "layer": 8, "components": [
        {"type": "Rigidbody", "mass": 80, "drag": 0, "angularDrag": 5, "isKinematic": not enemy,
         "constraints": "FreezeRotation"},
        {"type": "CapsuleCollider", "center": [0, 0, 0], "radius": 0.35, "height": 1.8, "direction": 1},
        {"type": "ConstantForce"},
        {"type": "AirDrag", "area": [0.8, 0.5, 0.8]},
        {"type": "Animator", "controller": "Diver"},
        diver,
    ], "children": [
        {"name": "Models", "children": models},
        {"name": "Canopies", "children": canopies},
        wind(rate=40 if enemy else 70),
    ]}
    if not enemy:
        root["tag"] = "Diver"
    return {"root": root}


def companion(model, canopy_name):
    """A paratrooper already under an open canopy, swaying."""
    return {"root": {"name": "Companion", "layer": 8, "components": [
        {"type": "Rigidbody", "mass": 80, "drag": 0, "angularDrag": 5, "constraints": "FreezeRotation"},
        {"type": "CapsuleCollider", "center": [0, 0, 0], "radius": 0.35, "height": 1.8, "direction": 1},
        {"type": "Animator", "controller": "Paratrooper"},
        {"type": "DummyCampanionHandler"},
    ], "children": [
        {"template": model, "name": "Model", "position": [0, -0.95, 0]},
        {"template": canopy_name, "name": "Canopy"},
    ]}}
