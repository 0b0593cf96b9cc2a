#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "common/TimeText.h"
#include "platform/BiometricAuthenticator.h"

namespace qm {

class AuthService;

// Decides whether a sensitive operation needs a fresh proof of the master
// password, obtains it (biometric prompt or password dialog) and remembers a
// success for the verification time-out.
class PasswordVerificationService {
public:
    using Clock = std::function<Timestamp()>;

    // What the calling screen provides: whether it is still shown, and the
    // password dialog (returns the accepted text, or nothing when closed).
    class Prompter {
    public:
        using Check = std::function<QCoro::Task<bool>(QString)>;
        virtual ~Prompter() = default;
        virtual bool isCallerMounted() const = 0;
        virtual QCoro::Task<std::optional<QString>> showPasswordDialog(QString title, QString hint,
                                                                       Check check) = 0;
    };

    static constexpr const char* dialogHint =
        QT_TRANSLATE_NOOP("PasswordVerificationService", "请输入主密码以继续");
    static constexpr const char* biometricReason =
        QT_TRANSLATE_NOOP("PasswordVerificationService", "请验证以继续操作");
    static constexpr std::chrono::seconds defaultTimeout{30};

    // What the user chose in the settings; the defaults stand while none are loaded.
    struct Policy {
        std::chrono::microseconds timeout = defaultTimeout;
        bool biometricFullUnlock = false;
    };

    // auth: the master password service, which holds the vault key and its salt.
    PasswordVerificationService(std::shared_ptr<BiometricAuthenticator> biometrics,
                                std::function<AuthService*()> auth, Clock clock = {});

    void markAsVerified();
    void clearVerification();
    bool needsVerification(std::chrono::microseconds timeout) const;

    bool isVerified() const { return _isVerified; }
    const std::optional<Timestamp>& lastVerifiedTime() const { return _lastVerifiedTime; }

    // May the operation go ahead?
    QCoro::Task<bool> requestVerification(std::shared_ptr<Prompter> prompter, Policy policy,
                                          QString operationTitle);
    // Always asks for the master password (titled with the operation), never biometrics.
    QCoro::Task<bool> requestMasterPasswordOnly(
        std::shared_ptr<Prompter> prompter,
        QString operationTitle = QCoreApplication::translate("PasswordVerificationService", "修改主密码"));

private:
    QCoro::Task<bool> _performVerification(std::shared_ptr<Prompter> prompter, Policy policy,
                                           QString operationTitle);
    QCoro::Task<bool> _tryBiometricVerification();
    QCoro::Task<bool> _showVerificationDialog(std::shared_ptr<Prompter> prompter, QString operationTitle);
    // The dialog's check: the typed text derives the key now in memory.
    QCoro::Task<bool> _checkTypedPassword(QString typed, QByteArray salt);
    static bool _listEquals(const QByteArray& a, const QByteArray& b);

    std::shared_ptr<BiometricAuthenticator> _biometrics;
    std::function<AuthService*()> _auth;
    Clock _clock;
    std::optional<Timestamp> _lastVerifiedTime;
    bool _isVerified = false;
};

}  // namespace qm
