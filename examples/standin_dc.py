"""A stand-in domain controller for trying out the netlogon client.

IT CHECKS NO SECRETS.  It is a toy for demonstrations and tests on one machine:
it issues challenges and credentials without computing any, accepts every
secure channel, and logs the user "alice" on whatever she answers.  Never let
anything but a local client reach it.

It serves, on 127.0.0.1 only:
  - an endpoint mapper (port 135 unless --mapper-port says otherwise) that names
    the netlogon port;
  - netlogon: netr_DsRGetDCName (locates this controller), netr_ServerReqChallenge,
    netr_ServerAuthenticate3 and netr_LogonSamLogonEx (network logon, level 2,
    answered with validation level 3: a netr_SamInfo3 for "alice", and
    STATUS_LOGON_FAILURE for anybody else).  Other operations get the fault
    "no such operation".

Each request is read with its operation record type's __ndr_unpack_in__, the
record's out_ attributes and result are filled, and __ndr_pack_out__ gives the
answer.

Run it with the built package on the path:
    PYTHONPATH=build/python /usr/bin/python3 examples/standin_dc.py [--port-file FILE]
It prints one start-up line naming its ports (and writes "NETLOGON_PORT
MAPPER_PORT" to FILE, 0 for no mapper: port 135 needs root), and exits when its
standard input closes or after --lifetime seconds.
"""
import argparse
import os
import secrets
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests"))
import rpcserver  # noqa: E402  (the one DCE/RPC server of the tree)

from kelta.dcerpc import lsa, misc, netlogon, samr, security  # noqa: E402

HOST = "127.0.0.1"
DOMAIN = "EXAMPLE"
DNS_DOMAIN = "example.test"
DC_NAME = "DC1"
DOMAIN_SID = "S-1-5-21-1004336348-1177238915-682003330"
DOMAIN_GUID = "6a1f0c52-3e4b-4c1d-9a7e-2f5b8c9d0e11"
SITE = "Default-First-Site-Name"

STATUS_LOGON_FAILURE = 0xC000006D
STATUS_INVALID_INFO_CLASS = 0xC0000003


NETWORK_LOGON = 2     # netr_LogonLevel arm: a challenge and its responses
SAM_INFO3 = 3         # netr_Validation arm


def signed(code):
    """Results are written as signed 32-bit numbers."""
    return code - (1 << 32) if code & 0x80000000 else code


def nttime(seconds):
    return int((seconds + 11644473600) * 10_000_000)


def text(cls, value):
    s = cls()
    s.string = value
    return s


# ---- the operations ---------------------------------------------------------------

def get_dc_name(r):
    info = netlogon.netr_DsRGetDCNameInfo()
    info.dc_unc = f"\\\\{DC_NAME}.{DNS_DOMAIN}"
    info.dc_address = f"\\\\{HOST}"
    info.dc_address_type = netlogon.DS_ADDRESS_TYPE_INET
    info.domain_guid = misc.GUID(DOMAIN_GUID)
    info.domain_name = DNS_DOMAIN
    info.forest_name = DNS_DOMAIN
    info.dc_flags = (netlogon.DS_SERVER_PDC | netlogon.DS_SERVER_DS | netlogon.DS_SERVER_LDAP
                     | netlogon.DS_SERVER_KDC | netlogon.DS_SERVER_WRITABLE
                     | netlogon.DS_DNS_CONTROLLER | netlogon.DS_DNS_DOMAIN | netlogon.DS_DNS_FOREST_ROOT)
    info.dc_site_name = SITE
    info.client_site_name = SITE
    r.out_info = info
    r.result = 0


def request_challenge(r):
    challenge = netlogon.netr_Credential()
    challenge.data = list(secrets.token_bytes(8))  # a real server would remember it
    r.out_return_credentials = challenge
    r.result = 0


def authenticate3(r):
    # A real server would check the client's credential against the machine
    # account's key and compute its own; this one answers with random bytes.
    credential = netlogon.netr_Credential()
    credential.data = list(secrets.token_bytes(8))
    r.out_return_credentials = credential
    r.out_negotiate_flags = r.in_negotiate_flags & (
        netlogon.NETLOGON_NEG_128BIT | netlogon.NETLOGON_NEG_AUTHENTICATED_RPC)
    r.out_rid = 1105
    r.result = 0


def alice_info3(workstation):
    now = time.time()
    base = netlogon.netr_SamBaseInfo()
    base.logon_time = nttime(now)
    base.logoff_time = base.kickoff_time = 0x7FFFFFFFFFFFFFFF  # never
    base.last_password_change = nttime(now - 30 * 86400)
    base.allow_password_change = nttime(now - 29 * 86400)
    base.force_password_change = 0x7FFFFFFFFFFFFFFF
    base.account_name = text(lsa.String, "alice")
    base.full_name = text(lsa.String, "Alice Liddell")
    base.logon_script = text(lsa.String, "")
    base.profile_path = text(lsa.String, "")
    base.home_directory = text(lsa.String, f"\\\\{DC_NAME}\\home\\alice")
    base.home_drive = text(lsa.String, "H:")
    base.logon_count = 42
    base.bad_password_count = 0
    base.rid = 1104
    base.primary_gid = 513  # Domain Users
    groups = samr.RidWithAttributeArray()
    members = []
    for rid in (513, 1108):
        g = samr.RidWithAttribute()
        g.rid, g.attributes = rid, 7  # mandatory, enabled by default, enabled
        members.append(g)
    groups.rids = members
    groups.count = len(members)
    base.groups = groups
    base.user_flags = netlogon.NETLOGON_EXTRA_SIDS
    base.logon_server = text(lsa.StringLarge, DC_NAME)
    base.logon_domain = text(lsa.StringLarge, DOMAIN)
    base.domain_sid = security.dom_sid(DOMAIN_SID)
    base.acct_flags = 0x10  # normal account
    info = netlogon.netr_SamInfo3()
    info.base = base
    extra = netlogon.netr_SidAttr()
    extra.sid = security.dom_sid("S-1-18-1")  # asserted by an authority
    extra.attributes = 7
    info.sids = [extra]
    info.sidcount = 1
    return info


def logon_ex(r):
    r.out_authoritative = 1
    r.out_flags = 0
    if r.in_logon_level != NETWORK_LOGON or r.in_validation_level != SAM_INFO3:
        r.result = signed(STATUS_INVALID_INFO_CLASS)
        return
    identity = r.in_logon.identity_info
    user = identity.account_name.string if identity.account_name else None
    # No response is checked: "alice" gets in with any password, or none.
    if user is None or user.lower() != "alice":
        r.result = signed(STATUS_LOGON_FAILURE)
        return
    workstation = identity.workstation.string if identity.workstation else ""
    r.out_validation = alice_info3(workstation)
    r.result = 0


OPERATIONS = {
    20: (netlogon.netr_DsRGetDCName, get_dc_name),
    4: (netlogon.netr_ServerReqChallenge, request_challenge),
    26: (netlogon.netr_ServerAuthenticate3, authenticate3),
    39: (netlogon.netr_LogonSamLogonEx, logon_ex),
}


def log(line):
    print(f"standin_dc: {line}", file=sys.stderr, flush=True)


def main():
    parser = argparse.ArgumentParser(description="A stand-in domain controller that checks no secrets.")
    parser.add_argument("--port", type=int, default=0, help="netlogon port (default: any free one)")
    parser.add_argument("--mapper-port", type=int, default=135, help="endpoint mapper port (default 135)")
    parser.add_argument("--port-file", help="write the netlogon port into this file")
    parser.add_argument("--lifetime", type=float, default=600.0, help="seconds before it stops by itself")
    parser.add_argument("--verbose", action="store_true", help="log every call on standard error")
    args = parser.parse_args()
    handle = rpcserver.record_handler(OPERATIONS, log if args.verbose else None)

    server = rpcserver.Server(handle, rpcserver.NETLOGON_SYNTAX, HOST, args.port,
                              lifetime=args.lifetime, in_process=True)
    try:
        mapper = rpcserver.mapper({rpcserver.NETLOGON_SYNTAX: server.port}, HOST, args.mapper_port,
                                  lifetime=args.lifetime, in_process=True)
    except OSError as e:  # port 135 needs privileges, or is taken
        mapper = None
        log(f"no endpoint mapper on port {args.mapper_port} ({e.strerror}): clients must name the port")
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(f"{server.port} {mapper.port if mapper else 0}\n")
        os.replace(tmp, args.port_file)  # readers never see half a line
    where = f"endpoint mapper on port {mapper.port}" if mapper else "no endpoint mapper"
    print(f"standin_dc: CHECKS NO SECRETS (demonstration only); domain {DOMAIN}, "
          f"netlogon on {HOST} port {server.port}, {where}; pid {os.getpid()}", flush=True)

    stdin_closed = threading.Event()

    def watch_stdin():
        # os.read holds no lock of sys.stdin's, so a thread still reading when the lifetime
        # ends cannot abort the interpreter's shutdown.
        while os.read(sys.stdin.fileno(), 4096):
            pass
        stdin_closed.set()
    threading.Thread(target=watch_stdin, daemon=True).start()
    stdin_closed.wait(args.lifetime)
    if mapper:
        mapper.close()
    server.close()
    log("stopped")


if __name__ == "__main__":
    main()
