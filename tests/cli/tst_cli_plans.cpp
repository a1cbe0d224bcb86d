// The annual plans on the command line: a removal that moves them says so, --keep-plans points them back
// at their files by name, and a plan is set to an annual plan only unless --force says otherwise.
#include "cli_process.h"

#include <QTest>

class TstCliPlans : public QObject {
    Q_OBJECT
private slots:
    // The demo panel: file 1 a timer plan (plan 2), file 2 a year plan (plan 1), then an intersection and a
    // program. Removing file 1 moves both plans down one file.
    void removalMovesThePlans_data() {
        QTest::addColumn<bool>("keepPlans");
        QTest::addColumn<int>("plan1"); // the plan bytes the modem holds afterwards
        QTest::addColumn<int>("plan2");
        QTest::addColumn<bool>("repointed"); // plan 1's entry in the JSON
        // Plan 1 names the intersection now; plan 2 the year plan that plan 1 named before.
        QTest::newRow("plans left as they fall") << false << 1 << 0 << false;
        // Plan 1 follows its year plan to number 1; plan 2's timer plan is gone, so it stays.
        QTest::newRow("--keep-plans") << true << 0 << 0 << true;
    }
    void removalMovesThePlans() {
        QFETCH(bool, keepPlans);
        QFETCH(int, plan1);
        QFETCH(int, plan2);
        QFETCH(bool, repointed);
        SimProcess sim(SimArgs());
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        QStringList args{"--port", sim.slavePath(), "--json", "remove", "1"};
        if (keepPlans)
            args << "--keep-plans";
        Cli cli;
        const CliOutput o = cli.run(args);
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(o.exitCode == 0, o.describe());
        const QByteArray constants = SimState::Constants(sim.state());
        QCOMPARE(int(std::uint8_t(constants[ConstantsAt::Plan1])), plan1);
        QCOMPARE(int(std::uint8_t(constants[ConstantsAt::Plan2])), plan2);

        const QJsonArray plans = o.json().object()["plans"].toArray();
        QCOMPARE(plans.size(), 2);
        const QJsonObject first = plans[0].toObject();
        QCOMPARE(first["plan"].toInt(), 1);
        QCOMPARE(first["was"].toString(), QStringLiteral("ГОДОВОЙ ПЛАН 2027.YP1"));
        QCOMPARE(first["number"].toInt(), 2);
        QCOMPARE(first["now"].toString(), QStringLiteral("ПЕРЕКРЕСТОК 14.K0"));
        QCOMPARE(first["repointed"].toBool(), repointed);
        QCOMPARE(plans[1].toObject()["repointed"].toBool(), false);
        // The same on stderr, where a script's user reads it.
        QVERIFY2(o.errText().contains(
                     QStringLiteral("Годовой план 1 теперь указывает на файл №2 «ПЕРЕКРЕСТОК 14.K0»")),
                 o.describe());
        QCOMPARE(
            o.errText().contains(QStringLiteral("Годовой план 1 снова указывает на «ГОДОВОЙ ПЛАН 2027.YP1»")),
            repointed);
        QCOMPARE(o.errText().contains(QStringLiteral("--keep-plans")), !keepPlans);
    }

    // A plan set to a file that is no annual plan is refused before anything is written, unless forced.
    void planMustBeAnAnnualPlan_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("plan1");
        QTest::newRow("intersection file") << QStringList{"plan1=3"} << 2 << 1;
        QTest::newRow("intersection file, --force") << QStringList{"plan1=3", "--force"} << 0 << 2;
        QTest::newRow("timer plan") << QStringList{"plan1=1"} << 0 << 0;
    }
    void planMustBeAnAnnualPlan() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(int, plan1);
        SimProcess sim(SimArgs());
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        const CliOutput o = cli.run(QStringList{"--port", sim.slavePath(), "constants", "set"} + args);
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(o.exitCode == exitCode, o.describe());
        if (exitCode != 0)
            QVERIFY2(o.oneErrorLine() && o.errText().contains(QStringLiteral("не годовой план")) &&
                         o.errText().contains(QStringLiteral("--force")),
                     o.describe());
        QCOMPARE(int(std::uint8_t(SimState::Constants(sim.state())[ConstantsAt::Plan1])), plan1);
    }
};

QTEST_GUILESS_MAIN(TstCliPlans)
#include "tst_cli_plans.moc"
