/*
 * Lists the items a health report finds fault with and lets the user edit one, leave one out, or
 * choose a file of breached passwords. The report does the checking; its changed signal leads to
 * _show, which reloads the model, puts the current row back and sets the status text and buttons.
 * Editing ends the dialog with the chosen entry, while the other two actions are coroutines that
 * wait for the report and show a notice on failure. The item actions do nothing while a check is
 * running.
 */
#include "ui/health/PasswordHealthDialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "state/health/HealthReport.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/foundation/PlainText.h"
#include "ui/health/HealthListModel.h"
#include "ui/health/HealthRowDelegate.h"
#include "ui/widgets/DialogHeader.h"
#include "ui/widgets/FilePicker.h"

namespace qm {

namespace {

QString noBreachFile() {
    // The context is named in full because a free function has no tr() of the dialog; the
    // constructor and _show share this text.
    return QCoreApplication::translate("qm::PasswordHealthDialog", "泄露密码文件：未选择");
}

}  // namespace

PasswordHealthDialog::PasswordHealthDialog(Registry& registry, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("qmPasswordHealthDialog"));
    setWindowTitle(tr("密码健康"));
    setMinimumSize(560, 520);
    resize(620, 600);
    const ThemeColors& c = AppTheme::current().colors;
    // The model holds a reference to the report, so the report is created first.
    _report = new HealthReport(registry, this);
    _model = new HealthListModel(*_report, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);

    auto* header = new DialogHeader(QStringLiteral("shield"), tr("密码健康"), this);
    _close = header->closeButton();
    layout->addWidget(header);

    _status = new PlainLabel(this);
    _status->setObjectName(QStringLiteral("qmHealthStatus"));
    _status->setProperty("muted", true);
    _status->setWordWrap(true);
    layout->addWidget(_status);

    auto* breachRow = new QHBoxLayout;
    breachRow->setSpacing(10);
    _breach = new PlainLabel(noBreachFile(), this);
    _breach->setObjectName(QStringLiteral("qmHealthBreachFile"));
    _breach->setProperty("muted", true);
    _breach->setWordWrap(true);
    _pickBreach = new QPushButton(tr("选择泄露密码文件…"), this);
    _pickBreach->setIcon(Icons::icon(QStringLiteral("folder_open"), c.primary, 18));
    // Buttons in a dialog are auto-default and would take Enter while focused. Switched off here
    // and on the next two, so Enter stays with the edit button.
    _pickBreach->setAutoDefault(false);
    breachRow->addWidget(_breach, 1);
    breachRow->addWidget(_pickBreach);
    layout->addLayout(breachRow);

    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("qmHealthList"));
    _list->setAccessibleName(tr("需要注意的项目"));
    _list->setModel(_model);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setItemDelegate(new HealthRowDelegate(_list));
    // Valid because the delegate's row height depends on the font alone; the view can then measure
    // one row for all.
    _list->setUniformItemSizes(true);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setSpacing(2);
    layout->addWidget(_list, 1);

    auto* buttons = new QHBoxLayout;
    _ignore = new QPushButton(tr("忽略"), this);
    _ignore->setToolTip(tr("不再检查此项目"));
    _ignore->setAutoDefault(false);
    _closeButton = new QPushButton(tr("关闭"), this);
    _closeButton->setProperty("variant", "text");
    _closeButton->setAutoDefault(false);
    _edit = new QPushButton(tr("编辑"), this);
    _edit->setProperty("variant", "filled");
    _edit->setDefault(true);
    buttons->addWidget(_ignore);
    buttons->addStretch(1);
    buttons->addWidget(_closeButton);
    buttons->addWidget(_edit);
    layout->addLayout(buttons);

    // Tab goes from the file button through the list and the bottom row, and reaches the close
    // button of the header last.
    setTabOrder(_pickBreach, _list);
    setTabOrder(_list, _ignore);
    setTabOrder(_ignore, _closeButton);
    setTabOrder(_closeButton, _edit);
    setTabOrder(_edit, _close);

    connect(_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(_edit, &QPushButton::clicked, this, &PasswordHealthDialog::editCurrent);
    // The returned task is dropped, so nobody waits for the coroutine; it has to check for itself
    // that the dialog still exists.
    connect(_ignore, &QPushButton::clicked, this, [this] { ignoreCurrent(); });
    connect(_pickBreach, &QPushButton::clicked, this, [this] { pickBreachFile(); });
    // Enter reaches the default button ("编辑"); a double click does the same.
    connect(_list, &QListView::doubleClicked, this, &PasswordHealthDialog::editCurrent);
    connect(_report, &HealthReport::changed, this, &PasswordHealthDialog::_show);
    // Must come after setModel, which gives the view a new selection model. A model reset clears
    // the current row without this signal, which is why _show sets the same two buttons itself.
    connect(_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        const bool chosen = !_currentId().isEmpty() && !_report->isRunning();
        _edit->setEnabled(chosen);
        _ignore->setEnabled(chosen);
    });

    // Puts the dialog in a defined state before the check starts. The changed signal is already
    // connected, so what refresh() reports is not missed.
    _show();
    _list->setFocus();
    _report->refresh();
}

QString PasswordHealthDialog::_currentId() const {
    // Without a current row the index is invalid, its row is -1 and the id comes back empty.
    return _model->idAt(_list->currentIndex().row());
}

void PasswordHealthDialog::_show() {
    // Read before the model reset, which loses it. No current row counts as 0, so the first item
    // is chosen when results first arrive.
    const int row = std::max(0, _list->currentIndex().row());
    _model->refresh();
    const int count = _model->rowCount();
    if (_report->isRunning()) {
        _status->setText(tr("正在检查…"));
    } else if (!_report->failure().isEmpty()) {
        _status->setText(tr("无法检查: ") + _report->failure());
    } else if (count == 0) {
        _status->setText(tr("已检查 %1 个项目，没有需要注意的项目").arg(_report->checkedCount()));
    } else {
        _status->setText(tr("已检查 %1 个项目，%2 个需要注意").arg(_report->checkedCount()).arg(count));
    }
    if (count > 0) {
        // Keeps the place in the list when it gets shorter. With row 4 of 5 current and one item
        // gone, min(4, 3) picks the new last row; with row 1 current, the item that moved up takes
        // its place.
        _list->setCurrentIndex(_model->index(std::min(row, count - 1)));
    }
    const QString path = _report->breachFilePath();
    _breach->setText(path.isEmpty() ? noBreachFile() : tr("泄露密码文件：") + QFileInfo(path).fileName());
    // The label shows just the file name, the tooltip the full path. An empty path leaves no
    // tooltip.
    setPlainToolTip(_breach, path);
    const bool chosen = !_currentId().isEmpty() && !_report->isRunning();
    _edit->setEnabled(chosen);
    _ignore->setEnabled(chosen);
    _pickBreach->setEnabled(!_report->isRunning());
}

void PasswordHealthDialog::editCurrent() {
    const QString id = _currentId();
    // A double click arrives here even when the edit button is disabled, so the condition is
    // tested again.
    if (id.isEmpty() || _report->isRunning()) {
        return;
    }
    // When the report has no entry for the id, the dialog stays open. Otherwise it closes with a
    // result distinct from QDialog's Rejected (0) and Accepted (1).
    _chosen = _report->entry(id);
    if (_chosen) {
        done(editResult);
    }
}

QCoro::Task<> PasswordHealthDialog::ignoreCurrent() {
    const QString id = _currentId();
    if (id.isEmpty() || _report->isRunning()) {
        co_return;
    }
    // The dialog can be destroyed while the save is awaited. The pointer then turns null, and no
    // member may be touched after the wait until it has been checked.
    QPointer<PasswordHealthDialog> self(this);
    QCoro::Task<bool> ignoring = _report->ignore(id);
    const bool saved = co_await ignoring;
    if (!self) {
        co_return;
    }
    if (!saved) {
        NoticeOverlay::show(this, tr("无法保存忽略标记"), NoticeKind::failure);
    }
    // Back to the list after the button press, so the arrow keys go on from the current row.
    _list->setFocus();
}

QCoro::Task<> PasswordHealthDialog::pickBreachFile() {
    QPointer<PasswordHealthDialog> self(this);
    const QString title = tr("选择泄露密码文件");
    const QStringList filters{tr("文本文件 (*.txt)"), tr("所有文件 (*)")};
    const QString name = QStringLiteral("qmBreachFileDialog");
    QCoro::Task<std::optional<QString>> picking = pickExistingFile(this, title, filters, name);
    const std::optional<QString> path = co_await picking;
    // Ends here when no path came back or the dialog went away in the meantime.
    if (!path || !self) {
        co_return;
    }
    QCoro::Task<std::optional<QString>> breachLoading = self->_report->useBreachFile(*path);
    const std::optional<QString> failure = co_await breachLoading;
    // The second wait needs a second check. A value here is the text of a failure; none means the
    // file was taken.
    if (self && failure) {
        NoticeOverlay::show(self, tr("无法打开泄露密码文件: ") + *failure, NoticeKind::failure);
    }
}

}  // namespace qm
