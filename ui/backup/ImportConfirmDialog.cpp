/*
 * Shows what a chosen backup file contains and asks whether to import it. The constructor builds
 * three stacked pages (spinner, error, rows) and then starts the loader, which runs as a
 * coroutine. Its result goes to _show(), which picks the error page or fills the rows, and only
 * the latter enables the confirm button. The caller learns the decision from the dialog's result
 * code.
 */
#include "ui/backup/ImportConfirmDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/foundation/AppTheme.h"
#include "ui/widgets/DialogButtons.h"
#include "ui/widgets/DialogHeader.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/ProgressRing.h"

namespace qm {

namespace {

// Handed to the icon as a function, so the colour is looked up in the theme current at the time of
// the call.
QColor warningColor() {
    return AppTheme::current().colors.warning;
}

}  // namespace

ImportConfirmDialog::ImportConfirmDialog(QString filePath, InfoLoader loader, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("qmImportConfirmDialog"));
    setWindowTitle(tr("确认导入备份"));
    setMaximumWidth(500);
    setMinimumWidth(440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);

    auto* header = new DialogHeader(QStringLiteral("upload_file"), tr("确认导入备份"), this);
    _close = header->closeButton();
    layout->addWidget(header);

    auto* warning = new QFrame(this);
    warning->setObjectName(QStringLiteral("qmImportWarning"));
    auto* warningRow = new QHBoxLayout(warning);
    warningRow->setContentsMargins(14, 12, 14, 12);
    warningRow->setSpacing(10);
    warningRow->addWidget(new IconLabel(QStringLiteral("warning"), 20, warningColor, warning), 0,
                          Qt::AlignTop);
    auto* warningText = new QLabel(tr("导入备份将覆盖现有数据，建议先导出当前数据作为备份。"), warning);
    warningText->setWordWrap(true);
    warningRow->addWidget(warningText, 1);
    layout->addWidget(warning);

    auto* bodyHost = new QWidget(this);
    _body = new QStackedLayout(bodyHost);
    auto* spinnerPage = new QWidget(bodyHost);
    auto* spinnerLayout = new QHBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new ProgressRing(32, spinnerPage), 0, Qt::AlignCenter);
    // The first page added to a stacked layout becomes the current one, so the spinner shows until
    // _show() switches pages.
    _body->addWidget(spinnerPage);

    _error = new QLabel(tr("无法读取备份文件信息"), bodyHost);
    _error->setAlignment(Qt::AlignCenter);
    _error->setProperty("tone", "error");
    _body->addWidget(_error);

    _rows = new QWidget(bodyHost);
    auto* rowsLayout = new QVBoxLayout(_rows);
    rowsLayout->setContentsMargins(4, 0, 4, 0);
    rowsLayout->setSpacing(10);
    _body->addWidget(_rows);
    layout->addWidget(bodyHost);

    auto* buttons = new DialogButtons(this);
    _cancel = buttons->cancelButton();
    _confirm = new QPushButton(tr("确认导入"), this);
    _confirm->setObjectName(QStringLiteral("qmImportConfirm"));
    // Stays off until a summary was read, so an unreadable file cannot be confirmed, not even with
    // Enter.
    _confirm->setEnabled(false);
    _confirm->setDefault(true);
    buttons->addConfirm(_confirm);
    layout->addLayout(buttons);

    connect(_confirm, &QPushButton::clicked, this, &QDialog::accept);
    _cancel->setFocus();

    // Must stay last: the coroutine runs straight away up to its first suspension, and with a
    // loader that finishes at once it reaches _show(), which uses the pages and buttons created
    // above.
    _load(std::move(filePath), std::move(loader));
}

// Both parameters are taken by value, so they live in the coroutine frame after the constructor
// has returned.
QCoro::Task<> ImportConfirmDialog::_load(QString filePath, InfoLoader loader) {
    QPointer<ImportConfirmDialog> self(this);
    std::optional<BackupInfo> info;
    try {
        info = co_await loader(std::move(filePath));
    } catch (const std::exception&) {
        info.reset();  // unreadable reads as "cannot show", never as a crash
    }
    // The dialog may have been closed and deleted during the wait; the result is then dropped.
    if (self) {
        self->_show(info);
    }
}

// Call it once per dialog: rows are appended without removing earlier ones. An empty summary,
// whether the loader returned nothing or threw, leads to the error page.
void ImportConfirmDialog::_show(const std::optional<BackupInfo>& info) {
    _loading = false;
    _info = info;
    if (!info) {
        _body->setCurrentWidget(_error);
        _confirm->setEnabled(false);
        return;
    }
    struct Row {
        QString icon;
        QString label;
        QString value;
    };
    const QList<Row> rows = {
        {QStringLiteral("tag"), tr("版本"), info->version},
        {info->encrypted ? QStringLiteral("lock") : QStringLiteral("lock_open"), tr("加密状态"),
         info->encrypted ? tr("已加密") : tr("未加密")},
        {QStringLiteral("schedule"), tr("导出时间"), info->formattedExportDate().value_or(tr("未知"))},
        {QStringLiteral("description"), tr("文件大小"), info->formattedFileSize()},
    };
    auto* rowsLayout = static_cast<QVBoxLayout*>(_rows->layout());
    for (const Row& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        line->addWidget(new IconLabel(
            row.icon, 20, [] { return AppTheme::current().colors.onSurfaceVariant; }, _rows));
        // Label and value are escaped because the text is rendered as HTML: a version of "<1>"
        // would otherwise be taken for a tag. Passing both to one arg() call also keeps a "%1" or
        // "%2" inside a value from being substituted.
        auto* text = new QLabel(
            QStringLiteral("%1: <b>%2</b>").arg(row.label.toHtmlEscaped(), row.value.toHtmlEscaped()), _rows);
        text->setTextFormat(Qt::RichText);
        text->setAccessibleName(row.label + QStringLiteral(": ") + row.value);
        // Keeps the row without markup, for example "版本: 1.0", for rowTexts() to read back.
        text->setProperty("plainText", row.label + QStringLiteral(": ") + row.value);
        _rowLabels.append(text);
        line->addWidget(text, 1);
        rowsLayout->addLayout(line);
    }
    _body->setCurrentWidget(_rows);
    _confirm->setEnabled(true);
    // Focus moves here from the cancel button, which held it while confirming was impossible.
    _confirm->setFocus();
}

QStringList ImportConfirmDialog::rowTexts() const {
    QStringList texts;
    for (const QLabel* label : _rowLabels) {
        texts.append(label->property("plainText").toString());
    }
    return texts;
}

// The label always holds its message, so the visible page decides whether there is an error to
// report.
QString ImportConfirmDialog::errorText() const {
    return _body->currentWidget() == _error ? _error->text() : QString();
}

}  // namespace qm
