/*
 * Builds a dialog's top row from an icon tile, a column of texts and a close button wired to the
 * dialog's reject. The text column has the only stretch, so it takes the spare width and keeps the
 * buttons at the right edge. Buttons added later go in between.
 */
#include "ui/widgets/DialogHeader.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/PlainText.h"
#include "ui/widgets/IconLabel.h"

namespace qm {

DialogHeader::DialogHeader(const QString& icon, const QString& title, QDialog* dialog,
                           const QString& subtitle)
    : QWidget(dialog) {
    // Its own height, never a share of the dialog's spare room.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Colours are passed as functions, so the tile asks the theme again whenever it paints.
    auto* tile = new IconLabel(
        icon, 22, [] { return AppTheme::current().colors.primary; }, this);
    tile->setTile(40, 10, [] { return AppTheme::current().colors.primaryContainer; });
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    _title = new PlainLabel(title, this);
    _title->setProperty("title", true);
    texts->addWidget(_title);
    if (!subtitle.isEmpty()) {
        _subtitle = new PlainLabel(subtitle, this);
        _subtitle->setProperty("muted", true);
        _subtitle->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(_subtitle);
    }
    _close = new QToolButton(this);
    // Unlike the tile, this icon keeps the colour the theme had at construction.
    _close->setIcon(Icons::icon(QStringLiteral("close"), AppTheme::current().colors.onSurfaceVariant, 20));
    _close->setToolTip(tr("关闭"));
    _close->setAccessibleName(tr("关闭"));
    row->addWidget(tile, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addWidget(_close, 0, Qt::AlignTop);
    connect(_close, &QToolButton::clicked, dialog, &QDialog::reject);
}

void DialogHeader::addButton(QToolButton* button) {
    // The cast holds because the constructor installs a QHBoxLayout on this widget.
    auto* row = static_cast<QHBoxLayout*>(layout());
    // Each new button lands directly before the close button, so several appear in the order of
    // the calls. Inserting also makes the button a child of this header, which setTabOrder needs,
    // since both widgets must be in the same window.
    row->insertWidget(row->indexOf(_close), button, 0, Qt::AlignTop);
    setTabOrder(button, _close);
}

}  // namespace qm
