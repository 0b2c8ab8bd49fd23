import struct

import pytest
from hypothesis import given
from hypothesis import strategies as st
from model.kesto_model.device_facts import AllVariables, ScreenVariables
from model.kesto_model.node_frame import NodeFrame, NodeFrameType, ScreenIndexType, reference_no_offset

from support import published_fields, typed

ALL = ScreenIndexType.ScreenAll
NODES = [16384, 16385, 16386, 16387, 16388, 65535]


def record(nodes=NODES, code=16, x=2, y=3, signed=0):
    return bytes([code, x, y, signed]) + struct.pack(f"<{len(nodes)}H", *nodes)


def filled(store):
    return {name: value for name, value in published_fields(store).items() if value}


def chip_with_ultrawide_screen(x_size, y_size):
    av, screen = AllVariables(), ScreenVariables()
    screen.screen_ULTRAWIDEEN, screen.screen_X_Size, screen.screen_Y_Size = True, x_size, y_size
    av.ScreenList.append(screen)
    return av


@pytest.mark.parametrize(
    "value, result",
    [
        (16001, -383),
        (16000, 16000),
        (65535, 49151),
        (384, 384),
        (383, 0),
        (-5, 0),
        (16384.5, 0.5),
        (400.0, 400.0),
        (9.5, 0),
    ],
)
def test_reference_no_offset(value, result):
    assert typed(reference_no_offset(value)) == typed(result)


def test_single_nodes():
    assert NodeFrame.get_node(list(range(20)), off_x=1, off_y=2, chip_y=10) == 12
    for x, y in [(2, 0), (0, -1)]:
        with pytest.raises(IndexError):
            NodeFrame.get_node(list(range(20)), x, y, 10)
    with pytest.raises(OverflowError):
        NodeFrame.get_node([0], 2**62, 0, 4)
    assert [NodeFrame._convert_byte(*b) for b in [(1, 255, 255), (0, 255, 255), (1, 0, 128)]] == [-1, 65535, -32768]


@pytest.mark.parametrize(
    "kind, number, fields",
    [
        ("NONE", 0, ""),
        ("Reference", 1, "Touch_Ref Touch_RefUW2Original"),
        ("Delta", 2, "Touch_Delta Touch_DeltaUW2Original"),
        ("Reference2", 3, "Touch_Ref2 Touch_Ref2UW2Original"),
        ("KeyRef", 4, "Touch_Ref Touch_RefUW2Original"),
        ("KeyDelta", 5, "Touch_Delta Touch_DeltaUW2Original"),
        ("GKeyRef", 6, "Touch_RefGKey"),
        ("GKeyDelta", 7, "Touch_DeltaGKey"),
    ],
)
def test_each_kind_fills_its_own_fields(kind, number, fields):
    store = NodeFrame()
    assert getattr(NodeFrameType, kind) == number
    assert store.parse_binary(record(), number, ALL, AllVariables()) == (1, 16)
    assert filled(store) == dict.fromkeys(fields.split(), [NODES])


@pytest.mark.parametrize(
    "raw, result, frames",
    [
        (record(signed=1), (1, 16), [NODES[:5] + [-1]]),
        (record(signed=2, code=24), (1, 24), [NODES]),
        (record(code=23) + record(code=9, x=1, y=1, signed=1) + bytes(5), (2, 23), [NODES, NODES]),
        (record(code=17)[:-1], (0, 17), []),
        (b"", (0, -1), "kept"),
        (record(x=0), (0, 16), "kept"),
        (record(code=247) * 2, (2, 247), "kept"),
    ],
)
def test_the_first_header_decides_how_a_file_is_decoded(raw, result, frames):
    store = NodeFrame()
    store.Touch_Ref = [[1]]
    assert store.parse_binary(raw, NodeFrameType.Reference, ALL, None) == result
    assert store.Touch_Ref == ([[1]] if frames == "kept" else frames)


def test_held_frames_survive_the_next_decode_and_share_nothing():
    store = NodeFrame()
    store.parse_binary(record(), NodeFrameType.Reference, ALL, None)
    held, original = store.Touch_Ref, store.Touch_RefUW2Original
    store.parse_binary(record([7] * 6), NodeFrameType.KeyRef, ALL, None)
    original[0].clear()
    assert (held, store.Touch_Ref) == ([NODES], [[7] * 6])


@pytest.mark.parametrize(
    "raw, screen",
    [(b"\x10\x02\x03", ALL), (record(), 1), (record(), -2), (record(code=23), -2), (b"", -2), (record(), 0)],
)
def test_a_refused_decode_stores_nothing(raw, screen):
    store = NodeFrame()
    with pytest.raises(IndexError):
        store.parse_binary(raw, NodeFrameType.Reference, screen, chip_with_ultrawide_screen(21, 4))
    assert filled(store) == {}


@pytest.mark.parametrize("code, screen, unfolded", [(16, 0, True), (17, 0, True), (16, ALL, False), (23, 0, False)])
def test_only_the_references_of_an_ultrawide_screen_are_unfolded(code, screen, unfolded):
    chip = list(range(40 * 71))
    expected = [18 * 71 + 1, 18 * 71, 21 * 71, 21 * 71 + 1, 19 * 71 + 1, 19 * 71, 20 * 71, 20 * 71 + 1]
    store = NodeFrame()
    store.parse_binary(record(chip, code, 40, 71), NodeFrameType.Reference, screen, chip_with_ultrawide_screen(2, 5))
    assert (store.Touch_Ref, store.Touch_RefUW2Original) == ([expected if unfolded else chip], [chip])


def test_unfolding_stops_at_the_end_of_a_frame():
    frames = [list(range(20 * 71 + 1)), list(range(19 * 71 + 2)), []]
    assert NodeFrame.convert_to_ultrawide2(frames, 1, 6) == [[1351, 1350, 1349, 1420], [1350, 1349], []]


Y, X = "Y0,Y1,Y2,Y3,Y4,Y5", "X0,X1,X2,X3,X4"


@pytest.mark.parametrize(
    "lines, lists",
    [
        (
            ["other", "Self-Cap Touch References", Y, "1", X, "2", "Self-Cap Touch Deltas", Y, "10,-32768", X, "4"],
            {"RefY": [1], "RefX": [2], "DeltaY": [10, -32768], "DeltaX": [4]},
        ),
        (
            ["Single-ended Self-Cap References", Y, "1", X, "2", "> Single-ended Self-Cap Deltas", Y, "3", X, "4"],
            {"SingleEndRefY": [1], "SingleEndRefX": [2], "SingleEndDeltaY": [3], "SingleEndDeltaX": [4]},
        ),
        ([Y, "1", Y, "2"], {"RefY": [2]}),
        (["Y0,Y1,Y2", "1,2,3", X], {}),
        ([Y, X, "1"], {}),
        (["Self-Cap Touch Deltas " + Y, "1"], {}),
        ([], {}),
    ],
)
def test_a_selfcap_report_replaces_all_eight_lists(lines, lists):
    store = NodeFrame()
    store.Selfcap_SingleEndDeltaX = [9]
    assert store.parse_selfcap(lines) is bool(lists)
    assert filled(store) == {f"Selfcap_{name}": values for name, values in lists.items()}


@pytest.mark.parametrize(
    "line, values",
    [
        ("1,2,,", [1, 2]),
        ("1, 2 ,\t+3", [1, 2, 3]),
        ("1,a,3", [1]),
        ("0x10", []),
        ("--1", []),
        ("", []),
        (f"{-2**63},{2**63 - 1},{2**63},1", [-(2**63), 2**63 - 1]),
    ],
)
def test_a_value_line_ends_at_the_first_token_that_is_no_number(line, values):
    assert NodeFrame._convert_digital_array(line) == values


@given(code=st.sampled_from([16, 17, 23, 24, 0]), x=st.integers(0, 3), y=st.integers(0, 3), rest=st.binary(min_size=1))
def test_any_bytes_decode_into_whole_frames(code, x, y, rest):
    store = NodeFrame()
    raw = bytes([code, x, y]) + rest
    count, _ = store.parse_binary(raw, NodeFrameType.Delta, 0, chip_with_ultrawide_screen(3, 4))
    assert count == (len(raw) // (4 + 2 * x * y) if x * y else 0)
    assert [len(frame) for frame in store.Touch_DeltaUW2Original] == [x * y] * (count if code else 0)


@given(st.lists(st.one_of(st.text(), st.text("0123456789+-, "), st.sampled_from([X, Y, "Self-Cap Touch Deltas"]))))
def test_any_lines_decode(lines):
    store = NodeFrame()
    assert store.parse_selfcap(lines) is bool(filled(store))
