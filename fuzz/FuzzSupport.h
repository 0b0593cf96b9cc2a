#pragma once

// Shared set-up of the fuzz targets: one Qt application object for the
// process (coroutines and Qt containers expect it), created lazily.

#include <QByteArray>
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

namespace qm::fuzz {

inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Aborts (a finding) when an invariant does not hold.
inline void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace qm::fuzz
