#pragma once

#include <QByteArray>
#include <QStringList>
#include <vector>

namespace qm::csv {

// Rows of a comma-separated file (RFC 4180: quoted fields may hold commas,
// quotes and line breaks; CRLF or LF line ends; a UTF-8 byte-order mark is
// dropped). Fields are kept exactly as written, spaces included; empty lines
// are skipped. Raises a format QmError for an unterminated quoted field or
// text that is not UTF-8.
std::vector<QStringList> read(const QByteArray& utf8);

}  // namespace qm::csv
