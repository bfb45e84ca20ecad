#!/usr/bin/env python3
"""Rewrites a full template as a variant of another: the edits that turn the base into it.

    scripts/make_template_variant.py game/templates/agent.json game/templates/agent_melee.json

prints {"variantOf": ..., "edits": [...]} (see platform/core/template.h), after checking that
the edits give back the template exactly. With --write the template file is replaced by it.
"""
import argparse
import copy
import difflib
import json
import sys


class Unexpressible(Exception):
    pass


def field_patch(base, variant):
    """The merge patch that turns `base` into `variant` (objects merge, other values replace)."""
    if not isinstance(base, dict) or not isinstance(variant, dict):
        return variant
    missing = [key for key in base if key not in variant]
    if missing:
        raise Unexpressible("fields cannot be removed: " + ", ".join(missing))
    patch = {}
    for key, value in variant.items():
        if key not in base:
            patch[key] = value
        elif base[key] != value:
            patch[key] = field_patch(base[key], value) if isinstance(value, dict) else value
    return patch


def first_index(components, type_name):
    for i, component in enumerate(components):
        if component.get("type") == type_name:
            return i
    return -1


def component_edits(path, base, variant, edits):
    current = copy.deepcopy(base.get("components", []))
    target = variant.get("components", [])
    # Work through the target in order, keeping `current[:position]` equal to it.
    position = 0
    for wanted in target:
        type_name = wanted["type"]
        while position < len(current) and current[position]["type"] != type_name and \
                first_index(target[target.index(wanted):], current[position]["type"]) < 0:
            removed = current[position]["type"]
            if first_index(current, removed) != position:
                raise Unexpressible(f"{path}: removes a second {removed}")
            edits.append({"object": path, "remove": removed})
            del current[position]
        if position < len(current) and current[position]["type"] == type_name:
            if first_index(current, type_name) != position and current[position] != wanted:
                raise Unexpressible(f"{path}: edits a second {type_name}")
            patch = field_patch(current[position], wanted)
            if patch:
                patch = {"type": type_name, **patch}
                edits.append({"object": path, "set": patch})
            current[position] = copy.deepcopy(wanted)
        else:
            edit = {"object": path, "add": wanted}
            if position > 0:
                after = current[position - 1]["type"]
                if first_index(current, after) != position - 1:
                    raise Unexpressible(f"{path}: adds after a second {after}")
                edit["after"] = after
            elif current:
                raise Unexpressible(f"{path}: adds before the first component")
            edits.append(edit)
            current.insert(position, copy.deepcopy(wanted))
        position += 1
    while position < len(current):
        removed = current[position]["type"]
        if first_index(current, removed) != position:
            raise Unexpressible(f"{path}: removes a second {removed}")
        edits.append({"object": path, "remove": removed})
        del current[position]


def object_edits(path, base, variant, edits):
    keys = {k: v for k, v in variant.items() if k not in ("components", "children")}
    base_keys = {k: v for k, v in base.items() if k not in ("components", "children")}
    missing = [k for k in base_keys if k not in keys]
    if missing:
        raise Unexpressible(f"{path}: object keys cannot be removed: {missing}")
    changed = {k: v for k, v in keys.items() if base_keys.get(k, object()) != v}
    if changed:
        edits.append({"object": path, "keys": changed})
    component_edits(path, base, variant, edits)
    base_children = base.get("children", [])
    children = variant.get("children", [])
    base_names = [c.get("name") for c in base_children]
    if [c.get("name") for c in children[:len(base_children)]] != base_names:
        raise Unexpressible(f"{path}: children differ")
    for base_child, child in zip(base_children, children):
        name = child.get("name", "GameObject")
        object_edits(f"{path}/{name}" if path else name, base_child, child, edits)
    for child in children[len(base_children):]:
        edits.append({"object": path, "addChild": child})


def merge_into(target, patch):
    if not isinstance(patch, dict) or not isinstance(target, dict):
        return copy.deepcopy(patch)
    for key, value in patch.items():
        target[key] = merge_into(target.get(key), value)
    return target


def find_object(root, path):
    node = root
    for name in [p for p in path.split("/") if p] if path else []:
        node = next(c for c in node.get("children", []) if c.get("name") == name)
    return node


def expand(base, edits):
    """What the loader does with the edits, for the check."""
    result = copy.deepcopy(base)
    for edit in edits:
        node = find_object(result, edit.get("object", ""))
        if "addChild" in edit:
            node.setdefault("children", []).append(edit["addChild"])
            continue
        if "keys" in edit:
            merge_into(node, edit["keys"])
            continue
        components = node.setdefault("components", [])
        if "set" in edit:
            i = first_index(components, edit["set"]["type"])
            components[i] = merge_into(components[i], edit["set"])
        elif "remove" in edit:
            del components[first_index(components, edit["remove"])]
        elif "after" in edit:
            components.insert(first_index(components, edit["after"]) + 1, edit["add"])
        else:
            components.append(edit["add"])
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("base")
    parser.add_argument("template")
    parser.add_argument("--write", action="store_true")
    args = parser.parse_args()
    with open(args.base) as f:
        base = json.load(f)
    with open(args.template) as f:
        variant = json.load(f)
    if "variantOf" in variant:
        sys.exit(f"{args.template} is already a variant")
    edits = []
    try:
        object_edits("", base, variant, edits)
    except Unexpressible as error:
        sys.exit(f"{args.template}: not expressible as a variant: {error}")
    for edit in edits:
        if edit.get("object") == "":
            del edit["object"]
    if expand(base, edits) != variant:
        sys.exit(f"{args.template}: the edits do not give the template back")
    base_name = "templates/" + args.base.split("templates/")[-1]
    text = json.dumps({"variantOf": base_name, "edits": edits}, indent=2) + "\n"
    if args.write:
        with open(args.template, "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
