#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>
#include <functional>

namespace qm {

// One side bar item: icon only when collapsed; icon tile, label and a dot
// for the selected item when expanded. Look changes animate over 200 ms.
class NavigationMenu : public QAbstractButton {
    Q_OBJECT
public:
    NavigationMenu(std::function<void()> onTap, QString icon, QString label, bool selected, bool collapsed,
                   QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return _collapsed; }
    QString label() const { return _label; }
    QString iconName() const { return _icon; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString _icon;
    QString _label;
    bool _selected;
    bool _collapsed;
    bool _hovered = false;
    qreal _selection;  // 0 unselected .. 1 selected, animated
    QVariantAnimation _animation;
};

}  // namespace qm
