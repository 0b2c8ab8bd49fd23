"""The USB ports of the simulated computer. There is one set of them in a process."""

VENDOR_ID = 0x03EB
VENDOR_PAGE, DIGITIZER_PAGE = 0xFF00, 0x000D

stations = {}  # by port, in the order in which they were plugged in


def entry(port, pid, product, size, usage_page=VENDOR_PAGE):
    """How an interface is listed. The paths of one device's interfaces differ only behind the port."""
    return {
        "path": rf"\\?\hid#vid_{VENDOR_ID:04x}&pid_{pid:04x}#{port}#{{{usage_page:04x}}}",
        "vid": VENDOR_ID,
        "pid": pid,
        "product": product,
        "usage_page": usage_page,
        "in_len": size,
        "out_len": size if usage_page == VENDOR_PAGE else 0,
    }


def interfaces():
    """Every interface that is present, as (station, entry)."""
    # The copy lets another thread plug a station in or out meanwhile.
    return [(station, found) for station in list(stations.values()) for found in station.interfaces()]


def unplug_all():
    for station in list(stations.values()):
        station.unplug()
