"""Building objects from the test vectors' values, and comparing objects with them.

A value is a plain JSON value, a list, or an object whose "@" names its type as
"module.Type" ("bytes" for byte strings); the other keys are attributes, in the
order in which they are to be written.
"""
import importlib
import json
import pathlib

DATA = pathlib.Path(__file__).parent / "data" / "vectors.jsonl"


def cases(predicate=lambda case: True):
    with open(DATA, encoding="utf-8") as f:
        return [c for c in map(json.loads, f) if predicate(c)]


def type_named(path):
    module, name = path.split(".", 1)
    return getattr(importlib.import_module("kelta.dcerpc." + module), name)


def build(value):
    if isinstance(value, list):
        return [build(v) for v in value]
    if not isinstance(value, dict):
        return value
    if value["@"] == "bytes":
        return bytes.fromhex(value["hex"])
    cls = type_named(value["@"])
    if "text" in value:
        return cls(value["text"])
    obj = cls()
    for key, v in value.items():
        if key != "@":
            setattr(obj, key, build(v))
    return obj


def status_code(v):
    return v[0] if isinstance(v, tuple) else v


def compare(actual, expected, where="value"):
    """Raises AssertionError naming the first place where actual differs."""
    if isinstance(expected, list):
        assert isinstance(actual, list), f"{where}: {actual!r} is not a list"
        assert len(actual) == len(expected), f"{where}: {len(actual)} items, expected {len(expected)}"
        for i, (a, e) in enumerate(zip(actual, expected)):
            compare(a, e, f"{where}[{i}]")
    elif isinstance(expected, dict):
        if expected["@"] == "bytes":
            assert actual == bytes.fromhex(expected["hex"]), f"{where}: {actual!r}"
            return
        name = f"{type(actual).__module__}.{type(actual).__name__}"
        assert name == expected["@"], f"{where}: {name} is not {expected['@']}"
        if "text" in expected:
            assert str(actual) == expected["text"], f"{where}: {actual} != {expected['text']}"
            return
        for key, e in expected.items():
            if key != "@":
                compare(getattr(actual, key), e, f"{where}.{key}")
    elif isinstance(actual, tuple):  # statuses read as (code, text)
        assert status_code(actual) == expected, f"{where}: {actual!r} != {expected!r}"
    else:
        assert actual == expected, f"{where}: {actual!r} != {expected!r}"


def pack(obj, case, encoding):
    if case["direction"] is None:
        assert encoding == "ndr"
        return obj.__ndr_pack__()
    method = getattr(obj, f"__ndr_pack_{case['direction']}__")
    return method(bigendian=encoding == "bigendian", ndr64=encoding == "ndr64")


def unpack(case, encoding):
    """A new object of the case's type filled from its bytes in `encoding`."""
    values = case["values"]
    obj = type_named(values["@"])()
    blob = bytes.fromhex(case[encoding])
    if case["direction"] is None:
        obj.__ndr_unpack__(blob)
        return obj
    if case["direction"] == "out":  # inputs that switch or count outputs come first
        for key, v in values.items():
            if key.startswith("in_"):
                setattr(obj, key, build(v))
    getattr(obj, f"__ndr_unpack_{case['direction']}__")(
        blob, bigendian=encoding == "bigendian", ndr64=encoding == "ndr64")
    return obj


def encodings(case):
    return [e for e in ("ndr", "ndr64", "bigendian") if case.get(e) is not None]
