#include "state/foundation/StateHolder.h"

// The signal of StateHolderBase is generated from the header.
