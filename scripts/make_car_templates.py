#!/usr/bin/env python3
"""Writes the dial pad's car templates (game/templates/car_<kind>.json) from the base car.

Each kind keeps the base car's parts and child order (the door handlers rely on it) and sets
its own body size, paint, mass, tuning and health; a few carry extra roof parts. Run from the
repository root after changing the base car or the table below."""
import copy
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
TEMPLATES = ROOT / "game" / "templates"

def FLASHER(color):
    """A flickering point light whose own lamp glows with it."""
    return [{"type": "Light", "lightType": "point", "color": color, "intensity": 2, "range": 8},
            {"type": "LightFlashing", "time": 0.15, "min": 0.5, "max": 4, "mGlow": "#self"}]


# name, file, body size (w, h, l), mass kg, torque, brake, steer deg, opposing, health,
# paint material, extra roof parts (name, x/z offset, size, material)
# Tyre grip, as a factor on the base car's friction stiffness: grip sets how hard each kind
# can pull away and corner, since the engines are strong enough to spin the wheels.
GRIP = {"Sedan": 1.0, "Hatchback": 0.9, "Sports": 1.3, "Taxi": 0.95, "Pickup": 0.85,
        "Truck": 0.7, "Police": 1.15, "Muscle": 1.2}
KINDS = [
    ("Sedan", "car_sedan", (1.8, 0.8, 4.4), 1300, 2700, 0.30, 30, 3200, 100, "World Paint Silver", []),
    ("Hatchback", "car_hatchback", (1.75, 0.85, 3.8), 1050, 2300, 0.30, 34, 2600, 90, "World Paint Green", []),
    ("Sports", "car_sports", (1.9, 0.6, 4.3), 1150, 3600, 0.40, 28, 3500, 80, "World Paint Yellow", []),
    ("Taxi", "car_taxi", (1.8, 0.85, 4.4), 1350, 2600, 0.30, 31, 3200, 110, "World Paint Taxi",
     [("TaxiSign", (0, 0, 0), (0.7, 0.22, 0.3), "World Sign White",
       [{"type": "TextFlash", "baseColor": [1.0, 0.85, 0.3, 1.0], "freqrency": 0.5}])]),
    ("Pickup", "car_pickup", (1.95, 1.0, 5.0), 1700, 3000, 0.40, 30, 4200, 130, "World Paint Orange",
     [("Cab", (0, 0, 0.6), (1.8, 0.5, 1.8), "World Paint Orange")]),
    ("Truck", "car_truck", (2.1, 1.5, 5.6), 2600, 3800, 0.50, 26, 6000, 200, "World Paint White", []),
    ("Police", "car_police", (1.85, 0.85, 4.5), 1400, 3300, 0.40, 31, 3500, 150, "World Paint Police",
     [("LightBarRed", (-0.25, 0, 0), (0.45, 0.15, 0.3), "World Light Red", FLASHER([1, 0.1, 0.05, 1])),
      ("LightBarBlue", (0.25, 0, 0), (0.45, 0.15, 0.3), "World Light Blue", FLASHER([0.1, 0.3, 1, 1]))]),
    ("Muscle", "car_muscle", (1.9, 0.75, 4.7), 1450, 3900, 0.35, 29, 3600, 100, "World Paint Purple", []),
]

BASE_SIZE = (1.8, 0.8, 4.2)
BASE_MASS = 1200


def child(description, name):
    return next(c for c in description["children"] if c["name"] == name)


def component(obj, kind):
    return next(c for c in obj.get("components", []) if c["type"] == kind)


def make(base, name, size, mass, torque, brake, steer, opposing, health, paint, extras):
    car = copy.deepcopy(base)
    width, height, length = size
    car["name"] = name
    component(car, "Rigidbody")["mass"] = mass
    component(car, "BoxCollider")["size"] = list(size)
    controller = component(car, "CarController")
    controller.update(AccelerationTorque=torque, BrakeTorque=brake, SteeringAngle=steer,
                      OpposingVelocity=opposing)
    damage = component(car, "CarDamage")
    damage["Health"] = health
    for field in ("FakeCar", "LeftDoor", "FakeLeftDoor", "FakeRightDoor"):
        damage[field] = damage[field].replace("/Car/", "/" + name + "/")
    body = child(car, "Body")
    component(body, "MeshFilter")["mesh"] = "World " + name + " Body"
    child(car, "BurntBody")["scale"] = list(size)
    for side, sign in (("LeftDoor", -1), ("RightDoor", 1), ("BurntLeftDoor", -1), ("BurntRightDoor", 1)):
        door = child(car, side)
        door["position"][0] = sign * (width / 2 + 0.02)
    for door in (child(car, "LeftDoor"), child(car, "RightDoor")):
        component(door["children"][0], "MeshRenderer")["materials"] = [paint]
    component(body, "MeshRenderer")["materials"] = [paint]
    for light in ("LeftBrakeLight", "RightBrakeLight"):
        child(car, light)["position"][2] = -(length / 2 + 0.01)
    child(car, "Smoke")["position"][2] = length / 2 - 0.4
    # Heavier bodies sit on stiffer springs so every kind rides at the same height.
    stiffness = mass / BASE_MASS
    for wheel in ("FrontLeftCollider", "FrontRightCollider", "RearLeftCollider", "RearRightCollider"):
        collider = component(child(car, wheel), "WheelCollider")
        spring = collider["suspensionSpring"]
        spring["spring"] = round(spring["spring"] * stiffness)
        spring["damper"] = round(spring["damper"] * stiffness)
        for friction in ("forwardFriction", "sidewaysFriction"):
            collider[friction]["stiffness"] = round(collider[friction]["stiffness"] * GRIP[name], 3)
    for part, position, scale, material, *effects in extras:
        components = [{"type": "MeshFilter", "mesh": "Cube"},
                      {"type": "MeshRenderer", "materials": [material]}]
        for effect in effects[0] if effects else []:
            effect = dict(effect)
            if effect.get("mGlow") == "#self":
                effect["mGlow"] = "#" + part.lower()
            components.append(effect)
        car["children"].append({
            "name": part, "id": part.lower(),
            "position": [position[0], 0.1 + height / 2 + scale[1] / 2, position[2]],
            "scale": list(scale), "components": components})
    return car


def main():
    base = json.loads((TEMPLATES / "car.json").read_text())
    for kind in KINDS:
        car = make(base, kind[0], *kind[2:])
        (TEMPLATES / (kind[1] + ".json")).write_text(json.dumps(car, indent=1) + "\n")


if __name__ == "__main__":
    main()
