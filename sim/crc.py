"""The controller's 24-bit checksum."""


def crc24(data):
    """The checksum of `data`, taken as little-endian words; an odd last byte is a word of its own."""
    crc = 0
    for at in range(0, len(data), 2):
        crc = crc << 1 ^ int.from_bytes(data[at : at + 2], "little")
        if crc & 0x1000000:
            crc ^= 0x180001B
    return crc


def with_crc(data):
    """`data` followed by its checksum, low byte first."""
    return data + crc24(data).to_bytes(3, "little")
