// The line's figures for a job: the bound its bytes set at 11 µs a byte, the speed against it, and when a
// line counts as poor.
#include "service/line_quality.h"

#include <QTest>

namespace {

// Checks the figures worked out from a job's counters and elapsed time: the shortest time its
// bytes allow, the speed against that, the wording shown and the verdict on the line. The helper
// fills in the three counters that the verdict is tested on, while the speed and wording tests set
// the traffic fields themselves. No port is opened, so the times are plain numbers and no result
// depends on the machine's speed.
LineQuality Quality(std::int64_t commands, std::int64_t resends, std::int64_t checksumFailures) {
    LineQuality q;
    q.traffic.commandsSent = commands;
    q.traffic.resends = resends;
    q.traffic.checksumFailures = checksumFailures;
    return q;
}

} // namespace

class TstLineQuality : public QObject {
    Q_OBJECT
private slots:
    void boundAndSpeed() {
        LineQuality q;
        // With nothing exchanged there is no speed at all, which differs from a speed of zero.
        QCOMPARE(q.Speed(), std::nullopt);
        q.traffic.bytesSent = 600;
        q.traffic.bytesReceived = 400;
        q.elapsedMs = 22;
        // Both directions count: 600 + 400 bytes at 0.011 ms each make 11 ms. The job took 22 ms,
        // so its speed is 11 / 22 = 0.5.
        QCOMPARE(q.BoundMs(), 11.0);
        QCOMPARE(*q.Speed(), 0.5);
        const QJsonObject json = LineQualityJson(q);
        QCOMPARE(json["bound_ms"].toDouble(), 11.0);
        QCOMPARE(json["speed"].toDouble(), 0.5);
        QCOMPARE(json["bytes_sent"].toInt(), 600);
        QVERIFY(LineQualitySummary(q).contains(QStringLiteral("50 % предела линии")));
    }

    // The status bar's short form in words: a share over 100 % (a simulated line) is no score, and a slow
    // line says how slow.
    void fieldInWords_data() {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<int>("resends");
        QTest::addColumn<int>("checksumFailures");
        QTest::addColumn<QString>("field");
        QTest::newRow("nothing exchanged") << 0 << 5 << 0 << 0 << "Линия: обмена не было";
        // The bound for 1000 bytes is 11 ms. Taking 3 ms would give 367 %, and 12 ms gives 92 %;
        // both read as full speed, while 22 ms gives a stated 50 %.
        QTest::newRow("simulated, past the bound")
            << 1000 << 3 << 0 << 0 << "Линия: скорость полная, без сбоев";
        QTest::newRow("real line") << 1000 << 12 << 0 << 0 << "Линия: скорость полная, без сбоев";
        QTest::newRow("slow adapter")
            << 1000 << 22 << 0 << 0 << "Линия: скорость 50 % от возможной, без сбоев";
        QTest::newRow("troubles") << 1000 << 12 << 2 << 1
                                  << "Линия: скорость полная; повторов 2, искаженных кадров 1";
    }
    void fieldInWords() {
        QFETCH(int, bytes);
        QFETCH(int, elapsedMs);
        QFETCH(int, resends);
        QFETCH(int, checksumFailures);
        QFETCH(QString, field);
        LineQuality q;
        q.traffic.bytesSent = bytes;
        q.elapsedMs = elapsedMs;
        q.traffic.resends = resends;
        q.traffic.checksumFailures = checksumFailures;
        QCOMPARE(LineQualityField(q), field);
    }

    void poorLine_data() {
        QTest::addColumn<int>("commands");
        QTest::addColumn<int>("resends");
        QTest::addColumn<int>("checksumFailures");
        QTest::addColumn<bool>("poor");
        QTest::newRow("clean") << 100 << 0 << 0 << false;
        // Resends and checksum failures are added together. Two in 7 commands is a large share but
        // still too few to judge by; the next row shows that three are enough.
        QTest::newRow("two in a short job") << 7 << 1 << 1 << false;
        QTest::newRow("three in a short job") << 7 << 2 << 1 << true;
        // 40 + 41 = 81 troubles in 4097 commands is 1.98 %, and this already counts as poor. The
        // 40 of the next row are far more than three but only about 1 %.
        QTest::newRow("2% of a firmware job") << 4097 << 40 << 41 << true;
        QTest::newRow("under 2% of a firmware job") << 4097 << 40 << 0 << false;
    }
    void poorLine() {
        QFETCH(int, commands);
        QFETCH(int, resends);
        QFETCH(int, checksumFailures);
        QFETCH(bool, poor);
        QCOMPARE(Quality(commands, resends, checksumFailures).Poor(), poor);
    }

    // A run of jobs is judged as one.
    void jobsAddUp() {
        LineQuality sum = Quality(50, 1, 0);
        sum.elapsedMs = 10;
        LineQuality next = Quality(50, 1, 1);
        next.elapsedMs = 5;
        next.traffic.bytesSent = 7;
        sum += next;
        QCOMPARE(sum.traffic.commandsSent, 100);
        QCOMPARE(sum.traffic.resends, 2);
        QCOMPARE(sum.traffic.checksumFailures, 1);
        QCOMPARE(sum.traffic.bytesSent, 7);
        QCOMPARE(sum.elapsedMs, 15);
        // Neither job is poor alone, with one trouble and two. Together they have three in 100
        // commands, which is.
        QVERIFY(sum.Poor());
    }
};

QTEST_GUILESS_MAIN(TstLineQuality)
#include "tst_line_quality.moc"
