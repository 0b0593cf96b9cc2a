#pragma once

#include <QAbstractListModel>
#include <memory>
#include <vector>

#include "state/passwords/PasswordListIndex.h"

namespace qm {

class PasswordsPageState;

// The visible cards: rows of a PasswordListIndex in search and sort order.
// Reading a row costs the same whatever the size of the vault.
class PasswordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // UsernameRole: the user name, or the mark of an item whose password
    // does not open with the vault key (UnreadableRole).
    enum Role { UsernameRole = Qt::UserRole + 1, TypeRole, IdRole, SelectedRole, UnreadableRole };

    explicit PasswordListModel(const PasswordsPageState& page, QObject* parent = nullptr);

    // A new group view, then its visible rows.
    void setIndex(std::shared_ptr<const PasswordListIndex> index);
    // Search text or order changed: only the visible rows are recomputed.
    void refresh();
    // Selection changed: repaint, the rows stay.
    void selectionChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const PasswordEntry& entryAt(int row) const;
    // The entries of the visible rows, in row order (the selection bar's "全选").
    std::vector<PasswordEntry> shownEntries() const;

private:
    const PasswordsPageState& _page;
    std::shared_ptr<const PasswordListIndex> _index = std::make_shared<const PasswordListIndex>();
    std::vector<int> _rows;
};

}  // namespace qm
