/*
 * Decodes and encodes the binary form of box keys and values. BoxReader moves a position forward
 * through a byte range it is given, and BoxWriter appends to a growing buffer. Both sides must
 * agree on layout: a value is one type code followed by its content, numbers are little-endian,
 * and texts and lists start with their length or count. Reading and checking a value share one
 * recursive walk, _value, which hands codes from 32 up to the type adapters; writeValue is its
 * mirror. Malformed input makes the reader throw a format error, while values that do not fit the
 * layout make the writer throw a plain QmError.
 */
#include "boxstore/BoxBinary.h"

#include "boxstore/TypeAdapter.h"
#include "common/QmError.h"

#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qm {

namespace {

// Deeper nesting than this never comes from the program; refusing it keeps a
// damaged file from exhausting the stack.
constexpr int maxDepth = 256;

// These numbers are stored in the files, so changing one would make existing boxes unreadable or
// misread. Codes without a name below 32 (13 to 15 and 19 to 31) are refused on reading. The enum
// is unscoped so that a raw byte can be switched on and adapter ids can be added to
// codeFirstAdapter.
enum Code : quint8 {
    codeNull = 0,
    codeInteger = 1,
    codeNumber = 2,
    codeBoolean = 3,
    codeText = 4,
    codeBytes = 5,
    codeIntegerList = 6,
    codeNumberList = 7,
    codeBooleanList = 8,
    codeTextList = 9,
    codeList = 10,
    codeMap = 11,
    codeReferenceList = 12,
    codeDateTime = 16,
    codeBigInteger = 17,
    codeDateTimeWithZone = 18,
    codeFirstAdapter = 32,
};

// Marked noreturn so that functions such as readKey can end in a call to it without returning a
// value.
[[noreturn]] void fail(const QString& message) {
    throw QmError::format(message);
}

}  // namespace

// --- BoxReader ---

BoxReader::BoxReader(const char* data, std::size_t size, const TypeAdapterRegistry& adapters)
    : _data(data), _size(size), _adapters(adapters) {}

// The primitive readers check the bytes left before they touch the data, so a failed read leaves
// the position where it was.
quint8 BoxReader::readByte() {
    if (remaining() < 1) {
        fail(QStringLiteral("Not enough bytes"));
    }
    return static_cast<quint8>(_data[_pos++]);
}

quint32 BoxReader::readUint32() {
    if (remaining() < 4) {
        fail(QStringLiteral("Not enough bytes"));
    }
    const auto* p = reinterpret_cast<const unsigned char*>(_data + _pos);
    _pos += 4;
    // Assembled byte by byte, so neither the host's byte order nor the alignment of the data
    // matters: 2C 01 00 00 gives 0x12C, which is 300. Each byte is widened before its shift
    // because a byte of 0x80 or more shifted by 24 would not fit a signed int.
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

double BoxReader::readDouble() {
    if (remaining() < 8) {
        fail(QStringLiteral("Not enough bytes"));
    }
    const auto* p = reinterpret_cast<const unsigned char*>(_data + _pos);
    _pos += 8;
    quint64 bits = 0;
    // The last byte is the most significant one, so it goes in first and is shifted up by those
    // after it. Six zero bytes followed by F0 3F give 0x3FF0000000000000, which is 1.0.
    for (int i = 7; i >= 0; --i) {
        bits = (bits << 8) | p[i];
    }
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Integers are stored as doubles, so this reads eight bytes as readDouble does and converts them.
qint64 BoxReader::readInteger() {
    const double value = readDouble();
    // NaN compares false with everything, so it would pass both range checks below and reach a
    // cast whose result is undefined.
    if (std::isnan(value)) {
        fail(QStringLiteral("Integer value is not a number"));
    }
    // Out-of-range numbers saturate instead of overflowing.
    if (value >= 9223372036854775807.0) {
        // The literal in the condition rounds to 2^63, one more than the largest qint64. The
        // comparison therefore has to include equality: 2^63 itself is a possible double that the
        // cast cannot represent.
        return std::numeric_limits<qint64>::max();
    }
    if (value <= -9223372036854775808.0) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(value);  // truncates toward zero
}

namespace {

// Length of the leading run of ASCII bytes, eight bytes at a time.
std::size_t asciiPrefix(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        // The mask picks the top bit of each of the eight bytes, which is set for any non-ASCII
        // byte. It only tells that there is one in the word; the byte loop below finds where, and
        // also handles the last bytes when fewer than eight remain.
        if (word & 0x8080808080808080ULL) {
            break;
        }
    }
    while (i < n && p[i] < 0x80) {
        ++i;
    }
    return i;
}

// Well-formed UTF-8 as Unicode defines it: no overlong forms, no surrogates,
// nothing above U+10FFFF, no cut sequence. These are exactly the inputs the
// UTF-8 decoder accepts without error.
bool isWellFormedUtf8(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    while (true) {
        // Each round skips the ASCII run and then checks one multi-byte sequence, so i is always
        // at the start of a character here.
        i += asciiPrefix(p + i, n - i);
        if (i >= n) {
            return true;
        }
        const unsigned char lead = p[i];
        std::size_t extra = 0;
        // The usual range of a continuation byte. Some lead bytes narrow it for the second byte,
        // which is enough to exclude overlong forms, surrogates and values above U+10FFFF. For
        // example, ED A0 80 would be the surrogate U+D800, and it fails because ED allows at most
        // 9F.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // The length test must come first, as it keeps p[i + 1] inside the data. The subtraction
        // cannot wrap because i is less than n here.
        if (n - i - 1 < extra || p[i + 1] < low || p[i + 1] > high) {
            return false;
        }
        for (std::size_t k = 2; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                return false;
            }
        }
        i += extra + 1;
    }
}

}  // namespace

// The position moves only once the text has been accepted. The length counts bytes, not
// characters, and a length of zero yields an empty text through the ASCII path.
QString BoxReader::readUtf8(std::size_t byteLength) {
    if (remaining() < byteLength) {
        fail(QStringLiteral("Not enough bytes"));
    }
    // Plain ASCII needs no decoder; most keys and values are.
    const char* begin = _data + _pos;
    if (asciiPrefix(reinterpret_cast<const unsigned char*>(begin), byteLength) == byteLength) {
        _pos += byteLength;
        return QString::fromLatin1(begin, qsizetype(byteLength));
    }
    // A leading byte order mark is part of the text and must survive.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The decoder does its work when the result is converted to QString, so the error state is
    // meaningful only after this statement. Declaring the variable with auto would postpone the
    // decoding past the check.
    QString text = decoder.decode(QByteArrayView(begin, qsizetype(byteLength)));
    if (decoder.hasError()) {
        fail(QStringLiteral("Malformed UTF-8"));
    }
    _pos += byteLength;
    return text;
}

// Checks a text without building it. It must accept exactly what readUtf8 accepts, otherwise a
// value that passed the check could still fail when it is read.
void BoxReader::_skipUtf8(std::size_t byteLength) {
    if (remaining() < byteLength) {
        fail(QStringLiteral("Not enough bytes"));
    }
    if (!isWellFormedUtf8(reinterpret_cast<const unsigned char*>(_data + _pos), byteLength)) {
        fail(QStringLiteral("Malformed UTF-8"));
    }
    _pos += byteLength;
}

QString BoxReader::readText() {
    return readUtf8(readUint32());
}

// An integer key is a zero byte and four bytes of number; a text key is a one byte, a length byte
// and the UTF-8 text. The single length byte limits a text key to 255 bytes.
BoxKey BoxReader::readKey() {
    const quint8 kind = readByte();
    if (kind == 0) {
        return BoxKey(readUint32());
    }
    if (kind == 1) {
        return BoxKey(readUtf8(readByte()));
    }
    fail(QStringLiteral("Unknown key kind %1").arg(kind));
}

// Must follow readKey step by step, since the two are separate code and have to end at the same
// position.
void BoxReader::skipKey() {
    const quint8 kind = readByte();
    if (kind == 0) {
        readUint32();
    } else if (kind == 1) {
        _skipUtf8(readByte());
    } else {
        fail(QStringLiteral("Unknown key kind %1").arg(kind));
    }
}

BoxValue BoxReader::readValue() {
    return _value<true>();
}

// Moves past one value and throws if its encoding is malformed.
void BoxReader::skipValue() {
    _value<false>();
}

// Walks the map's entries itself, building every key but only the values stored under the wanted
// name. It goes on to the last entry after a match, so the rest of the map is still checked, the
// position ends behind the value, and a repeated key yields its later value as readValue does.
std::optional<BoxValue> BoxReader::readMapField(const QString& name) {
    // With no bytes left, skipValue throws, so a missing value is not mistaken for one that is not
    // a map.
    if (remaining() == 0 || quint8(_data[_pos]) != codeMap) {
        skipValue();
        return std::nullopt;
    }
    ++_pos;
    // The count needs no check against the bytes left, as nothing is allocated from it; a count
    // that is too large ends in an error when the bytes run out.
    const quint32 n = readUint32();
    std::optional<BoxValue> found;
    for (quint32 i = 0; i < n; ++i) {
        const BoxValue key = readValue();
        if (key.isText() && key.toText() == name) {
            found = readValue();
        } else {
            skipValue();
        }
    }
    return found;
}

// One walk over the encoding serves both reading (build) and checking (!build),
// so the two cannot disagree about what is readable. When checking, nothing is
// allocated and a null value is returned.
template <bool build>
BoxValue BoxReader::_value() {
    // The depth belongs to the reader, not to the call, so values that an adapter reads through
    // this same reader count as well. 256 levels are accepted and the next one is refused.
    if (_depth >= maxDepth) {
        fail(QStringLiteral("Values nested too deeply"));
    }
    // The destructor lowers the depth on every way out, including exceptions, so the reader's
    // count stays right after a failed read.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(_depth);

    // Element counts are checked against the bytes left before anything is
    // allocated, so a damaged count cannot request gigabytes.
    auto count = [this](std::size_t minElementSize) {
        const quint32 n = readUint32();
        // Dividing avoids the overflow that multiplying the count could cause. With 20 bytes left
        // and elements of 8 bytes, 20 / 8 is 2, so a count of 3 is refused.
        if (minElementSize > 0 && n > remaining() / minElementSize) {
            fail(QStringLiteral("Not enough bytes"));
        }
        return n;
    };
    auto text = [this]() {
        if constexpr (build) {
            return readText();
        } else {
            _skipUtf8(readUint32());
            return 0;
        }
    };
    // A run of n fixed-size elements read one by one.
    auto elements = [](quint32 n, auto readOne) {
        using Element = decltype(readOne());
        // When checking, the list stays empty and readOne is called only to validate and move on.
        std::vector<Element> list;
        if constexpr (build) {
            list.reserve(n);
        }
        for (quint32 i = 0; i < n; ++i) {
            if constexpr (build) {
                list.push_back(readOne());
            } else {
                readOne();
            }
        }
        return list;
    };

    const quint8 code = readByte();
    switch (code) {
        case codeNull:
            return {};
        case codeInteger: {
            // The content is read in both modes, because reading is what finds missing bytes or a
            // NaN.
            const qint64 value = readInteger();
            return build ? BoxValue(value) : BoxValue();
        }
        case codeNumber: {
            const double value = readDouble();
            return build ? BoxValue(value) : BoxValue();
        }
        case codeBoolean: {
            const bool value = readByte() != 0;
            return build ? BoxValue(value) : BoxValue();
        }
        case codeText:
            if constexpr (build) {
                return BoxValue(text());
            }
            text();
            return {};
        case codeBytes: {
            const quint32 n = count(1);
            // Taken after count has read the length, so it points at the first content byte. The
            // count is known to fit the bytes left, and QByteArray copies them, so the value does
            // not depend on the reader's data.
            const char* begin = _data + _pos;
            _pos += n;
            if constexpr (build) {
                return BoxValue::bytes(QByteArray(begin, qsizetype(n)));
            }
            return {};
        }
        case codeIntegerList: {
            auto list = elements(count(8), [this] { return readInteger(); });
            if constexpr (build) {
                return BoxValue::integerList(std::move(list));
            }
            return {};
        }
        case codeNumberList: {
            auto list = elements(count(8), [this] { return readDouble(); });
            if constexpr (build) {
                return BoxValue::numberList(std::move(list));
            }
            return {};
        }
        case codeBooleanList: {
            auto list = elements(count(1), [this] { return readByte() != 0; });
            if constexpr (build) {
                return BoxValue::booleanList(std::move(list));
            }
            return {};
        }
        case codeTextList: {
            // Even an empty text takes four bytes for its length.
            const quint32 n = count(4);
            QStringList list;
            if constexpr (build) {
                list.reserve(n);
            }
            for (quint32 i = 0; i < n; ++i) {
                if constexpr (build) {
                    list.push_back(text());
                } else {
                    text();
                }
            }
            if constexpr (build) {
                return BoxValue::textList(std::move(list));
            }
            return {};
        }
        case codeList: {
            // The smallest element is a null, a single code byte, so the count may be as large as
            // the number of bytes left.
            auto list = elements(count(1), [this] { return _value<build>(); });
            if constexpr (build) {
                return BoxValue(std::move(list));
            }
            return {};
        }
        case codeMap: {
            // The smallest entry is a null key with a null value, two bytes.
            const quint32 n = count(2);
            BoxValue::Map map;
            if constexpr (build) {
                map.reserve(n);
            }
            for (quint32 i = 0; i < n; ++i) {
                // Key and value are read in separate statements because their order in the data is
                // fixed.
                BoxValue key = _value<build>();
                BoxValue value = _value<build>();
                if constexpr (build) {
                    // A repeated key keeps its first position and takes the later value.
                    auto existing =
                        std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first == key; });
                    if (existing != map.end()) {
                        existing->second = std::move(value);
                    } else {
                        map.emplace_back(std::move(key), std::move(value));
                    }
                }
            }
            if constexpr (build) {
                return BoxValue(std::move(map));
            }
            return {};
        }
        case codeReferenceList: {
            // The shortest key is an empty text key: kind and length, two bytes.
            const quint32 n = count(2);
            const quint8 nameLength = readByte();
            if (remaining() < nameLength) {
                fail(QStringLiteral("Not enough bytes"));
            }
            const char* name = _data + _pos;
            _pos += nameLength;
            // The name's bytes were taken after the count was checked, so the count may still be
            // too large here; each key read checks the bytes left for itself.
            auto keys = elements(n, [this] {
                if constexpr (build) {
                    return readKey();
                } else {
                    skipKey();
                    return 0;
                }
            });
            if constexpr (build) {
                return BoxValue::referenceList({QString::fromLatin1(name, nameLength), std::move(keys)});
            }
            return {};
        }
        case codeDateTime: {
            const qint64 millis = readInteger();
            return build ? BoxValue::dateTime({millis, false, false}) : BoxValue();
        }
        case codeDateTimeWithZone: {
            const qint64 millis = readInteger();
            const bool utc = readByte() != 0;
            return build ? BoxValue::dateTime({millis, true, utc}) : BoxValue();
        }
        case codeBigInteger: {
            const quint8 n = readByte();
            if (remaining() < n) {
                fail(QStringLiteral("Not enough bytes"));
            }
            const char* digits = _data + _pos;
            _pos += n;
            // Accepts digits with an optional leading minus. An empty text and a lone "-" are
            // refused, and so is "1-2", because the minus is allowed only at index 0.
            bool ok = n > 0;
            for (quint8 i = 0; ok && i < n; ++i) {
                ok = (digits[i] >= '0' && digits[i] <= '9') || (i == 0 && digits[i] == '-' && n > 1);
            }
            if (!ok) {
                fail(QStringLiteral("Malformed big integer"));
            }
            return build ? BoxValue::bigInteger(QString::fromLatin1(digits, n)) : BoxValue();
        }
        default:
            break;
    }
    if (code >= codeFirstAdapter) {
        // The id is the code less 32, so one byte leaves room for ids 0 to 223. An id without a
        // registered adapter falls through to the error below, as the length of its content is
        // unknown and it cannot be skipped.
        if (const TypeAdapter* adapter = _adapters.byId(code - codeFirstAdapter)) {
            // Adapters only know how to read; a check reads and drops the object.
            auto object = adapter->read(*this);
            return build ? BoxValue::object(std::move(object)) : BoxValue();
        }
    }
    fail(QStringLiteral("Unknown value type code %1").arg(code));
}

// --- BoxWriter ---

BoxWriter::BoxWriter(const TypeAdapterRegistry& adapters) : _adapters(adapters) {}

void BoxWriter::writeByte(quint8 value) {
    _buffer.append(char(value));
}

// Least significant byte first, whatever the host's order, to match readUint32: 300 is written as
// 2C 01 00 00.
void BoxWriter::writeUint32(quint32 value) {
    const char bytes[4] = {char(value & 0xff), char((value >> 8) & 0xff), char((value >> 16) & 0xff),
                           char((value >> 24) & 0xff)};
    _buffer.append(bytes, 4);
}

void BoxWriter::writeDouble(double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = char((bits >> (8 * i)) & 0xff);
    }
    _buffer.append(bytes, 8);
}

// The conversion to double is exact for magnitudes up to 2^53.
void BoxWriter::writeInteger(qint64 value) {
    writeDouble(static_cast<double>(value));
}

namespace {

// Lengths and counts take four bytes in the file, so a larger one is refused here instead of being
// cut to its low 32 bits.
quint32 checkedCount(qsizetype n) {
    if (n < 0 || quint64(n) > std::numeric_limits<quint32>::max()) {
        throw QmError(QStringLiteral("Value too large to store"));
    }
    return quint32(n);
}

}  // namespace

void BoxWriter::writeText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The length is that of the UTF-8 bytes, which is what readText expects: "é" is one character
    // but writes a length of 2.
    writeUint32(checkedCount(utf8.size()));
    _buffer.append(utf8);
}

void BoxWriter::writeKey(const BoxKey& key) {
    if (key.isInteger()) {
        writeByte(0);
        writeUint32(key.integer());
        return;
    }
    const QByteArray utf8 = key.text().toUtf8();
    // The limit applies to the encoded bytes, so 200 characters of two bytes each are too long.
    // The check comes before the kind byte is written, so a refused key adds nothing to the
    // buffer.
    if (utf8.size() > 255) {
        throw QmError(QStringLiteral("Key \"%1\" is longer than 255 bytes").arg(key.text().left(40)));
    }
    writeByte(1);
    writeByte(quint8(utf8.size()));
    _buffer.append(utf8);
}

// Each case must write its content in the order in which _value reads it. A throw from a nested
// value leaves what was already appended, such as the code and count of the surrounding list, so
// the buffer must not be used after an error.
void BoxWriter::writeValue(const BoxValue& value) {
    using Kind = BoxValue::Kind;
    switch (value.kind()) {
        case Kind::null:
            writeByte(codeNull);
            return;
        case Kind::integer:
            writeByte(codeInteger);
            writeInteger(value.toInteger());
            return;
        case Kind::number:
            writeByte(codeNumber);
            writeDouble(value.toNumber());
            return;
        case Kind::boolean:
            writeByte(codeBoolean);
            writeByte(value.toBool() ? 1 : 0);
            return;
        case Kind::text:
            writeByte(codeText);
            writeText(value.toText());
            return;
        case Kind::bytes:
            writeByte(codeBytes);
            writeUint32(checkedCount(value.toBytes().size()));
            _buffer.append(value.toBytes());
            return;
        case Kind::integerList:
            writeByte(codeIntegerList);
            writeUint32(checkedCount(qsizetype(value.toIntegerList().size())));
            for (qint64 v : value.toIntegerList()) {
                writeInteger(v);
            }
            return;
        case Kind::numberList:
            writeByte(codeNumberList);
            writeUint32(checkedCount(qsizetype(value.toNumberList().size())));
            for (double v : value.toNumberList()) {
                writeDouble(v);
            }
            return;
        case Kind::booleanList:
            writeByte(codeBooleanList);
            writeUint32(checkedCount(qsizetype(value.toBooleanList().size())));
            for (bool v : value.toBooleanList()) {
                writeByte(v ? 1 : 0);
            }
            return;
        case Kind::textList:
            writeByte(codeTextList);
            writeUint32(checkedCount(value.toTextList().size()));
            for (const QString& v : value.toTextList()) {
                writeText(v);
            }
            return;
        case Kind::list:
            writeByte(codeList);
            writeUint32(checkedCount(qsizetype(value.toList().size())));
            for (const BoxValue& v : value.toList()) {
                writeValue(v);
            }
            return;
        case Kind::map:
            writeByte(codeMap);
            writeUint32(checkedCount(qsizetype(value.toMap().size())));
            for (const auto& [k, v] : value.toMap()) {
                writeValue(k);
                writeValue(v);
            }
            return;
        case Kind::referenceList: {
            const auto& refs = value.toReferenceList();
            const QByteArray name = refs.boxName.toLatin1();
            // The name's length is stored in one byte. It is checked before the type code goes
            // out, but a key in the list can still be refused later by writeKey.
            if (name.size() > 255) {
                throw QmError(QStringLiteral("Box name too long"));
            }
            writeByte(codeReferenceList);
            // The count of keys precedes the name, and the keys follow it; the reader relies on
            // this order.
            writeUint32(checkedCount(qsizetype(refs.keys.size())));
            writeByte(quint8(name.size()));
            _buffer.append(name);
            for (const BoxKey& key : refs.keys) {
                writeKey(key);
            }
            return;
        }
        case Kind::dateTime: {
            const auto& time = value.toDateTime();
            // The code itself tells whether a flag byte follows, so a time without the flag takes
            // nine bytes and one with it takes ten.
            writeByte(time.hasUtcFlag ? codeDateTimeWithZone : codeDateTime);
            writeInteger(time.millisSinceEpoch);
            if (time.hasUtcFlag) {
                writeByte(time.utc ? 1 : 0);
            }
            return;
        }
        case Kind::bigInteger: {
            const QByteArray digits = value.toBigInteger().toLatin1();
            // The length byte holds at most 255, and a leading minus counts toward it.
            if (digits.size() > 255) {
                throw QmError(QStringLiteral("Big integer too long"));
            }
            writeByte(codeBigInteger);
            writeByte(quint8(digits.size()));
            _buffer.append(digits);
            return;
        }
        case Kind::object: {
            const auto& object = value.toObject();
            const auto& instance = *object;
            const TypeAdapter* adapter = _adapters.forObject(instance);
            if (!adapter) {
                throw QmError(QStringLiteral("Cannot write %1: no type adapter is registered for it")
                                  .arg(QString::fromLatin1(typeid(instance).name())));
            }
            // An adapter id of 3 is written as 35, from which the reader gets 3 back.
            writeByte(quint8(codeFirstAdapter + adapter->typeId()));
            // No length is stored for the object, so the adapter's read must consume exactly what
            // its write appends. Otherwise everything after the object would be read from the
            // wrong position.
            adapter->write(*this, *object);
            return;
        }
    }
}

}  // namespace qm
