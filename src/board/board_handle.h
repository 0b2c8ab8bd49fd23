// An `adapter_board.AdapterBoard` as Python sees it. Its default delays are attributes of the class, which a host may
// change, or replace there or on one board.
#pragma once

#include "board/adapter_board.h"

namespace kesto {

class BoardHandle : public python::Handle {
 public:
  using Handle::Handle;

  PowerDelays default_on_delays() const { return get<PowerDelays, "DEFAULT_ON_DELAYS">(); }
  PowerDelays default_off_delays() const { return get<PowerDelays, "DEFAULT_OFF_DELAYS">(); }
};

}  // namespace kesto
