/*
 * Checks the box store against real files in a temporary directory, through its interface and
 * through the raw bytes on disk. A box appends one frame per change, counts the frames that no
 * longer matter, compacts the file when more than 60 have gathered and repairs damage when it is
 * opened. Tests usually write, then open the file again with a new store, so that what they see
 * comes from disk and not from memory. Failing writes come from a replaceable file layer,
 * concurrent writers from child processes that run this same test program.
 */
#include <gtest/gtest.h>

#include "BoxTestSupport.h"
#include "boxstore/BoxFrame.h"
#include "boxstore/BoxStore.h"
#include "common/FileLock.h"
#include "common/QmError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <map>

namespace qm {
namespace {

// Any access by the group or others.
const QFileDevice::Permissions othersAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                              QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::WriteOther | QFileDevice::ExeOther;

using namespace boxtest;

class BoxStoreTest : public ::testing::Test {
protected:
    // Declared before the store and so destroyed after it: the store lets go of its files before
    // the directory is removed.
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
    // A compaction file has the data file's name with a "c" appended, in the same directory.
    QString compactionPath(const QString& name = QStringLiteral("vault")) const {
        return dataPath(name) + "c";
    }

    // A fresh store over a file layer that can be told to fail.
    std::shared_ptr<FailingFileSystem> useFailingFiles() {
        // The store and the test share this object, so a test can open a box and store something
        // first and switch the failure on afterwards.
        auto files = std::make_shared<FailingFileSystem>();
        store = std::make_unique<BoxStore>(files);
        store->setHome(dir.path());
        return files;
    }

    // A new store is needed to read from disk, because a store hands out the same box again while
    // that box is open. The previous store is destroyed here; tests that go on writing use the box
    // returned by this call.
    std::shared_ptr<Box> reopen(const QString& name = QStringLiteral("vault")) {
        store = std::make_unique<BoxStore>();
        store->setHome(dir.path());
        return store->openBox(name);
    }

    // Keeps the order of keys(), which several tests compare; an integer key appears as its
    // decimal digits.
    static QStringList keyTexts(const Box& box) {
        QStringList out;
        for (const auto& key : box.keys()) {
            out << key.toString();
        }
        return out;
    }
};

// A file of zero bytes is a valid box without records. Opening it must not write a header or
// anything else, hence the size check at the end.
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
    // The unsigned argument makes an integer key: kind 00 and four little-endian bytes, where a
    // text key has kind 01, a length byte and the text.
    box->put(7u, true);
    const QByteArray expected = frame(textKey("ab") + QByteArray("\x01", 1) + le64Double(3.0)) +
                                frame(QByteArray("\x00\x07\x00\x00\x00", 5) + QByteArray("\x03\x01", 2));
    EXPECT_EQ(readFile(dataPath()).toHex(), expected.toHex());
    // The length counts the whole frame, itself included: 4 bytes of length, 4 of key (kind,
    // length, "ab"), 9 of value (code and double) and 4 of checksum make 21.
    EXPECT_EQ(expected.left(4), le32(21));
}

TEST_F(BoxStoreTest, ValuesRoundTripThroughTheFile) {
    BoxValue::Map nested{{BoxValue("k"), BoxValue(QStringLiteral("v"))}, {BoxValue(2), BoxValue()}};
    // Chosen for their edges. -9007199254740992 is minus 2 to the 53rd, the end of the range in
    // which a double holds every integer; the emoji needs a surrogate pair in a QString; a leading
    // byte order mark must not be swallowed; the bytes contain a zero; one list holds an empty
    // text.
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
    // The index serves as the key, so the value read back under i after reopening is compared with
    // the one stored under i.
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

// A field read alone is what reading the whole value gives, before and
// after the value was read whole (once read, a value is kept decoded).
TEST_F(BoxStoreTest, OneFieldOfEachRecordReadsAsTheWholeValueGivesIt) {
    // The inner map has a "title" of its own and stands before the outer ones. A search that did
    // not step over nested values would return "inner".
    BoxValue::Map nested{{BoxValue("title"), BoxValue("inner")}};
    auto box = store->openBox("vault");
    box->put(BoxKey("record"),
             BoxValue(BoxValue::Map{{BoxValue("notes"), BoxValue(nested)},
                                    {BoxValue(7), BoxValue("seven")},
                                    {BoxValue("title"), BoxValue("first")},
                                    {BoxValue("tags"), BoxValue::textList({"a"})},
                                    {BoxValue("title"), BoxValue(QStringLiteral("标题"))}}));
    // The text equals the field name on purpose: only a map has fields, so this record has to give
    // an empty result for "title".
    box->put(BoxKey("text"), BoxValue("title"));
    box = reopen();
    // After the reopen nothing is decoded yet, so the first pass reads fields from the stored
    // bytes. The second pass asks again after get has read both records whole, and the answers
    // must not change.
    for (bool readWholeFirst : {false, true}) {
        if (readWholeFirst) {
            (void)box->get(BoxKey("record"));
            (void)box->get(BoxKey("text"));
        }
        const auto fieldOf = [&](const QString& field) {
            std::map<QString, std::optional<BoxValue>> byKey;
            for (const auto& [key, value] : box->fieldOfEach(field)) {
                byKey[key.toString()] = value;
            }
            // Both records have to be listed, including the one without the field; a missing field
            // is an empty optional, not a missing entry.
            EXPECT_EQ(byKey.size(), 2u);
            return byKey;
        };
        // A repeated key gives its last value, as the whole value keeps it.
        EXPECT_TRUE(fieldOf("title")["record"] == BoxValue(QStringLiteral("标题")));
        EXPECT_FALSE(fieldOf("title")["text"]);  // not a map
        EXPECT_TRUE(fieldOf("tags")["record"] == BoxValue::textList({"a"}));
        EXPECT_TRUE(fieldOf("notes")["record"] == BoxValue(nested));
        EXPECT_FALSE(fieldOf("missing")["record"]);
    }
}

// The file is written by hand, since the box itself would not store these forms: an integer with a
// fraction and a boolean byte other than 0 or 1. -2.9 becomes -2, cut toward zero and not rounded
// down to -3, and the byte 07 counts as true.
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
    // Integer keys come first and by value, so 2 stands before 10. Texts follow by their UTF-16
    // units: "B" (0042) before "a" (0061), and the emoji before U+FF5E because its first unit is
    // the surrogate D83D, although its code point is higher.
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
    // Takes the last checksum byte of the frame for "b". The frame is then incomplete, and the
    // open must shorten the file to the end of "a".
    writeFile(dataPath(), bytes.left(bytes.size() - 1));

    box = reopen();
    EXPECT_EQ(keyTexts(*box), QStringList{"a"});
    EXPECT_EQ(QFileInfo(dataPath()).size(), firstEnd);
    box->put("c", 1);  // continues right after the kept frame
    EXPECT_EQ(keyTexts(*reopen()), (QStringList{"a", "c"}));
}

// A damaged file loses only its damaged frames: a tail is copied aside and
// cut; damage with intact frames after it has the whole file copied aside and
// the box rebuilt from every frame that verifies.
TEST_F(BoxStoreTest, DamageLosesOnlyTheDamagedFramesAndKeepsACopy) {
    const QStringList keys = {"a", "b", "c", "d", "e"};
    auto box = store->openBox("vault");
    // The offset at which each frame begins, so that a case below can aim at a certain frame.
    std::vector<qint64> starts;
    for (const QString& key : keys) {
        starts.push_back(box->writeOffset());
        box->put(key, QStringLiteral("value of %1, long enough to damage").arg(key));
    }
    const qint64 fileEnd = box->writeOffset();
    starts.push_back(fileEnd);
    box->close();
    const QByteArray original = readFile(dataPath());

    struct Case {
        const char* name;
        // Takes and returns its bytes by value, so each case damages its own copy and the original
        // stays intact for the next.
        std::function<QByteArray(QByteArray)> damage;
        QStringList survivors;
        int lost;
        bool tail;  // cut (copy holds the cut bytes) rather than rebuilt (copy holds the file)
    };
    // XOR with a value other than zero is sure to change the byte, whatever it was.
    auto flip = [](qint64 at) {
        return [at](QByteArray b) {
            b[at] = char(b[at] ^ 0x5a);
            return b;
        };
    };
    // Offset 12 in a frame is the first byte of its text, after 4 bytes of length, 3 of key, 1 of
    // code and 4 of text length, so only the checksum tells of the change. Flipping byte 0 instead
    // spoils the length of "a", and the next frame has to be searched for. The zeroed block runs
    // from inside "b" over the first 10 bytes of "c" and costs both. Appended junk counts as one
    // lost record although all five keys survive.
    const Case cases[] = {
        {"first byte", flip(0), {"b", "c", "d", "e"}, 1, false},
        {"a middle frame", flip(starts[2] + 12), {"a", "b", "d", "e"}, 1, false},
        {"the last frame", flip(starts[4] + 12), {"a", "b", "c", "d"}, 1, true},
        {"truncation", [&](QByteArray b) { return b.left(starts[4] + 7); }, {"a", "b", "c", "d"}, 1, true},
        {"appended junk", [](QByteArray b) { return b + QByteArray("junk after the last frame"); }, keys, 1,
         true},
        {"zeroed block",
         [&](QByteArray b) {
             for (qint64 i = starts[1] + 10; i < starts[2] + 10; ++i) {
                 b[i] = 0;
             }
             return b;
         },
         {"a", "d", "e"},
         2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the damaged copy and the lock file of the previous case too, so the copy checked
        // below belongs to this one.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        const QByteArray damaged = c.damage(original);
        writeFile(dataPath(), damaged);

        // This open does the repair; the checks that follow look first at the records, then at the
        // report and at both files.
        box = reopen();
        EXPECT_EQ(keyTexts(*box), c.survivors);
        for (const QString& key : c.survivors) {
            EXPECT_EQ(box->get(key)->toText(), QStringLiteral("value of %1, long enough to damage").arg(key));
        }
        ASSERT_TRUE(box->damage().has_value());
        EXPECT_EQ(box->damage()->lostRecords, c.lost);
        const QString copy = box->damage()->copyPath;
        EXPECT_TRUE(QFileInfo(copy).fileName().contains(
            QRegularExpression(QStringLiteral("^vault\\.qmbox\\.damaged-\\d{8}-\\d{6}$"))))
            << copy.toStdString();
        // The copy holds vault content, so group and others must have no access to it at all.
        EXPECT_EQ(QFile::permissions(copy) & othersAccess, QFileDevice::Permissions());
        const QByteArray kept = readFile(dataPath());
        // When only the tail was cut, the data file and the copy joined together are the damaged
        // file again, so no byte was dropped.
        if (c.tail) {
            EXPECT_EQ(readFile(copy), damaged.mid(kept.size()));
            EXPECT_EQ(kept, damaged.left(kept.size()));
        } else {
            EXPECT_EQ(readFile(copy), damaged);
        }

        // Writing goes on after the repair, and the repaired file opens clean.
        box->put("f", "after");
        box = reopen();
        // Damage is reported by the open that met it; the next open finds a whole file and has
        // nothing to report.
        EXPECT_FALSE(box->damage().has_value());
        EXPECT_EQ(keyTexts(*box), c.survivors + QStringList{"f"});
        box->close();
    }
}

TEST_F(BoxStoreTest, ReadOnlyOpenReportsDamageAndChangesNothing) {
    auto box = store->openBox("vault");
    box->put("a", "one");
    // The frame of "b" begins here, so the changed byte at offset 9 lies in its text length. The
    // frame of "c" behind it is intact and must still be found.
    const qint64 second = box->writeOffset();
    box->put("b", "two");
    box->put("c", "three");
    box->close();
    QByteArray bytes = readFile(dataPath());
    bytes[second + 9] = char(bytes[second + 9] ^ 0x10);
    writeFile(dataPath(), bytes);
    // Taken after the writing box was closed, so its lock file is already in the list and only
    // files made by the read-only open would show.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);

    auto reader = store->openBoxReadOnly("vault");
    EXPECT_EQ(keyTexts(*reader), (QStringList{"a", "c"}));
    ASSERT_TRUE(reader->damage().has_value());
    EXPECT_EQ(reader->damage()->lostRecords, 1);
    // No path, because this kind of open sets nothing aside.
    EXPECT_TRUE(reader->damage()->copyPath.isEmpty());
    EXPECT_THROW(reader->put("d", "four"), QmError);
    EXPECT_THROW(reader->remove("a"), QmError);
    reader->close();
    EXPECT_EQ(readFile(dataPath()), bytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before) << "no lock, no copy";

    // Opening for writing creates a box that does not exist; opening read-only refuses and must
    // not leave an empty file.
    EXPECT_THROW(store->openBoxReadOnly("missing"), QmError);
    EXPECT_FALSE(QFile::exists(dataPath("missing")));
}

TEST_F(BoxStoreTest, CutAtEveryOffsetReopensWithTheFramesBeforeTheCut) {
    auto box = store->openBox("vault");
    box->put("a", 1);
    // The file gets three frames: "a" up to start, "b" up to middle, and then the deletion of "a"
    // up to the end.
    const qint64 start = box->writeOffset();
    box->put("b", BoxValue(BoxValue::Map{{BoxValue("x"), BoxValue("y")}}));
    const qint64 middle = box->writeOffset();
    box->remove("a");
    box->close();
    const QByteArray bytes = readFile(dataPath());

    // Begins at the end of the first frame and goes byte by byte, so start, middle and the full
    // length are covered as cuts that fall exactly between frames.
    for (qint64 cut = start; cut <= bytes.size(); ++cut) {
        writeFile(dataPath(), bytes.left(cut));
        box = reopen();
        QStringList expected{"a"};
        if (cut >= middle) {
            expected << "b";
        }
        // The deletion works only once its frame is complete; one byte less and "a" is back.
        if (cut == bytes.size()) {
            expected = {"b"};
        }
        EXPECT_EQ(keyTexts(*box), expected) << "cut at " << cut;
        // The file is shortened to the last whole frame. A cut one byte after middle, for example,
        // leaves exactly middle bytes.
        const qint64 kept = cut == bytes.size() ? cut : cut >= middle ? middle : start;
        EXPECT_EQ(QFileInfo(dataPath()).size(), kept) << "cut at " << cut;
        box->close();
    }
}

// Without a data file the compaction file holds the only copy of the records. It has to take over
// the data file's name with its content unchanged, not be replaced by a new empty box.
TEST_F(BoxStoreTest, OnlyACompactionFileBecomesTheDataFile) {
    const QByteArray content = frame(textKey("k") + textValue("v"));
    writeFile(compactionPath(), content);
    auto box = store->openBox("vault");
    EXPECT_EQ(box->get("k")->toText(), QStringLiteral("v"));
    EXPECT_FALSE(QFile::exists(compactionPath()));
    EXPECT_EQ(readFile(dataPath()), content);
}

// The two files hold different values for one key, so the value read shows which of them was used.
// The data file wins, and the other must not stay behind.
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
    // All values here are integers and so have the same size, which makes each frame 20 bytes and
    // lets the test compute file sizes from this one.
    const qint64 frameSize = box->writeOffset();
    for (int i = 1; i <= 60; ++i) {
        box->put("k", i);
    }
    // 60 outdated frames are still allowed: the file holds all 61, or 1220 bytes.
    EXPECT_EQ(box->deletedEntries(), 60);
    EXPECT_EQ(QFileInfo(dataPath()).size(), 61 * frameSize);

    // The 61st outdated frame passes the limit. The put that caused it ends with a file of one
    // frame and a count of zero.
    box->put("k", 61);
    EXPECT_EQ(box->deletedEntries(), 0);
    EXPECT_EQ(readFile(dataPath()), frame(textKey("k") + QByteArray("\x01", 1) + le64Double(61)));
    EXPECT_EQ(box->writeOffset(), frameSize);
    // Written after the file was replaced: the box has to append to the new file at the new
    // offset, or this value would be missing after the reopen.
    box->put("k", 62);
    EXPECT_EQ(reopen()->get("k")->toInteger(), 62);
}

TEST_F(BoxStoreTest, BoxEmptiedByMoreThanSixtyDeletionsIsCompactedToNothing) {
    auto box = store->openBox("vault");
    for (quint32 i = 0; i < 61; ++i) {
        box->put(i, "x");
    }
    // Each removal makes one record obsolete, so the count passes 60 at the 61st, just when no
    // record is left. The compaction then has nothing to copy and leaves an empty file.
    for (quint32 i = 0; i < 61; ++i) {
        box->remove(i);
    }
    EXPECT_EQ(box->length(), 0);
    EXPECT_EQ(QFileInfo(dataPath()).size(), 0);
}

TEST_F(BoxStoreTest, CompactionKeepsLiveFramesByteForByteInFileOrder) {
    auto box = store->openBox("vault");
    // Two bytes of UTF-8 per letter, so each text takes 100000 bytes.
    const QString big(50000, QChar(u'é'));  // frames larger than the copy buffer
    box->put("z", big);
    box->put("a", 1);
    box->put("m", big + "m");
    box->put("a", 2);
    // The key does not exist, so nothing is appended and the file ends with the second frame of
    // "a".
    box->remove("gone");
    QByteArray expected = readFile(dataPath());
    const qint64 zEnd = frame(textKey("z") + textValue(big.toUtf8())).size();
    // Cut out of the file as it was before, so the comparison below shows that the frame was
    // copied and not changed by encoding it again.
    const QByteArray zFrame = expected.left(zEnd);
    box->compact();
    const QByteArray mFrame = frame(textKey("m") + textValue((big + "m").toUtf8()));
    const QByteArray aFrame = frame(textKey("a") + QByteArray("\x01", 1) + le64Double(2));
    // The order of the file stays: "z", "m", then the later frame of "a". Sorted by key it would
    // be "a", "m", "z"; the first frame of "a" is gone.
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
    // One for the overwritten "a" and one for the removed "b".
    EXPECT_EQ(box->deletedEntries(), 2);
    box = reopen();
    // Counted again from the frames in the file, so a restart does not put off the next
    // compaction.
    EXPECT_EQ(box->deletedEntries(), 2);
    EXPECT_EQ(keyTexts(*box), QStringList{"a"});
}

// A deletion frame for an unknown key would only make the file grow and bring a compaction closer,
// so neither the bytes nor the count may change.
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
    // From start on there is just the new frame: a key without a value is what marks a deletion.
    EXPECT_EQ(readFile(dataPath()).mid(start), frame(textKey("a")));
    EXPECT_FALSE(reopen()->containsKey("a"));
}

TEST_F(BoxStoreTest, BytesAfterTheValueInsideAFrameAreSkipped) {
    // Length and checksum cover the additional bytes, so the frame is valid. The reader has to
    // continue at the end given by the length and not where the value ended, or it would look for
    // "b" inside the junk.
    writeFile(dataPath(), frame(textKey("a") + QByteArray("\x03\x01", 2) + QByteArray("junk")) +
                              frame(textKey("b") + QByteArray("\x00", 1)));
    auto box = store->openBox("vault");
    EXPECT_TRUE(box->get("a")->toBool());
    EXPECT_TRUE(box->get("b")->isNull());
}

// A frame whose checksum is right but whose content cannot be read is set
// aside like damage: the box opens with every other record, the file as it
// was is kept in the damaged copy, and the repaired box opens clean.
TEST_F(BoxStoreTest, UndecodableFrameWithRightChecksumIsSetAsideAndTheRestOpens) {
    struct Case {
        const char* name;
        QByteArray body;
    };
    // Each body fails in another step: the key kind, the value code, an adapter (28 is 40, so id
    // 8), the UTF-8 of a value or key, and lengths or counts that reach past the frame. The last
    // one claims a million elements with no byte left.
    const Case cases[] = {
        {"unknown key kind", QByteArray("\x02\x00", 2)},
        {"unknown value code", textKey("b") + QByteArray("\x0d", 1)},
        {"unregistered adapter", textKey("b") + QByteArray("\x28", 1)},
        {"malformed UTF-8 value", textKey("b") + textValue("\xc3\x28")},
        {"malformed UTF-8 key", textKey("\xff")},
        {"text longer than the frame", textKey("b") + QByteArray("\x04", 1) + le32(100) + "ab"},
        {"key longer than the frame", QByteArray("\x01\x09", 2) + "ab"},
        {"count past the frame", textKey("b") + QByteArray("\x0a", 1) + le32(1000000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        const QByteArray before = frame(textKey("a") + textValue("one"));
        const QByteArray after = frame(textKey("c") + textValue("three"));
        // The frame helper gives the bad body its correct checksum, so only decoding can find the
        // problem. Intact records stand on both sides to show that reading goes on after it.
        const QByteArray content = before + frame(c.body) + after;
        writeFile(dataPath(), content);

        // The read-only open has to come first, because the open for writing further down repairs
        // the file.
        auto reader = store->openBoxReadOnly("vault");
        EXPECT_EQ(keyTexts(*reader), (QStringList{"a", "c"}));
        ASSERT_TRUE(reader->damage().has_value());
        EXPECT_EQ(reader->damage()->lostRecords, 1);
        reader->close();
        EXPECT_EQ(readFile(dataPath()), content) << "a read-only open changes nothing";

        auto box = reopen();
        EXPECT_EQ(keyTexts(*box), (QStringList{"a", "c"}));
        EXPECT_EQ(box->get("c")->toText(), QStringLiteral("three"));
        ASSERT_TRUE(box->damage().has_value());
        EXPECT_EQ(box->damage()->lostRecords, 1);
        EXPECT_EQ(readFile(box->damage()->copyPath), content);
        // The two good frames are joined byte for byte, and just the unreadable one is missing
        // between them.
        EXPECT_EQ(readFile(dataPath()), before + after);
        box = reopen();
        EXPECT_FALSE(box->damage().has_value());
        box->close();
    }
}

TEST_F(BoxStoreTest, FailedWriteLeavesFileAndContentsAsBefore) {
    struct Case {
        const char* name;
        // How many bytes still reach the file before the write fails; -1 lets writes through, so
        // that only the flush fails.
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
        auto files = useFailingFiles();
        auto box = store->openBox("vault");
        box->put("a", "old");
        const QByteArray before = readFile(dataPath());

        // Armed only after "old" was stored. A failure uses the setting up, which is why the later
        // put of "c" succeeds without a reset.
        files->failWriteAfterBytes = c.failAfter;
        files->failNextSync = c.failSync;
        const char* key = c.overwrite ? "a" : "b";
        EXPECT_THROW(box->put(key, "new"), QmError) << c.name;
        // Bytes that did arrive have to be cut off again, even when the whole frame was written
        // and only the flush failed.
        EXPECT_EQ(readFile(dataPath()), before) << c.name;
        EXPECT_EQ(box->get("a")->toText(), QStringLiteral("old")) << c.name;
        EXPECT_FALSE(box->containsKey("b")) << c.name;
        // If the offset had moved, the next frame would leave a gap behind the last valid one.
        EXPECT_EQ(box->writeOffset(), before.size()) << c.name;

        // The same for a deletion: three bytes do not even fill the length field, and "a" must
        // stay readable.
        files->failWriteAfterBytes = 3;
        EXPECT_THROW(box->remove("a"), QmError) << c.name;
        EXPECT_EQ(box->get("a")->toText(), QStringLiteral("old")) << c.name;

        box->put("c", "next");
        // The next frame follows directly on the old content, without remains of the two failed
        // writes between them.
        EXPECT_EQ(readFile(dataPath()), before + frame(textKey("c") + textValue("next"))) << c.name;
        box = reopen();
        EXPECT_EQ(keyTexts(*box), (QStringList{"a", "c"})) << c.name;
        box->close();
    }
}

TEST_F(BoxStoreTest, ValuesThatCannotBeWrittenChangeNothing) {
    auto box = store->openBox("vault");
    // A text key stores its length in one byte, so 255 is the longest that fits and 256 is
    // refused.
    EXPECT_THROW(box->put(QString(256, QChar(u'k')), 1), QmError);
    EXPECT_NO_THROW(box->put(QString(255, QChar(u'k')), 1));
    // A type without a registered adapter: encoding fails, and the key must not appear in the box.
    struct Unknown : BoxObject {};
    EXPECT_THROW(box->put("obj", BoxValue::object(std::make_shared<Unknown>())), QmError);
    EXPECT_FALSE(box->containsKey("obj"));
    EXPECT_EQ(box->length(), 1);
}

TEST_F(BoxStoreTest, OpenCloseAndRegistry) {
    auto box = store->openBox("Vault");
    // Names are lower-cased, so "Vault" and "vault" mean one box, and the second call returns the
    // object that is already open.
    EXPECT_EQ(box->name(), QStringLiteral("vault"));
    EXPECT_EQ(store->openBox("vault"), box);
    EXPECT_TRUE(QFile::exists(dir.filePath("vault.lock")));
    box->put("a", 1);
    box->close();
    EXPECT_FALSE(store->isBoxOpen("vault"));
    // Kept, so that every holder always locks the same file.
    EXPECT_TRUE(QFile::exists(dir.filePath("vault.lock")));
    // Reading from a closed box is an error as well, although its records were in memory.
    EXPECT_THROW(box->get("a"), QmError);
    EXPECT_THROW(box->put("a", 2), QmError);
    EXPECT_THROW(box->keys(), QmError);
    // The closed box is not revived; the store makes a new one.
    EXPECT_NE(store->openBox("vault"), box);

    // Without a home directory there is no place for the file, so opening has to fail.
    BoxStore noHome;
    EXPECT_THROW(noHome.openBox("x"), QmError);

    BoxStore nested;
    // Neither a nor b exists yet: opening creates the missing directories, and the slash at the
    // end does no harm.
    nested.setHome(dir.filePath("a/b/"));
    nested.openBox("x")->put("k", 1);
    EXPECT_TRUE(QFile::exists(dir.filePath("a/b/x") + BoxStore::dataExtension));
}

TEST_F(BoxStoreTest, RelativeHomeIsUnderTheDocumentsFolder) {
    BoxStore relative;
    relative.setHome("quill_data/");
    // The relative name ends up in an absolute path, without its trailing slash.
    EXPECT_TRUE(relative.home().endsWith(QStringLiteral("/quill_data")));
    EXPECT_FALSE(QDir::isRelativePath(relative.home()));
}

// Two holders of one box (flock locks belong to the open file, so two stores
// in one process meet as two processes do): each write lands after what the
// other wrote, a compaction by one is noticed by the other, and a write waits
// for the lock only as long as it was told to.
TEST_F(BoxStoreTest, TwoHoldersOfOneBoxSeeEachOthersWrites) {
    auto first = store->openBox("vault");
    BoxStore otherStore;
    otherStore.setHome(dir.path());
    // No waiting, so the write against the held lock below fails at once and does not slow the
    // test down.
    otherStore.setLockWait(std::chrono::milliseconds(0));
    auto other = otherStore.openBox("vault");
    BoxFileSystem files;
    const auto lockFile = [&] { return files.identity(dir.filePath("vault.lock")); };
    // Compared again at the end: neither a compaction nor closing may put another lock file in its
    // place.
    const auto lockId = lockFile();

    first->put("a", "from first");
    // The writer catches up before it appends: nothing is written over "a".
    other->put("b", "from other");
    EXPECT_EQ(keyTexts(*other), (QStringList{"a", "b"}));
    // True when something new was read, false when the file holds nothing more; the second call
    // proves that the first one caught up completely.
    EXPECT_TRUE(first->refresh());
    EXPECT_FALSE(first->refresh());
    EXPECT_EQ(first->get("b")->toText(), QStringLiteral("from other"));
    first->remove("b");
    EXPECT_TRUE(other->refresh());
    EXPECT_FALSE(other->containsKey("b"));

    // Enough overwrites for a compaction: the path now leads to another file.
    const auto dataFile = files.identity(dataPath());
    // 62 overwrites are more than the 60 outdated frames a file may hold, so at least one
    // compaction falls into the loop and more writes follow it.
    for (int i = 0; i < 62; ++i) {
        first->put("a", i);
    }
    ASSERT_NE(files.identity(dataPath()), dataFile);
    // The offset this holder remembers belongs to the old file. It has to notice the exchange and
    // load the new file from its start.
    EXPECT_TRUE(other->refresh());
    EXPECT_EQ(other->get("a")->toInteger(), 61);
    other->put("c", "after the compaction");
    // Reads work on what the holder has in memory: "c" is in the file, but this one has not
    // refreshed or written since.
    EXPECT_EQ(keyTexts(*first), (QStringList{"a"}));
    EXPECT_EQ(keyTexts(*reopen()), (QStringList{"a", "c"}));

    // A holder that keeps the lock: the write gives up after its wait and
    // changes nothing; reads go on.
    const QByteArray stored = readFile(dataPath());
    {
        // Held until the end of the block; its release lets the same put succeed right after.
        const auto held = FileLock::acquire(dir.filePath("vault.lock"));
        // Caught by hand, because the reason matters too: a caller must be able to tell a busy
        // vault from a failed write.
        try {
            other->put("d", 1);
            ADD_FAILURE() << "wrote past a held lock";
        } catch (const QmError& error) {
            EXPECT_EQ(error.reason(), QmError::Reason::vaultInUse) << error.message().toStdString();
        }
        EXPECT_FALSE(other->containsKey("d"));
        EXPECT_EQ(readFile(dataPath()), stored);
        EXPECT_EQ(other->get("c")->toText(), QStringLiteral("after the compaction"));
    }
    other->put("d", 1);
    first->close();
    other->close();
    EXPECT_EQ(lockFile(), lockId);
}

using Records = std::vector<std::pair<BoxKey, BoxValue>>;

// A batch with new keys, an overwrite of a stored key, and a key written twice.
Records mixedBatch() {
    return {{"n1", "new one"},
            {"a", "a replaced"},
            {"n2", BoxValue(BoxValue::Map{{BoxValue("x"), BoxValue(1)}})},
            {"n1", "new one again"},
            {5u, true}};
}

TEST_F(BoxStoreTest, PutAllWritesWhatTheEquivalentPutsWriteWithOneWriteAndOneFlush) {
    auto files = useFailingFiles();
    auto batched = store->openBox("vault");
    auto single = store->openBox("single");
    // Both boxes get the same start, so any later difference comes from the way the records were
    // written.
    for (Box* box : {batched.get(), single.get()}) {
        box->put("a", "a");
        box->put("b", "b");
    }
    // The counters run on from the setup, so only their increase during the batch counts.
    const int writesBefore = files->writes;
    const int syncsBefore = files->syncs;
    batched->putAll(mixedBatch());
    EXPECT_EQ(files->writes - writesBefore, 1);
    EXPECT_EQ(files->syncs - syncsBefore, 1);
    for (const auto& [key, value] : mixedBatch()) {
        single->put(key, value);
    }

    // The batch is only a faster way to write: same frames in the same order, including the first
    // "n1" that its successor makes obsolete.
    EXPECT_EQ(readFile(dataPath()), readFile(dataPath("single")));
    EXPECT_EQ(batched->deletedEntries(), 2);  // "a" overwritten, "n1" superseded inside the batch
    EXPECT_EQ(batched->deletedEntries(), single->deletedEntries());
    EXPECT_EQ(batched->writeOffset(), single->writeOffset());
    const QStringList keys = {"5", "a", "b", "n1", "n2"};
    EXPECT_EQ(keyTexts(*batched), keys);
    EXPECT_EQ(batched->get("n1")->toText(), QStringLiteral("new one again"));
    EXPECT_EQ(batched->get("a")->toText(), QStringLiteral("a replaced"));
    batched = reopen();
    EXPECT_EQ(keyTexts(*batched), keys);
    EXPECT_EQ(batched->get("n1")->toText(), QStringLiteral("new one again"));
    // The file shows the same two outdated frames as before, so the count survives the reopen.
    EXPECT_EQ(batched->deletedEntries(), 2);
}

TEST_F(BoxStoreTest, EmptyPutAllWritesNothing) {
    auto files = useFailingFiles();
    auto box = store->openBox("vault");
    box->putAll(Records{});
    box->putAll(box->batch());
    // Counted since the store was created, so opening the box wrote nothing through this layer
    // either.
    EXPECT_EQ(files->writes, 0);
    EXPECT_EQ(files->syncs, 0);
    box->close();
    EXPECT_THROW(box->putAll(Records{{"a", 1}}), QmError);
}

TEST_F(BoxStoreTest, BatchRefusesARecordThatCannotBeStoredOnItsOwn) {
    auto box = store->openBox("vault");
    BoxBatch batch = box->batch();
    batch.put("good", 1);
    struct Unknown : BoxObject {};
    // A batch encodes each record when it is added, so a bad one fails here and leaves those
    // already collected untouched. That is why the size below is 2.
    EXPECT_THROW(batch.put(QString(256, QChar(u'k')), 1), QmError);
    EXPECT_THROW(batch.put("obj", BoxValue::object(std::make_shared<Unknown>())), QmError);
    batch.put("also good", 2);
    EXPECT_EQ(batch.size(), 2u);
    box->putAll(batch);
    EXPECT_EQ(keyTexts(*box), (QStringList{"also good", "good"}));

    // The plain form encodes everything first: one bad record, nothing written.
    const QByteArray before = readFile(dataPath());
    EXPECT_THROW(box->putAll(Records{{"c", 3}, {QString(256, QChar(u'k')), 1}}), QmError);
    EXPECT_EQ(readFile(dataPath()), before);
    EXPECT_FALSE(box->containsKey("c"));

    // A batch belongs to the store whose adapters encoded it.
    BoxStore other;
    other.setHome(dir.filePath("other"));
    EXPECT_THROW(other.openBox("vault")->putAll(batch), QmError);
}

TEST_F(BoxStoreTest, FailedPutAllLeavesFileAndContentsAsBefore) {
    struct Case {
        const char* name;
        int failAfter;
        bool failSync;
    };
    // The first two frames of the batch take 24 and 26 bytes, so a write torn after 60 ends in the
    // third. By then the new value of "a" is complete in the file and still has to be undone.
    const Case cases[] = {
        {"nothing written", 0, false},
        {"torn inside the first frame", 3, false},
        {"torn inside a later frame", 60, false},
        {"flush fails", -1, true},
    };
    for (const auto& c : cases) {
        QFile::remove(dataPath());
        auto files = useFailingFiles();
        auto box = store->openBox("vault");
        box->put("a", "old");
        box->put("b", "old b");
        const QByteArray before = readFile(dataPath());
        const int deletedBefore = box->deletedEntries();

        files->failWriteAfterBytes = c.failAfter;
        files->failNextSync = c.failSync;
        EXPECT_THROW(box->putAll(mixedBatch()), QmError) << c.name;
        EXPECT_EQ(readFile(dataPath()), before) << c.name;
        EXPECT_EQ(keyTexts(*box), (QStringList{"a", "b"})) << c.name;
        EXPECT_EQ(box->get("a")->toText(), QStringLiteral("old")) << c.name;
        EXPECT_EQ(box->writeOffset(), before.size()) << c.name;
        // Only a lower bound: after a failure the count must not be smaller than before.
        EXPECT_GE(box->deletedEntries(), deletedBefore) << c.name;

        box->put("c", "next");
        EXPECT_EQ(readFile(dataPath()), before + frame(textKey("c") + textValue("next"))) << c.name;
        box = reopen();
        EXPECT_EQ(keyTexts(*box), (QStringList{"a", "b", "c"})) << c.name;
        EXPECT_EQ(box->get("a")->toText(), QStringLiteral("old")) << c.name;
        box->close();
    }
}

TEST_F(BoxStoreTest, BatchCutAtEveryOffsetReopensWithTheFramesBeforeTheCut) {
    auto box = store->openBox("vault");
    box->put("a", "old");
    const qint64 start = box->writeOffset();
    const Records records = mixedBatch();
    box->putAll(records);
    box->close();
    const QByteArray bytes = readFile(dataPath());

    // Where each frame of the batch ends, from the frames themselves.
    std::vector<qint64> ends;
    const TypeAdapterRegistry adapters;
    // Adds up the encoded frame lengths, starting behind the frame of "a", so each entry is an
    // absolute offset in the file.
    for (qint64 end = start; const auto& [key, value] : records) {
        end += boxframe::encode(key, &value, adapters).size();
        ends.push_back(end);
    }
    // If the sum misses the file size, the offsets are wrong and the loop below would prove
    // nothing.
    ASSERT_EQ(ends.back(), bytes.size());

    for (qint64 cut = start; cut <= bytes.size(); ++cut) {
        writeFile(dataPath(), bytes.left(cut));
        box = reopen();
        std::map<BoxKey, BoxValue> expected{{"a", BoxValue("old")}};
        qint64 kept = start;
        // Applies the records whose frames are complete at this cut. "n1" is therefore "new one"
        // after the first frame and becomes "new one again" only with the fourth.
        for (std::size_t i = 0; i < records.size() && ends[i] <= cut; ++i) {
            expected.insert_or_assign(records[i].first, records[i].second);
            kept = ends[i];
        }
        ASSERT_EQ(box->length(), int(expected.size())) << "cut at " << cut;
        for (const auto& [key, value] : expected) {
            EXPECT_TRUE(*box->get(key) == value)
                << "cut at " << cut << ", key " << key.toString().toStdString();
        }
        EXPECT_EQ(QFileInfo(dataPath()).size(), kept) << "cut at " << cut;
        box->close();
    }
}

TEST_F(BoxStoreTest, PutAllChecksForCompactionOnceAtTheEnd) {
    // The limit is the same as for single puts: with 60 outdated frames the file keeps all 61,
    // with 61 it shrinks to the last one.
    for (const int overwrites : {60, 61}) {
        QFile::remove(dataPath());
        auto box = reopen();
        box->put("k", 0);
        Records records;
        for (int i = 1; i <= overwrites; ++i) {
            records.emplace_back("k", i);
        }
        box->putAll(records);
        EXPECT_EQ(box->get("k")->toInteger(), overwrites);
        if (overwrites == 60) {
            EXPECT_EQ(box->deletedEntries(), 60);
            const qint64 frameSize = frame(textKey("k") + QByteArray("\x01", 1) + le64Double(0)).size();
            EXPECT_EQ(QFileInfo(dataPath()).size(), 61 * frameSize);
        } else {
            EXPECT_EQ(box->deletedEntries(), 0);
            EXPECT_EQ(readFile(dataPath()), frame(textKey("k") + QByteArray("\x01", 1) + le64Double(61)));
        }
        EXPECT_EQ(reopen()->get("k")->toInteger(), overwrites);
    }
}

TEST_F(BoxStoreTest, TextsAreCheckedAtOpenExactlyAsReadingDecodesThem) {
    // Boundary cases of UTF-8: the open must refuse exactly the texts the
    // decoder refuses, since values are only built on their first read.
    struct Case {
        QByteArray utf8;
        bool wellFormed;
    };
    // Overlong means more bytes than needed: c1 bf would be U+007F and e0 9f bf U+07FF. The longer
    // ASCII runs check that a sequence after them is still examined, whether cut short or whole.
    const Case cases[] = {
        {"plain", true},
        {"\xc2\x80", true},                // U+0080
        {"\xc1\xbf", false},               // overlong
        {"\xe0\x9f\xbf", false},           // overlong
        {"\xe0\xa0\x80", true},            // U+0800
        {"\xed\x9f\xbf", true},            // U+D7FF
        {"\xed\xa0\x80", false},           // a surrogate
        {"\xef\xbf\xbf", true},            // U+FFFF, a noncharacter
        {"\xef\xbb\xbftext", true},        // byte order mark
        {"\xf0\x8f\xbf\xbf", false},       // overlong
        {"\xf4\x8f\xbf\xbf", true},        // U+10FFFF
        {"\xf4\x90\x80\x80", false},       // above U+10FFFF
        {"\xf5\x80\x80\x80", false},       // no such lead byte
        {"abcdefgh\xe4\xb8", false},       // cut after an ASCII run
        {"\x80", false},                   // lone continuation byte
        {"abcdefghij\xe5\xaf\x86", true},  // ASCII run then 密
    };
    for (const auto& c : cases) {
        writeFile(dataPath(), frame(textKey("k") + textValue(c.utf8)));
        // Read-only, so a refused text is reported without a repair or a copy.
        auto box = store->openBoxReadOnly("vault");
        const bool kept = box->containsKey("k");
        // A refused record is missing from the box, so its value can be read only when the key is
        // there.
        if (kept) {
            EXPECT_EQ(box->get("k")->toText().toUtf8(), c.utf8) << c.utf8.toHex().constData();
        }
        EXPECT_EQ(kept, c.wellFormed) << c.utf8.toHex().constData();
        EXPECT_EQ(box->damage().has_value(), !c.wellFormed) << c.utf8.toHex().constData();
        box->close();
    }
}

// Helper run in child processes by the next test: 100 keys of its own and
// 100 overwrites of one shared key, so compactions happen while others write.
TEST(BoxStoreWriterHelper, WriteFromEnvironment) {
    const QString home = qEnvironmentVariable("QM_BOX_WRITER_HOME");
    // In an ordinary run of all tests the variable is not set, and the helper skips itself.
    if (home.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    BoxStore child;
    child.setHome(home);
    // Five processes compete for one lock, so a writer has to be patient.
    child.setLockWait(std::chrono::seconds(60));
    auto box = child.openBox("vault");
    const QString prefix = qEnvironmentVariable("QM_BOX_WRITER_PREFIX");
    for (int i = 0; i < 100; ++i) {
        box->put(QStringLiteral("%1-%2").arg(prefix).arg(i), i);
        box->put("shared", prefix);
    }
    // Reached only when no put has thrown; the parent looks for this word.
    std::fputs("done\n", stdout);
}

TEST_F(BoxStoreTest, WritersInSeveralProcessesLoseNothing) {
    auto box = store->openBox("vault");
    box->put("before", true);
    std::vector<std::unique_ptr<QProcess>> children;
    for (const char* prefix : {"p1", "p2", "p3", "p4"}) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QM_BOX_WRITER_HOME", dir.path());
        env.insert("QM_BOX_WRITER_PREFIX", prefix);
        child->setProcessEnvironment(env);
        // Starts this test program again, limited by the filter to the helper, with directory and
        // key prefix in the environment.
        child->start(QCoreApplication::applicationFilePath(),
                     {"--gtest_filter=BoxStoreWriterHelper.WriteFromEnvironment"});
        children.push_back(std::move(child));
    }
    for (int i = 0; i < 100; ++i) {
        // The parent writes while the children run, so it is the fifth writer.
        box->put(QStringLiteral("p0-%1").arg(i), i);
    }
    for (const auto& child : children) {
        // Two minutes, longer than the minute a child may wait for the lock.
        EXPECT_TRUE(child->waitForFinished(120000));
        EXPECT_TRUE(child->readAllStandardOutput().contains("done"))
            << child->readAllStandardError().constData();
    }
    // Children may have written after the parent's last put, so it has to catch up before
    // counting.
    box->refresh();
    // Five writers with 100 keys each, plus "before" and "shared", make 502. Anything less means
    // that one writer overwrote another's frames.
    EXPECT_EQ(box->length(), 5 * 100 + 2);
    const QStringList seen = keyTexts(*box);
    auto fresh = reopen();
    // What the parent gathered step by step must equal what a new store reads from the file at
    // once.
    EXPECT_EQ(keyTexts(*fresh), seen);
    EXPECT_FALSE(fresh->damage().has_value());
    for (const QString& prefix : {"p0", "p1", "p2", "p3", "p4"}) {
        for (int i = 0; i < 100; ++i) {
            ASSERT_EQ(fresh->get(QStringLiteral("%1-%2").arg(prefix).arg(i))->toInteger(), i)
                << prefix.toStdString();
        }
    }
}

}  // namespace
}  // namespace qm
