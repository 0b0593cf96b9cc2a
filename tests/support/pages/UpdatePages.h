#pragma once

#include <QProgressBar>

#include "support/Pages.h"

namespace qm::testing {

// The update page. Its status area is rebuilt for each state; the one replaced
// lingers, hidden on purpose, until deleted, so it does not count.
struct UpdatePage {
    const QWidget* screen;

    QString currentVersionText() const { return controlCalled<QLabel>(screen, "qmCurrentVersion")->text(); }
    QWidget* statusArea() const {
        for (QWidget* area : screen->findChildren<QWidget*>(QStringLiteral("qmUpdateStatus"))) {
            if (!(area->isHidden() && area->testAttribute(Qt::WA_WState_ExplicitShowHide))) {
                return area;
            }
        }
        return nullptr;
    }
    // Texts of the status area, top to bottom, and its buttons.
    QStringList statusTexts() const {
        QStringList texts;
        if (QWidget* area = statusArea()) {
            for (const QLabel* label : area->findChildren<QLabel*>()) {
                if (!label->text().isEmpty()) {
                    texts << label->text();
                }
            }
        }
        return texts;
    }
    QList<QPushButton*> statusButtons() const {
        QWidget* area = statusArea();
        return area != nullptr ? area->findChildren<QPushButton*>() : QList<QPushButton*>();
    }
    QPushButton* statusButton(const QString& text) const {
        for (QPushButton* button : statusButtons()) {
            if (button->text() == text) {
                return button;
            }
        }
        return nullptr;
    }
    QProgressBar* progressBar() const {
        QWidget* area = statusArea();
        return area != nullptr ? controlNamed<QProgressBar>(area, QStringLiteral("下载进度")) : nullptr;
    }
};

}  // namespace qm::testing
