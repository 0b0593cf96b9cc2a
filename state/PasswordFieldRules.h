#pragma once

#include <QString>

#include "core/models/PasswordEntryType.h"

namespace qm {

// Labels and rules of the add and edit forms, by entry type.
struct PasswordFieldLabels {
    QString address;
    bool addressRequired = false;
    QString addressHint;
    QString username;
    QString secret;
    bool secretMultiline = false;  // certificates: several lines, shown in clear
};

PasswordFieldLabels passwordFieldLabels(PasswordEntryType type);

// Messages under the fields; empty where the field is acceptable. A field is
// empty only without any character: spaces are content.
struct PasswordFieldErrors {
    QString title;
    QString address;
    QString username;
    QString secret;
    bool acceptable() const {
        return title.isEmpty() && address.isEmpty() && username.isEmpty() && secret.isEmpty();
    }
};

PasswordFieldErrors validatePasswordFields(PasswordEntryType type, const QString& title,
                                           const QString& address, const QString& username,
                                           const QString& secret);

}  // namespace qm
