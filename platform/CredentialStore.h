#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace qm {

// The platform credential store: a text under a text key. Errors raise
// QmError carrying the platform's own description.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // Absent when nothing is stored under the key.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Deleting an absent key is not an error.
    virtual QCoro::Task<> remove(QString key) = 0;
};

}  // namespace qm
