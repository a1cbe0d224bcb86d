// The register end to end on its files: records of several PCs merged into one history per panel, panels
// that share an identifier told apart, the index following new, changed and vanished files, files it cannot
// read skipped, writers at once (threads and processes) losing nothing, and what a panel's summary says.
#include "register/register_index.h"
#include "register/register_recorder.h"
#include "register/register_report.h"
#include "texts/user_texts.h"

#include "register_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTest>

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
    JobEvent flash = Job(JobKind::Flash, Panel("P", At(15, 10)), Panel("P", At(15, 10, 5)));
    flash.firmware = v1;
    flash.backupPath = reg.layout().backups + "/P/000001-20261215T100000.000Z.json";
    LineQuality line;
    line.traffic.bytesSent = 1100;
    line.elapsedMs = 14;
    flash.line = line;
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
