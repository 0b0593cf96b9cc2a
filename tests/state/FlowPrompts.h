#pragma once

#include <QStringList>
#include <memory>

#include "state/backup/BackupFlows.h"

namespace qm::testing {

// What a password prompt was offered, in order.
using Offered = std::shared_ptr<QStringList>;

inline QCoro::Task<std::optional<QString>> offerInTurn(QStringList passwords, Offered offered,
                                                       PasswordCheck check) {
    for (const QString& password : passwords) {
        offered->append(password);
        const bool accepted = co_await check(password);
        if (accepted) {
            co_return password;
        }
    }
    co_return std::nullopt;  // the person gives up
}

// A prompt that types each password in turn until the check accepts one.
inline PasswordPrompt typing(QStringList passwords, Offered offered = std::make_shared<QStringList>()) {
    return [passwords, offered](PasswordCheck check) {
        return offerInTurn(passwords, offered, std::move(check));
    };
}

}  // namespace qm::testing
