"""A netlogon client session against the stand-in domain controller.

Starts examples/standin_dc.py (which checks no secrets), finds its netlogon port
through the endpoint mapper on port 135, locates the controller, exchanges a
challenge, logs "alice" on, shows a refused logon, and stops the stand-in.

    make demo
or, with the package built:
    PYTHONPATH=build/python python3 examples/demo.py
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
from kelta.dcerpc import lsa, netlogon

HERE = Path(__file__).resolve().parent
WORKSTATION = "WS01"
SEC_CHAN_WKSTA = 2  # a workstation's secure channel


def start_standin(port_file):
    standin = subprocess.Popen([sys.executable, str(HERE / "standin_dc.py"), "--port-file", port_file,
                                "--lifetime", "120"], stdin=subprocess.PIPE)
    for _ in range(100):  # ten seconds at most
        if os.path.exists(port_file):
            with open(port_file) as f:
                port, mapper_port = map(int, f.read().split())
            return standin, port, mapper_port
        if standin.poll() is not None:
            sys.exit("the stand-in did not start")
        time.sleep(0.1)
    stop_standin(standin)
    sys.exit("the stand-in did not say which port it uses")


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


def main():
    sys.stdout.reconfigure(line_buffering=True)  # our lines in order with the stand-in's
    with tempfile.TemporaryDirectory() as tmp:
        standin, port, mapper_port = start_standin(os.path.join(tmp, "port"))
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


if __name__ == "__main__":
    main()
