/*
 * Converts recursively between JSON and box values, one nesting level per call. The two directions
 * are not exact inverses: typed lists come back as mixed lists, bytes as a list of numbers, and
 * map keys as text. Going to JSON can raise, and a single unsupported value deep inside a record
 * then abandons the whole conversion.
 */
#include "core/storage/BoxJson.h"

#include "common/QmError.h"

namespace qm::boxjson {

using Json = nlohmann::ordered_json;

BoxValue toBoxValue(const Json& json) {
    switch (json.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            return {};
        case Json::value_t::boolean:
            return BoxValue(json.get<bool>());
        case Json::value_t::number_integer:
            return BoxValue(json.get<qint64>());
        case Json::value_t::number_unsigned: {
            // The JSON parser reports non-negative integers as unsigned, so ordinary values such
            // as 5 pass here and become integers. From 9223372036854775808 upwards they no longer
            // fit the signed type and become doubles, which may round them.
            const auto u = json.get<std::uint64_t>();
            if (u <= std::uint64_t(std::numeric_limits<qint64>::max())) {
                return BoxValue(qint64(u));
            }
            return BoxValue(double(u));
        }
        case Json::value_t::number_float:
            return BoxValue(json.get<double>());
        case Json::value_t::string:
            return BoxValue(QString::fromStdString(json.get<std::string>()));
        case Json::value_t::binary: {
            // JSON text has no binary type, so this serves values built in memory or read from a
            // binary format.
            const auto& binary = json.get_binary();
            return BoxValue::bytes(
                QByteArray(reinterpret_cast<const char*>(binary.data()), qsizetype(binary.size())));
        }
        case Json::value_t::array: {
            BoxValue::List list;
            list.reserve(json.size());
            for (const Json& element : json) {
                list.push_back(toBoxValue(element));
            }
            return BoxValue(std::move(list));
        }
        case Json::value_t::object: {
            BoxValue::Map map;
            map.reserve(json.size());
            for (const auto& [key, value] : json.items()) {
                map.emplace_back(BoxValue(QString::fromStdString(key)), toBoxValue(value));
            }
            return BoxValue(std::move(map));
        }
    }
    // Reached only if the type is none of the enumerators above; the result is then null.
    return {};
}

QString keyText(const BoxValue& key) {
    using Kind = BoxValue::Kind;
    switch (key.kind()) {
        case Kind::text:
            return key.toText();
        case Kind::integer:
            return QString::number(key.toInteger());
        case Kind::number:
            // Seventeen significant digits are enough to recover any double exactly, at the price
            // of longer texts: 0.1 becomes "0.10000000000000001".
            return QString::number(key.toNumber(), 'g', 17);
        case Kind::boolean:
            return key.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case Kind::null:
            return QStringLiteral("null");
        default:
            throw QmError::type(
                QStringLiteral("A map key of kind %1 has no text form").arg(BoxValue::kindName(key.kind())));
    }
}

Json toJson(const BoxValue& value) {
    using Kind = BoxValue::Kind;
    switch (value.kind()) {
        case Kind::null:
            return nullptr;
        case Kind::integer:
            return value.toInteger();
        case Kind::number:
            return value.toNumber();
        case Kind::boolean:
            return value.toBool();
        case Kind::text:
            return value.toText().toStdString();
        case Kind::bytes: {
            // Starting from an explicit array matters for empty input: a default Json is null, so
            // zero bytes would otherwise become null instead of []. The list cases below and the
            // object case for maps rely on the same thing.
            Json array = Json::array();
            for (char c : value.toBytes()) {
                // Plain char may be signed, so the cast keeps byte 0xFF at 255 where a direct
                // conversion could give -1.
                array.push_back(int(static_cast<unsigned char>(c)));
            }
            return array;
        }
        case Kind::integerList:
            return Json(value.toIntegerList());
        case Kind::numberList:
            return Json(value.toNumberList());
        case Kind::booleanList: {
            Json array = Json::array();
            for (bool b : value.toBooleanList()) {
                array.push_back(b);
            }
            return array;
        }
        case Kind::textList: {
            Json array = Json::array();
            for (const QString& text : value.toTextList()) {
                array.push_back(text.toStdString());
            }
            return array;
        }
        case Kind::list: {
            Json array = Json::array();
            for (const BoxValue& element : value.toList()) {
                array.push_back(toJson(element));
            }
            return array;
        }
        case Kind::map: {
            Json object = Json::object();
            for (const auto& [key, element] : value.toMap()) {
                // Different keys can share one text form: integer 1 and text "1" both become "1".
                // The later entry then replaces the earlier value but keeps its position.
                object[keyText(key).toStdString()] = toJson(element);
            }
            return object;
        }
        default:
            throw QmError::type(QStringLiteral("A box value of kind %1 has no JSON form")
                                    .arg(BoxValue::kindName(value.kind())));
    }
}

}  // namespace qm::boxjson
