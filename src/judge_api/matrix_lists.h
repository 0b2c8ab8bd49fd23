// A matrix as the host sees it: a list of x lines, indexed [x][y].
#pragma once

#include "python/list.h"

#include <vector>

#include "judge/matrix.h"

namespace kesto {

template <class T>
using MatrixLists = python::List<python::List<T>>;

// The entries [0, x_len) x [0, y_len), and no others. One that is missing is an IndexError.
NodeMatrix read_matrix(const MatrixLists<Node>& lists, Int x_len, Int y_len);

template <class T>
struct python::Converter<Matrix<T>> {
  static Object to(const Matrix<T>& matrix) {
    std::vector<Object> lines;
    lines.reserve(matrix.x_len());
    for (Int x = 0; x < matrix.x_len(); ++x) {
      const std::span<const T> line = matrix.x_line(x);
      lines.push_back(to_python(std::vector<T>(line.begin(), line.end())));
    }
    return to_python(lines);
  }
};

}  // namespace kesto
