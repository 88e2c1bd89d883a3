"""The stand-in identity daemon of the demo (examples/standin_daemon.py), over TCP: what
its docstring promises about its made-up accounts, names it does not know, SIDs it does
not know, operations it does not serve, and its stopping on SIGTERM."""
import os
import signal
import subprocess
import sys
from pathlib import Path

import pytest

import kelta
import pace
from kelta.dcerpc import dorvex, lsa, security

DAEMON = Path(__file__).resolve().parent.parent / "examples" / "standin_daemon.py"
DOMAIN_SID = "S-1-5-21-1004336348-1177238915-682003330"
STATUS_NONE_MAPPED = 0xC0000073
RPC_NT_PROCNUM_OUT_OF_RANGE = 0xC002002E  # the fault "no such operation"
SID_NAME_USER, SID_NAME_DOM_GRP = 1, 2
ID_TYPE_NONE, ID_TYPE_UID, ID_TYPE_GID = 0, 1, 2


@pytest.fixture
def daemon(tmp_path):
    """The daemon in a process of its own, its first output line, and a connection to it."""
    port_file = tmp_path / "port"
    child = subprocess.Popen([sys.executable, str(DAEMON), "--port-file", str(port_file), "--lifetime", "30"],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        pace.until(lambda: port_file.exists() or child.poll() is not None, 10)
        assert port_file.exists(), child.stderr.read() if child.poll() is not None else "no port file"
        port = int(port_file.read_text())
        banner = child.stdout.readline()
        yield child, banner, dorvex.dorvex(f"ncacn_ip_tcp:127.0.0.1[{port},{pace.timeout(5)}]")
    finally:
        if child.poll() is None:
            os.kill(child.pid, signal.SIGKILL)  # our own child, by its id
        child.wait(pace.seconds(5))


def test_it_says_what_it_is(daemon):
    child, banner, _ = daemon
    assert banner.startswith("standin_daemon: CHECKS NO SECRETS, MADE-UP DATA")
    assert banner.rstrip().endswith(f"pid {child.pid}")


@pytest.mark.parametrize("domain,name,expected", [
    ("EXAMPLE", "alice", (SID_NAME_USER, f"{DOMAIN_SID}-1104")),
    ("", "EXAMPLE\\alice", (SID_NAME_USER, f"{DOMAIN_SID}-1104")),
    ("example", "ALICE", (SID_NAME_USER, f"{DOMAIN_SID}-1104")),
    ("", "alice", (SID_NAME_USER, f"{DOMAIN_SID}-1104")),
    ("EXAMPLE", "Domain Users", (SID_NAME_DOM_GRP, f"{DOMAIN_SID}-513")),
    ("EXAMPLE", "mallory", STATUS_NONE_MAPPED),
    ("", "OTHER\\alice", STATUS_NONE_MAPPED),
    ("OTHER", "alice", STATUS_NONE_MAPPED),
])
def test_lookup_name(daemon, domain, name, expected):
    _, _, conn = daemon
    if isinstance(expected, int):
        with pytest.raises(kelta.NTSTATUSError) as raised:
            conn.dvint_LookupName(domain, name, 0)
        assert raised.value.args[0] == expected
    else:
        sid_type, sid = conn.dvint_LookupName(domain, name, 0)
        assert (sid_type, str(sid)) == expected


def translation(index, rid):
    t = dorvex.dvint_TransID()
    t.domain_index, t.rid = index, rid
    return t


def test_sids_to_unix_ids(daemon):
    _, _, conn = daemon
    domains = lsa.RefDomainList()
    entries = []
    for text in (DOMAIN_SID, "S-1-5-21-1-2-3"):
        d = lsa.RefDomain()
        d.sid = security.dom_sid(text)
        entries.append(d)
    domains.domains = entries
    domains.count = domains.max_count = len(entries)
    ids = dorvex.dvint_TransIDArray()
    # alice, Domain Users, a RID nobody has, alice's RID in another domain, a domain not listed
    ids.ids = [translation(0, 1104), translation(0, 513), translation(0, 4242), translation(1, 1104),
               translation(7, 1104)]
    ids.num_ids = 5
    got = conn.dvint_Sids2UnixIDs(domains, ids)
    assert got.num_ids == 5
    assert [(t.domain_index, t.rid, t.xid.type, t.xid.id) for t in got.ids] == [
        (0, 1104, ID_TYPE_UID, 10001),
        (0, 513, ID_TYPE_GID, 10000),
        (0, 4242, ID_TYPE_NONE, 0xFFFFFFFF),
        (1, 1104, ID_TYPE_NONE, 0xFFFFFFFF),
        (7, 1104, ID_TYPE_NONE, 0xFFFFFFFF),
    ]


def test_other_operations_get_a_fault_and_the_connection_goes_on(daemon):
    _, _, conn = daemon
    with pytest.raises(kelta.NTSTATUSError) as raised:
        conn.dvint_Ping(1)
    assert raised.value.args[0] == RPC_NT_PROCNUM_OUT_OF_RANGE
    assert conn.dvint_LookupName("EXAMPLE", "alice", 0)[0] == SID_NAME_USER


def test_sigterm_stops_it_cleanly(daemon):
    child, _, conn = daemon
    conn.dvint_LookupName("EXAMPLE", "alice", 0)
    os.kill(child.pid, signal.SIGTERM)
    assert child.wait(pace.seconds(5)) == 0
    assert child.stderr.read() == "standin_daemon: stopped\n"
