#include "KWave.h"

namespace rivex {

void setkwavechannelloss([[maybe_unused]] int methodnumber, [[maybe_unused]] double lossflowrate,
                         [[maybe_unused]] double lossfraction) {
    // No routine of the library takes a loss out of the routed flow; the setting is accepted so
    // that callers which send it keep working, and nothing is kept.
}

}  // namespace rivex
