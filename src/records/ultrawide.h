#pragma once

#include <vector>

#include "records/capture_file.h"

namespace kesto {

// Unfolds the frames of an ultra-wide screen.
//
// Such a screen is wired to a chip of 71 Y lines and folded between its X lines 19 and 20: each X line of the screen
// is one chip line below the fold, read backwards, followed by its mirror above the fold, read forwards. A half that
// reaches past the end of a frame is cut short there. More than 20 X lines throw std::out_of_range.
std::vector<Frame> convert_to_ultrawide2(const std::vector<Frame>& source_table, Int target_x_size, Int target_y_size);

}  // namespace kesto
