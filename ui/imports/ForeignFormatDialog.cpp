/*
 * Builds a dialog with a title, a message and a combo box of formats. Each combo entry carries its
 * enum value as item data, and format() turns that number back into the enum, so neither the order
 * nor the translated names matter. Callers run the dialog, check that it was accepted and read
 * format() while the dialog still exists.
 */
#include "ui/imports/ForeignFormatDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/foundation/AppTheme.h"
#include "ui/widgets/DialogButtons.h"

namespace qm {

ForeignFormatDialog::ForeignFormatDialog(const QString& title, const QString& message,
                                         const std::vector<ForeignFormat>& formats, bool warning,
                                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("qmForeignFormatDialog"));
    setWindowTitle(title);
    setMinimumWidth(440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(10);
    auto* heading = new QLabel(title, this);
    heading->setProperty("title", true);
    layout->addWidget(heading);
    // A file name in the message comes from outside: plain text only.
    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("qmForeignFormatMessage"));
    text->setTextFormat(Qt::PlainText);
    text->setText(message);
    text->setWordWrap(true);
    // The flag changes only the look of the message, not what the dialog does.
    if (warning) {
        text->setProperty("tone", "error");
        text->setProperty("textStyle", "strong");
    } else {
        text->setProperty("muted", true);
    }
    layout->addWidget(text);

    auto* formatLabel = new QLabel(tr("文件格式"), this);
    layout->addWidget(formatLabel);
    _formats = new QComboBox(this);
    _formats->setObjectName(QStringLiteral("qmForeignFormatBox"));
    _formats->setAccessibleName(tr("文件格式"));
    // The combo box takes the first focus, so its description is what brings the message to a
    // screen reader.
    _formats->setAccessibleDescription(message);
    for (const ForeignFormat format : formats) {
        _formats->addItem(foreignFormat::displayName(format), int(format));
    }
    formatLabel->setBuddy(_formats);
    layout->addWidget(_formats);

    auto* buttons = new DialogButtons(this);
    _cancel = buttons->cancelButton();
    _continue = new QPushButton(tr("继续"), this);
    // Enter accepts the format shown without leaving the combo box.
    _continue->setDefault(true);
    buttons->addConfirm(_continue);
    layout->addLayout(buttons);
    connect(_continue, &QPushButton::clicked, this, &QDialog::accept);
    _formats->setFocus();
}

// Needs a non-empty list of formats: with no current entry the data is an invalid variant, which
// reads as 0.
ForeignFormat ForeignFormatDialog::format() const {
    return static_cast<ForeignFormat>(_formats->currentData().toInt());
}

}  // namespace qm
