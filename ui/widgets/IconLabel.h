#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

namespace qm {

// An icon painted in a colour taken from the current theme at paint time, so
// a theme change recolours it. Optionally on a rounded tinted tile or circle.
class IconLabel : public QWidget {
    Q_OBJECT
public:
    using ColorFn = std::function<QColor()>;

    IconLabel(QString name, int iconSize, ColorFn color, QWidget* parent = nullptr);

    void setIconName(const QString& name);
    QString iconName() const { return _name; }
    // Background tile: size, radius (size/2 makes a circle) and its colour.
    void setTile(int size, int radius, ColorFn color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _name;
    int _iconSize;
    ColorFn _color;
    int _tileSize = 0;
    int _tileRadius = 0;
    ColorFn _tileColor;
};

}  // namespace qm
