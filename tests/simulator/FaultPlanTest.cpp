/*
 * Tests the text form of a fault plan: comma-separated items, each either NAME@REQUEST with an
 * optional code or :argument, or a NAME=value setting. FaultPlan::parse returns an empty result
 * and fills the error string when an item is bad. Otherwise the scripted items keep their written
 * order, and the settings land in latencyUs, randomRate and randomSeed. The kinds() table drives
 * the checks that every kind parses and that the README lists each row.
 */
#include "simulator/FaultPlan.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using K = FaultPlan::Kind;

TEST(FaultPlanText, ParsesEveryKindOfItem)
{
    QString error;
    // A space after a comma is accepted, and the three settings do not become scripted items, so
    // 13 items yield 10.
    const auto plan = FaultPlan::parse(
        QStringLiteral("drop@5, error3@7,badlen@2,garbage@3,noise@4:10,shortwrite@6,writefail@8,readfail@9,"
                       "unplug@100:2s,unplug@200,latency=2ms,random=0.25,seed=42"),
        &error);
    ASSERT_TRUE(plan) << error.toStdString();
    ASSERT_EQ(plan->scripted.size(), 10u);
    const std::pair<K, quint64> expected[] = {
        {K::Drop, 5},       {K::ErrorFrame, 7}, {K::BadLength, 2}, {K::Garbage, 3},  {K::Noise, 4},
        {K::ShortWrite, 6}, {K::WriteFail, 8},  {K::ReadFail, 9},  {K::Unplug, 100}, {K::Unplug, 200},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(plan->scripted[i].kind, expected[i].first) << i;
        EXPECT_EQ(plan->scripted[i].request, expected[i].second) << i;
    }
    // A digit suffix on error and the :K count on noise are both stored in value.
    EXPECT_EQ(plan->scripted[1].value, 3);
    EXPECT_EQ(plan->scripted[4].value, 10);
    // Durations are kept in microseconds; an unplug without :T is stored as -1.
    EXPECT_EQ(plan->scripted[8].durationUs, 2'000'000);
    EXPECT_EQ(plan->scripted[9].durationUs, -1);
    EXPECT_EQ(plan->latencyUs, 2000);
    EXPECT_DOUBLE_EQ(plan->randomRate, 0.25);
    EXPECT_EQ(plan->randomSeed, 42u);
}

TEST(FaultPlanText, DurationsTakeUnits)
{
    const std::pair<const char *, qint64> cases[] = {
        {"latency=250us", 250}, {"latency=3", 3000}, {"latency=1.5s", 1'500'000}, {"latency=0ms", 0}};
    for (const auto &[text, us] : cases) {
        const auto plan = FaultPlan::parse(QString::fromLatin1(text), nullptr);
        ASSERT_TRUE(plan) << text;
        EXPECT_EQ(plan->latencyUs, us) << text;
    }
    // An empty text parses to a plan with nothing in it.
    EXPECT_TRUE(FaultPlan::parse(QString(), nullptr)->empty());
}

TEST(FaultPlanText, RefusesMistakesWithAReason)
{
    // Each error names both the reason and the offending item. A code the parser refuses, such as
    // 300, gets the same message as a missing one, and kinds that take nothing refuse both a
    // number and an argument.
    const std::pair<const char *, const char *> cases[] = {
        {"drop", "expected NAME@REQUEST"},   {"drop@0", "count from 1"},
        {"drop@x", "expected NAME@REQUEST"}, {"explode@3", "unknown fault \"explode\""},
        {"error@3", "needs a code"},         {"error300@3", "needs a code"},
        {"drop5@3", "takes no number"},      {"drop@3:2s", "takes no argument"},
        {"noise@3", "byte count"},           {"unplug@3:soon", "duration"},
        {"latency=fast", "duration"},        {"random=2", "from 0 to 1"},
        {"seed=-1", "whole number"},         {"speed=3", "unknown setting"},
    };
    for (const auto &[text, why] : cases) {
        QString error;
        EXPECT_FALSE(FaultPlan::parse(QString::fromLatin1(text), &error)) << text;
        EXPECT_TRUE(error.contains(QString::fromLatin1(why))) << text << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(text))) << "names the item: " << error.toStdString();
    }
}

// The table of kinds drives the parser, --sim-faults' help and the random
// faults; the README's table says the same, row for row.
TEST(FaultPlanText, EveryKindOfTheTableParsesAndTheReadmeListsIt)
{
    QFile readme(QStringLiteral(EJOURNAL_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    for (const FaultPlan::KindRow &row : FaultPlan::kinds()) {
        const QString form = QLatin1String(row.form);
        // Each row must appear as a Markdown table row: its form in backticks, then its meaning.
        EXPECT_TRUE(text.contains(QStringLiteral("| `%1` | %2 |").arg(form, QLatin1String(row.meaning))))
            << "the README's fault table lacks " << row.form;
        // The form, with its placeholders filled, is a plan of that kind.
        QString example = form;
        // [:T] is removed first, because replacing :T before it would leave [:2s]. The remaining
        // placeholders become code 3, request 4, count 7 and 2 seconds.
        example.replace(QStringLiteral("[:T]"), QString())
            .replace(QLatin1String("errorC"), QLatin1String("error3"))
            .replace(QLatin1String("@N"), QLatin1String("@4"))
            .replace(QLatin1String(":K"), QLatin1String(":7"))
            .replace(QLatin1String(":T"), QLatin1String(":2s"));
        QString error;
        const auto plan = FaultPlan::parse(example, &error);
        ASSERT_TRUE(plan) << example.toStdString() << ": " << error.toStdString();
        // Each filled-in form yields exactly one scripted item, of the row's kind, at request 4.
        ASSERT_EQ(plan->scripted.size(), 1u);
        EXPECT_EQ(plan->scripted[0].kind, row.kind) << row.form;
        EXPECT_EQ(plan->scripted[0].request, 4u);
    }
}

} // namespace
