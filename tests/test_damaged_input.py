"""Damaged files, lines and replies, followed through everything that works with what was read from them.

The readers of replies, words, tool lines, captures, xcfg and firmware files have their own such tests beside their
modules' other tests.
"""

import math
import re
from pathlib import Path
from xml.etree.ElementTree import ParseError

from hypothesis import given
from hypothesis import strategies as st
from model.kesto_model.grid_mask import NodesConfig
from model.kesto_model.profile_config import ProfileConfig
from model.kesto_model.stroke_check import StrokeCheck

from rig import EXAMPLES, METHODS
from sim import Canned, Garbled, Short
from surface import calls_of

NUMBERS = ["", "0", "-1", "3", "256", "-0.0", "1e400", "nan", "0x", "f" * 16, "9" * 40]
NUMBERS += map(str, [2**31, 2**62, 2**63 - 1, 2**63, -(2**63)])
ITEMS = [f"DeviceTest.{method}" for method in dict.fromkeys(METHODS.values())]


@st.composite
def damaged(draw, sound):
    """The bytes with other numbers in a few places, and a few pieces replaced."""
    pieces = re.split(rb"(\d+)", sound)
    for at in draw(st.lists(st.sampled_from(range(1, len(pieces), 2)), max_size=8)):
        pieces[at] = draw(st.sampled_from(NUMBERS)).encode()
    content = b"".join(pieces)
    for _ in range(draw(st.integers(0, 2))):
        at = draw(st.integers(0, len(content)))
        content = content[:at] + draw(st.binary(max_size=4)) + content[at + draw(st.integers(0, 20)) :]
    return content


@given(content=damaged((EXAMPLES / "profile.xml").read_bytes()))
def test_a_damaged_profile_file_is_refused_or_answers_every_call(host, content):
    host.reset()
    Path("damaged.xml").write_bytes(content)
    try:
        host.instances["ProfileConfig"] = ProfileConfig("damaged.xml")
    except (ParseError, ValueError, LookupError):
        return
    for call in calls_of("ProfileConfig"):
        host.attempt(call)


@given(chance=st.randoms(use_true_random=True))
def test_no_setting_crashes_an_item(host, chance):
    host.reset()
    test = host.instances["DeviceTest"]
    test.xml = profile = ProfileConfig("profile.xml")
    test.draw_test_callback = lambda *_: (True, "")  # Nobody can draw beyond the panel.
    for element in profile.profile.iter():
        for name, text in element.items():
            if text not in ("True", "False") and chance.random() < 0.3:
                element.set(name, chance.choice(NUMBERS))
            elif text == "False" and chance.random() < 0.3:
                element.set(name, "True")
    for call in ITEMS:
        host.attempt(call)


@given(content=damaged((EXAMPLES / "panel.xcfg").read_bytes()))
def test_no_configuration_crashes_the_items_that_follow_its_loading(host, content):
    host.reset()
    Path("panel.xcfg").write_bytes(content)
    host.instances["ProfileConfig"].apply_section("CHIP_DefaultProfile", {"MD5_XCFG": ""})
    for call in ITEMS:
        host.attempt(call)


FAULTS = st.one_of(
    st.builds(Garbled, st.integers(2, 12) | st.integers(0, 63), st.integers(1, 255)),
    st.builds(Short, st.integers(0, 20)),
    st.builds(Canned, st.binary(max_size=70).map(b"\0\0".__add__)),
)


@given(faults=st.lists(st.tuples(FAULTS, st.integers(0, 1600), st.sampled_from([1, 20, math.inf])), max_size=6))
def test_no_reply_crashes_a_run(host, faults):
    host.station.heal()
    host.reset()
    for fault, at, times in faults:
        host.station.inject(fault, at, times=times)
    host.attempt("DeviceTest.run_all_test")


RULES = b"Mode=RefRange\r\nAllowNoRule=True\nNodes=(0~1,-1~2,100~200)\nNodes = (2, 0~2, x)\nNodes:(1,1,-5~5)"


@given(content=damaged(RULES), origin=st.sampled_from([0, -1, 2**63 - 2, -(2**63), 0.5]))
def test_any_rule_file_gives_a_word_for_a_plane(tmp_path, content, origin):
    (tmp_path / "nodes.cfg").write_bytes(content)
    config = NodesConfig(tmp_path / "nodes.cfg")
    word = config.check_plane(origin, origin, 3, 3, [[150, 2**63 - 1, -(2**63)]] * 3)
    assert word in (config.PASS, config.FAIL, config.EXCEPTION, config.NOCFG)


@given(line=damaged(b"T100 10 94 10 02 20 03 00") | damaged(b"T009 02 90 10 20 33 01"), span=st.sampled_from([0, 4095]))
def test_any_message_line_gives_a_touch_or_none(line, span):
    try:
        ok, *touch = StrokeCheck.parse_touch(line.decode(errors="surrogateescape"), span, span)
    except OverflowError:
        return
    assert all(0 <= value < math.inf for value in touch) and (ok or touch == [0, 0, 0])
