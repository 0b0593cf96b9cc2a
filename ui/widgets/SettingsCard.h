#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace qm {

class ToggleSwitch;

struct SettingsItem {
    QString icon{};
    QString title{};
    QString subtitle{};
    std::function<void()> onTap{};
    // A row with a switch acts only through it; the callback gets the new value.
    std::optional<bool> switchValue{};
    std::function<void(bool)> onSwitch{};
};

// One row of a settings card: icon, title, subtitle and, at its end, a switch
// or (with a tap action) a chevron. Rows with a tap action take focus and run
// it on click, Enter or Space; their accessible name is the title.
class SettingsRow : public QFrame {
    Q_OBJECT
public:
    SettingsRow(const SettingsItem& item, QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    void setSubtitle(const QString& text);
    // Null for rows without a switch.
    ToggleSwitch* toggle() const { return _switch; }
    // Shows the value without running the switch's callback.
    void setSwitchValue(bool on);
    // Rows with a tap action read as buttons whose press runs it.
    bool isActionable() const { return static_cast<bool>(_onTap); }
    void activate();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> _onTap;
    QLabel* _title;
    QLabel* _subtitle;
    ToggleSwitch* _switch = nullptr;
};

// A flat outlined card: header with icon and title, then its rows with
// dividers between them.
class SettingsCard : public QFrame {
    Q_OBJECT
public:
    SettingsCard(const QString& title, const QString& icon, const QList<SettingsItem>& items = {},
                 QWidget* parent = nullptr);

    SettingsRow* addRow(const SettingsItem& item);
    QList<SettingsRow*> rows() const { return _rows; }
    // Hides or shows a row together with the divider above it.
    void setRowVisible(SettingsRow* row, bool visible);

private:
    QVBoxLayout* _layout;
    QList<SettingsRow*> _rows;
    QList<QFrame*> _dividers;  // _dividers[i] sits above _rows[i + 1]
};

}  // namespace qm
