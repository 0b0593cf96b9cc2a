/*
 * Verifies the rules by which a Registry creates, shares, replaces and destroys the values its
 * providers describe. A provider holds only a name and a factory; the value lives in the registry,
 * is built at the first read and is returned by later reads. Factories receive the registry, so
 * they can read other providers, and this is how dependencies, overrides and destruction order
 * come about. Overrides have to be installed before the first read. Misuse such as a late
 * override, a cycle or a name shared by two types ends in a QmError whose kind the tests check.
 */
#include "state/registry/Registry.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "state/foundation/StateHolder.h"

namespace qm {
namespace {

// The origin text records which factory or override produced the instance.
struct Service {
    explicit Service(QString origin) : origin(std::move(origin)) {}
    QString origin;
};

// Counts creations so laziness can be observed.
struct Counter {
    int created = 0;
};

// The factory keeps a reference to counter, so the counter must outlive every read through the
// returned provider.
Provider<Service> serviceProvider(Counter& counter) {
    return Provider<Service>(QStringLiteral("serviceProvider"), [&counter](Registry&) {
        ++counter.created;
        return std::make_shared<Service>(QStringLiteral("factory"));
    });
}

TEST(RegistryTest, CreatesOnFirstReadOnlyAndKeepsTheValue) {
    Counter counter;
    const auto provider = serviceProvider(counter);
    Registry registry;
    EXPECT_EQ(counter.created, 0);
    // Asking whether the value exists must not create it; the count of one after the two reads
    // below confirms that.
    EXPECT_FALSE(registry.isCreated(provider));

    const auto first = registry.read(provider);
    const auto second = registry.read(provider);
    EXPECT_EQ(counter.created, 1);
    // Comparing addresses shows that both reads share one object, which equal contents would not
    // prove.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_TRUE(registry.isCreated(provider));
}

// The same provider read through two registries runs its factory twice, so no value is kept in the
// provider or in global state.
TEST(RegistryTest, EachRegistryHasItsOwnValues) {
    Counter counter;
    const auto provider = serviceProvider(counter);
    Registry a;
    Registry b;
    EXPECT_NE(a.read(provider).get(), b.read(provider).get());
    EXPECT_EQ(counter.created, 2);
}

TEST(RegistryTest, OverrideBeforeFirstReadReplacesTheFactory) {
    Counter counter;
    const auto provider = serviceProvider(counter);

    struct Case {
        const char* name;
        // Applied to a fresh registry for each row, because an override is accepted only before
        // the first read.
        std::function<void(Registry&)> install;
        const char* expectedOrigin;
    };
    const std::vector<Case> cases = {
        {"value",
         [&](Registry& r) {
             r.overrideWithValue(provider, std::make_shared<Service>(QStringLiteral("value")));
         },
         "value"},
        {"factory",
         [&](Registry& r) {
             r.overrideWith(provider,
                            [](Registry&) { return std::make_shared<Service>(QStringLiteral("other")); });
         },
         "other"},
        {"last override wins",
         [&](Registry& r) {
             r.overrideWithValue(provider, std::make_shared<Service>(QStringLiteral("first")));
             // Overriding again before the first read is allowed and replaces the earlier
             // override.
             r.overrideWithValue(provider, std::make_shared<Service>(QStringLiteral("second")));
         },
         "second"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Registry registry;
        c.install(registry);
        EXPECT_EQ(registry.read(provider)->origin, QString::fromUtf8(c.expectedOrigin));
    }
    // The original factory must not run in any of the cases, not even to build a value that is
    // then thrown away.
    EXPECT_EQ(counter.created, 0);
}

// Others may already hold the value that was read. Accepting a replacement now would leave two
// different instances in use, so the registry throws and keeps the first.
TEST(RegistryTest, OverrideAfterFirstReadIsRefusedAndKeepsTheValue) {
    Counter counter;
    const auto provider = serviceProvider(counter);
    Registry registry;
    const auto original = registry.read(provider);
    try {
        registry.overrideWithValue(provider, std::make_shared<Service>(QStringLiteral("late")));
        // FAIL returns from the test without throwing, so the catch below cannot swallow it.
        FAIL() << "late override accepted";
    } catch (const QmError& error) {
        EXPECT_EQ(error.kind(), QmError::Kind::state);
        EXPECT_TRUE(error.displayText().startsWith(QStringLiteral("Bad state: serviceProvider")));
    }
    EXPECT_EQ(registry.read(provider).get(), original.get());
}

TEST(RegistryTest, FactoriesReadTheirDependenciesIncludingOverrides) {
    const Provider<Service> base(QStringLiteral("baseProvider"),
                                 [](Registry&) { return std::make_shared<Service>(QStringLiteral("base")); });
    // The dependency is read through the registry passed in, so this factory sees the override
    // without knowing about it.
    const Provider<Service> dependent(QStringLiteral("dependentProvider"), [&base](Registry& r) {
        return std::make_shared<Service>(r.read(base)->origin + QStringLiteral("+dependent"));
    });
    Registry registry;
    registry.overrideWithValue(base, std::make_shared<Service>(QStringLiteral("replaced")));
    EXPECT_EQ(registry.read(dependent)->origin, QStringLiteral("replaced+dependent"));
    // An overridden value counts as created too, once the dependent factory has read it.
    EXPECT_TRUE(registry.isCreated(base));
}

TEST(RegistryTest, ACycleIsAStateErrorNotARecursion) {
    // The factory must refer to loop, which does not exist until its constructor has finished. It
    // therefore calls through this function, captured by reference and assigned afterwards.
    std::function<std::shared_ptr<Service>(Registry&)> selfReading;
    const Provider<Service> loop(QStringLiteral("loopProvider"),
                                 [&selfReading](Registry& r) { return selfReading(r); });
    selfReading = [&loop](Registry& r) { return r.read(loop); };
    Registry registry;
    try {
        registry.read(loop);
        FAIL() << "cycle not detected";
    } catch (const QmError& error) {
        EXPECT_EQ(error.kind(), QmError::Kind::state);
    }
    // The failed read must leave no half-made entry behind.
    EXPECT_FALSE(registry.isCreated(loop));
}

TEST(RegistryTest, AFailingFactoryStoresNothingAndIsTriedAgain) {
    int attempts = 0;
    const Provider<Service> flaky(QStringLiteral("flakyProvider"), [&attempts](Registry&) {
        // The first call raises attempts to 1 and throws; the second raises it to 2 and returns a
        // value.
        if (++attempts == 1) {
            throw QmError(QStringLiteral("not yet"));
        }
        return std::make_shared<Service>(QStringLiteral("second try"));
    });
    Registry registry;
    EXPECT_THROW(registry.read(flaky), QmError);
    EXPECT_FALSE(registry.isCreated(flaky));
    EXPECT_EQ(registry.read(flaky)->origin, QStringLiteral("second try"));
}

// Two separate provider objects with one name refer to the same entry. The second read finds a
// Service where an int is expected, and must raise an error instead of handing out the wrong type.
TEST(RegistryTest, SameNameWithAnotherTypeIsATypeError) {
    const Provider<Service> asService(QStringLiteral("sharedName"), [](Registry&) {
        return std::make_shared<Service>(QStringLiteral("s"));
    });
    const Provider<int> asInt(QStringLiteral("sharedName"),
                              [](Registry&) { return std::make_shared<int>(1); });
    Registry registry;
    registry.read(asService);
    try {
        registry.read(asInt);
        FAIL() << "type mismatch not detected";
    } catch (const QmError& error) {
        EXPECT_EQ(error.kind(), QmError::Kind::type);
    }
}

// Each call of the family makes a new provider object whose name includes the argument, and that
// name identifies the entry. The second read for "g1" therefore finds the first value, and three
// reads create only two services.
TEST(RegistryTest, FamilyEntriesAreSeparatePerArgument) {
    int created = 0;
    const ProviderFamily<Service, QString> byGroup(QStringLiteral("entriesByGroupProvider"),
                                                   [&created](Registry&, const QString& group) {
                                                       ++created;
                                                       return std::make_shared<Service>(group);
                                                   });
    Registry registry;
    EXPECT_EQ(byGroup(QStringLiteral("g1")).name(), QStringLiteral("entriesByGroupProvider(g1)"));
    EXPECT_EQ(registry.read(byGroup(QStringLiteral("g1")))->origin, QStringLiteral("g1"));
    EXPECT_EQ(registry.read(byGroup(QStringLiteral("g2")))->origin, QStringLiteral("g2"));
    EXPECT_EQ(registry.read(byGroup(QStringLiteral("g1")))->origin, QStringLiteral("g1"));
    EXPECT_EQ(created, 2);
}

// Destruction order: an entry built from another goes first, so its
// destructor may still use what it was built from.
TEST(RegistryTest, DestroysNewestFirst) {
    // Declared outside the registry's scope because the destructors still append to it while the
    // registry goes away.
    QStringList destroyed;
    // Writes its name to the shared log when destroyed, which makes the order visible.
    struct Tracked {
        Tracked(QStringList& log, QString name) : log(log), name(std::move(name)) {}
        ~Tracked() { log.append(name); }
        QStringList& log;
        QString name;
    };
    const Provider<Tracked> base(QStringLiteral("base"), [&destroyed](Registry&) {
        return std::make_shared<Tracked>(destroyed, QStringLiteral("base"));
    });
    const Provider<Tracked> top(QStringLiteral("top"), [&](Registry& r) {
        // The value is not used; reading it here makes base finish before top, so base is the
        // older entry.
        r.read(base);
        return std::make_shared<Tracked>(destroyed, QStringLiteral("top"));
    });
    {
        Registry registry;
        // The returned pointer is dropped at the end of this statement, leaving the registry to
        // decide when the object dies.
        registry.read(top);
    }
    EXPECT_EQ(destroyed, (QStringList{QStringLiteral("top"), QStringLiteral("base")}));
}

// A derived entry recomputes when the holder it depends on is replaced.
TEST(RegistryTest, DerivedEntryFollowsItsSource) {
    const Provider<StateHolder<int>> counterProvider(
        QStringLiteral("counterProvider"), [](Registry&) { return std::make_shared<StateHolder<int>>(2); });
    const Provider<DerivedHolder<QString>> labelProvider(QStringLiteral("labelProvider"), [&](Registry& r) {
        auto source = r.read(counterProvider);
        // The compute function holds a shared pointer to the source, which keeps alive the holder
        // that the dependency list names only by raw pointer.
        return std::make_shared<DerivedHolder<QString>>(
            [source] { return QStringLiteral("count=%1").arg(source->state()); },
            QList<StateHolderBase*>{source.get()});
    });
    Registry registry;
    const auto label = registry.read(labelProvider);
    EXPECT_EQ(label->state(), QStringLiteral("count=2"));
    // The label obtained earlier must change by itself; it is not read from the registry again.
    registry.read(counterProvider)->setState(5);
    EXPECT_EQ(label->state(), QStringLiteral("count=5"));
}

}  // namespace
}  // namespace qm
