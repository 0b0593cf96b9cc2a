#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <memory>

#include "common/QmError.h"
#include "platform/BiometricAuthenticator.h"
#include "platform/CredentialStore.h"
#include "platform/Folders.h"
#include "platform/PackageInfo.h"
#include "state/shell/AppStartup.h"
#include "ui/shell/QuillmereApp.h"

namespace qm {

class Registry;
class QuillmereApp;

// The desktop program's start: platform services, the shared start-up
// sequence, then the application root in the registry. When the sequence
// fails the user gets a window naming the cause instead of a silent exit.
class Startup {
public:
    struct Platform {
        std::shared_ptr<CredentialStore> credentials;
        std::shared_ptr<BiometricAuthenticator> biometrics;
        std::shared_ptr<Folders> folders;
        std::shared_ptr<PackageInfo> packageInfo;
    };

    struct Result {
        AppStartup::Services services;
        std::unique_ptr<QuillmereApp> app;     // set on success
        std::unique_ptr<QWidget> errorWindow;  // set on failure
        QString cause;                         // what the error window says
    };

    // The real platform services, each registered on its own; a failure is
    // written to the console and the next one still runs.
    static Platform registerPlatformServices();

    // The registry must outlive the result.
    static QCoro::Task<Result> run(Registry& registry, Platform platform, bool show = true);

    // The user-facing cause of a start-up failure.
    static QString describeFailure(QmError::Reason reason, bool credentialStoreFailed);
};

// Plain window shown when the program cannot start.
class StartupErrorWindow : public QWidget {
    Q_OBJECT
public:
    StartupErrorWindow(const QString& cause, const QString& details, QWidget* parent = nullptr);
};

}  // namespace qm
