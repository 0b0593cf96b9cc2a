/*
 * Holds the view state of the passwords page and tells listeners about changes through signals,
 * after which they read the getters again. The search, group and sort setters stay silent when the
 * value is unchanged. The selection is kept twice, as a list for order and a set for fast lookup,
 * and both must change together. Opening a panel ends selection mode, and reloaded entries can
 * close the edit panel.
 */
#include "state/passwords/PasswordsPageState.h"

#include <algorithm>

namespace qm {

void PasswordsPageState::setSearchText(const QString& text) {
    if (text == _searchText) {
        return;
    }
    _searchText = text;
    emit listChanged();
}

void PasswordsPageState::setGroupFilter(const QString& groupId) {
    if (groupId == _groupFilter) {
        return;
    }
    _groupFilter = groupId;
    emit listChanged();
}

void PasswordsPageState::groupDeleted(const QString& groupId) {
    if (!groupId.isEmpty() && groupId == _groupFilter) {
        setGroupFilter(QString());
    }
}

void PasswordsPageState::setSortOrder(PasswordSortOrder order) {
    if (order == _sortOrder) {
        return;
    }
    _sortOrder = order;
    emit listChanged();
}

void PasswordsPageState::_setSelectionMode(bool on) {
    _selectionMode = on;
    if (!on) {
        _selected.clear();
        _selectedSet.clear();
    }
    emit selectionChanged();
}

void PasswordsPageState::toggleSelectionMode() {
    _setSelectionMode(!_selectionMode);
}

void PasswordsPageState::toggleSelected(const QString& id) {
    // QSet::remove() tells whether the id was selected, so one lookup picks the direction. With
    // [a, b] selected, toggling a leaves [b]; toggling it again gives [b, a].
    if (_selectedSet.remove(id)) {
        _selected.removeOne(id);
    } else {
        _selectedSet.insert(id);
        _selected.append(id);
    }
    emit selectionChanged();
}

void PasswordsPageState::startSelectionWith(const QString& id) {
    if (_selectionMode) {
        return;
    }
    _selectionMode = true;
    _selected = {id};
    _selectedSet = {id};
    emit selectionChanged();
}

void PasswordsPageState::selectAll(const std::vector<PasswordEntry>& entries) {
    for (const PasswordEntry& entry : entries) {
        if (!_selectedSet.contains(entry.id)) {
            _selectedSet.insert(entry.id);
            _selected.append(entry.id);
        }
    }
    emit selectionChanged();
}

void PasswordsPageState::clearSelection() {
    _setSelectionMode(false);
}

void PasswordsPageState::toggleAddPanel() {
    if (isPanelOpen()) {
        closePanel();
        return;
    }
    _panel = Panel::add;
    _entryInPanel.reset();
    clearSelection();
    emit panelChanged();
}

void PasswordsPageState::openEditPanel(const PasswordEntry& entry) {
    // The panel and its entry are set before the selection is cleared, so a slot run directly by
    // selectionChanged already sees the new panel.
    _panel = Panel::edit;
    _entryInPanel = entry;
    clearSelection();
    emit panelChanged();
}

void PasswordsPageState::closePanel() {
    _panel = Panel::closed;
    _entryInPanel.reset();
    emit panelChanged();
}

void PasswordsPageState::entriesLoaded(const std::vector<PasswordEntry>& entries) {
    if (_panel != Panel::edit || !_entryInPanel) {
        return;
    }
    // A reference into _entryInPanel, which closePanel() resets, so it must not be used after that
    // call.
    const QString& id = _entryInPanel->id;
    if (std::none_of(entries.begin(), entries.end(), [&](const PasswordEntry& e) { return e.id == id; })) {
        closePanel();
    }
}

}  // namespace qm
