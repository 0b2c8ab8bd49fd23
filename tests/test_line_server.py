"""The remote control server, over real sockets on the loopback address."""

import contextlib
import errno
import gc
import os
import socket
import sys
import threading
import time
import weakref
from concurrent.futures import ThreadPoolExecutor

import pytest
from hypothesis import given
from hypothesis import strategies as st

from model.kesto_model.line_server import RemoteControl
from support import SANITIZED, published_fields, run_host

LOOPBACK = "127.0.0.1"
MIB = 1 << 20
PATIENCE = 30  # Seconds after which a wait counts as a hang.


class Client:
    def __init__(self, port):
        self.socket = socket.socket()
        self.socket.settimeout(PATIENCE)
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 64 * 1024)
        self.stream = self.socket.makefile("rb")
        self.send = self.socket.sendall
        try:
            self.socket.connect((LOOPBACK, port))
        except OSError:
            self.close()
            raise

    def frame(self):
        lines = []
        for line in self.stream:
            lines.append(line)
            if line in (b"@OK\n", b"@NOK\n"):
                break
        return b"".join(lines)

    def ask(self, line):
        self.send(line + b"\n")
        return self.frame()

    def rest(self):
        """All that arrives until the server ends the connection."""
        return self.stream.read()

    def finish(self):
        self.socket.shutdown(socket.SHUT_WR)
        return self.rest()

    def close(self):
        self.stream.close()
        self.socket.close()


def ok(text):
    return text + b"\n@OK\n"


def join_client_threads(body="_handle_client"):
    """Waits for the server's threads that run `body` to end."""
    for thread in threading.enumerate():
        if body in thread.name:
            thread.join(PATIENCE)
            assert not thread.is_alive()


@pytest.fixture
def port():
    """A port that a server can take, and that the system meanwhile gives to nobody else."""
    with socket.socket() as holder:
        holder.bind((LOOPBACK, 0))
        holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        yield holder.getsockname()[1]


@pytest.fixture
def server(port):
    """A running server, which must leave no thread behind."""
    before = set(threading.enumerate())
    running = RemoteControl(port, host=LOOPBACK)
    assert running.start() is True
    yield running
    running.stop()
    join_client_threads()
    assert set(threading.enumerate()) <= before


@pytest.fixture
def connect(server):
    """Makes a client. A greeted one has had a reply, so the server is sure to know it."""
    with contextlib.ExitStack() as clients:

        def make(greeted=False):
            client = clients.enter_context(contextlib.closing(Client(server.port)))
            if greeted:
                assert client.ask(b"hello") == ok(b"hello")
            return client

        yield make


def test_a_new_server_holds_its_arguments_or_the_defaults():
    defaults = {"port": 23121, "command_handler": None, "password": RemoteControl.DEFAULT_PASSWORD, "host": "0.0.0.0"}
    assert RemoteControl.DEFAULT_PORT == 23121
    assert published_fields(RemoteControl()) == defaults
    assert published_fields(RemoteControl(1, len, "word", LOOPBACK)) == dict(zip(defaults, (1, len, "word", LOOPBACK)))


@pytest.mark.parametrize("setting", ["", "Grüße"])
def test_the_default_password_is_read_from_the_environment_at_import_and_shows_in_no_error(setting, monkeypatch):
    monkeypatch.delenv("KESTO_REMOTE_PASSWORD", raising=False)
    if setting:
        monkeypatch.setenv("KESTO_REMOTE_PASSWORD", setting)
    run_host(
        """
        import os, sys
        from model.kesto_model.line_server import RemoteControl

        os.environ["KESTO_REMOTE_PASSWORD"] = "too late"
        assert RemoteControl.DEFAULT_PASSWORD == RemoteControl().password == sys.argv[1]
        try:
            RemoteControl(misspelt=1)
        except TypeError as error:
            assert "Grüße" not in str(error)
        """,
        setting,
    )


def test_lines_are_cut_at_line_feeds_whatever_the_packets(server, connect):
    lines = []
    server.command_handler = lambda line: lines.append(line) or line
    client = connect()
    client.send(b"one\r\n\r\n\n  \nt\rw")
    assert [client.frame(), client.frame()] == [ok(b"one"), ok(b"  ")]
    client.send(b"o\n\x00\xc3\xa4\nunfinished\r")
    assert client.finish() == ok(b"two") + ok(b"\x00??")
    assert lines == ["one", "  ", "two", "\x00\ufffd\ufffd"]


def test_random_bytes_are_echoed_line_by_line(server):
    @given(st.lists(st.binary(max_size=300) | st.sampled_from([b"\n", b"\r", b"\xff" * 4095])).map(b"".join))
    def check(data):
        plain = bytes(byte if byte < 0x80 else ord("?") for byte in data.replace(b"\r", b""))
        with contextlib.closing(Client(server.port)) as client:
            client.send(data)
            assert client.finish() == b"".join(ok(line) for line in plain.split(b"\n")[:-1] if line)

    check()


class Unreadable(Exception):
    def __str__(self):
        raise ValueError("no text")

    def __bool__(self):
        raise ValueError("no truth")


def test_each_outcome_of_the_handler_has_its_reply_and_leaves_the_connection_open(server, connect):
    def raising(error):
        def handler(_):
            raise error

        return handler

    short_tuple = b"Handler error: a tuple result needs a text and a status\n@NOK\n"
    cases = [
        (lambda _: None, b""),
        (lambda _: "", b"\n@OK\n"),
        (lambda _: False, b"False\n@OK\n"),
        (lambda _: ["a", False], b"['a', False]\n@OK\n"),
        (lambda _: "a\nä€\U0001f600\ud800", b"a\n????\n@OK\n"),
        (lambda _: ("no", False), b"no\n@NOK\n"),
        (lambda _: (None, "yes", Unreadable()), b"None\n@OK\n"),
        (lambda _: (), short_tuple),
        (lambda _: ("alone",), short_tuple),
        (lambda _: Unreadable(), b"Handler error: no text\n@NOK\n"),
        (lambda _: ("text", Unreadable()), b"Handler error: no truth\n@NOK\n"),
        (raising(OSError("größer")), b"Handler error: gr??er\n@NOK\n"),
        (raising(ValueError()), b"Handler error: \n@NOK\n"),
        (raising(Unreadable()), b"Handler error: \n@NOK\n"),
        (lambda _: server.broadcast(7, is_ok=False) or "told", b"7\n@NOK\ntold\n@OK\n"),
    ]
    server.command_handler = lambda line: cases[int(line)][0](line)
    client = connect()
    client.send(b"".join(b"%d\n" % index for index in range(len(cases))))
    assert client.finish() == b"".join(reply for _, reply in cases)


def test_a_handler_that_exits_ends_only_its_own_client(server, connect, monkeypatch):
    ended = []
    monkeypatch.setattr(threading, "excepthook", lambda report: ended.append(report.exc_type))
    server.command_handler = lambda line: sys.exit() if line == "exit" else line
    assert connect().ask(b"exit") == b""
    join_client_threads()
    assert ended == [SystemExit]
    connect(greeted=True)


def test_the_commands_of_a_client_that_has_left_are_still_run(server, connect):
    client = connect(greeted=True)
    left, lines = threading.Event(), []
    server.command_handler = lambda line: left.wait(PATIENCE) and lines.append(line) or line
    client.send(b"go\n" * 50)
    client.close()
    left.set()
    join_client_threads()
    assert lines == ["go"] * 50


def test_a_line_may_have_one_mebibyte_without_its_line_end(connect):
    client = connect()
    assert client.ask(b"\xff" * MIB + b"\r") == ok(b"?" * MIB)
    assert client.ask(b"x" * (MIB + 1)) == b"Line too long\n@NOK\n"
    assert client.rest() == b""


def test_the_refusal_of_a_long_line_reaches_a_client_that_goes_on_sending(server, connect):
    client = connect()
    client.send(b"first\n" + b"x" * (2 * MIB))
    assert [client.frame(), client.stream.peek(1)[:1]] == [ok(b"first"), b"L"]
    server.broadcast("not for a refused client")
    client.send(b"x" * (16 * MIB) + b"\nlast\n")
    assert client.rest() == b"Line too long\n@NOK\n"


def test_a_hundred_clients_get_their_own_replies_in_order_while_broadcasts_go_out(server, connect):
    clients = [connect(greeted=True) for _ in range(100)]
    news = [b"news %d" % count for count in range(20)]

    def converse(number):
        lines = [b"client %d line %d" % (number, count) for count in range(20)]
        frames = [clients[number].ask(line) for line in lines] + [clients[number].frame() for _ in news]
        assert [frame for frame in frames if frame.startswith(b"client")] == [ok(line) for line in lines]
        assert [frame for frame in frames if frame.startswith(b"news")] == [ok(text) for text in news]

    with ThreadPoolExecutor(len(clients)) as pool:
        conversations = pool.map(converse, range(len(clients)))
        for text in news:
            server.broadcast(text.decode())
        list(conversations)


def test_large_frames_to_one_client_never_interleave(server, connect):
    client = connect(greeted=True)
    server.command_handler = lambda letter: letter * MIB
    with ThreadPoolExecutor(3) as pool:
        client.send(b"a\nb\n")
        broadcasts = pool.map(server.broadcast, [letter * MIB for letter in "cde"])
        frames = sorted(client.frame() for _ in range(5))
        list(broadcasts)
    assert [(frame[:1], frame.count(frame[:1]), frame[MIB:][:9]) for frame in frames] == [
        (letter.encode(), MIB, b"\n@OK\n") for letter in "abcde"
    ]


def test_a_client_that_takes_no_data_is_closed_but_a_slow_or_a_silent_one_stays(server, connect):
    deaf, silent, slow = [connect(greeted=True) for _ in range(3)]
    server.command_handler = lambda size: "x" * int(size)
    deaf.send(b"%d\n" % (8 * MIB))
    slow.send(b"%d\n" % (8 * MIB))
    deaf.stream.peek(1), slow.stream.peek(1)
    with ThreadPoolExecutor(1) as pool:
        broadcast = pool.submit(server.broadcast, "news")
        for _ in range(14):
            assert slow.stream.read(64 * 1024) == b"x" * (64 * 1024)
            time.sleep(0.5)
        assert len(slow.frame()) == len(ok(b"")) + 8 * MIB - 14 * 64 * 1024
        broadcast.result(PATIENCE)
    assert [silent.frame(), slow.frame(), silent.ask(b"1")] == [ok(b"news"), ok(b"news"), ok(b"x")]
    assert deaf.rest().strip(b"x") == b""


def test_stop_ends_every_connection_and_frees_the_port(server, connect):
    for _ in range(3):
        assert server.start() is False
        clients = [connect(greeted=True) for _ in range(3)]
        server.stop()
        server.stop()
        assert [client.rest() for client in clients] == [b""] * 3
        with pytest.raises(ConnectionRefusedError):
            connect()
        assert server.start() is True


def test_stop_breaks_off_a_broadcast_to_a_client_that_is_not_reading(server, connect):
    client = connect(greeted=True)
    with ThreadPoolExecutor(1) as pool:
        broadcast = pool.submit(server.broadcast, "x" * (16 * MIB))
        client.stream.peek(1)
        server.stop()
        assert len(client.rest()) < 16 * MIB
        broadcast.result(PATIENCE)


def test_a_handler_may_stop_and_start_the_server_and_the_lines_behind_it_are_dropped(server, connect):
    caller, bystander = connect(greeted=True), connect(greeted=True)
    lines, restarted, may_return = [], threading.Event(), threading.Event()

    def handler(line):
        lines.append(line)
        if line == "restart":
            server.stop()
            server.start()
            restarted.set()
            may_return.wait(PATIENCE)
        return line

    server.command_handler = handler
    caller.send(b"restart\nstale\n")
    assert restarted.wait(PATIENCE)
    assert [caller.rest(), bystander.rest()] == [b"", b""]
    newcomer = connect()
    assert newcomer.ask(b"fresh") == ok(b"fresh")
    may_return.set()
    assert newcomer.finish() == b""
    join_client_threads()
    assert lines == ["restart", "fresh"]


def test_a_client_accepted_just_as_the_server_stops_is_closed(server, connect, monkeypatch):
    accept = socket.socket.accept

    def accept_and_stop(listener):
        accepted = accept(listener)
        server.stop()
        return accepted

    server.stop()
    monkeypatch.setattr(socket.socket, "accept", accept_and_stop)
    server.start()
    assert connect().rest() == b""
    join_client_threads("_accept_loop")


def test_threads_may_stop_and_start_the_server_at_the_same_time(server, connect):
    def restart(_):
        server.stop()
        server.start()

    with ThreadPoolExecutor(4) as pool:
        list(pool.map(restart, range(200)))
    connect(greeted=True)


def fail_once(monkeypatch, owner, name, error):
    def fail(*_):
        monkeypatch.undo()
        raise error

    monkeypatch.setattr(owner, name, fail)


def test_a_client_that_cannot_be_admitted_does_not_keep_the_next_one_out(server, connect, monkeypatch):
    server.stop()
    fail_once(monkeypatch, socket.socket, "accept", ConnectionResetError())
    server.start()
    connect(greeted=True)
    fail_once(monkeypatch, threading.Thread, "start", RuntimeError("can't start new thread"))
    assert connect().rest() == b""
    connect(greeted=True)


@pytest.mark.skipif(SANITIZED, reason="the sanitizers need file handles of their own to look at memory")
def test_clients_that_come_during_a_shortage_of_handles_are_served_once_there_are_handles_again(port):
    """The host uses up its file handles under a lowered limit, so that the accept fails as it would in the field."""
    run_host(
        """
        import errno, os, resource, socket, sys, threading
        from model.kesto_model.line_server import RemoteControl

        refusals, accept = threading.Semaphore(0), socket.socket.accept

        def counted_accept(listener):
            try:
                return accept(listener)
            except OSError as error:
                if error.errno == errno.EMFILE:
                    refusals.release()
                raise

        def reply(client):
            received = b""
            while not received.endswith(b"@OK\\n"):
                received += client.recv(100) or b"(closed)@OK\\n"
            return received

        socket.socket.accept = counted_accept
        server = RemoteControl(int(sys.argv[1]), host="127.0.0.1")
        assert server.start()
        early, late = socket.socket(), socket.socket()  # The shortage would leave none to make them.
        for client in early, late:
            client.settimeout(30)

        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        resource.setrlimit(resource.RLIMIT_NOFILE, (max(map(int, os.listdir("/proc/self/fd"))) + 8, hard))
        taken = []
        try:
            while True:
                taken.append(os.open(os.devnull, os.O_RDONLY))
        except OSError as error:
            assert error.errno == errno.EMFILE
        early.connect((server.host, server.port))
        early.sendall(b"early\\n")
        assert all(refusals.acquire(timeout=10) for _ in range(3)), "the accept thread gave up"

        for handle in taken:
            os.close(handle)
        resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))
        late.connect((server.host, server.port))
        late.sendall(b"late\\n")
        assert [reply(early), reply(late)] == [b"early\\n@OK\\n", b"late\\n@OK\\n"]
        server.stop()
        """,
        port,
    )


@pytest.mark.parametrize("number", [errno.EMFILE, errno.ENFILE, errno.ENOBUFS, errno.ENOMEM])
def test_every_kind_of_shortage_is_waited_out(number, server, connect, monkeypatch):
    server.stop()
    fail_once(monkeypatch, socket.socket, "accept", OSError(number, os.strerror(number)))
    server.start()
    connect(greeted=True)


def test_a_shortage_is_waited_out_in_pauses_that_double_up_to_a_second_and_start_again_after_an_accept(
    server, connect, monkeypatch
):
    shortage = OSError(errno.EMFILE, os.strerror(errno.EMFILE))
    script, accept = [shortage] * 6 + [None, shortage], socket.socket.accept
    pauses, sleep = [], time.sleep

    def scripted_accept(listener):
        if script and (step := script.pop(0)) is not None:
            raise step
        return accept(listener)

    def recorded_sleep(seconds):
        if "_accept_loop" in threading.current_thread().name:
            pauses.append(seconds)
        else:
            sleep(seconds)

    server.stop()
    monkeypatch.setattr(socket.socket, "accept", scripted_accept)
    monkeypatch.setattr(time, "sleep", recorded_sleep)
    server.start()
    connect(greeted=True)
    connect(greeted=True)
    assert (script, pauses) == ([], [0.1, 0.2, 0.4, 0.8, 1.0, 1.0, 0.1])


@pytest.mark.parametrize("error", [OSError(errno.EINVAL, "Invalid argument"), OSError("no number"), LookupError()])
def test_any_other_failure_of_the_accept_stops_the_server_so_that_it_can_be_started_again(
    error, server, connect, monkeypatch
):
    connected, reported = connect(greeted=True), []
    with pytest.MonkeyPatch.context() as patch:
        patch.setattr(threading, "excepthook", lambda report: reported.append(report.exc_value))
        fail_once(monkeypatch, socket.socket, "accept", error)
        join_client_threads("_accept_loop")
    assert reported == ([] if isinstance(error, OSError) else [error])
    assert connected.rest() == b""
    with pytest.raises(ConnectionRefusedError):
        connect()
    assert server.start() is True
    connect(greeted=True)


def test_an_interrupted_broadcast_raises_and_ends_the_client_whose_frame_it_broke(server, connect, monkeypatch):
    first, second = connect(greeted=True), connect(greeted=True)
    fail_once(monkeypatch, socket.socket, "send", KeyboardInterrupt())
    with pytest.raises(KeyboardInterrupt):
        server.broadcast("news")
    assert [first.rest(), second.ask(b"here")] == [b"", ok(b"here")]


def test_a_start_that_fails_raises_and_can_be_tried_again(server, connect, monkeypatch):
    second = RemoteControl(server.port, host=LOOPBACK)
    with pytest.raises(OSError) as raised:
        second.start()
    assert raised.value.errno == errno.EADDRINUSE

    server.stop()
    fail_once(monkeypatch, threading.Thread, "start", RuntimeError("can't start new thread"))
    with pytest.raises(RuntimeError):
        second.start()
    assert second.start() is True
    connect(greeted=True)
    second.stop()


@pytest.mark.parametrize("platform, reuse", [("linux", True), ("win32", False)])
def test_the_address_is_reused_everywhere_but_on_windows(platform, reuse, monkeypatch):
    options = []
    server = RemoteControl(0, host=LOOPBACK)
    with monkeypatch.context() as patch:
        patch.setattr(sys, "platform", platform)
        patch.setattr(socket.socket, "setsockopt", lambda _, *option: options.append(option))
        server.start()
    server.stop()
    assert ((socket.SOL_SOCKET, socket.SO_REUSEADDR, 1) in options) == reuse


def test_a_server_lives_while_it_runs_and_is_freed_after_stop(port):
    server = RemoteControl(port, host=LOOPBACK)
    server.command_handler = lambda line, own=server: own.stop() if line == "stop" else line
    server.start()
    alive = weakref.ref(server)
    del server
    gc.collect()
    with contextlib.closing(Client(port)) as client:
        assert [client.ask(b"here"), client.ask(b"stop")] == [ok(b"here"), b""]
    join_client_threads()
    gc.collect()
    assert alive() is None


@pytest.mark.parametrize("last_words", ["", "stop"])
def test_the_host_exits_cleanly_with_clients_connected_and_handlers_running(last_words, port):
    for _ in range(5):
        run_host(
            """
            import socket, sys, threading, time
            from model.kesto_model.line_server import RemoteControl

            called = threading.Semaphore(0)

            def handler(line):
                called.release()
                time.sleep(float(line))
                return line

            server = RemoteControl(int(sys.argv[1]), handler, host="127.0.0.1")
            server.start()
            clients = []
            for lines in (b"1000\\n", b"0\\n", b"0\\n", b"0\\n", b"0.001\\n" * 1000, b"0\\n" * 10_000):
                clients.append(socket.create_connection((server.host, server.port)))
                clients[-1].sendall(lines)
                called.acquire()

            class SlowExit:
                def __del__(self, sleep=time.sleep, server=server, last_words=sys.argv[2]):
                    sleep(0.02)  # Lets the threads ask for the lock while the interpreter shuts down.
                    if last_words:
                        server.broadcast("bye")
                        server.stop()

            time.slow_exit = SlowExit()
            """,
            port,
            last_words,
        )
