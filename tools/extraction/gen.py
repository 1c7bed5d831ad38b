# Writes the helicopter mission's templates and clips into assets/: the helicopter (heli.py, its flight
# numbers from flight.py), the door trooper's controller and clips (trooper.py), the valley with the base and
# the landing zone (valley.py, base.py) and the level object (mission.py). Checks that the route's flight
# corridor is clear of every collider before writing. Run it after changing any of them:
#   python3 tools/extraction/gen.py
import sys, os
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(1, os.path.join(HERE, "..", "dropzone"))
from fmt import write
import models
import heli, trooper, mission, corridor

A = os.path.join(HERE, "..", "..", "assets")
out = {
    "prefabs/Helicopter.json": heli.helicopter(),
    "prefabs/ExtractionValley.json": {"root": mission.environment()},
    "prefabs/Level7Extraction.json": mission.level(),
}
out.update(trooper.files())
problems = corridor.check(out["prefabs/ExtractionValley.json"]["root"])
if problems:
    for p in problems[:20]:
        print("corridor:", p, file=sys.stderr)
    sys.exit("the flight corridor is not clear (%d colliders)" % len(problems))
for path, o in out.items():
    write(os.path.join(A, path), o)
    print(path, models.count_meshes(o["root"]) if "root" in o else "")
