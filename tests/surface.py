"""All that the modules publish, found by introspection, and a host that can make each call in a way that works."""

import functools
import importlib
import inspect
import operator
import os
import shutil
import time
import weakref
from pathlib import Path

from rig import EXAMPLES
from sim import usb
from support import MODULE_NAMES

MODULES = [importlib.import_module(f"model.kesto_model.{name}") for name in MODULE_NAMES]
_EVERY_CLASS = {kind.__name__: kind for module in MODULES for kind in vars(module).values() if inspect.isclass(kind)}

# Every function, constructor and method, under a name such as "DeviceAgent.run".
CALLS = {
    f"{owner.__name__.split('.')[-1]}.{name}": function
    for owner in [*MODULES, *_EVERY_CLASS.values()]
    for name, member in vars(owner).items()
    if inspect.isbuiltin(function := getattr(member, "__func__", member)) and name != "__new__"
}

# The classes that have instances, by name, and their fields.
CLASSES = {name: kind for name, kind in _EVERY_CLASS.items() if f"{name}.__init__" in CALLS}
FIELDS = {
    kind: [name for name, member in vars(kind).items() if isinstance(member, property)] for kind in CLASSES.values()
}


def calls_of(*owners):
    return [call for call in CALLS if call.split(".")[0] in owners]


@functools.cache
def parameters(call):
    """The names of a call's parameters, with "self" where it has one."""
    return list(inspect.signature(CALLS[call]).parameters)


class OutOfPatience(BaseException):
    """Ends a call that obeys a huge time or count, as Ctrl+C would."""


_MATRIX = [[20000 + 7 * x + y for y in range(6)] for x in range(6)]

# An argument that lets a call get on with its work, by the name of the parameter. For any other name it is 1.
_ARGUMENTS = [
    (0, "instance offset screen screen_idx frame_index row key region item port"),
    (6, "x_len y_len num_x num_y"),
    (38, "obj type_"),
    (0.05, "duration_s"),
    ("127.0.0.1", "host"),
    ("port-01", "port_hint"),
    ("a", "keyword var_name remark password name profile_name"),
    ("1~2", "part_x part_y part_ref"),
    ("01 02", "s line"),
    ("-mt*=0.05", "obj_arg"),
    ("T100 0A 94 10 00 20 00 00", "message"),
    ("SENSOR_Slope", "section"),
    ("Enable", "attr"),
    ("work", "work_dir"),
    ("profile.xml", "xml_path"),
    ("panel.xcfg", "xcfg_path path"),
    ("firmware.enc", "enc_path"),
    ("nodes.cfg", "cfg_path fname"),
    ("thqa.bin", "thqa_file out_file"),
    (["-i", "-regr=T7[0]", "2"], "argv base_args"),
    (["Self-Cap Touch Deltas", "1, 2"], "msg_lines"),
    ([1, 2, 3, 4, 5, 6], "data data_list payload xs ys JudgeKernels.values frame obj_types"),
    ([16, 1, 1, 0, 1, 2], "raw"),
    (_MATRIX, "ref_data mu_ref target deviated ref_matrix raw_data source_table"),
    ([[1, 1], [3, 3]], "fail_pts"),
    ([[0.5, 0.5, 1]], "points"),
    ([{"x_start": 0, "y_start": 0, "x_stop": 1, "y_stop": 1}], "patterns"),
    ({"d5v": 1, "d3v3": 1, "dvddio": 1, "total": 1}, "delays"),
    ({"Enable": "True"}, "attrs"),
    ([{"attrs": {"Deviation": 5}, "children": []}], "children"),
    (lambda *_: False, "ignore_node ignore_fn reconnect command_handler"),
]
_ARGUMENTS = {name: value for value, names in _ARGUMENTS for name in names.split()}
_INSTANCES = {"mxt": "DeviceAgent", "xml": "ProfileConfig", "all_vars": "AllVariables", "bridge": "MxtBridge"}


def copied(value):
    """`value` in lists and dictionaries of its own."""
    if isinstance(value, list):
        return [copied(item) for item in value]
    return {key: copied(item) for key, item in value.items()} if isinstance(value, dict) else value


class Host:
    """Holds an instance of every class, all at work on the station of a rig. Its files are in the current directory."""

    MOST_SLEEPS = 4000  # in one call; a full run has some 2700

    def __init__(self, rig):
        for file in ("profile.xml", "panel.xcfg", "firmware.enc"):
            shutil.copy(EXAMPLES / file, file)
        Path("nodes.cfg").write_text("Mode=RefRange\nNodes=(0~9,0~9,20000~27000)\n")
        rig.profile.xml_path = "profile.xml"  # Or `save` would overwrite the example.
        assert rig.agent.get_adc() and rig.run() == 1

        tool = rig.agent._engine
        at_work = [rig.test, rig.profile, rig.agent, tool, tool.bridge, rig.av, rig.agent.sensor]
        at_work += [rig.av.ScreenList[0], rig.av.KeyArrayList[0], tool.bridge.get_object(37), rig.test.si_result[2]]
        self.instances = {type(instance).__name__: instance for instance in at_work}
        self.instances |= {name: self.new(name) for name in CLASSES if name not in self.instances}
        self.instances["NodesConfig"].nodes.insert(0, self.instances["NodeRule"])
        self.on_sleep = lambda: None

        self.station, self._pipe, self._probe = rig.station, tool.bridge.hid, self.new("MxtBridge")
        self._fields = [
            (instance, field, copied(getattr(instance, field)))
            for instance in self.instances.values()
            for field in FIELDS[type(instance)]
        ]

    def reset(self):
        """Undoes what would leave the next call with nothing to work on."""
        for instance, field, value in self._fields:
            setattr(instance, field, copied(value))
        self.reconnect()

    def reconnect(self):
        self.station.exchanges.clear()
        if not (self._pipe.is_open() and self._probe.read_register(0, 1)):
            self.station.unplug()
            self.station.plug_in()
            assert self._probe.connect() and self._pipe.open(self._pipe.enumerate(usb.VENDOR_ID)[-1])

    def new(self, class_name):
        _, *arguments = self.arguments(f"{class_name}.__init__").values()
        return CLASSES[class_name](*arguments)

    def arguments(self, call):
        """Arguments with which the call works, by name and in their order."""
        owner, name = call.split(".")

        def argument(parameter):
            if parameter == "self":
                return CLASSES[owner].__new__(CLASSES[owner]) if name == "__init__" else self.instances[owner]
            if parameter == "cls":
                return _EVERY_CLASS[owner]
            if parameter in _INSTANCES:
                return self.instances[_INSTANCES[parameter]]
            return copied(_ARGUMENTS.get(parameter, _ARGUMENTS.get(f"{owner}.{parameter}", 1)))

        return {parameter: argument(parameter) for parameter in parameters(call)}

    def attempt(self, call, arguments=None):
        """Makes the call; returns whether it gave a result, where the only other way out is an ordinary exception."""
        server = self.instances["RemoteControl"]
        server.host = "127.0.0.1"  # Whatever else it were given could reach beyond this machine.
        sleep, sleeps = time.sleep, iter(range(self.MOST_SLEEPS))

        def limited_sleep(seconds):
            if next(sleeps, None) is None or seconds > 3600:
                raise OutOfPatience
            self.on_sleep()
            sleep(seconds)

        time.sleep = limited_sleep
        try:
            CALLS[call](*(arguments or self.arguments(call)).values())
            return True
        except SystemError:
            raise  # The interpreter's word for an extension that has broken its rules.
        except (Exception, OutOfPatience):
            return False
        finally:
            time.sleep = sleep
            server.stop()


class StandIn:
    """Does for `value` in every protocol, and calls `act(what)` whenever it is asked anything, and when it goes."""

    def __init__(self, value, act):
        self.value, self.act = value, act

    def __getattr__(self, name):
        self.act(name)
        return getattr(self.value, name)

    def __del__(self):
        self.act("__del__")


def _forward(name, operation):
    def method(self, *arguments):
        self.act(name)
        return operation(self.value, *arguments)

    setattr(StandIn, f"__{name}__", method)


for _operation in operator.index, operator.call, operator.getitem, operator.contains, bool, float, iter, str, os.fspath:
    _forward(_operation.__name__, _operation)


class _List(list):
    """A list that can hold attributes."""


class Meddler:
    """Does the worst that another thread can: replaces every field of every object at work, and frees what it held.

    Each new value is the equal of the old one, so that a call which is under way gets on. A new handle or callback
    calls `act` when it is used, and whatever is new calls it when it goes.
    """

    _HANDLES = {"DeviceAgent", "ProfileConfig", "InprocTool", "MxtBridge", "ReportPipe"}

    def __init__(self, host, act=lambda what: None):
        self.rounds = 0
        self._host, self._act = host, act
        self._known = weakref.WeakSet(host.instances.values())  # With those that only a running call still holds.
        self._busy = False

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self._busy = True  # For the finalizers that are still to come.

    def replace_fields(self):
        if self._busy:
            return
        self._busy = True
        try:
            self._replace_fields()
        finally:
            self._busy = False
        self.rounds += 1

    def _replace_fields(self):
        twins = {}
        old = [(owner, field, getattr(owner, field)) for owner in list(self._known) for field in FIELDS[type(owner)]]
        old = [entry for entry in old if not isinstance(entry[-1], (int, float))]  # A number has nothing to free.
        for owner, field, value in old:
            self._assign(owner, field, value, twins)
        instances = self._host.instances
        instances |= {name: twins[instance] for name, instance in instances.items() if instance in twins}
        for _, _, value in old:
            if isinstance(value, (list, dict)):
                value.clear()

    def _assign(self, owner, field, value, twins):
        if isinstance(value, (int, float, str)):
            return setattr(owner, field, value)
        twin = self._twin(value.value if isinstance(value, StandIn) else value, twins)
        is_handle = type(twin).__name__ in self._HANDLES or callable(twin)
        setattr(owner, field, StandIn(twin, self._notice) if is_handle else twin)

    def _twin(self, value, twins):
        if isinstance(value, list):
            twin = _List([item if type(item) in (int, tuple, str) else self._twin(item, twins) for item in value])
            twin.last_words = StandIn(None, self._notice)
            return twin
        if isinstance(value, dict):
            return {key: self._twin(item, twins) for key, item in value.items()}
        if type(value) not in FIELDS:
            return value
        if value not in twins:
            twin = twins[value] = self._host.new(type(value).__name__)
            twin.last_words = StandIn(None, self._notice)
            self._known.add(twin)
            for field in FIELDS[type(value)]:
                self._assign(twin, field, getattr(value, field), twins)
        return twins[value]

    def _notice(self, what):
        if not self._busy:
            self._act(what)
