#pragma once

#include <QWidget>

class QStackedWidget;

namespace qm {

class Navigator;

// The main window: the gradient background behind a stack of transparent
// pages, driven by a Navigator.
class AppWindow : public QWidget {
    Q_OBJECT
public:
    explicit AppWindow(QWidget* parent = nullptr);

    Navigator& navigator() const { return *_navigator; }
    QStackedWidget* stack() const { return _stack; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStackedWidget* _stack;
    Navigator* _navigator;
};

}  // namespace qm
