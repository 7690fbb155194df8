#!/usr/bin/env python3
"""Prints knot.txt: oriented samples of a tube around a trefoil knot."""
from math import cos, dist, hypot, pi, sin, sqrt

COUNT = 6000
RADIUS = 0.42


def curve(t):
    return (sin(t) + 2 * sin(2 * t), cos(t) - 2 * cos(2 * t), -sin(3 * t))


def unit(v):
    return tuple(c / hypot(*v) for c in v)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def speed(t):
    return dist(curve(t - 1e-4), curve(t + 1e-4)) / 2e-4


step = sum(speed(2 * pi * i / COUNT) for i in range(COUNT)) * 2 * pi / COUNT**2
t = 0.0
for i in range(COUNT):
    tangent = unit([b - a for a, b in zip(curve(t - 1e-4), curve(t + 1e-4))])
    side = unit(cross(tangent, (0, 0, 1)))
    up = cross(side, tangent)
    angle = i * pi * (3 - sqrt(5))  # the golden angle spreads the samples evenly around the tube
    normal = [cos(angle) * s + sin(angle) * u for s, u in zip(side, up)]
    position = [c + RADIUS * n for c, n in zip(curve(t), normal)]
    print(*(f"{v:.3f}" for v in position + normal))
    t += step / speed(t)
