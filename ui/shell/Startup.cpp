/*
 * Takes the desktop program from its platform services to a running application root or an error
 * window. The services are built first, each shielded from the failure of the others. run() then
 * wraps the credential store in an observer, hands it with biometrics and folders to AppStartup,
 * and on success puts the resulting services in the registry before the application root is built
 * from it. If the sequence throws a standard exception, or there is no credential store, the
 * result carries a cause text and an error window instead. The registry gets the unwrapped store,
 * not the observer.
 */
#include "ui/shell/Startup.h"

#include "state/foundation/PendingNotices.h"
#include "state/shell/VaultChangeWatcher.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <exception>

#include "core/logging/LogService.h"
#include "platform/AppPackageInfo.h"
#include "platform/FprintdBiometricAuthenticator.h"
#include "platform/KeychainCredentialStore.h"
#include "platform/StandardFolders.h"
#include "platform/UnavailableBiometricAuthenticator.h"
#include "state/registry/SecurityProviders.h"
#include "state/registry/ServiceProviders.h"
#include "ui/auth/FingerprintPrompt.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/PlainText.h"
#include "ui/shell/QuillmereApp.h"
#include "ui/widgets/AppVersionLabel.h"
#include "ui/widgets/IconLabel.h"

namespace qm {

namespace {

// Remembers whether an operation of the credential store failed, so the
// error window can name the store rather than whatever stopped after it.
class ObservedCredentialStore : public CredentialStore {
public:
    explicit ObservedCredentialStore(std::shared_ptr<CredentialStore> inner) : _inner(std::move(inner)) {}

    // Failures are noted and passed on. The rethrow happens outside the catch
    // block: GCC 12 mishandles a rethrow inside a catch after a suspension.
    QCoro::Task<std::optional<QString>> read(QString key) override {
        std::exception_ptr error;
        std::optional<QString> value;
        try {
            value = co_await _inner->read(std::move(key));
        } catch (...) {
            error = std::current_exception();
        }
        // Throws when an error was captured, so the co_return is reached only after a successful
        // read. An empty optional is therefore the inner store's own answer and not a swallowed
        // failure.
        _passOn(error);
        co_return value;
    }
    QCoro::Task<> write(QString key, QString value) override {
        std::exception_ptr error;
        try {
            co_await _inner->write(std::move(key), std::move(value));
        } catch (...) {
            error = std::current_exception();
        }
        _passOn(error);
    }
    QCoro::Task<> remove(QString key) override {
        std::exception_ptr error;
        try {
            co_await _inner->remove(std::move(key));
        } catch (...) {
            error = std::current_exception();
        }
        _passOn(error);
    }

    // Nothing here sets this back to false. A failed read that the start-up sequence recovers from
    // still counts if a later step throws.
    bool failed = false;

private:
    // Rethrows the captured exception with its own type, so a caller's catch clauses work as they
    // would without the wrapper. A null pointer means the operation succeeded.
    void _passOn(const std::exception_ptr& error) {
        if (error) {
            failed = true;
            std::rethrow_exception(error);
        }
    }

    std::shared_ptr<CredentialStore> _inner;
};

// fprintd wherever a system bus answers: it is asked at each use, so a reader
// plugged in or a finger enrolled later counts. Elsewhere biometrics are unavailable.
std::shared_ptr<BiometricAuthenticator> desktopBiometrics() {
#ifdef Q_OS_LINUX
    QDBusConnection bus = QDBusConnection::systemBus();
    // Only the bus connection is tested here, so the fingerprint authenticator is chosen even when
    // no reader is attached.
    if (bus.isConnected()) {
        return std::make_shared<FingerprintPromptAuthenticator>(
            std::make_shared<FprintdBiometricAuthenticator>(bus));
    }
#endif
    return std::make_shared<UnavailableBiometricAuthenticator>();
}

// Runs make and turns whatever it throws into a line on stderr and a null result. The return type
// is that of make, so it has to be constructible from nullptr, as the shared_ptr of each caller
// below is.
template <typename Make>
auto registerService(const char* name, Make make) -> decltype(make()) {
    try {
        return make();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Failed to register %s: %s\n", name, error.what());
    } catch (...) {
        std::fprintf(stderr, "Failed to register %s: unknown error\n", name);
    }
    return nullptr;
}

}  // namespace

// A field is null when its factory threw, and run() has an answer for each: missing credentials
// end in the error window, biometrics and folders get a replacement, and package information is
// skipped.
Startup::Platform Startup::registerPlatformServices() {
    Platform platform;
    // File dialogs come with the widget toolkit; nothing to set up for them.
    platform.credentials = registerService("the credential store", [] {
        return std::shared_ptr<CredentialStore>(std::make_shared<KeychainCredentialStore>());
    });
    platform.biometrics = registerService("biometric authentication", [] { return desktopBiometrics(); });
    platform.packageInfo = registerService("package information", [] {
        return std::shared_ptr<PackageInfo>(std::make_shared<AppPackageInfo>());
    });
    platform.folders = registerService(
        "the standard folders", [] { return std::shared_ptr<Folders>(std::make_shared<StandardFolders>()); });
    return platform;
}

// The credential store flag outranks the reason: with vaultInUse and a failed store the user reads
// about the keyring, since that failure may be what stopped the later steps.
QString Startup::describeFailure(QmError::Reason reason, bool credentialStoreFailed) {
    if (credentialStoreFailed) {
        return QCoreApplication::translate(
            "Startup", "无法访问系统凭据存储（密钥环）。请确认系统的密钥环服务正在运行并已解锁。");
    }
    // There is no default label, so a compiler with switch warnings on can point out a newly added
    // reason. The reasons that break share the general text below.
    switch (reason) {
        case QmError::Reason::vaultInUse:
            return QCoreApplication::translate(
                "Startup", "数据目录正被另一个正在运行的 Quillmere 使用。请先关闭另一个窗口再启动。");
        case QmError::Reason::directoryNotWritable:
            return QCoreApplication::translate("Startup", "数据目录无法创建或写入。请检查该目录的权限。");
        case QmError::Reason::vaultKeyChanged:  // raised by writes, not by an open
        case QmError::Reason::vaultMoved:
        case QmError::Reason::unspecified:
            break;
    }
    return QCoreApplication::translate("Startup", "无法打开密码库。");
}

// Sets either app or errorWindow, not both. The registry is held by reference across suspensions,
// so it must stay alive until the task ends, while platform is copied into the coroutine. With
// show false the error window is built but stays hidden.
QCoro::Task<Startup::Result> Startup::run(Registry& registry, Platform platform, bool show) {
    // Cannot be copied because of its unique_ptr members; each co_return of this local moves it
    // out.
    Result result;
    if (!platform.credentials) {
        result.cause = describeFailure(QmError::Reason::unspecified, true);
        result.errorWindow = std::make_unique<StartupErrorWindow>(
            result.cause, QStringLiteral("No credential store is available"));
        if (show) {
            result.errorWindow->show();
        }
        co_return result;
    }
    if (!platform.biometrics) {
        platform.biometrics = std::make_shared<UnavailableBiometricAuthenticator>();
    }
    if (!platform.folders) {
        platform.folders = std::make_shared<StandardFolders>();
    }
    if (platform.packageInfo) {
        AppVersionLabel::setPackageInfo(platform.packageInfo);
    }
    // Kept in a local so that its failed flag can still be read after the sequence has thrown.
    auto observed = std::make_shared<ObservedCredentialStore>(platform.credentials);
    AppStartup::Platform shared{observed, platform.biometrics, platform.folders};
    // An optional instead of a test for empty text, so an exception with nothing to say still
    // counts as a failure.
    std::optional<QString> failure;
    QmError::Reason reason = QmError::Reason::unspecified;
    // Only standard exceptions become an error window; anything else passes through to whoever
    // awaits run().
    try {
        // A named argument: GCC 12 destroys braced temporaries of a co_await twice.
        result.services = co_await AppStartup::run(shared);
    } catch (const std::exception& error) {
        failure = errorDisplayText(error);
        reason = errorReason(error);
    }
    if (failure) {
        const QString text = *failure;
        result.cause = describeFailure(reason, observed->failed);
        result.errorWindow = std::make_unique<StartupErrorWindow>(result.cause, text);
        if (show) {
            result.errorWindow->show();
        }
        co_return result;
    }
    // The overrides must come before the QuillmereApp below, which is built from this registry and
    // would otherwise find the providers without these values.
    registry.overrideWithValue(credentialStoreProvider,
                               std::shared_ptr<CredentialStore>(platform.credentials));
    registry.overrideWithValue(biometricAuthenticatorProvider, platform.biometrics);
    registry.overrideWithValue(foldersProvider, platform.folders);
    registry.overrideWithValue(storageServiceProvider, result.services.storage);
    registry.overrideWithValue(authServiceProvider, result.services.auth);
    registry.read(pendingNoticesProvider)->add(result.services.storage->takeDamageNotices());
    result.app = std::make_unique<QuillmereApp>(registry);
    // The command line may change the vault while the window is open.
    new VaultChangeWatcher(registry, VaultChangeWatcher::defaultInterval, result.app.get());
    result.app->start(show);
    co_return result;
}

// Needs no registry or service, only two texts, so it can be built when start-up got nowhere. The
// cause is the translated sentence; the details are the text of the error itself.
StartupErrorWindow::StartupErrorWindow(const QString& cause, const QString& details, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("qmStartupError"));
    setWindowTitle(QStringLiteral("Quillmere"));
    setMinimumWidth(520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 24);
    layout->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    auto* icon = new IconLabel(
        QStringLiteral("error"), 26, [] { return AppTheme::current().colors.error; }, this);
    icon->setTile(44, 22, [] { return AppTheme::current().colors.errorContainer; });
    auto* heading = new QLabel(tr("Quillmere 无法启动"), this);
    heading->setProperty("textStyle", "detailTitle");
    row->addWidget(icon);
    row->addWidget(heading, 1);
    layout->addLayout(row);
    auto* causeLabel = new PlainLabel(cause, this);
    causeLabel->setObjectName(QStringLiteral("qmStartupCause"));
    causeLabel->setWordWrap(true);
    causeLabel->setProperty("textStyle", "lead");
    layout->addWidget(causeLabel);
    auto* detailLabel = new PlainLabel(details, this);
    detailLabel->setObjectName(QStringLiteral("qmStartupDetails"));
    detailLabel->setWordWrap(true);
    // Lets the user mark and copy the exact error text.
    detailLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detailLabel->setProperty("muted", true);
    detailLabel->setProperty("textStyle", "small");
    layout->addWidget(detailLabel);
    layout->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* quit = new QPushButton(tr("退出"), this);
    quit->setProperty("variant", "filled");
    // Ends the event loop directly, so leaving does not depend on the application quitting when
    // its last window closes.
    connect(quit, &QPushButton::clicked, qApp, &QCoreApplication::quit);
    buttons->addWidget(quit);
    layout->addLayout(buttons);
}

}  // namespace qm
