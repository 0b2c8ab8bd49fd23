"""The agent's captures, its access to their nodes, and their statistics."""

import os
import statistics
import struct
from pathlib import Path

import pytest
from model.kesto_model.device_agent import DeviceAgent, StatisticData
from model.kesto_model.device_facts import ScreenVariables
from model.kesto_model.node_frame import NodeFrameType as Kind

from sim import Area, Lost, Panel, Raised, Short, jitter, open_circuit
from sim.diagnostics import DELTAS, KEY_DELTAS, KEY_REFERENCES, REFERENCES, SELF_DELTAS
from support import identify, published_fields, run_host, runs, typed

NO_NODE = False, 0
SCREENS = Area(0, 0, 4, 7), Area(5, 1, 6, 5)
KEYS = Area(1, 7, 3, 2), Area(6, 8, 4, 1)
CAPTURE = struct.pack("<4B2H", 16, 1, 2, 0, 111, 222)


@pytest.fixture
def rig(plug, agent):
    """A station of 12 by 9 nodes with two screens and two key arrays, which the agent has identified."""
    station = plug(panel=Panel(12, 9, SCREENS, KEYS, flaws=[open_circuit(6, 2), jitter(7, 3, -400)]))
    identify(agent)
    return station


def measured(station, mode):
    return [capture.values for capture in station.controller.diagnostics.captures if capture.mode == mode]


def read_nodes(agent, kind, x_size, y_size, frame, screen):
    return [agent.get_node_frame(kind, x, y, frame, screen) for x in range(x_size) for y in range(y_size)]


def readable(values):
    return [(True, value) for value in values]


def work_files(agent):
    return list(Path(agent.work_dir).iterdir())


# Captures.


@pytest.mark.parametrize("screen", [-1, 1])
@pytest.mark.parametrize(
    "kind, mode",
    [
        (Kind.Reference, REFERENCES),
        (Kind.Reference2, REFERENCES),
        (Kind.KeyRef, REFERENCES),
        (Kind.Delta, DELTAS),
        (Kind.KeyDelta, DELTAS),
    ],
)
def test_the_nodes_of_the_matrix_are_those_that_the_chip_measured(rig, agent, kind, mode, screen):
    assert agent.collect_sensor(datatype=kind, num_frames=3, screen=screen) is True
    frames = [readable(frame) for frame in measured(rig, mode)]
    if (kind, screen) == (Kind.KeyDelta, -1):
        frames = [[NO_NODE] * 108] * 3
    assert [read_nodes(agent, kind, 12, 9, frame, screen) for frame in range(3)] == frames
    assert (list(agent.statistic), work_files(agent)) == ([] if screen == -1 else [kind], [])


@pytest.mark.parametrize("kind, mode", [(Kind.GKeyRef, KEY_REFERENCES), (Kind.GKeyDelta, KEY_DELTAS)])
def test_a_key_frame_has_the_size_of_its_array_and_no_statistics(rig, agent, kind, mode):
    assert agent.collect_sensor(kind, 2, 0) is True
    frames = [readable(frame[:6]) for frame in measured(rig, mode)]
    assert [read_nodes(agent, kind, 3, 2, frame, 0) for frame in range(2)] == frames
    assert agent.get_node_frame(kind, 3, 0, screen=0) == agent.get_node_frame(kind, 0, 0) == NO_NODE
    assert (agent.statistic, work_files(agent)) == ({}, [])


def test_a_node_outside_the_capture_cannot_be_read(rig, agent):
    assert agent.get_node_frame(Kind.Reference, 0, 0) == NO_NODE
    assert agent.collect_sensor(Kind.Reference, num_frames=0)
    assert typed(agent.get_node_frame(Kind.Reference, off_x=11, off_y=8)) == typed((True, rig.panel.references(40)[-1]))
    for x, y, frame in (-1, 0, 0), (12, 0, 0), (1, -1, 0), (0, 9, 0), (0, 0, 1), (0, 0, -1), (2**63 - 1, 1, 0):
        assert typed(agent.get_node_frame(Kind.Reference, x, y, frame_index=frame)) == typed(NO_NODE)
    assert [agent.get_node_frame(kind, 0, 0) for kind in (Kind.NONE, Kind.Reference2, Kind.Delta, 8)] == [NO_NODE] * 4


@pytest.mark.parametrize(
    "kind, mode, size",
    [
        (Kind.KeyRef, REFERENCES, (12, 9)),
        (Kind.KeyDelta, DELTAS, (12, 9)),
        (Kind.GKeyRef, KEY_REFERENCES, (4, 1)),
        (Kind.GKeyDelta, KEY_DELTAS, (4, 1)),
    ],
)
def test_a_key_array_needs_no_screen_of_its_number(plug, agent, kind, mode, size):
    station = plug(panel=Panel(12, 9, keys=(Area(0, 8, 4, 1), Area(6, 8, 4, 1))))
    assert identify(agent).collect_sensor(kind, 1, 1) is True
    assert read_nodes(agent, kind, *size, 0, 1) == readable(measured(station, mode)[0][: size[0] * size[1]])
    assert agent.statistic == {}
    with pytest.raises(IndexError):
        agent.get_node_frame(kind, 0, 0, 0, 2)


@pytest.mark.parametrize("kind", [Kind.Reference, Kind.Delta])
def test_a_screen_that_does_not_exist_is_an_index_error(plug, agent, kind):
    plug(panel=Panel(12, 9, keys=KEYS))
    assert identify(agent).collect_sensor(kind)
    for operation, arguments in ("collect_sensor", [1]), ("get_node_frame", [0, 0, 0]), ("cal_statistic", [1]):
        with pytest.raises(IndexError):
            getattr(agent, operation)(kind, *arguments, 1)
    assert work_files(agent) == []


def test_an_ultra_wide_screen_is_read_in_its_own_size(agent):
    screen, av = ScreenVariables(), agent.all_vars
    screen.screen_ULTRAWIDEEN, screen.screen_X_Size, screen.screen_Y_Size = True, 3, 2
    av.ScreenList, av.QVR_ChipX, av.QVR_ChipY = [screen], 2, 3
    agent.sensor.Touch_Ref, agent.sensor.Touch_RefUW2Original = [[1, 2, 3, 4, 5, 6]], [[11, 12, 13, 14, 15, 16]]
    assert read_nodes(agent, Kind.Reference, 3, 2, 0, 0) == readable([1, 2, 3, 4, 5, 6])
    assert read_nodes(agent, Kind.Reference, 2, 3, 0, -1) == readable([11, 12, 13, 14, 15, 16])
    assert agent.get_node_frame(Kind.Reference, 0, 2, 0, 0) == NO_NODE


@pytest.mark.parametrize("fault", [Lost(), Short(), Raised(OSError())])
def test_a_fault_in_any_exchange_gives_true_frames_or_none_and_leaves_no_file(rig, agent, fault):
    rig.exchanges.clear()
    assert agent.collect_sensor(Kind.Reference, 2)
    results = set()
    for at in range(len(rig.exchanges)):
        agent.sensor.Touch_Ref = []
        rig.heal()
        rig.inject(fault, at)
        results.add(ok := agent.collect_sensor(Kind.Reference, 2))
        assert (agent.sensor.Touch_Ref, work_files(agent)) == ([rig.panel.references(40)] * 2 if ok else [], [])
    assert False in results


@pytest.mark.parametrize(
    "index, port, name", [(0, None, "sensor_00_dev00"), (0x1AB, r'\/:*?"<>|#ü.{1}', "sensor_1AB__________#ü.{1}")]
)
def test_the_capture_file_is_named_for_the_device_and_a_leftover_is_never_decoded(agent, script, index, port, name):
    agent.all_vars.QVR_DeviceIndex, agent.all_vars.QVR_UsbPort = index, port
    file, engine = Path(agent.work_dir) / name, script()
    for kind in Kind.NONE, Kind.Reference:
        file.write_bytes(CAPTURE)
        assert (agent.collect_sensor(kind, 3), work_files(agent)) == (False, [])
    assert engine.commands[0].endswith(f"-activearea -binaryfile -refs=3 {file}") and engine.timeouts == [62]


def test_a_leftover_that_cannot_be_removed_fails_the_capture(tmp_path):
    if os.getuid() == 0 and not runs("import os; os.setuid(65534)"):
        pytest.skip("root can remove anything, and cannot become another user here, as in a user namespace")
    (tmp_path / "sensor_00_dev00").write_bytes(CAPTURE)
    (tmp_path / "sensor_00_dev00").chmod(0o444)
    tmp_path.chmod(0o555)
    source = """
        import os, sys, types
        from model.kesto_model.device_agent import DeviceAgent

        os.chdir(sys.argv[1])
        agent = DeviceAgent("", ".")
        agent._engine = types.SimpleNamespace(execute=lambda argv, timeout: [])
        if os.getuid() == 0:
            os.setuid(65534)  # Root can remove anything.
        print(agent.collect_sensor(1), agent.sensor.Touch_Ref, os.access("sensor_00_dev00", os.R_OK))
    """
    try:
        assert run_host(source, tmp_path) == "False [] True\n"
    finally:
        tmp_path.chmod(0o700)


def test_what_a_failed_command_wrote_is_no_capture(agent, script):
    def execute(argv, timeout):
        Path(argv[3]).write_bytes(CAPTURE)  # The first of three frames.
        raise OSError("disk full")

    script().execute = execute
    assert (agent.collect_sensor(Kind.Reference, 3), agent.sensor.Touch_Ref, work_files(agent)) == (False, [], [])


@pytest.mark.parametrize("content, stop, error", [(b"\x10", False, IndexError), (CAPTURE, True, KeyboardInterrupt)])
def test_a_capture_that_ends_in_an_exception_leaves_no_file(agent, script, content, stop, error):
    def execute(argv, timeout):
        Path(argv[3]).write_bytes(content)
        if stop:
            raise KeyboardInterrupt
        return []

    script().execute = execute
    with pytest.raises(error):
        agent.collect_sensor(Kind.Reference)
    assert work_files(agent) == []


@pytest.mark.parametrize("fault", [Lost(), Short()])
def test_self_capacitance_is_true_only_with_both_reports_whole(rig, agent, fault):
    def is_as_measured():
        sensor = agent.sensor
        references, deltas = rig.panel.self_cap_references(), measured(rig, SELF_DELTAS)[-1]
        held = sensor.Selfcap_RefY, sensor.Selfcap_RefX, sensor.Selfcap_DeltaY, sensor.Selfcap_DeltaX
        return held == (references[:9], references[9:], deltas[:9], deltas[9:])

    rig.exchanges.clear()
    assert agent.get_selfcap_ref_delta() is True and is_as_measured()
    halves = set()
    for at in range(len(rig.exchanges)):
        rig.heal()
        rig.inject(fault, at)
        assert agent.get_selfcap_ref_delta() is is_as_measured()
        halves.add((bool(agent.sensor.Selfcap_RefX), bool(agent.sensor.Selfcap_DeltaX)))
    assert halves >= {(False, True), (True, False)}


@pytest.mark.parametrize("x_lines, result", [(5, True), (4, False)])
def test_self_capacitance_needs_five_lines_on_one_axis(plug, agent, x_lines, result):
    plug(panel=Panel(x_lines, 4))
    assert (agent.get_selfcap_ref_delta(), agent.sensor.Selfcap_RefY) == (result, [])


# Statistics.


def summary(values, suffix=""):
    numbers = max(values), min(values), statistics.median_high(values), statistics.fmean(values), float(sum(values))
    return {name + suffix: value for name, value in zip("Max Min Mean Avg Sum Cnt".split(), [*numbers, len(values)])}


def statistics_of(panel, frames, area):
    inner = Area(area.x + 1, area.y + 1, area.x_size - 2, area.y_size - 2)
    all_nodes, inner_nodes = ([frame[node] for frame in frames for node in panel.nodes(a)] for a in (area, inner))
    return typed(summary(all_nodes) | summary(inner_nodes, "_NoBorder"))


def held_statistics(agent, kind):
    return typed(published_fields(agent.get_statistic_data(datatype=kind)))


ZEROED = typed({name: type(value)() for name, value in (summary([0]) | summary([0], "_NoBorder")).items()})


@pytest.mark.parametrize("dual_x", [False, True])
@pytest.mark.parametrize(
    "kind, mode, average",
    [
        (Kind.Reference, REFERENCES, "ScreenRefAverage"),
        (Kind.Reference2, REFERENCES, "ScreenRef2Average"),
        (Kind.KeyRef, REFERENCES, None),
        (Kind.Delta, DELTAS, None),
    ],
)
def test_the_statistics_of_a_screen_cover_its_driven_nodes_in_every_frame(rig, agent, kind, mode, average, dual_x):
    rig.panel.dual_x = dual_x
    assert agent.collect_sensor(kind, 3, 1)
    assert (agent.is_dual_x_enabled(kind, screen=1), agent.is_dual_x_enabled(datatype=kind)) == (dual_x, False)
    assert held_statistics(agent, kind) == statistics_of(rig.panel, measured(rig, mode), Area(5, 1, 6 - dual_x, 5))

    for number, screen in enumerate(agent.all_vars.ScreenList):
        for name in "ScreenRefAverage", "ScreenRef2Average":
            assert getattr(screen, name) == (agent.statistic[kind].Avg if (number, name) == (1, average) else 0)


def test_the_statistics_of_the_chip_cover_the_active_area(rig, agent):
    assert agent.collect_sensor(Kind.Reference, 2) and agent.get_statistic_data(Kind.Reference) is None
    assert agent.cal_statistic(Kind.Reference) is True
    frames = measured(rig, REFERENCES)[:1]
    assert held_statistics(agent, Kind.Reference) == statistics_of(rig.panel, frames, Area(0, 0, 11, 9))
    assert [screen.ScreenRefAverage for screen in agent.all_vars.ScreenList] == [0, 0]


def hold(agent, x_size, y_size, *frames):
    """Gives the agent these deltas of a chip that is all active area."""
    av = agent.all_vars
    av.QVR_AA_X_Org = av.QVR_AA_Y_Org = 0
    av.QVR_ChipX, av.QVR_ChipY = av.QVR_AA_X_Size, av.QVR_AA_Y_Size = x_size, y_size
    agent.sensor.Touch_Delta = list(frames)


def test_a_node_that_cannot_be_read_counts_as_zero_and_never_as_an_inner_one(agent):
    hold(agent, 3, 3, [1, 2, 3, 4, 5, 6, 7, 8, 9])
    assert agent.cal_statistic(Kind.Delta, frame_num=2)
    assert held_statistics(agent, Kind.Delta) == typed(summary([*range(1, 10)] + [0] * 9) | summary([5], "_NoBorder"))


def test_a_narrow_area_has_no_inner_nodes_and_opposite_deltas_are_a_signal(agent):
    hold(agent, 2, 2, [1, 2, 3, -3])
    assert agent.cal_statistic(Kind.Delta)
    assert held_statistics(agent, Kind.Delta) == ZEROED | typed(summary([1, 2, 3, -3]))


def test_without_a_node_the_statistics_are_zeroed(agent):
    assert typed(published_fields(StatisticData())) == ZEROED and agent.is_dual_x_enabled(Kind.Delta)
    hold(agent, 1, 2, [5, 6])
    for options in {"frame_num": 0}, {"ignore_node": lambda *node: 1}:
        assert agent.cal_statistic(Kind.Delta)
        with pytest.raises(IndexError):
            agent.cal_statistic(Kind.Delta, **options)
        assert held_statistics(agent, Kind.Delta) == ZEROED
    assert agent.cal_statistic(Kind.Delta)
    hold(agent, 1, 2, [0, 0])
    assert agent.cal_statistic(Kind.Delta) is False and held_statistics(agent, Kind.Delta) == ZEROED


def test_the_host_leaves_nodes_out_by_their_place_in_the_matrix(rig, agent):
    assert agent.collect_sensor(Kind.Delta, 2, 1) and agent.statistic[Kind.Delta].Min < -300
    asked = []
    assert agent.cal_statistic(Kind.Delta, 2, 1, lambda *node: asked.append(node) or node[:2] == (7, 3))
    data = agent.statistic[Kind.Delta]
    assert (data.Cnt, data.Cnt_NoBorder, data.Min >= -8) == (58, 22, True)
    assert asked == [(x, y, 1) for x in range(5, 11) for y in range(1, 6)] * 2
    with pytest.raises(ZeroDivisionError):
        agent.cal_statistic(Kind.Delta, ignore_node=lambda *node: 1 / 0)


def test_a_filter_may_take_everything_away_from_the_agent(rig, agent):
    def wreck(*node):
        agent.clear_current_chip_info()
        agent.statistic.clear()
        agent.all_vars = type(agent.all_vars)()

    assert agent.collect_sensor(Kind.Reference)
    with pytest.raises(IndexError):
        agent.cal_statistic(Kind.Reference, 1, 0, wreck)


def test_a_finalizer_that_goes_with_the_old_frames_finds_the_new_store(agent):
    class Note:
        def __del__(self):
            found.append(agent.get_node_frame(Kind.Delta, 0, 0))

    found = []
    hold(agent, 1, 1, [7])
    agent.sensor.note = Note()
    agent.clear_current_chip_info()
    assert found == [NO_NODE]


@pytest.mark.parametrize(
    "values, result",
    [([4, 1, 3, 2], (4, 1, 3, 2.5)), ((5, 1, 3), (5, 1, 3, 3.0)), ([2, 0.5, -1], (2, -1, 0.5, 0.5))],
)
def test_the_summary_of_a_list_has_the_upper_median(values, result):
    before = list(values)
    assert typed(DeviceAgent.calculate_statistic_list(data_list=values)) == typed(result)
    assert list(values) == before


@pytest.mark.parametrize("values, error", [([], IndexError), ([1, float("nan")], ValueError), (["1"], TypeError)])
def test_a_list_without_an_order_has_no_summary(values, error):
    with pytest.raises(error):
        DeviceAgent.calculate_statistic_list(values)
