/*
 * Tests the upload store on real files in a temporary folder. Several stores are often opened on
 * the same folder, which shows that state is shared through the files and not through one object's
 * memory. Uploads get rising sequence numbers, the highest intact one is current, and older ones
 * stay in the history up to a limit. Other tests interrupt, damage or refuse a write and expect
 * the last good document to be served still.
 */
#include "server/DocumentStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "common/QmError.h"

namespace qm::server {
namespace {

class DocumentStoreTest : public ::testing::Test {
protected:
    // A subfolder that does not exist yet, so the store has to create it.
    QString folder() const { return dir.path() + QStringLiteral("/data"); }
    QStringList uploadFiles() const {
        // Hidden files are listed too, because leftovers of a write begin with a dot and would
        // otherwise go unnoticed.
        return QDir(folder() + QStringLiteral("/uploads")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QTemporaryDir dir;
};

TEST_F(DocumentStoreTest, KeepsTheNewestUploadsAndServesThemByteForByte) {
    // Keeps three uploads, so of the five stored below numbers 3, 4 and 5 remain.
    DocumentStore store(folder(), 3);
    EXPECT_FALSE(store.current());
    EXPECT_TRUE(store.history().isEmpty());
    for (int i = 1; i <= 5; ++i) {
        const auto entry =
            store.store("doc-" + QByteArray::number(i) + "\n\"x\"", QStringLiteral("dev-%1").arg(i), i);
        EXPECT_EQ(entry.etag, DocumentStore::etagOf("doc-" + QByteArray::number(i) + "\n\"x\""));
    }
    EXPECT_EQ(uploadFiles().size(), 3);

    // A second store on the folder (another process) sees the same.
    DocumentStore other(folder(), 3);
    ASSERT_TRUE(other.current());
    EXPECT_EQ(other.current()->bytes, "doc-5\n\"x\"");
    const auto history = other.history();
    ASSERT_EQ(history.size(), 3);
    // History runs from newest to oldest: index 0 is upload 5 and index 2 is upload 3.
    EXPECT_EQ(history[0].deviceId, QStringLiteral("dev-5"));
    EXPECT_EQ(history[2].deviceId, QStringLiteral("dev-3"));
    EXPECT_EQ(history[2].timestamp, 3);
    // Five bytes for "doc-3", one for the line break and three for the quoted x make 9, so the
    // size is that of the document and not of the file.
    EXPECT_EQ(history[2].size, 9);
    // Each upload is found by its own number, whatever came after it.
    EXPECT_EQ(history[2].sequence, 3u);
    EXPECT_EQ(other.historyDocument(3)->bytes, "doc-3\n\"x\"");
    EXPECT_EQ(other.historyDocument(5)->bytes, "doc-5\n\"x\"");
    EXPECT_FALSE(other.historyDocument(2));  // no longer kept
    // Neither a number not yet given out nor zero finds anything, and asking does not throw.
    EXPECT_FALSE(other.historyDocument(6));
    EXPECT_FALSE(other.historyDocument(0));
}

TEST_F(DocumentStoreTest, RestoreFromAnotherStoreIsSeenOnTheNextRead) {
    DocumentStore serving(folder());
    serving.store("one", QStringLiteral("a"), 1);
    serving.store("two", QStringLiteral("b"), 2);
    ASSERT_EQ(serving.current()->bytes, "two");

    DocumentStore restoring(folder());
    // Restoring adds upload 3 with the bytes and device of upload 1. Nothing is rewound, so upload
    // 2 stays in the history.
    const auto entry = restoring.restore(1);
    EXPECT_EQ(entry.deviceId, QStringLiteral("a"));
    EXPECT_EQ(entry.etag, DocumentStore::etagOf("one"));
    EXPECT_EQ(entry.sequence, 3u);

    // This store served "two" a moment ago, so it must look at the folder again on each read.
    EXPECT_EQ(serving.current()->bytes, "one");
    EXPECT_EQ(serving.history().size(), 3);
    // Numbers 1 to 3 exist by now, so 4 is the first that cannot be restored.
    EXPECT_THROW(restoring.restore(4), QmError);
}

TEST_F(DocumentStoreTest, LeftoversOfAnInterruptedWriteAreNeverServedAndAreCleared) {
    {
        DocumentStore store(folder());
        store.store("whole", QStringLiteral("a"), 1);
    }
    // What a crash between writing aside and linking leaves behind.
    QFile leftover(folder() + QStringLiteral("/uploads/.incoming-1-abc"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    // The content stops in the middle of an object, as a write that was cut off would.
    leftover.write("{\"device_id\":\"b\"");
    leftover.close();

    DocumentStore reopened(folder());
    EXPECT_EQ(reopened.current()->bytes, "whole");
    // The leftover is gone, and the finished upload is named by its sequence number padded to
    // twenty digits.
    EXPECT_EQ(uploadFiles(), QStringList{QStringLiteral("00000000000000000001.upload")});
}

TEST_F(DocumentStoreTest, ADamagedNewestUploadIsSkippedAndReportedOnce) {
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
    };
    // The second case keeps the file size, so a length check alone would not notice it. The last
    // leaves a file with no content at all.
    const Case cases[] = {
        {"cut short", [](QByteArray& bytes) { bytes.chop(3); }},
        {"one byte changed, same size", [](QByteArray& bytes) { bytes[bytes.size() - 2] = 'X'; }},
        {"header overwritten", [](QByteArray& bytes) { bytes.replace(0, 10, "garbage!!!"); }},
        {"emptied", [](QByteArray& bytes) { bytes.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so damage from one does not reach the next.
        QTemporaryDir fresh;
        const QString data = fresh.path() + QStringLiteral("/data");
        {
            DocumentStore store(data);
            store.store("older document", QStringLiteral("a"), 1);
            store.store("newest document", QStringLiteral("b"), 2);
        }
        QFile file(data + QStringLiteral("/uploads/00000000000000000002.upload"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        c.damage(bytes);
        file.resize(0);
        // Reading left the position at the old end of the file. Without going back, the write
        // would start there and leave a gap of zero bytes in front.
        file.seek(0);
        file.write(bytes);
        file.close();

        DocumentStore reopened(data);
        QStringList log;
        // Attached before the first read, so the report of the damaged file is not missed.
        reopened.setLog([&log](const QString& line) { log.append(line); });
        const DocumentStore::Verification checked = reopened.verify();
        EXPECT_EQ(checked.intact, 1);
        EXPECT_EQ(checked.damaged, 1);
        ASSERT_TRUE(reopened.current());
        EXPECT_EQ(reopened.current()->bytes, "older document");
        const auto history = reopened.history();
        ASSERT_EQ(history.size(), 1);
        EXPECT_EQ(history[0].etag, DocumentStore::etagOf("older document"));
        EXPECT_EQ(reopened.historyDocument(1)->bytes, "older document");
        EXPECT_FALSE(reopened.historyDocument(2));
        // A damaged upload cannot be restored, even though its file is still named in the folder.
        EXPECT_THROW(reopened.restore(2), QmError);
        // The damaged file has been met by several calls up to here, yet it is logged a single
        // time.
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].contains(QStringLiteral("00000000000000000002.upload"))) << log[0].toStdString();

        // Uploads go on, and the next one is current.
        reopened.store("after the damage", QStringLiteral("a"), 3);
        EXPECT_EQ(reopened.current()->bytes, "after the damage");
        EXPECT_EQ(log.size(), 1);
    }
}

TEST_F(DocumentStoreTest, AnUploadWhoseFolderEntryCannotBeFlushedIsTakenBack) {
    DocumentStore store(folder());
    store.store("one", QStringLiteral("a"), 1);
    // Replaces the step that flushes the folder with one that fails, as a disk error would.
    store.setFolderFlush([](const QString& path) {
        throw QmError(QStringLiteral("cannot flush folder ") + path + QStringLiteral(": Input/output error"));
    });
    EXPECT_THROW(store.store("two", QStringLiteral("a"), 2), QmError);
    // Not served, not listed: the device that sent it sees a failure and nothing else.
    EXPECT_EQ(store.current()->bytes, "one");
    // A fresh store agrees, so the upload was removed from the folder and not just forgotten by
    // this object.
    EXPECT_EQ(DocumentStore(folder()).current()->bytes, "one");
    EXPECT_EQ(store.history().size(), 1);

    // Once the disk answers again, uploads go on.
    store.setFolderFlush([](const QString&) {});
    // The failed attempt must not block later ones.
    store.store("three", QStringLiteral("a"), 3);
    EXPECT_EQ(store.current()->bytes, "three");
}

}  // namespace
}  // namespace qm::server
