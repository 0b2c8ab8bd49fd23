"""Both saves, of a profile and of a chip's configuration, change their target and nothing else."""

import errno
import functools
import os
import re
import resource
import stat
import subprocess
import tempfile
from pathlib import Path

import pytest
from model.kesto_model.flash_loader import ConfigLoader
from model.kesto_model.object_link import MxtBridge
from model.kesto_model.profile_config import ProfileConfig

from support import PROJECT, run_host, runs

OLD = b"the old content"


def saver(kind, port):
    """A save of the given kind to a path, and a test of whether a file holds what was saved."""
    if kind == "profile":
        config = ProfileConfig(PROJECT / "examples" / "profile.xml")
        return lambda path: config.save(path), lambda path: ProfileConfig(path).profile.get("Name") is not None
    bridge = MxtBridge()
    assert bridge.connect(port)
    loader = ConfigLoader(bridge)
    return lambda path: loader.save(path), lambda path: b"[OBJECT_T7 INSTANCE 0]" in path.read_bytes()


@pytest.fixture(params=["profile", "configuration"])
def kind(request):
    return request.param


@pytest.fixture
def save(kind, station):
    return saver(kind, station.port)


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


# Stands for fsync: it flushes nothing, writes the kind and path of each file that it is given to $FLUSHES, and fails
# with the error number $FLUSH_ERROR for the kind that $FAILING names ("file" or "folder").
FSYNC = r"""
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int fsync(int descriptor) {
  struct stat status {};
  fstat(descriptor, &status);
  const char* kind = S_ISDIR(status.st_mode) ? "folder" : "file";
  char link[32], path[4096] = {};
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  readlink(link, path, sizeof path - 1);
  std::FILE* log = std::fopen(std::getenv("FLUSHES"), "a");
  std::fprintf(log, "%s %s\n", kind, path);
  std::fclose(log);
  if (std::strcmp(kind, std::getenv("FAILING")) != 0) return 0;
  errno = std::atoi(std::getenv("FLUSH_ERROR"));
  return -1;
}
"""

SAVING_HOST = """
    import os
    import sys
    project, kind, target, *user = sys.argv[1:]
    sys.path += [project, f"{project}/tests"]
    from pathlib import Path
    from sim import Station
    from sim.clock import VirtualClock
    from test_saving import saver

    with VirtualClock(), Station() as station:
        write, _ = saver(kind, station.port)
        if user:  # As that user, group and further groups, from within a folder that the user may not reach.
            os.chdir(Path(target).parent)
            target = Path(target).name
            uid, gid, *groups = map(int, user)
            os.setgroups(groups)
            os.setgid(gid)
            os.setuid(uid)
        try:
            write(Path(target))
        except OSError as error:
            print(error.errno)
"""


@pytest.fixture(scope="module")
def fsync_shim(tmp_path_factory):
    folder = tmp_path_factory.mktemp("shim")
    (folder / "fsync.cpp").write_text(FSYNC)
    subprocess.run(["g++", "-shared", "-fPIC", "-o", folder / "fsync.so", folder / "fsync.cpp"], check=True)
    return folder / "fsync.so"


@pytest.fixture
def save_in_host(kind, fsync_shim, tmp_path_factory, monkeypatch):
    """Saves in an interpreter of its own, started through the command `wrapper`, where each flush of a "file" or a
    "folder", as `failing` names, fails with the error `number`. Returns the error number of the save (None when it
    returned) and its flushes, each as its kind and path."""
    log = tmp_path_factory.mktemp("flushes") / "log"
    log.write_bytes(b"")
    preloaded = os.environ.get("LD_PRELOAD", "")  # A sanitizer's runtimes, which must stay first.
    monkeypatch.setenv("LD_PRELOAD", f"{preloaded} {fsync_shim}".lstrip())
    monkeypatch.setenv("FLUSHES", str(log))

    def run(target, failing="", number=errno.EIO, wrapper=()):
        monkeypatch.setenv("FAILING", failing)
        monkeypatch.setenv("FLUSH_ERROR", str(number))
        printed = run_host(SAVING_HOST, PROJECT, kind, target, wrapper=wrapper)
        flushes = [line.split(" ", 1) for line in os.fsdecode(log.read_bytes()).splitlines()]
        return int(printed) if printed else None, [(flushed, Path(path)) for flushed, path in flushes]

    return run


@pytest.mark.parametrize(
    "name, kept, linked",
    [
        ("p" * 250 + ".xml", "p" * 234, False),
        ("abc" + "\N{GRINNING FACE}" * 63, "abc" + "\N{GRINNING FACE}" * 57, False),  # Cut before the 58th face.
        ("p" * 250 + ".xml", "p" * 234, True),
    ],
    ids=["254 letters", "255 bytes of faces", "254 letters, through a link in another folder"],
)
def test_a_name_as_long_as_the_file_system_allows_saves(save, save_in_host, tmp_path, name, kept, linked):
    """The new file is made, and the folder flushed, where the target's file lies."""
    _, holds_saved = save
    folder = tmp_path.resolve() / "settings"
    folder.mkdir()
    target = folder / name
    target.write_bytes(OLD)
    if linked:
        (tmp_path / "station").mkdir()
        (tmp_path / "station" / "panel.dat").symlink_to(target)

    error, flushes = save_in_host(tmp_path / "station" / "panel.dat" if linked else target)
    temporary = flushes[0][1]
    assert error is None and holds_saved(target) and os.listdir(folder) == [name]
    assert flushes == [("file", folder / temporary.name), ("folder", folder)]
    assert re.fullmatch(rf"{re.escape(kept)}\.[0-9a-f]{{16}}\.tmp", temporary.name)


@pytest.mark.parametrize(
    "failing, number, raised",
    [
        ("file", errno.EIO, errno.EIO),
        ("folder", errno.EIO, errno.EIO),
        ("folder", errno.EINVAL, None),  # Each of these three says that the file system does not flush folders.
        ("folder", errno.EBADF, None),
        ("folder", errno.ENOTSUP, None),
    ],
    ids=["file EIO", "folder EIO", "folder EINVAL", "folder EBADF", "folder ENOTSUP"],
)
def test_a_save_whose_flush_fails_raises_unless_folders_are_not_flushed(
    save, save_in_host, neighbours, tmp_path, failing, number, raised
):
    _, holds_saved = save
    target = neighbours("file")
    before = contents(tmp_path)

    error, flushes = save_in_host(target, failing, number)
    assert error == raised and flushes[-1][0] == failing
    after = contents(tmp_path)
    if failing == "folder":  # By then the new content is in place.
        assert holds_saved(target) and after.pop(target)[1] == before.pop(target)[1]
    assert after == before


CHOWN, FOWNER = 1 << 0, 1 << 3  # Bits of a set of capabilities.

# Each kind of saver: the command that starts a host as that saver, and what it holds of CAP_CHOWN and CAP_FOWNER.
SAVERS = {
    "root": ((), CHOWN | FOWNER),
    "root without CAP_FOWNER": (("setpriv", "--inh-caps=-fowner", "--bounding-set=-fowner"), CHOWN),
    "root without CAP_CHOWN": (("setpriv", "--inh-caps=-chown", "--bounding-set=-chown"), FOWNER),
    "root of a user namespace": (("unshare", "-U", "-r"), CHOWN | FOWNER),
}


@functools.cache
def starter(saver):
    """The command that starts a host as `saver`, or None where this process cannot start one that holds what it
    should. Each is tried first."""
    command, held = SAVERS[saver]
    try:
        tried = subprocess.run([*command, "grep", "^CapEff:", "/proc/self/status"], capture_output=True, text=True)
    except FileNotFoundError:
        return None
    return command if tried.returncode == 0 and int(tried.stdout.split()[1], 16) & (CHOWN | FOWNER) == held else None


@functools.cache
def gives_files_away():
    """Whether this process may give a file to any user and group and then set any mode on it, as root may: not the
    root of a user namespace, which maps few ids, nor one whose capabilities are trimmed."""
    with tempfile.NamedTemporaryFile() as file:
        try:
            os.chown(file.name, 1234, 5678)
            os.chmod(file.name, 0o6755)
        except OSError:
            return False
        return stat.S_IMODE(os.stat(file.name).st_mode) == 0o6755


@functools.cache
def saves_as_another_user():
    """Whether this process may give its file to group 4242 and start a host as user 65534 in that group, as root may:
    not the root of a user namespace, which maps few ids, nor one without CAP_CHOWN, CAP_SETGID or CAP_SETUID."""
    with tempfile.NamedTemporaryFile() as file:
        try:
            os.chown(file.name, 0, 4242)
        except OSError:
            return False
    return runs("import os; os.setgroups([4242]); os.setgid(65534); os.setuid(65534)")


@pytest.mark.skipif(not gives_files_away(), reason="this process may not give a file to another user")
@pytest.mark.parametrize(
    "saver, old, new",
    [
        ("root", (1234, 5678, 0o640), (1234, 5678, 0o640)),
        # The set-id bits, which the change of owner clears, are set again.
        ("root", (1234, 5678, 0o6755), (1234, 5678, 0o6755)),
        ("root without CAP_FOWNER", (1234, 5678, 0o664), (1234, 5678, 0o664)),
        # It may not set them again on a file that is another's.
        ("root without CAP_FOWNER", (1234, 5678, 0o6755), (1234, 5678, 0o755)),
        # A set-id bit stays only with the owner or group that it was set for.
        ("root without CAP_CHOWN", (1234, 5678, 0o6755), (0, 0, 0o755)),
        # Ids that the namespace does not map (1000, 5678) cannot be taken; its root's (0) can.
        ("root of a user namespace", (1000, 1000, 0o664), (0, 0, 0o664)),
        ("root of a user namespace", (0, 5678, 0o6755), (0, 0, 0o4755)),
    ],
    ids=[
        "root",
        "root, set-id",
        "no CAP_FOWNER",
        "no CAP_FOWNER, set-id",
        "no CAP_CHOWN, set-id",
        "unmapped",
        "unmapped group, set-id",
    ],
)
def test_a_file_saved_by_root_keeps_its_owner_group_and_mode_where_it_may(
    save, save_in_host, tmp_path, saver, old, new
):
    """Owner, group and mode as (uid, gid, mode). Where an id cannot be taken, the file is the saver's, root's."""
    _, holds_saved = save
    if starter(saver) is None:
        pytest.skip(f"this process cannot start a host as {saver}")
    folder = tmp_path / "station"
    folder.mkdir()
    target = folder / "panel.dat"
    target.write_bytes(OLD)
    os.chown(target, *old[:2])
    target.chmod(old[2])

    assert save_in_host(target, wrapper=starter(saver))[0] is None
    status = target.stat()
    assert holds_saved(target) and os.listdir(folder) == ["panel.dat"]
    assert (status.st_uid, status.st_gid, stat.S_IMODE(status.st_mode)) == new


@pytest.mark.skipif(not saves_as_another_user(), reason="this process may not save as another user")
@pytest.mark.parametrize(
    "groups, folder_mode, old_mode, new",
    [
        ([4242], 0o777, 0o664, (4242, 0o664)),
        ([], 0o777, 0o664, (65534, 0o664)),
        ([4242], 0o333, 0o664, (4242, 0o664)),
        # The set-group-id bit stays with the group, which the saver takes; the set-user-id bit goes with root.
        ([4242], 0o777, 0o6775, (4242, 0o2775)),
        ([], 0o777, 0o6775, (65534, 0o775)),
    ],
    ids=[
        "in the file's group",
        "in no group of the file's",
        "in a folder that it may not read",
        "in the file's group, set-id",
        "in no group of the file's, set-id",
    ],
)
def test_a_file_saved_by_another_user_keeps_its_group_where_it_may(
    save, kind, tmp_path, groups, folder_mode, old_mode, new
):
    """User 65534 saves over root's file, in a folder that anyone may write, if not always read. The new file is the
    saver's, with the group and the mode as (gid, mode)."""
    _, holds_saved = save
    folder = tmp_path / "station"
    folder.mkdir()
    folder.chmod(folder_mode)
    target = folder / "panel.dat"
    target.write_bytes(OLD)
    os.chown(target, 0, 4242)
    target.chmod(old_mode)
    if stat.S_IMODE(target.stat().st_mode) != old_mode:
        pytest.skip("this process may not set the set-group-id bit of a group that it is not in")

    assert run_host(SAVING_HOST, PROJECT, kind, target, 65534, 65534, *groups) == ""
    status = target.stat()
    assert holds_saved(target) and os.listdir(folder) == ["panel.dat"]
    assert (status.st_uid, status.st_gid, stat.S_IMODE(status.st_mode)) == (65534, *new)
