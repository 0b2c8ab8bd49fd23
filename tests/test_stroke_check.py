import pytest
from model.kesto_model.stroke_check import StrokeCheck

from support import identify, typed

NO_TOUCH = (False, 0, 0, 0)
CENTRE = (0.5, 0.5, 1)


class ScriptedAgent:
    """As much of an agent as a capture needs: it answers any word with the same lines."""

    def __init__(self, lines):
        self.lines, self.words = lines, []
        self.message = ["T100 2C 94 00 00 00 00 00"]

    def read_messages(self, obj_arg):
        self.words.append(obj_arg)
        self.message.extend(self.lines)
        return True


def pattern(x_start, y_start, x_stop, y_stop):
    return {"x_start": x_start, "y_start": y_start, "x_stop": x_stop, "y_stop": y_stop, "width": 80}


@pytest.mark.parametrize(
    "line, x_range, y_range, touch",
    [
        ("T100 2A 94 00 02 80 01 00", 1024, 512, (True, 42, 0.5, 0.75)),
        ("12:00 t100 2a 40 ff 0f 00 00 00 11 22", 4095, 100.0, (True, 42, 1.0, 0.0)),
        ("T100 2A 94 0 1 8 2 0", 32, 80, (True, 42, 0.5, 0.5)),
        ("T100 2A 94 00 02 80 01 00", 0, None, (True, 42, 0, 0)),
        ("T100 2A 35 00 02 80 01 00", 1024, 512, NO_TOUCH),
        ("T100 2A 94 00 02 80 01", 1024, 512, NO_TOUCH),
        ("T100 2A 94 00 FFFFFFFFFFFFFFFF 80 01 00", 1024, 512, NO_TOUCH),
        ("T006 01 80 00 02 80 01 00", 1024, 512, NO_TOUCH),
        ("T009 02 00 12 34 5F 01", 4095, 1024, (True, 2, 0x125 / 4095, 0x34F / 1024)),
        ("T009 02 C0 12 34 5F 01", 1023, 4095, (True, 2, 73 / 1023, 0x34F / 4095)),
        ("T009 02 C0 12 34 5F 01", None, 800, (True, 2, 0, 211 / 800)),
        ("T009 02 C0 12 34 5F", 1023, 4095, NO_TOUCH),
    ],
)
def test_the_touch_in_a_message_line(line, x_range, y_range, touch):
    assert typed(StrokeCheck.parse_touch(message=line, x_range=x_range, y_range=y_range)) == typed(touch)


def test_a_finger_is_a_false_trigger_although_its_status_lacks_bit_0x40():
    assert [StrokeCheck._valid_touch_event(status) for status in (0x94, 0x40)] == [False, True]
    points = StrokeCheck.collect_touch_points(ScriptedAgent(["T100 2A 94 00 02 80 01 00"]), 1, 1024, 512)
    assert StrokeCheck.judge_false_trigger(points) == (False, "Detected 1 false touch points")
    assert StrokeCheck.judge_false_trigger([]) == (True, "No false trigger")


def test_a_capture_gives_the_touches_of_its_own_lines_in_their_order():
    lines = ["T100 2B 91 00 01 00 02 00", "T006 01 00 00 00 00", "T100 2B 15 00 01 00 02 00", "T009 02 C0 40 00 00 01"]
    agent = ScriptedAgent(lines)
    earlier = agent.message
    points = StrokeCheck.collect_touch_points(mxt=agent, timeout_sec=2.9, x_range=1024, y_range=2048)
    assert typed(points) == typed([(0.25, 0.25, 43), (1.0, 0.0, 2)])
    assert (agent.words, agent.message, len(earlier)) == (["-mt*=2"], lines, 1)


def test_a_capture_reads_its_lines_with_the_parser_of_the_class_that_it_is_called_on():
    class CountingCheck(StrokeCheck):
        calls = []

        @classmethod
        def parse_touch(cls, message, x_range, y_range):
            cls.calls.append((message, x_range, y_range))
            if message.startswith("pen "):
                return True, 9, float(message.split()[1]), 0.5
            return super().parse_touch(message, x_range, y_range)

    lines = ["pen 0.25", "T100 2B 91 00 01 00 02 00", "T100 2B 15 00 01 00 02 00"]
    points = CountingCheck.collect_touch_points(ScriptedAgent(lines), 1, 1024, None)
    assert typed(points) == typed([(0.25, 0.5, 9), (0.25, 0, 43)])
    assert CountingCheck.calls == [(line, 1024, None) for line in lines]
    assert StrokeCheck.collect_touch_points(ScriptedAgent(lines), 1, 1024, None) == [(0.25, 0, 43)]
    kinds = {name: type(vars(StrokeCheck)[name]) for name in ("parse_touch", "collect_touch_points", "judge_freerun")}
    assert kinds == {"parse_touch": classmethod, "collect_touch_points": classmethod, "judge_freerun": staticmethod}


def test_strokes_on_the_simulated_panel_come_back_through_the_agent(station, agent):
    screen = identify(agent).all_vars.ScreenList[0]
    station.panel.draw((0, 1), (1, 0.5), steps=24)
    station.panel.draw((0.25, 0.25), (0.25, 0.25), steps=0)
    points = StrokeCheck.collect_touch_points(agent, 1, screen.screen_X_Range, screen.screen_Y_Range)

    finger = screen.ReportIDStart + 2
    drawn = [(step / 24, 1 - step / 48, finger) for step in range(25)] + [(0.25, 0.25, finger)]
    assert points == [pytest.approx(point, abs=1 / 4095) for point in drawn]
    patterns = [pattern(-50, 50, 50, 0), pattern(-50, -50, 50, -50)]
    assert StrokeCheck.judge_fill_in_draw(points, patterns) == (False, "Segments not fully drawn: [1]")
    assert StrokeCheck.collect_touch_points(agent, 1, 4095, 4095) == []


@pytest.mark.parametrize(
    "count, is_touch_count, count_pass, verdict",
    [
        (3, True, 3, (True, "Touch count 3 (need >=3)")),
        (2, True, 3, (False, "Touch count 2 (need >=3)")),
        (3, True, 3.5, (False, "Touch count 3 (need >=3)")),
        (1, False, 3, (True, "Collected 1 touch points")),
        (0, False, None, (False, "Collected 0 touch points")),
    ],
)
def test_free_run_drawing(count, is_touch_count, count_pass, verdict):
    assert StrokeCheck.judge_freerun([CENTRE] * count, is_touch_count=is_touch_count, count_pass=count_pass) == verdict


def test_every_sample_of_a_segment_needs_a_touch():
    stroke = [(step / 12, 1 - step / 24, 1) for step in range(13)]
    slanted = [pattern(-50, 50, 50, 0)]
    assert StrokeCheck.judge_fill_in_draw(stroke, slanted, 0.001) == (True, "All 1 segments covered")
    for gap in range(13):
        broken = stroke[:gap] + stroke[gap + 1 :]
        assert StrokeCheck.judge_fill_in_draw(broken, slanted) == (False, "Segments not fully drawn: [0]")


@pytest.mark.parametrize(
    "points, patterns, options, verdict",
    [
        ([], [], {}, (False, "No touch trajectory")),
        ([], None, {}, (False, "No touch trajectory")),
        ([CENTRE], [], {}, (True, "All 0 segments covered")),
        ([CENTRE], [pattern(0, 25, 0, 25)], {"tolerance": 0.25}, (True, "All 1 segments covered")),
        ([CENTRE], [pattern(v, 0, v, 0) for v in (0, 9, 7, -50)], {}, (False, "Segments not fully drawn: [1, 3]")),
        ([CENTRE], [pattern(6, 6, 6, 6)], {}, (False, "Segments not fully drawn: [0]")),
    ],
)
def test_fill_in_drawing(points, patterns, options, verdict):
    assert StrokeCheck.judge_fill_in_draw(points=points, patterns=patterns, **options) == verdict


@pytest.mark.parametrize(
    "point, segment, error",
    [
        (CENTRE, {"x_start": 0, "y_start": 0, "x_stop": 0}, KeyError),
        (CENTRE, pattern(0, "0", 0, 0), TypeError),
        ((0.5, 0.5), pattern(0, 0, 0, 0), ValueError),
    ],
)
def test_a_malformed_point_or_pattern_gives_no_verdict(point, segment, error):
    with pytest.raises(error):
        StrokeCheck.judge_fill_in_draw([point], [segment])
