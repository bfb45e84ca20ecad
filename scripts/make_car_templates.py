#!/usr/bin/env python3
"""Models the car templates: game/templates/car.json (the base, the playground's car) and each
kind, car_<kind>.json, a variant of it.

The table below gives each kind's outline (VehicleModel's shape, in the root's frame: +z to the
front, y up, metres) and paint; the script places what depends on the outline (door panels,
brake lights, roof signs, the cabin's collider) and rewrites each kind as the edits that turn
the base into it. Everything else a kind sets (mass, tuning, health, sounds) stays as its file
has it. Run from anywhere after changing the base car or the table; running it again changes
nothing."""
import copy
import importlib.util
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
TEMPLATES = ROOT / "game" / "templates"

_spec = importlib.util.spec_from_file_location(
    "make_template_variant", pathlib.Path(__file__).with_name("make_template_variant.py"))
variants = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(variants)

RED = [0.75, 0.08, 0.06, 1]
WHITE = [0.88, 0.88, 0.86, 1]


def shape(length, width, floor, waist, roof, cabin, top, **extras):
    """cabin: (front, rear) z of the cabin's base; top: (front, rear) z of the roof."""
    result = {"length": length, "width": width, "floor": floor, "waist": waist, "roof": roof,
              "cabinFront": cabin[0], "cabinRear": cabin[1], "roofFront": top[0],
              "roofRear": top[1], "rearSeats": False, "frontWindowsOnly": False}
    result.update(extras)
    return result


# file: (shape, paint, cargo colour, z of the seat mount, door panels (z of the middle,
# length) when not just ahead of the seat mount)
MODELS = {
    "car": (shape(4.2, 1.8, -0.3, 0.2, 0.92, (0.9, -1.1), (0.3, -0.8), rearSeats=True),
            RED, WHITE, 0.2),
    "car_sedan": (shape(4.4, 1.8, -0.3, 0.25, 0.95, (0.85, -1.2), (0.25, -0.8), rearSeats=True),
                  [0.62, 0.64, 0.67, 1], WHITE, 0.2),
    "car_hatchback": (shape(3.8, 1.75, -0.325, 0.22, 1.0, (0.75, -1.75), (0.15, -1.6),
                            rearSeats=True),
                      [0.12, 0.5, 0.2, 1], WHITE, 0.2),
    # Low: the driver sits further back, under the roof and clear of the raked windscreen.
    "car_sports": (shape(4.3, 1.9, -0.28, 0.2, 0.77, (0.5, -1.1), (-0.1, -0.75), spoiler=True),
                   [0.95, 0.72, 0.05, 1], WHITE, -0.15),
    "car_taxi": (shape(4.4, 1.8, -0.325, 0.25, 0.95, (0.85, -1.2), (0.25, -0.8), rearSeats=True),
                 [1.0, 0.8, 0.1, 1], WHITE, 0.2),
    "car_pickup": (shape(5.0, 1.95, -0.4, 0.3, 1.05, (1.0, -0.3), (0.55, -0.25), bed=True),
                   [0.85, 0.35, 0.08, 1], WHITE, 0.2),
    # The driver sits in the cab, ahead of the closed cargo box.
    "car_truck": (shape(5.6, 2.1, -0.65, 0.2, 1.25, (2.4, 1.0), (2.25, 1.0),
                        cargoFront=0.85, cargoTop=1.55, frontWindowsOnly=True),
                  WHITE, [0.7, 0.74, 0.8, 1], 1.55, (2.06, 0.6)),
    "car_police": (shape(4.5, 1.85, -0.325, 0.25, 0.95, (0.85, -1.2), (0.25, -0.8),
                         rearSeats=True),
                   [0.05, 0.08, 0.22, 1], WHITE, 0.2),
    "car_muscle": (shape(4.7, 1.9, -0.275, 0.22, 0.85, (0.2, -1.45), (-0.35, -1.15), scoop=True),
                   [0.42, 0.1, 0.52, 1], WHITE, -0.3),
    # A panel van: windows in the front doors only, the load space behind closed.
    "car_van": (shape(4.8, 2.0, -0.55, 0.25, 1.45, (1.55, -2.35), (1.0, -2.35),
                      frontWindowsOnly=True),
                [0.1, 0.25, 0.7, 1], WHITE, 0.2),
}
DOORS = ("LeftDoor", "RightDoor", "BurntLeftDoor", "BurntRightDoor")

ROOF_PARTS = ("TaxiSign", "LightBarRed", "LightBarBlue")
# Children the model replaced: the pickup's boxy cab.
RETIRED = ("Cab",)


def child(car, name):
    return next((c for c in car["children"] if c["name"] == name), None)


def component(obj, kind):
    return next((c for c in obj.get("components", []) if c["type"] == kind), None)


def put_component(obj, description, after):
    existing = component(obj, description["type"])
    if existing is not None:
        existing.clear()
        existing.update(description)
        return
    types = [c["type"] for c in obj["components"]]
    obj["components"].insert(types.index(after) + 1, description)


def put_child(car, description, position):
    existing = child(car, description["name"])
    if existing is not None:
        existing.clear()
        existing.update(description)
    else:
        car["children"].insert(position, description)


def rounded(values):
    return [round(v, 4) for v in values]


def box_collider(name, low, high):
    centre = [(a + b) / 2 for a, b in zip(low, high)]
    size = [b - a for a, b in zip(low, high)]
    return {"name": name, "position": [0, 0, 0],
            "components": [{"type": "BoxCollider", "size": rounded(size),
                            "center": rounded(centre)}]}


def model(car, outline, paint, cargo, seat_z, door, own_children):
    """Gives `car` its model; new children go at `own_children` (before a kind's extras)."""
    door_z, door_length = door
    half = outline["width"] / 2
    floor, waist, roof = outline["floor"], outline["waist"], outline["roof"]
    put_component(car, {
        "type": "VehicleModel", "style": "car", "shape": outline, "paint": paint,
        "cargo": cargo, "Body": "#body:MeshFilter", "Lamps": "#lamps:MeshFilter",
        "Glass": "#glass:MeshFilter",
        "Burnt": "#burnt:MeshFilter",
        "Panels": ["#leftpanel:MeshFilter", "#rightpanel:MeshFilter"],
        "Seat": "#seat"}, "CinematicView")
    # The seat mount (child 0) stands beside the driver's door.
    child(car, "Seat")["position"][2] = seat_z
    for name in DOORS:
        child(car, name)["position"][2] = door_z
    component(car, "Damage")["optionalMeshList"] = ["#body:MeshFilter", "#lamps:MeshFilter",
                                                    "#glass:MeshFilter"]
    body = child(car, "Body")
    body["position"] = [0, 0, 0]
    body["components"] = [{"type": "MeshFilter"}, {"type": "MeshRenderer", "materials": []}]
    burnt = child(car, "BurntBody")
    burnt.pop("scale", None)
    burnt.update({"position": [0, 0, 0], "id": "burnt"})
    component(burnt, "MeshFilter").pop("mesh", None)
    # Door panels cover the side between the sills and the belt line.
    panel_low, panel_high = floor + 0.06, waist - 0.02
    for side, sign in (("LeftDoor", -1), ("RightDoor", 1), ("BurntLeftDoor", -1),
                       ("BurntRightDoor", 1)):
        door = child(car, side)
        door["position"][0] = round(sign * (half + 0.02), 4)
        door_y = door["position"][1]
        if side.startswith("Burnt"):
            door["position"][1] = round((panel_low + panel_high) / 2, 4)
            door["scale"] = rounded([0.05, panel_high - panel_low, door_length])
            continue
        panel = door["children"][0]
        panel["id"] = side[:-4].lower() + "panel"
        panel["position"] = rounded([0, (panel_low + panel_high) / 2 - door_y, 0])
        panel["scale"] = rounded([0.05, panel_high - panel_low, door_length])
        panel["components"] = [{"type": "MeshFilter", "mesh": "Vehicle Door Panel"},
                               {"type": "MeshRenderer", "materials": []}]
    for wheel in child(car, "Wheels")["children"]:
        # Parked, the wheels show where they rest on their springs, 0.1 m below the mounts;
        # driving, the controller places them.
        mount = child(car, wheel["name"] + "Collider")["position"]
        wheel["position"] = rounded([mount[0], mount[1] - 0.1, mount[2]])
        tyre = wheel["children"][0]
        tyre["components"] = [{"type": "MeshFilter", "mesh": "Vehicle Wheel"},
                              {"type": "MeshRenderer", "materials": ["Vehicle Wheel"]}]
    # The brake lights glow over the tail lamps (the lower body's rear face, 55-85 % up).
    lamp_y = floor + 0.7 * (waist - floor)
    rear = -outline["length"] / 2 + 0.056
    for light, sign in (("LeftBrakeLight", -1), ("RightBrakeLight", 1)):
        brake = child(car, light)
        brake["position"] = rounded([sign * 0.7 * half, lamp_y, rear - 0.02])
        brake["scale"] = rounded([0.2 * outline["width"] + 0.02, 0.3 * (waist - floor) + 0.02,
                                  0.03])
    roof_z = (outline["roofFront"] + outline["roofRear"]) / 2
    for name in ROOF_PARTS:
        part = child(car, name)
        if part is not None:
            part["position"][1] = round(roof + part["scale"][1] / 2, 4)
            part["position"][2] = round(roof_z, 4)
    car["children"] = [c for c in car["children"] if c["name"] not in RETIRED]
    # The lamps go out with the live body when the car blows up.
    body["children"] = [
        {"name": "Lamps", "id": "lamps", "position": [0, 0, 0], "components": [
            {"type": "MeshFilter"},
            {"type": "MeshRenderer", "materials": ["Vehicle Lamps"], "castShadows": False}]},
        {"name": "Glass", "id": "glass", "position": [0, 0, 0], "components": [
            {"type": "MeshFilter"},
            {"type": "MeshRenderer", "materials": ["Vehicle Glass"], "castShadows": False}]}]
    car["children"] = [c for c in car["children"] if c["name"] != "Lamps"]
    inset = 0.05
    put_child(car, box_collider(
        "CabinCollider", [-half + inset, waist, outline["cabinRear"]],
        [half - inset, roof, outline["cabinFront"]]), own_children)
    if outline.get("cargoTop", 0) > waist:
        put_child(car, box_collider(
            "CargoCollider", [-half, waist, -outline["length"] / 2],
            [half, outline["cargoTop"], outline["cargoFront"]]), len(car["children"]))


def with_door(entry):
    """The table entry with its door panels: by default 1.1 m long, centred 0.1 m ahead of the
    seat mount."""
    if len(entry) == 5:
        return entry
    return entry + ((round(entry[3] + 0.1, 4), 1.1),)


def main():
    base_path = TEMPLATES / "car.json"
    base = json.loads(base_path.read_text())
    kinds = {}
    for name in MODELS:
        if name == "car":
            continue
        description = json.loads((TEMPLATES / (name + ".json")).read_text())
        if "variantOf" in description:
            description = variants.expand(base, description["edits"])
        kinds[name] = description
    base_names = [c["name"] for c in base["children"] if c["name"] not in RETIRED]
    model(base, *with_door(MODELS["car"]), len(base["children"]))
    base_path.write_text(json.dumps(base, indent=1) + "\n")
    for name, car in kinds.items():
        own = sum(1 for c in car["children"] if c["name"] in base_names)
        model(car, *with_door(MODELS[name]), own)
        edits = []
        variants.object_edits("", base, car, edits)
        for edit in edits:
            if edit.get("object") == "":
                del edit["object"]
        assert variants.expand(base, edits) == car, name
        text = json.dumps({"variantOf": "templates/car.json", "edits": edits}, indent=2)
        (TEMPLATES / (name + ".json")).write_text(text + "\n")


if __name__ == "__main__":
    main()
