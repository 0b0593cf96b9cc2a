/*
 * Builds a row of filter chips from a groups state and reports clicks to its owner. show()
 * discards the old buttons and makes new ones, so pointers from allChip(), chipFor() or
 * deleteMarkFor() hold only until the next call. The row stores no filter of its own: a click just
 * emits a signal, and the chosen filter comes back in through the next show(). The group id kept
 * as a property on chips and delete marks lets focus be found again after a rebuild.
 */
#include "ui/passwords/GroupChipsRow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include "state/passwords/GroupRules.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/PlainText.h"
#include "ui/widgets/ProgressRing.h"

namespace qm {

namespace {

const char* groupIdProperty = "qmGroupId";
constexpr int chipsHeight = 48;

}  // namespace

GroupChipsRow::GroupChipsRow(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("qmGroupChips"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(chipsHeight);
    // Room for the scroll bar below the chips while it shows, so it never
    // covers them.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        // A maximum above 0 means the chips are wider than the viewport. With a bar 12 high the
        // row grows from 48 to 60, and returns to 48 once everything fits.
        setFixedHeight(chipsHeight + (maximum > 0 ? horizontalScrollBar()->sizeHint().height() : 0));
    });
    _content = new QWidget(this);
    _content->setObjectName(QStringLiteral("qmGroupChipsContent"));
    _layout = new QHBoxLayout(_content);
    _layout->setContentsMargins(0, 4, 0, 4);
    _layout->setSpacing(8);
    setWidget(_content);
    viewport()->setAutoFillBackground(false);
    _content->setAutoFillBackground(false);
}

// The widgets go through deleteLater() because a rebuild can start inside the click signal of one
// of them, and deleting the sender at once would pull it away while it still runs. hide() takes
// them off the screen until then.
void GroupChipsRow::_clear() {
    while (QLayoutItem* item = _layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands over the layout item; deleting it does not delete the widget.
        delete item;
    }
    // Forget the dying buttons, so that the accessors return null instead of them.
    _chips.clear();
    _marks.clear();
    _all = nullptr;
    _add = nullptr;
}

// This overload hides QWidget::show() for callers that use the GroupChipsRow type.
void GroupChipsRow::show(const PasswordGroupsState& groups, const QString& filter) {
    // Keep keyboard focus on the same chip across the rebuild.
    QString focusedId;
    bool hadFocus = false;
    // focusWidget() also remembers a child that had focus earlier, so hasFocus() is needed to
    // avoid pulling focus back from elsewhere.
    if (QWidget* focused = _content->focusWidget(); focused != nullptr && focused->hasFocus()) {
        hadFocus = true;
        focusedId = focused->property(groupIdProperty).toString();
    }
    _clear();
    if (groups.isLoading()) {
        _layout->addWidget(new ProgressRing(24, _content));
        _layout->addStretch(1);
        return;
    }
    // Neither loading nor data: the row stays empty and allChip() and addButton() stay null.
    const PasswordGroupList* list = groups.dataOrNull();
    if (list == nullptr) {
        _layout->addStretch(1);
        return;
    }
    const ThemeColors& colors = AppTheme::current().colors;
    _all = new QPushButton(tr("全部"), _content);
    _all->setProperty("chip", true);
    _all->setCheckable(true);
    _all->setChecked(filter.isEmpty());
    _all->setProperty(groupIdProperty, QString());
    _all->setCursor(Qt::PointingHandCursor);
    connect(_all, &QPushButton::clicked, this, [this] { emit filterChosen(QString()); });
    _layout->addWidget(_all);
    QWidget* refocus = hadFocus && focusedId.isEmpty() ? _all : nullptr;

    for (const PasswordGroup& group : groupRules::inListOrder(*list)) {
        auto* chip = new QPushButton(mnemonicSafe(group.name), _content);
        chip->setProperty("chip", true);
        chip->setCheckable(true);
        // A filter that matches no group leaves all chips unchecked, "全部" included, since it is
        // checked only for an empty filter.
        chip->setChecked(filter == group.id);
        chip->setProperty(groupIdProperty, group.id);
        chip->setCursor(Qt::PointingHandCursor);
        const QString id = group.id;
        // The click has already toggled the chip, so clicking the chosen one arrives with checked
        // false and clears the filter.
        connect(chip, &QPushButton::clicked, this,
                [this, id](bool checked) { emit filterChosen(checked ? id : QString()); });
        auto* mark = new QToolButton(_content);
        mark->setObjectName(QStringLiteral("qmDeleteGroup"));
        mark->setIcon(Icons::icon(QStringLiteral("close"), colors.onSurfaceVariant, 14));
        mark->setIconSize(QSize(14, 14));
        mark->setAutoRaise(true);
        mark->setToolTip(tr("删除分组"));
        mark->setAccessibleName(tr("删除分组 ") + group.name);
        mark->setProperty(groupIdProperty, group.id);
        mark->setCursor(Qt::PointingHandCursor);
        // The click comes long after the loop, so the lambda needs its own copy of the group.
        const PasswordGroup copy = group;
        connect(mark, &QToolButton::clicked, this, [this, copy] { emit deleteRequested(copy); });
        _chips.insert(group.id, chip);
        _marks.insert(group.id, mark);
        _layout->addWidget(chip);
        _layout->addWidget(mark);
        _layout->addSpacing(4);
        if (hadFocus && focusedId == group.id && refocus == nullptr) {
            refocus = chip;
        }
    }
    if (static_cast<int>(list->size()) < groupRules::maxGroups) {
        _add = new QToolButton(_content);
        _add->setObjectName(QStringLiteral("qmAddGroup"));
        _add->setIcon(Icons::icon(QStringLiteral("add"), colors.primary, 18));
        _add->setIconSize(QSize(18, 18));
        _add->setFixedSize(32, 32);
        _add->setToolTip(tr("新增分组"));
        _add->setAccessibleName(tr("新增分组"));
        _add->setCursor(Qt::PointingHandCursor);
        connect(_add, &QToolButton::clicked, this, &GroupChipsRow::addRequested);
        _layout->addWidget(_add);
    }
    _layout->addStretch(1);
    // Stays null when the focused group is gone or focus was outside the row.
    if (refocus != nullptr) {
        refocus->setFocus();
    }
}

QPushButton* GroupChipsRow::chipFor(const QString& groupId) const {
    return _chips.value(groupId);
}

QToolButton* GroupChipsRow::deleteMarkFor(const QString& groupId) const {
    return _marks.value(groupId);
}

}  // namespace qm
