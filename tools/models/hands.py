# The first-person arms: two forearms in sleeves with gloved hands, skinned on a small skeleton of their own
# in the view's frame (+X right, +Y up, +Z along the view), forearms pointing forward, the hands held edge up
# with the palms facing each other and the fingers straight out. Bones, for each side S of Left and Right:
#   SForearm (at the elbow) > SHand (at the wrist) > SThumb1 > SThumb2, SIndex1 > SIndex2, SMiddle1 > SMiddle2,
#   SRing1 > SRing2, SLittle1 > SLittle2 (the knuckle, then the middle joint).
# Fingers close round a grip by turning about their local Y axis towards the palm (in the file's right-handed
# frame a positive turn for the right hand's fingers, a negative one for the left's); "SGrip" is an empty at
# the middle of the closed hand, to put on a weapon's SHandGrip.
from geom import loft, rbox, rot_x, rot_y, smoothstep
from glb import Material, Node
from humans import blend
from textures import texture

FOREARM = 0.26
FINGERS = [("Index", 0.028, 0.042, 0.036, 0.0092), ("Middle", 0.009, 0.046, 0.04, 0.0095),
           ("Ring", -0.01, 0.043, 0.037, 0.009), ("Little", -0.028, 0.034, 0.03, 0.0082)]


def zloft(sections, segs, weights, at, uv=2.0):
    # A loft along +Z from `at`: sections of (z, radius x, radius y).
    m = loft([(z, 0.0, 0.0, rx, ry) for z, rx, ry in sections], segs, weights, uv_scale=uv)
    return m.transform(rot_x(90)).move(at)


def arm(side, sleeve, glove):
    s = 1.0 if side == "Right" else -1.0
    x0 = 0.12 * s
    fore = Node(side + "Forearm", (x0, 0.0, -FOREARM))
    hand = Node(side + "Hand", (0.0, 0.0, FOREARM))
    fore.add(hand)
    parts = []

    def fw(z):
        h = smoothstep(-0.035, 0.005, z)
        return blend((side + "Forearm", 1 - h), (side + "Hand", h))
    # The sleeve (rolled cuff at the wrist) and the glove's gauntlet.
    parts.append((zloft([(-0.34, 0.0, 0.0), (-0.33, 0.05, 0.052), (-0.2, 0.048, 0.05), (-0.1, 0.043, 0.046),
                         (-0.075, 0.047, 0.05), (-0.06, 0.047, 0.05), (-0.055, 0.0, 0.0)], 12, fw, (x0, 0, 0)), sleeve))
    parts.append((zloft([(-0.075, 0.0, 0.0), (-0.07, 0.036, 0.04), (-0.02, 0.032, 0.036), (0.01, 0.024, 0.042),
                         (0.03, 0.0, 0.0)], 12, fw, (x0, 0, 0)), glove))
    palm = rbox((0.03, 0.085, 0.09), 0.012, (x0 - 0.002 * s, 0.0, 0.045), steps=2)
    parts.append((palm.bind([(side + "Hand", 1.0)]), glove))
    for name, y, l1, l2, r in FINGERS:
        b1 = Node(side + name + "1", (0.0, y, 0.085))
        b2 = Node(side + name + "2", (0.0, 0.0, l1))
        b1.add(b2)
        hand.add(b1)
        n1, n2 = side + name + "1", side + name + "2"

        def w(z, n1=n1, n2=n2, l1=l1):
            k = smoothstep(-0.012, 0.004, z)
            m = smoothstep(l1 - 0.008, l1 + 0.008, z)
            return blend((side + "Hand", 1 - k), (n1, k * (1 - m)), (n2, m))
        parts.append((zloft([(-0.02, 0.0, 0.0), (-0.016, r * 1.05, r * 1.1), (l1, r, r * 0.95),
                             (l1 + l2 - 0.006, r * 0.9, r * 0.85), (l1 + l2, 0.0, 0.0)], 8, w,
                            (x0, y, 0.085)), glove))
    # The thumb, from the heel of the palm forward and in.
    t1 = Node(side + "Thumb1", (-0.012 * s, 0.03, 0.02))
    t2 = Node(side + "Thumb2", (-0.01 * s, 0.012, 0.04))
    t1.add(t2)
    hand.add(t1)

    def tw(z):
        k = smoothstep(-0.01, 0.01, z)
        m = smoothstep(0.035, 0.05, z)
        return blend((side + "Hand", 1 - k), (side + "Thumb1", k * (1 - m)), (side + "Thumb2", m))
    thumb = zloft([(-0.015, 0.0, 0.0), (-0.01, 0.013, 0.013), (0.043, 0.011, 0.011), (0.07, 0.009, 0.009),
                   (0.078, 0.0, 0.0)], 8, tw, (0, 0, 0))
    # Turned so it runs from Thumb1 through Thumb2.
    thumb.transform(rot_y(-14 * s)).transform(rot_x(-16)).move((x0 - 0.012 * s, 0.03, 0.02))
    parts.append((thumb, glove))
    hand.add(Node(side + "Grip", (-0.02 * s, 0.0, 0.05)))
    return fore, parts


def models():
    sleeve = Material("Sleeve", (0.86, 0.92, 0.8), 0.0, 0.85, texture=texture("camo_woodland"))
    glove = Material("Glove", (0.16, 0.15, 0.12), 0.0, 0.8, texture=texture("canvas"))
    roots, parts = [], []
    for side in ("Left", "Right"):
        fore, p = arm(side, sleeve, glove)
        roots.append(fore)
        parts += p
    joints = [n for r in roots for n in r.walk() if not n.name.endswith("Grip")]
    skin = Node("Arms", (0, 0, 0), parts, skin=joints)
    return {"FirstPersonHands": [skin] + roots}
