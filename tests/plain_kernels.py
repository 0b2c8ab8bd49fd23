"""The matrix kernels, step by step in plain Python: what the tests compare with, and what the benchmark runs against."""


def matrix_of(value, x_len, y_len):
    return [[value] * y_len for _ in range(x_len)]


def x_lines(matrix, x_len, y_len):
    return ([matrix[i][j] for j in range(y_len)] for i in range(x_len))


def y_lines(matrix, x_len, y_len):
    return ([matrix[i][j] for i in range(x_len)] for j in range(y_len))


def no_offset(value):
    return value - 16384 if value > 16000 else 0 if value < 384 else value


def score_lines(matrix, count, length, along_y):
    """(scores, differences, first line with a positive node)"""
    scores, first = [0.0] * count, -1
    for line in range(count):
        in_run, previous, added, total = False, 0.0, 0, 0.0
        for k in range(length):
            value = matrix[line][k] if along_y else matrix[k][line]
            if value is None:
                continue
            if not in_run and value > 0:
                in_run = True
                if first == -1:
                    first = line
                continue
            if in_run:
                if value > 0:
                    total += previous
                    added += 1
                if value == 0:
                    break
            previous = value
        if added > 1:
            scores[line] = no_offset(total / (added - 1))

    differences = [0.0] * (count - 1)
    for k in range(max(first, 0), count - 1):
        mean = (scores[k] + scores[k + 1]) / 2.0
        differences[k] = abs((0.0 if mean <= 0.0 else (scores[k] - scores[k + 1]) / mean) * 100.0)
    return scores, differences, first


def micro_defect_calculate(ref_data, x_len, y_len):
    score_x, diff_x, first_x = score_lines(ref_data, x_len, y_len, along_y=True)
    score_y, diff_y, first_y = score_lines(ref_data, y_len, x_len, along_y=False)
    return {
        "score_x": score_x,
        "score_y": score_y,
        "micro_diff_x": diff_x,
        "micro_diff_y": diff_y,
        "ref_all_zero": not any(score > 1000.0 for score in score_x + score_y),
        "first_x": first_x,
        "first_y": first_y,
    }


def det3(r0, r1, r2):
    return (
        r0[0] * (r1[1] * r2[2] - r1[2] * r2[1])
        - r0[1] * (r1[0] * r2[2] - r1[2] * r2[0])
        + r0[2] * (r1[0] * r2[1] - r1[1] * r2[0])
    )


def polyfit2(xs, ys):
    m = len(xs)
    xbar = sum(xs) / m
    s2 = s3 = s4 = t0 = t1 = t2 = 0.0
    for x, y in zip(xs, ys):
        u = x - xbar
        s2 += u * u
        s3 += u**3
        s4 += u**4
        t0 += y
        t1 += u * y
        t2 += (u * u) * y
    d = det3([s4, s3, s2], [s3, s2, 0], [s2, 0, m])
    a = det3([t2, s3, s2], [t1, s2, 0], [t0, 0, m]) / d
    b = det3([s4, t2, s2], [s3, t1, 0], [s2, t0, m]) / d
    c = det3([s4, s3, t2], [s3, s2, t1], [s2, 0, t0]) / d
    return xbar, a, b, c


def trend_line(values):
    xs = [k + 1 for k, value in enumerate(values) if value is not None]
    ys = [float(value) for value in values if value is not None]
    if len(ys) <= 3:
        raise ValueError(f"valid nodes {len(ys)} <= 3, too few for trend line")
    xbar, a, b, c = polyfit2(xs, ys)
    trend = []
    for position in range(1, len(values) + 1):
        e = position - xbar
        trend.append(int((a * (e * e) + b * e) + c))
    return trend


def variance_exam(mu_ref, x_len, y_len):
    trend_x = [trend_line(line) for line in x_lines(mu_ref, x_len, y_len)]
    trend_y = [list(line) for line in zip(*map(trend_line, y_lines(mu_ref, x_len, y_len)))]
    variance_x, variance_y = matrix_of(None, x_len, y_len), matrix_of(None, x_len, y_len)
    for i in range(x_len):
        for j in range(y_len):
            if mu_ref[i][j] is not None:
                value = int(mu_ref[i][j])
                variance_x[i][j] = value - trend_x[i][j]
                variance_y[i][j] = value - trend_y[i][j]
    return {"trend_x": trend_x, "trend_y": trend_y, "variance_x": variance_x, "variance_y": variance_y}


def slope_check_adjacent(x, y, target, deviated, x_len, y_len):
    t = target[x][y]
    return t is None or not (
        (x > 0 and deviated[x - 1][y] is not None and t <= deviated[x - 1][y])
        or (x < x_len - 1 and deviated[x + 1][y] is not None and t <= deviated[x + 1][y])
        or (y > 0 and deviated[x][y - 1] is not None and t <= deviated[x][y - 1])
        or (y < y_len - 1 and deviated[x][y + 1] is not None and t <= deviated[x][y + 1])
    )


def slope_build_and_check(ref_matrix, x_len, y_len, deviation_pct, subtract_offset, ignore_fn=None):
    scale = (100.0 - deviation_pct) / 100.0
    offset = 16384 if subtract_offset else 0
    target, deviated = matrix_of(None, x_len, y_len), matrix_of(None, x_len, y_len)
    for i in range(x_len):
        for j in range(y_len):
            if (ignore_fn is not None and ignore_fn(i, j)) or ref_matrix[i][j] is None:
                continue
            target[i][j] = ref_matrix[i][j] - offset
            deviated[i][j] = target[i][j] * scale

    result, passed = matrix_of(None, x_len, y_len), True
    for i in range(x_len):
        for j in range(y_len):
            if ignore_fn is not None and ignore_fn(i, j):
                continue
            result[i][j] = slope_check_adjacent(i, j, target, deviated, x_len, y_len)
            if not result[i][j]:
                passed = False
    return result, passed
