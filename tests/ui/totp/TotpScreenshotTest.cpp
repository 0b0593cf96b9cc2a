/*
 * Walks the running application through the authenticator page and the add dialog and saves a PNG
 * of each state. One long test stores sample entries, signs in, opens the section and then moves
 * from state to state, so each picture depends on the steps before it. The panel's time is set by
 * hand, which keeps the codes and the countdown the same from run to run. Each picture also goes
 * through a check of the texts shown.
 */
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "state/VaultTestSupport.h"
#include "support/ShellFixture.h"
#include "support/ShownTexts.h"
#include "support/pages/TotpPages.h"
#include "tests/ui/totp/TotpUiFixture.h"
#include "ui/home/HomeScreen.h"
#include "ui/totp/AddTotpDialog.h"
#include "ui/totp/TotpListModel.h"
#include "ui/totp/TotpScreen.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/LabeledField.h"

namespace qm::test {
namespace {

using testing::TotpDetailPage;

// PNGs of the authenticator page and its add dialog when QM_SCREENSHOT_DIR
// names a folder; skipped otherwise. For looking at, not for asserting on pixels.
class TotpScreenshotTest : public ShellFixture {
protected:
    // The base SetUp runs first because it prepares the registry. The overrides must be in before
    // startApp(), so that the pages work on this vault's entries and on the clipboard that the
    // test fills with an image.
    void SetUp() override {
        ShellFixture::SetUp();
        registry->overrideWithValue(storageServiceProvider, vault.storage);
        registry->overrideWithValue(clipboardProvider, std::shared_ptr<Clipboard>(clipboard));
    }

    // Without a dialog the picture is the main window alone, and the text check runs on that
    // window; with one, the check runs on the dialog instead. `name` is the file name without its
    // extension and also labels a failed text check.
    void save(const QString& name, QWidget* dialog = nullptr) {
        QTest::qWait(400);  // let animations settle
        QImage shot = app->window()->grab().toImage();
        if (dialog != nullptr) {
            // The dialog over the dimmed window, where the window manager would put it.
            QPainter painter(&shot);
            // A dialog is a window of its own and so is missing from the main window's grab; it is
            // drawn in by hand. Black at 60 of 255 darkens the background by about a quarter, and
            // half the difference in size centres the dialog: 480 px on a width of 1280 starts at
            // x = 400.
            painter.fillRect(shot.rect(), QColor(0, 0, 0, 60));
            const QPixmap face = dialog->grab();
            painter.drawPixmap((shot.width() - face.width()) / 2, (shot.height() - face.height()) / 2, face);
        }
        shot.save(QDir(qEnvironmentVariable("QM_SCREENSHOT_DIR")).filePath(name + QStringLiteral(".png")));
        testing::expectReadableEnglish(dialog != nullptr ? dialog : app->window(), name);
    }

    testing::TestVault vault;
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
};

TEST_F(TotpScreenshotTest, AuthenticatorPage) {
    // Skips when the variable is unset and also when it is set but empty.
    if (qEnvironmentVariableIsEmpty("QM_SCREENSHOT_DIR")) {
        GTEST_SKIP() << "QM_SCREENSHOT_DIR not set";
    }
    // The samples cover the cases that change a card's look: no issuer, codes of 6, 7 and 8
    // digits, and a long account name. One issuer depends on the language shown, so that the
    // readable-English check in save() does not trip over sample data.
    const struct {
        const char* issuer;
        const char* account;
        int digits;
    } entries[] = {{"GitHub", "octocat@example.com", 6},
                   {"Google", "alice.wang@gmail.com", 6},
                   {"", "server-root", 8},
                   {"Microsoft", "bob@outlook.com", 6},
                   {testing::englishShown() ? "Amazon Web Services" : "阿里云", "zhang.san@example.cn", 6},
                   {"Dropbox", "a-very-long-account-name@example.org", 7}};
    int n = 0;
    for (const auto& e : entries) {
        TotpEntry entry;
        entry.id = QStringLiteral("shot-%1").arg(n++);
        entry.issuer = QString::fromUtf8(e.issuer);
        entry.account = QString::fromUtf8(e.account);
        entry.name = entry.account;
        entry.secret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
        entry.digits = e.digits;
        entry.createdAt = Timestamp::now();
        entry.updatedAt = entry.createdAt;
        testing::awaitTask(vault.storage->saveTotpEntry(entry));
    }
    // The password must exist before the application starts, and it must be verified before going
    // to the home page. The entries are already stored by then, so the page's first load finds
    // them.
    setUpPassword(QStringLiteral("right password"));
    startApp();
    app->window()->resize(1280, 800);
    QCoro::waitFor(auth->verifyMasterPassword(QStringLiteral("right password")));
    nav().removeAllAndShowNamed(QStringLiteral("/home"));
    auto* home = page<HomeScreen>();
    ASSERT_NE(home, nullptr);
    home->selectSection(1);
    auto* screen = page<TotpScreen>();
    ASSERT_NE(screen, nullptr);
    // Six is the number of samples above; adding one means changing it here too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 6; }, 5000));
    // With the timer stopped, the page changes only through the tick() calls below, so a picture
    // cannot catch it halfway through an update.
    screen->ticker().stop();
    save(QStringLiteral("totp-list"));

    std::int64_t now = 1111111109 - 9 + 30 - 11;  // 20 s left
    // The clock reads `now` by reference, so adding to it later moves the panel on within the same
    // period; the tick() that follows makes the change visible.
    screen->panel()->setClock([&now] { return now; });
    screen->openEntry(*screen->model()->entryAt(0));
    screen->tick();
    save(QStringLiteral("totp-panel"));
    for (const QSize size : {QSize(800, 600), QSize(1400, 900)}) {
        app->window()->resize(size);
        save(QStringLiteral("totp-panel-%1x%2").arg(size.width()).arg(size.height()));
    }
    app->window()->resize(1280, 800);
    now += 16;  // 4 s left
    screen->tick();
    save(QStringLiteral("totp-panel-warning"));

    // The QR is shown only after a recent password check, so without this line the click would
    // lead to the gate and the wait below would run out.
    registry->read(passwordVerificationServiceProvider)->markAsVerified();
    TotpDetailPage{screen->panel()}.qrButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->panel()->isQrShown(); }, 5000));
    save(QStringLiteral("totp-qr"));
    screen->closePanel();

    auto* dialog = new AddTotpDialog(*registry, app->window());
    dialog->show();
    save(QStringLiteral("totp-add-qr"), dialog);
    // A plain white image is a valid PNG without any QR in it, so pasting it brings the dialog
    // into its error state. It goes through a buffer because the fake clipboard holds the encoded
    // bytes, not a QImage.
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    blank.save(&buffer, "PNG");
    clipboard->image = png;
    QCoro::waitFor(dialog->pasteScreenshot());
    save(QStringLiteral("totp-add-qr-error"), dialog);
    clipboard->image = QByteArray();
    dialog->tabs()->setCurrentIndex(AddTotpDialog::manualTab);
    // Only the issuer is typed before the add button is clicked, so the picture shows how the form
    // answers when the secret is missing.
    QTest::keyClicks(dialog->issuerField()->edit(), QStringLiteral("GitHub"));
    dialog->manualAddButton()->click();
    save(QStringLiteral("totp-add-manual"), dialog);
    dialog->tabs()->setCurrentIndex(AddTotpDialog::linkTab);
    // The link is only filled in, not added, so the dialog stays open for its last picture and the
    // six entries remain unchanged.
    dialog->linkEdit()->setPlainText(
        QStringLiteral("otpauth://totp/GitHub:octocat?secret=JBFHX9CSUMMI2IFV&issuer=GitHub"));
    save(QStringLiteral("totp-add-link"), dialog);
    dialog->close();
}

}  // namespace
}  // namespace qm::test
