#!/usr/bin/env python3
"""Moves authored JSON from the old camelCase UI field names to the PascalCase ones.

    tools/rename_ui_fields.py [--check] FILE_OR_DIR...

Only keys of objects that are UI components are renamed: an object whose "type" is a UI component
(components and "transform" blocks), a component block inside "overrides" ({"path": {"Label": {...}}}),
and the "field" of a read_field / write_field request naming a UI component. The text is edited in
place, so formatting and key order stay as written. Prints the renames per file and the total;
--check only counts them (exit 1 when any is left).
"""
import os
import sys

BASES = {
    "Image": "Graphic",
    "Label": "Graphic",
    "Button": "Selectable",
    "Toggle": "Selectable",
    "TextField": "Selectable",
}
FIELDS = {
    "RectTransform": ["anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition"],
    "Canvas": ["sortOrder", "referenceResolution", "matchWidthOrHeight"],
    "Graphic": ["color", "raycastTarget"],
    "GridLayout": ["cellSize", "spacing", "columns", "padding", "alignment", "fitHeight"],
    "Image": ["sprite", "shape", "cornerRadius", "preserveAspect", "fill", "fillAmount", "fillFromEnd"],
    "Label": ["text", "font", "fontSize", "alignH", "alignV", "wrap", "upperCase", "autoSize", "minFontSize",
              "lineSpacing"],
    "ScrollView": ["content", "viewport", "horizontal", "vertical", "inertia", "decelerationRate", "clipContent"],
    "Selectable": ["interactable", "feedback", "targetGraphic", "pressedColor", "disabledColor", "pressedScale"],
    "Button": [],
    "TextField": ["text", "characterLimit", "textLabel", "placeholder"],
    "Toggle": ["isOn", "group", "checkmark"],
    "ToggleGroup": ["allowSwitchOff"],
    "UIGroup": ["alpha", "interactable", "blocksInput"],
}


def renames_for(type_name):
    names = {}
    t = type_name
    while t:
        for f in FIELDS.get(t, []):
            names[f] = f[0].upper() + f[1:]
        t = BASES.get(t)
    return names


class Node:
    """A parsed JSON value with the text spans of its object keys."""

    def __init__(self, kind):
        self.kind = kind  # "object", "array", "string", "other"
        self.items = []  # object: (key, key_start, key_end, value); array: values
        self.value = None  # string: its text


def parse(text):
    pos = 0

    def ws():
        nonlocal pos
        while pos < len(text) and text[pos] in " \t\r\n":
            pos += 1

    def string():
        nonlocal pos
        start = pos
        pos += 1
        out = []
        while text[pos] != '"':
            if text[pos] == "\\":
                out.append(text[pos:pos + 2])
                pos += 2
            else:
                out.append(text[pos])
                pos += 1
        pos += 1
        return "".join(out), start, pos

    def value():
        nonlocal pos
        ws()
        c = text[pos]
        if c == "{":
            n = Node("object")
            pos += 1
            ws()
            if text[pos] == "}":
                pos += 1
                return n
            while True:
                ws()
                key, ks, ke = string()
                ws()
                assert text[pos] == ":", f"':' expected at {pos}"
                pos += 1
                n.items.append((key, ks, ke, value()))
                ws()
                if text[pos] == ",":
                    pos += 1
                    continue
                assert text[pos] == "}", f"'}}' expected at {pos}"
                pos += 1
                return n
        if c == "[":
            n = Node("array")
            pos += 1
            ws()
            if text[pos] == "]":
                pos += 1
                return n
            while True:
                n.items.append(value())
                ws()
                if text[pos] == ",":
                    pos += 1
                    continue
                assert text[pos] == "]", f"']' expected at {pos}"
                pos += 1
                return n
        if c == '"':
            n = Node("string")
            n.value, n.start, n.end = string()
            return n
        n = Node("other")
        while pos < len(text) and text[pos] not in ",]} \t\r\n":
            pos += 1
        return n

    root = value()
    return root


def collect(node, edits):
    """Appends (start, end, new_text) for every UI key under node."""
    if node.kind == "array":
        for v in node.items:
            collect(v, edits)
        return
    if node.kind != "object":
        return
    keys = {k: v for k, _, _, v in node.items}
    type_node = keys.get("type")
    if type_node is not None and type_node.kind == "string" and type_node.value in FIELDS:
        rename_keys(node, renames_for(type_node.value), edits)
    comp = keys.get("component")
    field = keys.get("field")
    if comp is not None and comp.kind == "string" and comp.value in FIELDS and field is not None \
            and field.kind == "string":
        new = renames_for(comp.value).get(field.value)
        if new:
            edits.append((field.start, field.end, '"' + new + '"'))
    for key, _, _, v in node.items:
        if key == "overrides" and v.kind == "object":
            for _, _, _, target in v.items:
                if target.kind != "object":
                    continue
                for ckey, _, _, block in target.items:
                    if ckey in FIELDS and block.kind == "object":
                        rename_keys(block, renames_for(ckey), edits)
        collect(v, edits)


def rename_keys(node, names, edits):
    for key, ks, ke, _ in node.items:
        if key in names:
            edits.append((ks, ke, '"' + names[key] + '"'))


def files(args):
    for a in args:
        if os.path.isdir(a):
            for root, _, names in os.walk(a):
                for n in sorted(names):
                    if n.endswith(".json"):
                        yield os.path.join(root, n)
        else:
            yield a


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    total = 0
    for path in files(args):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        stripped = text.lstrip()
        edits = []
        if stripped.startswith("{") or stripped.startswith("["):
            try:
                collect(parse(text), edits)
            except (AssertionError, IndexError):
                # A stream of requests (one JSON object a line), as automation scripts are.
                offset = 0
                for line in text.splitlines(keepends=True):
                    if line.strip().startswith("{"):
                        line_edits = []
                        collect(parse(line), line_edits)
                        edits += [(s + offset, e + offset, t) for s, e, t in line_edits]
                    offset += len(line)
        if not edits:
            continue
        total += len(edits)
        print(f"{path}: {len(edits)}")
        if check:
            continue
        for s, e, t in sorted(set(edits), reverse=True):
            text = text[:s] + t + text[e:]
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    print(f"total: {total}")
    return 1 if check and total else 0


if __name__ == "__main__":
    sys.exit(main())
