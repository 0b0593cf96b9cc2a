/*
 * Keeps the versions of a password item that edits and restores replace, and works on stored
 * records rather than on models until versions() hands them out. Saving and restoring follow one
 * path: refresh both boxes, compare the stored record with the next one through changedFields,
 * write the history, then write the item. In that order a stop in between leaves a version too
 * many, not one too few. The box is reached through _box(), which raises until _open has run, and
 * the key is asked from the storage at each use.
 */
#include "core/storage/ItemHistory.h"

#include <QCoreApplication>

#include "boxstore/BoxStore.h"
#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/SealedField.h"
#include "core/storage/BoxJson.h"
#include "core/storage/BoxVaultStore.h"
#include "core/storage/RecycleBin.h"
#include "core/storage/StorageRecordCodec.h"
#include "core/storage/StorageService.h"

namespace qm {

namespace {

using Json = nlohmann::ordered_json;

// The fields a change is described by, as stored (the secret under its own
// name: "password").
const char* const comparedFields[] = {"title",   "website", "username",     "encryptedPassword", "notes",
                                      "groupId", "type",    "customFields", "syncEnabled"};

// A field that is absent reads as JSON null, so a record without the field and one that stores
// null for it compare equal and no change is reported.
Json fieldOf(const Json& record, const char* field) {
    const auto found = record.find(field);
    return found == record.end() ? Json() : *found;
}

// The secret of a stored EncryptedData map, or nothing when it does not open.
std::optional<QString> opened(const Json& sealed, const std::optional<SecureBytes>& key) {
    if (!key || !sealed.is_object()) {
        return std::nullopt;
    }
    // A wrong key or a damaged map surfaces as an exception; turning it into nothing lets a
    // comparison go on with the remaining fields.
    try {
        return EncryptionService::decrypt(EncryptedData::fromJson(sealed), *key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Custom fields with their sealed values opened where the key opens them:
// the same values sealed twice compare equal.
Json openedFields(Json fields, const std::optional<SecureBytes>& key) {
    // Without a key the values stay sealed, and the comparison then works on the stored text.
    if (!key || !fields.is_object()) {
        return fields;
    }
    for (auto field = fields.begin(); field != fields.end(); ++field) {
        Json& value = field.value();
        if (value.is_string() && sealedfield::isSealed(QString::fromStdString(value.get<std::string>()))) {
            try {
                value =
                    sealedfield::open(QString::fromStdString(value.get<std::string>()), *key).toStdString();
            } catch (const std::exception&) {
                // Compared sealed: a value that does not open counts as changed.
            }
        }
    }
    return fields;
}

BoxValue versionRecord(const Timestamp& changedAt, const QStringList& changedFields, const BoxValue& record) {
    BoxValue::Map version;
    version.emplace_back(BoxValue("changedAt"), BoxValue(toTimeText(changedAt)));
    version.emplace_back(BoxValue("changedFields"), BoxValue::textList(changedFields));
    version.emplace_back(BoxValue("record"), record);
    return BoxValue(std::move(version));
}

// Takes both list kinds a box value can have, since changedFields is written as a text list but a
// general list is accepted on reading too. Elements that are not text are skipped, and a missing
// value gives an empty list.
QStringList textsOf(const BoxValue* value) {
    if (!value) {
        return {};
    }
    if (value->kind() == BoxValue::Kind::textList) {
        return value->toTextList();
    }
    QStringList texts;
    if (value->kind() == BoxValue::Kind::list) {
        for (const BoxValue& element : value->toList()) {
            if (element.isText()) {
                texts << element.toText();
            }
        }
    }
    return texts;
}

}  // namespace

ItemHistory::ItemHistory(StorageService& storage) : _storage(storage) {}

ItemHistory::~ItemHistory() = default;

void ItemHistory::_open(BoxStore& store) {
    _history = store.openBox(QString::fromLatin1(boxName));
}

// Can be called again after closing, or without a preceding _open: the pointer is reset, so a
// second call does nothing.
void ItemHistory::_close() {
    if (_history) {
        _history->close();
        _history.reset();
    }
}

Box& ItemHistory::_box() const {
    if (!_history || !_history->isOpen()) {
        // Asked first so that, when the storage itself is not ready, its own error reaches the
        // caller instead of the one below.
        _storage.ensureInitialized();
        throw QmError::state(QStringLiteral("The item history is not open"));
    }
    return *_history;
}

QStringList ItemHistory::changedFields(const BoxValue& before, const BoxValue& after,
                                       const std::optional<SecureBytes>& key) {
    // Both sides are compared as JSON, field by field in the order of comparedFields, and the
    // result keeps that order. Fields outside the list, such as updatedAt, never count, so a save
    // that alters nothing else yields an empty list.
    const Json old = recordcodec::toJson(before);
    const Json next = recordcodec::toJson(after);
    QStringList changed;
    for (const char* field : comparedFields) {
        const Json a = fieldOf(old, field);
        const Json b = fieldOf(next, field);
        if (a == b) {
            continue;
        }
        const QString name = QString::fromLatin1(field);
        if (name == QLatin1String("encryptedPassword")) {
            const std::optional<QString> secretBefore = opened(a, key);
            // The first test matters when neither secret opens: both would be nothing and compare
            // equal, hiding a change. A secret that cannot be read therefore counts as changed
            // once its sealed form differs.
            if (!secretBefore || secretBefore != opened(b, key)) {
                changed << QStringLiteral("password");
            }
        } else if (name == QLatin1String("customFields")) {
            if (openedFields(a, key) != openedFields(b, key)) {
                changed << name;
            }
        } else {
            changed << name;
        }
    }
    return changed;
}

// An item without history, or a record without a proper version list, gives an empty list, so
// callers can prepend to the result without a check of their own.
BoxValue::List ItemHistory::_stored(const QString& id) const {
    const std::optional<BoxValue> value = _box().get(BoxKey(id));
    const BoxValue* versions = value ? value->find(QStringLiteral("versions")) : nullptr;
    return versions && versions->kind() == BoxValue::Kind::list ? versions->toList() : BoxValue::List();
}

void ItemHistory::_write(const QString& id, const BoxValue::List& versions) {
    // An empty list is stored as no record at all, which keeps containsKey meaning that the item
    // has history.
    if (versions.empty()) {
        forget(id);
        return;
    }
    BoxValue::Map record;
    record.emplace_back(BoxValue("versions"), BoxValue(versions));
    _box().put(BoxKey(id), BoxValue(std::move(record)));
}

std::vector<ItemHistory::Version> ItemHistory::versions(const QString& id) {
    _storage.ensureInitialized();
    _box().refresh();
    const std::optional<SecureBytes> key = _storage._masterKey();
    std::vector<Version> found;
    // Entries skipped here still hold their place in the stored list, and restoreVersion counts by
    // the stored list, not by this result. If stored entry 1 is skipped, stored entry 2 appears at
    // position 1 here.
    for (const BoxValue& stored : _stored(id)) {
        const BoxValue* record = stored.find(QStringLiteral("record"));
        const BoxValue* changedAt = stored.find(QStringLiteral("changedAt"));
        const std::optional<Timestamp> time =
            changedAt && changedAt->isText() ? parseTimeText(changedAt->toText()) : std::nullopt;
        if (!record || !record->isMap() || !time) {
            continue;
        }
        try {
            found.push_back({*time, textsOf(stored.find(QStringLiteral("changedFields"))),
                             recordcodec::openPasswordRecord(*record, key)});
        } catch (const std::exception&) {
            // An unreadable version is left out; the others still show.
        }
    }
    return found;
}

// Nothing in the body suspends, so no other coroutine of this thread can slip in between the
// refresh, the comparison and the two writes.
QCoro::Task<> ItemHistory::saveEdited(PasswordEntry entry) {
    _storage.ensureWritable();
    Box& passwords = _storage._box(BoxVaultStore::passwordsBox);
    passwords.refresh();
    _box().refresh();
    const BoxValue next = boxjson::toBoxValue(entry.toJson());
    const std::optional<BoxValue> previous = passwords.get(BoxKey(entry.id));
    // Holds the list as it was before the edit; a failed save needs it to undo the history write.
    const BoxValue::List before = _stored(entry.id);
    bool kept = false;
    // A new item has no previous record, so it is stored without a history entry.
    if (previous && previous->isMap()) {
        const QStringList changed = changedFields(*previous, next, _storage._masterKey());
        if (!changed.isEmpty()) {
            BoxValue::List versions{versionRecord(Timestamp::now(), changed, *previous)};
            // Leaves room for the version just added: with 10 kept, min(10, 9) copies 9 older ones
            // and the oldest drops out; with 3 kept, 3 are copied and the list grows to 4.
            versions.insert(versions.end(), before.begin(),
                            before.begin() + std::min<qsizetype>(qsizetype(before.size()), maxVersions - 1));
            _write(entry.id, versions);
            kept = true;
        }
    }
    try {
        passwords.put(BoxKey(entry.id), next);
    } catch (...) {
        // Undoes the history write only if there was one. Writing the earlier list also brings
        // back a version the limit had pushed out, and an empty earlier list removes the record
        // again. The error from the save is rethrown even if this step fails.
        if (kept) {
            try {
                _write(entry.id, before);
            } catch (const std::exception&) {
                // The kept version equals the stored item: nothing is lost.
            }
        }
        throw;
    }
    co_return;
}

QCoro::Task<> ItemHistory::restoreVersion(QString id, int index) {
    _storage.ensureWritable();
    Box& passwords = _storage._box(BoxVaultStore::passwordsBox);
    passwords.refresh();
    _box().refresh();
    const std::optional<BoxValue> current = passwords.get(BoxKey(id));
    // An item that sits in the bin or was deleted has no current record, so it cannot be brought
    // back by this route.
    if (!current || !current->isMap()) {
        throw QmError(QCoreApplication::translate("ItemHistory", "密码条目不存在: ") + id);
    }
    const BoxValue::List versions = _stored(id);
    // The range test comes before the access, so a negative or too large index ends in the same
    // error as a version without a usable record.
    const BoxValue* record = index >= 0 && index < int(versions.size())
                                 ? versions[std::size_t(index)].find(QStringLiteral("record"))
                                 : nullptr;
    if (!record || !record->isMap()) {
        throw QmError(QCoreApplication::translate("ItemHistory", "没有此历史版本: ") +
                      QString::number(index + 1));
    }
    const Timestamp now = Timestamp::now();
    // The record is stored back as it was, secret still sealed, with just the time and possibly
    // the group adjusted; no key is needed to write it.
    const BoxValue restored =
        recordcodec::inExistingGroup(recordcodec::withField(*record, "updatedAt", BoxValue(toTimeText(now))),
                                     _storage._box(BoxVaultStore::groupsBox));
    // The current version is kept before anything changes, and the restored
    // one stays kept until it is current: a stop between the writes loses
    // neither. The list goes back to its limit afterwards.
    BoxValue::List next{
        versionRecord(now, changedFields(*current, restored, _storage._masterKey()), *current)};
    // The list may exceed the limit for a moment. With 10 versions and index 9 chosen, 11 are
    // written and the chosen one sits last; cutting to 10 before the item is stored would remove
    // its only copy.
    next.insert(next.end(), versions.begin(), versions.end());
    _write(id, next);
    passwords.put(BoxKey(id), restored);
    if (next.size() > std::size_t(maxVersions)) {
        next.resize(std::size_t(maxVersions));
        _write(id, next);
    }
    co_return;
}

QCoro::Task<> ItemHistory::addImported(QString id, std::vector<std::pair<Timestamp, BoxValue>> versions) {
    _storage.ensureWritable();
    _box().refresh();
    BoxValue::List next;
    for (const auto& [changedAt, record] : versions) {
        // The imported versions are old passwords, so the secret is named as the change without
        // comparing records.
        next.push_back(versionRecord(changedAt, {QStringLiteral("password")}, record));
    }
    const BoxValue::List before = _stored(id);
    // Imported versions go ahead of the kept ones without comparing times, and the cut takes from
    // the end: 4 imported and 8 kept make 12, and the last 2 kept ones are dropped.
    next.insert(next.end(), before.begin(), before.end());
    if (next.size() > std::size_t(maxVersions)) {
        next.resize(std::size_t(maxVersions));
    }
    _write(id, next);
    co_return;
}

void ItemHistory::forget(const QString& id) {
    if (_box().containsKey(BoxKey(id))) {
        _box().remove(BoxKey(id));
    }
}

// An item in the bin keeps its history so that restoring it brings the versions back too. Its bin
// key carries the kind, hence the lookup through RecycleBin::keyOf and not by the plain id. A
// history key that is not text can match no bin entry.
void ItemHistory::forgetOrphans() {
    Box& history = _box();
    history.refresh();
    Box& passwords = _storage._box(BoxVaultStore::passwordsBox);
    Box& bin = _storage._box(RecycleBin::boxName);
    for (const BoxKey& key : history.keys()) {
        const bool stored = passwords.containsKey(key);
        const bool deleted =
            key.isText() && bin.containsKey(RecycleBin::keyOf(RecycleBin::Kind::password, key.text()));
        if (!stored && !deleted) {
            history.remove(key);
        }
    }
}

// Walks the kept versions of every item and gathers the rewritten lists in a batch, leaving the
// box untouched until putAll. An exception on the way therefore leaves the stored history as it
// was.
void ItemHistory::reseal(const SecureBytes& from, const SecureBytes& to) {
    Box& history = _box();
    BoxBatch batch = history.batch();
    for (const BoxKey& key : history.keys()) {
        const std::optional<BoxValue> value = history.get(key);
        if (!value || !value->isMap() || !key.isText()) {
            continue;
        }
        BoxValue::List versions = _stored(key.text());
        bool changed = false;
        for (BoxValue& version : versions) {
            const BoxValue* record = version.find(QStringLiteral("record"));
            if (!record) {
                continue;
            }
            // A record in which nothing opens under the old key comes back as nothing and stays in
            // the list unchanged, so the order and number of versions do not shift.
            if (std::optional<BoxValue> resealed =
                    BoxVaultStore::resealRecord(*record, "encryptedPassword", from, to, true)) {
                version = recordcodec::withField(version, "record", std::move(*resealed));
                changed = true;
            }
        }
        if (changed) {
            batch.put(key, recordcodec::withField(*value, "versions", BoxValue(std::move(versions))));
        }
    }
    history.putAll(batch);
}

}  // namespace qm
