#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <functional>

namespace qm {

struct SettingsItem {
    QString icon;
    QString title;
    QString subtitle;
    std::function<void()> onTap;
};

// A flat outlined card: header with icon and title, then one tappable row per
// item (icon, title, subtitle, chevron) with dividers between rows.
class SettingsCard : public QFrame {
    Q_OBJECT
public:
    SettingsCard(const QString& title, const QString& icon, const QList<SettingsItem>& items,
                 QWidget* parent = nullptr);
};

}  // namespace qm
