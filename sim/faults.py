"""What can go wrong with one exchange on the USB cable. `Station.inject` places a fault."""

from dataclasses import dataclass


class Fault:
    """Leaves the exchange alone; each kind of fault changes one half of it."""

    def on_write(self, station):
        """Whether the report reaches the device."""
        return True

    def on_read(self, reply):
        """What the host reads when the device answered `reply`; None is no answer."""
        return reply


@dataclass(frozen=True)
class Refused(Fault):
    """The report does not go out."""

    def on_write(self, station):
        return False


@dataclass(frozen=True)
class Unplugged(Fault):
    """The cable is pulled just before the report, and stays out."""

    def on_write(self, station):
        station.unplug()
        return False


@dataclass(frozen=True)
class Lost(Fault):
    """The device acts on the report, and the host waits for the reply in vain."""

    def on_read(self, reply):
        return None


@dataclass(frozen=True)
class Short(Fault):
    """Only the first `length` bytes of the reply arrive: by default all but the last one that has a meaning."""

    length: int = -1

    def on_read(self, reply):
        return reply and reply[: self.length]


@dataclass(frozen=True)
class Garbled(Fault):
    """The bits of `mask` are flipped in byte `index` of the reply, which is the status unless told otherwise."""

    index: int = 0
    mask: int = 0xFF

    def on_read(self, reply):
        return reply and bytes(byte ^ self.mask if at == self.index else byte for at, byte in enumerate(reply))


@dataclass(frozen=True)
class Changed(Fault):
    """The reply arrives whole, but with the bits of `mask` flipped in one byte of its data.

    The data follow the first two bytes, which are the status and the count of a read, or the start of a bulk reply.
    `choice` picks the byte, counted round the data, so that one fault fits a reply of any length; a reply without data
    is left alone.
    """

    choice: int = 0
    mask: int = 0xFF

    def on_read(self, reply):
        if not reply or len(reply) <= 2:
            return reply
        return Garbled(2 + self.choice % (len(reply) - 2), self.mask).on_read(reply)


@dataclass(frozen=True)
class Canned(Fault):
    """The device acts on the report, and the host reads `reply`."""

    reply: bytes

    def on_read(self, reply):
        return self.reply


@dataclass(frozen=True)
class Raised(Fault):
    """The transport raises `error`: in the write, or `in_read` after the device has acted."""

    error: BaseException
    in_read: bool = False

    def on_write(self, station):
        if not self.in_read:
            raise self.error
        return True

    def on_read(self, reply):
        raise self.error
