"""One size of the memory round, in a process of its own: `memory.py SCALE PORT`.

SCALE 1 is a million rounds of making and dropping records, a million rewrites of
pointer members of one record, a million rounds of each way of reusing one record
(long_lived()), and 100,000 calls to the server on PORT (which answers some of them with
a fault or a refusing result).  It prints one JSON line: the resident
set at the end (VmRSS, after a collection), what each of the three stages added to it, and
its peak (VmHWM), all in KiB, how the calls ended, and the names of the long_lived() stages.
"""
import gc
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))

import kelta  # noqa: E402
from kelta.dcerpc import dorvex, lsa, netlogon, security  # noqa: E402
from vectors import cases  # noqa: E402

ROUNDS = 1_000_000
CALLS = 100_000


def status_kib(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} in /proc/self/status")


def vm_rss_kib():
    return status_kib("VmRSS")


def make_and_drop(rounds, blob):
    sid = security.dom_sid("S-1-5-21-3547421712-367164655-3996448116-995555682")
    Trust, Answer = netlogon.netr_DomainTrust, netlogon.netr_LogonSamLogonEx
    for i in range(rounds):
        t = Trust()
        t.netbios_name = "EXAMPLE"
        t.dns_name = "example.test"
        t.sid = sid
        a = Answer()
        a.in_validation_level = 3
        a.__ndr_unpack_out__(blob)
        base = a.out_validation.base  # a view that keeps its record alive
        del a
        base.account_name.string
        del t, base


def rewrite(rounds):
    sids = [security.dom_sid("S-1-5-21-1-2-3"), security.dom_sid("S-1-5-21-553737559-3017761855-2741132340")]
    names = ["EXAMPLE", "dc1.example.test"]
    t = netlogon.netr_DomainTrust()
    for i in range(rounds):
        t.sid = sids[i & 1]
        t.netbios_name = names[i & 1]
        t.dns_name = names[~i & 1]


def sam_info(n_sids):
    info = netlogon.netr_SamInfo3()
    info.base.account_name = lsa.String("alice")
    info.base.full_name = lsa.String("Alice Example")
    info.base.domain_sid = security.dom_sid("S-1-5-21-3547421712-367164655-3996448116")
    items = []
    for rid in range(n_sids):
        item = netlogon.netr_SidAttr()
        item.sid = security.dom_sid(f"S-1-5-21-3547421712-367164655-3996448116-{1000 + rid}")
        item.attributes = 7
        items.append(item)
    info.sids, info.sidcount = items, n_sids
    return info


def reuse(rounds, once):
    for _ in range(rounds):
        once()


def long_lived():
    """Each way of reusing one record: (stage, one round), on a record that lives throughout."""
    blob = sam_info(34).__ndr_pack__()  # 1,660 bytes
    unpacked = netlogon.netr_SamInfo3()
    named = netlogon.netr_SamInfo3()
    sids = [security.dom_sid(f"S-1-5-21-1-2-{i}") for i in range(100)]
    held = dorvex.dvint_SidArray()
    entry = netlogon.netr_DELTA_ENUM()
    entry.delta_type = netlogon.NETR_DELTA_DOMAIN
    domain = netlogon.netr_DELTA_DOMAIN()
    domain.domain_name = lsa.String("EXAMPLE")
    return (("unpacks of 1,660 bytes into one record", lambda: unpacked.__ndr_unpack__(blob)),
            ("writes of an embedded record with a text", lambda: setattr(named.base, "account_name",
                                                                         lsa.String("x"))),
            ("writes of a 100-SID list", lambda: setattr(held, "sids", sids)),
            ("writes of a union arm held by value", lambda: setattr(entry, "delta_union", domain)))


def calls(n, port):
    conn = netlogon.netlogon(f"ncacn_ip_tcp:127.0.0.1[{port},timeout=10]")
    ended = {"ok": 0}
    call = conn.netr_LogonGetTrustRid
    for _ in range(n):
        try:
            call("dc1.example.test", "alice")
            ended["ok"] += 1
        except (kelta.NTSTATUSError, kelta.WERRORError) as e:
            name = type(e).__name__
            ended[name] = ended.get(name, 0) + 1
    return ended


def main():
    scale, port = float(sys.argv[1]), int(sys.argv[2])
    (answer,) = cases(lambda c: c["name"] == "netr_LogonSamLogonEx out level 3")
    blob = bytes.fromhex(answer["ndr"])
    phases = {}
    gc.collect()
    before = vm_rss_kib()
    stages = [("records", lambda: make_and_drop(int(ROUNDS * scale), blob)),
              ("rewrites", lambda: rewrite(int(ROUNDS * scale)))]
    reused = long_lived()
    stages += [(name, lambda once=once: reuse(int(ROUNDS * scale), once)) for name, once in reused]
    stages.append(("calls", lambda: calls(int(CALLS * scale), port)))
    for name, run in stages:
        ended = run()
        gc.collect()
        after = vm_rss_kib()
        phases[name] = after - before
        before = after
    print(json.dumps({"rss_kib": before, "phases_kib": phases, "long_lived": [name for name, _ in reused],
                      # ru_maxrss would start from the parent's size at the fork
                      "peak_kib": status_kib("VmHWM"),
                      "calls": ended}))


if __name__ == "__main__":
    main()
