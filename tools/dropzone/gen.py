# Writes the sky-dive mission's templates and clips into assets/: the four commandos and the enemy
# paratrooper (models.py), their canopies and diver bodies (divers.py), the transport aeroplane
# (plane.py), the level object, its cut scene and flight clips (level.py) and the landscape under the
# drop (place.py). Run it after changing any of them: python3 tools/dropzone/gen.py
import sys, json, os
sys.path.insert(0, os.path.dirname(__file__))
from fmt import *
import models, divers, plane, level, place

A = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
out = {}
for name in models.CHARACTERS:
    out["prefabs/%s.json" % name] = models.commando(name)
for name in divers.CANOPIES:
    out["prefabs/%s.json" % name] = divers.canopy(name)
out["prefabs/PlayerDiver.json"] = divers.diver_body(False)
out["prefabs/EnemyDiver.json"] = divers.diver_body(True)
out["prefabs/TransportAeroplane.json"] = plane.aeroplane()
out["anim/animations/PropellerSpin.json"] = plane.propeller_spin()
out["anim/animations/AeroplaneFlight.json"] = level.flight_clip()
out["anim/animations/AeroplaneDeparture.json"] = level.departure_clip()
out["prefabs/Level1DropZone.json"] = level.level()
land = place.environment()
land.pop("@id"); land.pop("active")
out["prefabs/DropZoneLandscape.json"] = {"root": land}
cs = level.cut_scene()
cs.pop("@id"); cs.pop("active")
out["prefabs/AeroplaneCutScene.json"] = {"root": cs}
for path, o in out.items():
    write(os.path.join(A, path), o)
    print(path, models.count_meshes(o.get("root", {})) if "root" in o else "")
