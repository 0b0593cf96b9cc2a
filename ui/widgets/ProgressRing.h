#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace qm {

// Indeterminate circular progress indicator.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(int diameter = 36, QWidget* parent = nullptr);
    // Invalid colour: the theme's primary colour.
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer _timer;
    int _angle = 0;
    QColor _color;
};

}  // namespace qm
