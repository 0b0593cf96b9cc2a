#pragma once

#include <exception>

#include "common/QmError.h"
#include "state/LoadState.h"
#include "state/StateHolder.h"

namespace qm::listnotifier {

template <typename T>
LoadState<T> errorState(const std::exception& error) {
    const auto* qmError = dynamic_cast<const QmError*>(&error);
    return LoadState<T>::error(errorDisplayText(error), qmError ? qmError->trace() : QString());
}

// A failed change replaces a loaded list with the error; a list still loading
// or already failed is left as it is.
template <typename T>
void failIfLoaded(StateHolder<LoadState<T>>& holder, const std::exception& error) {
    if (holder.state().hasData()) {
        holder.setState(errorState<T>(error));
    }
}

}  // namespace qm::listnotifier
