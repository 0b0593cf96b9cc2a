#pragma once

#include <QAbstractButton>
#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <chrono>
#include <functional>

class QRadioButton;
class QToolButton;

namespace qm {

// "30 秒" below one minute, else whole minutes: "1 分钟", "5 分钟" (90 s reads 1 分钟).
QString formatTimeout(std::chrono::microseconds duration);

// A list of durations with a radio mark on the current one. Choosing one
// waits for the setting to be stored and closes the dialog; a failed write
// is shown and the dialog stays open on the stored value. Dismissing it
// changes nothing.
class TimeoutChoiceDialog : public QDialog {
    Q_OBJECT
public:
    using Choose = std::function<QCoro::Task<>(std::chrono::seconds)>;

    struct Look {
        QString title{};
        QString icon{};
        QString explanation{};  // none when empty
        bool closeButton = false;
        QList<int> choices{};  // seconds
    };

    TimeoutChoiceDialog(const Look& look, std::chrono::microseconds current, Choose choose,
                        QWidget* parent = nullptr);


private:
    QList<QRadioButton*> _choices;
    QList<bool> _marks;  // the stored value's mark, per choice
    QToolButton* _close = nullptr;
};

// Auto-lock: 30 s, 1, 5 and 15 minutes, no buttons.
TimeoutChoiceDialog* newAutoLockTimeoutDialog(std::chrono::microseconds current,
                                              TimeoutChoiceDialog::Choose choose, QWidget* parent);
// Re-verification window: 10 s, 30 s, 1, 5 and 15 minutes, with a close button and an explanation.
TimeoutChoiceDialog* newVerificationTimeoutDialog(std::chrono::microseconds current,
                                                  TimeoutChoiceDialog::Choose choose, QWidget* parent);

// One colour of the theme dialog: a square swatch, checked when it is the
// current colour (white tick, outline, glow).
class ColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ColorSwatch(quint32 argb, const QString& name, bool current, QWidget* parent = nullptr);
    quint32 argb() const { return _argb; }
    QSize sizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    quint32 _argb;
};

// The eight theme colours in a grid of four columns, the current one marked,
// and a preview of the current colour with its code. Choosing a swatch waits
// for the setting to be stored, then closes the dialog; a failed write is
// shown and the dialog stays open on the stored colour.
class ThemeColorDialog : public QDialog {
    Q_OBJECT
public:
    using Choose = std::function<QCoro::Task<>(quint32)>;

    ThemeColorDialog(quint32 current, Choose choose, QWidget* parent = nullptr);

    // "#2196F3": RGB of the colour in upper-case hexadecimal.
    static QString colorCode(quint32 argb);

private:
    QCoro::Task<> _choose(quint32 argb);
    Choose _choose_;
    quint32 _current;
    QList<ColorSwatch*> _swatches;
    QToolButton* _close;
};

}  // namespace qm
