#include <gtest/gtest.h>

#include "BoxTestSupport.h"
#include "boxstore/BoxStore.h"
#include "common/QmError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace qm {
namespace {

using namespace boxtest;

class BoxStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<BoxStore> store;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<BoxStore>();
        store->setHome(dir.path());
    }

    QString dataPath(const QString& name = QStringLiteral("vault")) const {
        return dir.filePath(name + QLatin1String(BoxStore::dataExtension));
    }
    QString compactionPath(const QString& name = QStringLiteral("vault")) const {
        return dataPath(name) + "c";
    }

    std::shared_ptr<Box> reopen(const QString& name = QStringLiteral("vault")) {
        store = std::make_unique<BoxStore>();
        store->setHome(dir.path());
        return store->openBox(name);
    }

    static QStringList keyTexts(const Box& box) {
        QStringList out;
        for (const auto& key : box.keys()) {
            out << key.toString();
        }
        return out;
    }
};

TEST_F(BoxStoreTest, EmptyFileOpensAsEmptyBox) {
    writeFile(dataPath(), {});
    auto box = store->openBox("vault");
    EXPECT_EQ(box->length(), 0);
    EXPECT_EQ(box->writeOffset(), 0);
    EXPECT_EQ(QFileInfo(dataPath()).size(), 0);
}

TEST_F(BoxStoreTest, TextKeyAndIntegerThreeAreStoredByteExactly) {
    auto box = store->openBox("vault");
    box->put(QStringLiteral("ab"), 3);
    box->put(7u, true);
    const QByteArray expected = frame(textKey("ab") + QByteArray("\x01", 1) + le64Double(3.0)) +
                                frame(QByteArray("\x00\x07\x00\x00\x00", 5) + QByteArray("\x03\x01", 2));
    EXPECT_EQ(readFile(dataPath()).toHex(), expected.toHex());
    EXPECT_EQ(expected.left(4), le32(21));
}

TEST_F(BoxStoreTest, ValuesRoundTripThroughTheFile) {
    BoxValue::Map nested{{BoxValue("k"), BoxValue(QStringLiteral("v"))}, {BoxValue(2), BoxValue()}};
    const std::vector<BoxValue> values = {
        BoxValue(),
        BoxValue(qint64(-9007199254740992)),
        BoxValue(2.5),
        BoxValue(false),
        BoxValue(QStringLiteral("密码 ✓ 😀")),
        BoxValue(QStringLiteral("\uFEFFstarts with a byte order mark")),
        BoxValue::bytes(QByteArray("\x00\xff\x10", 3)),
        BoxValue::integerList({1, -2, 3}),
        BoxValue::numberList({0.5, -1e300}),
        BoxValue::booleanList({true, false}),
        BoxValue::textList({"a", "", "ü"}),
        BoxValue(BoxValue::List{BoxValue(1), BoxValue(), BoxValue("x")}),
        BoxValue(BoxValue::Map{{BoxValue("z"), BoxValue(1)}, {BoxValue("a"), BoxValue(nested)}}),
        BoxValue::referenceList({"other", {BoxKey(1u), BoxKey("x")}}),
        BoxValue::dateTime({1700000000123, false, false}),
        BoxValue::dateTime({-5, true, true}),
        BoxValue::bigInteger("-123456789012345678901234567890"),
    };
    auto box = store->openBox("vault");
    for (quint32 i = 0; i < values.size(); ++i) {
        box->put(i, values[i]);
    }
    box = reopen();
    ASSERT_EQ(box->length(), int(values.size()));
    for (quint32 i = 0; i < values.size(); ++i) {
        EXPECT_TRUE(*box->get(i) == values[i]) << "value " << i;
    }
    // Map order is kept.
    EXPECT_EQ(box->get(12u)->toMap().front().first.toText(), QStringLiteral("z"));
}

TEST_F(BoxStoreTest, IntegersAreStoredAsNumbersAndTruncatedOnReading) {
    writeFile(dataPath(), frame(textKey("a") + QByteArray("\x01", 1) + le64Double(-2.9)) +
                              frame(textKey("b") + QByteArray("\x03\x07", 2)));
    auto box = store->openBox("vault");
    EXPECT_EQ(box->get("a")->toInteger(), -2);
    EXPECT_TRUE(box->get("b")->toBool());
}

TEST_F(BoxStoreTest, KeysComeInIndexOrder) {
    auto box = store->openBox("vault");
    for (const BoxKey& key : {BoxKey("b"), BoxKey(10u), BoxKey("B"), BoxKey(QStringLiteral("\uFF5E")),
                              BoxKey(QStringLiteral("😀")), BoxKey(2u), BoxKey("a")}) {
        box->put(key, 1);
    }
    const QStringList expected = {"2", "10", "B", "a", "b", QStringLiteral("😀"), QStringLiteral("\uFF5E")};
    EXPECT_EQ(keyTexts(*box), expected);
    EXPECT_EQ(keyTexts(*reopen()), expected);
}

TEST_F(BoxStoreTest, LastFrameMissingOneByteIsCutAway) {
    auto box = store->openBox("vault");
    box->put("a", "first");
    const qint64 firstEnd = box->writeOffset();
    box->put("b", "second");
    box->close();
    QByteArray bytes = readFile(dataPath());
    writeFile(dataPath(), bytes.left(bytes.size() - 1));

    box = reopen();
    EXPECT_EQ(keyTexts(*box), QStringList{"a"});
    EXPECT_EQ(QFileInfo(dataPath()).size(), firstEnd);
    box->put("c", 1);  // continues right after the kept frame
    EXPECT_EQ(keyTexts(*reopen()), (QStringList{"a", "c"}));
}

TEST_F(BoxStoreTest, FlippedBitDropsThatFrameAndAllLaterOnes) {
    auto box = store->openBox("vault");
    box->put("a", "one");
    const qint64 secondStart = box->writeOffset();
    box->put("b", "two");
    box->put("c", "three");
    box->close();
    QByteArray bytes = readFile(dataPath());
    bytes[secondStart + 9] = char(bytes[secondStart + 9] ^ 0x10);  // inside the value of "b"
    writeFile(dataPath(), bytes);

    box = reopen();
    EXPECT_EQ(keyTexts(*box), QStringList{"a"});
    EXPECT_EQ(QFileInfo(dataPath()).size(), secondStart);
}

TEST_F(BoxStoreTest, CutAtEveryOffsetReopensWithTheFramesBeforeTheCut) {
    auto box = store->openBox("vault");
    box->put("a", 1);
    const qint64 start = box->writeOffset();
    box->put("b", BoxValue(BoxValue::Map{{BoxValue("x"), BoxValue("y")}}));
    const qint64 middle = box->writeOffset();
    box->remove("a");
    box->close();
    const QByteArray bytes = readFile(dataPath());

    for (qint64 cut = start; cut <= bytes.size(); ++cut) {
        writeFile(dataPath(), bytes.left(cut));
        box = reopen();
        QStringList expected{"a"};
        if (cut >= middle) {
            expected << "b";
        }
        if (cut == bytes.size()) {
            expected = {"b"};
        }
        EXPECT_EQ(keyTexts(*box), expected) << "cut at " << cut;
        const qint64 kept = cut == bytes.size() ? cut : cut >= middle ? middle : start;
        EXPECT_EQ(QFileInfo(dataPath()).size(), kept) << "cut at " << cut;
        box->close();
    }
}

TEST_F(BoxStoreTest, OnlyACompactionFileBecomesTheDataFile) {
    const QByteArray content = frame(textKey("k") + textValue("v"));
    writeFile(compactionPath(), content);
    auto box = store->openBox("vault");
    EXPECT_EQ(box->get("k")->toText(), QStringLiteral("v"));
    EXPECT_FALSE(QFile::exists(compactionPath()));
    EXPECT_EQ(readFile(dataPath()), content);
}

TEST_F(BoxStoreTest, WithBothFilesTheCompactionFileIsDeleted) {
    writeFile(dataPath(), frame(textKey("k") + textValue("data")));
    writeFile(compactionPath(), frame(textKey("k") + textValue("compacted")));
    auto box = store->openBox("vault");
    EXPECT_EQ(box->get("k")->toText(), QStringLiteral("data"));
    EXPECT_FALSE(QFile::exists(compactionPath()));
}

TEST_F(BoxStoreTest, SixtyFirstOverwriteCompactsButSixtiethDoesNot) {
    auto box = store->openBox("vault");
    box->put("k", 0);
    const qint64 frameSize = box->writeOffset();
    for (int i = 1; i <= 60; ++i) {
        box->put("k", i);
    }
    EXPECT_EQ(box->deletedEntries(), 60);
    EXPECT_EQ(QFileInfo(dataPath()).size(), 61 * frameSize);

    box->put("k", 61);
    EXPECT_EQ(box->deletedEntries(), 0);
    EXPECT_EQ(readFile(dataPath()), frame(textKey("k") + QByteArray("\x01", 1) + le64Double(61)));
    EXPECT_EQ(box->writeOffset(), frameSize);
    box->put("k", 62);
    EXPECT_EQ(reopen()->get("k")->toInteger(), 62);
}

TEST_F(BoxStoreTest, BoxEmptiedByMoreThanSixtyDeletionsIsCompactedToNothing) {
    auto box = store->openBox("vault");
    for (quint32 i = 0; i < 61; ++i) {
        box->put(i, "x");
    }
    for (quint32 i = 0; i < 61; ++i) {
        box->remove(i);
    }
    EXPECT_EQ(box->length(), 0);
    EXPECT_EQ(QFileInfo(dataPath()).size(), 0);
}

TEST_F(BoxStoreTest, CompactionKeepsLiveFramesByteForByteInFileOrder) {
    auto box = store->openBox("vault");
    const QString big(50000, QChar(u'é'));  // frames larger than the copy buffer
    box->put("z", big);
    box->put("a", 1);
    box->put("m", big + "m");
    box->put("a", 2);
    box->remove("gone");
    QByteArray expected = readFile(dataPath());
    const qint64 zEnd = frame(textKey("z") + textValue(big.toUtf8())).size();
    const QByteArray zFrame = expected.left(zEnd);
    box->compact();
    const QByteArray mFrame = frame(textKey("m") + textValue((big + "m").toUtf8()));
    const QByteArray aFrame = frame(textKey("a") + QByteArray("\x01", 1) + le64Double(2));
    EXPECT_EQ(readFile(dataPath()), zFrame + mFrame + aFrame);
    EXPECT_FALSE(QFile::exists(compactionPath()));
    box->put("b", 3);
    box = reopen();
    EXPECT_EQ(keyTexts(*box), (QStringList{"a", "b", "m", "z"}));
    EXPECT_EQ(box->get("z")->toText(), big);
    EXPECT_EQ(box->deletedEntries(), 0);
}

TEST_F(BoxStoreTest, DeletedEntriesAreCountedWhileLoading) {
    auto box = store->openBox("vault");
    box->put("a", 1);
    box->put("a", 2);
    box->put("b", 1);
    box->remove("b");
    EXPECT_EQ(box->deletedEntries(), 2);
    box = reopen();
    EXPECT_EQ(box->deletedEntries(), 2);
    EXPECT_EQ(keyTexts(*box), QStringList{"a"});
}

TEST_F(BoxStoreTest, DeletingAnAbsentKeyWritesNothing) {
    auto box = store->openBox("vault");
    box->put("a", 1);
    const QByteArray before = readFile(dataPath());
    box->remove("missing");
    EXPECT_EQ(readFile(dataPath()), before);
    EXPECT_EQ(box->deletedEntries(), 0);
}

TEST_F(BoxStoreTest, DeletionFrameIsKeyOnly) {
    auto box = store->openBox("vault");
    box->put("a", 1);
    const qint64 start = box->writeOffset();
    box->remove("a");
    EXPECT_EQ(readFile(dataPath()).mid(start), frame(textKey("a")));
    EXPECT_FALSE(reopen()->containsKey("a"));
}

TEST_F(BoxStoreTest, BytesAfterTheValueInsideAFrameAreSkipped) {
    writeFile(dataPath(), frame(textKey("a") + QByteArray("\x03\x01", 2) + QByteArray("junk")) +
                              frame(textKey("b") + QByteArray("\x00", 1)));
    auto box = store->openBox("vault");
    EXPECT_TRUE(box->get("a")->toBool());
    EXPECT_TRUE(box->get("b")->isNull());
}

TEST_F(BoxStoreTest, UndecodableFrameWithRightChecksumFailsTheOpenAndKeepsTheFile) {
    struct Case {
        const char* name;
        QByteArray body;
    };
    const Case cases[] = {
        {"unknown key kind", QByteArray("\x02\x00", 2)},
        {"unknown value code", textKey("a") + QByteArray("\x0d", 1)},
        {"unregistered adapter", textKey("a") + QByteArray("\x28", 1)},
        {"malformed UTF-8 value", textKey("a") + textValue("\xc3\x28")},
        {"malformed UTF-8 key", textKey("\xff")},
        {"text longer than the frame", textKey("a") + QByteArray("\x04", 1) + le32(100) + "ab"},
        {"key longer than the frame", QByteArray("\x01\x09", 2) + "ab"},
        {"count past the frame", textKey("a") + QByteArray("\x0a", 1) + le32(1000000)},
    };
    for (const auto& c : cases) {
        const QByteArray good = frame(textKey("ok") + QByteArray("\x00", 1));
        const QByteArray content = good + frame(c.body) + good;
        writeFile(dataPath(), content);
        try {
            reopen();
            ADD_FAILURE() << c.name << ": opened";
        } catch (const QmError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("\"vault\""))) << c.name;
            EXPECT_TRUE(error.message().contains(QStringLiteral("offset %1").arg(good.size())))
                << c.name << ": " << error.message().toStdString();
        }
        EXPECT_EQ(readFile(dataPath()), content) << c.name;
        EXPECT_FALSE(store->isBoxOpen("vault"));
        EXPECT_FALSE(QFile::exists(dir.filePath("vault.lock"))) << c.name;
    }
}

TEST_F(BoxStoreTest, FailedWriteLeavesFileAndContentsAsBefore) {
    struct Case {
        const char* name;
        int failAfter;
        bool failSync;
        bool overwrite;
    };
    const Case cases[] = {
        {"torn write of a new key", 5, false, false},
        {"torn write of an overwrite", 1, false, true},
        {"nothing written", 0, false, true},
        {"flush fails", -1, true, false},
    };
    for (const auto& c : cases) {
        QFile::remove(dataPath());
        auto files = std::make_shared<FailingFileSystem>();
        store = std::make_unique<BoxStore>(files);
        store->setHome(dir.path());
        auto box = store->openBox("vault");
        box->put("a", "old");
        const QByteArray before = readFile(dataPath());

        files->failWriteAfterBytes = c.failAfter;
        files->failNextSync = c.failSync;
        const char* key = c.overwrite ? "a" : "b";
        EXPECT_THROW(box->put(key, "new"), QmError) << c.name;
        EXPECT_EQ(readFile(dataPath()), before) << c.name;
        EXPECT_EQ(box->get("a")->toText(), QStringLiteral("old")) << c.name;
        EXPECT_FALSE(box->containsKey("b")) << c.name;
        EXPECT_EQ(box->writeOffset(), before.size()) << c.name;

        files->failWriteAfterBytes = 3;
        EXPECT_THROW(box->remove("a"), QmError) << c.name;
        EXPECT_EQ(box->get("a")->toText(), QStringLiteral("old")) << c.name;

        box->put("c", "next");
        EXPECT_EQ(readFile(dataPath()), before + frame(textKey("c") + textValue("next"))) << c.name;
        box = reopen();
        EXPECT_EQ(keyTexts(*box), (QStringList{"a", "c"})) << c.name;
        box->close();
    }
}

TEST_F(BoxStoreTest, ValuesThatCannotBeWrittenChangeNothing) {
    auto box = store->openBox("vault");
    EXPECT_THROW(box->put(QString(256, QChar(u'k')), 1), QmError);
    EXPECT_NO_THROW(box->put(QString(255, QChar(u'k')), 1));
    struct Unknown : BoxObject {};
    EXPECT_THROW(box->put("obj", BoxValue::object(std::make_shared<Unknown>())), QmError);
    EXPECT_FALSE(box->containsKey("obj"));
    EXPECT_EQ(box->length(), 1);
}

TEST_F(BoxStoreTest, OpenCloseAndRegistry) {
    auto box = store->openBox("Vault");
    EXPECT_EQ(box->name(), QStringLiteral("vault"));
    EXPECT_EQ(store->openBox("vault"), box);
    EXPECT_TRUE(QFile::exists(dir.filePath("vault.lock")));
    box->put("a", 1);
    box->close();
    EXPECT_FALSE(store->isBoxOpen("vault"));
    EXPECT_FALSE(QFile::exists(dir.filePath("vault.lock")));
    EXPECT_THROW(box->get("a"), QmError);
    EXPECT_THROW(box->put("a", 2), QmError);
    EXPECT_THROW(box->keys(), QmError);
    EXPECT_NE(store->openBox("vault"), box);

    BoxStore noHome;
    EXPECT_THROW(noHome.openBox("x"), QmError);

    BoxStore nested;
    nested.setHome(dir.filePath("a/b/"));
    nested.openBox("x")->put("k", 1);
    EXPECT_TRUE(QFile::exists(dir.filePath("a/b/x") + BoxStore::dataExtension));
}

TEST_F(BoxStoreTest, RelativeHomeIsUnderTheDocumentsFolder) {
    BoxStore relative;
    relative.setHome("quill_data/");
    EXPECT_TRUE(relative.home().endsWith(QStringLiteral("/quill_data")));
    EXPECT_FALSE(QDir::isRelativePath(relative.home()));
}

TEST_F(BoxStoreTest, SecondOpenInThisProcessIsRefused) {
    auto box = store->openBox("vault");
    BoxStore other;
    other.setHome(dir.path());
    EXPECT_THROW(other.openBox("vault"), QmError);
    // The refused open must not take the holder's lock file away.
    EXPECT_TRUE(QFile::exists(dir.filePath("vault.lock")));
    box->close();
    EXPECT_NO_THROW(other.openBox("vault"));
}

// Helper run in a child process by the next test.
TEST(BoxStoreLockHelper, OpenFromEnvironment) {
    const QString home = qEnvironmentVariable("QM_BOX_LOCK_HELPER_HOME");
    if (home.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    BoxStore child;
    child.setHome(home);
    try {
        child.openBox("vault");
        std::fputs("opened\n", stdout);
    } catch (const QmError& error) {
        std::fputs("refused\n", stdout);
    }
}

TEST_F(BoxStoreTest, SecondOpenFromAnotherProcessIsRefused) {
    auto runChild = [&]() {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QM_BOX_LOCK_HELPER_HOME", dir.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=BoxStoreLockHelper.OpenFromEnvironment"});
        EXPECT_TRUE(child.waitForFinished(30000));
        return QString::fromUtf8(child.readAllStandardOutput());
    };
    auto box = store->openBox("vault");
    EXPECT_TRUE(runChild().contains("refused"));
    box->close();
    EXPECT_TRUE(runChild().contains("opened"));
}

}  // namespace
}  // namespace qm
