#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/health/PasswordHealth.h"
#include "core/models/PasswordEntry.h"

namespace qm {

class AuthService;
class PasswordEntriesNotifier;
class Registry;
class StorageService;

// The password health report as the window shows it. Worked out on demand
// from the stored items, off the interface thread; the opened secrets live
// only inside that work. A breach list, once chosen, is looked up by every
// later run.
class HealthReport : public QObject {
    Q_OBJECT
public:
    explicit HealthReport(Registry& registry, QObject* parent = nullptr);

    // Works the report out again. A locked vault or a failing read gives an
    // empty report and the failure's text.
    QCoro::Task<> refresh();
    // Looks passwords up in the breach list at path from now on and works the
    // report out again. The failure's text when the file cannot be opened
    // (then nothing changes).
    QCoro::Task<std::optional<QString>> useBreachFile(QString path);
    // Leaves the item out of the report from now on (the same mark the
    // command line sets) and drops its row. False when it could not be saved.
    QCoro::Task<bool> ignore(QString id);

    const std::vector<HealthFinding>& findings() const { return _findings; }
    // Items looked at by the last run.
    int checkedCount() const { return _checked; }
    bool isRunning() const { return _running; }
    QString failure() const { return _failure; }
    QString breachFilePath() const { return _breachPath; }
    // The stored item behind a finding, as the last run read it.
    std::optional<PasswordEntry> entry(const QString& id) const;

signals:
    void changed();

private:
    std::shared_ptr<AuthService> _auth;
    std::shared_ptr<StorageService> _storage;
    std::shared_ptr<PasswordEntriesNotifier> _entriesNotifier;
    std::vector<PasswordEntry> _entries;
    std::vector<HealthFinding> _findings;
    int _checked = 0;
    int _generation = 0;
    bool _running = false;
    QString _failure;
    QString _breachPath;
};

}  // namespace qm
