"""Both saves, of a profile and of a chip's configuration, change their target and nothing else."""

import os
import resource
import stat

import pytest
from model.kesto_model.flash_loader import ConfigLoader
from model.kesto_model.object_link import MxtBridge
from model.kesto_model.profile_config import ProfileConfig

from support import PROJECT

OLD = b"the old content"


@pytest.fixture(params=["profile", "configuration"])
def save(request, station):
    """Saves to the given path, and returns a test of whether a file holds what was saved."""
    if request.param == "profile":
        config = ProfileConfig(PROJECT / "examples" / "profile.xml")
        return lambda path: config.save(path), lambda path: ProfileConfig(path).profile.get("Name") is not None
    bridge = MxtBridge()
    assert bridge.connect(station.port)
    loader = ConfigLoader(bridge)
    return lambda path: loader.save(path), lambda path: b"[OBJECT_T7 INSTANCE 0]" in path.read_bytes()


def contents(folder):
    """Each entry below `folder`: a link as its target, a file as its bytes and mode, a folder as itself."""
    found = {}
    for path in sorted(folder.rglob("*")):
        if path.is_symlink():
            found[path] = "link", os.readlink(path)
        elif path.is_file():
            found[path] = path.read_bytes(), stat.S_IMODE(path.stat().st_mode)
        else:
            found[path] = "folder"
    return found


@pytest.fixture
def neighbours(tmp_path):
    """A folder with the target, "<target>.tmp" of the given kind, and other files and links."""

    def make(tmp_kind):
        folder, outside = tmp_path / "station", tmp_path / "outside"
        folder.mkdir()
        outside.mkdir()
        target, kept = folder / "panel.dat", outside / "kept.txt"
        kept.write_bytes(b"linked from the folder")
        target.write_bytes(OLD)
        (folder / "notes.txt").write_bytes(b"an operator's notes")
        (folder / "link").symlink_to(kept)
        (folder / "dangling").symlink_to(outside / "absent")
        temporary = folder / "panel.dat.tmp"
        if tmp_kind == "file":
            temporary.write_bytes(b"an editor's leftover")
        else:
            temporary.symlink_to(kept)
        return target

    return make


@pytest.mark.parametrize("tmp_kind", ["file", "link"])
@pytest.mark.parametrize("outcome", ["saved", "disk full", "directory in the way"])
def test_a_save_changes_its_target_and_nothing_else(save, neighbours, tmp_path, tmp_kind, outcome):
    write, holds_saved = save
    target = neighbours(tmp_kind)
    if outcome == "directory in the way":
        target.unlink()
        target.mkdir()
        (target / "inside").write_bytes(b"kept")
    before = contents(tmp_path)

    if outcome == "saved":
        write(target)
        assert holds_saved(target)
        after = contents(tmp_path)
        assert after.pop(target)[1] == before.pop(target)[1]  # The mode.
        assert after == before
        return
    limits = resource.getrlimit(resource.RLIMIT_FSIZE)
    if outcome == "disk full":
        resource.setrlimit(resource.RLIMIT_FSIZE, (100, limits[1]))  # As on a disk that fills up.
    try:
        with pytest.raises(OSError):
            write(target)
    finally:
        resource.setrlimit(resource.RLIMIT_FSIZE, limits)
    assert contents(tmp_path) == before


def test_a_linked_target_stays_a_link_and_its_file_keeps_its_mode(save, tmp_path):
    write, holds_saved = save
    settings, folder = tmp_path / "settings", tmp_path / "station"
    settings.mkdir()
    folder.mkdir()
    real = settings / "real.dat"
    real.write_bytes(OLD)
    real.chmod(0o640)
    (settings / "alias.dat").symlink_to("real.dat")
    (folder / "panel.dat").symlink_to("../settings/alias.dat")  # Each link is relative to its own folder.

    write(folder / "panel.dat")
    assert holds_saved(real)
    assert [os.readlink(link) for link in (folder / "panel.dat", settings / "alias.dat")] == [
        "../settings/alias.dat",
        "real.dat",
    ]
    assert stat.S_IMODE(real.stat().st_mode) == 0o640
    assert sorted(path.name for path in tmp_path.rglob("*")) == [
        "alias.dat",
        "panel.dat",
        "real.dat",
        "settings",
        "station",
    ]

    umask = os.umask(0o022)
    try:
        write(folder / "new.dat")
    finally:
        os.umask(umask)
    assert stat.S_IMODE((folder / "new.dat").stat().st_mode) == 0o644
