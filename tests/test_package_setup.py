"""The make targets' set-up of packages, on a machine that lacks them, as a user who is not root."""

import os
import shutil
import subprocess

import pytest

from support import PROJECT

FOR_ROOT = (
    "Missing packages, and no sudo: as root, run  apt-get update -qq && "
    "env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "
)


def packages_of(*groups):
    lines = [line.split() for line in (PROJECT / "tools" / "packages.txt").read_text().splitlines()]
    return sorted(words[1] for words in lines if words and words[0] in groups)


@pytest.fixture
def make(tmp_path):
    """Runs a make target on a copy of the project's set-up, as an unprivileged user with only `bin/` on PATH, where
    dpkg-query knows only the packages in `installed` and a `sudo`, if asked for, refuses. Nothing is installed or
    built: neither apt-get nor cmake is there."""
    os.chmod(tmp_path, 0o755)
    shutil.copy(PROJECT / "Makefile", tmp_path)
    shutil.copytree(PROJECT / "tools", tmp_path / "tools")
    for folder in ("model", "src", "bin"):  # the first two for the list of sources that some recipes name
        (tmp_path / folder).mkdir()
    for name in ("bash", "awk", "dirname", "mktemp", "find"):
        (tmp_path / "bin" / name).symlink_to(shutil.which(name))

    as_nobody = []
    if os.geteuid() == 0:
        if shutil.which("setpriv") is None:
            pytest.skip("no setpriv, with which root becomes an unprivileged user")
        as_nobody = [shutil.which("setpriv"), "--reuid=65534", "--regid=65534", "--clear-groups"]
        probe = subprocess.run([*as_nobody, shutil.which("true")], capture_output=True, text=True)
        if probe.returncode != 0:
            pytest.skip(f"this process cannot become an unprivileged user: {probe.stderr.strip()}")

    def run(goals, installed=(), sudo=False):
        known = " ".join(installed)
        stand_ins = {"dpkg-query": f'for package in {known}; do [ "$3" = $package ] && printf installed; done'}
        if sudo:
            stand_ins["sudo"] = "exit 1"
        for name, body in stand_ins.items():
            (tmp_path / "bin" / name).write_text(f"#!/bin/sh\n{body}\n")
            (tmp_path / "bin" / name).chmod(0o755)
        # PATH names bin/ from the working directory, which is entered before the privileges are dropped: pytest's
        # folders above it are private to the user who runs the suite.
        command = [*as_nobody, shutil.which("make"), *goals.split()]
        return subprocess.run(command, cwd=tmp_path, env={"PATH": "bin"}, capture_output=True, text=True, timeout=60)

    return run


@pytest.mark.parametrize(
    "goals, installed, groups",
    [
        ("demo", [], ["build", "test"]),
        ("test", [], ["build", "test"]),
        ("lint", [], ["build", "test", "lint"]),
        ("windows", [], ["build", "test", "windows"]),
        ("check-format", packages_of("build", "test"), ["format"]),
        ("test check-format", [], ["build", "test", "format"]),
    ],
)
def test_without_sudo_the_first_target_prints_one_line_for_root_that_installs_what_demo_test_and_it_need(
    make, goals, installed, groups
):
    done = make(goals, installed)
    line, make_error = done.stderr.splitlines()
    assert line.startswith(FOR_ROOT) and sorted(line.removeprefix(FOR_ROOT).split()) == packages_of(*groups)
    assert make_error.startswith("make: *** ") and done.returncode == 2 and done.stdout == ""


def test_with_sudo_a_target_installs_only_what_it_needs(make):
    done = make("demo", sudo=True)
    installing, rest = done.stdout.removeprefix("Installing ").split(". ")
    assert sorted(installing.split()) == packages_of("build")
    assert rest == "The first install takes a few minutes.\n" and done.returncode == 2
