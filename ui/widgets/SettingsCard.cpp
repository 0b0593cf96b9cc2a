/*
 * Builds cards of settings rows and routes each way of using a row to one callback. A mouse click,
 * a key press and an assistive technology's press all end in activate(), which runs the tap
 * action, while a row with a switch reacts only through that switch. The switch shows the stored
 * value rather than the user's wish: a click is reported to the owner, who answers with
 * setSwitchValue(). The card keeps rows and dividers in two parallel lists, so that a row can be
 * hidden together with its divider.
 */
#include "ui/widgets/SettingsCard.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "ui/foundation/AppTheme.h"
#include "ui/foundation/PlainText.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/ToggleSwitch.h"

namespace qm {

namespace {

class SettingsRowAccessible : public QAccessibleWidget {
public:
    explicit SettingsRowAccessible(SettingsRow* row) : QAccessibleWidget(row, QAccessible::PushButton) {}

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == pressAction()) {
            static_cast<SettingsRow*>(widget())->activate();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }
};

QAccessibleInterface* settingsRowFactory(const QString&, QObject* object) {
    auto* row = qobject_cast<SettingsRow*>(object);
    // Being actionable is checked when the interface is requested. For other objects and for rows
    // without a tap action, the null result leaves the choice to other factories or to Qt's
    // default, so a row with a switch is not announced as a button.
    if (row != nullptr && row->isActionable()) {
        return new SettingsRowAccessible(row);
    }
    return nullptr;
}

}  // namespace

SettingsRow::SettingsRow(const SettingsItem& item, QWidget* parent) : QFrame(parent), _onTap(item.onTap) {
    // The static initializer registers the factory once, with the first row made, however many
    // rows follow.
    static const bool accessible = [] {
        QAccessible::installFactory(settingsRowFactory);
        return true;
    }();
    (void)accessible;
    setObjectName(QStringLiteral("qmSettingsRow"));
    setProperty("settingsRow", true);
    setAccessibleName(item.title);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 12, 12);
    layout->setSpacing(16);
    layout->addWidget(new IconLabel(
        item.icon, 22, [] { return AppTheme::current().colors.primary; }, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    _title = new PlainLabel(item.title, this);
    _title->setProperty("textStyle", "rowTitle");
    _subtitle = new PlainLabel(item.subtitle, this);
    _subtitle->setProperty("muted", true);
    _subtitle->setProperty("textStyle", "rowSubtitle");
    _subtitle->setWordWrap(true);
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    layout->addLayout(texts, 1);
    if (item.switchValue) {
        // Dropping the tap action makes isActionable() false, so clicks beside the switch do
        // nothing and the row takes no focus of its own.
        _onTap = nullptr;
        _switch = new ToggleSwitch(item.title, this);
        _switch->setChecked(*item.switchValue);
        // The switch is what gets the focus here, so it carries the subtitle as its description;
        // setSubtitle() follows the same split.
        _switch->setAccessibleDescription(item.subtitle);
        if (item.onSwitch) {
            // The switch shows the stored value: flip it back until the owner
            // publishes the new one.
            connect(_switch, &QAbstractButton::clicked, this, [this, onSwitch = item.onSwitch](bool on) {
                // By the time clicked arrives, the button has already flipped. With a stored value
                // of off, a click gives on = true, the switch goes back to off, and onSwitch(true)
                // runs. setChecked() does not emit clicked, so this causes no loop. The flip back
                // must come before the callback, or it would undo a value the owner sets from
                // within it.
                _switch->setChecked(!on);
                onSwitch(on);
            });
        }
        layout->addWidget(_switch);
    } else if (_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleDescription(item.subtitle);
        layout->addWidget(new IconLabel(
            QStringLiteral("chevron_right"), 20, [] { return AppTheme::current().colors.outline; }, this));
    }
}

QString SettingsRow::title() const {
    return _title->text();
}

QString SettingsRow::subtitle() const {
    return _subtitle->text();
}

void SettingsRow::setSubtitle(const QString& text) {
    _subtitle->setText(text);
    if (_switch != nullptr) {
        _switch->setAccessibleDescription(text);
    } else {
        setAccessibleDescription(text);
    }
}

void SettingsRow::setSwitchValue(bool on) {
    if (_switch != nullptr) {
        _switch->setChecked(on);
    }
}

void SettingsRow::activate() {
    if (_onTap) {
        _onTap();
    }
}

void SettingsRow::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the row cancels the click, as with an ordinary button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        activate();
    }
}

void SettingsRow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // Without a tap action the key goes on to the base class, so that a parent widget can
            // still handle it.
            if (_onTap) {
                activate();
                return;
            }
            break;
        default:
            break;
    }
    QFrame::keyPressEvent(event);
}

SettingsCard::SettingsCard(const QString& title, const QString& icon, const QList<SettingsItem>& items,
                           QWidget* parent)
    : QFrame(parent) {
    setProperty("outlinedCard", true);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(8, 8, 8, 12);
    _layout->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    header->setSpacing(12);
    auto* headerIcon = new IconLabel(
        icon, 20, [] { return AppTheme::current().colors.primary; }, this);
    headerIcon->setTile(36, 10, [] { return AppTheme::current().colors.primaryContainer; });
    auto* titleLabel = new PlainLabel(title, this);
    titleLabel->setProperty("textStyle", "cardTitle");
    header->addWidget(headerIcon);
    header->addWidget(titleLabel, 1);
    _layout->addLayout(header);
    for (const SettingsItem& item : items) {
        addRow(item);
    }
}

SettingsRow* SettingsCard::addRow(const SettingsItem& item) {
    // The first row gets no divider, so there is one divider fewer than rows: three rows have two.
    // setRowVisible() relies on this offset.
    if (!_rows.isEmpty()) {
        auto* divider = new QFrame(this);
        divider->setProperty("divider", true);
        _layout->addWidget(divider);
        _dividers.append(divider);
    }
    auto* row = new SettingsRow(item, this);
    _layout->addWidget(row);
    _rows.append(row);
    return row;
}

void SettingsCard::setRowVisible(SettingsRow* row, bool visible) {
    const int index = _rows.indexOf(row);
    // A row that is not in this card, null included, gives index -1 and is ignored.
    if (index < 0) {
        return;
    }
    row->setVisible(visible);
    if (index > 0) {
        // The row at index 2, for example, goes with _dividers[1].
        _dividers[index - 1]->setVisible(visible);
    }
}

}  // namespace qm
