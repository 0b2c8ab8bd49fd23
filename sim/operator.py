"""The person at the station."""


class Operator:
    """Does on a panel what each drawing test asks: called with its mode and its patterns."""

    def __init__(self, panel):
        self._panel = panel

    def __call__(self, mode, patterns):
        if mode == "freerun":
            self._panel.draw((0.1, 0.5), (0.9, 0.5))
        for pattern in patterns or ():
            # A pattern counts in percent from the centre.
            x0, y0, x1, y1 = (pattern[key] / 100 + 0.5 for key in ("x_start", "y_start", "x_stop", "y_stop"))
            self._panel.draw((x0, y0), (x1, y1))
