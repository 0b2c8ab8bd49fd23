#include "judge_api/matrix_lists.h"

#include <stdexcept>

namespace kesto {

NodeMatrix read_matrix(const MatrixLists<Node>& lists, Int x_len, Int y_len) {
  // The lengths are the caller's word: find the lines first, and only then set memory aside for them.
  std::vector<python::List<Node>> lines;
  for (Int x = 0; x < x_len && y_len > 0; ++x) {
    lines.push_back(lists.at(x));
    if (lines.back().size() < y_len) throw std::out_of_range("list index out of range");
  }

  NodeMatrix matrix(x_len, y_len);
  for (Int x = 0; x < std::ssize(lines); ++x) {
    for (Int y = 0; y < y_len; ++y) matrix.at(x, y) = lines[x].at(y);
  }
  return matrix;
}

}  // namespace kesto
