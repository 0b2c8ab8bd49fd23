"""The matrix kernels, called from Python, against the same steps in plain Python."""

import random
import timeit

from model.kesto_model.judge_kernels import JudgeKernels

import plain_kernels

X_LEN, Y_LEN = 41, 71
KERNELS = {"variance_exam": (), "micro_defect_calculate": (), "slope_build_and_check": (10.0, True)}


def reference_matrix():
    """A shallow dome with noise on it, as a sound panel gives."""
    noise = random.Random(1)
    return [
        [25000 - (x - X_LEN // 2) ** 2 - (y - Y_LEN // 2) ** 2 + noise.randint(-100, 100) for y in range(Y_LEN)]
        for x in range(X_LEN)
    ]


def best_microseconds(functions, arguments, rounds=60, calls=5):
    """The functions take turns, so that a busy machine slows them alike."""
    timers = [timeit.Timer(lambda function=function: function(*arguments)) for function in functions]
    times = [[timer.timeit(calls) for timer in timers] for _ in range(rounds)]
    return [min(of_one) / calls * 1e6 for of_one in zip(*times)]


def main():
    matrix = reference_matrix()
    print(f"{f'{X_LEN} x {Y_LEN} nodes':<24}{'Python':>12}{'Kesto':>12}{'ratio':>8}")
    for name, settings in KERNELS.items():
        plain, built = getattr(plain_kernels, name), getattr(JudgeKernels, name)
        arguments = (matrix, X_LEN, Y_LEN, *settings)
        if plain(*arguments) != built(*arguments):
            raise SystemExit(f"{name}: the results differ")
        plain_time, built_time = best_microseconds([plain, built], arguments)
        print(f"{name:<24}{plain_time:>9.0f} us{built_time:>9.0f} us{plain_time / built_time:>8.1f}")


if __name__ == "__main__":
    main()
