// The progress line's arithmetic on a scripted clock: the bar over every port's queue, the rate from the
// commands answered, the time left, and the redraw limit.
#include "cli/commands/progress_meter.h"

#include <QTest>

class TstProgressMeter : public QObject {
    Q_OBJECT
private slots:
    void line_data() {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("rate"); // negative: not known yet
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing queued")
            << qint64(0) << qint64(0) << -1.0 << "[------------------------]   0%";
        QTest::newRow("half, rate known") << qint64(2048) << qint64(4096) << 1024.4
                                          << "[############------------]  50%  1024 ком/с  осталось 0:02";
        QTest::newRow("minutes left") << qint64(1) << qint64(8193) << 100.0
                                      << "[------------------------]   0%  100 ком/с  осталось 1:22";
        QTest::newRow("done") << qint64(7) << qint64(7) << 50.0
                              << "[########################] 100%  50 ком/с  осталось 0:00";
        QTest::newRow("stalled: no time left")
            << qint64(3) << qint64(4) << 0.2 << "[##################------]  75%  0 ком/с";
    }
    void line() {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(double, rate);
        QFETCH(QString, expected);
        QCOMPARE(ProgressLine(done, total, rate < 0 ? std::nullopt : std::optional(rate)), expected);
    }

    // Two ports' queues make one bar; only answered commands count towards the rate, not pushed ones.
    void meterSumsPortsAndCountsAnswers() {
        ProgressMeter m(2);
        QVERIFY(!m.Due(0)); // the first tenth of a second draws nothing
        m.SetMaximum(0, 100);
        m.SetPosition(0, 100);
        m.SetMaximum(1, 300);
        m.SetPosition(1, 300);
        QCOMPARE(*m.Due(100), QStringLiteral("[------------------------]   0%"));
        QVERIFY(!m.Due(150));
        m.SetPosition(0, 0);   // port 0 done
        m.SetPosition(1, 200); // port 1 a third of the way
        // 200 answers in 0.4 s; 200 commands left at that rate take 0.4 s.
        QCOMPARE(*m.Due(500), QStringLiteral("[############------------]  50%  500 ком/с  осталось 0:00"));
        m.SetMaximum(1, 400); // a refresh pushes more behind: the bar's total grows, no answers counted
        m.SetPosition(1, 400);
        QCOMPARE(*m.Due(600), QStringLiteral("[####--------------------]  20%  400 ком/с  осталось 0:01"));
    }

    // Mid-job, two seconds without an answer: the line says the modem is awaited instead of keeping its
    // last rate and time left; the next answer brings them back.
    void stallSaysModemAwaited() {
        ProgressMeter m(1);
        QVERIFY(!m.Due(0));
        m.SetMaximum(0, 100);
        m.SetPosition(0, 100);
        m.SetPosition(0, 50);
        QCOMPARE(*m.Due(1000), QStringLiteral("[############------------]  50%"));
        QCOMPARE(*m.Due(2900), QStringLiteral("[############------------]  50%  0 ком/с"));
        QCOMPARE(*m.Due(3000), QStringLiteral("[############------------]  50%  ожидание модема…"));
        m.SetPosition(0, 40);
        QCOMPARE(*m.Due(3100), QStringLiteral("[##############----------]  60%  5 ком/с  осталось 0:08"));
        // A job that has ended waits for nothing, however long it stays on the screen.
        m.SetPosition(0, 0);
        QCOMPARE(*m.Due(9000), QStringLiteral("[########################] 100%  7 ком/с  осталось 0:00"));
    }
};

QTEST_GUILESS_MAIN(TstProgressMeter)
#include "tst_progress_meter.moc"
