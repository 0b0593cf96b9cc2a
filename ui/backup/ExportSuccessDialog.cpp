/*
 * Builds the dialog shown after a successful export: a check mark, a headline, the file path and a
 * reminder, stacked in one column. All the work happens in the constructor, and the single button
 * closes the dialog through accept().
 */
#include "ui/backup/ExportSuccessDialog.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/foundation/AppTheme.h"
#include "ui/foundation/PlainText.h"
#include "ui/widgets/CaptionedValue.h"
#include "ui/widgets/IconLabel.h"

namespace qm {

ExportSuccessDialog::ExportSuccessDialog(const QString& filePath, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("qmExportSuccessDialog"));
    setWindowTitle(tr("备份导出成功！"));
    setMaximumWidth(500);
    setMinimumWidth(440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 22);
    layout->setSpacing(14);

    // The colour is passed as a function that reads the current theme when called, not as a fixed
    // value.
    auto* check = new IconLabel(
        QStringLiteral("check"), 36, [] { return AppTheme::current().colors.success; }, this);
    check->setTile(72, 36, [] {
        // A copy, so lowering the alpha leaves the theme's own colour opaque.
        QColor pale = AppTheme::current().colors.success;
        pale.setAlphaF(0.14);
        return pale;
    });
    layout->addWidget(check, 0, Qt::AlignHCenter);

    auto* title = new QLabel(tr("备份导出成功！"), this);
    title->setProperty("title", true);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* lead = new QLabel(tr("您的加密备份已保存到："), this);
    lead->setProperty("muted", true);
    lead->setAlignment(Qt::AlignCenter);
    layout->addWidget(lead);

    _path = new PlainLabel(filePath, this);
    _path->setObjectName(QStringLiteral("qmExportPath"));
    _path->setWordWrap(true);
    _path->setAlignment(Qt::AlignCenter);
    _path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Lets the path take focus by Tab or click, which selecting and copying it from the keyboard
    // depends on.
    _path->setFocusPolicy(Qt::StrongFocus);
    markCaptionedValue(_path, tr("备份文件路径"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF());
    _path->setFont(mono);
    layout->addWidget(_path);

    auto* note = new QLabel(tr("🔒 此备份使用您的主密码加密，请妥善保管备份文件和主密码。"), this);
    note->setWordWrap(true);
    note->setProperty("helper", true);
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);

    _ok = new QPushButton(tr("确定"), this);
    _ok->setProperty("variant", "filled");
    _ok->setDefault(true);
    layout->addWidget(_ok);
    connect(_ok, &QPushButton::clicked, this, &QDialog::accept);
    // The path label also accepts focus and comes earlier in the tab order; this puts the initial
    // focus on the button instead.
    _ok->setFocus();
}

}  // namespace qm
