// The record file: what is written reads back the same, and what another PC, another program or a damaged
// share left is refused with the field named, never taken half.
#include "register/register_record.h"
#include "service/line_quality.h"

#include "register_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Sample record with the optional parts filled in: job, both profiles, line figures, firmware,
// uploads and backup. The round trip compares it field by field, and With() damages one value of
// it at a time, so it has to be a record that ParseRecord accepts; otherwise the refusal rows
// could fail for a reason other than the one they name.
RegisterRecord FullJob() {
    RegisterRecord r;
    r.at = At(15, 10, 2);
    r.panel = QStringLiteral("ПУЛЬТ-7~3f9a");
    r.pc = Pc(QStringLiteral("workshop-1"));
    r.port = {QStringLiteral("/dev/serial/by-id/usb-FTDI_A10K3Z-if00-port0"),
              QStringLiteral("FTDI FT232R USB UART (A10K3Z)"), QStringLiteral("A10K3Z")};
    r.job = RecordedJob{JobKind::Upload, JobEnd::Done, QStringLiteral("Операция успешно завершена."), true};
    r.before = Panel(QStringLiteral("ПУЛЬТ-7"), At(15, 10, 1));
    r.after = Panel(QStringLiteral("ПУЛЬТ-7"), At(15, 10, 2), 7000);
    LineQuality q;
    q.traffic.bytesSent = 4000;
    q.traffic.bytesReceived = 900;
    q.traffic.commandsSent = 70;
    q.traffic.resends = 1;
    q.elapsedMs = 80;
    r.line = LineQualityJson(q);
    // 32 bytes is the length of a SHA-256 digest; the repeated letter only has to survive the
    // trip.
    r.firmware = FirmwareImage{QStringLiteral("main.mts"), 65535, QByteArray(32, 'f')};
    r.uploaded = {UploadedFile{QStringLiteral("ZIMA.YP1"), 2, 1200, QByteArray(32, 'z')}};
    // The folder under backups/ repeats the panel key set above.
    r.backup = QStringLiteral("backups/ПУЛЬТ-7~3f9a/000003-20261215T100100.000Z.json");
    return r;
}

// Takes the good record through JSON, replaces one value and writes it out again. The path is
// either a top key ("version") or one key inside a top object ("pc.id"); parts after a second dot
// would be ignored.
QByteArray With(const QString& path, const QJsonValue& value) {
    QJsonObject o = QJsonDocument::fromJson(RecordToBytes(FullJob())).object();
    const QStringList keys = path.split(QLatin1Char('.'));
    if (keys.size() == 1) {
        o.insert(keys[0], value);
    } else {
        // toObject() gives a copy, so the changed object has to be put back under its key or the
        // damage would be lost.
        QJsonObject inner = o.value(keys[0]).toObject();
        inner.insert(keys[1], value);
        o.insert(keys[0], inner);
    }
    return QJsonDocument(o).toJson();
}

} // namespace

class TstRegisterRecord : public QObject {
    Q_OBJECT
private slots:
    void readsBackWhatItWrote_data();
    void readsBackWhatItWrote();
    void refusesWhatIsNoRecord_data();
    void refusesWhatIsNoRecord();
    void namesNeverMeet();
};

void TstRegisterRecord::readsBackWhatItWrote_data() {
    QTest::addColumn<bool>("job");
    QTest::newRow("a job with everything") << true;
    QTest::newRow("a reading") << false;
}

void TstRegisterRecord::readsBackWhatItWrote() {
    QFETCH(bool, job);
    RegisterRecord r = FullJob();
    if (!job) {
        // Starting again from an empty record drops the job, the earlier profile, the firmware and
        // the uploads together, so this row shows that absent parts come back absent.
        r = RegisterRecord{};
        r.at = At(15, 9);
        r.panel = QStringLiteral("P");
        r.pc = Pc(QStringLiteral("field"));
        r.port.name = QStringLiteral("COM3");
        r.after = Panel(QStringLiteral("P"), At(15, 9));
    }
    QString error;
    const std::optional<RegisterRecord> back = ParseRecord(RecordToBytes(r), &error);
    // QVERIFY2 leaves the function when nothing was parsed, which is what allows back to be
    // dereferenced below.
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->at, r.at);
    QCOMPARE(back->panel, r.panel);
    QCOMPARE(back->pc, r.pc);
    QCOMPARE(back->port, r.port);
    QCOMPARE(back->job, r.job);
    QCOMPARE(back->before.has_value(), r.before.has_value());
    // Profiles are compared through their JSON form; both rows set r.after, so it can be
    // dereferenced here.
    QCOMPARE(ProfileToJson(*back->after), ProfileToJson(*r.after));
    QCOMPARE(back->line, r.line);
    QCOMPARE(back->firmware, r.firmware);
    QCOMPARE(back->uploaded, r.uploaded);
    QCOMPARE(back->backup, r.backup);
}

void TstRegisterRecord::refusesWhatIsNoRecord_data() {
    // Whole file contents, mostly the good record with a single value changed, so that the refusal
    // can be traced to that value.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("named"); // a part of the reason
    QTest::newRow("not JSON") << QByteArray("{\"format\": \"ostrand-register-rec") << "JSON";
    // Well-formed JSON of another kind: the reason must say it is no register record, not that the
    // JSON is broken.
    QTest::newRow("a panel profile") << QJsonDocument(ProfileToJson(Panel("P", At(1, 1)))).toJson()
                                     << "не запись реестра";
    QTest::newRow("a later version") << With("version", 2) << "версии 2";
    // One byte over the limit. Spaces alone are no JSON either, so expecting the size as the
    // reason means the length has to be judged ahead of the parsing.
    QTest::newRow("oversized") << QByteArray(RecordMaxBytes + 1, ' ') << "больше";
    QTest::newRow("time not a time") << With("at", "вчера") << "«at»";
    QTest::newRow("no panel key") << With("panel", "") << "«panel»";
    // The id becomes part of the record's file name, as namesNeverMeet() shows, so path characters
    // in it must be refused.
    QTest::newRow("PC id not ours") << With("pc.id", "../../etc") << "«pc.id»";
    QTest::newRow("escape sequence in a name") << With("pc.name", QStringLiteral("PC\x1b[2J")) << "«pc.name»";
    QTest::newRow("port name too long")
        << With("port.name", QString(5000, QLatin1Char('x'))) << "«port.name»";
    QTest::newRow("unknown job") << With("job.kind", "format-c") << "«job.kind»";
    QTest::newRow("unknown ending") << With("job.ending", "fine") << "«job.ending»";
    // The job object is still present, so the event contradicts the rest of the record.
    QTest::newRow("a reading that says it is a job") << With("event", "reading") << "«event»";
    // The fault lies in the nested profile; the expected text asks only for the outer key "after".
    QTest::newRow("damaged profile inside") << With("after.free", 70000) << "after";
    QTest::newRow("line figure negative") << With("line.resends", -1) << "«line.resends»";
    QTest::newRow("firmware hash not a hash") << With("firmware.sha256", "abc") << "«firmware.sha256»";
    QTest::newRow("uploaded not a list") << With("uploaded", 5) << "«uploaded»";
    // The path does begin with "backups/" and then climbs out through "..", so a check of the
    // prefix alone would let it through.
    QTest::newRow("a backup outside the backups")
        << With("backup", "backups/../../home/user/.ssh/id") << "«backup»";
}

void TstRegisterRecord::refusesWhatIsNoRecord() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, named);
    QString error;
    QVERIFY(!ParseRecord(bytes, &error));
    // Only a fragment is looked for: the wording may change as long as the field or cause is still
    // named.
    QVERIFY2(error.contains(named), qPrintable(error));
}

// Names carry the time, the PC, the process and a counter: two PCs, two processes, two records of one
// millisecond never share one; and only such names are taken for records.
void TstRegisterRecord::namesNeverMeet() {
    const QDateTime t = At(15, 10);
    // The base name. The other three each change one input: the PC, the process from 100 to 101,
    // the counter from 1 to 2.
    const QString a = RecordFileName(t, Pc("a").id, 100, 1);
    QStringList names{a, RecordFileName(t, Pc("b").id, 100, 1), RecordFileName(t, Pc("a").id, 101, 1),
                      RecordFileName(t, Pc("a").id, 100, 2)};
    // A set drops duplicates, so a size of 4 means no two names are equal.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 4);
    for (const QString& n : names)
        QVERIFY2(IsRecordFileName(n), qPrintable(n));
    // Pins the exact layout: time with milliseconds and Z, PC id, process, counter.
    QCOMPARE(a, QStringLiteral("20261215T100000.000Z_%1_100_1.json").arg(Pc("a").id));
    QCOMPARE(RecordMonthFolder(t), QStringLiteral("2026-12"));
    QVERIFY(!IsRecordFileName(QStringLiteral("notes.json")));
    // A valid name with a further ending must fail, so the match has to reach the end of the name.
    QVERIFY(!IsRecordFileName(a + QStringLiteral(".part")));
}

QTEST_GUILESS_MAIN(TstRegisterRecord)
#include "tst_register_record.moc"
