#pragma once

#include <QString>

namespace qm {

// Random passwords for the add and edit forms: 16 independent, uniform draws
// from a fixed 88-character alphabet, from the OS secure random source.
class PasswordGenerator {
public:
    static constexpr int length = 16;
    static const QString& alphabet();
    static QString generate();
};

}  // namespace qm
