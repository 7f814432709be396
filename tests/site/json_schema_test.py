#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the movra developers
"""Reads the JSON list the real movra writes with Python's json module, which did not write it,
checks it against docs/filelist.schema.json with the small checker below (the keywords that
schema uses), and checks that it holds what the node holds.

    json_schema_test.py MOVRA SOURCE_DIR
"""

import json
import os
import re
import sys

from site_node import TRICKY_BOX_TEXT, SiteNode


def resolve(schema, root):
    while "$ref" in schema:
        ref = schema["$ref"]
        if not ref.startswith("#/"):
            raise ValueError("a reference outside the schema: " + ref)
        schema = root
        for part in ref[2:].split("/"):
            schema = schema[part]
    return schema


TYPES = {
    "object": lambda v: isinstance(v, dict),
    "array": lambda v: isinstance(v, list),
    "string": lambda v: isinstance(v, str),
    "integer": lambda v: isinstance(v, int) and not isinstance(v, bool),
}

KNOWN = {"$schema", "$defs", "$ref", "title", "description", "type", "required",
         "additionalProperties", "properties", "items", "const", "enum", "minimum", "minLength",
         "pattern"}


def check(value, schema, root, where, errors):
    """Appends to `errors` what in `value` breaks `schema`."""
    schema = resolve(schema, root)
    unknown = set(schema) - KNOWN
    if unknown:
        raise ValueError("the checker does not know %s (at %s)" % (sorted(unknown), where))
    if "type" in schema and not TYPES[schema["type"]](value):
        errors.append("%s: not of type %s: %r" % (where, schema["type"], value))
        return
    if "const" in schema and value != schema["const"]:
        errors.append("%s: %r is not %r" % (where, value, schema["const"]))
    if "enum" in schema and value not in schema["enum"]:
        errors.append("%s: %r is none of %r" % (where, value, schema["enum"]))
    if "minimum" in schema and value < schema["minimum"]:
        errors.append("%s: %r is below %r" % (where, value, schema["minimum"]))
    if "minLength" in schema and len(value) < schema["minLength"]:
        errors.append("%s: %r is too short" % (where, value))
    if "pattern" in schema and not re.search(schema["pattern"], value):
        errors.append("%s: %r does not match %s" % (where, value, schema["pattern"]))
    if isinstance(value, dict):
        properties = schema.get("properties", {})
        for name in schema.get("required", []):
            if name not in value:
                errors.append("%s: lacks %s" % (where, name))
        for name, member in value.items():
            if name in properties:
                check(member, properties[name], root, where + "." + name, errors)
            elif schema.get("additionalProperties", True) is False:
                errors.append("%s: has %s, which the schema does not name" % (where, name))
    if isinstance(value, list) and "items" in schema:
        for i, item in enumerate(value):
            check(item, schema["items"], root, "%s[%d]" % (where, i), errors)


def checker_finds_faults(schema):
    """The checker itself must catch what a broken list would hold."""
    good = {"format": "movra-filelist", "version": 1, "written": "2027-01-03T05:00:00Z",
            "areas": [], "fileCount": 0, "totalSize": 0}
    broken = [dict(good, version=2), dict(good, fileCount=-1), dict(good, written="yesterday"),
              dict(good, extra=1), {k: v for k, v in good.items() if k != "areas"},
              dict(good, areas=[{"name": "A", "kind": "file", "description": "", "fileCount": 1,
                                 "totalSize": 1, "files": [{"name": "F", "size": "1",
                                                            "modified": "2027-01-03T05:00:00Z",
                                                            "description": []}]}])]
    errors = []
    check(good, schema, schema, "$", errors)
    if errors:
        return "a good document is refused: %s" % errors
    for doc in broken:
        errors = []
        check(doc, schema, schema, "$", errors)
        if not errors:
            return "a broken document passes: %r" % doc
    return None


def main():
    movra, source = sys.argv[1], sys.argv[2]
    with open(os.path.join(source, "docs", "filelist.schema.json"), encoding="utf-8") as f:
        schema = json.load(f)
    fault = checker_finds_faults(schema)
    if fault:
        print("FAIL: the checker: " + fault)
        return 1
    node = SiteNode(movra).write()
    try:
        with open(node.json, "rb") as f:
            doc = json.loads(f.read().decode("utf-8"))  # strict: bad UTF-8 fails here
    finally:
        node.close()
    errors = []
    check(doc, schema, schema, "$", errors)
    areas = {area["name"]: area for area in doc["areas"]}
    expect = [
        (list(areas) == ["ONE", "MANY", "EMPTY", "UP/LOADS"], "the areas in configuration order"),
        (doc["fileCount"] == 7 and doc["totalSize"] == 5 + 5 * 60 + 2, "the totals"),
        (areas["ONE"]["description"] == "First & <best>", "an area's description"),
        (areas["ONE"]["files"][0]["description"] ==
         ["<script>alert(1)</script> & more", TRICKY_BOX_TEXT], "a description in UTF-8"),
        (areas["ONE"]["files"][0].get("downloads") == 7, "the download counter"),
        ([f["name"] for f in areas["MANY"]["files"]] == ["F1.ZIP", "F2.ZIP", "F3.ZIP", "F4.ZIP",
                                                         "F5.ZIP"], "files in name order"),
        (areas["MANY"]["files"][0]["description"] == ['Say "hi" \\ there'], "quotes, backslash"),
        (areas["EMPTY"]["fileCount"] == 0 and "newest" not in areas["EMPTY"], "an empty area"),
        (areas["UP/LOADS"]["kind"] == "bbs", "a BbsArea"),
    ]
    errors += ["not as the node holds it: " + what for ok, what in expect if not ok]
    for error in errors:
        print("FAIL: " + error)
    if not errors:
        print("the JSON list holds the node and keeps to docs/filelist.schema.json")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
