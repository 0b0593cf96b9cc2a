#pragma once

#include <QCheckBox>

namespace qm {

// An on/off switch drawn as a track with a sliding thumb in the theme's
// colours (taken at paint time, so theme changes show at once). It stays a
// check box for keyboard and screen readers: Space and Enter flip it and its
// checked state is what QAccessible reports.
class ToggleSwitch : public QCheckBox {
    Q_OBJECT
public:
    explicit ToggleSwitch(const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

}  // namespace qm
