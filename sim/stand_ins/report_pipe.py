"""Stands in for the host's HID transport: its devices are the simulated stations that are plugged in."""

import time

from sim import usb
from sim.station import EXCHANGE_TIME


class ReportPipe:
    """One open HID interface. Like a real handle, it stays open when its device goes away, and then takes no report."""

    def __init__(self):
        self.close()

    def enumerate(self, vid):
        return [entry for _, entry in usb.interfaces() if entry["vid"] == vid]

    def open(self, entry):
        for station, found in usb.interfaces():
            if found["path"] == entry["path"]:
                self._station, self._attachment, self._unread = station, station.attachment(), None
                self.vid, self.pid, self.product = found["vid"], found["pid"], found["product"]
                self.in_len, self.out_len = found["in_len"], found["out_len"]
                return True
        return False

    def close(self):
        self._station = self._attachment = self._unread = self.product = None
        self.vid = self.pid = self.in_len = self.out_len = 0

    def is_open(self):
        return self._station is not None

    def write(self, report_id, data, timeout_ms):
        time.sleep(EXCHANGE_TIME)
        station, self._unread = self._station, None
        if station is None or station.attachment() != self._attachment or not self.out_len:
            return False
        exchange = station.send(report_id, bytes(data))
        if exchange.delivered:
            self._unread = exchange
        return exchange.delivered

    def read(self, timeout_ms):
        exchange, self._unread = self._unread, None
        reply = None
        if exchange and exchange.fault:
            reply = exchange.fault.on_read(exchange.reply)
        elif exchange and exchange.reply:
            reply = exchange.reply[: self.in_len].ljust(self.in_len, b"\0")
        if reply is None:
            time.sleep(timeout_ms / 1000)
        return reply
