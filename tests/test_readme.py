"""The README's examples run as they stand, the call example against the stand-in DC."""
import os
import pathlib
import re
import signal
import subprocess
import sys

import pace

import pytest

import kelta

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILT = pathlib.Path(kelta.__file__).resolve().parent.parent  # the build's python/ folder
IMPORT = "from kelta.dcerpc import netlogon; print(netlogon.__file__)"


# The README's usage line, PYTHONPATH=<build>/python given relative to where it is typed: from
# the top of the tree, from the folder of the package's Python sources, and from outside the
# tree; as a command and as the interactive interpreter reads it. The folder a command runs in
# comes first on the path, so a folder there named after the package would shadow the build.
@pytest.mark.parametrize("where, how", [("top", "-c"), ("top", "stdin"), ("python", "-c"), ("outside", "-c")])
def test_the_usage_line_imports_the_build_wherever_it_is_typed(tmp_path, where, how):
    cwd = {"top": ROOT, "python": ROOT / "python", "outside": tmp_path}[where]
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONSAFEPATH", "PYTHONPATH")}
    env["PYTHONPATH"] = os.path.relpath(BUILT, cwd)
    args, code = ([sys.executable, "-c", IMPORT], None) if how == "-c" else ([sys.executable, "-"], IMPORT)
    child = subprocess.run(args, input=code, cwd=cwd, env=env, capture_output=True, text=True,
                           stdin=None if code else subprocess.DEVNULL)
    assert child.returncode == 0, child.stderr
    assert pathlib.Path(child.stdout.strip()).resolve().is_relative_to(BUILT)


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
