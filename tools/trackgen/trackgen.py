#!/usr/bin/env python3
"""Writes the AI driving scenes: the race track, the drift course and the pursuit arena.

Each track is a centre line made of straights and arcs with a smooth height profile. The
script samples it into waypoints every few metres, gives each waypoint its overtake zones and
a speed limit (see "speed limits" below), and writes a scene: the path with its RoadBuilder
(which builds the road tiles and barriers from the path when the scene loads), the start
grid, boost triggers, grass, outer walls and the cars. The pursuit arena is a walled lot.

    python3 tools/trackgen/trackgen.py            # rewrite content/scenes/{RaceTrack,DriftCourse,PursuitArena}.json
    python3 tools/trackgen/trackgen.py --check    # exit 1 when a committed scene differs from what this writes

Edit a layout below and run it again; the output is the same on every run.
"""
import argparse
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, "..", "..", "content"))

# ---------------------------------------------------------------- speed limits
# The shipped car holds about 9.5 m/s^2 of lateral grip, brakes at about 9.6 m/s^2 with ABS
# and accelerates at full throttle as CAR_ACCELERATION says (the AI tests measure all three).
# The race driver sets its throttle or brake in proportion to how far it is from the limit at
# its position (min(limit, target) / speed - 1): it gives full throttle only at half its
# limit and brakes hard only far above it. So a waypoint's limit is what that driver needs to
# be given to drive the speed wanted there, from the car's own speed profile (the bend speed
# at DESIRED_LATERAL, full acceleration out of bends, braking at DESIRED_BRAKING before them):
#   - where the car accelerates: OPEN_LIMIT, full throttle;
#   - where it brakes for a bend: the wanted speed times BRAKE_GAIN, which brakes at about
#     DESIRED_BRAKING from the moment the car gets there;
#   - in a bend: the bend speed times BEND_GAIN, because holding a speed takes some throttle
#     and the driver gives it only below its limit.
DESIRED_LATERAL = 9.0   # m/s^2
DESIRED_BRAKING = 7.0   # m/s^2
BEND_GAIN = 1.15
BRAKE_GAIN = 0.55
BRAKE_MARGIN = 2.0      # m/s: less to lose before a bend is not worth braking for
OPEN_LIMIT = 150.0      # m/s, the paths' MaxSpeedLimit
DESIRED_TOP = 65.0      # m/s: bends allowing more count as straights
# m/s^2 at full throttle for each 5 m/s of speed from 0 (the car's measured figures).
CAR_ACCELERATION = [3.0, 5.6, 7.3, 4.7, 4.0, 3.7, 2.4, 2.1, 1.3, 1.15, 0.9, 0.4, 0.2, 0.1]


def car_acceleration(speed):
    index = speed / 5.0
    i = min(int(index), len(CAR_ACCELERATION) - 2)
    t = min(1.0, index - i)
    return CAR_ACCELERATION[i] + (CAR_ACCELERATION[i + 1] - CAR_ACCELERATION[i]) * t


# ---------------------------------------------------------------- centre line
class Layout:
    """A closed or open centre line of straights and arcs. Heading is the yaw in degrees from
    +Z toward +X (a right turn increases it); positive arc angles turn right."""

    def __init__(self, start=(0.0, 0.0), heading=0.0):
        self.segments = []
        self.start = start
        self.heading = heading

    def straight(self, length, name=None):
        self.segments.append(["straight", float(length), None, name])
        return self

    def arc(self, radius, angle, name=None):
        self.segments.append(["arc", float(radius), float(angle), name])
        return self

    def close_with(self, first, second):
        """Sets the lengths of the straights named `first` and `second` so the line ends where
        it starts (their directions must differ)."""
        def end_with(a, b):
            self.segment(first)[1] = a
            self.segment(second)[1] = b
            x, z, _ = self.trace()[-1][:3]
            return x, z
        x0, z0 = end_with(0.0, 0.0)
        xa, za = end_with(1.0, 0.0)
        xb, zb = end_with(0.0, 1.0)
        # end(a, b) = end(0, 0) + a * da + b * db = start
        dax, daz, dbx, dbz = xa - x0, za - z0, xb - x0, zb - z0
        tx, tz = self.start[0] - x0, self.start[1] - z0
        det = dax * dbz - daz * dbx
        a = (tx * dbz - tz * dbx) / det
        b = (dax * tz - daz * tx) / det
        if a <= 0 or b <= 0:
            raise SystemExit("trackgen: the layout cannot close with positive straights (%.1f, %.1f)" % (a, b))
        end_with(a, b)
        return a, b

    def segment(self, name):
        for segment in self.segments:
            if segment[3] == name:
                return segment
        raise KeyError(name)

    def trace(self, step=0.5):
        """Points (x, z, heading, radius, distance) every `step` metres or less; radius is 0 on
        straights, signed (positive right) on arcs."""
        x, z = self.start
        heading = self.heading
        distance = 0.0
        points = [(x, z, heading, 0.0, 0.0)]
        for kind, a, b, _ in self.segments:
            if kind == "straight":
                count = max(1, int(math.ceil(a / step)))
                h = math.radians(heading)
                for i in range(1, count + 1):
                    t = a * i / count
                    points.append((x + math.sin(h) * t, z + math.cos(h) * t, heading, 0.0, distance + t))
                x, z = points[-1][0], points[-1][1]
                distance += a
            else:
                radius, angle = a, b
                sweep = math.radians(abs(angle)) * radius
                count = max(1, int(math.ceil(sweep / step)))
                side = 1.0 if angle > 0 else -1.0
                h0 = math.radians(heading)
                # Centre of the arc: to the right for a right turn.
                cx, cz = x + math.cos(h0) * radius * side, z - math.sin(h0) * radius * side
                for i in range(1, count + 1):
                    h = h0 + math.radians(angle) * i / count
                    px = cx - math.cos(h) * radius * side
                    pz = cz + math.sin(h) * radius * side
                    points.append((px, pz, math.degrees(h), radius * side, distance + sweep * i / count))
                x, z = points[-1][0], points[-1][1]
                heading += angle
                distance += sweep
        return points

    def length(self):
        return self.trace()[-1][4]


def smooth_bump(s, start, end, height):
    """0 before `start`, rising to `height` at the middle and back to 0 at `end` (cosine)."""
    if s <= start or s >= end:
        return 0.0
    return height * 0.5 * (1.0 - math.cos(2.0 * math.pi * (s - start) / (end - start)))


# ---------------------------------------------------------------- the path as the game sees it
def catmull_rom(p0, p1, p2, p3, i):
    return tuple(0.5 * (2 * b + (c - a) * i + (2 * a - 5 * b + 4 * c - d) * i * i + (-a + 3 * b - 3 * c + d) * i ** 3)
                 for a, b, c, d in zip(p0, p1, p2, p3))


class GamePath:
    """The looped uniform Catmull-Rom curve of AIPath over the waypoints, by polyline distance."""

    def __init__(self, points):
        self.points = points
        self.distances = [0.0]
        n = len(points)
        for i in range(n):
            self.distances.append(self.distances[-1] + math.dist(points[i], points[(i + 1) % n]))
        self.length = self.distances[-1]

    def position(self, dist):
        n = len(self.points)
        d = dist - self.length * math.floor(dist / self.length)
        k = next((i for i, value in enumerate(self.distances) if value > d), len(self.distances))
        p1, p2 = (k + n - 1) % n, k % n
        a, b = self.distances[p1], self.distances[k % len(self.distances)]
        t = 0.0 if a == b else min(1.0, max(0.0, (d - a) / (b - a)))
        return catmull_rom(self.points[(k + n - 2) % n], self.points[p1], self.points[p2], self.points[(k + 1) % n], t)

    def heading(self, dist):
        a, b = self.position(dist), self.position(dist + 0.1)
        return math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))


# ---------------------------------------------------------------- scene pieces
def r(value, digits=3):
    value = round(value, digits)
    return 0.0 if value == 0 else value


def box(name, position, scale, material, rotation=None, surface=None, collider=True):
    node = {"name": name, "position": [r(v) for v in position], "scale": [r(v) for v in scale]}
    if rotation is not None:
        node["rotation"] = [r(v) for v in rotation]
    components = [{"type": "MeshFilter", "SharedMesh": "meshes/Box"},
                  {"type": "MeshRenderer", "Materials": [material]}]
    if collider:
        components.append({"type": "BoxCollider"})
    if surface:
        components.append({"type": "ObjectGroundEntity", "GroundType": surface})
    node["components"] = components
    return node


def common_objects():
    objects = [
        {"prefab": "prefabs/GroundDetection"},
        {"name": "Game", "components": [{"type": "GameController", "TimeScaleText": "#Scene UI/Time Scale"}]},
        {"prefab": "prefabs/PauseMenu"},
        {"name": "Sun", "rotation": [50, -35, 0],
         "components": [{"type": "Light", "Type": "Directional", "Intensity": 0.95, "Shadows": False}]},
    ]
    return objects


def scene_ui():
    return {"name": "Scene UI",
            "components": [{"type": "RectTransform"},
                           {"type": "Canvas", "ReferenceResolution": [1280, 720], "MatchWidthOrHeight": 0.5, "SortOrder": 1}],
            "children": [{"name": "Time Scale",
                          "components": [{"type": "RectTransform", "AnchorMin": [0.5, 1], "AnchorMax": [0.5, 1],
                                          "Pivot": [0.5, 1], "AnchoredPosition": [0, -16], "SizeDelta": [420, 40]},
                                         {"type": "Text", "Text": "Time scale: 1", "FontSize": 26,
                                          "Horizontal": "Center", "Color": [1, 1, 1, 1], "RaycastTarget": False}]}]}


def grass_and_walls(points, margin=60.0, tile=250.0):
    """Grass boxes of at most `tile` metres under the whole track, and walls around them."""
    xs = [p[0] for p in points]
    zs = [p[2] for p in points]
    x0, x1 = min(xs) - margin, max(xs) + margin
    z0, z1 = min(zs) - margin, max(zs) + margin
    nx, nz = int(math.ceil((x1 - x0) / tile)), int(math.ceil((z1 - z0) / tile))
    sx, sz = (x1 - x0) / nx, (z1 - z0) / nz
    objects = []
    grass = {"name": "Ground", "children": []}
    for i in range(nx):
        for j in range(nz):
            grass["children"].append(box("Grass %d %d" % (i, j), (x0 + sx * (i + 0.5), -0.55, z0 + sz * (j + 0.5)),
                                         (sx, 1.0, sz), "materials/Grass", surface="Ground"))
    objects.append(grass)
    walls = {"name": "Boundary", "children": []}
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    for name, position, scale in (("North", (cx, 1.5, z1 - 0.5), (x1 - x0, 3.0, 1.0)),
                                  ("South", (cx, 1.5, z0 + 0.5), (x1 - x0, 3.0, 1.0)),
                                  ("East", (x1 - 0.5, 1.5, cz), (1.0, 3.0, z1 - z0 - 2.0)),
                                  ("West", (x0 + 0.5, 1.5, cz), (1.0, 3.0, z1 - z0 - 2.0))):
        # Tiles of at most `tile` metres along each wall.
        long_axis = 0 if scale[0] > scale[2] else 2
        count = int(math.ceil(scale[long_axis] / tile))
        for k in range(count):
            p = list(position)
            s = list(scale)
            s[long_axis] = scale[long_axis] / count
            p[long_axis] = position[long_axis] - scale[long_axis] / 2 + s[long_axis] * (k + 0.5)
            walls["children"].append(box("Boundary %s %d" % (name, k), p, s, "materials/Barrier"))
    objects.append(walls)
    return objects


class Track:
    """A layout sampled into the game's waypoints, with zones and limits per waypoint."""

    def __init__(self, layout, spacing, height, zones, line_at, road_width, limit=None):
        self.layout = layout
        trace = layout.trace(0.25)
        total = trace[-1][4]
        count = int(round(total / spacing))
        self.road_width = road_width
        # Waypoints every `spacing` metres of the layout, counted from the start line.
        self.samples = []
        j = 0
        for i in range(count):
            s = (line_at + total * i / count) % total
            while j + 1 < len(trace) and trace[j + 1][4] <= s:
                j += 1
            if s < trace[j][4]:
                j = 0
                while j + 1 < len(trace) and trace[j + 1][4] <= s:
                    j += 1
            x, z, heading, radius, _ = trace[j]
            self.samples.append({"s": s, "pos": (x, height(s), z), "radius": radius})
        self.path = GamePath([sample["pos"] for sample in self.samples])
        for sample in self.samples:
            sample["zones"] = zones(sample["s"], sample["radius"])
        if limit is None:
            self.speed_limits()
        else:
            for sample in self.samples:
                sample["limit"] = limit

    def speed_limits(self):
        n = len(self.samples)
        bend = []
        for sample in self.samples:
            radius = abs(sample["radius"])
            bend.append(min(DESIRED_TOP, math.sqrt(DESIRED_LATERAL * radius)) if radius > 0 else DESIRED_TOP)
        gaps = [self.path.distances[i + 1] - self.path.distances[i] for i in range(n)]
        # Braking before each bend and accelerating out of it, twice round the loop so the
        # lap closes.
        braking, speed = bend[:], bend[:]
        for _ in range(2):
            for i in range(n - 1, -1, -1):
                ahead = braking[(i + 1) % n]
                braking[i] = min(braking[i], math.sqrt(ahead * ahead + 2 * DESIRED_BRAKING * gaps[i]))
            for i in range(n):
                before = speed[i - 1]
                speed[i] = min(braking[i], math.sqrt(before * before + 2 * car_acceleration(before) * gaps[i - 1]))
        # The next bend's speed ahead of each waypoint.
        next_bend = [0.0] * n
        for _ in range(2):
            for i in range(n - 1, -1, -1):
                next_bend[i] = bend[i] if bend[i] < DESIRED_TOP and speed[i] >= bend[i] - 1e-6 else next_bend[(i + 1) % n]
        for i, sample in enumerate(self.samples):
            if bend[i] < DESIRED_TOP and speed[i] >= bend[i] - 1e-6:
                limit = bend[i] * BEND_GAIN
            elif speed[i] >= braking[i] - 1e-6 and speed[i] > next_bend[i] + BRAKE_MARGIN:
                limit = speed[i] * BRAKE_GAIN
            else:
                limit = OPEN_LIMIT
            sample["wanted"] = speed[i]
            sample["limit"] = min(limit, OPEN_LIMIT)

    def along(self, distance, lateral=0.0, height=0.0):
        """World position and yaw `distance` metres along the path, `lateral` to the right."""
        x, y, z = self.path.position(distance)
        yaw = self.path.heading(distance)
        h = math.radians(yaw)
        return (x + math.cos(h) * lateral, y + height, z - math.sin(h) * lateral), yaw

    def track_object(self, name, config):
        waypoints = []
        children = []
        for i, sample in enumerate(self.samples):
            point = "WP %03d" % i
            children.append({"name": point, "position": [r(v) for v in sample["pos"]]})
            left, right = sample["zones"]
            waypoints.append({"Point": "#%s/%s" % (name, point), "OvertakeZoneLeft": r(left, 2),
                              "OvertakeZoneRight": r(right, 2), "SpeedLimit": r(sample["limit"], 2)})
        return {"name": name, "children": children,
                "components": [{"type": "AIPath", "LoopedPath": True, "MaxSpeedLimit": 150,
                                "AIConfigAsset": config, "Waypoints": waypoints},
                               {"type": "RoadBuilder", "RoadWidth": self.road_width, "TileLength": 22,
                                "RoadMaterial": "materials/Asphalt", "LineMaterial": "materials/LineWhite",
                                "ShoulderMaterial": "materials/Concrete",
                                "BarrierMaterial": "materials/Barrier",
                                "KerbWidth": 0.9, "KerbLength": 3, "PostSpacing": 25,
                                "KerbMaterial": "materials/KerbRed", "KerbAltMaterial": "materials/KerbWhite",
                                "PostMaterial": "materials/RoadsidePost", "TreeSpacing": 24, "TreeOffset": 8,
                                "TreeMaterial": "materials/TreeBark", "TreeCrownMaterial": "materials/TreeLeaves"}]}

    def trigger(self, name, start, end, probability):
        middle = (start + end) / 2
        position, yaw = self.along(middle, height=1.5)
        return {"name": name, "position": [r(v) for v in position], "rotation": [0, r(yaw), 0],
                "components": [{"type": "BoxCollider", "IsTrigger": True, "Size": [self.road_width, 3, r(end - start)]},
                               {"type": "AITrigger", "BoostProbability": probability}]}

    def car(self, prefab, name, distance, lateral, components=None):
        position, yaw = self.along(distance, lateral, 0.1)
        node = {"prefab": prefab, "name": name, "position": [r(v) for v in position], "rotation": [0, r(yaw), 0]}
        if components:
            node["components"] = components
        return node

    def report(self, label):
        limits = [sample["limit"] for sample in self.samples]
        print("%s: %.0f m, %d waypoints, speed limits %.1f..%.1f m/s, height %.1f..%.1f m" % (
            label, self.path.length, len(self.samples), min(limits), max(limits),
            min(s["pos"][1] for s in self.samples), max(s["pos"][1] for s in self.samples)))


def zones_by_radius(half_width, margin):
    def zones(s, radius):
        radius = abs(radius)
        room = half_width - margin
        if radius == 0:
            side = room
        elif radius < 25:
            side = 0.5
        elif radius < 60:
            side = min(room, 1.5)
        else:
            side = min(room, 2.5)
        return side, side
    return zones


# ---------------------------------------------------------------- the race track
def race_track():
    layout = (Layout(start=(0.0, 0.0), heading=0.0)
              .straight(0, "main")                  # main straight, heading north; length closes the loop
              .arc(45, 90, "turn 1")                # medium right
              .straight(90)
              .arc(32, -35).straight(12).arc(32, 70).straight(12).arc(32, -35)   # chicane
              .straight(110)
              .arc(130, 90, "sweeper")              # fast right
              .straight(240, "hill")                # over the hill
              .arc(70, -60)                         # left
              .straight(70)
              .arc(38, 150)                         # long right
              .straight(0, "back")                  # back straight, heading west; length closes the loop
              .arc(55, -90)                         # left, heading south
              .straight(70)
              .arc(18, 180, "hairpin"))             # hairpin, back north onto the main straight
    layout.close_with("main", "back")
    total = layout.length()
    hill_start = sum_to(layout, "hill")
    height = lambda s: smooth_bump(s, hill_start, hill_start + 240, 8.0)
    line_at = 200.0  # the start line, 200 m into the main straight
    track = Track(layout, 5.0, height, zones_by_radius(6.0, 2.3), line_at, 12)

    objects = common_objects()
    objects.append(scene_ui())
    # The player's car first: the game controller gives the player the first car. It starts
    # at the back of the grid.
    grid = [(-14 - 8 * k, -2.6 if k % 2 == 0 else 2.6) for k in range(7)]
    player_slot = grid[-1]
    objects.append(track.car("prefabs/Car", "Player", player_slot[0], player_slot[1]))
    drivers = [("prefabs/RaceCarRed", "Red 1"), ("prefabs/Car", "Blue 1"), ("prefabs/RaceCarGreen", "Green 1"),
               ("prefabs/RaceCarRed", "Red 2"), ("prefabs/Car", "Blue 2"), ("prefabs/RaceCarGreen", "Green 2")]
    ai = [{"type": "RaceAIControl", "AIConfigAsset": "ai/RaceAI"}]
    for (prefab, name), (distance, lateral) in zip(drivers, grid):
        objects.append(track.car(prefab, name, distance, lateral, ai))
    objects.append(track.track_object("Track", "ai/RaceAI"))
    objects.append({"name": "Race", "components": [{"type": "RaceTracker", "Laps": 3}]})
    back = sum_to(layout, "back")
    main_end = layout.segment("main")[1]
    triggers = {"name": "Boost Zones", "children": [
        track.trigger("Boost Main", 30, main_end - line_at - 60, 0.5),
        track.trigger("Boost Back", back - line_at + 40, back - line_at + layout.segment("back")[1] - 60, 0.5)]}
    objects.append(triggers)
    spawn = {"name": "Spawn Points", "children": [
        {"name": "Start", "tag": "Respawn", "position": [r(v) for v in track.along(player_slot[0], player_slot[1], 0.1)[0]],
         "rotation": [0, r(track.along(player_slot[0])[1]), 0]}]}
    objects.append(spawn)
    objects.extend(grass_and_walls(track.path.points))
    track.report("RaceTrack")
    return {"type": "Scene", "objects": objects}


def sum_to(layout, name):
    """Distance along the layout to the start of the segment `name`."""
    distance = 0.0
    for kind, a, b, label in layout.segments:
        if label == name:
            return distance
        distance += a if kind == "straight" else math.radians(abs(b)) * a
    raise KeyError(name)


# ---------------------------------------------------------------- the drift course
# The drift driver slows for bends by itself (by the angle to its look-ahead points, with the
# hand brake in sharp ones), so its path needs only one limit all round.
DRIFT_LIMIT = 24.0  # m/s


def drift_course():
    layout = (Layout(start=(0.0, 0.0), heading=0.0)
              .straight(0, "main")                      # heading north; length closes the loop
              .arc(16, 180, "hairpin")                  # right hairpin, back south
              .straight(50)
              .arc(30, -60).straight(0, "jog").arc(30, 60)   # a left-right jog
              .straight(40)
              .arc(22, 90)                              # right, heading west
              .straight(30)
              .arc(22, 90))                             # right, back north
    layout.close_with("main", "jog")
    track = Track(layout, 4.0, lambda s: 0.0, zones_by_radius(6.0, 3.0), 40.0, 12, limit=DRIFT_LIMIT)
    objects = common_objects()
    objects.append(scene_ui())
    objects.append(track.car("prefabs/Car", "Player", -30, 0))
    ai = [{"type": "DriftAIControl", "AIConfigAsset": "ai/DriftAI"}]
    objects.append(track.car("prefabs/RaceCarRed", "Drift 1", -6, -2.6, ai))
    objects.append(track.car("prefabs/RaceCarGreen", "Drift 2", -16, 2.6, ai))
    objects.append(track.track_object("Track", "ai/DriftAI"))
    objects.append({"name": "Race", "components": [{"type": "RaceTracker", "Laps": 3}]})
    objects.extend(grass_and_walls(track.path.points))
    track.report("DriftCourse")
    return {"type": "Scene", "objects": objects}


# ---------------------------------------------------------------- the pursuit arena
def pursuit_arena(size=240.0, tile=60.0):
    """A walled lot of asphalt tiles with a few concrete blocks; the pursuer waits at one end
    and sights the player's car across the lot."""
    objects = common_objects()
    objects.append(scene_ui())
    objects.append({"prefab": "prefabs/Car", "name": "Player", "position": [0, 0.1, -70], "rotation": [0, 0, 0]})
    objects.append({"prefab": "prefabs/RaceCarGreen", "name": "Pursuer", "position": [0, 0.1, 70], "rotation": [0, 180, 0],
                    "components": [{"type": "PursuitAIControl", "AIConfigAsset": "ai/PursuitAI", "ChasePlayer": True}]})
    lot = {"name": "Ground", "children": []}
    count = int(size / tile)
    for i in range(count):
        for j in range(count):
            x, z = -size / 2 + tile * (i + 0.5), -size / 2 + tile * (j + 0.5)
            lot["children"].append(box("Lot %d %d" % (i, j), (x, -0.5, z), (tile, 1.0, tile), "materials/Asphalt",
                                       surface="Asphalt"))
    objects.append(lot)
    walls = {"name": "Boundary", "children": []}
    for k in range(count):
        offset = -size / 2 + tile * (k + 0.5)
        walls["children"].append(box("Boundary North %d" % k, (offset, 1.5, size / 2 - 0.5), (tile, 3, 1), "materials/Barrier"))
        walls["children"].append(box("Boundary South %d" % k, (offset, 1.5, -size / 2 + 0.5), (tile, 3, 1), "materials/Barrier"))
        walls["children"].append(box("Boundary East %d" % k, (size / 2 - 0.5, 1.5, offset), (1, 3, tile), "materials/Barrier"))
        walls["children"].append(box("Boundary West %d" % k, (-size / 2 + 0.5, 1.5, offset), (1, 3, tile), "materials/Barrier"))
    objects.append(walls)
    blocks = {"name": "Blocks", "children": []}
    for k, (x, z, sx, sz) in enumerate([(-50, 0, 20, 4), (55, 20, 4, 24), (-70, -60, 12, 12), (70, -70, 16, 4),
                                         (-40, 75, 4, 20), (30, -20, 10, 10)]):
        blocks["children"].append(box("Block %d" % k, (x, 1.5, z), (sx, 3, sz), "materials/Concrete"))
    objects.append(blocks)
    objects.extend(arena_surroundings(size))
    print("PursuitArena: %.0f m square, %d blocks" % (size, len(blocks["children"])))
    return {"type": "Scene", "objects": objects}


def arena_surroundings(size, margin=80.0):
    """Grass round the lot's walls and two rows of trees along each side beyond them, where the
    chase never drives, so the lot has a horizon to read speed against. The trees stand off
    the walls and take no colliders; each row is one mesh."""
    half = size / 2
    objects = []
    grass = {"name": "Surroundings", "children": []}
    outer = half + margin
    for name, (x, z, sx, sz) in (("North West", (-outer / 2, half + margin / 2, outer, margin)),
                                 ("North East", (outer / 2, half + margin / 2, outer, margin)),
                                 ("South West", (-outer / 2, -half - margin / 2, outer, margin)),
                                 ("South East", (outer / 2, -half - margin / 2, outer, margin)),
                                 ("East", (half + margin / 2, 0.0, margin, size)),
                                 ("West", (-half - margin / 2, 0.0, margin, size))):
        grass["children"].append(box("Grass %s" % name, (x, -0.55, z), (sx, 1.0, sz), "materials/Grass",
                                     surface="Ground"))
    objects.append(grass)
    trees = {"name": "Trees", "children": []}
    # (label, metres beyond the walls, spacing, crown radius and height, jitter, size jitter,
    # how far the rows along north and south run past the corners)
    rows = (("Near", 8.0, 11.0, [2.4, 8.5], 3.0, 0.25, 0.0),
            ("Far", 22.0, 9.0, [2.8, 10.0], 3.5, 0.3, 40.0))
    seed = 3
    for label, offset, spacing, tree_size, jitter, size_jitter, past in rows:
        line = half + offset
        across = line + past        # north and south rows reach the corners
        along = line - spacing      # east and west rows stop a tree short of them
        for side, start, end in (("North", (-across, -0.05, line), (across, -0.05, line)),
                                 ("South", (across, -0.05, -line), (-across, -0.05, -line)),
                                 ("East", (line, -0.05, along), (line, -0.05, -along)),
                                 ("West", (-line, -0.05, -along), (-line, -0.05, along))):
            length = math.dist(start, end)
            trees["children"].append(
                {"name": "Trees %s %s" % (label, side),
                 "components": [{"type": "RoadsideRow", "Kind": "Tree", "From": [r(v) for v in start],
                                 "To": [r(v) for v in end], "Spacing": spacing, "Size": tree_size, "Jitter": jitter,
                                 "SizeJitter": size_jitter, "Seed": seed, "AreaLength": r(length + 1.0),
                                 "Material": "materials/TreeBark", "AltMaterial": "materials/TreeLeaves"}]})
            seed += 4
    objects.append(trees)
    return objects


SCENES = {"RaceTrack": race_track, "DriftCourse": drift_course, "PursuitArena": pursuit_arena}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="compare with the committed scenes instead of writing")
    parser.add_argument("--out", default=os.path.join(CONTENT, "scenes"), help="folder of the scene files")
    options = parser.parse_args()
    status = 0
    for name, build in SCENES.items():
        text = json.dumps(build(), indent=1) + "\n"
        path = os.path.join(options.out, name + ".json")
        if options.check:
            with open(path) as existing:
                if existing.read() != text:
                    print("trackgen: %s differs from what the generator writes" % path)
                    status = 1
        else:
            with open(path, "w") as out:
                out.write(text)
    return status


if __name__ == "__main__":
    sys.exit(main())
