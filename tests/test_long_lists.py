"""Long lists: what the items of a list hold, and what writes through their views take and give
up, hangs where finding an allocation's parent costs the same however long the list (talloc
walks a chunk's siblings to find its parent), and what a list write links is given up again
when an item's member is rewritten."""
import gc
import subprocess
import sys

import pytest
import talloc
from kelta.dcerpc import dorvex, lsa, netlogon, security

ITEMS = 2000
SIBLINGS = 200  # far above what a group holds, far below what one flat list of items has

BUILD = """
import talloc
from kelta.dcerpc import lsa, netlogon, security
N = %d

def trusts(unpacked):
    items = []
    for i in range(N):
        t = netlogon.netr_DomainTrust()
        t.netbios_name = "D%%d" %% i
        t.sid = security.dom_sid("S-1-5-21-%%d-1-2" %% i)
        items.append(t)
    made = netlogon.netr_DomainTrustList()
    made.count, made.array = N, items
    if not unpacked:
        return made
    back = netlogon.netr_DomainTrustList()
    back.__ndr_unpack__(made.__ndr_pack__())
    return back

def forest():
    entries = []
    for i in range(N):
        r = lsa.ForestTrustRecord()
        r.type = 2
        r.data.dns_name = lsa.StringLarge("d%%d.example" %% i)
        e = lsa.ForestTrustEntry()
        e.record = r
        entries.append(e)
    made = lsa.ForestTrustInformation()
    made.count, made.entries = N, entries
    back = lsa.ForestTrustInformation()
    back.__ndr_unpack__(made.__ndr_pack__())
    return back

shared = security.dom_sid("S-1-5-21-9-9-9")
one = netlogon.netr_DomainTrust()
one.netbios_name = "ONE"
one.sid = shared
record = %s
for item in %s:
    %s
talloc.report_full(record)
"""

# (record, the items a loop visits, what it does to each)
REWRITES = {
    "unpacked, pointer": ("trusts(True)", "record.array", "item.sid = shared"),
    "unpacked, fresh pointer": ("trusts(True)", "record.array", "item.sid = security.dom_sid('S-1-5-21-7')"),
    "unpacked, text": ("trusts(True)", "record.array", "item.netbios_name = 'NEW'"),
    "unpacked, unpacked into": ("trusts(True)", "record.array", "item.__ndr_unpack__(one.__ndr_pack__())"),
    "assigned, pointer": ("trusts(False)", "record.array", "item.sid = shared"),
    "assigned, text": ("trusts(False)", "record.array", "item.dns_name = 'x.example'"),
    "assigned, list": ("trusts(False)", "record.array", "item.sid = None"),
    "unpacked records, union arm": ("forest()", "[e.record.data for e in record.entries]", "item.sid = shared"),
    "unpacked records, union": ("forest()", "[e.record for e in record.entries]",
                                "item.type = 0; item.data = lsa.StringLarge('name')"),
}


def most_siblings(report):
    """The most direct children any allocation of a talloc report has."""
    counts, path = {}, []  # path: the lines of the allocations above the current one
    for number, line in enumerate(report.splitlines()[1:]):
        depth = (len(line) - len(line.lstrip(" "))) // 4
        del path[depth - 1:]
        counts[tuple(path)] = counts.get(tuple(path), 0) + 1
        path.append(number)
    return max(counts.values())


@pytest.mark.parametrize("case", REWRITES)
def test_no_allocation_of_a_long_list_has_thousands_of_children(case):
    record, items, write = REWRITES[case]
    code = BUILD % (ITEMS, record, items, write)
    report = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout
    assert len(report.splitlines()) > ITEMS  # the report shows the whole list
    assert most_siblings(report) < SIBLINGS


def _linked_list(n):
    """A record whose list was written from items that point into another record, and that
    other record."""
    user = dorvex.dvint_userinfo()
    items = []
    for _ in range(n):
        item = netlogon.netr_SidAttr()
        item.sid = user.user_sid
        items.append(item)
    info = netlogon.netr_SamInfo3()
    info.sids, info.sidcount = items, n
    return info, user


BLANK = netlogon.netr_SidAttr().__ndr_pack__()
GIVE_UP = {
    "pointer cleared": lambda item: setattr(item, "sid", None),
    "pointer rewritten": lambda item: setattr(item, "sid", security.dom_sid("S-1-5-21-4")),
    "unpacked into": lambda item: item.__ndr_unpack__(BLANK),
}


@pytest.mark.parametrize("n", [1, 40])
@pytest.mark.parametrize("case", GIVE_UP)
def test_what_a_list_write_linked_is_given_up_with_the_item_member(case, n, capfd):
    info, user = _linked_list(n)
    for item in info.sids:
        GIVE_UP[case](item)
    # Nothing in the list points into the user record any more, so pointing it at the list's
    # record closes no loop; and the list holds no leftover reference to it.
    netlogon.netr_Validation.__export__(user, 3, info)
    capfd.readouterr()
    talloc.report_full(info)
    assert "reference to: struct dvint_userinfo" not in capfd.readouterr().out


def test_a_long_list_rewritten_again_and_again_does_not_grow():
    info, _ = _linked_list(40)
    sids = [security.dom_sid(f"S-1-5-21-{i}") for i in range(3)]

    def rewrite(round):
        for item in info.sids:
            item.sid = sids[round % 3]
            item.attributes = round
        info.sids[round % 40].__ndr_unpack__(BLANK)
        info.sids[round % 40].sid = sids[0]

    for round in range(3):
        rewrite(round)
    before = talloc.total_blocks(info)
    for round in range(200):
        rewrite(round)
    assert talloc.total_blocks(info) == before
    # the last round set every item to sids[1], then item 39 to sids[0]
    assert [str(info.sids[i].sid) for i in (0, 39)] == ["S-1-5-21-1", "S-1-5-21-0"]


def test_items_keep_what_they_share_when_another_item_lets_go():
    sid = security.dom_sid("S-1-5-21-5-6-7")
    info = netlogon.netr_SamInfo3()
    info.sids, info.sidcount = [netlogon.netr_SidAttr() for _ in range(40)], 40
    for item in info.sids:
        item.sid = sid
    del sid
    gc.collect()
    items = info.sids
    for item in items[1:]:
        item.sid = None
    view = items[0].sid
    items[0].sid = None
    assert [item.sid for item in items] == [None] * 40
    assert str(view) == "S-1-5-21-5-6-7"
