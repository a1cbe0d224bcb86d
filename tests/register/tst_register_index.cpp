// The register end to end on its files: records of several PCs merged into one history per panel, panels
// that share an identifier told apart, the index following new, changed and vanished files, files it cannot
// read skipped, writers at once (threads and processes) losing nothing, and what a panel's summary says.
#include "register/register_index.h"
#include "register/register_recorder.h"
#include "register/register_report.h"
#include "texts/register_texts.h"

#include "register_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTest>

#include <functional>
#include <latch>
#include <thread>

namespace {

QStringList RecordFiles(const RegisterLayout& layout) {
    QStringList files;
    for (QDirIterator it(layout.records, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    return files;
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

const QString Port0 = QStringLiteral("/dev/ttyUSB0");

// A flash that ended done five minutes after `at`, with its line's figures and the backup kept before it.
JobEvent FlashWithLine(const TempRegister& reg, const QString& key, const QDateTime& at,
                       const FirmwareImage& image) {
    JobEvent flash = Job(JobKind::Flash, Panel(key, at), Panel(key, at.addSecs(300)));
    flash.firmware = image;
    flash.backupPath = reg.layout().backups + "/" + key + "/000001-" +
                       at.toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'")) + ".json";
    LineQuality line;
    line.traffic.bytesSent = 1100;
    line.elapsedMs = 14;
    flash.line = line;
    return flash;
}

} // namespace

class TstRegisterIndex : public QObject {
    Q_OBJECT
private slots:
    void mergesTwoPcsInterleaved();
    void panelsSharingAnIdentifierAreToldApart();
    void followsTheFiles();
    void followsAnotherPcAfterTheBuild();
    void skipsWhatItCannotRead();
    void writersAtOnceLoseNothing();
    void summaryTellsWhatPanelsRun();
    void backupsKnowTheUploadedContents();
    void firstBuildShowsWhatReadingEverythingShows();
    void namesThatLieAreSkipped_data();
    void namesThatLieAreSkipped();
};

// Two PCs take turns on one panel: one history, in time order, whichever PC's index reads it.
void TstRegisterIndex::mergesTwoPcsInterleaved() {
    TempRegister reg;
    RegisterRecorder a(reg.data(), Pc("workshop-a"));
    RegisterRecorder b(reg.data(), Pc("workshop-b"));
    QString error;
    PanelProfile changed = Panel("P7", At(15, 11));
    changed.constants.TimeZoneOffset = 240;
    QVERIFY2(a.RecordReading(Panel("P7", At(15, 10)), {Port0, {}, {}}, &error), qPrintable(error));
    QVERIFY2(
        b.RecordJob(Job(JobKind::SaveConstants, Panel("P7", At(15, 11)), changed), {"COM3", {}, {}}, &error),
        qPrintable(error));
    changed.readAt = At(15, 12);
    QVERIFY2(a.RecordReading(changed, {Port0, {}, {}}, &error), qPrintable(error));
    changed.readAt = At(15, 13);
    QVERIFY2(b.RecordReading(changed, {"COM3", {}, {}}, &error), qPrintable(error));

    // A third PC that has never looked: one panel, four records from both, each change once.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(QDir(reg.cache()).filePath("third")));
    RegisterIndex index{reg.layout()};
    QVERIFY2(index.Refresh(&error), qPrintable(error));
    const QList<PanelSummary> panels = index.Panels();
    QCOMPARE(panels.size(), 1);
    QCOMPARE(panels[0].key, QStringLiteral("P7"));
    QCOMPARE(panels[0].records, 4);
    QCOMPARE(panels[0].pc.name, QStringLiteral("workshop-b"));
    QCOMPARE(panels[0].state->constants.TimeZoneOffset, 240);
    const QList<HistoryEntry> history = HistoryOf(index.History("P7"));
    QCOMPARE(history.size(), 4);
    QVERIFY(history[0].where.startsWith("workshop-a"));
    QVERIFY(history[1].where.startsWith("workshop-b"));
    QCOMPARE(history[1].changes, QStringList{Texts::HistoryTimeZoneOffset(180, 240)});
    QCOMPARE(history[2].changes, QStringList());
    QCOMPARE(history[3].changes, QStringList());
}

// Five factory panels on a bench, read and flashed at once: five panels, whose backups never share a folder.
// A panel of the same identifier with other contents, seen elsewhere later, is one more.
void TstRegisterIndex::panelsSharingAnIdentifierAreToldApart() {
    TempRegister reg;
    RegisterRecorder bench(reg.data(), Pc("bench"));
    QString error;
    QStringList keys;
    for (int n = 0; n < 5; ++n) {
        const QString port = QStringLiteral("/dev/ttyUSB%1").arg(n);
        const std::optional<QString> r =
            bench.RecordReading(Panel("FACTORY", At(15, 9, n)), {port, {}, {}}, &error);
        QVERIFY2(r, qPrintable(error));
    }
    for (int n = 0; n < 5; ++n) {
        const QString port = QStringLiteral("/dev/ttyUSB%1").arg(n);
        PanelProfile flashed = Panel("FACTORY", At(15, 9, 10 + n));
        const std::optional<BackupFiling> filing = bench.FilingFor(flashed, port, &error);
        QVERIFY2(filing, qPrintable(error));
        keys << filing->panelKey;
        JobEvent e = Job(JobKind::Flash, Panel("FACTORY", At(15, 9, 10 + n)), flashed);
        e.panelKey = filing->panelKey;
        QVERIFY2(bench.RecordJob(e, {port, {}, {}}, &error), qPrintable(error));
    }
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 5);
    QVERIFY(keys.contains("FACTORY"));

    RegisterRecorder field(reg.data(), Pc("field"));
    PanelProfile other = Panel("FACTORY", At(16, 9));
    other.files.removeLast();
    QVERIFY2(field.RecordReading(other, {"COM1", {}, {}}, &error), qPrintable(error));
    RegisterIndex index{reg.layout()};
    QVERIFY2(index.Refresh(&error), qPrintable(error));
    QCOMPARE(index.Panels().size(), 6);
    for (const QString& key : keys)
        QCOMPARE(index.History(key).size(), 2);
    // The same panel read again later on its own port in the state it was left: the same panel.
    QVERIFY2(bench.RecordReading(Panel("FACTORY", At(15, 9, 40)), {"/dev/ttyUSB3", {}, {}}, &error),
             qPrintable(error));
    QVERIFY(index.Refresh(&error));
    QCOMPARE(index.Panels().size(), 6);
    QCOMPARE(index.History(keys[3]).size(), 3);
}

// New files are read, changed ones read again, vanished ones forgotten; a lost index is made again.
void TstRegisterIndex::followsTheFiles() {
    TempRegister reg;
    RegisterRecorder rec(reg.data(), Pc("pc"));
    QString error;
    // Keys given: the recorder does not look at the register itself.
    QVERIFY(rec.RecordReading(Panel("A", At(15, 10)), {Port0, {}, {}}, &error, "A"));
    const std::optional<QString> b =
        rec.RecordReading(Panel("B", At(15, 11)), {"/dev/ttyUSB1", {}, {}}, &error, "B");
    QVERIFY(b);
    RegisterIndex index{reg.layout()};
    QVERIFY(index.Refresh(&error));
    QCOMPARE(index.readLast(), 2);
    QVERIFY(index.Refresh(&error));
    QCOMPARE(index.readLast(), 0); // nothing new: nothing read

    QVERIFY(rec.RecordReading(Panel("C", At(15, 12)), {"/dev/ttyUSB2", {}, {}}, &error, "C"));
    QVERIFY(index.Refresh(&error));
    QCOMPARE(index.readLast(), 1);
    QCOMPARE(index.Panels().size(), 3);

    // A record file edited in place (another size): read again, its panel as it says now.
    QFile f(*b);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    Write(*b, bytes.replace("\"free\":9000", "\"free\":1"));
    QVERIFY(index.Refresh(&error));
    QCOMPARE(index.readLast(), 1);
    QCOMPARE(Named(index.Panels(), "B").first().state->freeBytes, 1);

    QVERIFY(QFile::remove(*b));
    QVERIFY(index.Refresh(&error));
    QCOMPARE(index.forgottenLast(), 1);
    QCOMPARE(index.Panels().size(), 2);
    QVERIFY(Named(index.Panels(), "B").isEmpty());

    // The index is only a copy: deleted, or damaged, it is made again from the files.
    const QString path = reg.layout().index;
    RegisterIndex again{reg.layout()};
    QVERIFY(QFile::remove(path));
    QVERIFY(again.Refresh(&error));
    QCOMPARE(again.Panels().size(), 2);
    Write(path, "this is not a database");
    RegisterIndex third{reg.layout()};
    QVERIFY2(third.Refresh(&error), qPrintable(error));
    QCOMPARE(third.Panels().size(), 2);
}

// Another PC adds to a register this PC has indexed: its newer record is what the panel shows now; when that
// record goes, the panel shows again the state of the record before, which the index no longer held.
void TstRegisterIndex::followsAnotherPcAfterTheBuild() {
    TempRegister reg;
    RegisterRecorder here(reg.data(), Pc("here"));
    RegisterRecorder there(reg.data(), Pc("there"));
    QString error;
    QVERIFY(here.RecordReading(Panel("P1", At(15, 10)), {Port0, {}, {}}, &error, "P1"));
    QVERIFY(here.RecordReading(Panel("P2", At(15, 10)), {"/dev/ttyUSB1", {}, {}}, &error, "P2"));
    RegisterIndex index{reg.layout()};
    QVERIFY2(index.Refresh(&error), qPrintable(error));
    QCOMPARE(Named(index.Panels(), "P1").first().state->freeBytes, 9000);

    PanelProfile after = Panel("P1", At(15, 11), 5000);
    after.files.removeLast();
    const std::optional<QString> newer =
        there.RecordJob(Job(JobKind::Remove, Panel("P1", At(15, 11)), after), {"COM3", {}, {}}, &error);
    QVERIFY2(newer, qPrintable(error));
    QVERIFY2(index.Refresh(&error), qPrintable(error));
    QCOMPARE(index.readLast(), 1);
    PanelSummary p1 = Named(index.Panels(), "P1").first();
    QCOMPARE(p1.records, 2);
    QCOMPARE(p1.pc.name, QStringLiteral("there"));
    QCOMPARE(p1.state->freeBytes, 5000);
    QCOMPARE(p1.state->files.size(), 2);
    const QList<IndexedRecord> history = index.History("P1");
    QCOMPARE(history.size(), 2);
    QCOMPARE(history[1].record.before->freeBytes, 9000);
    QCOMPARE(history[1].record.after->freeBytes, 5000);
    QCOMPARE(history[1].record.after->port, QStringLiteral("COM3"));

    QVERIFY(QFile::remove(*newer));
    QVERIFY2(index.Refresh(&error), qPrintable(error));
    QCOMPARE(index.forgottenLast(), 1);
    p1 = Named(index.Panels(), "P1").first();
    QCOMPARE(p1.records, 1);
    QCOMPARE(p1.pc.name, QStringLiteral("here"));
    QVERIFY(p1.state);
    QCOMPARE(p1.state->freeBytes, 9000);
    QCOMPARE(p1.state->files.size(), 3);
    QCOMPARE(index.History("P1").size(), 1);
    QCOMPARE(Named(index.Panels(), "P2").first().state->freeBytes, 9000);
}

// What others left in the folder: skipped with the reason, the good records untouched.
void TstRegisterIndex::skipsWhatItCannotRead() {
    TempRegister reg;
    RegisterRecorder rec(reg.data(), Pc("pc"));
    QString error;
    const std::optional<QString> good = rec.RecordReading(Panel("A", At(15, 10)), {Port0, {}, {}}, &error);
    QVERIFY(good);
    const QString month = QFileInfo(*good).path();
    const QString name = RecordFileName(At(15, 11), Pc("pc").id, 1, 1);
    Write(month + "/" + name, "{\"format\": \"ostrand-register-rec"); // cut short
    Write(month + "/" + RecordFileName(At(15, 11), Pc("pc").id, 1, 2), QByteArray(RecordMaxBytes + 10, '{'));
    Write(month + "/" + RecordFileName(At(15, 11), Pc("pc").id, 1, 3), "[1, 2, 3]");
    Write(month + "/" + RecordFileName(At(15, 11), Pc("pc").id, 1, 4), QByteArray());
    Write(month + "/notes.json", "{}");
    Write(month + "/readme.txt", "not looked at");
    QFile f(*good);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = f.readAll();
    Write(month + "/" + RecordFileName(At(15, 11), Pc("pc").id, 1, 5),
          QByteArray(goodBytes).replace("\"panel\":\"A\"", "\"panel\":\"\""));

    RegisterIndex index{reg.layout()};
    QVERIFY2(index.Refresh(&error), qPrintable(error));
    const QList<SkippedRecord> skipped = index.Skipped();
    QStringList files;
    for (const SkippedRecord& s : skipped) {
        files << QFileInfo(s.file).fileName();
        QVERIFY(!s.reason.isEmpty());
    }
    QCOMPARE(files.size(), 6);
    QVERIFY(files.contains("notes.json"));
    QVERIFY(!files.contains("readme.txt"));
    QCOMPARE(index.Panels().size(), 1);
    QCOMPARE(index.Panels()[0].key, QStringLiteral("A"));

    // Mended in place, it is read.
    Write(month + "/" + name, QByteArray(goodBytes).replace("\"panel\":\"A\"", "\"panel\":\"A2\""));
    QVERIFY(index.Refresh(&error));
    QCOMPARE(index.Skipped().size(), 5);
    QCOMPARE(index.Panels().size(), 2);
}

// Four threads of one process and two processes write into one folder at once: every record there once,
// every one readable.
void TstRegisterIndex::writersAtOnceLoseNothing() {
    TempRegister reg;
    constexpr int Threads = 4;
    constexpr int Each = 25;
    std::latch start(Threads);
    std::vector<std::thread> threads;
    QList<int> written(Threads, 0);
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            RegisterRecorder rec(reg.data(), Pc("pc"));
            start.arrive_and_wait();
            QString error;
            for (int k = 0; k < Each; ++k)
                if (rec.RecordReading(Panel("P", At(15, 10)), {Port0, {}, {}}, &error, QStringLiteral("P")))
                    ++written[t];
        });
    QProcess first;
    QProcess second;
    for (QProcess* p : {&first, &second})
        p->start(QCoreApplication::applicationFilePath(),
                 {"--write-records", reg.data(), QString::number(Each)});
    for (std::thread& t : threads)
        t.join();
    for (QProcess* p : {&first, &second}) {
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitCode(), 0);
    }
    for (int t = 0; t < Threads; ++t)
        QCOMPARE(written[t], Each);
    const int total = (Threads + 2) * Each;
    QCOMPARE(RecordFiles(reg.layout()).size(), total);
    RegisterIndex index{reg.layout()};
    QString error;
    QVERIFY(index.Refresh(&error));
    QCOMPARE(index.Skipped().size(), 0);
    QCOMPARE(index.Panels().value(0).records, total);
}

// Which firmware a panel runs (a flash done, a verify that matched, a flash cut short), its last backup and
// the line of its last job.
void TstRegisterIndex::summaryTellsWhatPanelsRun() {
    TempRegister reg;
    RegisterRecorder rec(reg.data(), Pc("pc"));
    QString error;
    const FirmwareImage v1{"v1.mts", 1000, QByteArray(32, '1')};
    const FirmwareImage v2{"v2.mts", 2000, QByteArray(32, '2')};
    RegisterIndex index{reg.layout()};
    const auto firmware = [&] {
        index.Refresh(&error);
        return index.Panels().value(0).firmware;
    };
    const JobEvent flash = FlashWithLine(reg, "P", At(15, 10), v1);
    QVERIFY2(rec.RecordJob(flash, {Port0, {}, {}}, &error), qPrintable(error));
    QCOMPARE(firmware().state, FirmwareKnowledge::State::Known);
    QCOMPARE(firmware().image, v1);
    const PanelSummary p = index.Panels().value(0);
    QCOMPARE(p.backup, QStringLiteral("backups/P/000001-20261215T100000.000Z.json"));
    QCOMPARE(p.line.value("bytes_sent").toInt(), 1100);
    QCOMPARE(CellsOf(p).plans, QStringLiteral("ZIMA.YP1 / LETO.YP1"));

    JobEvent verify =
        Job(JobKind::VerifyImage, Panel("P", At(15, 11)), Panel("P", At(15, 11)), JobEnd::VerifyFailed);
    verify.firmware = v2;
    QVERIFY(rec.RecordJob(verify, {Port0, {}, {}}, &error));
    QCOMPARE(firmware().image, v1); // another image differs: the panel still runs v1

    JobEvent cut = Job(JobKind::Flash, Panel("P", At(15, 12)), std::nullopt, JobEnd::ModemSilent);
    cut.firmware = v2;
    cut.panelKey = QStringLiteral("P");
    QVERIFY(rec.RecordJob(cut, {Port0, {}, {}}, &error));
    QCOMPARE(firmware().state, FirmwareKnowledge::State::Uncertain);

    verify.at = At(15, 13);
    verify.job.ending = JobEnd::Done;
    verify.before->readAt = verify.after->readAt = At(15, 13);
    QVERIFY(rec.RecordJob(verify, {Port0, {}, {}}, &error));
    QCOMPARE(firmware().state, FirmwareKnowledge::State::Known);
    QCOMPARE(firmware().image, v2);
}

// A backup lists the contents of the files this program uploaded to that panel, and only those.
void TstRegisterIndex::backupsKnowTheUploadedContents() {
    TempRegister reg;
    RegisterRecorder rec(reg.data(), Pc("pc"));
    QString error;
    const std::optional<UploadedFile> zima = rec.KeepUpload("ZIMA.YP1", 2, 1200, "zima plan", &error);
    QVERIFY2(zima, qPrintable(error));
    PanelProfile before = Panel("P", At(15, 10));
    before.files = {before.files[1], before.files[2]};
    before.files[0].number = 1;
    before.files[1].number = 2;
    JobEvent upload = Job(JobKind::Upload, before, Panel("P", At(15, 10, 1)));
    upload.uploaded = {*zima};
    QVERIFY2(rec.RecordJob(upload, {Port0, {}, {}}, &error), qPrintable(error));
    QCOMPARE(rec.contents().Read(zima->sha256), QByteArray("zima plan"));

    std::optional<BackupFiling> filing = rec.FilingFor(Panel("P", At(15, 11)), Port0, &error);
    QVERIFY2(filing, qPrintable(error));
    QCOMPARE(filing->panelKey, QStringLiteral("P"));
    QCOMPARE(filing->contents, (QList<std::optional<QByteArray>>{zima->sha256, std::nullopt, std::nullopt}));

    // Another panel with a file of the same name: its contents are not known.
    filing = rec.FilingFor(Panel("Q", At(15, 12)), "/dev/ttyUSB5", &error);
    QVERIFY(filing);
    QCOMPARE(filing->contents.value(0), std::nullopt);
    // The kept contents damaged on the share: no longer known.
    Write(rec.contents().PathOf(zima->sha256), "something else");
    filing = rec.FilingFor(Panel("P", At(15, 13)), Port0, &error);
    QCOMPARE(filing->contents.value(0), std::nullopt);
}

// A first build reads a few files per panel where the names tell which, the others when a history asks:
// over records of both name layouts it shows what reading every file shows, and goes on doing so as files
// come and go.
void TstRegisterIndex::firstBuildShowsWhatReadingEverythingShows() {
    TempRegister reg;
    RegisterRecorder rec(reg.data(), Pc("pc"));
    RegisterRecorder other(reg.data(), Pc("other"));
    QString error;
    const FirmwareImage v1{"v1.mts", 1000, QByteArray(32, '1')};
    const FirmwareImage v2{"v2.mts", 2000, QByteArray(32, '2')};
    const auto record = [&](RegisterRecorder& by, JobEvent e, const QString& key,
                            const QString& port = Port0) {
        e.panelKey = key;
        const std::optional<QString> path = by.RecordJob(e, {port, {}, {}}, &error);
        QVERIFY2(path, qPrintable(error));
    };
    // P1: readings and jobs of every kind from two PCs, the newest firmware, line and backup in older
    // records.
    QVERIFY(rec.RecordReading(Panel("P1", At(1, 8)), {Port0, {}, {}}, &error, "P1"));
    record(rec, FlashWithLine(reg, "P1", At(2, 9), v1), "P1");
    JobEvent failed =
        Job(JobKind::VerifyImage, Panel("P1", At(3, 9)), Panel("P1", At(3, 9)), JobEnd::VerifyFailed);
    failed.firmware = v2;
    record(other, failed, "P1", "COM3");
    record(rec, Job(JobKind::SaveConstants, Panel("P1", At(4, 9)), Panel("P1", At(4, 9, 1), 8000)), "P1");
    QVERIFY(other.RecordReading(Panel("P1", At(5, 9), 7000), {"COM3", {}, {}}, &error, "P1"));
    // P2: a flash cut short is its newest word on firmware; its newest record holds no state at all.
    JobEvent p2flash = Job(JobKind::Flash, Panel("P2", At(2, 10)), Panel("P2", At(2, 10, 5)));
    p2flash.firmware = v1;
    record(rec, p2flash, "P2", "/dev/ttyUSB1");
    JobEvent cut = Job(JobKind::Flash, Panel("P2", At(3, 10)), std::nullopt, JobEnd::ModemSilent);
    cut.firmware = v2;
    record(rec, cut, "P2", "/dev/ttyUSB1");
    JobEvent refused = Job(JobKind::Erase, Panel("P2", At(4, 10)), std::nullopt, JobEnd::PortUnavailable);
    refused.before.reset();
    refused.job.touched = false;
    refused.at = At(4, 10);
    record(rec, refused, "P2", "/dev/ttyUSB2");
    // Records of the first layout, of P1 among the others and of P3 alone, as older versions wrote them.
    const auto firstLayout = [&](const PanelProfile& state, const QString& key, quint64 n) {
        RegisterRecord r;
        r.at = state.readAt;
        r.panel = key;
        r.pc = Pc("old");
        r.port = {Port0, {}, {}};
        r.after = state;
        const QString folder = reg.layout().records + "/" + RecordMonthFolder(r.at);
        QVERIFY(QDir().mkpath(folder));
        Write(folder + "/" + RecordFileName(r.at, r.pc.id, 1, n), RecordToBytes(r));
    };
    firstLayout(Panel("P1", At(3, 12), 7500), "P1", 1);
    firstLayout(Panel("P3", At(1, 7)), "P3", 2);
    firstLayout(Panel("P3", At(6, 7), 100), "P3", 3);
    // P4's newest record is damaged: its summary falls back to the one before.
    QVERIFY(rec.RecordReading(Panel("P4", At(1, 6)), {Port0, {}, {}}, &error, "P4"));
    const std::optional<QString> damaged =
        rec.RecordReading(Panel("P4", At(2, 6), 10), {Port0, {}, {}}, &error, "P4");
    QVERIFY(damaged);
    Write(*damaged, "{\"format\": \"ostrand-register-rec");

    // The same files all under names of the first layout: an index that has to read every one of them.
    TempRegister whole;
    const QStringList files = RecordFiles(reg.layout());
    for (const QString& path : files) {
        const std::optional<RecordName> name = ParseRecordFileName(QFileInfo(path).fileName());
        QVERIFY(name);
        const QString folder = whole.data() + "/register/records/" + QFileInfo(path).dir().dirName();
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(path, folder + "/" +
                                      RecordFileName(name->at, name->pcId, name->process, name->counter)));
    }
    RegisterIndex quick{reg.layout()};
    RegisterIndex full{whole.layout()};
    const auto same = [&] {
        QVERIFY2(quick.Refresh(&error), qPrintable(error));
        QVERIFY2(full.Refresh(&error), qPrintable(error));
        const QList<PanelSummary> a = quick.Panels();
        const QList<PanelSummary> b = full.Panels();
        QCOMPARE(PanelsTable(a), PanelsTable(b));
        QCOMPARE(PanelsCsv(a), PanelsCsv(b));
        QCOMPARE(a.size(), b.size());
        for (qsizetype i = 0; i < a.size(); ++i) {
            QCOMPARE(PanelJson(a[i]), PanelJson(b[i]));
            QCOMPARE(HistoryText(a[i], HistoryOf(quick.History(a[i].key))),
                     HistoryText(b[i], HistoryOf(full.History(b[i].key))));
        }
        QCOMPARE(quick.Skipped().size(), full.Skipped().size());
    };
    same();
    QVERIFY2(quick.readLast() < full.readLast(), "the first build read every file");
    const PanelSummary p2 = Named(quick.Panels(), "P2").first();
    QCOMPARE(p2.firmware.state, FirmwareKnowledge::State::Uncertain);
    QCOMPARE(p2.port.name, QStringLiteral("/dev/ttyUSB2"));
    QCOMPARE(Named(quick.Panels(), "P4").first().records, 1);

    // Files come and go on both: P1's newest record goes (the one before it was never read), P2 gets a new
    // one.
    const auto both = [&](const std::function<void(const QString& data)>& change) {
        change(reg.data());
        change(whole.data());
    };
    both([&](const QString& data) {
        for (QDirIterator it(data + "/register/records", QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            if (const QString path = it.next(); path.contains("20261205T090000.000Z"))
                QVERIFY(QFile::remove(path));
    });
    QVERIFY(rec.RecordReading(Panel("P2", At(7, 10)), {"/dev/ttyUSB1", {}, {}}, &error, "P2"));
    const QStringList now = RecordFiles(reg.layout());
    for (const QString& path : now)
        if (!files.contains(path)) {
            const std::optional<RecordName> name = ParseRecordFileName(QFileInfo(path).fileName());
            QVERIFY(
                QFile::copy(path, whole.data() + "/register/records/2026-12/" +
                                      RecordFileName(name->at, name->pcId, name->process, name->counter)));
        }
    same();
    QCOMPARE(Named(quick.Panels(), "P1").first().state->freeBytes, 8000);

    // Reading the rest changes nothing that is shown.
    QVERIFY2(quick.ReadPending(Pc("pc").id, {}, &error), qPrintable(error));
    QVERIFY2(quick.ReadPending({}, "P1", &error), qPrintable(error));
    same();
}

// A name that tells another panel, time, PC or content than its file holds does not choose that file: read,
// it is skipped with the reason, and the panel shows what its other records say.
void TstRegisterIndex::namesThatLieAreSkipped_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("kinds");
    QTest::addColumn<int>("minutes"); // the name's time after the record's
    QTest::addColumn<QString>("pc");
    QTest::newRow("another panel") << "Q" << 1 << 0 << "pc";
    QTest::newRow("a firmware it lacks") << "P" << 3 << 0 << "pc";
    QTest::newRow("no state though it has one") << "P" << 0 << 0 << "pc";
    QTest::newRow("another time") << "P" << 1 << 5 << "pc";
    QTest::newRow("another PC") << "P" << 1 << 0 << "other";
}

void TstRegisterIndex::namesThatLieAreSkipped() {
    QFETCH(QString, key);
    QFETCH(int, kinds);
    QFETCH(int, minutes);
    QFETCH(QString, pc);
    TempRegister reg;
    RegisterRecorder rec(reg.data(), Pc("pc"));
    QString error;
    JobEvent flash = Job(JobKind::Flash, Panel("P", At(15, 10)), Panel("P", At(15, 10, 5)));
    flash.firmware = FirmwareImage{"v1.mts", 1000, QByteArray(32, '1')};
    flash.panelKey = "P";
    QVERIFY(rec.RecordJob(flash, {Port0, {}, {}}, &error));
    const std::optional<QString> reading =
        rec.RecordReading(Panel("P", At(15, 11)), {Port0, {}, {}}, &error, "P");
    QVERIFY(reading);

    RegisterRecord newer;
    newer.at = At(15, 12);
    newer.panel = "P";
    newer.pc = Pc("pc");
    newer.port = {Port0, {}, {}};
    newer.after = Panel("P", At(15, 12), 1);
    const QString lie = RecordFileName(newer.at.addSecs(60 * minutes), Pc(pc).id, 9, 9,
                                       RecordContentTag{PanelTag(key), RecordKinds::FromBits(kinds)});
    Write(QFileInfo(*reading).path() + "/" + lie, RecordToBytes(newer));

    RegisterIndex index{reg.layout()};
    QVERIFY2(index.Refresh(&error), qPrintable(error));
    const QList<SkippedRecord> skipped = index.Skipped();
    QCOMPARE(skipped.size(), 1);
    QCOMPARE(QFileInfo(skipped[0].file).fileName(), lie);
    QCOMPARE(skipped[0].reason, Texts::RecordNameDisagrees());
    const QList<PanelSummary> panels = index.Panels();
    QCOMPARE(panels.size(), 1);
    QCOMPARE(panels[0].key, QStringLiteral("P"));
    QCOMPARE(panels[0].records, 2);
    QCOMPARE(panels[0].lastAt, At(15, 11));
    QCOMPARE(panels[0].state->freeBytes, 9000);
    QVERIFY(panels[0].firmware.image);
    QCOMPARE(panels[0].firmware.image->name, QStringLiteral("v1.mts"));
    QCOMPARE(index.History("P").size(), 2);
}

// The second writer process of writersAtOnceLoseNothing.
static int WriteRecords(const QString& data, int count) {
    RegisterRecorder rec(data, Pc("pc"));
    QString error;
    for (int k = 0; k < count; ++k)
        if (!rec.RecordReading(Panel("P", At(15, 10)), {Port0, {}, {}}, &error, QStringLiteral("P")))
            return 1;
    return 0;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--write-records")
        return WriteRecords(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    TstRegisterIndex test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_register_index.moc"
