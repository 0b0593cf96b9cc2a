#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

namespace workertask {

// What the work gave: a value or what it raised. A future's result must be
// copyable, so it travels in a shared pointer.
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T>
std::shared_ptr<Outcome<T>> runCaught(std::function<T()> work) {
    auto outcome = std::make_shared<Outcome<T>>();
    try {
        outcome->value.emplace(work());
    } catch (...) {
        outcome->error = std::current_exception();
    }
    return outcome;
}

}  // namespace workertask

// Runs one computation that would hold up the interface thread for long
// (parsing, sealing or writing a whole vault document) on the worker pool.
// The calling coroutine resumes on its own thread with the result, or the
// exception the work raised is raised there. The work gets its own copies:
// it must touch nothing the interface thread uses meanwhile (no storage).
template <typename T>
QCoro::Task<T> runOnWorker(std::function<T()> work) {
    QFuture<std::shared_ptr<workertask::Outcome<T>>> running =
        QtConcurrent::run(&workertask::runCaught<T>, std::move(work));
    std::shared_ptr<workertask::Outcome<T>> outcome = co_await running;
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    T value = std::move(*outcome->value);
    co_return value;
}

}  // namespace qm
