/*
 * Pins the byte form of box values and frames by comparing the writer's output with bytes put
 * together by hand and then decoding those same bytes. A change made to writer and reader alike
 * would pass a mere round trip but fails here. Further tests cover codes that are only read, codes
 * that are refused, the choice of a type adapter, and the offset at which the frame parser stops.
 */
#include <gtest/gtest.h>

#include "BoxTestSupport.h"
#include "boxstore/BoxBinary.h"
#include "boxstore/BoxFrame.h"
#include "boxstore/TypeAdapter.h"
#include "common/QmError.h"

namespace qm {
namespace {

using namespace boxtest;

struct Point {
    qint64 x = 0;
};
struct Special : BoxObjectOf<Point> {
    using BoxObjectOf::BoxObjectOf;
};

// With acceptsDerived the adapter takes any BoxObjectOf<Point>, so also Special; without it only
// the exact type. Two of these with different ids can therefore compete for one object.
class PointAdapter : public TypeAdapterFor<Point> {
public:
    explicit PointAdapter(int id, bool acceptsDerived = false) : _id(id), _acceptsDerived(acceptsDerived) {}
    int typeId() const override { return _id; }
    bool accepts(const BoxObject& object) const override {
        return _acceptsDerived ? dynamic_cast<const BoxObjectOf<Point>*>(&object) != nullptr
                               : isExactType(object);
    }
    Point readValue(BoxReader& reader) const override { return Point{reader.readInteger()}; }
    void writeValue(BoxWriter& writer, const Point& value) const override { writer.writeInteger(value.x); }

private:
    int _id;
    bool _acceptsDerived;
};

// The default registry is a temporary that lasts until the caller's full expression ends, so it is
// there for the whole call.
QByteArray encodeValue(const BoxValue& value, const TypeAdapterRegistry& adapters = TypeAdapterRegistry()) {
    BoxWriter writer(adapters);
    writer.writeValue(value);
    return writer.buffer();
}

// Reads one value from the front; bytes left over after it are not checked.
BoxValue decodeValue(const QByteArray& bytes, const TypeAdapterRegistry& adapters = TypeAdapterRegistry()) {
    BoxReader reader(bytes.constData(), bytes.size(), adapters);
    return reader.readValue();
}

TEST(BoxCodec, WrittenTypeCodes) {
    struct Case {
        BoxValue value;
        QByteArray bytes;
    };
    // An integer and a number share the same eight-byte double and differ only in the code: 3 is
    // 01 followed by 3.0, 0.25 is 02 followed by 0.25. The byte arrays with a zero byte need their
    // explicit length, because a plain C string would end there.
    const Case cases[] = {
        {BoxValue(), QByteArray("\x00", 1)},
        {BoxValue(3), QByteArray("\x01", 1) + le64Double(3.0)},
        {BoxValue(0.25), QByteArray("\x02", 1) + le64Double(0.25)},
        {BoxValue(true), QByteArray("\x03\x01", 2)},
        {BoxValue(QStringLiteral("é")), textValue("\xc3\xa9")},
        {BoxValue::bytes("ab"), QByteArray("\x05", 1) + le32(2) + "ab"},
        {BoxValue::integerList({7}), QByteArray("\x06", 1) + le32(1) + le64Double(7)},
        {BoxValue::numberList({1.5}), QByteArray("\x07", 1) + le32(1) + le64Double(1.5)},
        {BoxValue::booleanList({false, true}), QByteArray("\x08", 1) + le32(2) + QByteArray("\x00\x01", 2)},
        {BoxValue::textList({"x"}), QByteArray("\x09", 1) + le32(1) + le32(1) + "x"},
        {BoxValue(BoxValue::List{BoxValue(), BoxValue(false)}),
         QByteArray("\x0a", 1) + le32(2) + QByteArray("\x00\x03\x00", 3)},
        {BoxValue(BoxValue::Map{{BoxValue("k"), BoxValue()}}),
         QByteArray("\x0b", 1) + le32(1) + textValue("k") + QByteArray("\x00", 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeValue(c.value).toHex(), c.bytes.toHex());
        EXPECT_TRUE(decodeValue(c.bytes) == c.value) << c.bytes.toHex().constData();
    }
}

TEST(BoxCodec, ReadsTheCodesTheProgramNeverWrites) {
    // Code 0c, then the count 2, the box name behind a one-byte length, and two keys of different
    // kinds: 00 with four bytes for the integer 5, and the text key "k".
    const QByteArray refList = QByteArray("\x0c", 1) + le32(2) + QByteArray("\x03", 1) + "box" +
                               QByteArray("\x00", 1) + le32(5) + textKey("k");
    const auto refs = decodeValue(refList).toReferenceList();
    EXPECT_EQ(refs.boxName, QStringLiteral("box"));
    ASSERT_EQ(refs.keys.size(), 2u);
    EXPECT_EQ(refs.keys[0].integer(), 5u);
    EXPECT_EQ(refs.keys[1].text(), QStringLiteral("k"));

    // Code 10 holds only the milliseconds; code 12 adds one byte for UTC, and hasUtcFlag remembers
    // which form was read.
    const auto local = decodeValue(QByteArray("\x10", 1) + le64Double(1234.0)).toDateTime();
    EXPECT_EQ(local.millisSinceEpoch, 1234);
    EXPECT_FALSE(local.hasUtcFlag);
    const auto utc =
        decodeValue(QByteArray("\x12", 1) + le64Double(99.0) + QByteArray("\x01", 1)).toDateTime();
    EXPECT_EQ(utc.millisSinceEpoch, 99);
    EXPECT_TRUE(utc.utc);
    // One length byte, then decimal digits as text; "4x" has the right length but is no number.
    EXPECT_EQ(decodeValue(QByteArray("\x11\x03", 2) + "-42").toBigInteger(), QStringLiteral("-42"));
    EXPECT_THROW(decodeValue(QByteArray("\x11\x02", 2) + "4x"), QmError);
}

TEST(BoxCodec, UnreadableCodes) {
    for (int code : {13, 14, 15, 19, 25, 31, 32, 255}) {
        // The sixteen zero bytes make sure that the code itself is refused, not a value that ran
        // out of input. 32 and 255 lie in the adapter range and fail because no adapter is
        // registered.
        EXPECT_THROW(decodeValue(QByteArray(1, char(code)) + QByteArray(16, '\0')), QmError) << code;
    }
    EXPECT_THROW(decodeValue(QByteArray("\x01", 1) + le64Double(std::nan(""))), QmError);
}

TEST(BoxCodec, AdapterRegistrationAndSelection) {
    TypeAdapterRegistry adapters;
    // An adapter's code is 32 plus its id and has to fit one byte: 223 gives 255, while 224 would
    // give 256.
    EXPECT_THROW(adapters.add(std::make_shared<PointAdapter>(-1)), QmError);
    EXPECT_THROW(adapters.add(std::make_shared<PointAdapter>(224)), QmError);
    adapters.add(std::make_shared<PointAdapter>(5, true));
    EXPECT_THROW(adapters.add(std::make_shared<PointAdapter>(5)), QmError);
    adapters.add(std::make_shared<PointAdapter>(223));
    EXPECT_TRUE(adapters.contains(223));

    // Both accept a Point; the first registered exact match wins.
    const QByteArray point = encodeValue(BoxValue::objectOf(Point{4}), adapters);
    EXPECT_EQ(point.toHex(), (QByteArray(1, char(32 + 5)) + le64Double(4)).toHex());
    EXPECT_EQ(decodeValue(point, adapters).objectAs<Point>()->x, 4);
    // A derived object: no exact match, so the first registered that accepts it.
    const QByteArray special = encodeValue(BoxValue::object(std::make_shared<Special>(Point{1})), adapters);
    // 37 is 32 + 5: only adapter 5 accepts a derived object.
    EXPECT_EQ(quint8(special[0]), 37);
    // Reading goes by the code alone, so 255 picks adapter 223 although 5 was registered first.
    EXPECT_EQ(quint8(decodeValue(QByteArray(1, char(255)) + le64Double(2), adapters).objectAs<Point>()->x),
              2);
}

TEST(BoxCodec, FrameParserStopsAtTheFirstBadFrame) {
    const TypeAdapterRegistry adapters;
    const QByteArray a = frame(textKey("a") + QByteArray("\x00", 1));
    const QByteArray b = frame(textKey("b"));
    QByteArray badLength = a;
    // The lowest byte of the length field; a frame needs at least four bytes of length and four of
    // checksum.
    badLength[0] = 7;
    struct Case {
        const char* name;
        QByteArray data;
        qint64 end;
        int frames;
    };
    const Case cases[] = {
        {"clean", a + b, a.size() + b.size(), 2},
        {"three stray bytes", a + "xyz", a.size(), 1},
        {"length below eight", badLength + b, 0, 0},
        {"length past the end", a + le32(100) + "1234", a.size(), 1},
        {"wrong checksum", a.left(a.size() - 1) + char(a.back() ^ 1) + b, 0, 0},
    };
    for (const auto& c : cases) {
        int count = 0;
        // The result is the offset behind the last good frame. With a of 12 and b of 11 bytes, the
        // intact pair ends at 23; a wrong checksum in a gives 0, and the good b after it is not
        // reached.
        const qint64 end =
            boxframe::parse(c.data.constData(), c.data.size(), adapters, [&](BoxFrame&&) { ++count; });
        EXPECT_EQ(end, c.end) << c.name;
        EXPECT_EQ(count, c.frames) << c.name;
    }
    // The standard check value of CRC-32.
    EXPECT_EQ(boxframe::crc32("123456789", 9), 0xCBF43926u);
}

}  // namespace
}  // namespace qm
