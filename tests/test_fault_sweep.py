"""No false PASS: full runs of the example host, with a fault placed at each exchange in turn.

The simulated station is deterministic, so a run with a fault is the undisturbed run up to that exchange. Every run of
every sweep must end, and must leave the whole old or the whole new configuration in the non-volatile memory.
"""

import contextlib
import itertools
import random
from dataclasses import dataclass, field
from functools import partial
from typing import Callable

import pytest

import host
from rig import FAIL, PASS, UNDEF, Rig
from sim import OLD_FIRMWARE, Chip, Defects, Operator, Panel, SelfTestFault, Station, good_configuration
from sim import Changed, Lost, Raised, Refused, Short, Unplugged, crack, jitter, leak, open_circuit, weak
from sim.board import MEMORY
from sim.clock import VirtualClock
from support import SANITIZED

FAULTS = {
    "refused": Refused,
    "lost": Lost,
    "one-byte-short": Short,
    "no-data": lambda: Short(2),
    "error-in-write": lambda: Raised(OSError("write")),
    "error-in-read": lambda: Raised(OSError("read"), in_read=True),
}

# A reply that arrives whole, with one byte of its data changed: the protocol cannot tell. The byte and the bit are
# drawn for each exchange.
CHANGES = {
    "flipped-bit": lambda draw: Changed(draw.randrange(64), 1 << draw.randrange(8)),
    "inverted-byte": lambda draw: Changed(draw.randrange(64)),
}

# Every kind of single fault, made with a source of random numbers.
KINDS = [*(lambda _, make=make: make() for make in FAULTS.values()), *CHANGES.values()]

# Where one changed reply can still pass a defect, because nothing can be read again: the self test reports its
# findings once, and a code changed into the pass code or into one that names no failure reads as no finding.
UNREPEATABLE = {(defect, "item 19: read T5") for defect in ("power-fault", "pin-fault", "ptc-fault", "signal-fault")}

# Where two faults can still pass a defect, since a reading is confirmed by one more only: two changed replies to
# reads of one object in one item, which may be a reading and the one that confirms it, or that which is taken in its
# place; or, on a board that can read the CHG line, both readings of it while messages wait left unanswered, so that
# item 17 takes the board for one that cannot and leaves the line unjudged.
CHG_READ = "item 17: command 82"


def defeats_the_confirmation(undisturbed, defect, first, second):
    (fault, at), (then_fault, then) = first, second
    if isinstance(fault, Changed) and isinstance(then_fault, Changed):
        return undisturbed.describe(at) == undisturbed.describe(then)
    if defect not in ("chg-stuck-high", "chg-stuck-low") or Changed in (type(fault), type(then_fault)):
        return False
    first_read = next(n for n in itertools.count() if undisturbed.describe(n) == CHG_READ)
    return at == first_read and then - at <= 2  # the reading, and that which is asked for in its place


PAIRS = 6000  # at least, of two single faults in one run, drawn over the defective units in turn
NEARBY = 4  # exchanges; half of the second faults come so soon after the first that they hit its retry or its check

SHARES = 8  # The sweeps of the sound unit are the longest, and are split so that they spread over the cores.
LONGEST_RUN = 300  # seconds; an undisturbed one takes less than 20

# The sanitizers slow a run severalfold and change no verdict. They see all of the sound unit, and a sample of the rest.
STRIDE = 23 if SANITIZED else 1


@dataclass
class Unit:
    """What comes to the line. By default it is sound."""

    item: int | None = None  # the only one that catches its defect
    station: Callable[[], Station] = Station.blank
    barred: tuple[int, ...] = ()  # the items that fail only because that one has
    enabled: tuple[int, ...] = ()  # in place of all items
    settings: dict[str, dict[str, str]] = field(default_factory=dict)  # in place of the profile's, by element
    strokes: dict[str, tuple] = field(default_factory=dict)  # by drawing test, the only one that the panel reports


def with_defects(**defects):
    return lambda: Station.blank(defects=Defects(**defects))


def with_panel(*flaws, **properties):
    return lambda: Station.blank(panel=Panel(flaws=list(flaws), **properties))


def with_worn_storage(type_, offset):
    """It keeps a configuration that is wrong in one byte. One that stayed blank would fail ten items."""
    stored = good_configuration(Chip(), Panel())
    data = bytearray(stored[type_, 0])
    data[offset] ^= 1
    stored[type_, 0] = bytes(data)
    return lambda: Station(chip=Chip(firmware=OLD_FIRMWARE), defects=Defects(storage_worn=True), configuration=stored)


SOUND = Unit()

# A defect that several items catch would hide a hole in any one of them. Items 0, 4 and 7 have none of their own,
# since what fails them fails most that follows, and items 3 and 30 judge nothing that they read.
DEFECTIVE = {
    "other-variant": Unit(2, lambda: Station(chip=Chip(variant=0x15, firmware=OLD_FIRMWARE)), barred=(7,)),
    "other-firmware": Unit(5, settings={"CHIP_DefaultProfile": {"FWVersion": "20AB"}}),
    "stale-setting": Unit(8, with_worn_storage(7, 0)),
    "stale-user-data": Unit(11, with_worn_storage(38, 7)),
    "low-supply": Unit(15, with_defects(rails={"3V3": 2700})),
    "reset-open": Unit(16, with_defects(reset_line_open=True)),
    "chg-stuck-high": Unit(17, with_defects(chg_stuck_at=1)),
    "chg-stuck-low": Unit(17, with_defects(chg_stuck_at=0)),
    "stuck-message": Unit(17, with_defects(repeats_message=True)),
    "status-error": Unit(18, with_defects(status_errors=0x08)),
    "power-fault": Unit(19, with_defects(self_test_faults=(SelfTestFault.POWER,))),
    "pin-fault": Unit(20, with_defects(self_test_faults=(SelfTestFault.PIN,)), barred=tuple(range(28, 37))),
    "ptc-fault": Unit(21, with_defects(self_test_faults=(SelfTestFault.PTC,))),
    "signal-fault": Unit(22, with_defects(self_test_faults=(SelfTestFault.SIGNAL_LIMIT,))),
    "other-address": Unit(26, lambda: Station.blank(chip=Chip(address=0x4B))),
    "gradient": Unit(28, with_panel(*[weak(x, signal=1.07 ** (x - 4.5)) for x in range(10)])),
    # The example gives each region the limits of the whole screen, which would leave item 29 nothing of its own.
    "faint-centre": Unit(
        29, with_panel(weak(4, 3, signal=0.93)), settings={"SENSOR_9Region/*/RegionData[5]": {"Lower": "23000"}}
    ),
    "cracked-node": Unit(31, with_panel(crack(4, 3, resistance=1.9))),  # It shows only at the shorter charge time.
    "jitter": Unit(32, with_panel(jitter(2, 2))),
    "leak": Unit(33, with_panel(leak(y=1))),
    "dead-key": Unit(34, with_panel(open_circuit(1, 7))),
    "cracked-line": Unit(35, with_panel(crack(x=5, resistance=1.7))),  # So does this one.
    "weak-node": Unit(36, with_panel(weak(4, 3, signal=0.87))),
    "few-touches": Unit(38, strokes={"freerun": ((0.1, 0.5), (0.9, 0.5), 5)}),
    "missing-stroke": Unit(39, strokes={"drawing": ((0.05, 0.05), (0.95, 0.95))}),
    "ghost-touch": Unit(40, with_panel(ghost=(0.3, 0.6))),
    "noise": Unit(41, with_panel(noise_level=40)),
    # With all items enabled, item 28 fails over a layout or a charge time that was not read, and hides what follows.
    "dead-key-alone": Unit(34, with_panel(open_circuit(1, 7)), enabled=(4, 7, 34)),
    "cracked-node-alone": Unit(31, with_panel(crack(4, 3, resistance=1.9)), enabled=(4, 7, 31)),
    "cracked-node-without-a-load": Unit(
        31, lambda: Station(panel=Panel(flaws=[crack(4, 3, resistance=1.9)])), enabled=(31,)
    ),
}


class Hung(BaseException):
    """No `Exception`, which the agent would log and go on."""


class Watchdog(VirtualClock):
    """Every exchange and every pause is a sleep, so a run that does not end comes here."""

    def sleep(self, seconds):
        self.now += seconds
        if self.now > LONGEST_RUN:
            raise Hung


class Failed(Exception):
    """Ends a run whose verdict is settled."""


@dataclass
class Run:
    station: Station
    concluded: dict[int, int] = field(default_factory=dict)  # by item, the number of exchanges up to its conclusion
    failed: list[int] = field(default_factory=list)
    passed: bool = False

    def describe(self, at):
        """An exchange in words, such as "item 41: write T72"."""
        item = next(item for item, count in self.concluded.items() if at < count)
        request = self.station.exchanges[at].request
        if request[0] != MEMORY or request[1] < 2:
            return f"item {item}: command {request[0]:02X}"
        address, instances = int.from_bytes(request[3:5], "little"), self.station.controller.table.instances
        names = (f"T{type_}" for (type_, _), (start, size, _) in instances.items() if start <= address < start + size)
        return f"item {item}: {'read' if request[2] else 'write'} {next(names, f'at {address}')}"


def full_run(work_dir, unit, fault=None, at=0, until_failure=False, then=None):
    """Tests `unit`, with `fault` at exchange number `at`, and `then` another (fault, exchange number) after it."""

    def note(item, _message, result):
        if result != UNDEF:
            run.concluded[item] = len(station.exchanges)
        if result == FAIL:
            run.failed.append(item)
            if until_failure:
                raise Failed

    def draw(mode, patterns):
        if mode in unit.strokes:
            station.panel.draw(*unit.strokes[mode])
        else:
            Operator(station.panel)(mode, patterns)

    with Watchdog(), unit.station() as station:
        run, old_configuration = Run(station), dict(station.controller.stored)
        if fault:
            station.inject(fault, at)
        if then:
            station.inject(*then)
        rig = Rig(station, work_dir)
        if unit.enabled:
            rig.enable_only(*unit.enabled)
        for path, attributes in unit.settings.items():
            rig.set(path, **attributes)
        rig.test.draw_test_callback = partial(host.judge_drawing, rig.test, draw)
        rig.test.status_callback = note
        with contextlib.suppress(Failed):
            run.passed = rig.run() == PASS

    assert station.exchanges[at].fault is fault, f"the fault missed exchange {at}"
    assert station.controller.stored in (old_configuration, station.good_configuration), f"{fault} at exchange {at}"
    return run


@pytest.fixture
def run(tmp_path):
    return partial(full_run, tmp_path)


def places(exchanges):
    """The number of each exchange; of a stretch of idle polling, only two at its start, its middle and its end."""

    def repeats(at):  # A poll takes one exchange or two.
        return at >= 2 and exchanges[at] == exchanges[at - 2]

    chosen = []
    for is_idle, stretch in itertools.groupby(range(len(exchanges)), repeats):
        numbers = list(stretch)
        middle = len(numbers) // 2
        chosen += sorted({*numbers[:2], *numbers[middle - 1 : middle + 1], *numbers[-2:]}) if is_idle else numbers
    return chosen


def has_data(exchange):
    return len(exchange.reply or b"") > 2


def until_conclusion(run, unit):
    """`unit` undisturbed, and its exchanges up to the conclusion of the item that catches its defect."""
    undisturbed = run(unit)
    assert (undisturbed.failed, undisturbed.passed) == ([unit.item, *unit.barred], False)
    return undisturbed, undisturbed.station.exchanges[: undisturbed.concluded[unit.item]]


def draw_pairs(draw, exchanges, count):
    """`count` times two faults with their exchange numbers, the second after the first.

    The second lands on whatever the run does at that exchange once the first has changed its course.
    """
    everywhere = places(exchanges)
    with_data = [at for at in everywhere if has_data(exchanges[at])]
    for _ in range(count):
        kind, then_kind = draw.choices(KINDS, k=2)
        at = draw.choice(with_data if kind in CHANGES.values() else everywhere)
        then = at + draw.randint(1, NEARBY) if draw.random() < 0.5 else draw.randint(at + 1, len(exchanges))
        yield kind(draw), at, then_kind(draw), then


@pytest.mark.parametrize("share", range(SHARES))
def test_a_sound_unit_that_is_unplugged_at_any_exchange_never_passes(run, share):
    undisturbed = run(SOUND)
    assert undisturbed.passed
    everywhere = range(share, len(undisturbed.station.exchanges), SHARES)
    assert [undisturbed.describe(at) for at in everywhere if run(SOUND, Unplugged(), at).passed] == []


@pytest.mark.parametrize("fault", FAULTS)
@pytest.mark.parametrize("share", range(SHARES))
def test_a_run_goes_on_to_its_end_after_a_fault_at_any_exchange(run, fault, share):
    for at in places(run(SOUND).station.exchanges)[share::SHARES]:
        assert len(run(SOUND, FAULTS[fault](), at).concluded) == 43


@pytest.mark.parametrize("fault", FAULTS)
@pytest.mark.parametrize("defect", DEFECTIVE)
def test_a_defective_unit_never_passes_for_a_fault_at_any_exchange(run, defect, fault):
    unit = DEFECTIVE[defect]
    undisturbed, exchanges = until_conclusion(run, unit)

    # A FAIL is final: no later fault can matter, and the rest of a run is the business of the test above.
    chosen = places(exchanges)[::-STRIDE]
    passes = [at for at in chosen if run(unit, FAULTS[fault](), at, until_failure=True).passed]
    assert [undisturbed.describe(at) for at in passes] == []


@pytest.mark.parametrize("change", CHANGES)
@pytest.mark.parametrize("defect", DEFECTIVE)
def test_a_defective_unit_never_passes_for_a_changed_reply_at_any_exchange(run, defect, change):
    unit, draw = DEFECTIVE[defect], random.Random(f"{defect} {change}")
    undisturbed, exchanges = until_conclusion(run, unit)
    chosen = [at for at in places(exchanges)[::-STRIDE] if has_data(exchanges[at])]
    faults = {at: CHANGES[change](draw) for at in chosen}
    passes = [at for at, fault in faults.items() if run(unit, fault, at, until_failure=True).passed]
    passes = [at for at in passes if (defect, undisturbed.describe(at)) not in UNREPEATABLE]
    assert [f"{undisturbed.describe(at)}, {faults[at]}" for at in passes] == []


@pytest.mark.parametrize("defect", DEFECTIVE)
def test_two_faults_in_one_run_pass_no_defective_unit(run, defect):
    unit, draw = DEFECTIVE[defect], random.Random(defect)
    undisturbed, exchanges = until_conclusion(run, unit)
    where = partial(min, len(exchanges) - 1)

    passes = []
    for fault, at, then_fault, then in draw_pairs(draw, exchanges, -(-PAIRS // (len(DEFECTIVE) * STRIDE))):
        if not run(unit, fault, at, until_failure=True, then=(then_fault, then)).passed:
            continue
        if {(defect, undisturbed.describe(where(at))), (defect, undisturbed.describe(where(then)))} & UNREPEATABLE:
            continue
        if defeats_the_confirmation(undisturbed, defect, (fault, at), (then_fault, where(then))):
            continue
        passes.append(f"{undisturbed.describe(at)}, {fault}; then exchange {then}, {then_fault}")
    assert passes == []
