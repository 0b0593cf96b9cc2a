#pragma once

#include <QCoroTask>
#include <exception>
#include <optional>
#include <type_traits>

// Runs a task to its end in a nested event loop and passes on its result or
// its exception (QCoro::waitFor alone does not return when the task raises).
namespace qm::platformtest {

struct Failure {
    std::exception_ptr error;
};

template <typename T>
struct Outcome {
    std::optional<T> value;
    Failure failure;
};

template <typename T>
QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task) {
    Outcome<T> outcome;
    try {
        outcome.value.emplace(co_await std::move(task));
    } catch (...) {
        outcome.failure.error = std::current_exception();
    }
    co_return outcome;
}

inline QCoro::Task<Failure> captureVoid(QCoro::Task<> task) {
    Failure failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure.error = std::current_exception();
    }
    co_return failure;
}

template <typename T>
T runTask(QCoro::Task<T> task) {
    if constexpr (std::is_void_v<T>) {
        const Failure failure = QCoro::waitFor(captureVoid(std::move(task)));
        if (failure.error) {
            std::rethrow_exception(failure.error);
        }
    } else {
        Outcome<T> outcome = QCoro::waitFor(capture<T>(std::move(task)));
        if (outcome.failure.error) {
            std::rethrow_exception(outcome.failure.error);
        }
        return std::move(*outcome.value);
    }
}

}  // namespace qm::platformtest
