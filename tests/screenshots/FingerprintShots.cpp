/*
 * Shoots the fingerprint dialog over the unlock screen and then the settings page, with a mock
 * service in place of a real reader. The mock, the authenticator and the stored biometric values
 * are set up before the window starts, so the prompt appears by itself. A match signal sent from
 * the mock then unlocks the shell and leads to the home screen.
 */
#include <QPainter>
#include <QTest>

#include "Screenshots.h"
#include "platform/FprintdBiometricAuthenticator.h"
#include "support/DialogDriver.h"
#include "support/FprintdMock.h"
#include "support/pages/HomePages.h"
#include "ui/auth/FingerprintPrompt.h"
#include "ui/home/HomeScreen.h"
#include "ui/settings/SettingsScreen.h"

namespace qm {

namespace {

// The window with the dialog drawn where it stands over it (a window grab
// leaves out the dialog, a window of its own).
void saveWithDialog(shots::ShotContext& shots, QDialog* dialog, const QString& name) {
    // This also writes a picture without the dialog under the same name, which the composed one
    // replaces at the end.
    shots.save(name);  // lets the window settle first
    QWidget* window = shots.shell.app->window();
    QPixmap canvas = window->grab();
    QPoint at = dialog->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint());
    // Window positions may be unusable on some platforms. If the dialog would not fit wholly
    // inside the picture, it is centred: a 400 by 300 dialog on a 1200 by 800 canvas goes to (399,
    // 249).
    if (!canvas.rect().contains(QRect(at, dialog->size()))) {
        at = canvas.rect().center() - QPoint(dialog->width() / 2, dialog->height() / 2);
    }
    QPainter painter(&canvas);
    painter.fillRect(canvas.rect(), QColor(0, 0, 0, 60));
    painter.drawPixmap(at, dialog->grab());
    // Painting has to end before the pixmap is saved.
    painter.end();
    shots.saveImage(name, canvas);
}

}  // namespace

// Fingerprint unlock against fprintd played by python-dbusmock on a private bus.
QM_SCREENSHOTS(Fingerprint) {
    testing::FprintdMock mock;
    // Throwing ends this area alone; the main program reports it and goes on with the next.
    if (!mock.failure().isEmpty()) {
        throw std::runtime_error(mock.failure().toStdString());
    }
    mock.addReader({QStringLiteral("right-index-finger")});
    auto prompt = std::make_shared<FingerprintPromptAuthenticator>(
        std::make_shared<FprintdBiometricAuthenticator>(mock.connect()));
    shots.shell.useBiometrics(prompt);
    const QString password = QStringLiteral("right password");
    shots.shell.setUpPassword(password);
    shots.shell.store->values().insert(QStringLiteral("biometric_enabled"), QStringLiteral("true"));
    shots.shell.store->values().insert(QStringLiteral("biometric_unlock_password"), password);
    if (!shots.shell.settingsLoaded()) {
        throw std::runtime_error("the settings never loaded");
    }
    shots.startWindow();

    FingerprintPromptDialog* dialog = testing::waitForDialog<FingerprintPromptDialog>(10000);
    shots.require(dialog, "fingerprint dialog");
    saveWithDialog(shots, dialog, QStringLiteral("unlock-fingerprint"));

    // Stands in for a finger on the reader, sent once the dialog has been shot.
    mock.emitStatus(QStringLiteral("verify-match"), true);
    auto* home = shots.require(shots.shell.page<HomeScreen>(), "home screen after the match");
    // The wait below ignores its result, so the page is shot after ten seconds even if
    // availability is still unknown.
    home->selectSection(4);
    auto* settings =
        shots.require(qobject_cast<SettingsScreen*>(testing::HomePage{home}.sectionPage()), "settings page");
    (void)QTest::qWaitFor([&] { return settings->biometricAvailability().has_value(); }, 10000);
    shots.save(QStringLiteral("settings-fingerprint"));
}

}  // namespace qm
