#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

#include "state/backup/BackupFlows.h"
#include "state/foundation/FlowOutcome.h"
#include "ui/foundation/NoticeOverlay.h"

class QWidget;

namespace qm {

class BackupService;
class Registry;

// The backup flows as the screens run them: the dialogs, the progress and the
// notices around the shared flows, over the screen that started them. Each
// stops silently once that screen is gone.
class BackupHelper {
public:
    // Writes a backup under the master key and shows where it went.
    static QCoro::Task<> exportBackup(QWidget* screen, Registry& registry);
    // Picks a backup file, confirms, then opens (asking for its password when
    // the master key does not) and merges it.
    static QCoro::Task<> importBackup(QWidget* screen, Registry& registry);
    // The backup password dialog over the screen, for the flows' prompts.
    static PasswordPrompt passwordPrompt(QWidget* screen);
    // Shows a flow's notice over the screen in its tone; nothing for none.
    static void showOutcome(QWidget* screen, const FlowOutcome& outcome);
    static NoticeKind noticeKindOf(FlowNotice::Tone tone);
    // A backup service over the registry's storage, credentials and folders.
    static std::unique_ptr<BackupService> makeBackupService(Registry& registry);

    static constexpr const char* lockedMessage = QT_TRANSLATE_NOOP("BackupHelper", "请先解锁 Quillmere");
};

}  // namespace qm
