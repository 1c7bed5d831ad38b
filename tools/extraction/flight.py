# The helicopter's flight numbers: its body, its drag and the controller's settings. The generator puts
# them into the Helicopter template; tune them here and run python3 tools/extraction/gen.py.
#
# The floating force (applied while neither engine command is held) carries about a third of the weight:
# let go and the craft sinks, hold forward and the two extra thirds hold it nearly level. The vertical air
# drag keeps a sink with nothing held near 5.5 m/s, under the crash speed, and a climb on the up key near
# 11 m/s; the forward drag and the body's drag a cruise near 21 m/s. The turn keys' strength against the
# angular drag gives a quarter turn in about 3.5 s, hovering or cruising, and the craft stops turning within
# half a second of letting go (the yaw's time constant is 1 / angularDrag). The sideways keys yaw it too,
# through TurnForce: a quarter turn in about 5 s to the right, quicker to the left (the yaw shape is lopsided),
# and they ease off over a second, so the craft turns on about 30° after letting go.
# tests/controls/heli_bot_test.cpp measures these on the template.
FIXED_STEP = 0.02
MASS = 1200.0
GRAVITY = 9.81

BODY = dict(mass=MASS, drag=0.15, angularDrag=2.0)
AIR_DRAG_AREA = [80.0, 400.0, 30.0]   # m² facing motion along the craft's x, y, z
CONTROLLER = dict(
    floatStrength=round(0.32 * MASS * GRAVITY / FIXED_STEP),
    speed=1.5,
    EffectiveHeight=70.0,
    TurnForce=8.0,
    ForwardForce=10.0,
    turnTiltForcePercent=1.5,
    turnForcePercent=6.0,
)
CRASH = dict(crashSpeed=7.0, overturnedUp=0.5, overturnedSeconds=0.5, failDelay=2.5)
