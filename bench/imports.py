"""The time that a new interpreter takes to import all modules."""

import statistics

from support import MODULE_NAMES, run_host

HOST = f"""
    import time
    start = time.perf_counter()
    from model.kesto_model import {", ".join(MODULE_NAMES)}
    print(time.perf_counter() - start)
"""


def main():
    seconds = statistics.median(float(run_host(HOST)) for _ in range(15))
    print(f"import of {len(MODULE_NAMES)} modules: {seconds * 1e3:.1f} ms")


if __name__ == "__main__":
    main()
