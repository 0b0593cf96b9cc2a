#pragma once

#include <QWidget>
#include <vector>

#include "core/storage/ItemHistory.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace qm {

// "历史记录" in the edit form: each earlier version of the item with its
// time and what changed. Revealing or copying an old secret and "恢复此版本"
// are asked of the page, which runs them behind the same verification as for
// the current secret. Keyboard: the list takes the arrows, the buttons act on
// the current version.
class PasswordHistoryPanel : public QWidget {
    Q_OBJECT
public:
    PasswordHistoryPanel(QString entryId, std::vector<ItemHistory::Version> versions,
                         QWidget* parent = nullptr);

    // "标题、密码" for the stored field names of a change.
    static QString changedText(const QStringList& fields);

    QListWidget* list() const { return _list; }
    QPushButton* revealButton() const { return _reveal; }
    QPushButton* copyButton() const { return _copy; }
    QPushButton* restoreButton() const { return _restore; }

signals:
    void revealRequested(const PasswordEntry& version);
    void copyRequested(const PasswordEntry& version);
    void restoreRequested(const QString& id, int index);

private:
    const ItemHistory::Version* _current() const;
    void _updateButtons();

    QString _entryId;
    std::vector<ItemHistory::Version> _versions;
    QListWidget* _list;
    QLabel* _empty;
    QPushButton* _reveal;
    QPushButton* _copy;
    QPushButton* _restore;
};

}  // namespace qm
