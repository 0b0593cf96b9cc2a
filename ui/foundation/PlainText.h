#pragma once

#include <QLabel>
#include <QString>

namespace qm {

// Text from outside (titles, names, notes, issuers, file names, server, update
// and log messages) is data. A QLabel guesses markup from the text itself, so
// a title "<b>x</b>" would render bold; these show every character as written.
class PlainLabel : public QLabel {
public:
    explicit PlainLabel(QWidget* parent = nullptr);
    explicit PlainLabel(const QString& text, QWidget* parent = nullptr);
};

// Outside text set into a sentence of ours ("确定要删除 \"<title>\" 吗？"):
// wrapped in first-strong isolate marks when it holds invisible or
// direction-changing characters (Unicode Cc, Cf, Zl, Zp), so an override in
// a title stays inside the title and cannot reorder the words around it.
// Other text is returned as it is.
QString isolated(const QString& text);

// Buttons, chips and menu items read "&" as the mark of a keyboard shortcut:
// a group "R&D" would show as "RD" and take Alt+D. This form shows every "&".
QString mnemonicSafe(QString text);

// Tooltips guess markup the same way. This form shows the text literally
// (empty stays empty: no tooltip).
QString plainToolTip(const QString& text);
// Sets the widget's tooltip to the literal text; screen readers, which read a
// tooltip as the description, get the text without markup.
void setPlainToolTip(QWidget* widget, const QString& text);

}  // namespace qm
