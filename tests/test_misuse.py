"""Whatever a host passes to a call or puts into a field, it gets a result or an ordinary exception.

The faults that these tests look for end the process, and many of them show only under `make sanitize`.
"""

import contextlib
import copy
import gc
import itertools
import math
import pickle
import random
from pathlib import Path
from unittest import mock

import pytest

from surface import CALLS, CLASSES, FIELDS, Meddler, StandIn, calls_of, copied, parameters

with_finalizers_that_raise = mock.patch("sys.unraisablehook", lambda _: None)

HUGE = [2**31, 2**63 - 1]
INTEGERS = [0, -1, 255, -(2**63), 2**63, 10**400, *HUGE]
FLOATS = [0.5, -0.0, 1e308, math.inf, -math.inf, math.nan]
# As paths, all of these stay in the current directory.
TEXTS = ["", ".", "\0", "profile.xml\0", "\ud800", "\udcff", "{}%s%n", "ü" * 5000, Path("a\0")]
OTHERS = [None, True, b"", b"\xff" * 70, 1j, object(), int, [], [None], [[]], (1, 2), {}, {None: None}, {1}]
VALUES = INTEGERS + FLOATS + TEXTS + OTHERS

# Huge numbers are valid here, and would be obeyed at length with no sleep in which to break the call off.
LONG_WORK = {
    "frame_num": "every frame that is asked for is summed up, also one that is not there",
    **dict.fromkeys(["Count_Screen", "CountKeyArray"], "the profile is asked about each, and each gets a record"),
    **dict.fromkeys(
        "QVR_ChipY QVR_AA_X_Size QVR_AA_Y_Size screen_X_Size screen_Y_Size KeyArray_X_Size KeyArray_Y_Size".split(),
        "every node of the area is read",
    ),
}


def values_for(name):
    return [copied(value) for value in VALUES if name not in LONG_WORK or value not in HUGE]


def refuse(what):
    raise RuntimeError(what)


def with_part_changed(value, change):
    """`change(value)`, then `value` with its first item changed, and so on down to a leaf."""
    yield change(copied(value))
    if isinstance(value, (list, dict)) and value:
        first = 0 if isinstance(value, list) else next(iter(value))
        for item in with_part_changed(value[first], change):
            changed = copied(value)
            changed[first] = item
            yield changed


def spoiled(sound, values):
    """`sound` with each of the values in the place of one part, and with a part that raises whatever it is asked."""
    for value in values:
        yield from with_part_changed(sound, lambda _: value)
    yield from with_part_changed(sound, lambda part: StandIn(part, refuse))


def empty(value):
    if isinstance(value, (list, dict)):
        for item in list(value.values() if isinstance(value, dict) else value):
            empty(item)
        value.clear()


def test_the_host_of_these_tests_gets_every_call_to_work(host):
    """Or the tests below would try no more than the first check of a call."""
    assert len(CALLS) > 300 and sum(map(len, FIELDS.values())) > 150
    for call in CALLS:
        host.reset()
        assert host.attempt(call) == (call != "RemoteControl._handle_client"), call  # That one needs a client.


@pytest.mark.parametrize("owner", sorted({call.split(".")[0] for call in CALLS}))
@with_finalizers_that_raise
def test_no_argument_crashes_a_call(host, owner):
    strangers = [host.instances["NodeRule"], CLASSES["AllVariables"].__new__(CLASSES["AllVariables"])]
    for call in calls_of(owner):
        for name in parameters(call):
            for argument in spoiled(host.arguments(call)[name], values_for(name) + strangers):
                host.reset()
                host.attempt(call, host.arguments(call) | {name: argument})
        for value in INTEGERS + FLOATS:
            numbers = [name for name, sound in host.arguments(call).items() if isinstance(sound, (int, float))]
            host.reset()
            host.attempt(call, host.arguments(call) | {name: value for name in numbers if name not in LONG_WORK})


def test_an_argument_may_empty_the_others_and_replace_every_field_while_it_is_read(host):
    in_use = {}

    def meddle(_):
        if in_use:
            for argument in in_use.values():
                empty(argument)
            in_use.clear()
            meddler.replace_fields()

    with Meddler(host) as meddler:
        for call in CALLS:
            for name in (name for name in parameters(call) if name != "self"):
                for argument in with_part_changed(host.arguments(call)[name], lambda part: StandIn(part, meddle)):
                    host.reconnect()
                    in_use |= host.arguments(call) | {name: argument}
                    host.attempt(call, in_use)
                    in_use.clear()
    assert meddler.rounds > 200


def test_a_call_refuses_arguments_that_it_does_not_have():
    unprintable = type("Unprintable", (), {"__repr__": refuse})()
    for call in CALLS.values():
        for positional, keywords in ([unprintable] * 9, {}), ([], {"\udcff": 1}), ([], {"\0": unprintable}):
            with pytest.raises((TypeError, UnicodeError)):
                call(*positional, **keywords)


# The classes whose calls read the fields of a record, beside its own.
READERS = {
    **dict.fromkeys(["AllVariables", "ScreenVariables", "KeyArrayVariables", "NodeFrame"], "DeviceAgent DeviceTest"),
    "FunctionResult": "DeviceTest",
    "MxtObject": "MxtBridge",
    "NodeRule": "NodesConfig",
}


@pytest.mark.parametrize("owner, field", [(kind.__name__, field) for kind in FIELDS for field in FIELDS[kind]])
@with_finalizers_that_raise
def test_no_content_of_a_field_crashes_a_call(host, owner, field):
    instance = host.instances[owner]
    contents = {}  # those that the field takes, by what it makes of them
    for content in spoiled(getattr(instance, field), values_for(field)):
        with contextlib.suppress(Exception):
            setattr(instance, field, content)
            contents[repr(getattr(instance, field))] = content

    # The items of a run are among the calls, and none of them then puts the field right for the next.
    calls = [call for call in calls_of(owner, *READERS.get(owner, "").split()) if call != "DeviceTest.run_all_test"]
    cases = list(itertools.product(contents.values(), calls))
    # That is every case of a number, and a sample of the many that a container or a handle has.
    for content, call in random.Random(field).sample(cases, min(len(cases), 800)):
        host.reset()
        setattr(instance, field, copied(content))
        host.attempt(call)
    host.reset()  # Lets the last content go.


@pytest.mark.parametrize("name", CLASSES)
def test_an_instance_refuses_to_be_copied_or_pickled(host, name):
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        with pytest.raises(TypeError):
            pickle.dumps(host.instances[name], protocol)
    with pytest.raises(TypeError):
        copy.copy(host.instances[name])


@pytest.mark.parametrize("name", CLASSES)
@pytest.mark.parametrize("derived", [False, True])
def test_a_cycle_through_any_field_is_collected(host, name, derived):
    kind = type("Derived", (CLASSES[name],), {}) if derived else CLASSES[name]
    _, *arguments = host.arguments(f"{name}.__init__").values()

    def knowing(record, owner):
        record.owner = owner
        return record

    # A tuple cannot break a cycle that it is part of: the field has to let go.
    ties = [lambda owner: owner, lambda owner: (owner,), lambda owner: [owner], lambda owner: {1: owner}]
    ties += [lambda owner, name=name: knowing(host.new(name), owner) for name in ("AllVariables", "NodeFrame")]

    cycles = {}
    for field in [*FIELDS[CLASSES[name]], "of_the_hosts_own"]:
        for tie in ties:
            instance = kind(*arguments)
            with contextlib.suppress(TypeError, ValueError):
                setattr(instance, field, tie(instance))
                cycles[id(instance)] = field
    del instance
    gc.collect()
    # A weak reference would not tell: it is cleared even when the cycle then stays.
    assert [cycles[id(each)] for each in gc.get_objects() if type(each) is kind and id(each) in cycles] == []
