#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "state/foundation/FlowOutcome.h"
#include "state/imports/ForeignImport.h"
#include "state/imports/ForeignImportPlan.h"

namespace qm {

class AuthService;
class Folders;
class Registry;
class StorageService;

// What reading an export file gave: the plan to show before anything is
// stored, or the text that says why there is none.
struct ForeignImportPreview {
    std::optional<ForeignImportPlan> plan;
    QString failure;
    // No format was given and the file's was not recognised: the person may
    // name one and read the file again.
    bool unrecognised = false;
};

// The import from another app's export as the window runs it: the file is
// read and planned against the vault first (nothing stored), and only a
// confirmed plan is stored, after a safety backup of the vault as it is.
// Touches no widget. Made for one run; the registry must outlive the tasks.
class ForeignImportFlow {
public:
    explicit ForeignImportFlow(Registry& registry);

    // Reads the whole file as the given format (recognised from the file
    // when none is given) and works out what it would add. Failures come
    // back as text: "请先解锁 Quillmere", "无法读取文件: ...", or "导入失败: "
    // followed by the reader's message (an encrypted export, an unknown format).
    QCoro::Task<ForeignImportPreview> preview(QString path,
                                              std::optional<ForeignFormat> format = std::nullopt);

    // Writes a safety backup of the vault (none written: nothing is stored),
    // stores the plan and reloads the item, group and authenticator lists.
    // The notice is the import's summary: green when nothing failed, orange
    // when something came in despite failures, red when nothing did.
    QCoro::Task<FlowOutcome> apply(ForeignImportPlan plan);

    static FlowNotice noticeOf(const ForeignImportOutcome& outcome);
    // The safety backup written by the last apply, if one was.
    const std::optional<QString>& safetyBackupPath() const { return _safetyBackupPath; }

private:
    QCoro::Task<> _beforeStore(SecureBytes key);

    Registry& _registry;
    std::shared_ptr<StorageService> _storage;
    std::shared_ptr<AuthService> _auth;
    std::shared_ptr<Folders> _folders;
    std::optional<QString> _safetyBackupPath;
};

}  // namespace qm
