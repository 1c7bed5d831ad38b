# The small textures embedded in the models, painted like the game's own procedural ones (periodic value
# noise, so every tile continues across its edges): the three camouflages, carbon, gold, wood grain, worn
# metal and canvas. Each is 128 px square, made once per run.
import math

from glb import Texture, png

SIZE = 128
_cache = {}


def _hash(x, y, seed):
    h = ((x * 0x8da6b343) ^ (y * 0xd8163841) ^ (seed * 0xcb1ab31f)) & 0xffffffff
    h ^= h >> 13
    h = (h * 0x5bd1e995) & 0xffffffff
    h ^= h >> 15
    return (h & 0xffffff) / 16777216.0


def _smooth(t):
    return t * t * (3.0 - 2.0 * t)


def noise(u, v, px, py, seed):
    x, y = u * px, v * py
    x0, y0 = math.floor(x), math.floor(y)
    fx, fy = _smooth(x - x0), _smooth(y - y0)
    a = _hash(x0 % px, y0 % py, seed)
    b = _hash((x0 + 1) % px, y0 % py, seed)
    c = _hash(x0 % px, (y0 + 1) % py, seed)
    d = _hash((x0 + 1) % px, (y0 + 1) % py, seed)
    top = a + (b - a) * fx
    return top + ((c + (d - c) * fx) - top) * fy


def fbm(u, v, period, octaves, seed):
    total = weight_sum = 0.0
    w = 0.5
    for o in range(octaves):
        total += noise(u, v, period << o, period << o, seed + o * 7919) * w
        weight_sum += w
        w *= 0.5
    return total / weight_sum


def _rgb(r, g, b):
    return (r / 255.0, g / 255.0, b / 255.0)


def _camo(palette, seed):
    def shade(u, v):
        a = fbm(u, v, 3, 4, seed)
        b = fbm(u, v, 4, 4, seed + 100)
        if a > 0.58:
            return palette[3]
        if b > 0.56:
            return palette[2]
        if a < 0.42:
            return palette[1]
        return palette[0]
    return shade


def _carbon(u, v):
    tows = 16.0
    tx, ty = int(u * tows), int(v * tows)
    fx, fy = u * tows - tx, v * tows - ty
    warp = ((tx + ty) // 2) % 2 == 0
    shine = 0.35 + 0.65 * math.sin((fy if warp else fx) * math.pi)
    k = 0.14 * shine * (1.0 if warp else 0.7)
    return (0.08 + k, 0.085 + k, 0.095 + k)


def _gold(u, v):
    s = fbm(u, v, 2, 4, 81)
    lo, hi = _rgb(176, 128, 34), _rgb(250, 212, 96)
    return tuple(a + (b - a) * s for a, b in zip(lo, hi))


def _wood(u, v):
    # Grain along V, rings wavering across it.
    warp = fbm(u, v, 2, 2, 31) * 0.05
    grain = noise((u + warp) % 1.0, v, 64, 4, 32)
    rings = 0.5 + 0.5 * math.sin((u * 24.0 + fbm(u, v, 4, 3, 33) * 6.0) * math.pi)
    k = 0.78 + 0.14 * rings + 0.1 * grain
    return tuple(c * k for c in _rgb(160, 114, 70))


def _metal(u, v):
    # Brushed, with worn bright edges where the noise peaks.
    brushed = noise(u, v, 2, 2, 61) * 0.25 + noise(u, v, 4, 128, 62) * 0.15
    wear = fbm(u, v, 8, 3, 63)
    s = 0.6 + brushed + (0.25 if wear > 0.66 else 0.0)
    return (s * 0.96, s * 0.98, s)


def _canvas(u, v):
    weave = 0.5 + 0.5 * math.sin(u * 64 * math.pi) * math.sin(v * 64 * math.pi)
    s = 0.85 + 0.08 * weave + 0.1 * (fbm(u, v, 4, 3, 91) - 0.5)
    return (s, s, s)


def _bark(u, v):
    ridges = noise(u, v, 16, 2, 101)
    s = 0.7 + 0.35 * ridges
    return tuple(c * s for c in _rgb(110, 84, 60))


def _leaves(u, v):
    s = fbm(u, v, 8, 3, 111)
    dots = noise(u, v, 32, 32, 112)
    k = 0.7 + 0.45 * s + (0.12 if dots > 0.75 else 0.0)
    return (k * 0.9, k, k * 0.85)


WOODLAND = [_rgb(84, 96, 56), _rgb(58, 70, 40), _rgb(96, 78, 52), _rgb(34, 36, 28)]
DESERT = [_rgb(196, 172, 128), _rgb(170, 140, 98), _rgb(214, 196, 156), _rgb(130, 104, 74)]
URBAN = [_rgb(140, 142, 146), _rgb(98, 100, 106), _rgb(186, 188, 190), _rgb(52, 54, 58)]

SHADERS = {
    "camo_woodland": _camo(WOODLAND, 71),
    "camo_desert": _camo(DESERT, 72),
    "camo_urban": _camo(URBAN, 73),
    "carbon": _carbon,
    "gold": _gold,
    "planks": _wood,
    "metal": _metal,
    "canvas": _canvas,
    "bark": _bark,
    "leaves": _leaves,
}


def texture(name):
    if name not in _cache:
        shade = SHADERS[name]
        px = bytearray()
        for y in range(SIZE):
            v = (y + 0.5) / SIZE
            for x in range(SIZE):
                r, g, b = shade((x + 0.5) / SIZE, v)
                px += bytes((min(255, max(0, int(r * 255 + 0.5))), min(255, max(0, int(g * 255 + 0.5))),
                             min(255, max(0, int(b * 255 + 0.5))), 255))
        _cache[name] = Texture(name, png(SIZE, SIZE, px))
    return _cache[name]
