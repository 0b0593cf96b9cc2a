/*
 * Lays out the confirmation of an import from its plan. All the work is in the constructor, which
 * copies what it needs into labels, a table model and, if there are problems, a text box, so the
 * plan may be changed or moved away afterwards. Nothing is stored here: the dialog only ends as
 * accepted or rejected, and its caller acts on that.
 */
#include "ui/imports/ForeignImportPreviewDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "state/imports/ForeignImportPlan.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/PlainText.h"
#include "ui/imports/ForeignImportPreviewModel.h"
#include "ui/widgets/DialogButtons.h"
#include "ui/widgets/DialogHeader.h"

namespace qm {

// Static, so the sentence can be had without building a dialog.
QString ForeignImportPreviewDialog::summaryText(const ForeignImportPlan& plan) {
    return plan.previewSummary();
}

ForeignImportPreviewDialog::ForeignImportPreviewDialog(const ForeignImportPlan& plan, const QString& fileName,
                                                       QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("qmForeignImportPreview"));
    setWindowTitle(tr("从其他应用导入"));
    setMinimumSize(620, 560);
    resize(680, 660);
    // Parented to the dialog because a view does not take ownership of its model.
    _model = new ForeignImportPreviewModel(plan, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);

    auto* header = new DialogHeader(QStringLiteral("download"), tr("从其他应用导入"), this, fileName);
    header->subtitleLabel()->setObjectName(QStringLiteral("qmForeignImportFile"));
    _close = header->closeButton();
    layout->addWidget(header);

    _summary = new PlainLabel(summaryText(plan), this);
    _summary->setObjectName(QStringLiteral("qmForeignImportSummary"));
    _summary->setWordWrap(true);
    _summary->setProperty("textStyle", "strong");
    layout->addWidget(_summary);

    auto* listLabel = new QLabel(tr("将要导入的项目"), this);
    listLabel->setProperty("muted", true);
    layout->addWidget(listLabel);
    _table = new QTableView(this);
    _table->setObjectName(QStringLiteral("qmForeignImportTable"));
    _table->setAccessibleName(tr("将要导入的项目"));
    // Must come before the resize modes below: they address header sections by index, and the
    // sections exist only once the model has supplied its columns.
    _table->setModel(_model);
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table instead of stepping from cell to cell, so the keyboard reaches the
    // buttons quickly.
    _table->setTabKeyNavigation(false);
    _table->setWordWrap(false);
    _table->setAlternatingRowColors(true);
    _table->setShowGrid(false);
    _table->verticalHeader()->hide();
    _table->horizontalHeader()->setSectionResizeMode(ForeignImportPreviewModel::kindColumn,
                                                     QHeaderView::ResizeToContents);
    // Kind and group are as wide as their contents, and the title takes whatever is left. With
    // word wrap off, a long title is cut short rather than making its row taller.
    _table->horizontalHeader()->setSectionResizeMode(ForeignImportPreviewModel::titleColumn,
                                                     QHeaderView::Stretch);
    _table->horizontalHeader()->setSectionResizeMode(ForeignImportPreviewModel::groupColumn,
                                                     QHeaderView::ResizeToContents);
    listLabel->setBuddy(_table);
    // The stretch factor gives the table the spare height when the dialog grows.
    layout->addWidget(_table, 1);

    const QStringList problems = plan.problemLines();
    // Without problems this part is left out and _failures stays null, so it has to be tested
    // before use.
    if (!problems.isEmpty()) {
        auto* failuresLabel = new QLabel(tr("无法导入的条目（不会导入）"), this);
        failuresLabel->setProperty("tone", "error");
        layout->addWidget(failuresLabel);
        // One problem per line, shown as plain text, so markup in an entry's name is not
        // interpreted.
        _failures = new QPlainTextEdit(problems.join(QLatin1Char('\n')), this);
        _failures->setObjectName(QStringLiteral("qmForeignImportFailures"));
        _failures->setAccessibleName(tr("无法导入的条目"));
        _failures->setReadOnly(true);
        _failures->setTabChangesFocus(true);
        // Keeps a long list of problems from squeezing the table; the box scrolls instead.
        _failures->setMaximumHeight(72);
        failuresLabel->setBuddy(_failures);
        layout->addWidget(_failures);
    }

    auto* note = new QLabel(tr("确认后才会保存；导入前会先备份当前数据。"), this);
    note->setProperty("muted", true);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new DialogButtons(this);
    _cancel = buttons->cancelButton();
    _confirm = new QPushButton(tr("确认导入"), this);
    // One item of either kind is enough: 0 passwords and 2 authenticators enable the button, while
    // a file holding nothing but duplicates leaves it off. While it is off, Enter does not accept
    // the dialog either.
    _confirm->setEnabled(!plan.passwords.empty() || !plan.totpEntries.empty());
    _confirm->setDefault(true);
    buttons->addConfirm(_confirm);
    layout->addLayout(buttons);

    connect(_confirm, &QPushButton::clicked, this, &QDialog::accept);
    // The list gets the first focus, so the arrow keys move through the items at once.
    _table->setFocus();
}

}  // namespace qm
