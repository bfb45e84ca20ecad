#!/usr/bin/env python3
"""Writes game/scenes/city.json: the playground's player, cameras, controls, phone and adverts
without its test ground and props. The game builds the city itself around them at load."""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
LEFT_OUT = {"Ground", "Ramp", "Wall", "Pillar", "EnemyDummy", "Crate", "Car", "Bike"}

scene = json.loads((ROOT / "game/scenes/playground.json").read_text())
scene["objects"] = [o for o in scene["objects"] if o["name"] not in LEFT_OUT]
# The control panel's door fields named the playground's car; a car taken fills them in.
for obj in scene["objects"]:
    for component in obj.get("components", []):
        if component["type"] == "InputSystemManager":
            for field in ("DoorAnimator", "DoorChild", "BikePlayer", "RightDoor"):
                component[field] = None
(ROOT / "game/scenes/city.json").write_text(json.dumps(scene, indent=1) + "\n")
