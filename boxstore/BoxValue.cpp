/*
 * Implements the box store's value type as a kind tag plus one of three slots: a scalar union, a
 * string, or a shared payload whose type is erased. Constructors and factories set the tag and the
 * slot together, and the accessors test the tag before they cast the payload back, so the tag is
 * what makes each cast valid. Copies share the payload, which stays const, so no holder can change
 * what another sees. A new kind needs a factory, an accessor, and a case in both operator== and
 * kindName.
 */
#include "boxstore/BoxValue.h"

#include "common/QmError.h"

namespace qm {

namespace {

// Moves the value to the heap and forgets its type. The shared_ptr control block still remembers
// T, so the right destructor runs. The accessor for the kind must cast back to exactly this T,
// since nothing checks it at run time.
template <class T>
std::shared_ptr<const void> share(T value) {
    return std::make_shared<const T>(std::move(value));
}

}  // namespace

BoxValue::BoxValue(bool value) : _kind(Kind::boolean) {
    _scalar._boolean = value;
}
// Shares the integer kind with the qint64 constructor, so a value made from int 5 equals one made
// from qint64 5.
BoxValue::BoxValue(int value) : _kind(Kind::integer) {
    _scalar._integer = value;
}
BoxValue::BoxValue(qint64 value) : _kind(Kind::integer) {
    _scalar._integer = value;
}
BoxValue::BoxValue(double value) : _kind(Kind::number) {
    _scalar._number = value;
}
BoxValue::BoxValue(QString value) : _kind(Kind::text), _text(std::move(value)) {}
// Without this overload a string literal would pick the bool constructor, because pointer-to-bool
// is a standard conversion and beats the user-defined one to QString.
BoxValue::BoxValue(const char* utf8) : _kind(Kind::text), _text(QString::fromUtf8(utf8)) {}
BoxValue::BoxValue(List value) : _kind(Kind::list), _payload(share(std::move(value))) {}
BoxValue::BoxValue(Map value) : _kind(Kind::map), _payload(share(std::move(value))) {}

// Like the factories below, starts from a null value, then sets the tag and the payload. The type
// handed to share must be the one that the matching accessor casts to, here QByteArray for
// toBytes.
BoxValue BoxValue::bytes(QByteArray value) {
    BoxValue v;
    v._kind = Kind::bytes;
    v._payload = share(std::move(value));
    return v;
}

BoxValue BoxValue::integerList(std::vector<qint64> value) {
    BoxValue v;
    v._kind = Kind::integerList;
    v._payload = share(std::move(value));
    return v;
}

BoxValue BoxValue::numberList(std::vector<double> value) {
    BoxValue v;
    v._kind = Kind::numberList;
    v._payload = share(std::move(value));
    return v;
}

BoxValue BoxValue::booleanList(std::vector<bool> value) {
    BoxValue v;
    v._kind = Kind::booleanList;
    v._payload = share(std::move(value));
    return v;
}

BoxValue BoxValue::textList(QStringList value) {
    BoxValue v;
    v._kind = Kind::textList;
    v._payload = share(std::move(value));
    return v;
}

BoxValue BoxValue::referenceList(ReferenceList value) {
    BoxValue v;
    v._kind = Kind::referenceList;
    v._payload = share(std::move(value));
    return v;
}

BoxValue BoxValue::dateTime(DateTime value) {
    BoxValue v;
    v._kind = Kind::dateTime;
    v._payload = share(value);
    return v;
}

// The digits are kept as given, with no check or parsing, in the same string slot as plain text.
// Only the kind tells them apart: bigInteger("12") is not equal to the text "12", and toText on it
// throws.
BoxValue BoxValue::bigInteger(QString decimalDigits) {
    BoxValue v;
    v._kind = Kind::bigInteger;
    v._text = std::move(decimalDigits);
    return v;
}

BoxValue BoxValue::object(std::shared_ptr<const BoxObject> value) {
    // A null pointer becomes the null value, so a value of kind object made here holds a real
    // object.
    if (!value) {
        return {};
    }
    BoxValue v;
    v._kind = Kind::object;
    // The payload is itself a shared_ptr, held behind a second one. That lets toObject return a
    // reference to it and share ownership of the object.
    v._payload = share(std::move(value));
    return v;
}

namespace {

// Takes the actual kind first, while the message names the wanted one first: toText on an integer
// gives "Expected a box value of kind text but found integer".
[[noreturn]] void wrongKind(BoxValue::Kind actual, BoxValue::Kind wanted) {
    throw QmError::type(QStringLiteral("Expected a box value of kind %1 but found %2")
                            .arg(BoxValue::kindName(wanted), BoxValue::kindName(actual)));
}

}  // namespace

// Must stand before any read of the union or cast of the payload: past it, the slot is known to
// hold the kind's type. It uses _kind and Kind unqualified, so it works only inside BoxValue
// members.
#define QM_REQUIRE_KIND(k)         \
    if (_kind != Kind::k) {        \
        wrongKind(_kind, Kind::k); \
    }

qint64 BoxValue::toInteger() const {
    QM_REQUIRE_KIND(integer);
    return _scalar._integer;
}

// Widens integers, so 3 reads as 3.0; beyond 2^53 the result may be rounded. The reverse does not
// hold: toInteger on the number 3.0 throws.
double BoxValue::toNumber() const {
    if (_kind == Kind::integer) {
        return static_cast<double>(_scalar._integer);
    }
    QM_REQUIRE_KIND(number);
    return _scalar._number;
}

bool BoxValue::toBool() const {
    QM_REQUIRE_KIND(boolean);
    return _scalar._boolean;
}

const QString& BoxValue::toText() const {
    QM_REQUIRE_KIND(text);
    return _text;
}

const QByteArray& BoxValue::toBytes() const {
    QM_REQUIRE_KIND(bytes);
    // The cast makes a temporary shared_ptr, but the reference outlives it because _payload keeps
    // the object alive. It holds only as long as this value or a copy of it does; the accessors
    // below work the same way.
    return *std::static_pointer_cast<const QByteArray>(_payload);
}

const std::vector<qint64>& BoxValue::toIntegerList() const {
    QM_REQUIRE_KIND(integerList);
    return *std::static_pointer_cast<const std::vector<qint64>>(_payload);
}

const std::vector<double>& BoxValue::toNumberList() const {
    QM_REQUIRE_KIND(numberList);
    return *std::static_pointer_cast<const std::vector<double>>(_payload);
}

const std::vector<bool>& BoxValue::toBooleanList() const {
    QM_REQUIRE_KIND(booleanList);
    return *std::static_pointer_cast<const std::vector<bool>>(_payload);
}

const QStringList& BoxValue::toTextList() const {
    QM_REQUIRE_KIND(textList);
    return *std::static_pointer_cast<const QStringList>(_payload);
}

const BoxValue::List& BoxValue::toList() const {
    QM_REQUIRE_KIND(list);
    return *std::static_pointer_cast<const List>(_payload);
}

const BoxValue::Map& BoxValue::toMap() const {
    QM_REQUIRE_KIND(map);
    return *std::static_pointer_cast<const Map>(_payload);
}

const BoxValue::ReferenceList& BoxValue::toReferenceList() const {
    QM_REQUIRE_KIND(referenceList);
    return *std::static_pointer_cast<const ReferenceList>(_payload);
}

const BoxValue::DateTime& BoxValue::toDateTime() const {
    QM_REQUIRE_KIND(dateTime);
    return *std::static_pointer_cast<const DateTime>(_payload);
}

const QString& BoxValue::toBigInteger() const {
    QM_REQUIRE_KIND(bigInteger);
    return _text;
}

const std::shared_ptr<const BoxObject>& BoxValue::toObject() const {
    QM_REQUIRE_KIND(object);
    return *std::static_pointer_cast<const std::shared_ptr<const BoxObject>>(_payload);
}

#undef QM_REQUIRE_KIND

// Scans linearly in insertion order, so with a repeated key the first entry wins. The result
// points into the shared payload. A key stored with a null value gives a pointer to that null
// value, not nullptr.
const BoxValue* BoxValue::find(const QString& textKey) const {
    if (_kind != Kind::map) {
        return nullptr;
    }
    for (const auto& [key, value] : toMap()) {
        // The kind test matters because a big integer key keeps its digits in _text too.
        if (key._kind == Kind::text && key._text == textKey) {
            return &value;
        }
    }
    return nullptr;
}

bool BoxValue::operator==(const BoxValue& other) const {
    // Integer 1 and number 1.0 are therefore unequal. Past this point both sides have the same
    // kind, so the accessors called on other cannot throw.
    if (_kind != other._kind) {
        return false;
    }
    switch (_kind) {
        case Kind::null:
            return true;
        case Kind::integer:
            return _scalar._integer == other._scalar._integer;
        case Kind::number:
            // Plain floating-point comparison: a NaN is not equal to itself, and 0.0 equals -0.0.
            return _scalar._number == other._scalar._number;
        case Kind::boolean:
            return _scalar._boolean == other._scalar._boolean;
        case Kind::text:
        case Kind::bigInteger:
            return _text == other._text;
        case Kind::bytes:
            return toBytes() == other.toBytes();
        case Kind::integerList:
            return toIntegerList() == other.toIntegerList();
        case Kind::numberList:
            return toNumberList() == other.toNumberList();
        case Kind::booleanList:
            return toBooleanList() == other.toBooleanList();
        case Kind::textList:
            return toTextList() == other.toTextList();
        case Kind::list:
            return toList() == other.toList();
        case Kind::map:
            // Compares pair by pair in order, recursing through this operator, so two maps with
            // the same entries inserted in a different order are unequal.
            return toMap() == other.toMap();
        case Kind::referenceList:
            return toReferenceList() == other.toReferenceList();
        case Kind::dateTime:
            return toDateTime() == other.toDateTime();
        case Kind::object:
            return toObject() == other.toObject();
    }
    return false;
}

QString BoxValue::kindName(Kind kind) {
    switch (kind) {
        case Kind::null:
            return QStringLiteral("null");
        case Kind::integer:
            return QStringLiteral("integer");
        case Kind::number:
            return QStringLiteral("number");
        case Kind::boolean:
            return QStringLiteral("boolean");
        case Kind::text:
            return QStringLiteral("text");
        case Kind::bytes:
            return QStringLiteral("bytes");
        case Kind::integerList:
            return QStringLiteral("integer list");
        case Kind::numberList:
            return QStringLiteral("number list");
        case Kind::booleanList:
            return QStringLiteral("boolean list");
        case Kind::textList:
            return QStringLiteral("text list");
        case Kind::list:
            return QStringLiteral("list");
        case Kind::map:
            return QStringLiteral("map");
        case Kind::referenceList:
            return QStringLiteral("reference list");
        case Kind::dateTime:
            return QStringLiteral("date-time");
        case Kind::bigInteger:
            return QStringLiteral("big integer");
        case Kind::object:
            return QStringLiteral("object");
    }
    // Reached only for a value outside the enum. The switch has no default label, so compilers can
    // warn when a new kind is left out.
    return {};
}

}  // namespace qm
