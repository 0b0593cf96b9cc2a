#pragma once

#include <QHash>
#include <QScrollArea>
#include <QString>

#include "state/passwords/PasswordGroupsNotifier.h"

class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace qm {

// The group filter row: "全部", one chip per group with a delete mark, and
// the round add button while fewer than five groups exist.
class GroupChipsRow : public QScrollArea {
    Q_OBJECT
public:
    explicit GroupChipsRow(QWidget* parent = nullptr);

    // Rebuilds the chips (at most six, so rebuilding is cheap).
    void show(const PasswordGroupsState& groups, const QString& filter);

    QPushButton* allChip() const { return _all; }
    QPushButton* chipFor(const QString& groupId) const;
    QToolButton* deleteMarkFor(const QString& groupId) const;
    QToolButton* addButton() const { return _add; }

signals:
    // Empty: "全部".
    void filterChosen(const QString& groupId);
    void deleteRequested(const PasswordGroup& group);
    void addRequested();

private:
    void _clear();

    QWidget* _content;
    QHBoxLayout* _layout;
    QHash<QString, QPushButton*> _chips;
    QHash<QString, QToolButton*> _marks;
    QPushButton* _all = nullptr;
    QToolButton* _add = nullptr;
};

}  // namespace qm
