"""Every vector packs to its bytes and unpacks to its values, in each of its encodings."""
import pytest

from vectors import build, cases, compare, encodings, pack, unpack

PARAMS = [pytest.param(c, e, id=f"{c['name']}-{e}") for c in cases() for e in encodings(c)]


@pytest.mark.parametrize("case,encoding", PARAMS)
def test_packs_to_its_bytes(case, encoding):
    assert pack(build(case["values"]), case, encoding).hex() == case[encoding]


@pytest.mark.parametrize("case,encoding", PARAMS)
def test_unpacks_to_its_values(case, encoding):
    obj = unpack(case, encoding)
    values = {k: v for k, v in case["values"].items() if case["direction"] is None or not k.startswith("in_")
              or case["direction"] == "in"}
    compare(obj, values)
