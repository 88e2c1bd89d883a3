"""The README's examples run as they stand, the call example against the stand-in DC."""
import os
import pathlib
import re
import signal
import subprocess
import sys

import pace

ROOT = pathlib.Path(__file__).resolve().parent.parent


def test_readme_examples(tmp_path):
    blocks = re.findall(r"```python\n(.*?)```", (ROOT / "README.md").read_text(encoding="utf-8"), re.S)
    assert len(blocks) == 4
    port_file = tmp_path / "port"
    standin = subprocess.Popen([sys.executable, str(ROOT / "examples" / "standin_dc.py"), "--port-file",
                                str(port_file), "--mapper-port", "0", "--lifetime", "60"],
                               stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
    try:
        pace.until(lambda: port_file.exists() and port_file.read_text().strip(), 10)
        port = int(port_file.read_text().split()[0])
        namespace = {"binding": f"ncacn_ip_tcp:127.0.0.1[{port},{pace.timeout(10)}]"}
        for block in blocks:
            exec(compile(block, "README.md", "exec"), namespace)
        assert namespace["info"].dc_unc.startswith("\\\\")
    finally:
        standin.stdin.close()  # the stand-in stops when its input closes
        try:
            standin.wait(pace.seconds(10))
        except subprocess.TimeoutExpired:
            os.kill(standin.pid, signal.SIGKILL)
            standin.wait()
