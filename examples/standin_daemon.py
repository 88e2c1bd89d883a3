"""A stand-in identity daemon for trying out the dorvex client.

IT CHECKS NO SECRETS AND HOLDS MADE-UP DATA.  It is a toy for demonstrations and
tests on one machine: a fixed table of two accounts of the domain "EXAMPLE" (the
same made-up domain as examples/standin_dc.py), with Unix IDs picked for the
occasion.  Nobody is asked who they are.  Never let anything but a local client
reach it.

    name                   type    SID                                            Unix ID
    EXAMPLE\\alice          user    S-1-5-21-1004336348-1177238915-682003330-1104  uid 10001
    EXAMPLE\\domain users   group   S-1-5-21-1004336348-1177238915-682003330-513   gid 10000

It serves dorvex on 127.0.0.1 only, without an endpoint mapper (clients name the
port):
  - dvint_LookupName: a name, as "DOMAIN\\user" or as a domain (none meaning
    EXAMPLE) and a user, gives its SID type and SID, whatever the letters' case;
    any other name gets STATUS_NONE_MAPPED;
  - dvint_Sids2UnixIDs: each (domain, RID) pair gives its Unix ID; a SID it does
    not know gets the ID 0xFFFFFFFF of no type.
Other operations get the fault "no such operation".

Each request is read with its operation record type's __ndr_unpack_in__, the
record's out_ attributes and result are filled, and __ndr_pack_out__ gives the
answer.

Run it with the built package on the path:
    PYTHONPATH=build/python /usr/bin/python3 examples/standin_daemon.py [--port-file FILE]
It prints one start-up line naming its port and pid (and writes the port to
FILE), and exits on SIGTERM, when its standard input closes, or after
--lifetime seconds.
"""
import argparse
import os
import signal
import sys
import threading
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests"))
import rpcserver  # noqa: E402  (the one DCE/RPC server of the tree)

from kelta.dcerpc import dorvex, idmap, security  # noqa: E402

HOST = "127.0.0.1"
DOMAIN = "EXAMPLE"
DOMAIN_SID = "S-1-5-21-1004336348-1177238915-682003330"

STATUS_NONE_MAPPED = 0xC0000073

SID_NAME_USER = 1       # lsa_SidType
SID_NAME_DOM_GRP = 2
ID_TYPE_NONE = 0  # id_type
ID_TYPE_UID = 1
ID_TYPE_GID = 2
NO_ID = 0xFFFFFFFF

# name (lower case) -> (SID type, RID, (id_type, Unix ID)); all of it made up
ACCOUNTS = {
    "alice": (SID_NAME_USER, 1104, (ID_TYPE_UID, 10001)),
    "domain users": (SID_NAME_DOM_GRP, 513, (ID_TYPE_GID, 10000)),
}
UNIX_IDS = {f"{DOMAIN_SID}-{rid}": xid for _, rid, xid in ACCOUNTS.values()}



def signed(code):
    """Results are written as signed 32-bit numbers."""
    return code - (1 << 32) if code & 0x80000000 else code


# ---- the operations ---------------------------------------------------------------

def lookup_name(r):
    domain, name = r.in_domain, r.in_name
    if "\\" in name:
        domain, name = name.split("\\", 1)
    account = ACCOUNTS.get(name.lower()) if domain.upper() in ("", DOMAIN) else None
    if account is None:
        r.result = signed(STATUS_NONE_MAPPED)
        return
    sid_type, rid, _ = account
    r.out_type = sid_type
    r.out_sid = security.dom_sid(f"{DOMAIN_SID}-{rid}")
    r.result = 0


def sids_to_unix_ids(r):
    domains = r.in_domains.domains or []
    answers = []
    for asked in r.in_ids.ids or []:
        known = None
        if asked.domain_index < len(domains):
            known = UNIX_IDS.get(f"{domains[asked.domain_index].sid}-{asked.rid}")
        kind, number = known or (ID_TYPE_NONE, NO_ID)
        answer = dorvex.dvint_TransID()
        answer.type_hint, answer.domain_index, answer.rid = asked.type_hint, asked.domain_index, asked.rid
        xid = idmap.unixid()
        xid.type, xid.id = kind, number
        answer.xid = xid
        answers.append(answer)
    ids = dorvex.dvint_TransIDArray()
    ids.ids = answers
    ids.num_ids = len(answers)
    r.out_ids = ids
    r.result = 0


OPERATIONS = {
    3: (dorvex.dvint_LookupName, lookup_name),
    4: (dorvex.dvint_Sids2UnixIDs, sids_to_unix_ids),
}


def log(line):
    print(f"standin_daemon: {line}", file=sys.stderr, flush=True)


def main():
    parser = argparse.ArgumentParser(
        description="A stand-in identity daemon that checks no secrets and holds made-up data.")
    parser.add_argument("--port", type=int, default=0, help="dorvex port (default: any free one)")
    parser.add_argument("--port-file", help="write the dorvex port into this file")
    parser.add_argument("--lifetime", type=float, default=600.0, help="seconds before it stops by itself")
    parser.add_argument("--verbose", action="store_true", help="log every call on standard error")
    args = parser.parse_args()
    handle = rpcserver.record_handler(OPERATIONS, log if args.verbose else None)

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    server = rpcserver.Server(handle, rpcserver.DORVEX_SYNTAX, HOST, args.port,
                              lifetime=args.lifetime, in_process=True)
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(f"{server.port}\n")
        os.replace(tmp, args.port_file)  # readers never see half a line
    print(f"standin_daemon: CHECKS NO SECRETS, MADE-UP DATA (demonstration only); domain {DOMAIN}, "
          f"dorvex on {HOST} port {server.port}; pid {os.getpid()}", flush=True)

    def watch_stdin():
        # os.read holds no lock of sys.stdin's, so a thread still reading when a
        # signal ends the daemon does not hold up the interpreter's exit.
        while os.read(sys.stdin.fileno(), 4096):
            pass
        stop.set()
    threading.Thread(target=watch_stdin, daemon=True).start()
    stop.wait(args.lifetime)
    server.close()
    log("stopped")


if __name__ == "__main__":
    main()
