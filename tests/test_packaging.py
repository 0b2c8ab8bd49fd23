"""What is delivered: one self-contained file for each module, and nothing else."""

import importlib
import inspect
import subprocess
from pathlib import Path

import pytest

from support import MODULE_NAMES, run_host

RUNTIMES = ("libc.", "libm.", "libgcc_s.", "libstdc++.", "ld-linux", "libasan.", "libubsan.")


def load(name):
    return importlib.import_module(f"model.kesto_model.{name}")


def output_of(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout.splitlines()


@pytest.mark.parametrize("name", MODULE_NAMES)
def test_a_module_exports_only_its_init_function_and_needs_only_the_runtimes(name):
    file = load(name).__file__
    exports = [line.split()[-1] for line in output_of("nm", "--dynamic", "--defined-only", file)]
    needed = [line.split()[-1] for line in output_of("objdump", "--private-headers", file) if "NEEDED" in line]
    assert exports == [f"PyInit_{name}"]
    assert [library for library in needed if not library.startswith(RUNTIMES)] == []


@pytest.mark.parametrize("name", MODULE_NAMES)
def test_a_module_can_be_the_first_that_a_host_imports(name):
    run_host(f"import model.kesto_model.{name}")


@pytest.mark.parametrize("name", MODULE_NAMES)
def test_every_call_has_a_signature_and_a_description(name):
    module = load(name)
    # A built-in class that a module names for the host, such as dict, is none of ours.
    classes = [
        member for member in vars(module).values() if inspect.isclass(member) and member.__module__ != "builtins"
    ]
    for owner in [module, *classes]:
        assert owner.__doc__
        for call_name in vars(owner):
            call = getattr(owner, call_name)
            if inspect.isroutine(call) and not call_name.startswith("__"):
                assert call.__doc__, call_name
                assert "args" not in inspect.signature(call).parameters, call_name


def test_installing_adds_the_modules_and_leaves_the_hosts_files_alone(tmp_path):
    package = tmp_path / "model" / "kesto_model"
    package.mkdir(parents=True)
    hosts_files = [package / name for name in ("__init__.py", "report_pipe.py", "chip_catalog.py")]
    for file in hosts_files:
        file.write_text("the host's own")

    build_directory = Path(load(MODULE_NAMES[0]).__file__).parents[3]
    output_of("cmake", "--install", build_directory, "--prefix", tmp_path)

    installed = {file for file in tmp_path.rglob("*") if file.is_file()} - set(hosts_files)
    assert installed == {package / f"{name}.so" for name in MODULE_NAMES}
    assert [file.read_text() for file in hosts_files] == ["the host's own"] * 3
