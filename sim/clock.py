"""A clock that moves only when somebody sleeps."""

import time


class VirtualClock:
    """Takes the place of `time.sleep` and `time.monotonic` inside a `with` block."""

    def __init__(self):
        self.now = 0.0
        self.sleeps = []

    def sleep(self, seconds):
        if not seconds >= 0:
            raise ValueError("sleep length must be non-negative")
        self.sleeps.append(seconds)
        self.now += seconds

    def monotonic(self):
        return self.now

    def __enter__(self):
        self._replaced = time.sleep, time.monotonic
        time.sleep, time.monotonic = self.sleep, self.monotonic
        return self

    def __exit__(self, *_):
        time.sleep, time.monotonic = self._replaced
