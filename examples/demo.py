"""A netlogon client session against the stand-in domain controller, then a
dorvex one against the stand-in identity daemon.

Act one starts examples/standin_dc.py (which checks no secrets), finds its
netlogon port through the endpoint mapper on port 135, locates the controller,
exchanges a challenge, logs "alice" on, shows a refused logon, and stops the
stand-in.  Act two starts examples/standin_daemon.py (no secrets either, and
made-up data), looks "EXAMPLE\\alice" up, maps her SID to a Unix ID, shows a
name it does not know, and stops the daemon by its pid.

    make demo
or, with the package built:
    PYTHONPATH=build/python /usr/bin/python3 examples/demo.py
"""
import os
import secrets
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import kelta
from kelta.dcerpc import dorvex, lsa, netlogon, security

HERE = Path(__file__).resolve().parent
WORKSTATION = "WS01"
SEC_CHAN_WKSTA = 2  # a workstation's secure channel


def start_standin(script, port_file):
    """Starts one of the stand-ins; returns it and the ports it wrote."""
    standin = subprocess.Popen([sys.executable, str(HERE / script), "--port-file", port_file,
                                "--lifetime", "120"], stdin=subprocess.PIPE)
    for _ in range(100):  # ten seconds at most
        if os.path.exists(port_file):
            with open(port_file) as f:
                return standin, [int(n) for n in f.read().split()]
        if standin.poll() is not None:
            sys.exit(f"{script} did not start")
        time.sleep(0.1)
    stop_standin(standin)
    sys.exit(f"{script} did not say which port it uses")


def stop_standin(standin):
    standin.stdin.close()  # it stops when its input closes
    try:
        standin.wait(5)
    except subprocess.TimeoutExpired:
        os.kill(standin.pid, signal.SIGTERM)
        standin.wait(5)


def text(value):
    s = lsa.String()
    s.string = value
    return s


def network_logon(user):
    """A network logon: the server's challenge and the client's answers to it."""
    identity = netlogon.netr_IdentityInfo()
    identity.domain_name = text("EXAMPLE")
    identity.account_name = text(user)
    identity.workstation = text(WORKSTATION)
    info = netlogon.netr_NetworkInfo()
    info.identity_info = identity
    info.challenge = list(secrets.token_bytes(8))
    nt = netlogon.netr_ChallengeResponse()
    nt.data = list(secrets.token_bytes(24))  # the stand-in checks no response
    nt.length = nt.size = 24
    info.nt = nt
    info.lm = netlogon.netr_ChallengeResponse()
    return info


def show_validation(v):
    b = v.base
    print(f"  account        {b.logon_domain.string}\\{b.account_name.string} ({b.full_name.string})")
    print(f"  user SID       {b.domain_sid}-{b.rid}")
    print(f"  primary group  {b.domain_sid}-{b.primary_gid}")
    print(f"  groups         {', '.join(str(g.rid) for g in b.groups.rids)}")
    print(f"  extra SIDs     {', '.join(str(s.sid) for s in v.sids or [])}")
    print(f"  logon server   {b.logon_server.string}, logon count {b.logon_count}")
    print(f"  home           {b.home_drive.string} {b.home_directory.string}")


def act_one():
    with tempfile.TemporaryDirectory() as tmp:
        standin, (port, mapper_port) = start_standin("standin_dc.py", os.path.join(tmp, "port"))
    try:
        if mapper_port == 135:
            binding = "ncacn_ip_tcp:127.0.0.1"  # the port comes from the endpoint mapper
        else:
            binding = f"ncacn_ip_tcp:127.0.0.1[{port}]"
        print(f"connecting to {binding}")
        conn = netlogon.netlogon(binding)

        info = conn.netr_DsRGetDCName(None, "example.test", None, None,
                                      netlogon.DS_DIRECTORY_SERVICE_REQUIRED | netlogon.DS_RETURN_DNS_NAME)
        print(f"domain controller {info.dc_unc} at {info.dc_address}, domain {info.domain_name}, "
              f"site {info.dc_site_name}")
        server = info.dc_unc

        challenge = netlogon.netr_Credential()
        challenge.data = list(secrets.token_bytes(8))
        server_challenge = conn.netr_ServerReqChallenge(server, WORKSTATION, challenge)
        print(f"server challenge {bytes(server_challenge.data).hex()}")
        credential = netlogon.netr_Credential()
        credential.data = list(secrets.token_bytes(8))  # would be computed from the machine key
        _, flags, rid = conn.netr_ServerAuthenticate3(server, WORKSTATION + "$", SEC_CHAN_WKSTA,
                                                       WORKSTATION, credential,
                                                       netlogon.NETLOGON_NEG_128BIT)
        print(f"secure channel up: flags {flags:#x}, machine account rid {rid}")

        validation, authoritative, _ = conn.netr_LogonSamLogonEx(
            server, WORKSTATION, netlogon.NetlogonNetworkInformation, network_logon("alice"),
            netlogon.NetlogonValidationSamInfo2, 0)
        print("alice is logged on:")
        show_validation(validation)

        try:
            conn.netr_LogonSamLogonEx(server, WORKSTATION, netlogon.NetlogonNetworkInformation,
                                      network_logon("mallory"), netlogon.NetlogonValidationSamInfo2, 0)
        except kelta.NTSTATUSError as e:
            code, message = e.args
            print(f"mallory is refused: NTSTATUSError {code:#010x} ({message})")
    finally:
        stop_standin(standin)


SID_TYPES = {1: "user", 2: "group", 4: "alias"}  # lsa_SidType
ID_TYPES = {1: "uid", 2: "gid", 3: "uid and gid"}  # id_type


def act_two():
    with tempfile.TemporaryDirectory() as tmp:
        daemon, (port,) = start_standin("standin_daemon.py", os.path.join(tmp, "port"))
    try:
        binding = f"ncacn_ip_tcp:127.0.0.1[{port}]"
        print(f"connecting to {binding}")
        conn = dorvex.dorvex(binding)

        sid_type, sid = conn.dvint_LookupName("", "EXAMPLE\\alice", 0)
        print(f"EXAMPLE\\alice is a {SID_TYPES.get(sid_type, sid_type)}, SID {sid}")

        # The SID goes as its domain and RID: a list of domains, and IDs that index it.
        domain_sid, rid = str(sid).rsplit("-", 1)
        domain = lsa.RefDomain()
        domain.sid = security.dom_sid(domain_sid)
        domains = lsa.RefDomainList()
        domains.domains = [domain]
        domains.count = domains.max_count = 1
        asked = dorvex.dvint_TransID()
        asked.domain_index, asked.rid = 0, int(rid)
        ids = dorvex.dvint_TransIDArray()
        ids.ids = [asked]
        ids.num_ids = 1
        xid = conn.dvint_Sids2UnixIDs(domains, ids).ids[0].xid
        print(f"{sid} is Unix {ID_TYPES.get(xid.type, xid.type)} {xid.id}")

        try:
            conn.dvint_LookupName("", "EXAMPLE\\mallory", 0)
        except kelta.NTSTATUSError as e:
            code, message = e.args
            print(f"EXAMPLE\\mallory is unknown: NTSTATUSError {code:#010x} ({message})")
    finally:
        os.kill(daemon.pid, signal.SIGTERM)  # our own child, by its id
        daemon.wait(5)


def main():
    sys.stdout.reconfigure(line_buffering=True)  # our lines in order with the stand-ins'
    print("== act one: netlogon, against the stand-in domain controller")
    act_one()
    print("== act two: dorvex, against the stand-in identity daemon")
    act_two()


if __name__ == "__main__":
    main()
