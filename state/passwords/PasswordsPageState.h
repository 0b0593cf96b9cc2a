#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/models/PasswordEntry.h"
#include "core/models/PasswordSortOrder.h"

namespace qm {

// What the passwords page remembers while it exists: search text, group
// filter, sort order, the selection and what the right panel shows. Survives
// list reloads; holds no decrypted text.
class PasswordsPageState : public QObject {
    Q_OBJECT
public:
    enum class Panel { closed, add, edit };

    explicit PasswordsPageState(QObject* parent = nullptr) : QObject(parent) {}

    const QString& searchText() const { return _searchText; }
    void setSearchText(const QString& text);
    // Empty: no group chosen ("全部").
    const QString& groupFilter() const { return _groupFilter; }
    void setGroupFilter(const QString& groupId);
    // A deleted group's chip no longer filters.
    void groupDeleted(const QString& groupId);
    PasswordSortOrder sortOrder() const { return _sortOrder; }
    void setSortOrder(PasswordSortOrder order);

    bool selectionMode() const { return _selectionMode; }
    // In selection order.
    const QStringList& selectedIds() const { return _selected; }
    bool isSelected(const QString& id) const { return _selectedSet.contains(id); }
    int selectedCount() const { return static_cast<int>(_selected.size()); }
    // Leaving selection mode empties the selection.
    void toggleSelectionMode();
    void toggleSelected(const QString& id);
    // A long press: enters selection mode with this id; nothing while already in it.
    void startSelectionWith(const QString& id);
    // Adds the ids of these entries (those not selected yet, in list order).
    void selectAll(const std::vector<PasswordEntry>& entries);
    // Empties the selection and leaves selection mode.
    void clearSelection();

    Panel panel() const { return _panel; }
    bool isPanelOpen() const { return _panel != Panel::closed; }
    // The entry the edit form shows (encrypted secret only).
    const std::optional<PasswordEntry>& entryInPanel() const { return _entryInPanel; }
    // "新增": opens the add form (leaving selection mode) or closes an open panel.
    void toggleAddPanel();
    // Opens (or replaces) the edit form, leaving selection mode.
    void openEditPanel(const PasswordEntry& entry);
    void closePanel();
    // The stored entries as last loaded: an edit panel whose entry is gone
    // closes, so saving it cannot bring a deleted entry back.
    void entriesLoaded(const std::vector<PasswordEntry>& entries);

signals:
    // Search text, group filter or sort order changed: the list is rebuilt.
    void listChanged();
    void selectionChanged();
    void panelChanged();

private:
    void _setSelectionMode(bool on);

    QString _searchText;
    QString _groupFilter;
    PasswordSortOrder _sortOrder = PasswordSortOrder::createdAtDescending;
    bool _selectionMode = false;
    QStringList _selected;
    QSet<QString> _selectedSet;
    Panel _panel = Panel::closed;
    std::optional<PasswordEntry> _entryInPanel;
};

}  // namespace qm
