#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/backup/DecryptedBackup.h"
#include "core/storage/ImportResult.h"
#include "crypto/SecureBytes.h"
#include "ui/app/NoticeOverlay.h"

class QWidget;

namespace qm {

class BackupService;
class Registry;

// The user-facing backup flows: each shows its own dialogs and notices over
// the screen that started it, and stops silently once that screen is gone.
class BackupHelper {
public:
    // Writes a backup under the master key and shows where it went.
    static QCoro::Task<> exportBackup(QWidget* screen, Registry& registry);
    // Picks a backup file, confirms, opens it (asking for its password when
    // the master key does not), merges it and reloads the lists.
    static QCoro::Task<> importBackup(QWidget* screen, Registry& registry);
    // Opens the document with key, or asks for the password it was exported
    // with until one works. Nothing when the prompt was cancelled or the
    // screen is gone; other errors pass to the caller.
    static QCoro::Task<std::optional<DecryptedBackup>> decryptWithPasswordPrompt(
        QWidget* screen, BackupService& backup, nlohmann::ordered_json document, SecureBytes key);
    // Reloads password items, groups and authenticator entries, each after
    // the other; false when the screen went away in between.
    static QCoro::Task<bool> reloadLists(QWidget* screen, Registry& registry);
    // Parses JSON text off the interface thread; raises for invalid JSON
    // and with notAnObject for anything but an object.
    static QCoro::Task<nlohmann::ordered_json> parseJsonObject(QByteArray text, QString notAnObject);
    // A backup service over the registry's storage, credentials and folders.
    static std::unique_ptr<BackupService> makeBackupService(Registry& registry);
    // Green for a full success, red when nothing was merged, orange otherwise.
    static NoticeKind noticeKindFor(const ImportResult& result);

    static constexpr const char* lockedMessage = "请先解锁 Quillmere";
};

}  // namespace qm
