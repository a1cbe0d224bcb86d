// The adapter pulled out in the middle of a firmware job: no crash, the job ends at once with the device's
// loss rather than at the watchdog's tick, the port is released, and a later job on a new port works.
#include "robustness/job_support.h"
#include "support/modal.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>

using namespace robust;

namespace {

constexpr int JobTimeoutMs = 120000;
constexpr int ImageSize = 16384;
// Far beyond any wait of the test: only the device's loss can end the link.
constexpr int WatchdogMs = 3600 * 1000;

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

    Window w;
    engine_access::JobWatch watch(w->engine);
    engine_access::SetWatchdogInterval(w->engine, WatchdogMs);
    // 3 commands of the first refresh, then 47 firmware blocks (no backup's reading before them), and the
    // line goes down.
    SimProcess first({"--empty", "--hangup-after", "50"});
    QVERIFY2(first.start(), qPrintable(first.error()));
    WriteSettings("[General]\nComPort=" + first.slavePath().toUtf8() + "\nAutomaticBackups=false\n");
    w->FormShow();
    QVERIFY(watch.WaitForDone(1, JobTimeoutMs));

    QVERIFY(StartFirmwareJob(w, path));
    w->CatchUp();
    QCOMPARE(w->ProgressBar1->maximum(), 2 * ImageSize / 32 + 1);
    // The modem goes on only while the program answers, so its exit is awaited with the event loop running.
    QVERIFY(RunUntil([&] { return first.process().state() == QProcess::NotRunning; }, JobTimeoutMs));
    QCOMPARE(first.waitForExit(), 0);

    // The watchdog would take an hour: an end now comes from the loss of the device.
    QVERIFY(watch.WaitForEnds(2, JobTimeoutMs));
    w->CatchUp();
    QCOMPARE(watch.ends().last(), JobEnd::ModemSilent);
    const QStringList log = w.Log();
    const QString silent = QStringLiteral("Модем не подключен!");
    // Then what the panel may hold now.
    QCOMPARE(
        log.mid(log.indexOf(silent)),
        (QStringList{silent, "Закрытие порта связи", "Порт связи закрыт", "Очередь команд очищена!",
                     "Операция «прошивка» не завершена: прошивка могла быть записана не полностью: повторите "
                     "прошивку."}));
    QCOMPARE(log.count(Done), 1); // the first refresh only
    QCOMPARE(engine_access::QueueSize(w->engine), 0);
    QCOMPARE(w->Label4->text(), QStringLiteral("Очередь команд: 0."));
    QCOMPARE(w->ProgressBar1->value(), 0);
    // Released: no descriptor is left for a dead line to keep the engine busy with.
    QVERIFY(w->engine.Call([](LinkEngine& e) { return !e.port()->Connected() && e.port()->Handle() == -1; }));

    // A new adapter on a new pseudo-terminal: stored, then opened by the start-up sequence.
    SimProcess second({"--empty"});
    QVERIFY2(second.start(), qPrintable(second.error()));
    WriteSettings("[General]\nComPort=" + second.slavePath().toUtf8() + "\n");
    const qsizetype lines = w.Log().size();
    w->FormShow();
    w->CatchUp();
    QCOMPARE(w.Log().mid(lines),
             (QStringList{"Загрузка конфигурации...", "  настройки порта;",
                          "Загрузка конфигурации завершена.", "Открытие портa связи:",
                          QStringLiteral("Порт связи открыт. (%1)").arg(second.slavePath())}));
    // The firmware waits for the panel's first reading, then runs.
    QVERIFY(StartFirmwareJob(w, path));
    QVERIFY(watch.WaitForDone(3, JobTimeoutMs));
    w->CatchUp();
    QCOMPARE(watch.ends().size(), 4);
    QVERIFY(!w.Log().mid(lines).contains(QStringLiteral("Ошибка верификации записанных данных!")));
    QVERIFY(!engine_access::PortOpen(w->engine)); // closed by the job's end
    QCOMPARE(second.stop(), 0);
    QCOMPARE(SimState::Program(second.state()).left(ImageSize), image);
}

int main(int argc, char** argv) {
    return RunWindowTest<TstUnpluggedAdapter>(argc, argv);
}
#include "tst_unplugged_adapter.moc"
