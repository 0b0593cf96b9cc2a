#pragma once

#include "boxstore/BoxKey.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qm {

// Base of objects stored through a registered type adapter.
class BoxObject {
public:
    virtual ~BoxObject() = default;
};

// Wraps a plain record type so it can travel inside a BoxValue.
template <class T>
class BoxObjectOf : public BoxObject {
public:
    explicit BoxObjectOf(T v) : value(std::move(v)) {}
    T value;
};

// One value of the box store. It mirrors the value codes of the file format:
// null, integer, floating-point number, boolean, text, the typed lists, the
// mixed list, the map (keys may be any value; insertion order is kept), and
// the read-only kinds (reference list, date-time, big integer), plus objects
// written by a registered type adapter. Values are immutable and cheap to copy.
class BoxValue {
public:
    enum class Kind {
        null,
        integer,        // code 1
        number,         // code 2
        boolean,        // code 3
        text,           // code 4
        bytes,          // code 5
        integerList,    // code 6
        numberList,     // code 7
        booleanList,    // code 8
        textList,       // code 9
        list,           // code 10
        map,            // code 11
        referenceList,  // code 12
        dateTime,       // codes 16 and 18
        bigInteger,     // code 17
        object,         // code 32 + adapter id
    };

    using List = std::vector<BoxValue>;
    using Map = std::vector<std::pair<BoxValue, BoxValue>>;  // insertion order
    struct ReferenceList {
        QString boxName;
        std::vector<BoxKey> keys;
        bool operator==(const ReferenceList&) const = default;
    };
    struct DateTime {
        qint64 millisSinceEpoch = 0;
        bool hasUtcFlag = false;  // code 18 when true, code 16 otherwise
        bool utc = false;
        bool operator==(const DateTime&) const = default;
    };

    BoxValue() = default;        // null
    BoxValue(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    BoxValue(bool value);        // NOLINT(google-explicit-constructor)
    BoxValue(int value);         // NOLINT(google-explicit-constructor)
    BoxValue(qint64 value);      // NOLINT(google-explicit-constructor)
    BoxValue(double value);      // NOLINT(google-explicit-constructor)
    BoxValue(QString value);     // NOLINT(google-explicit-constructor)
    BoxValue(const char* utf8);  // NOLINT(google-explicit-constructor)
    BoxValue(List value);        // NOLINT(google-explicit-constructor)
    BoxValue(Map value);         // NOLINT(google-explicit-constructor)

    static BoxValue bytes(QByteArray value);
    static BoxValue integerList(std::vector<qint64> value);
    static BoxValue numberList(std::vector<double> value);
    static BoxValue booleanList(std::vector<bool> value);
    static BoxValue textList(QStringList value);
    static BoxValue referenceList(ReferenceList value);
    static BoxValue dateTime(DateTime value);
    static BoxValue bigInteger(QString decimalDigits);
    static BoxValue object(std::shared_ptr<const BoxObject> value);
    template <class T>
    static BoxValue objectOf(T value) {
        return object(std::make_shared<BoxObjectOf<T>>(std::move(value)));
    }

    Kind kind() const { return _kind; }
    bool isNull() const { return _kind == Kind::null; }
    bool isMap() const { return _kind == Kind::map; }
    bool isText() const { return _kind == Kind::text; }

    // Accessors throw QmError (type) when the value is of another kind.
    qint64 toInteger() const;
    double toNumber() const;  // integer or number
    bool toBool() const;
    const QString& toText() const;
    const QByteArray& toBytes() const;
    const std::vector<qint64>& toIntegerList() const;
    const std::vector<double>& toNumberList() const;
    const std::vector<bool>& toBooleanList() const;
    const QStringList& toTextList() const;
    const List& toList() const;
    const Map& toMap() const;
    const ReferenceList& toReferenceList() const;
    const DateTime& toDateTime() const;
    const QString& toBigInteger() const;
    const std::shared_ptr<const BoxObject>& toObject() const;
    template <class T>
    const T* objectAs() const {
        auto* wrapped =
            _kind == Kind::object ? dynamic_cast<const BoxObjectOf<T>*>(toObject().get()) : nullptr;
        return wrapped ? &wrapped->value : nullptr;
    }

    // For maps: the value under a text key, or nullptr (also when this is not a map).
    const BoxValue* find(const QString& textKey) const;

    // Deep equality; objects compare by identity.
    bool operator==(const BoxValue& other) const;

    static QString kindName(Kind kind);

private:
    Kind _kind = Kind::null;
    union {
        qint64 _integer;
        double _number;
        bool _boolean;
    } _scalar{0};
    QString _text;  // text, big integer
    // Everything but scalars and texts behind one pointer keeps each value
    // small: a vault holds hundreds of thousands of them.
    std::shared_ptr<const void> _payload;
};

}  // namespace qm
