// The adapter pulled out in the middle of a firmware job: no crash and no busy loop, the watchdog ends the
// job, and a later job on a new port works.
#include "robustness/job_support.h"
#include "support/modal.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>

#include <sys/resource.h>

using namespace robust;

namespace {

constexpr int JobTimeoutMs = 120000;
constexpr int ImageSize = 16384;

// CPU time of this process, all threads, in seconds.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Answers the firmware command's warning with Yes and its dialog with `path`, and runs it.
bool StartFirmwareJob(Window& w, const QString& path) {
    auto answered = modal::ClickButton(QStringLiteral("&Yes"), [=](QWidget*) { modal::ChooseFile(path); });
    w->N2->trigger();
    return answered->answered;
}

} // namespace

class TstUnpluggedAdapter : public QObject {
    Q_OBJECT
private slots:
    void init() { RemoveSettings(); }
    void hangUpMidFirmware();
};

void TstUnpluggedAdapter::hangUpMidFirmware() {
    QTemporaryDir dir;
    const QByteArray image = RandomBytes(ImageSize, 5);
    const QString path = WriteFile(dir.filePath("main.mts"), image);
    QVERIFY(!path.isEmpty());

    Window w; // the real 10-second watchdog
    // 3 commands of the first refresh, then 47 firmware blocks, and the line goes down.
    SimProcess first({"--empty", "--hangup-after", "50"});
    QVERIFY2(first.start(), qPrintable(first.error()));
    WriteSettings("[General]\nComPort=" + first.slavePath().toUtf8() + "\n");
    w->FormShow();
    QVERIFY(RunUntil([&] { return w.Log().contains(Done); }, JobTimeoutMs));

    QVERIFY(StartFirmwareJob(w, path));
    QCOMPARE(w->link.queue().size(), 2 * ImageSize / 32 + 1);
    // The modem goes on only while the program answers, so its exit is awaited with the event loop running.
    QVERIFY(RunUntil([&] { return first.process().state() == QProcess::NotRunning; }, JobTimeoutMs));
    QCOMPARE(first.waitForExit(), 0);
    QVERIFY(w->link.queue().size() > 0);

    // Until the watchdog fires the link is silent: the program must idle, not spin on the dead line.
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = CpuSeconds();
    // Checked seldom, so the test's own checks hardly count.
    QVERIFY(RunUntil([&] { return w.Log().contains(NotConnected); }, 3 * ModemLink::WatchdogMs, 100));
    const double cpu = CpuSeconds() - cpuBefore;
    const double seconds = double(wall.elapsed()) / 1000;
    qInfo().noquote() << QStringLiteral("after the hang-up: %1 s of CPU in %2 s until the watchdog (%3 %)")
                             .arg(cpu, 0, 'f', 3)
                             .arg(seconds, 0, 'f', 2)
                             .arg(100 * cpu / seconds, 0, 'f', 2);
    // The modem leaves within about a second of its last poll, so this covers most of the watchdog's count.
    QVERIFY(seconds > ModemLink::WatchdogMs / 2000.0);
    QVERIFY2(cpu < 0.05 * seconds, "the program kept busy on a line that was gone");

    const QStringList log = w.Log();
    QCOMPARE(
        log.mid(log.indexOf(NotConnected)),
        (QStringList{NotConnected, "Закрытие порта связи", "Порт связи закрыт", "Очередь команд очищена!"}));
    QCOMPARE(log.count(Done), 1); // the first refresh only
    QVERIFY(w->link.queue().empty());
    QCOMPARE(w->Label4->text(), QStringLiteral("Очередь команд: 0."));
    QCOMPARE(w->ProgressBar1->value(), 0);
    QVERIFY(!w->Comm321()->Connected());

    // A new adapter on a new pseudo-terminal: stored, then opened by the start-up sequence.
    SimProcess second({"--empty"});
    QVERIFY2(second.start(), qPrintable(second.error()));
    WriteSettings("[General]\nComPort=" + second.slavePath().toUtf8() + "\n");
    const qsizetype lines = w.Log().size();
    w->FormShow();
    QCOMPARE(w.Log().mid(lines),
             (QStringList{"Загрузка конфигурации...", "  настройки порта;",
                          "Загрузка конфигурации завершена.", "Открытие портa связи:",
                          QStringLiteral("Порт связи открыт. (%1)").arg(second.slavePath())}));
    QVERIFY(StartFirmwareJob(w, path));
    QVERIFY(RunUntil([&] { return w.Log().count(Done) == 2; }, JobTimeoutMs));
    QVERIFY(!w.Log().mid(lines).contains(VerifyFailed));
    QTRY_VERIFY(!w->Comm321()->Connected());
    QCOMPARE(second.stop(), 0);
    QCOMPARE(SimState::Program(second.state()).left(ImageSize), image);
}

int main(int argc, char** argv) {
    return RunWindowTest<TstUnpluggedAdapter>(argc, argv);
}
#include "tst_unplugged_adapter.moc"
