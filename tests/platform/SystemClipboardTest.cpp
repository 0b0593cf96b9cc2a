/*
 * Exercises the clipboard wrapper against the application's own QClipboard, writing through one
 * and reading through the other. That clipboard is shared by the whole process, so the fixture
 * empties it around each test and the table-driven tests empty it again before each case. Expiry
 * is tested in real time: QTest::qWait keeps the event loop running while a shortened lifetime
 * passes. The countdown test uses a long lifetime instead, so that nothing expires while it looks.
 */
#include "platform/SystemClipboard.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>

namespace qm {
namespace {

using namespace std::chrono_literals;

// Short enough to sit through in a test. The waits below are multiples of it, 180 ms and 240 ms,
// to leave room for a late timer.
constexpr auto shortLifetime = 60ms;

class SystemClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { QGuiApplication::clipboard()->clear(); }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }
};

TEST_F(SystemClipboardTest, SecretTextCarriesTheSensitiveHints) {
    SystemClipboard clipboard(shortLifetime);
    clipboard.setSecretText(QStringLiteral("s3cret"));
    // Read from QClipboard and not from the wrapper, because the hints are meant for other
    // programs and have to be on the real clipboard data. The clipboard owns this object, so it is
    // not deleted here.
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text(), QStringLiteral("s3cret"));
    EXPECT_EQ(mime->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    EXPECT_TRUE(mime->hasFormat(QStringLiteral("ExcludeClipboardContentFromMonitorProcessing")));
    EXPECT_EQ(clipboard.text(), QStringLiteral("s3cret"));
}

TEST_F(SystemClipboardTest, PlainTextCarriesNoHintAndStays) {
    SystemClipboard clipboard(shortLifetime);
    clipboard.setText(QStringLiteral("user name"));
    EXPECT_FALSE(
        QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
    // Three lifetimes, 180 ms: had plain text been given the expiry of a secret, it would be gone
    // by now.
    QTest::qWait(static_cast<int>(shortLifetime.count() * 3));
    EXPECT_EQ(clipboard.text(), QStringLiteral("user name"));
}

TEST_F(SystemClipboardTest, SecretIsClearedAfterItsLifetimeOnlyIfStillThere) {
    struct Case {
        const char* name;
        std::function<void(SystemClipboard&)> afterCopy;  // what happens while the secret waits
        std::optional<QString> expected;                  // clipboard text after the lifetime
    };
    // The second case guards the user's own copy: the timer started by the first secret must not
    // wipe text that replaced it. In the third, the replacement is itself a secret and must not
    // escape clearing.
    const std::vector<Case> cases = {
        {"untouched secret is cleared", [](SystemClipboard&) {}, std::nullopt},
        {"user copied something else", [](SystemClipboard& c) { c.setText(QStringLiteral("other")); },
         QStringLiteral("other")},
        {"another secret replaces it and is cleared in turn",
         [](SystemClipboard& c) { c.setSecretText(QStringLiteral("second")); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QGuiApplication::clipboard()->clear();
        // A new wrapper for each case keeps a countdown from the previous case out of this one.
        SystemClipboard clipboard(shortLifetime);
        clipboard.setSecretText(QStringLiteral("s3cret"));
        c.afterCopy(clipboard);
        EXPECT_TRUE(clipboard.text().has_value());  // nothing cleared before the lifetime ends
        // Four lifetimes, 240 ms, also cover the replacing secret, whose own 60 ms began slightly
        // later than those of the first.
        QTest::qWait(static_cast<int>(shortLifetime.count() * 4));
        EXPECT_EQ(clipboard.text(), c.expected);
    }
}

// The countdown the window shows: only while the copied secret is still there.
TEST_F(SystemClipboardTest, SecretTimeLeftOnlyWhileTheSecretIsThere) {
    struct Case {
        const char* name;
        std::function<void(SystemClipboard&)> act;
        bool counting;
    };
    const std::vector<Case> cases = {
        {"nothing copied", [](SystemClipboard&) {}, false},
        {"plain text copied", [](SystemClipboard& c) { c.setText(QStringLiteral("name")); }, false},
        {"secret copied", [](SystemClipboard& c) { c.setSecretText(QStringLiteral("s3cret")); }, true},
        {"secret then plain text",
         [](SystemClipboard& c) {
             c.setSecretText(QStringLiteral("s3cret"));
             c.setText(QStringLiteral("name"));
         },
         false},
        {"secret then another program's copy",
         [](SystemClipboard& c) {
             c.setSecretText(QStringLiteral("s3cret"));
             // Goes past the wrapper, straight to QClipboard, so the wrapper has to notice a
             // change that it did not make itself.
             QGuiApplication::clipboard()->setText(QStringLiteral("elsewhere"));
         },
         false},
        {"secret then the clipboard emptied",
         [](SystemClipboard& c) {
             c.setSecretText(QStringLiteral("s3cret"));
             QGuiApplication::clipboard()->clear();
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QGuiApplication::clipboard()->clear();
        // Thirty seconds rather than the short lifetime, so a slow run cannot turn an expected
        // countdown into an expired one.
        SystemClipboard clipboard(30s);
        c.act(clipboard);
        const auto left = clipboard.secretTimeLeft();
        EXPECT_EQ(left.has_value(), c.counting);
        // The expectation above does not stop the test on failure, so the value is checked before
        // it is dereferenced.
        if (left) {
            // Up to five seconds may pass between copying and asking. The upper bound is inclusive
            // because the clock may not have moved at all.
            EXPECT_GT(*left, 25s);
            EXPECT_LE(*left, 30s);
        }
    }
}

TEST_F(SystemClipboardTest, DefaultLifetimeIsThirtySeconds) {
    EXPECT_EQ(SystemClipboard::defaultSecretLifetime, 30s);
}

TEST_F(SystemClipboardTest, ImageBytesArePngOfTheClipboardImage) {
    SystemClipboard clipboard;
    EXPECT_EQ(clipboard.imageBytes(), std::nullopt);
    clipboard.setText(QStringLiteral("text only"));
    // Text on the clipboard counts as no image, just like an empty clipboard.
    EXPECT_EQ(clipboard.imageBytes(), std::nullopt);

    // Unequal sides would expose swapped dimensions, and the one black pixel makes the picture
    // more than a flat fill.
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixelColor(3, 2, Qt::black);
    QGuiApplication::clipboard()->setImage(image);
    const auto bytes = clipboard.imageBytes();
    ASSERT_TRUE(bytes.has_value());
    // These eight bytes are the PNG signature, so the format is proven before the decoder is asked
    // to read it.
    EXPECT_TRUE(bytes->startsWith("\x89PNG\r\n\x1a\n"));
    // QImage equality also compares the pixel format, and a decoded PNG need not come back as
    // RGB32. Converting first leaves size and pixels as the things compared.
    const QImage decoded = QImage::fromData(*bytes, "PNG").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(decoded, image);
}

}  // namespace
}  // namespace qm
