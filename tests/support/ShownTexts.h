#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

#include "platform/Language.h"

namespace qm::testing {

// Whether this test run shows English (QUILLMERE_LANG=en; Chinese otherwise).
inline bool englishShown() {
    return language::choose(qEnvironmentVariable(language::overrideVariable), {},
                            {QStringLiteral("zh_CN")}) == Language::English;
}

// Sample data of the screen shots in the language shown, so an English
// screen reads as one.
inline QString sample(const char* chinese, const char* english) {
    return QString::fromUtf8(englishShown() ? english : chinese);
}

// What a person would find wrong in the texts shown under root in English: a
// text left in Chinese (other than a language's own name), or a label or
// button narrower than its text (cut off). One line per fault, naming the text.
inline QStringList shownTextProblems(const QWidget* root) {
    static const QRegularExpression chinese(
        QStringLiteral("[\\x{3000}-\\x{303f}\\x{3400}-\\x{4dbf}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    const QStringList ownNames = {QStringLiteral("简体中文")};
    QStringList problems;
    const auto check = [&](const QWidget* widget, const QString& text, bool clipped) {
        if (text.contains(chinese) && !ownNames.contains(text)) {
            problems << QStringLiteral("not translated: \"%1\"").arg(text);
        }
        if (clipped) {
            problems << QStringLiteral("cut off: \"%1\" (%2 px wide)").arg(text).arg(widget->width());
        }
    };
    QList<const QWidget*> widgets = {root};
    for (const QWidget* child : root->findChildren<const QWidget*>()) {
        widgets << child;
    }
    for (const QWidget* widget : widgets) {
        if (!widget->isVisibleTo(root->window()) || !widget->isVisible()) {
            continue;
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            QString text = label->text();
            if (Qt::mightBeRichText(text) && label->textFormat() != Qt::PlainText) {
                QTextDocument document;
                document.setHtml(text);
                text = document.toPlainText();
            }
            if (text.isEmpty()) {
                continue;
            }
            const QRect room = label->contentsRect();
            const bool clipped =
                label->wordWrap()
                    ? label->heightForWidth(label->width()) > label->height() + 1
                    : !text.contains('\n') && label->fontMetrics().horizontalAdvance(text) > room.width() + 1;
            check(widget, text, clipped);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            const auto* tool = qobject_cast<const QToolButton*>(widget);
            const bool iconOnly = tool != nullptr && tool->toolButtonStyle() == Qt::ToolButtonIconOnly;
            if (!button->text().isEmpty() && !iconOnly) {
                check(widget, button->text(), button->sizeHint().width() > button->width() + 1);
            }
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            if (edit->text().isEmpty() && !edit->placeholderText().isEmpty()) {
                check(widget, edit->placeholderText(), false);
            }
        }
        if (widget->isWindow() && !widget->windowTitle().isEmpty()) {
            check(widget, widget->windowTitle(), false);
        }
    }
    problems.removeDuplicates();
    return problems;
}

// In an English run, fails the test with the faults shownTextProblems finds
// in this shot; a Chinese run shows the source texts and is not checked.
inline void expectReadableEnglish(const QWidget* root, const QString& shot) {
    if (englishShown()) {
        const QStringList problems = shownTextProblems(root);
        EXPECT_TRUE(problems.isEmpty()) << shot.toStdString() << ":\n" << problems.join('\n').toStdString();
    }
}

}  // namespace qm::testing
