#include "base/bytes.h"

namespace kesto {

// Out of line, because GCC 12 sees overflows that are not there once this is inlined after a short initialiser.
void append(Bytes& target, ByteView data) { target.insert(target.end(), data.begin(), data.end()); }

}  // namespace kesto
