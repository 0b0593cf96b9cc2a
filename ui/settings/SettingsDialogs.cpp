/*
 * Provides dialogs in which one click both picks and stores a value: a duration, a language or a
 * theme colour. A dialog does not write settings itself. On a click it calls the caller's Choose
 * function and hands the resulting task to storeChoice, which locks the choices, waits, and then
 * closes the dialog or puts the marks back. For that the dialog supplies two lists of equal length
 * and order: the buttons and the marks of the stored value.
 */
#include "ui/settings/SettingsDialogs.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/settings/AppSettings.h"
#include "platform/Language.h"
#include "state/foundation/ChangeFailure.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/widgets/IconLabel.h"

namespace qm {

namespace {

// Title row of the settings dialogs: symbol, bold title and, optionally, a close button.
QToolButton* addTitleRow(QDialog* dialog, QVBoxLayout* layout, const QString& icon, const QString& title,
                         bool closeButton) {
    dialog->setWindowTitle(title);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* symbol = new IconLabel(
        icon, 22, [] { return AppTheme::current().colors.primary; }, dialog);
    symbol->setTile(40, 10, [] { return AppTheme::current().colors.primaryContainer; });
    auto* label = new QLabel(title, dialog);
    label->setProperty("textStyle", "dialogTitle");
    row->addWidget(symbol);
    row->addWidget(label, 1);
    // Stays null when no close button is wanted, and callers get that null back. The button ends
    // in reject, so it stores nothing.
    QToolButton* close = nullptr;
    if (closeButton) {
        close = new QToolButton(dialog);
        close->setIcon(Icons::icon(QStringLiteral("close"), AppTheme::current().colors.onSurfaceVariant, 20));
        close->setToolTip(QCoreApplication::translate("SettingsDialogs", "关闭"));
        close->setAccessibleName(QCoreApplication::translate("SettingsDialogs", "关闭"));
        close->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
        row->addWidget(close);
    }
    layout->addLayout(row);
    return close;
}

// A radio choice that also answers Enter, like a row of a list.
class ChoiceButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    // The whole row is the tap target, not only the mark and its text.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void keyPressEvent(QKeyEvent* event) override {
        // click() takes the same path as the mouse and emits clicked() even for a button that is
        // already checked, so Enter on the current value runs the handler too. Returning here
        // keeps the key from reaching the dialog.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QRadioButton::keyPressEvent(event);
    }
};

// Waits for a chosen value to be stored, its choices disabled meanwhile:
// closes the dialog once it is stored; otherwise says why under the dialog,
// puts the marks back as they were (marks[i] for choices[i]) and lets the
// person choose again.
QCoro::Task<> storeChoice(QPointer<QDialog> dialog, QList<QAbstractButton*> choices, QList<bool> marks,
                          QCoro::Task<> storing) {
    for (QAbstractButton* choice : choices) {
        choice->setEnabled(false);  // one choice at a time
    }
    QCoro::Task<std::optional<QString>> waiting = changeFailure(std::move(storing));
    const std::optional<QString> failure = co_await waiting;
    // The dialog may have been destroyed or dismissed during the wait. Then there is nothing to
    // close or restore, and the raw pointers in choices, children of the dialog, must not be
    // touched.
    if (!dialog || !dialog->isVisible()) {
        co_return;
    }
    if (!failure) {
        dialog->accept();
        co_return;
    }
    NoticeOverlay::show(dialog->parentWidget() ? dialog->parentWidget() : dialog.data(),
                        QCoreApplication::translate("SettingsDialogs", "错误: ") + *failure,
                        NoticeKind::failure);
    // With radio buttons it is checking the stored one that moves the mark, as Qt ignores
    // unchecking the checked member of an exclusive group. Stored 30 s at index 0, clicked 300 s
    // at index 2: i = 0 checks the first and thereby clears the third, and i = 2 finds nothing
    // left to do.
    for (qsizetype i = 0; i < choices.size(); ++i) {
        choices[i]->setEnabled(true);
        choices[i]->setChecked(marks.value(i));
    }
}

// Matched to the theme colours by position, so the order must follow
// AppSettings::availableThemeColors(). The list is translated once, on the first call, and keeps
// that language until the program ends.
const QStringList& colorNames() {
    static const QStringList names = {
        QCoreApplication::translate("SettingsDialogs", "蓝色"),
        QCoreApplication::translate("SettingsDialogs", "绿色"),
        QCoreApplication::translate("SettingsDialogs", "橙色"),
        QCoreApplication::translate("SettingsDialogs", "粉色"),
        QCoreApplication::translate("SettingsDialogs", "紫色"),
        QCoreApplication::translate("SettingsDialogs", "青色"),
        QCoreApplication::translate("SettingsDialogs", "深橙色"),
        QCoreApplication::translate("SettingsDialogs", "蓝灰色"),
    };
    return names;
}

}  // namespace

QString formatTimeout(std::chrono::microseconds duration) {
    // Both conversions round down: 59,999,999 µs gives 59 s, then 59 / 60 = 0 minutes, so it reads
    // 59 秒, while 900 s reads 15 分钟.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    const auto minutes = seconds / 60;
    return minutes == 0 ? QCoreApplication::translate("SettingsDialogs", "%1 秒").arg(seconds)
                        : QCoreApplication::translate("SettingsDialogs", "%1 分钟").arg(minutes);
}

TimeoutChoiceDialog::TimeoutChoiceDialog(const Look& look, std::chrono::microseconds current, Choose choose,
                                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("qmTimeoutDialog"));
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(8);
    _close = addTitleRow(this, layout, look.icon, look.title, look.closeButton);
    if (!look.explanation.isEmpty()) {
        auto* explanation = new QLabel(look.explanation, this);
        explanation->setWordWrap(true);
        explanation->setProperty("muted", true);
        layout->addWidget(explanation);
    }
    layout->addSpacing(4);
    // Compared in whole seconds, so 30.5 s still marks the 30 s entry. A duration that matches no
    // entry leaves the list without a mark.
    const auto currentSeconds = std::chrono::duration_cast<std::chrono::seconds>(current);
    for (const int seconds : look.choices) {
        const std::chrono::seconds value(seconds);
        auto* button = new ChoiceButton(formatTimeout(value), this);
        button->setMinimumHeight(44);
        button->setChecked(value == currentSeconds);
        connect(button, &QRadioButton::clicked, this, [this, value, choose] {
            if (!choose) {
                accept();
                return;
            }
            // Built anew because a list of QRadioButton pointers does not convert to a list of
            // QAbstractButton pointers. At click time _choices is complete.
            const QList<QAbstractButton*> choices(_choices.begin(), _choices.end());
            storeChoice(this, choices, _marks, choose(value));
        });
        // Kept apart from the buttons because a click has already moved the radio mark when
        // clicked() arrives. Appended in the same pass as _choices, so that index i means the same
        // entry in both.
        _marks.append(value == currentSeconds);
        layout->addWidget(button);
        _choices.append(button);
    }
    // Puts the keyboard on the current value; Qt remembers the focus of a window not yet shown.
    for (QRadioButton* button : _choices) {
        if (button->isChecked()) {
            button->setFocus();
        }
    }
}

TimeoutChoiceDialog* newAutoLockTimeoutDialog(std::chrono::microseconds current,
                                              TimeoutChoiceDialog::Choose choose, QWidget* parent) {
    // Fields left out keep their defaults: no explanation line and no close button.
    return new TimeoutChoiceDialog({.title = QCoreApplication::translate("SettingsDialogs", "自动锁定时间"),
                                    .icon = QStringLiteral("timer"),
                                    .choices = {30, 60, 300, 900}},
                                   current, std::move(choose), parent);
}

TimeoutChoiceDialog* newVerificationTimeoutDialog(std::chrono::microseconds current,
                                                  TimeoutChoiceDialog::Choose choose, QWidget* parent) {
    return new TimeoutChoiceDialog(
        {.title = QCoreApplication::translate("SettingsDialogs", "密码验证超时"),
         .icon = QStringLiteral("shield"),
         .explanation = QCoreApplication::translate(
             "SettingsDialogs", "查看、复制或编辑密码时需要验证主密码，验证成功后在此时间内无需重复验证"),
         .closeButton = true,
         .choices = {10, 30, 60, 300, 900}},
        current, std::move(choose), parent);
}

QString LanguageChoiceDialog::choiceName(const QString& value) {
    // Each language is named in its own language, so it is found whichever is shown.
    if (value == language::chineseValue) {
        return QStringLiteral("简体中文");
    }
    if (value == language::englishValue) {
        return QStringLiteral("English");
    }
    // Any value other than the two above, an unknown one included, reads as following the system.
    return tr("跟随系统");
}

LanguageChoiceDialog::LanguageChoiceDialog(const QString& current, Choose choose, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("qmLanguageDialog"));
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(8);
    _close = addTitleRow(this, layout, QStringLiteral("language"), tr("语言"), true);
    auto* note = new QLabel(tr("重新启动 Quillmere 后生效"), this);
    note->setWordWrap(true);
    note->setProperty("muted", true);
    layout->addWidget(note);
    layout->addSpacing(4);
    for (const QString& value : {language::followSystem, language::chineseValue, language::englishValue}) {
        auto* button = new ChoiceButton(choiceName(value), this);
        button->setMinimumHeight(44);
        button->setChecked(value == current);
        // value is a reference in the loop but copied into the lambda. choose is called untested
        // here, so the caller must pass a callable one; an empty std::function throws.
        connect(button, &QRadioButton::clicked, this, [this, value, choose] {
            const QList<QAbstractButton*> choices(_choices.begin(), _choices.end());
            storeChoice(this, choices, _marks, choose(value));
        });
        _marks.append(value == current);
        layout->addWidget(button);
        _choices.append(button);
        if (button->isChecked()) {
            button->setFocus();
        }
    }
}

ColorSwatch::ColorSwatch(quint32 argb, const QString& name, bool current, QWidget* parent)
    : QAbstractButton(parent), _argb(argb) {
    // Checkable but not exclusive: a click flips this swatch alone, and after a failed store
    // storeChoice sets the marks of all swatches again.
    setCheckable(true);
    setChecked(current);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name + QLatin1Char(' ') + ThemeColorDialog::colorCode(argb));
    setToolTip(accessibleName());
    setFixedSize(sizeHint());
}

void ColorSwatch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = QColor::fromRgba(_argb);
    // Seven pixels stay free on each side for glow and outlines, leaving a 50 by 50 square in the
    // 64 pixel widget.
    const QRectF square = QRectF(rect()).adjusted(7, 7, -7, -7);
    if (isChecked()) {
        // Soft glow in the swatch's own colour.
        for (int i = 6; i >= 1; --i) {
            QColor glow = color;
            // The layers overlap towards the square: the outermost ring gets one coat of 7 %,
            // while right at the edge six coats add up to about 35 % (1 - 0.93^6).
            glow.setAlphaF(0.07);
            painter.setPen(Qt::NoPen);
            painter.setBrush(glow);
            painter.drawRoundedRect(square.adjusted(-i, -i, i, i), 12 + i, 12 + i);
        }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(square, 12, 12);
    if (isChecked()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(AppTheme::current().colors.onSurface, 3));
        // The 3 pixel pen is centred 1.5 pixels outside the square, so the outline starts at its
        // edge and leaves the colour uncovered.
        painter.drawRoundedRect(square.adjusted(-1.5, -1.5, 1.5, 1.5), 13, 13);
        const int tick = 26;
        // The square's centre is at 32, so a tick of 26 starts at 32 - 13 = 19 in both directions.
        painter.drawPixmap(int(square.center().x()) - tick / 2, int(square.center().y()) - tick / 2,
                           Icons::pixmap(QStringLiteral("check"), Qt::white, tick, devicePixelRatioF()));
    }
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(AppTheme::current().colors.primary, 1.5, Qt::DotLine));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }
}

QString ThemeColorDialog::colorCode(quint32 argb) {
    // The mask drops the alpha byte and the width of 6 keeps leading zeros: 0xFF00000A becomes
    // #00000A.
    return QLatin1Char('#') + QStringLiteral("%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

ThemeColorDialog::ThemeColorDialog(quint32 current, Choose choose, QWidget* parent)
    : QDialog(parent), _choose_(std::move(choose)), _current(current) {
    setObjectName(QStringLiteral("qmThemeColorDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    _close = addTitleRow(this, layout, QStringLiteral("palette"), tr("主题颜色"), true);

    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    const QList<quint32> colors = AppSettings::availableThemeColors();
    for (int i = 0; i < colors.size(); ++i) {
        auto* swatch = new ColorSwatch(colors[i], colorNames().value(i), colors[i] == current, this);
        connect(swatch, &QAbstractButton::clicked, this, [this, argb = colors[i]] { _choose(argb); });
        // Four per row: i = 5 lands in row 1, column 1.
        grid->addWidget(swatch, i / 4, i % 4);
        _swatches.append(swatch);
    }
    layout->addLayout(grid);

    auto* previewRow = new QHBoxLayout;
    previewRow->setSpacing(12);
    auto* preview = new QFrame(this);
    preview->setObjectName(QStringLiteral("qmColorPreview"));
    preview->setFixedSize(48, 48);
    // The id selector limits the rule to this frame. The preview is set once; a stored choice
    // closes the dialog, so it has no need to follow.
    preview->setStyleSheet(QStringLiteral("QFrame#qmColorPreview { background: %1; border-radius: 10px; }")
                               .arg(QColor::fromRgba(current).name()));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* label = new QLabel(tr("当前颜色"), this);
    label->setProperty("muted", true);
    auto* code = new QLabel(colorCode(current), this);
    code->setObjectName(QStringLiteral("qmColorCode"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(15);
    mono.setBold(true);
    code->setFont(mono);
    // A style sheet font from further up would win over setFont, so the family is set here as a
    // style sheet too.
    code->setStyleSheet(QStringLiteral("font-family: '%1';").arg(mono.family()));
    texts->addWidget(label);
    texts->addWidget(code);
    previewRow->addWidget(preview);
    previewRow->addLayout(texts, 1);
    layout->addLayout(previewRow);

    for (ColorSwatch* swatch : _swatches) {
        if (swatch->isChecked()) {
            swatch->setFocus();
        }
    }
}

QCoro::Task<> ThemeColorDialog::_choose(quint32 argb) {
    QList<QAbstractButton*> choices;
    QList<bool> marks;
    for (ColorSwatch* swatch : _swatches) {
        choices.append(swatch);
        // Compared with _current instead of read from isChecked(), since the click has already
        // flipped the clicked swatch.
        marks.append(swatch->argb() == _current);
    }
    QCoro::Task<> storing = storeChoice(this, choices, marks, _choose_(argb));
    // The dialog can be gone when this wait ends, so no member is used after it.
    co_await storing;
}

}  // namespace qm
