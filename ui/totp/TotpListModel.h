#pragma once

#include <QAbstractListModel>

#include "state/totp/TotpEntriesNotifier.h"

namespace qm {

// The authenticator entries as list rows for the card view. Display text is
// the title; the account (or the mark of an entry whose secret does not
// open), the tile letter and the highlight are extra roles.
class TotpListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { AccountRole = Qt::UserRole + 1, TileRole, IdRole, HighlightedRole, UnreadableRole };

    explicit TotpListModel(QObject* parent = nullptr);

    void setEntries(TotpEntryList entries);
    const TotpEntryList& entries() const { return _entries; }
    const TotpEntry* entryAt(int row) const;
    // The entry shown in the detail panel; empty for none.
    void setHighlightedId(const QString& id);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    int _rowOf(const QString& id) const;

    TotpEntryList _entries;
    QString _highlighted;
};

}  // namespace qm
