/*
 * Holds deleted passwords and authenticator entries, each as its untouched stored record wrapped
 * with kind, id and time of deletion. Moving in and restoring take a lock shared between
 * processes, write the copy at the destination, then remove the one at the origin. A stop between
 * the two writes thus leaves the entry in both boxes, and _dropRestoredCopies settles that in
 * favour of the vault. Purging and expiring delete for good and take the history of a password
 * along. Entries reach callers through _decode, which turns away malformed ones.
 */
#include "core/storage/RecycleBin.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>

#include "boxstore/BoxStore.h"
#include "common/FileLock.h"
#include "common/QmError.h"
#include "core/logging/LogService.h"
#include "core/storage/BoxVaultStore.h"
#include "core/storage/ItemHistory.h"
#include "core/storage/StorageRecordCodec.h"
#include "core/storage/StorageService.h"

namespace qm {

namespace {

const QString logSource = QStringLiteral("RecycleBin");

// Searches through kindWord so that reading and writing share one spelling; a further kind has to
// be added to this list, or its entries are no longer recognised.
std::optional<RecycleBin::Kind> kindOf(const QString& word) {
    for (const RecycleBin::Kind kind : {RecycleBin::Kind::password, RecycleBin::Kind::totp}) {
        if (RecycleBin::kindWord(kind) == word) {
            return kind;
        }
    }
    return std::nullopt;
}

}  // namespace

RecycleBin::RecycleBin(StorageService& storage) : _storage(storage) {}

RecycleBin::~RecycleBin() = default;

QString RecycleBin::kindWord(Kind kind) {
    return kind == Kind::password ? QStringLiteral("password") : QStringLiteral("totp");
}

void RecycleBin::_open(BoxStore& store) {
    _box = store.openBox(QString::fromLatin1(boxName));
}

void RecycleBin::_close() {
    if (_box) {
        _box->close();
        _box.reset();
    }
}

Box& RecycleBin::_bin() const {
    if (!_box || !_box->isOpen()) {
        _storage.ensureInitialized();
        throw QmError::state(QStringLiteral("The recycle bin is not open"));
    }
    return *_box;
}

Box& RecycleBin::_source(Kind kind) const {
    return _storage._box(kind == Kind::password ? BoxVaultStore::passwordsBox : BoxVaultStore::totpBox);
}

// The kind in front keeps a password and an authenticator entry with the same id apart:
// "password/42" and "totp/42" are two entries.
BoxKey RecycleBin::keyOf(Kind kind, const QString& id) {
    return BoxKey(kindWord(kind) + QLatin1Char('/') + id);
}

std::optional<RecycleBin::Item> RecycleBin::_decode(const BoxValue& value) {
    if (!value.isMap()) {
        return std::nullopt;
    }
    const std::optional<Kind> kind = kindOf(recordcodec::textField(value, "kind"));
    const std::optional<Timestamp> deletedAt = parseTimeText(recordcodec::textField(value, "deletedAt"));
    const BoxValue* record = value.find(QStringLiteral("record"));
    const QString id = recordcodec::textField(value, "id");
    // Kind, time, record and id are all needed to list or restore an entry, so one missing or
    // unreadable part rejects the whole entry.
    if (!kind || !deletedAt || !record || !record->isMap() || id.isEmpty()) {
        return std::nullopt;
    }
    Item item;
    item.kind = *kind;
    item.id = id;
    item.deletedAt = *deletedAt;
    item.record = *record;
    if (*kind == Kind::password) {
        item.name = recordcodec::textField(*record, "title");
        item.detail = recordcodec::textField(*record, "username");
    } else {
        const QString issuer = recordcodec::textField(*record, "issuer");
        // An authenticator entry is shown by its issuer; one without an issuer falls back to its
        // own name.
        item.name = issuer.isEmpty() ? recordcodec::textField(*record, "name") : issuer;
        item.detail = recordcodec::textField(*record, "account");
    }
    return item;
}

std::vector<RecycleBin::Item> RecycleBin::items() {
    _storage.ensureInitialized();
    Box& bin = _bin();
    bin.refresh();
    std::vector<Item> found;
    for (const BoxValue& value : bin.values()) {
        if (std::optional<Item> item = _decode(value)) {
            found.push_back(std::move(*item));
        }
    }
    // Latest deletion first. Equal times are settled by id, which gives a fixed order even when
    // several entries share a microsecond.
    std::sort(found.begin(), found.end(), [](const Item& a, const Item& b) {
        const qint64 first = a.deletedAt.microsSinceEpoch();
        const qint64 second = b.deletedAt.microsSinceEpoch();
        return first != second ? first > second : a.id < b.id;
    });
    return found;
}

std::optional<RecycleBin::Item> RecycleBin::item(Kind kind, const QString& id) {
    _storage.ensureInitialized();
    Box& bin = _bin();
    bin.refresh();
    const std::optional<BoxValue> value = bin.get(keyOf(kind, id));
    return value ? _decode(*value) : std::nullopt;
}

namespace {

// The lock that keeps the two writes of a move together for every process.
std::unique_ptr<FileLock> lockMoves(const StorageService& storage, std::chrono::milliseconds wait) {
    return FileLock::acquire(QDir(storage.dataDirectory()).filePath(QLatin1String(RecycleBin::moveLockName)),
                             wait);
}

}  // namespace

QCoro::Task<> RecycleBin::moveToBin(Kind kind, QString id) {
    _storage.ensureWritable();
    // Taken before the first refresh and held to the end of the body, so what is read here cannot
    // be changed by another move before both writes are done.
    const auto lock = lockMoves(_storage, _storage._boxStore().lockWait());
    Box& source = _source(kind);
    source.refresh();
    const std::optional<BoxValue> stored = source.get(BoxKey(id));
    // Deleting something that is already gone counts as done, not as an error, and leaves an
    // earlier bin entry with its time as it is.
    if (!stored || stored->isNull()) {
        co_return;
    }
    BoxValue::Map record;
    record.emplace_back(BoxValue("kind"), BoxValue(kindWord(kind)));
    record.emplace_back(BoxValue("id"), BoxValue(id));
    record.emplace_back(BoxValue("deletedAt"), BoxValue(toTimeText(Timestamp::now())));
    record.emplace_back(BoxValue("record"), *stored);
    // The bin copy is written before the original goes; the other way round, a stop in between
    // would lose the entry.
    _bin().put(keyOf(kind, id), BoxValue(std::move(record)));
    source.remove(BoxKey(id));
}

QCoro::Task<> RecycleBin::restore(Kind kind, QString id) {
    _storage.ensureWritable();
    const auto lock = lockMoves(_storage, _storage._boxStore().lockWait());
    _bin().refresh();
    const std::optional<BoxValue> value = _bin().get(keyOf(kind, id));
    const std::optional<Item> found = value ? _decode(*value) : std::nullopt;
    if (!found) {
        throw QmError(QCoreApplication::translate("RecycleBin", "回收站中没有此条目: ") + id);
    }
    Box& source = _source(kind);
    source.refresh();
    // An entry that took the id in the meantime is never overwritten; the bin keeps its copy and
    // the caller gets an error.
    if (const std::optional<BoxValue> stored = source.get(BoxKey(id)); stored && !stored->isNull()) {
        throw QmError(QCoreApplication::translate("RecycleBin", "已有同一 ID 的条目，未恢复: ") + id);
    }
    // The group may have been deleted while the entry was in the bin, so the record is checked
    // against the stored groups before it returns.
    const BoxValue record =
        recordcodec::inExistingGroup(found->record, _storage._box(BoxVaultStore::groupsBox));
    source.put(BoxKey(id), record);
    _bin().remove(keyOf(kind, id));
    co_return;
}

void RecycleBin::_purge(const std::vector<Item>& items) {
    for (const Item& item : items) {
        _bin().remove(keyOf(item.kind, item.id));
        // Only passwords have a history; an authenticator entry may share its id with a password
        // whose versions must stay.
        if (item.kind == Kind::password) {
            _storage.itemHistory().forget(item.id);
        }
    }
}

QCoro::Task<> RecycleBin::purge(Kind kind, QString id) {
    _storage.ensureWritable();
    if (std::optional<Item> found = item(kind, id)) {
        _purge({*found});
    }
    co_return;
}

QCoro::Task<> RecycleBin::purgeAll() {
    _storage.ensureWritable();
    // Covers what items() can decode; a malformed entry stays in the box.
    _purge(items());
    _storage.itemHistory().forgetOrphans();
    co_return;
}

int RecycleBin::expire(const Timestamp& now) {
    _storage.ensureWritable();
    // The widening to qint64 comes first because the product leaves the int range quickly: a
    // single day is already 86,400,000,000 microseconds.
    const qint64 limit = now.microsSinceEpoch() - qint64(keepDays) * 24 * 3600 * 1000 * 1000;
    std::vector<Item> expired = items();
    // What remains is to be deleted, so newer entries are taken out here. An entry exactly at the
    // limit is not greater than it and expires.
    std::erase_if(expired, [limit](const Item& item) { return item.deletedAt.microsSinceEpoch() > limit; });
    _purge(expired);
    _storage.itemHistory().forgetOrphans();
    return int(expired.size());
}

void RecycleBin::_dropRestoredCopies() {
    try {
        const auto storedToo = [this](const Item& item) {
            Box& source = _source(item.kind);
            const std::optional<BoxValue> stored = source.get(BoxKey(item.id));
            return stored && !stored->isNull();
        };
        std::vector<Item> found = items();
        // A first look without the lock: in the usual case nothing is in both boxes, and opening
        // does not have to wait for another process.
        if (std::none_of(found.begin(), found.end(), storedToo)) {
            return;
        }
        // Looked at again under the lock: a move running in another process
        // has finished by then.
        const auto lock = lockMoves(_storage, _storage._boxStore().lockWait());
        // The vault boxes need an explicit refresh here, since storedToo reads them as they are;
        // items() refreshes just the bin.
        for (Box* box : {&_source(Kind::password), &_source(Kind::totp)}) {
            box->refresh();
        }
        found = items();
        for (const Item& item : found) {
            if (storedToo(item)) {
                _bin().remove(keyOf(item.kind, item.id));
                LogService::instance().w(
                    QStringLiteral("RecycleBin: 条目同时在回收站和密码库中，已从回收站移除: ") + item.id,
                    logSource);
            }
        }
    } catch (const std::exception& error) {
        // Tidying up again at the next open is as good.
        LogService::instance().w(QStringLiteral("RecycleBin: 整理回收站失败: ") + errorDisplayText(error),
                                 logSource);
    }
}

// Collects the rewritten entries and stores them in one batch at the end. The wrapper around the
// record, with its time of deletion, is carried over, so a key change does not prolong an entry's
// stay.
void RecycleBin::reseal(const SecureBytes& from, const SecureBytes& to) {
    Box& bin = _bin();
    BoxBatch batch = bin.batch();
    for (const BoxKey& key : bin.keys()) {
        const std::optional<BoxValue> value = bin.get(key);
        const std::optional<Item> item = value ? _decode(*value) : std::nullopt;
        if (!item) {
            continue;
        }
        // The kind decides which field holds the sealed secret and whether custom fields are
        // resealed as well, which applies to passwords alone.
        const bool password = item->kind == Kind::password;
        if (std::optional<BoxValue> resealed = BoxVaultStore::resealRecord(
                item->record, password ? "encryptedPassword" : "secret", from, to, password)) {
            batch.put(key, recordcodec::withField(*value, "record", std::move(*resealed)));
        }
    }
    bin.putAll(batch);
}

}  // namespace qm
