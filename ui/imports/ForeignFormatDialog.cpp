#include "ui/imports/ForeignFormatDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

ForeignFormatDialog::ForeignFormatDialog(const QString& fileName, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("qmForeignFormatDialog"));
    setWindowTitle(QStringLiteral("选择文件格式"));
    setMinimumWidth(440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("选择文件格式"), this);
    title->setProperty("title", true);
    layout->addWidget(title);
    // The file name comes from outside: plain text only.
    auto* text = new QLabel(this);
    text->setTextFormat(Qt::PlainText);
    text->setText(
        QStringLiteral("无法识别“%1”的格式。如果知道是哪个应用导出的，请选择它的格式：").arg(fileName));
    text->setWordWrap(true);
    text->setProperty("muted", true);
    layout->addWidget(text);

    auto* formatLabel = new QLabel(QStringLiteral("文件格式"), this);
    layout->addWidget(formatLabel);
    _formats = new QComboBox(this);
    _formats->setObjectName(QStringLiteral("qmForeignFormatBox"));
    _formats->setAccessibleName(QStringLiteral("文件格式"));
    for (const ForeignFormat format : foreignFormat::all()) {
        _formats->addItem(foreignFormat::displayName(format), int(format));
    }
    formatLabel->setBuddy(_formats);
    layout->addWidget(_formats);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(QStringLiteral("取消"), this);
    _cancel->setProperty("variant", "text");
    _cancel->setAutoDefault(false);
    _continue = new QPushButton(QStringLiteral("继续"), this);
    _continue->setProperty("variant", "filled");
    _continue->setDefault(true);
    buttons->addWidget(_cancel);
    buttons->addWidget(_continue);
    layout->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_continue, &QPushButton::clicked, this, &QDialog::accept);
    _formats->setFocus();
}

ForeignFormat ForeignFormatDialog::format() const {
    return static_cast<ForeignFormat>(_formats->currentData().toInt());
}

}  // namespace qm
