#pragma once

#include <QString>
#include <variant>

#include "common/QmError.h"

namespace qm {

// The state of something loaded asynchronously: still loading, loaded data,
// or a failure with its message and trace.
template <typename T>
class LoadState {
public:
    struct Error {
        QString message;
        QString trace;
        bool operator==(const Error&) const = default;
    };

    LoadState() : _value(Loading{}) {}

    static LoadState loading() { return LoadState(); }
    static LoadState data(T value) { return LoadState(Holder(std::in_place_index<1>, std::move(value))); }
    static LoadState error(QString message, QString trace = {}) {
        return LoadState(Holder(std::in_place_index<2>, Error{std::move(message), std::move(trace)}));
    }

    bool isLoading() const { return _value.index() == 0; }
    bool hasData() const { return _value.index() == 1; }
    bool hasError() const { return _value.index() == 2; }

    // The data; a state error when there is none.
    const T& data() const {
        if (!hasData()) {
            throw QmError::state(QStringLiteral("No data in this load state"));
        }
        return std::get<1>(_value);
    }
    const T* dataOrNull() const { return hasData() ? &std::get<1>(_value) : nullptr; }
    // The failure; a state error when there is none.
    const Error& failure() const {
        if (!hasError()) {
            throw QmError::state(QStringLiteral("No error in this load state"));
        }
        return std::get<2>(_value);
    }

    // One of three results, by state.
    template <typename OnData, typename OnLoading, typename OnError>
    auto when(OnData&& onData, OnLoading&& onLoading, OnError&& onError) const {
        switch (_value.index()) {
            case 1:
                return onData(std::get<1>(_value));
            case 2:
                return onError(std::get<2>(_value).message, std::get<2>(_value).trace);
            default:
                return onLoading();
        }
    }

    bool operator==(const LoadState& other) const { return _value == other._value; }

private:
    struct Loading {
        bool operator==(const Loading&) const = default;
    };
    using Holder = std::variant<Loading, T, Error>;
    explicit LoadState(Holder value) : _value(std::move(value)) {}

    Holder _value;
};

}  // namespace qm
