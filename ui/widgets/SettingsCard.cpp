#include "ui/widgets/SettingsCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "ui/app/AppTheme.h"
#include "ui/widgets/IconLabel.h"

namespace qm {

namespace {

// One row; the whole row is the tap target.
class SettingsRow : public QFrame {
public:
    SettingsRow(const SettingsItem& item, QWidget* parent) : QFrame(parent), _onTap(item.onTap) {
        setObjectName(QStringLiteral("qmSettingsRow"));
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(
            QStringLiteral("QFrame#qmSettingsRow { background: transparent; border-radius: 12px; }"
                           "QFrame#qmSettingsRow:hover { background: rgba(0, 72, 120, 0.05); }"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 12, 12, 12);
        layout->setSpacing(16);
        layout->addWidget(new IconLabel(
            item.icon, 22, [] { return AppTheme::current().colors.primary; }, this));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(item.title, this);
        title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 500;"));
        auto* subtitle = new QLabel(item.subtitle, this);
        subtitle->setProperty("muted", true);
        subtitle->setStyleSheet(QStringLiteral("font-size: 13px;"));
        subtitle->setWordWrap(true);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        layout->addWidget(new IconLabel(
            QStringLiteral("chevron_right"), 20, [] { return AppTheme::current().colors.outline; }, this));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) {
            _onTap();
        }
    }

private:
    std::function<void()> _onTap;
};

}  // namespace

SettingsCard::SettingsCard(const QString& title, const QString& icon, const QList<SettingsItem>& items,
                           QWidget* parent)
    : QFrame(parent) {
    setProperty("outlinedCard", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    header->setSpacing(12);
    auto* headerIcon = new IconLabel(
        icon, 20, [] { return AppTheme::current().colors.primary; }, this);
    headerIcon->setTile(36, 10, [] { return AppTheme::current().colors.primaryContainer; });
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600;"));
    header->addWidget(headerIcon);
    header->addWidget(titleLabel, 1);
    layout->addLayout(header);
    for (int i = 0; i < items.size(); ++i) {
        layout->addWidget(new SettingsRow(items[i], this));
        if (i + 1 < items.size()) {
            auto* divider = new QFrame(this);
            divider->setProperty("divider", true);
            layout->addWidget(divider);
        }
    }
    layout->addSpacing(4);
}

}  // namespace qm
