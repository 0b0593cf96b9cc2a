/*
 * Checks that a StateHolder tells its listeners of each replaced value for as long as their
 * context object lives, and that a DerivedHolder recomputes when one of its listed sources
 * changes. Derived holders can be sources themselves, so a change travels down the chain within
 * the setState call.
 */
#include "state/foundation/StateHolder.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace qm {
namespace {

TEST(StateHolderTest, EveryReplacementNotifiesWithTheNewValue) {
    StateHolder<QStringList> holder(QStringList{QStringLiteral("a")});
    QObject context;
    QList<QStringList> seen;
    // The trailing underscore is needed because Qt defines signals as a macro.
    int signals_ = 0;
    holder.listen(&context, [&seen](const QStringList& state) { seen.append(state); });
    QObject::connect(&holder, &StateHolderBase::changed, &context, [&signals_] { ++signals_; });

    EXPECT_EQ(holder.state(), QStringList{QStringLiteral("a")});
    holder.setState({QStringLiteral("b")});
    holder.setState({QStringLiteral("b")});  // equal value is still a replacement
    holder.setState({});

    EXPECT_EQ(signals_, 3);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], QStringList{QStringLiteral("b")});
    EXPECT_TRUE(seen[2].isEmpty());
    EXPECT_TRUE(holder.state().isEmpty());
}

TEST(StateHolderTest, ListeningEndsWithTheContext) {
    StateHolder<int> holder;
    int calls = 0;
    {
        // The context dies at the end of this block and takes the listener with it, so setState(2)
        // below is not counted.
        QObject context;
        holder.listen(&context, [&calls](const int&) { ++calls; });
        holder.setState(1);
    }
    holder.setState(2);
    EXPECT_EQ(calls, 1);
}

TEST(StateHolderTest, DerivedHolderRecomputesFromEachSourceAndChains) {
    StateHolder<int> a(1);
    StateHolder<int> b(10);
    DerivedHolder<int> sum([&] { return a.state() + b.state(); }, {&a, &b});
    // Lists only sum as its source; changes of a and b reach it through sum.
    DerivedHolder<QString> text([&] { return QString::number(sum.state()); }, {&sum});
    int textChanges = 0;
    QObject context;
    text.listen(&context, [&textChanges](const QString&) { ++textChanges; });

    EXPECT_EQ(sum.state(), 11);
    a.setState(2);
    EXPECT_EQ(sum.state(), 12);
    b.setState(20);
    EXPECT_EQ(sum.state(), 22);
    EXPECT_EQ(text.state(), QStringLiteral("22"));
    // One change per setState: sum goes 11, 12, 22, and building the holders is not counted.
    EXPECT_EQ(textChanges, 2);
}

TEST(StateHolderTest, DerivedHolderStopsFollowingWhenDestroyed) {
    StateHolder<int> source(1);
    int computations = 0;
    {
        DerivedHolder<int> doubled(
            [&] {
                ++computations;
                return source.state() * 2;
            },
            {&source});
        source.setState(2);
        EXPECT_EQ(doubled.state(), 4);
    }
    source.setState(3);  // must not touch the destroyed holder
    // A run caused by setState(3) would have made this 3.
    EXPECT_EQ(computations, 2);
}

}  // namespace
}  // namespace qm
