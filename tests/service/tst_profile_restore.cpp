// Restoring a profile's constants on a panel whose files have moved: each plan follows its file's name, a
// plan without a file stays without one, and a plan whose file is gone refuses the restore.
#include "profile_fixture.h"
#include "service/profile_restore.h"

class TstProfileRestore : public QObject {
    Q_OBJECT
private slots:
    void plansFollowTheirNames_data() {
        QTest::addColumn<QStringList>("panelFiles"); // the panel's files now, in order
        QTest::addColumn<int>("profilePlan2");       // the sample's second plan (0-based; 255 none)
        QTest::addColumn<int>("plan1");              // expected; -1: refused
        QTest::addColumn<int>("plan2");
        const QStringList same{"ЗИМА.K0", "ЛЕТО.K0", "CROSS.T2S"};
        QTest::newRow("files where they were") << same << 255 << 1 << 255;
        QTest::newRow("the first file removed") << QStringList{"ЛЕТО.K0", "CROSS.T2S"} << 255 << 0 << 255;
        QTest::newRow("order reversed, both plans")
            << QStringList{"CROSS.T2S", "ЛЕТО.K0", "ЗИМА.K0"} << 0 << 1 << 2;
        QTest::newRow("a name twice: the first") << QStringList{"X", "ЛЕТО.K0", "ЛЕТО.K0"} << 255 << 1 << 255;
        QTest::newRow("the plan's file gone") << QStringList{"ЗИМА.K0", "CROSS.T2S"} << 255 << -1 << -1;
        QTest::newRow("the other plan's file gone") << QStringList{"ЛЕТО.K0"} << 0 << -1 << -1;
    }
    void plansFollowTheirNames() {
        QFETCH(QStringList, panelFiles);
        QFETCH(int, profilePlan2);
        QFETCH(int, plan1);
        QFETCH(int, plan2);
        PanelProfile profile = SamplePanel();
        profile.constants.Plan2 = profilePlan2;
        PanelProfile panel = SamplePanel();
        panel.constants = ConstantsValues{QStringLiteral("OTHER"), 9, -60, 0, 0, 0};
        panel.files.clear();
        for (const QString& name : panelFiles)
            panel.files << ProfileFile{int(panel.files.size() + 1), name, 1, 100};
        QString error;
        const std::optional<ConstantsValues> values = RestoredConstants(profile, panel, &error);
        if (plan1 < 0) {
            QVERIFY(!values);
            QVERIFY2(error.contains(QStringLiteral("нет в пульте")), qPrintable(error));
            return;
        }
        QVERIFY2(values, qPrintable(error));
        QCOMPARE(values->Plan1, plan1);
        QCOMPARE(values->Plan2, plan2);
        // Everything else is the profile's.
        QCOMPARE(values->Identifier, profile.constants.Identifier);
        QCOMPARE(values->Correction, profile.constants.Correction);
        QCOMPARE(values->TimeZoneOffset, profile.constants.TimeZoneOffset);
        QCOMPARE(values->DaylightSaving, profile.constants.DaylightSaving);
    }

    // A plan that named no stored file in the profile keeps its number, as the panel kept it.
    void planBeyondTheFilesKeepsItsNumber() {
        PanelProfile profile = SamplePanel();
        profile.constants.Plan2 = 7;
        QString error;
        const std::optional<ConstantsValues> values = RestoredConstants(profile, SamplePanel(), &error);
        QVERIFY2(values, qPrintable(error));
        QCOMPARE(values->Plan2, 7);
    }
};

QTEST_GUILESS_MAIN(TstProfileRestore)
#include "tst_profile_restore.moc"
