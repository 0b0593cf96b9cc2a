// clip: an item's password or an authenticator code on the clipboard for 30 s.
#include <QCoroTimer>
#include <QGuiApplication>
#include <QTimer>

#include "cli/Command.h"
#include "cli/CommandContext.h"
#include "cli/GlobalOptions.h"
#include "core/encryption/EncryptionService.h"
#include "core/totp/TotpService.h"
#include "platform/SystemClipboard.h"

namespace qm::cli {

bool clipboardNeeded(const QStringList& args) {
    QStringList words = args;
    try {
        takeGlobalOptions(words);
    } catch (const UsageError&) {
        return false;  // reported once the command line is read
    }
    if (words.value(0) != QLatin1String("clip")) {
        return false;
    }
    // A window system must be there before the program connects to it: Qt
    // stops the process when it cannot.
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform.startsWith(QLatin1String("offscreen")) || platform.startsWith(QLatin1String("minimal"))) {
        return false;
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

namespace {

bool hasUsableClipboard() {
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        return false;
    }
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

QCoro::Task<int> runClip(CommandContext& cli, ParsedArgs args) {
    if (!hasUsableClipboard()) {
        throw Failure(QStringLiteral("没有可用的剪贴板（需要图形界面）"));
    }
    co_await cli.unlock();
    QString text;
    if (args.flag(QStringLiteral("totp"))) {
        const TotpEntry entry = co_await cli.findTotpEntry(args.positional().value(0));
        requireReadable(entry);
        text = TotpService::generateCode(entry);
    } else {
        const PasswordEntry entry = co_await cli.findEntry(args.positional().value(0));
        requireReadable(entry);
        text = EncryptionService::decrypt(entry.encryptedPassword, *cli.auth().masterKey());
    }
    // Marked sensitive for clipboard managers and cleared after the lifetime
    // if it is still ours; the program stays until then.
    SystemClipboard clipboard;
    clipboard.setSecretText(text);
    text.fill(QLatin1Char(' '));
    printErr(QStringLiteral("已复制到剪贴板，%1 秒后清除")
                 .arg(std::chrono::duration_cast<std::chrono::seconds>(SystemClipboard::defaultSecretLifetime)
                          .count()));
    QTimer done;
    done.setSingleShot(true);
    done.start(SystemClipboard::defaultSecretLifetime + std::chrono::milliseconds(500));
    co_await qCoro(done).waitForTimeout();
    co_return 0;
}

}  // namespace

QList<Command> clipCommands() {
    return {
        {QStringLiteral("clip"),
         QStringLiteral("ID"),
         1,
         1,
         QStringLiteral(
             "put an item's password (or with --totp an authenticator entry's current code) on the "
             "clipboard and clear it after 30 s; needs a graphical session"),
         {{"totp", {}, "ID names an authenticator entry"}},
         &runClip},
    };
}

}  // namespace qm::cli
