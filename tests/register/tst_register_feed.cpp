// The register fed from an engine's reports, as both front ends wire it: readings and changing jobs
// recorded once each with what the job was asked (image, uploaded contents) and what it kept first (the
// backup), backups filed under the register's panel from the engine's thread, and a register that cannot
// be written said once without touching the job.
#include "register_fixture.h"

#include "register/register_feed.h"
#include "texts/register_texts.h"

#include <QSignalSpy>
#include <QTest>

#include <thread>

namespace {

const QString PortName = QStringLiteral("/dev/ttyUSB7");

PanelReading ReadingOf(const PanelProfile& p) {
    PanelReading r;
    for (const ProfileFile& f : p.files)
        r.files << FileInfo{std::uint8_t(f.number - 1), std::uint16_t(f.type), std::uint16_t(f.size), f.name};
    r.freeBytes = p.freeBytes;
    r.constants = p.constants;
    return r;
}

JobResult Ended(JobKind kind, const std::optional<PanelProfile>& after, JobEnd end = JobEnd::Done) {
    JobResult r;
    r.kind = kind;
    r.end = end;
    r.line = QStringLiteral("Операция успешно завершена.");
    r.panelTouched = kind != JobKind::Refresh && kind != JobKind::VerifyImage;
    r.stats.elapsedMs = 1500;
    if (after)
        r.reading = ReadingOf(*after);
    return r;
}

// One job through the reports as the engine sends them: started, its complete reading, ended.
void RunJob(EngineReports& reports, quint64 id, const JobResult& result) {
    emit reports.jobStarted(id, result.kind);
    if (result.reading)
        emit reports.panelRead(*result.reading);
    emit reports.jobEnded(result);
}

// A feed on a register of its own, as a front end holds it for one engine.
struct Fed {
    TempRegister reg;
    EngineReports reports;
    RegisterFeed feed{&reports, [] { return PortName; }};
    Fed() { feed.SetDataFolder(reg.data()); }
};

QList<IndexedRecord> AllRecords(RegisterIndex& index) {
    QString error;
    if (!index.Refresh(&error))
        qWarning() << error;
    QList<IndexedRecord> all;
    for (const PanelSummary& p : index.Panels())
        all += index.History(p.key);
    return all;
}

} // namespace

class TestRegisterFeed : public QObject {
    Q_OBJECT
private slots:
    // A refresh leaves a reading; a flash leaves one job record (not a reading besides) with the image,
    // the readings around it, the line and the backup it kept; the image's contents are kept.
    void readingsAndJobs() {
        Fed f;
        auto& [reg, reports, feed] = f;
        const PanelProfile panel = Panel(QStringLiteral("ПУЛЬТ-0007"), QDateTime::currentDateTimeUtc());

        feed.Submitting(JobRequest::Refresh());
        RunJob(reports, 1, Ended(JobKind::Refresh, panel));

        const QByteArray image(4096, '\x5a');
        feed.Submitting(JobRequest::Flash(image, false, QStringLiteral("/home/u/fw/main-7.mts")));
        const QString backup = feed.BackupRoot() + QStringLiteral("/ПУЛЬТ-0007/000001-x.json");
        const JobResult flashed = Ended(JobKind::Flash, panel);
        emit reports.jobStarted(2, JobKind::Flash);
        feed.BackupWritten(backup);
        emit reports.panelRead(*flashed.reading);
        emit reports.jobEnded(flashed);

        RegisterIndex index(reg.layout());
        const QList<IndexedRecord> records = AllRecords(index);
        QCOMPARE(records.size(), 2);
        QVERIFY(!records[0].record.job);
        QCOMPARE(records[0].record.port.name, PortName);
        const RegisterRecord& flash = records[1].record;
        QVERIFY(flash.job);
        QCOMPARE(flash.job->kind, JobKind::Flash);
        QCOMPARE(flash.job->ending, JobEnd::Done);
        QVERIFY(flash.before && flash.after);
        QCOMPARE(flash.panel, records[0].record.panel);
        QVERIFY(flash.firmware);
        QCOMPARE(flash.firmware->name, QStringLiteral("main-7.mts"));
        QCOMPARE(flash.firmware->size, image.size());
        QCOMPARE(flash.firmware->sha256, ContentStore::Sha256(image));
        QCOMPARE(feed.BackupRoot(), reg.layout().backups);
        QCOMPARE(flash.backup, QStringLiteral("backups/ПУЛЬТ-0007/000001-x.json"));
        QVERIFY(!flash.line.isEmpty());
        QCOMPARE(ContentStore(reg.layout().contents).Read(flash.firmware->sha256), image);
        QCOMPARE(index.Panels().value(0).firmware.state, FirmwareKnowledge::State::Known);
    }

    // Jobs that were asked and cancelled before they started do not lend their requests to the next one;
    // an upload keeps each stored file's contents by SHA-256, and a backup of the panel afterwards, asked
    // on another thread, is filed under the register's key and lists those contents.
    void uploadsAndFiling() {
        Fed f;
        auto& [reg, reports, feed] = f;
        const PanelProfile before = Panel(QStringLiteral("ПУЛЬТ-0008"), QDateTime::currentDateTimeUtc());
        feed.Submitting(JobRequest::Refresh());
        RunJob(reports, 1, Ended(JobKind::Refresh, before));

        const QByteArray plan(1500, 'p');
        const QByteArray other(100, 'o');
        feed.Submitting(JobRequest::Upload({{QStringLiteral("/x/OTHER.YP1"), other, false}}));
        feed.Submitting(JobRequest::Upload({{QStringLiteral("/home/u/ZIMA2.YP1"), plan, false}}));
        emit reports.jobEnded(Ended(JobKind::Upload, std::nullopt, JobEnd::Cancelled));
        PanelProfile after = before;
        after.files << ProfileFile{4, QStringLiteral("/home/u/ZIMA2.YP1"), 2, 1500 + 17 + 7};
        after.freeBytes -= 1524 + 20;
        RunJob(reports, 3, Ended(JobKind::Upload, after));

        RegisterIndex index(reg.layout());
        const QList<IndexedRecord> records = AllRecords(index);
        QCOMPARE(records.size(), 2);
        const RegisterRecord& upload = records[1].record;
        QCOMPARE(upload.uploaded.size(), 1);
        QCOMPARE(upload.uploaded[0].name, QStringLiteral("/home/u/ZIMA2.YP1"));
        QCOMPARE(upload.uploaded[0].sha256, ContentStore::Sha256(plan));
        QVERIFY(!ContentStore(reg.layout().contents).Has(ContentStore::Sha256(other)));

        BackupFiling filing;
        std::thread engineThread([&, f = feed.Filing()] { filing = f(after, PortName); });
        engineThread.join();
        QCOMPARE(filing.panelKey, upload.panel);
        QCOMPARE(filing.contents.size(), after.files.size());
        QCOMPARE(filing.contents.last(), std::optional<QByteArray>(ContentStore::Sha256(plan)));
        QCOMPARE(filing.contents.first(), std::nullopt); // uploaded by no one this register knows
    }

    // The engine starts a queued job, and takes its backup, before the reports of the job before it have
    // arrived: the backup goes with the panel this engine dealt with last, and names the contents of the
    // files uploaded to it, known from the request.
    void filingBeforeTheReportsArrive() {
        Fed f;
        auto& [reg, reports, feed] = f;
        // Before any panel was seen, a backup is filed by its identifier, as without the register.
        const PanelProfile before = Panel(QStringLiteral("ПУЛЬТ-0011"), QDateTime::currentDateTimeUtc());
        QVERIFY(feed.Filing()(before, PortName).panelKey.isEmpty());
        feed.Submitting(JobRequest::Refresh());
        RunJob(reports, 1, Ended(JobKind::Refresh, before));
        const QString key = feed.Filing()(before, PortName).panelKey;
        QVERIFY(!key.isEmpty());

        const QByteArray plan(1000, 'z');
        feed.Submitting(JobRequest::Upload({{QStringLiteral("/p/LETO2.YP1"), plan, false}}));
        feed.Submitting(JobRequest::SaveConstants(before.constants));
        PanelProfile after = before;
        // 1000 bytes behind a header of the name (padded to 13 characters) and 7 bytes more.
        after.files << ProfileFile{4, QStringLiteral("/p/LETO2.YP1 "), 2, 1000 + 13 + 7};
        after.freeBytes -= 1020 + 20;
        const BackupFiling filing = feed.Filing()(after, PortName);
        QCOMPARE(filing.panelKey, key);
        QCOMPARE(filing.contents.size(), 4);
        QCOMPARE(filing.contents.last(), std::optional<QByteArray>(ContentStore::Sha256(plan)));
        QCOMPARE(filing.contents.first(), std::nullopt);
    }

    // A backup the front end keeps itself when the first reading ends (the workshop) goes with the next job
    // that changes the panel, not with the reading nor with a verify before it.
    void backupKeptBetweenJobs() {
        Fed f;
        auto& [reg, reports, feed] = f;
        const PanelProfile panel = Panel(QStringLiteral("ПУЛЬТ-0010"), QDateTime::currentDateTimeUtc());
        feed.Submitting(JobRequest::Refresh());
        const JobResult read = Ended(JobKind::Refresh, panel);
        emit reports.jobStarted(1, JobKind::Refresh);
        emit reports.panelRead(*read.reading);
        feed.BackupWritten(feed.BackupRoot() + QStringLiteral("/ПУЛЬТ-0010/000001-a.json"));
        emit reports.jobEnded(read);
        feed.Submitting(JobRequest::VerifyImage(QByteArray(10, 'v'), false, QStringLiteral("v.mts")));
        RunJob(reports, 2, Ended(JobKind::VerifyImage, panel));
        feed.Submitting(JobRequest::SaveConstants(panel.constants));
        RunJob(reports, 3, Ended(JobKind::SaveConstants, panel));

        RegisterIndex index(reg.layout());
        const QList<IndexedRecord> records = AllRecords(index);
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[0].record.backup, QString());
        QCOMPARE(records[1].record.job->kind, JobKind::VerifyImage);
        QCOMPARE(records[1].record.backup, QString());
        QCOMPARE(records[2].record.backup, QStringLiteral("backups/ПУЛЬТ-0010/000001-a.json"));
    }

    // A data folder that cannot be made: one line for the user however many events follow, no record,
    // and the backup writer still answers (by the identifier).
    void unwritableRegister() {
        TempRegister reg;
        QFile blocker(reg.data() + QStringLiteral("/not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        EngineReports reports;
        RegisterFeed feed(&reports, [] { return PortName; });
        feed.SetDataFolder(blocker.fileName());
        QSignalSpy said(&feed, &RegisterFeed::notWritten);
        const PanelProfile panel = Panel(QStringLiteral("ПУЛЬТ-0009"), QDateTime::currentDateTimeUtc());
        for (quint64 id = 1; id <= 3; ++id) {
            feed.Submitting(JobRequest::Erase());
            RunJob(reports, id, Ended(JobKind::Erase, panel));
        }
        QCOMPARE(said.size(), 1);
        QVERIFY(said[0][0].toString().startsWith(Texts::RegisterNotWritten(QString()).trimmed()));
        QVERIFY(feed.Filing()(panel, PortName).panelKey.isEmpty());
        QVERIFY(!QFileInfo::exists(blocker.fileName() + QStringLiteral("/register")));
    }
};

QTEST_GUILESS_MAIN(TestRegisterFeed)
#include "tst_register_feed.moc"
