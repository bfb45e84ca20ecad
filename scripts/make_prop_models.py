#!/usr/bin/env python3
"""Writes the city's street props as binary glTF 2.0 files into game/models: a park bench, a
litter bin, a fire hydrant and a dumpster, built from boxes and cylinders here (no outside
models). Each file holds one mesh per material, in metres, standing on y = 0 and facing +z (the
bench's back is towards -z), in glTF's right-handed axes; the game mirrors x as it loads.

Run it again after changing a shape: python3 scripts/make_prop_models.py"""
import json
import math
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "game" / "models"


class Shape:
    """Triangles with flat normals, counter-clockwise seen from outside."""

    def __init__(self):
        self.positions, self.normals, self.indices = [], [], []

    def quad(self, a, b, c, d, normal):
        base = len(self.positions)
        self.positions += [a, b, c, d]
        self.normals += [normal] * 4
        self.indices += [base, base + 1, base + 2, base, base + 2, base + 3]

    def box(self, centre, size):
        cx, cy, cz = centre
        hx, hy, hz = (s / 2 for s in size)
        # Each face from its outward normal n and two edges u, v with u x v = n.
        for n, u, v in (((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
                        ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
                        ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0))):
            def corner(su, sv):
                return tuple(c + h * (ni + su * ui + sv * vi)
                             for c, h, ni, ui, vi in zip((cx, cy, cz), (hx, hy, hz), n, u, v))
            self.quad(corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1), n)

    def cylinder(self, centre, radius, height, sides=16, top=True, bottom=True):
        """Upright, `centre` at the middle of its axis."""
        cx, cy, cz = centre
        y0, y1 = cy - height / 2, cy + height / 2
        ring = [(math.cos(2 * math.pi * i / sides), math.sin(2 * math.pi * i / sides))
                for i in range(sides)]
        for i in range(sides):
            (ax, az), (bx, bz) = ring[i], ring[(i + 1) % sides]
            # Walking the ring this way round, (b - a) x up points outwards.
            mx, mz = (ax + bx) / 2, (az + bz) / 2
            length = math.hypot(mx, mz)
            normal = (mx / length, 0.0, mz / length)
            a0 = (cx + ax * radius, y0, cz + az * radius)
            b0 = (cx + bx * radius, y0, cz + bz * radius)
            b1 = (cx + bx * radius, y1, cz + bz * radius)
            a1 = (cx + ax * radius, y1, cz + az * radius)
            self.quad(b0, a0, a1, b1, normal)
        for y, facing, wanted in ((y1, 1.0, top), (y0, -1.0, bottom)):
            if not wanted:
                continue
            base = len(self.positions)
            self.positions.append((cx, y, cz))
            self.normals.append((0.0, facing, 0.0))
            for ax, az in ring:
                self.positions.append((cx + ax * radius, y, cz + az * radius))
                self.normals.append((0.0, facing, 0.0))
            for i in range(sides):
                j, k = base + 1 + i, base + 1 + (i + 1) % sides
                self.indices += [base, k, j] if facing > 0 else [base, j, k]


def bench():
    wood, metal = Shape(), Shape()
    for z in (-0.2, 0.0, 0.2):  # three seat slats
        wood.box((0, 0.47, z), (1.8, 0.06, 0.16))
    for y in (0.68, 0.9):  # two back slats
        wood.box((0, y, -0.27), (1.8, 0.14, 0.05))
    for x in (-0.75, 0.75):  # the cast frames at either end
        metal.box((x, 0.22, 0.18), (0.06, 0.44, 0.06))
        metal.box((x, 0.22, -0.18), (0.06, 0.44, 0.06))
        metal.box((x, 0.42, 0.0), (0.07, 0.05, 0.58))
        metal.box((x, 0.7, -0.3), (0.06, 0.56, 0.05))
    return [("Seat", wood, "Wood", (0.55, 0.36, 0.2)),
            ("Frame", metal, "Iron", (0.13, 0.14, 0.15))]


def litter_bin():
    body, trim = Shape(), Shape()
    body.cylinder((0, 0.42, 0), 0.25, 0.76, top=False)
    trim.cylinder((0, 0.03, 0), 0.26, 0.06)  # foot
    trim.cylinder((0, 0.82, 0), 0.275, 0.06)  # rim
    trim.cylinder((0, 0.87, 0), 0.21, 0.05)  # lid
    return [("Body", body, "Green Paint", (0.13, 0.36, 0.2)),
            ("Trim", trim, "Black Metal", (0.09, 0.1, 0.1))]


def hydrant():
    red, steel = Shape(), Shape()
    red.cylinder((0, 0.04, 0), 0.15, 0.08)  # flange
    red.cylinder((0, 0.33, 0), 0.1, 0.5)  # barrel
    red.cylinder((0, 0.6, 0), 0.125, 0.05)  # bonnet ring
    red.cylinder((0, 0.66, 0), 0.085, 0.08)  # bonnet
    red.box((0.14, 0.42, 0), (0.1, 0.09, 0.09))  # side outlets
    red.box((-0.14, 0.42, 0), (0.1, 0.09, 0.09))
    steel.cylinder((0, 0.72, 0), 0.03, 0.05)  # operating nut
    steel.box((0.2, 0.42, 0), (0.03, 0.11, 0.11))  # outlet caps
    steel.box((-0.2, 0.42, 0), (0.03, 0.11, 0.11))
    return [("Barrel", red, "Red Paint", (0.8, 0.11, 0.08)),
            ("Caps", steel, "Steel", (0.55, 0.56, 0.58))]


def dumpster():
    body, trim = Shape(), Shape()
    body.box((0, 0.72, 0), (1.2, 1.16, 2.0))  # the bin, on its casters
    body.box((0, 1.33, 0.02), (1.24, 0.06, 2.04))  # the lid
    for z in (-0.78, 0.78):
        for x in (-0.48, 0.48):
            trim.box((x, 0.07, z), (0.1, 0.14, 0.14))  # casters
    for z in (-0.6, 0.6):
        trim.box((0.62, 1.0, z), (0.05, 0.06, 0.45))  # lifting bars on both sides
        trim.box((-0.62, 1.0, z), (0.05, 0.06, 0.45))
    trim.box((0, 0.72, 1.005), (1.1, 0.08, 0.02))  # a band round the front and back
    trim.box((0, 0.72, -1.005), (1.1, 0.08, 0.02))
    return [("Bin", body, "Green Paint", (0.1, 0.38, 0.29)),
            ("Fittings", trim, "Black Metal", (0.08, 0.08, 0.09))]


def pad(data, to=4, filler=b"\0"):
    return data + filler * (-len(data) % to)


def glb(parts):
    """One mesh and one node per part, each with its own material."""
    binary = b""
    gltf = {"asset": {"version": "2.0", "generator": "scripts/make_prop_models.py"},
            "scene": 0, "scenes": [{"nodes": list(range(len(parts)))}], "nodes": [],
            "meshes": [], "materials": [], "accessors": [], "bufferViews": []}

    def add_view(blob, target):
        nonlocal binary
        gltf["bufferViews"].append({"buffer": 0, "byteOffset": len(binary),
                                    "byteLength": len(blob), "target": target})
        binary = pad(binary + blob)
        return len(gltf["bufferViews"]) - 1

    def add_accessor(view, component, count, kind, **extra):
        gltf["accessors"].append({"bufferView": view, "componentType": component,
                                  "count": count, "type": kind, **extra})
        return len(gltf["accessors"]) - 1

    for index, (name, shape, material, colour) in enumerate(parts):
        positions = b"".join(struct.pack("<3f", *p) for p in shape.positions)
        normals = b"".join(struct.pack("<3f", *n) for n in shape.normals)
        indices = struct.pack("<%dH" % len(shape.indices), *shape.indices)
        lows = [min(p[i] for p in shape.positions) for i in range(3)]
        highs = [max(p[i] for p in shape.positions) for i in range(3)]
        count = len(shape.positions)
        position = add_accessor(add_view(positions, 34962), 5126, count, "VEC3",
                                min=lows, max=highs)
        normal = add_accessor(add_view(normals, 34962), 5126, count, "VEC3")
        triangles = add_accessor(add_view(indices, 34963), 5123, len(shape.indices), "SCALAR")
        gltf["materials"].append({"name": material, "pbrMetallicRoughness": {
            "baseColorFactor": [*colour, 1.0], "metallicFactor": 0.0, "roughnessFactor": 0.8}})
        gltf["meshes"].append({"name": name, "primitives": [{
            "attributes": {"POSITION": position, "NORMAL": normal}, "indices": triangles,
            "material": index}]})
        gltf["nodes"].append({"name": name, "mesh": index})
    gltf["buffers"] = [{"byteLength": len(binary)}]
    text = pad(json.dumps(gltf, separators=(",", ":")).encode(), filler=b" ")
    chunks = (struct.pack("<I4s", len(text), b"JSON") + text +
              struct.pack("<I4s", len(binary), b"BIN\0") + binary)
    return struct.pack("<4sII", b"glTF", 2, 12 + len(chunks)) + chunks


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, make in (("bench", bench), ("bin", litter_bin), ("hydrant", hydrant),
                       ("dumpster", dumpster)):
        (OUT / (name + ".glb")).write_bytes(glb(make()))
        print("wrote", (OUT / (name + ".glb")).relative_to(ROOT))


if __name__ == "__main__":
    main()
