"""The README's host example, run as it stands there."""

import re
import shutil

import pytest

from sim import Panel, open_circuit
from support import PROJECT


@pytest.mark.parametrize(
    "flaws, first_line, last_line",
    [
        ([], "PASS", "PASS"),
        ([open_circuit(4, 3)], "Ref check - 1 region: Fail. Screen 0 out of spec (20000~27000)", "FAIL"),
    ],
)
def test_the_host_example_tells_a_good_panel_from_a_bad_one(
    plug, tmp_path, monkeypatch, capsys, flaws, first_line, last_line
):
    (example,) = re.findall(r"```python\n(.*?)```", (PROJECT / "README.md").read_text("utf-8"), re.DOTALL)
    monkeypatch.chdir(shutil.copytree(PROJECT / "examples", tmp_path / "host"))
    plug(blank=True, panel=Panel(flaws=flaws))

    exec(example, {})

    lines = capsys.readouterr().out.splitlines()
    assert (lines[0], lines[-1]) == (first_line, last_line)
