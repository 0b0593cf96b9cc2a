#pragma once

#include <QDialog>
#include <QScrollArea>

class QVBoxLayout;

namespace qm {

// A frameless scroll area around one content widget, made here: the content
// gets the full width and scrolls when it is taller than the room.
class ScrollingContent : public QScrollArea {
public:
    explicit ScrollingContent(QWidget* parent);

    QWidget* content() const { return _content; }
    // Up and down only: the content never becomes wider than the room.
    void verticalOnly();

private:
    QWidget* _content;
};

// A dialog whose whole body scrolls (long forms on a short screen): build it
// into content().
class ScrollingDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScrollingDialog(QWidget* parent = nullptr);

protected:
    QWidget* content() const { return _scroll->content(); }
    // A row that stays in sight below the scrolling body, whatever the height.
    void addFooter(QWidget* footer);

private:
    QVBoxLayout* _outer;
    ScrollingContent* _scroll;
};

}  // namespace qm
