/*
 * Lists the earlier versions of one item and turns a press on one of three buttons into a signal
 * about the chosen version. The constructor keeps its own copy of the versions and adds one list
 * row per version in the same order, so a row number doubles as an index into _versions. A change
 * of the current row runs _updateButtons() and a press asks _current(), so the enabled state and
 * the action judge the same row. Nothing is decrypted, copied or restored here; whoever receives
 * the signals does that.
 */
#include "ui/passwords/PasswordHistoryPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/PlainText.h"

namespace qm {

namespace {

QPushButton* smallButton(const QString& text, const QString& icon, QWidget* parent) {
    auto* button = new QPushButton(Icons::icon(icon, AppTheme::current().colors.primary, 16), text, parent);
    button->setAccessibleName(text);
    button->setProperty("variant", "text");
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// An unknown field name is passed through as it is, so {"title", "pin"} gives "标题、pin" and no
// change is dropped. An empty list gives an empty string, which the constructor takes as the sign
// to show the time alone.
QString PasswordHistoryPanel::changedText(const QStringList& fields) {
    QStringList labels;
    for (const QString& field : fields) {
        if (field == QLatin1String("title")) {
            labels << tr("标题");
        } else if (field == QLatin1String("website")) {
            labels << tr("网址");
        } else if (field == QLatin1String("username")) {
            labels << tr("用户名");
        } else if (field == QLatin1String("password")) {
            labels << tr("密码");
        } else if (field == QLatin1String("notes")) {
            labels << tr("备注");
        } else if (field == QLatin1String("groupId")) {
            labels << tr("分组");
        } else if (field == QLatin1String("type")) {
            labels << tr("类型");
        } else if (field == QLatin1String("customFields")) {
            labels << tr("自定义字段");
        } else if (field == QLatin1String("syncEnabled")) {
            labels << tr("同步");
        } else {
            labels << field;
        }
    }
    return labels.join(tr("、"));
}

PasswordHistoryPanel::PasswordHistoryPanel(QString entryId, std::vector<ItemHistory::Version> versions,
                                           QWidget* parent)
    : QWidget(parent), _entryId(std::move(entryId)), _versions(std::move(versions)) {
    setObjectName(QStringLiteral("qmPasswordHistory"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* title = new QLabel(tr("历史记录"), this);
    title->setProperty("fieldLabel", true);
    layout->addWidget(title);

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("qmHistoryList"));
    _list->setAccessibleName(tr("历史记录"));
    title->setBuddy(_list);
    for (const ItemHistory::Version& version : _versions) {
        // The title as it was is text from outside: a list item shows it as plain text.
        const QString when = version.changedAt.dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        const QString changed = changedText(version.changedFields);
        // Constructing the item with _list as parent appends it at once and hands it over, which
        // keeps row n equal to _versions[n].
        auto* item = new QListWidgetItem(
            changed.isEmpty() ? when : when + QStringLiteral(" · ") + tr("修改了") + changed, _list);
        item->setToolTip(plainToolTip(version.entry.title + QStringLiteral(" · ") + version.entry.username));
    }
    // Room for two to five rows of 30 pixels plus 8: one version gives 68, three give 98, nine
    // give 158 and the list scrolls.
    _list->setFixedHeight(std::min<int>(5, std::max<int>(2, int(_versions.size()))) * 30 + 8);
    _empty = new QLabel(tr("暂无历史记录"), this);
    _empty->setProperty("muted", true);
    layout->addWidget(_list);
    layout->addWidget(_empty);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    _reveal = smallButton(tr("显示密码"), QStringLiteral("eye"), this);
    _copy = smallButton(tr("复制密码"), QStringLiteral("copy"), this);
    _restore = smallButton(tr("恢复此版本"), QStringLiteral("restore"), this);
    _reveal->setObjectName(QStringLiteral("qmHistoryReveal"));
    _copy->setObjectName(QStringLiteral("qmHistoryCopy"));
    _restore->setObjectName(QStringLiteral("qmHistoryRestore"));
    row->addWidget(_reveal);
    row->addWidget(_copy);
    row->addStretch(1);
    row->addWidget(_restore);
    layout->addLayout(row);

    const bool any = !_versions.empty();
    _list->setVisible(any);
    _empty->setVisible(!any);
    // The first row is chosen before the signals are connected, so the call to _updateButtons() at
    // the end sets the first button state, with or without versions.
    if (any) {
        _list->setCurrentRow(0);
    }
    connect(_list, &QListWidget::currentRowChanged, this, [this] { _updateButtons(); });
    connect(_reveal, &QPushButton::clicked, this, [this] {
        if (const ItemHistory::Version* version = _current()) {
            // The reference points into _versions; a slot that goes on after the emit has to copy
            // the entry.
            emit revealRequested(version->entry);
        }
    });
    connect(_copy, &QPushButton::clicked, this, [this] {
        if (const ItemHistory::Version* version = _current()) {
            emit copyRequested(version->entry);
        }
    });
    connect(_restore, &QPushButton::clicked, this, [this] {
        if (_current()) {
            emit restoreRequested(_entryId, _list->currentRow());
        }
    });
    _updateButtons();
}

// Null when no row is current (Qt reports -1). The pointer stays good for the panel's life,
// because _versions does not change after construction.
const ItemHistory::Version* PasswordHistoryPanel::_current() const {
    const int row = _list->currentRow();
    return row >= 0 && row < int(_versions.size()) ? &_versions[std::size_t(row)] : nullptr;
}

// A version that cannot be read may still be restored, but neither shown nor copied. Without
// versions the buttons vanish altogether.
void PasswordHistoryPanel::_updateButtons() {
    const ItemHistory::Version* version = _current();
    const bool readable = version && !version->entry.unreadable;
    _reveal->setEnabled(readable);
    _copy->setEnabled(readable);
    _restore->setEnabled(version != nullptr);
    _reveal->setVisible(!_versions.empty());
    _copy->setVisible(!_versions.empty());
    _restore->setVisible(!_versions.empty());
}

}  // namespace qm
