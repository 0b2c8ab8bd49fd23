"""A host's other threads may do anything to the objects of a run, or end the process in the middle of it."""

import sys
from concurrent.futures import ThreadPoolExecutor

import pytest

from support import PROJECT, run_host
from surface import Meddler, calls_of


AT_WORK = ["DeviceTest", "DeviceAgent", "InprocTool", "MxtBridge", "ConfigLoader", "FirmwareLoader", "AdapterBoard"]


@pytest.mark.parametrize("owner", AT_WORK)
def test_every_field_may_be_replaced_wherever_another_thread_could_run(host, owner):
    """That is in every sleep, handle, callback and finalizer. Where a loop repeats one, the first time will do."""
    test, seen = host.instances["DeviceTest"], set()

    def meddle(what):
        exchanges = [] if what in ("is_open", "write", "read") else host.station.exchanges[-1:]
        occasion = test.current_test_index, what, *(exchange.request[:5] for exchange in exchanges)
        if occasion not in seen:
            seen.add(occasion)
            meddler.replace_fields()

    with Meddler(host, meddle) as meddler:
        host.on_sleep = lambda: meddle("sleep")
        meddler.replace_fields()
        for call in calls_of(owner):
            seen.clear()
            host.reconnect()
            host.attempt(call)
    assert meddler.rounds > 2 * len(calls_of(owner))


def test_a_thread_may_read_and_replace_every_field_during_runs(host):
    def meddle():
        for _ in range(300):
            meddler.replace_fields()

    interval = sys.getswitchinterval()
    sys.setswitchinterval(0.00001)
    try:
        with Meddler(host) as meddler, ThreadPoolExecutor() as threads:
            meddling = threads.submit(meddle)
            while not meddling.done():
                host.reconnect()
                host.attempt("DeviceTest.run_all_test")
    finally:
        sys.setswitchinterval(interval)
    meddling.result()


EXITING_HOST = """
    import sys, threading, time

    project, work_dir, moment = sys.argv[1:]
    sys.path += [f"{project}/examples", f"{project}/tests"]
    from model.kesto_model import device_agent
    from rig import Rig
    from sim import Station
    from sim.clock import VirtualClock

    class SlowExit:
        def __del__(self, sleep=time.sleep):
            sleep(0.02)

    class Clock(VirtualClock):
        def sleep(self, seconds, really=time.sleep):
            super().sleep(seconds)
            if len(self.sleeps) >= int(moment):
                reached.set()
                really(0)

    def work():
        while True:
            with Station.blank() as station:
                Rig(station, work_dir).run()

    device_agent._ERROR_LOG_DIR = work_dir
    time.slow_exit = SlowExit()  # Lets the thread ask for the lock while the interpreter shuts down.
    reached = threading.Event()
    Clock().__enter__()
    threading.Thread(target=work, daemon=True).start()
    reached.wait()
"""


@pytest.mark.parametrize("moment", range(1, 2700, 180))
def test_the_host_exits_cleanly_while_a_daemon_thread_is_in_a_run(tmp_path, moment):
    run_host(EXITING_HOST, PROJECT, tmp_path, moment)
