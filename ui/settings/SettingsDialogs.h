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

// The language of the texts: follow the system, 简体中文 or English, each
// named in its own language, with a note that it applies from the next start.
// Choosing stores it (a failed write is shown, the marks stay on the stored
// value) and closes the dialog.
class LanguageChoiceDialog : public QDialog {
    Q_OBJECT
public:
    using Choose = std::function<QCoro::Task<>(QString)>;

    // current and the values chosen: language::followSystem, chineseValue, englishValue.
    LanguageChoiceDialog(const QString& current, Choose choose, QWidget* parent = nullptr);

    QList<QRadioButton*> choiceButtons() const { return _choices; }
    QToolButton* closeButton() const { return _close; }
    // The name of a stored choice as the settings row shows it.
    static QString choiceName(const QString& value);

private:
    QList<QRadioButton*> _choices;
    QList<bool> _marks;
    QToolButton* _close;
};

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
