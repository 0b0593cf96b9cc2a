#pragma once

#include <QByteArray>
#include <vector>

#include "core/import/ForeignExport.h"
#include "core/models/TotpEntry.h"

namespace qm {

// What a move to another manager carries, in clear text: the password items
// (their group as its name, "" for none) and the authenticator entries.
struct PlainExport {
    std::vector<ForeignPassword> passwords;
    std::vector<TotpEntry> totpEntries;
};

// The formats another manager reads and this program reads back.
bool canWritePlainExport(ForeignFormat format);

// The file's bytes, unencrypted. keepassxcCsv: KeePassXC's own CSV (its
// header, every field quoted, groups as "Passwords/<group>", times in UTC); an
// authenticator entry is an entry holding only its otpauth link. bitwardenJson:
// an unencrypted Bitwarden export (folders by group; bank cards as cards,
// items without secret, user name and address as secure notes, the rest as
// logins; an authenticator entry is a login holding only its link).
QByteArray writePlainExport(const PlainExport& items, ForeignFormat format);

}  // namespace qm
