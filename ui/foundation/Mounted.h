#pragma once

#include <QPointer>
#include <QWidget>

namespace qm {

// A screen is mounted while it exists and no ancestor page was taken off the
// navigation stack. Coroutines check this after every suspension.
inline bool isMounted(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w->property("qmRemoved").toBool()) {
            return false;
        }
    }
    return widget != nullptr;
}

template <typename T>
bool isMounted(const QPointer<T>& widget) {
    return !widget.isNull() && isMounted(static_cast<const QWidget*>(widget.data()));
}

}  // namespace qm
