"""The habits of every published class, shown on the records."""

import gc
import weakref

import pytest
from model.kesto_model.device_facts import AllVariables, ScreenVariables
from model.kesto_model.node_frame import NodeFrame, NodeFrameType, ScreenIndexType

from support import run_host


def test_containers_are_real_and_belong_to_one_record():
    av, other = AllVariables(), AllVariables()
    screen = ScreenVariables()
    av.ScreenList.append(screen)
    av.DescendantVars["k"] = 1
    assert av.ScreenList == [screen] and av.ScreenList[0] is screen and av.DescendantVars == {"k": 1}
    assert other.ScreenList == [] and other.DescendantVars == {}

    held, given = av.ScreenList, []
    av.ScreenList = given
    assert av.ScreenList is given and held == [screen]


@pytest.mark.parametrize(
    "field, value, error",
    [
        ("QVR_ChipX", 2**63, OverflowError),
        ("QVR_ChipX", 1.5, TypeError),
        ("QVR_ChipX", None, TypeError),
        ("QVR_ChipName", b"bytes", TypeError),
        ("ScreenList", 5, TypeError),
        ("ScreenList", "text", TypeError),
        ("DescendantVars", [], TypeError),
    ],
)
def test_a_field_refuses_what_it_cannot_hold_and_keeps_its_value(field, value, error):
    av = AllVariables()
    before = getattr(av, field)
    with pytest.raises(error):
        setattr(av, field, value)
    assert getattr(av, field) == before


def test_values_survive_the_round_trip():
    av = AllVariables()
    av.QVR_ChipX, av.QVR_ChipName, av.QVR_PinFault = -(2**63), "größe \U0001f600\0\udcff", "any true value"
    assert (av.QVR_ChipX, av.QVR_ChipName, av.QVR_PinFault) == (-(2**63), "größe \U0001f600\0\udcff", True)


def test_a_method_refuses_an_object_that_is_not_a_finished_instance():
    for stranger in (None, ScreenVariables(), AllVariables.__new__(AllVariables)):
        with pytest.raises(TypeError):
            AllVariables.is_bridge_board(stranger)


def test_an_exception_of_the_host_comes_back_as_the_same_object():
    raised = KeyboardInterrupt()

    def lines():
        yield "a line"
        raise raised

    with pytest.raises(KeyboardInterrupt) as caught:
        NodeFrame().parse_selfcap(lines())
    assert caught.value is raised


class Derived(AllVariables):
    pass


class DerivedWithSlots(AllVariables):
    __slots__ = ("note",)


with_the_hosts_subclasses = pytest.mark.parametrize("base", [AllVariables, Derived, DerivedWithSlots])


@with_the_hosts_subclasses
def test_cycles_through_fields_and_the_hosts_own_attributes_are_collected(base):
    av, screen = base(), ScreenVariables()
    av.ScreenList.append(screen)
    screen.owner = av.itself = av
    av.DescendantVars["method"] = av.is_bridge_board
    alive = weakref.ref(av)
    del av, screen
    gc.collect()
    assert alive() is None


@with_the_hosts_subclasses
def test_a_collection_spares_the_attributes_that_the_host_still_holds(base):
    av = base()
    av.itself, av.note = av, "kept"
    attributes = vars(av)
    del av
    gc.collect()
    assert attributes["itself"].note == "kept"


def test_the_finalizer_of_a_replaced_record_finds_the_new_one_in_its_place(agent):
    seen = []

    def read_a_node():
        agent.all_vars.QVR_ChipX = agent.all_vars.QVR_ChipY = 1
        agent.sensor.Touch_Delta = [[7]]
        seen.append(agent.get_node_frame(NodeFrameType.Delta, 0, 0, 0, ScreenIndexType.ScreenAll))

    weakref.finalize(agent.sensor, read_a_node)
    agent.clear_current_chip_info()
    assert seen == [(True, 7)]


def test_a_long_chain_of_instances_is_freed_without_overflowing_the_stack():
    run_host(
        """
        from model.kesto_model.adapter_board import AdapterBoard

        chain = None
        for _ in range(200_000):
            chain = AdapterBoard(chain)
        del chain
        """
    )


def test_the_host_exits_cleanly_while_daemon_threads_are_inside_calls_into_python():
    for _ in range(10):
        run_host(
            """
            import threading, time
            from model.kesto_model.node_frame import NodeFrame

            class SlowInteger:
                def __index__(self):
                    time.sleep(0.0001)
                    return 1

            def work():
                NodeFrame.convert_to_ultrawide2([[SlowInteger()] * 100_000], 1, 2)

            class SlowExit:
                def __del__(self, sleep=time.sleep):
                    sleep(0.02)

            time.slow_exit = SlowExit()  # Lets the threads ask for the lock while the interpreter shuts down.
            for _ in range(4):
                threading.Thread(target=work, daemon=True).start()
            time.sleep(0.01)
            """
        )
