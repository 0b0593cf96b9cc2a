#pragma once

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <optional>
#include <vector>

namespace qm {

// Password items and authenticator entries whose secret does not open with
// the vault key in memory (sealed under another key, or damaged) are listed,
// never dropped: with a mark, and with a notice (window) or a warning
// (command line) saying how many.
namespace unreadableRecords {

// The mark shown in place of such a record's second line.
inline QString mark() {
    return QCoreApplication::translate("UnreadableRecords", "无法用当前主密码解密");
}
inline QString items() {
    return QCoreApplication::translate("UnreadableRecords", "密码条目");
}
inline QString totpEntries() {
    return QCoreApplication::translate("UnreadableRecords", "验证器");
}

template <typename Record>
int count(const std::vector<Record>& records) {
    return int(std::count_if(records.begin(), records.end(), [](const Record& r) { return r.unreadable; }));
}

// "有 2 个验证器无法用当前主密码解密"; kind is items or totpEntries.
inline QString summary(int count, const QString& kind) {
    return QCoreApplication::translate("UnreadableRecords", "有 %1 个%2%3").arg(count).arg(kind, mark());
}

}  // namespace unreadableRecords

// Tells about unreadable records once: a notice when a loaded list holds
// more of them than were last told about.
class UnreadableNotice {
public:
    explicit UnreadableNotice(QString kind) : _kind(std::move(kind)) {}

    std::optional<QString> after(int unreadable) {
        const bool more = unreadable > _told;
        _told = unreadable;
        if (!more) {
            return std::nullopt;
        }
        return unreadableRecords::summary(unreadable, _kind) +
               QCoreApplication::translate("UnreadableRecords", "，已在列表中标出");
    }

private:
    QString _kind;
    int _told = 0;
};

}  // namespace qm
