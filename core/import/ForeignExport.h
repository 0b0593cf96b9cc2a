#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/TimeText.h"
#include "core/models/PasswordEntry.h"
#include "core/models/PasswordEntryType.h"
#include "core/models/TotpEntry.h"

namespace qm {

// Export files of other password managers and authenticators that can be
// read in.
enum class ForeignFormat {
    browserCsv,
    keepassxcCsv,
    bitwardenJson,
    bitwardenCsv,
    aegisJson,
    twoFasJson,
    otpauthList
};

namespace foreignFormat {
const std::vector<ForeignFormat>& all();
// Command-line name: "browser-csv", "keepassxc-csv", ...
QString name(ForeignFormat format);
std::optional<ForeignFormat> fromName(const QString& name);
// What the window offers: "浏览器 CSV（Chrome、Edge、Firefox）", "KeePassXC / KeePassX CSV", ...
QString displayName(ForeignFormat format);
}  // namespace foreignFormat

// One password item as another app exported it; the secret is still clear
// text and must be sealed before anything stores it.
struct ForeignPassword {
    PasswordEntryType type = PasswordEntryType::website;
    QString title;
    QString website;
    QString username;
    QString secret;
    QString notes;
    // The source folder or group as its whole path below the export's root
    // ("Social/Sub0"); empty for none.
    QString groupName;
    // Further named values kept as the item's custom fields: shown as they
    // are (custom text fields, further addresses "网址 2", …) …
    PasswordEntry::CustomFields fields{};
    // … and secrets (hidden fields, old passwords), sealed when stored.
    PasswordEntry::CustomFields hiddenFields{};
    std::optional<Timestamp> createdAt{};
    std::optional<Timestamp> updatedAt{};
    // Earlier passwords, newest first as exported, with the time each was
    // last used: they go into the item's history (sealed), not its fields.
    struct OldPassword {
        QString secret;
        std::optional<Timestamp> lastUsed;
    };
    std::vector<OldPassword> history{};
};

// Everything read from one export file, nothing stored yet.
struct ForeignExport {
    ForeignFormat format = ForeignFormat::browserCsv;
    std::vector<ForeignPassword> passwords;
    // Authenticator entries without id or times: those are given when stored.
    std::vector<TotpEntry> totpEntries;
    // Items of a kind this vault has no place for or could not keep
    // faithfully (identities, HOTP, Steam codes), each with its reason.
    QStringList unsupported;
    // Items that could not be read, each with its reason (never a secret).
    QStringList failures;
};

inline const char* const kEncryptedExportMessage =
    QT_TRANSLATE_NOOP("ForeignExport", "这是加密的导出文件，请在原应用中导出未加密的文件后再导入");
inline const char* const kUnknownExportMessage = QT_TRANSLATE_NOOP("ForeignExport", "无法识别的导入文件格式");
inline const char* const kTooLargeExportMessage =
    QT_TRANSLATE_NOOP("ForeignExport", "导入文件超过 1 GB，无法导入");
// The largest export read; anything past it is refused before a thing is stored.
constexpr qint64 kMaxForeignExportBytes = qint64(1) << 30;

// The format of a file by its header line or shape; nothing when unknown.
std::optional<ForeignFormat> detectForeignFormat(const QByteArray& bytes);

// Reads the whole file before anything is stored: CSV row by row as it
// arrives (memory grows with the items, not with the file's text), JSON and
// link lists whole. Raises a format QmError with kEncryptedExportMessage for
// encrypted exports, kUnknownExportMessage when no format is given and none
// is recognised, kTooLargeExportMessage past kMaxForeignExportBytes (a
// device that never ends included), and a description when the file is not
// what the format says. A bad item only counts as failed.
ForeignExport readForeignExport(QIODevice& file, std::optional<ForeignFormat> format = std::nullopt);
ForeignExport readForeignExport(const QByteArray& bytes, std::optional<ForeignFormat> format = std::nullopt);

}  // namespace qm
