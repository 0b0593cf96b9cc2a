/*
 * Builds a titled card whose stacked body shows either a list of log entries or a notice that
 * there are none. Entries come from filteredLogsProvider, are narrowed to the current tab by
 * logsOfType and go into the model that feeds the list. A tab change and a provider update both
 * run _refresh, which works everything out again from the current state. The constructor creates
 * the tabs, the model and the stack before its first _refresh, because that call uses all three.
 */
#include "ui/logs/LogsLayout.h"

#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "state/logs/LogListNotifier.h"
#include "ui/foundation/AppTheme.h"
#include "ui/logs/LogListModel.h"
#include "ui/logs/LogsScreen.h"
#include "ui/widgets/IconLabel.h"

namespace qm {

LogsLayout::LogsLayout(Registry& registry, QWidget* parent) : QWidget(parent), _registry(registry) {
    setObjectName(QStringLiteral("qmLogsLayout"));
    setProperty("qmPage", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 24);
    layout->setSpacing(8);
    auto* title = new QLabel(tr("敏感操作日志"), this);
    title->setProperty("pageTitle", true);
    title->setProperty("accentTitle", true);
    auto* line = new QLabel(tr("记录所有敏感操作，包括查看、添加、编辑和删除密码"), this);
    line->setProperty("muted", true);
    layout->addWidget(title);
    layout->addWidget(line);
    _tabs = newLogTabBar(this);
    layout->addWidget(_tabs);

    auto* card = new QFrame(this);
    card->setProperty("card", true);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(8, 8, 8, 8);
    _body = new QStackedWidget(card);
    _model = new LogListModel(this);
    _list = new QListView(_body);
    // Entries wrap to the width: their heights are measured again when it changes.
    _list->setResizeMode(QListView::Adjust);
    _list->setObjectName(QStringLiteral("qmLogSectionList"));
    _list->setAccessibleName(tr("操作日志列表"));
    _list->setModel(_model);
    // A view does not take ownership of its delegate, so the list is passed as the parent to have
    // it deleted along with the list.
    _list->setItemDelegate(new LogEntryDelegate(LogEntryDelegate::Style::section, _list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The order of the two addWidget calls on the stack fixes the page numbers: the list is 0 and
    // the empty notice 1, as _refresh and emptyText expect.
    _body->addWidget(_list);
    auto* empty = new QWidget(_body);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(
        new IconLabel(
            QStringLiteral("note"), 56, [] { return AppTheme::current().colors.outline; }, empty),
        0, Qt::AlignHCenter);
    _empty = new QLabel(tr("暂无操作日志"), empty);
    _empty->setProperty("muted", true);
    _empty->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(_empty);
    emptyLayout->addStretch(2);
    _body->addWidget(empty);
    cardLayout->addWidget(_body);
    layout->addWidget(card, 1);

    connect(_tabs, &QTabBar::currentChanged, this, [this] { _refresh(); });
    _registry.read(filteredLogsProvider)->listen(this, [this](const LogSnapshot&) { _refresh(); });
    _refresh();
}

void LogsLayout::_refresh() {
    _model->setEntries(
        logsOfType(_registry.read(filteredLogsProvider)->state(), logTypeOfTab(_tabs->currentIndex())));
    // Read after setEntries, so the row count already reflects the new tab and level: 5 rows show
    // page 0, 0 rows show page 1.
    _body->setCurrentIndex(_model->rowCount() > 0 ? 0 : 1);
}

QString LogsLayout::emptyText() const {
    return _body->currentIndex() == 1 ? _empty->text() : QString();
}

}  // namespace qm
