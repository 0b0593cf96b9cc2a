#pragma once

#include <QString>
#include <QtGlobal>
#include <compare>
#include <variant>

namespace qm {

// A key of a box: an unsigned 32-bit integer or a text of at most 255 UTF-8 bytes.
// Order: integer keys first, ascending; then text keys by UTF-16 code units.
class BoxKey {
public:
    BoxKey(quint32 integer) : _key(integer) {}                   // NOLINT(google-explicit-constructor)
    BoxKey(QString text) : _key(std::move(text)) {}              // NOLINT(google-explicit-constructor)
    BoxKey(const char* utf8) : _key(QString::fromUtf8(utf8)) {}  // NOLINT(google-explicit-constructor)

    bool isInteger() const { return _key.index() == 0; }
    bool isText() const { return _key.index() == 1; }
    quint32 integer() const { return std::get<0>(_key); }
    const QString& text() const { return std::get<1>(_key); }
    // The key as text, integers in decimal.
    QString toString() const { return isInteger() ? QString::number(integer()) : text(); }

    std::strong_ordering operator<=>(const BoxKey& other) const;
    bool operator==(const BoxKey& other) const = default;

private:
    std::variant<quint32, QString> _key;
};

}  // namespace qm
