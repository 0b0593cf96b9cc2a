/*
 * Gives page tests a Registry whose storage and clipboard entries are replaced before a page
 * exists, so what a page saves or copies lands in a temporary vault and in plain fields. A test
 * hosts its page in the window, acts on it and then compares the stored entries, the fake
 * clipboard and the notice history. SetUp builds the registry before the window, and TearDown
 * takes them down in reverse with open dialogs closed first. The image helpers write their files
 * to a temporary folder that goes away with the fixture.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/Clipboard.h"
#include "state/VaultTestSupport.h"
#include "state/registry/PlatformProviders.h"
#include "state/registry/Registry.h"
#include "state/totp/TotpEntriesNotifier.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/NoticeOverlay.h"

namespace qm::test {

// Records what the page puts on the clipboard and serves what a test puts there.
class FakeClipboard : public Clipboard {
public:
    void setText(const QString& text) override { plain = text; }
    // A secret also fills plain, so text() returns it like any other copy. A later setText leaves
    // secret as it was.
    void setSecretText(const QString& text) override {
        secret = text;
        plain = text;
    }
    std::optional<QString> text() const override { return plain; }
    std::optional<QByteArray> imageBytes() const override { return image; }

    std::optional<QString> plain;
    std::optional<QString> secret;
    std::optional<QByteArray> image;
};

// A registry over a real vault in a temporary folder, a fake clipboard and
// the real QR decoder, and a shown window to host pages and dialogs.
class TotpUiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        registry = std::make_unique<Registry>();
        registry->overrideWithValue(storageServiceProvider, vault.storage);
        clipboard = std::make_shared<FakeClipboard>();
        registry->overrideWithValue(clipboardProvider, std::shared_ptr<Clipboard>(clipboard));
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        window->show();
        // The notice history and the dialog hooks are static, so entries left by an earlier test
        // would otherwise count for this one.
        NoticeOverlay::history().clear();
        DialogSeam::clearHooks();
    }

    void TearDown() override {
        // Dialogs are rejected while the window and registry still exist, because their closing
        // handlers may use both.
        for (QDialog* dialog : DialogSeam::visibleDialogs()) {
            dialog->reject();
        }
        window.reset();
        // Objects passed to deleteLater need this explicit flush. It runs before the registry
        // goes, since widgets may still refer to it, and again afterwards for whatever the
        // registry's release queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        registry.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The reference relies on the registry holding the notifier, so it must not be used after
    // TearDown.
    TotpEntriesNotifier& notifier() { return *registry->read(totpEntriesProvider); }

    // Reads the storage directly, so a test sees what was saved and not what the notifier holds.
    std::vector<TotpEntry> stored() { return testing::awaitTask(vault.storage->getTotpEntries()); }

    // A PNG of the text as a QR code, written by the qrencode tool
    // (libqrencode); extra arguments go to the tool.
    QString qrFile(const QString& name, const QString& text, const QStringList& extra = {}) {
        const QString path = files.filePath(name);
        QProcess tool;
        // The "--" ends the options, so a text such as "-x" is encoded and not parsed as a switch;
        // extra must stay before it.
        tool.start(QStringLiteral("qrencode"),
                   QStringList{QStringLiteral("-o"), path, QStringLiteral("-s"), QStringLiteral("6")} +
                       extra + QStringList{QStringLiteral("--"), text});
        EXPECT_TRUE(tool.waitForFinished(10000)) << "qrencode did not finish";
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return path;
    }

    static QByteArray readFile(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    QString blankImageFile() {
        QImage image(240, 240, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString path = files.filePath(QStringLiteral("blank.png"));
        EXPECT_TRUE(image.save(path));
        return path;
    }

    bool noticeShown(const QString& text, NoticeKind kind,
                     int durationMs = NoticeOverlay::defaultDurationMs) const {
        for (const auto& record : NoticeOverlay::history()) {
            if (record.text == text && record.kind == kind && record.durationMs == durationMs) {
                return true;
            }
        }
        return false;
    }

    // Buttons a screen reader would announce without a name.
    static QStringList unnamedButtons(QWidget* root) {
        QStringList unnamed;
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
            // isVisibleTo ignores whether root itself is shown, but skips buttons hidden somewhere
            // below it.
            if (!button->isVisibleTo(root)) {
                continue;
            }
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
            if (face == nullptr || face->text(QAccessible::Name).trimmed().isEmpty()) {
                unnamed << button->metaObject()->className() + QStringLiteral(" ") + button->objectName();
            }
        }
        return unnamed;
    }

    testing::TestVault vault;
    std::unique_ptr<Registry> registry;
    std::shared_ptr<FakeClipboard> clipboard;
    std::unique_ptr<QWidget> window;
    QTemporaryDir files;
};

}  // namespace qm::test
