#pragma once

#include <QString>

namespace qm {

// Well-known folders of the user.
class Folders {
public:
    virtual ~Folders() = default;
    virtual QString documents() const = 0;
    virtual QString downloads() const = 0;
    virtual QString temporary() const = 0;
};

}  // namespace qm
