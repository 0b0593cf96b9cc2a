/*
 * Puts one LoadState into each of its three states and runs them all through a table of expected
 * answers, so the predicates, dataOrNull, when and the throwing accessors are checked against each
 * other. Equality and the default state are then checked on LoadState<int>.
 */
#include "state/foundation/LoadState.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace qm {
namespace {

TEST(LoadStateTest, EachStateAnswersItsOwnQuestions) {
    const auto loading = LoadState<QStringList>::loading();
    const auto data = LoadState<QStringList>::data({QStringLiteral("x")});
    const auto failed = LoadState<QStringList>::error(QStringLiteral("boom"), QStringLiteral("File.cpp:3 f"));

    struct Case {
        const char* name;
        // A reference, so the three locals above must outlive the table.
        const LoadState<QStringList>& state;
        bool loading, hasData, hasError;
        // The text when should return; its prefix tells which of the three callbacks ran.
        QString when;
    };
    const std::vector<Case> cases = {
        {"loading", loading, true, false, false, QStringLiteral("loading")},
        {"data", data, false, true, false, QStringLiteral("data:x")},
        {"error", failed, false, false, true, QStringLiteral("error:boom@File.cpp:3 f")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.state.isLoading(), c.loading);
        EXPECT_EQ(c.state.hasData(), c.hasData);
        EXPECT_EQ(c.state.hasError(), c.hasError);
        EXPECT_EQ(c.state.dataOrNull() != nullptr, c.hasData);
        const QString shown = c.state.when(
            [](const QStringList& list) { return QStringLiteral("data:") + list.join(QLatin1Char(',')); },
            [] { return QStringLiteral("loading"); },
            [](const QString& message, const QString& trace) {
                return QStringLiteral("error:") + message + QLatin1Char('@') + trace;
            });
        EXPECT_EQ(shown, c.when);
        // Asking for the wrong part throws rather than returning an empty value: data() while
        // loading or failed, failure() while loading or loaded.
        if (!c.hasData) {
            EXPECT_THROW(c.state.data(), QmError);
        }
        if (!c.hasError) {
            EXPECT_THROW(c.state.failure(), QmError);
        }
    }
    EXPECT_EQ(data.data(), QStringList{QStringLiteral("x")});
    EXPECT_EQ(failed.failure().message, QStringLiteral("boom"));
    // A default-constructed state is the loading state.
    EXPECT_EQ(LoadState<int>(), LoadState<int>::loading());
    // Equality covers the value held, not just the kind of state.
    EXPECT_NE(LoadState<int>::data(1), LoadState<int>::data(2));
    EXPECT_EQ(LoadState<int>::error(QStringLiteral("e")), LoadState<int>::error(QStringLiteral("e")));
}

}  // namespace
}  // namespace qm
