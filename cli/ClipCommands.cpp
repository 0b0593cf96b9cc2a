// clip: an item's value or an authenticator code on the clipboard for a while.
#include <QCoreApplication>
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

const QStringList clipFields = {QStringLiteral("password"), QStringLiteral("username"),
                                QStringLiteral("totp")};

std::chrono::seconds timeoutOption(const ParsedArgs& args) {
    const auto text = args.optional(QStringLiteral("timeout"));
    if (!text) {
        return std::chrono::duration_cast<std::chrono::seconds>(SystemClipboard::defaultSecretLifetime);
    }
    bool ok = false;
    const int seconds = text->toInt(&ok);
    if (!ok || seconds < 1 || seconds > 300) {
        throw UsageError(QCoreApplication::translate("Cli", "--timeout needs whole seconds from 1 to 300"));
    }
    return std::chrono::seconds(seconds);
}

QCoro::Task<int> runClip(CommandContext& cli, ParsedArgs args) {
    const QString field = args.optional(QStringLiteral("field"))
                              .value_or(args.flag(QStringLiteral("totp")) ? QStringLiteral("totp")
                                                                          : QStringLiteral("password"));
    requireOneOf(QStringLiteral("field"), field, clipFields);
    if (args.flag(QStringLiteral("totp")) && field != QLatin1String("totp")) {
        throw UsageError(QCoreApplication::translate("Cli", "--totp is --field totp: give one"));
    }
    const std::chrono::seconds lifetime = timeoutOption(args);
    if (!hasUsableClipboard()) {
        throw Failure(QCoreApplication::translate("ClipCommands", "没有可用的剪贴板（需要图形界面）"));
    }
    co_await cli.unlock();
    QString text = co_await cli.fieldOf(args.positional().value(0), field);
    // The vault is let go before the wait: other programs may read and write
    // it meanwhile. This process stays only as the clipboard's owner (on X11
    // the text lives in the owning process), holding the copied text alone.
    co_await cli.release();
    // Marked sensitive for clipboard managers and cleared after the lifetime
    // if it is still ours; the program stays until then.
    SystemClipboard clipboard(lifetime);
    clipboard.setSecretText(text);
    text.fill(QLatin1Char(' '));
    printErr(
        QCoreApplication::translate("ClipCommands", "已复制到剪贴板，%1 秒后清除").arg(lifetime.count()));
    QTimer done;
    done.setSingleShot(true);
    done.start(lifetime + std::chrono::milliseconds(500));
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
         QCoreApplication::translate(
             "Cli",
             "put an item's password (or another --field) on the clipboard and clear it after "
             "30 s (--timeout); ID may be the id, the exact title or any unique start of the "
             "id. The vault is free again as soon as the clipboard is set. Needs a graphical "
             "session"),
         {{"field", "FIELD",
           QCoreApplication::translate(
               "Cli",
               "one of: %1 (default password; totp: ID names an authenticator entry, its "
               "current code)")
               .arg(clipFields.join(QStringLiteral(", ")))},
          {"timeout", "SECONDS",
           QCoreApplication::translate("Cli", "clear the clipboard after 1 to 300 seconds (default 30)")},
          {"totp", {}, QCoreApplication::translate("Cli", "the same as --field totp")}},
         &runClip},
    };
}

}  // namespace qm::cli
