#pragma once

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qm::csv {

// Comma-separated text (RFC 4180: quoted fields may hold commas, quotes and
// line breaks; CRLF or LF line ends; a UTF-8 byte-order mark at the start is
// dropped). Fields are kept exactly as written, spaces included; empty lines
// are skipped. Fed in pieces of any size, it hands each row on as soon as the
// piece that completes it is fed, holding only the rows of that piece: a file
// of any length is read with bounded memory. Raises a format QmError for an
// unterminated quoted field or text that is not UTF-8; an exception raised by
// onRow passes through feed or finish unchanged.
class Stream {
public:
    using RowHandler = std::function<void(QStringList& row)>;

    explicit Stream(RowHandler onRow);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void feed(QByteArrayView bytes);
    // The end of the text: the last row, if it had no line end.
    void finish();

    struct State;

private:
    void _parse(QByteArrayView bytes);
    void _deliver();

    std::unique_ptr<State> _state;
    RowHandler _onRow;
};

// All rows of a whole text at once (for small texts and file heads).
std::vector<QStringList> read(const QByteArray& utf8);

// The first line of a text's beginning read as a row (a header), or nothing
// when it is not CSV. wholeText: the beginning is all there is, so a first
// line without a line end is a row too.
std::optional<QStringList> firstRow(QByteArrayView head, bool wholeText);

}  // namespace qm::csv
