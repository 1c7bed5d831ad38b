from fmt import *
import random

rng = random.Random(11)

GRASS = [0.56, 0.74, 0.4]
FIELD_KINDS = [
    ("Meadow", [0.6, 0.78, 0.42], "grass", 0.06),
    ("Pasture", [0.7, 0.84, 0.5], "grass", 0.05),
    ("Wheat", [0.92, 0.82, 0.46], "dirt", 0.05),
    ("Ploughed", [0.62, 0.46, 0.32], "dirt", 0.06),
    ("Rape", [0.9, 0.88, 0.3], "grass", 0.05),
    ("Fallow", [0.7, 0.64, 0.44], "dirt", 0.04),
    ("Forest", [0.26, 0.4, 0.22], "grass", 0.04),
]
CLOUD = mat([1.0, 1.0, 1.0, 0.55])
CLOUD_THIN = mat([1.0, 1.0, 1.0, 0.38])


def air():
    return {"name": "Air", "components": [
        {"type": "RenderSettings",
         "skyTopColor": [0.33, 0.53, 0.82, 1], "skyHorizonColor": [0.93, 0.84, 0.74, 1],
         "groundColor": [0.8, 0.81, 0.82, 1], "ambientColor": [0.46, 0.46, 0.5, 1],
         "fogColor": [0.8, 0.81, 0.82, 1], "fogStart": 300, "fogEnd": 4200},
        {"type": "EnableEvent"},
    ], "children": [
        {"name": "Morning Sun", "rotation": [30, 62, 0],
         "components": [{"type": "Light", "color": [1.0, 0.9, 0.76, 1], "intensity": 1.15, "shadows": True}]},
    ]}


def fields():
    xs = [-2800, -1600, -800, -200, 200, 750, 1500, 2800]
    zs = [-2800, -1500, -750, -200, 200, 800, 1600, 2800]
    out, forests = [], []
    forest_cells = {(0, 2), (1, 0), (5, 1), (6, 5), (2, 6), (4, 5), (0, 5)}
    for i in range(len(xs) - 1):
        for j in range(len(zs) - 1):
            if i == 3 and j == 3:
                continue  # the meadow of the landing zone: the scene's own ground
            x0, x1, z0, z1 = xs[i], xs[i + 1], zs[j], zs[j + 1]
            if (i, j) in forest_cells:
                kind = FIELD_KINDS[-1]
            else:
                kind = FIELD_KINDS[(i * 3 + j * 5 + (i * j) % 4) % (len(FIELD_KINDS) - 1)]
            name, color, tex, ts = kind
            out.append(part("%s %d-%d" % (name, i, j), "Plane", mat(color, tex, ts),
                            ((x0 + x1) / 2, 0, (z0 + z1) / 2), (x1 - x0, 1, z1 - z0), shadows=False))
            if name == "Forest":
                forests.append((x0, x1, z0, z1))
    # Farmland to the horizon, under the haze.
    far = mat([0.58, 0.66, 0.44], "grass", 0.02)
    for name, cx, cz, sx, sz in (("Far North", 0, 5400, 9999, 5200), ("Far South", 0, -5400, 9999, 5200),
                                 ("Far East", 5400, 0, 5200, 5600), ("Far West", -5400, 0, 5200, 5600)):
        out.append(part(name, "Plane", far, (cx, 0, cz), (sx, 1, sz), shadows=False))
    for name, cx in (("Far North West", -6500), ("Far North East", 6500)):
        out.append(part(name, "Plane", far, (cx, 0, 5400), (3001, 1, 5200), shadows=False))
    for name, cx in (("Far South West", -6500), ("Far South East", 6500)):
        out.append(part(name, "Plane", far, (cx, 0, -5400), (3001, 1, 5200), shadows=False))
    return out, forests


def strips():
    # Narrow fields and hedgerows near the approach, so the ground shows its scale as it comes up.
    out = []
    kinds = [([0.84, 0.78, 0.42], "dirt"), ([0.5, 0.7, 0.36], "grass"), ([0.66, 0.5, 0.34], "dirt"),
             ([0.76, 0.86, 0.46], "grass")]
    k = 0
    for (x0, x1, z0, z1, along_x) in ((-800, -200, -750, -200, True), (200, 750, -750, -200, False),
                                      (-800, -200, 200, 800, False), (200, 750, 200, 800, True)):
        n = 4
        for i in range(n):
            color, tex = kinds[(k + i) % len(kinds)]
            if along_x:
                w = (z1 - z0) / n
                pos, scale = ((x0 + x1) / 2, 0.22, z0 + w * (i + 0.5)), (x1 - x0, 1, w * 0.55)
            else:
                w = (x1 - x0) / n
                pos, scale = (x0 + w * (i + 0.5), 0.22, (z0 + z1) / 2), (w * 0.55, 1, z1 - z0)
            out.append(part("Strip %d" % k, "Plane", mat(color, tex, 0.08), pos, scale, shadows=False))
            k += 1
    return out


def hedges():
    out = []
    lines = [((-200, -200), (-200, -750)), ((200, -200), (750, -200)), ((-200, 200), (-800, 200)),
             ((200, 200), (200, 800)), ((-750, -200), (-750, 200))]
    k = 0
    for (a, b) in lines:
        for t in (0.15, 0.45, 0.75):
            x = a[0] + (b[0] - a[0]) * t
            z = a[1] + (b[1] - a[1]) * t
            along = abs(b[0] - a[0]) > abs(b[1] - a[1])
            size = (110, 9, 14) if along else (14, 9, 110)
            out.append(part("Hedge %d" % k, "Sphere", mat([0.22, 0.36, 0.17], "grass", 0.2), (x, 3, z), size,
                            shadows=False))
            k += 1
    return out


def tree_clumps(forests):
    out = []
    k = 0
    for (x0, x1, z0, z1) in forests:
        n = 5
        for _ in range(n):
            w = rng.uniform(60, 140)
            x = rng.uniform(x0 + w / 2, x1 - w / 2)
            z = rng.uniform(z0 + w / 2, z1 - w / 2)
            shade = rng.uniform(0.85, 1.1)
            out.append(part("Woods %d" % k, "Sphere", mat([0.2 * shade, 0.34 * shade, 0.16 * shade], "grass", 0.08),
                            (x, 4, z), (w, 22, w * rng.uniform(0.7, 1.3)), rotation=(0, rng.uniform(0, 90), 0),
                            shadows=False))
            k += 1
    return out


def trees_near():
    out = []
    spots = [(-95, -60), (-110, -20), (-100, 25), (-80, 70), (-120, 90), (60, -110), (95, -95),
             (120, -60), (-40, 120), (-10, 140), (30, 125), (-150, -120), (140, 40), (-60, -140)]
    for k, (x, z) in enumerate(spots):
        h = rng.uniform(7, 11)
        out.append(node("Tree %d" % k, (x, 0, z), [
            part("Trunk", "Cylinder", mat([0.36, 0.26, 0.18]), (0, h * 0.25, 0), (0.6, h * 0.25, 0.6)),
            part("Crown", "Sphere", mat([0.24, 0.42, 0.18], "grass", 0.5), (0, h * 0.72, 0), (h * 0.7, h * 0.75, h * 0.7)),
        ]))
    return out


def roads():
    road = mat([0.34, 0.33, 0.31], "concrete", 0.1)
    track = mat([0.66, 0.56, 0.4], "dirt", 0.1)
    return [
        part("Main Road", "Plane", road, (0, 0.72, 230), (5600, 1, 9), shadows=False),
        part("Village Lane", "Plane", road, (210, 0.8, 120), (7, 1, 230), shadows=False),
        part("Farm Track North", "Plane", track, (-360, 0.58, 1400), (6, 1, 2340), shadows=False),
        part("Farm Track South", "Plane", track, (-360, 0.58, -1300), (6, 1, 2400), shadows=False,
             rotation=(0, 4, 0)),
        part("Field Track", "Plane", track, (-180, 0.62, -200), (6, 1, 360), rotation=(0, 90, 0), shadows=False),
    ]


def water():
    w = mat([0.24, 0.42, 0.56], "metal", 0.02)
    pts = [(-2800, -900), (-2100, -700), (-1500, -950), (-900, -780), (-500, -600), (100, -720),
           (600, -560), (1100, -700), (1700, -450), (2300, -620), (2800, -500)]
    out = []
    for k in range(len(pts) - 1):
        (x0, z0), (x1, z1) = pts[k], pts[k + 1]
        dx, dz = x1 - x0, z1 - z0
        length = (dx * dx + dz * dz) ** 0.5 + 30
        yaw = math.degrees(math.atan2(dx, dz))
        out.append(part("River %d" % k, "Plane", w, ((x0 + x1) / 2, 0.42, (z0 + z1) / 2), (36, 1, length),
                        rotation=(0, yaw, 0), shadows=False))
    out.append(part("Lake", "Cylinder", w, (1050, 0.32, 1150), (520, 0.2, 380), rotation=(0, 20, 0), shadows=False))
    out.append(part("Bridge", "Cube", mat([0.5, 0.48, 0.45], "concrete", 0.3), (-360, 1.0, -738), (10, 1.2, 48),
                    rotation=(0, 0, 0)))
    return out


def village():
    out = []
    houses = [(180, 180, 0), (196, 165, 90), (240, 180, 10), (232, 150, -5), (245, 110, 90), (180, 120, 0),
              (178, 85, 15), (240, 72, -10), (262, 250, 0), (160, 255, 5)]
    for k, (x, z, yaw) in enumerate(houses):
        out.append({"template": "Building", "name": "House %d" % k, "position": [x, 0, z], "rotation": [0, yaw, 0]})
    out.append(node("Church", (215, 0, 300), [
        part("Nave", "Cube", mat([0.9, 0.86, 0.78], "concrete", 0.3), (0, 4, 0), (9, 8, 18)),
        part("Nave Roof", "Cube", mat([0.55, 0.25, 0.18], "planks", 0.3), (0, 8.4, 0), (10, 0.8, 19)),
        part("Tower", "Cube", mat([0.9, 0.86, 0.78], "concrete", 0.3), (0, 9, 11), (4.5, 18, 4.5)),
        part("Spire", "Capsule", mat([0.35, 0.36, 0.4], "metal", 0.3), (0, 20, 11), (3.6, 4, 3.6)),
    ]))
    return out


def landing_zone():
    size = 24.0
    return [
        part("Mown Square", "Plane", mat([0.72, 0.86, 0.5], "grass", 0.1), (0, 0.15, 0), (90, 1, 90), shadows=False),
        {"template": "DestinationTrigger", "name": "Landing Zone", "position": [0, 0, 0], "overrides": {
            "": {"BoxCollider": {"center": [0, 3.5, 0], "size": [size, 7, size]}},
            "Landing Zone": {"position": [0, 0.35, 0], "scale": [size - 2, 0.02, size - 2]},
            "Landing Mark": {"position": [0, 0.5, 0], "scale": [6, 0.02, 6]},
        }},
        part("Panel North", "Cube", mat([0.98, 0.96, 0.9], emissive=True), (0, 0.3, 20), (3, 0.1, 12), shadows=False),
        part("Panel South", "Cube", mat([0.98, 0.96, 0.9], emissive=True), (0, 0.3, -20), (3, 0.1, 12), shadows=False),
        part("Panel East", "Cube", mat([0.98, 0.96, 0.9], emissive=True), (20, 0.3, 0), (12, 0.1, 3), shadows=False),
        part("Panel West", "Cube", mat([0.98, 0.96, 0.9], emissive=True), (-20, 0.3, 0), (12, 0.1, 3), shadows=False),
        node("Smoke Marker", (28, 0, 10), [
            part("Flare", "Cylinder", mat([1.0, 0.3, 0.1], emissive=True), (0, 0.2, 0), (0.3, 0.2, 0.3)),
            {"name": "Smoke", "position": [0, 0.5, 0], "rotation": [-90, 0, 0], "components": [{
                "type": "ParticleSystem", "duration": 10, "looping": True, "emissionRate": 14, "lifetime": 14,
                "startSpeed": 3.5, "startSize": 5, "startColor": [1.0, 0.5, 0.22, 0.5], "gravityModifier": -0.03,
                "maxParticles": 260, "shape": "cone", "shapeAngle": 12, "shapeRadius": 0.6}]},
        ]),
    ]


def cloud(name, pos, radius, size, count, alpha=0.5, seed=0):
    # A bank of soft puffs that fills within the first seconds of the level and then stays.
    return {"name": name, "position": list(pos), "components": [{
        "type": "ParticleSystem", "duration": 60, "looping": True, "emissionRate": count, "lifetime": 900,
        "startSpeed": 0.15, "startSize": size, "startColor": [1, 1, 1, alpha], "maxParticles": count,
        "shape": "sphere", "shapeRadius": radius, "randomSeed": seed}]}


def clouds():
    out = []
    # The layer the dive falls through, between 540 and 760 m: a bank right under the release point.
    banks = [(0, -370, 150), (-520, 60, 170), (480, -150, 130), (260, 620, 180), (-300, -900, 160),
             (900, -820, 190), (-1100, 700, 220), (1300, 300, 190), (-900, -300, 170), (150, 1300, 210),
             (-1600, -1400, 240), (1800, -1500, 230), (-200, -1900, 200), (2100, 1200, 230), (-2100, 400, 230),
             (620, 380, 120), (-420, -560, 120)]
    for k, (x, z, w) in enumerate(banks):
        y = 650 if k == 0 else rng.uniform(560, 740)
        for j in range(2):
            dx, dz = (0, 0) if j == 0 else (rng.uniform(-0.7, 0.7) * w, rng.uniform(-0.7, 0.7) * w)
            out.append(cloud("Cloud %d%s" % (k, "ab"[j]), (x + dx, y - 25 * j, z + dz), w * (0.6 if j else 0.45),
                             w * 0.55, 28 if j else 36, 0.42, 100 + 2 * k + j))
    # The stretch of cloud between the release point and the landing zone, which every dive crosses.
    for k, (x, y, z) in enumerate([(0, 660, -430), (-30, 640, -320), (35, 670, -220), (-10, 630, -120)]):
        out.append(cloud("Cloud Path %d" % k, (x, y, z), 95, 70, 42, 0.38, 300 + k))
    # High puffs along the aeroplane's track.
    for k, (x, y, z, w) in enumerate([(-70, 1235, -1150, 60), (60, 1190, -980, 70), (-130, 1250, -760, 80),
                                      (90, 1175, -560, 60), (-60, 1165, -300, 70), (150, 1240, -1300, 90),
                                      (40, 1275, -620, 60)]):
        out.append(cloud("High Puff %d" % k, (x, y, z), w * 0.5, w * 0.7, 14, 0.45, 200 + k))
    return out


def environment():
    flds, forests = fields()
    kids = [air(),
            {"name": "Ground Collider", "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider", "size": [5600, 1, 5600]}]},
            node("Fields", (0, 0, 0), flds + strips()),
            node("Woods", (0, 0, 0), tree_clumps(forests) + hedges() + trees_near()),
            node("Roads", (0, 0, 0), roads()),
            node("Water", (0, 0, 0), water()),
            node("Village", (0, 0, 0), village()),
            node("Drop Zone", (0, 0, 0), landing_zone()),
            node("Clouds", (0, 0, 0), clouds())]
    return {"@id": "env", "name": "Environment", "active": False, "children": kids}
