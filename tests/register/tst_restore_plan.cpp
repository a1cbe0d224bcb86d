// Restoring a panel from a backup with its files: what goes back, in which order, where the plans then
// point, and each file that cannot go back said before anything is written.
#include "filestore/file_upload.h"
#include "register/restore_plan.h"
#include "texts/register_texts.h"

#include <QCryptographicHash>
#include <QTest>

namespace {

// Gives the raw digest, not hex. Backup() and the store in plans() both use it, so a word such as
// "zima" in the "kept" column stands for the same content in the backup.
QByteArray Sha(const char* contents) {
    return QCryptographicHash::hash(contents, QCryptographicHash::Sha256);
}

// The backup: plan 1 on ZIMA.YP1, plan 2 on LETO.YP1, and a crossing file; ZIMA's and CROSS's contents
// known, LETO's not.
BackupCopy Backup() {
    BackupCopy b;
    PanelProfile& p = b.profile;
    p.constants.Identifier = QStringLiteral("P7");
    p.constants.TimeZoneOffset = 240;
    // Plans hold a position counted from 0, while files are numbered from 1: plan 1 at 0 means
    // file number 1, ZIMA.YP1.
    p.constants.Plan1 = 0;
    p.constants.Plan2 = 1;
    p.files = {ProfileFile{1, QStringLiteral("ZIMA.YP1"), 2, 1200},
               ProfileFile{2, QStringLiteral("LETO.YP1"), 2, 1300},
               ProfileFile{3, QStringLiteral("CROSS.T2S"), 1, 400}};
    p.freeBytes = 9000;
    // Runs parallel to p.files by position, so a file added above needs an entry here; nullopt
    // marks content whose hash is not known.
    b.contents = {Sha("zima"), std::nullopt, Sha("cross")};
    return b;
}

PanelProfile Erased(int freeBytes = 12000) {
    PanelProfile p;
    p.constants.Identifier = QStringLiteral("P7");
    // 255 means the plan points at no file; plans() leaves it out of its range check.
    p.constants.Plan1 = 255;
    p.constants.Plan2 = 255;
    p.freeBytes = freeBytes;
    return p;
}

// A panel with these files in the order given. The numbers passed in are overwritten with 1, 2, 3
// and so on, so the rows can leave them at 0 and a file's position in the list decides where a
// plan must point.
PanelProfile Holding(QList<ProfileFile> files) {
    PanelProfile p = Erased(5000);
    for (qsizetype i = 0; i < files.size(); ++i)
        files[i].number = int(i + 1);
    p.files = files;
    return p;
}

// What one row expects of PlanRestore(). With a refusal there are no constants, and plan1 and
// plan2 are then not compared.
struct Expected {
    QStringList uploads;               // names, in order
    QList<RestoreGap::Why> gapReasons; // in the backup's order
    QStringList gapNames;
    int plan1 = 255;
    int plan2 = 255;
    QString refusal; // empty: the constants are written
};

} // namespace

// The test columns carry these types through Qt's meta-type system. The macro specialises a global
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(PanelProfile)
Q_DECLARE_METATYPE(RestoreOptions)
Q_DECLARE_METATYPE(Expected)

class TstRestorePlan : public QObject {
    Q_OBJECT
private slots:
    void plans_data();
    void plans();
    void gapsInWords();
};

// In RestoreOptions the first flag asks for the files to be uploaded, the second for the plans to
// be restored. Positions expected for the plans count the panel's present files first and the
// uploads after them.
void TstRestorePlan::plans_data() {
    QTest::addColumn<PanelProfile>("now");
    QTest::addColumn<QStringList>("kept"); // contents the store holds
    QTest::addColumn<RestoreOptions>("options");
    QTest::addColumn<Expected>("expected");
    using W = RestoreGap::Why;
    const QStringList both{"zima", "cross"};
    // Same names, types and sizes as in Backup(), so the planner takes them for the backup's own
    // files; the row with a ZIMA.YP1 of 999 bytes shows that a different size makes it another
    // version.
    const ProfileFile zima{0, QStringLiteral("ZIMA.YP1"), 2, 1200};
    const ProfileFile leto{0, QStringLiteral("LETO.YP1"), 2, 1300};
    const ProfileFile cross{0, QStringLiteral("CROSS.T2S"), 1, 400};

    // A refusal holds back the constants, not the uploads: ZIMA and CROSS are still planned.
    QTest::newRow("erased, files asked: the known ones back in order, LETO's plan cannot point")
        << Erased() << both << RestoreOptions{true, true}
        << Expected{{"ZIMA.YP1", "CROSS.T2S"},
                    {W::ContentUnknown},
                    {"LETO.YP1"},
                    0,
                    255,
                    Texts::RestorePlanFileMissing(2, QStringLiteral("LETO.YP1"))};
    // With the plans left alone, LETO's absence is still a gap but no longer a reason to refuse.
    QTest::newRow("erased, files asked, plans left alone: the files back, the plans as the panel has them")
        << Erased() << both << RestoreOptions{true, false}
        << Expected{{"ZIMA.YP1", "CROSS.T2S"}, {W::ContentUnknown}, {"LETO.YP1"}, 255, 255, {}};
    // Neither plan has its file here; the refusal names plan 1, the first of them.
    QTest::newRow("erased, no files asked: refused on plan 1, every file said")
        << Erased() << both << RestoreOptions{false, true}
        << Expected{{},
                    {W::NotAsked, W::NotAsked, W::NotAsked},
                    {"ZIMA.YP1", "LETO.YP1", "CROSS.T2S"},
                    255,
                    255,
                    Texts::RestorePlanFileMissing(1, QStringLiteral("ZIMA.YP1"))};
    // LETO stands at 0 and ZIMA is added at 1, so the plans turn from 0 and 1 in the backup into 1
    // and 0. LETO's unknown content is no gap, since the file need not be sent.
    QTest::newRow("LETO still there, moved to the front: plans follow the names, uploads go behind it")
        << Holding({leto}) << both << RestoreOptions{true, true}
        << Expected{{"ZIMA.YP1", "CROSS.T2S"}, {}, {}, 1, 0, {}};
    QTest::newRow("a known content missing from the store")
        << Holding({leto}) << QStringList{"cross"} << RestoreOptions{true, true}
        << Expected{{"CROSS.T2S"},
                    {W::ContentMissing},
                    {"ZIMA.YP1"},
                    255,
                    0,
                    Texts::RestorePlanFileMissing(1, QStringLiteral("ZIMA.YP1"))};
    PanelProfile tight = Holding({leto});
    // After ZIMA's 1200 bytes only 100 remain beyond the reserve, too few for CROSS's 400. No plan
    // uses CROSS, so its gap does not lead to a refusal.
    tight.freeBytes = 1200 + UploadSpaceReserve + 100;
    QTest::newRow("room for the first file only")
        << tight << both << RestoreOptions{true, true}
        << Expected{{"ZIMA.YP1"}, {W::NoRoom}, {"CROSS.T2S"}, 1, 0, {}};
    // The ZIMA.YP1 found is neither overwritten nor sent a second time: it is reported as a gap,
    // and plan 1 points at its position, 1.
    QTest::newRow("another file of the name on the panel is left alone, the plan points at it")
        << Holding({leto, ProfileFile{0, QStringLiteral("ZIMA.YP1"), 2, 999}, cross}) << both
        << RestoreOptions{true, true} << Expected{{}, {W::OtherVersion}, {"ZIMA.YP1"}, 1, 0, {}};
    QTest::newRow("everything still there: nothing to upload, nothing said")
        << Holding({zima, leto, cross}) << both << RestoreOptions{true, true}
        << Expected{{}, {}, {}, 0, 1, {}};
}

void TstRestorePlan::plans() {
    QFETCH(PanelProfile, now);
    QFETCH(QStringList, kept);
    QFETCH(RestoreOptions, options);
    QFETCH(Expected, expected);
    QList<QByteArray> store;
    for (const QString& k : kept)
        store << Sha(k.toLatin1().constData());
    // The planner learns what the store holds only through this callback, which here searches the
    // hashes of the row's "kept" words.
    const RestorePlan plan = PlanRestore(
        Backup(), now, [&](const QByteArray& sha) { return store.contains(sha); }, options);

    QStringList uploads;
    for (const RestoreUpload& u : plan.uploads) {
        uploads << u.file.name;
        // An upload whose content the store lacks could not be carried out.
        QVERIFY(store.contains(u.sha256));
    }
    QCOMPARE(uploads, expected.uploads);
    QList<RestoreGap::Why> reasons;
    QStringList gapNames;
    for (const RestoreGap& g : plan.gaps) {
        reasons << g.why;
        gapNames << g.file.name;
    }
    QCOMPARE(gapNames, expected.gapNames);
    QCOMPARE(reasons, expected.gapReasons);
    QCOMPARE(plan.refusal, expected.refusal);
    // Constants and refusal exclude each other: exactly one of them is present.
    QCOMPARE(plan.constants.has_value(), expected.refusal.isEmpty());
    QCOMPARE(plan.plansLeftAlone, !options.plans);
    if (!plan.constants)
        return;
    // The backup's constants, the plans numbered as the files will stand once the uploads are done.
    QCOMPARE(plan.constants->TimeZoneOffset, 240);
    QCOMPARE(plan.constants->Plan1, expected.plan1);
    QCOMPARE(plan.constants->Plan2, expected.plan2);
    // Rebuilds the file list as it will stand after the uploads, in their order, to check that the
    // restored plans land inside it. With 1 file and 2 uploads, positions 0 to 2 are valid.
    QList<ProfileFile> after = now.files;
    for (const RestoreUpload& u : plan.uploads)
        after << u.file;
    for (const int index : {plan.constants->Plan1, plan.constants->Plan2})
        if (index != 255 && options.plans)
            QVERIFY(index < after.size());
}

void TstRestorePlan::gapsInWords() {
    const ProfileFile f{3, QStringLiteral("CROSS.T2S"), 1, 400};
    // Two reasons sharing one sentence would collapse into a single entry and bring the count
    // below 5. The reasons are listed by hand, so a new one has to be added to the loop and to the
    // count.
    QSet<QString> lines;
    for (const RestoreGap::Why why :
         {RestoreGap::Why::NotAsked, RestoreGap::Why::ContentUnknown, RestoreGap::Why::ContentMissing,
          RestoreGap::Why::NoRoom, RestoreGap::Why::OtherVersion}) {
        const QString line = RestoreGapText({f, why});
        QVERIFY2(line.contains(QStringLiteral("«CROSS.T2S»")), qPrintable(line));
        lines.insert(line);
    }
    QCOMPARE(lines.size(), 5); // each reason told apart
}

QTEST_GUILESS_MAIN(TstRestorePlan)
#include "tst_restore_plan.moc"
