#pragma once

#include <QCoroTask>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// Runs a coroutine task to its end in a nested event loop and passes on its
// result or its exception. QCoro::waitFor alone never returns when the task
// raises, so tests go through this.
namespace qm::testing {

namespace detail {

template <typename T>
struct Captured {
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<Captured<T>> capture(QCoro::Task<T> task) {
    Captured<T> result;
    try {
        result.value.emplace(co_await std::move(task));
    } catch (...) {
        result.error = std::current_exception();
    }
    co_return result;
}

struct CapturedVoid {
    std::exception_ptr error;
};

inline QCoro::Task<CapturedVoid> captureVoid(QCoro::Task<> task) {
    CapturedVoid result;
    try {
        co_await std::move(task);
    } catch (...) {
        result.error = std::current_exception();
    }
    co_return result;
}

}  // namespace detail

template <typename T>
T awaitTask(QCoro::Task<T> task) {
    if constexpr (std::is_void_v<T>) {
        if (auto captured = QCoro::waitFor(detail::captureVoid(std::move(task))); captured.error) {
            std::rethrow_exception(captured.error);
        }
    } else {
        auto captured = QCoro::waitFor(detail::capture<T>(std::move(task)));
        if (captured.error) {
            std::rethrow_exception(captured.error);
        }
        return std::move(*captured.value);
    }
}

}  // namespace qm::testing
