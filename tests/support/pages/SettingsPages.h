#pragma once

#include <QRadioButton>

#include "support/Pages.h"
#include "ui/settings/SettingsDialogs.h"
#include "ui/settings/VersionInfoCard.h"

namespace qm::testing {

// The settings page.
struct SettingsPage {
    const QWidget* screen;

    VersionInfoCard* versionCard() const {
        return controlCalled<VersionInfoCard>(screen, "qmVersionInfoCard");
    }
    // Only where this build can update itself.
    QPushButton* updateButton() const { return buttonNamed(versionCard(), QStringLiteral("检查更新")); }
};

// The choice of a timeout (auto-lock, verification).
struct TimeoutChoicePage {
    const QWidget* dialog;

    QList<QRadioButton*> choiceButtons() const { return dialog->findChildren<QRadioButton*>(); }
    QToolButton* closeButton() const { return closeButtonOf(dialog); }
};

// The choice of the theme colour.
struct ThemeColorPage {
    const QWidget* dialog;

    QList<ColorSwatch*> swatches() const { return dialog->findChildren<ColorSwatch*>(); }
};

}  // namespace qm::testing
