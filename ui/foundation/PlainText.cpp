/*
 * Keeps text from outside from being read as markup, shortcut marks or direction changes where it
 * is put into labels, buttons, tooltips and sentences. The helpers are independent of each other,
 * apart from setPlainToolTip, which builds on plainToolTip.
 */
#include "ui/foundation/PlainText.h"

#include <QWidget>

namespace qm {

PlainLabel::PlainLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    // The format comes before the text, so the label never gets to guess at it.
    setTextFormat(Qt::PlainText);
    setText(text);
}

QString mnemonicSafe(QString text) {
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString isolated(const QString& text) {
    constexpr QChar firstStrongIsolate(0x2068);
    constexpr QChar popDirectionalIsolate(0x2069);
    // Whole code points, not UTF-16 units: a format character stored as a surrogate pair would
    // otherwise not be recognised.
    for (const char32_t code : text.toUcs4()) {
        switch (QChar::category(code)) {
            // Line breaks and tabs are control characters too, so "a\tb" is wrapped while "a b"
            // comes back unchanged.
            case QChar::Other_Control:
            case QChar::Other_Format:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph:
                return firstStrongIsolate + text + popDirectionalIsolate;
            default:
                break;
        }
    }
    return text;
}

QString plainToolTip(const QString& text) {
    // Escaped inside a paragraph that keeps line breaks and spaces: the
    // tooltip renders markup, which shows the escaped characters as written.
    if (text.isEmpty()) {
        return {};
    }
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void setPlainToolTip(QWidget* widget, const QString& text) {
    widget->setToolTip(plainToolTip(text));
    widget->setAccessibleDescription(text);
}

}  // namespace qm
