#pragma once

#include <QCoroTask>
#include <exception>
#include <optional>
#include <type_traits>

// Runs a task to its end in a nested event loop and passes on its result or
// its exception (QCoro::waitFor alone does not return when the task raises).
namespace qm::authtest {

template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<Outcome<T>> captureTask(QCoro::Task<T> task) {
    Outcome<T> out;
    try {
        out.value.emplace(co_await std::move(task));
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return out;
}

// A task's result may not be an exception_ptr itself, so it travels wrapped.
struct VoidOutcome {
    std::exception_ptr error;
};

inline QCoro::Task<VoidOutcome> captureVoidTask(QCoro::Task<> task) {
    VoidOutcome out;
    try {
        co_await std::move(task);
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return out;
}

template <typename T>
T run(QCoro::Task<T> task) {
    if constexpr (std::is_void_v<T>) {
        if (auto error = QCoro::waitFor(captureVoidTask(std::move(task))).error) {
            std::rethrow_exception(error);
        }
    } else {
        auto out = QCoro::waitFor(captureTask<T>(std::move(task)));
        if (out.error) {
            std::rethrow_exception(out.error);
        }
        return std::move(*out.value);
    }
}

}  // namespace qm::authtest
