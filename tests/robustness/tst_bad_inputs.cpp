// Inputs the program cannot take as they are: a file name outside Windows-1251 sent to the modem, a device
// or a pipe chosen as the file to send, and a settings file of random bytes at start-up.
#include "robustness/job_support.h"
#include "support/modal.h"
#include "texts/window_texts.h"

#include <QAction>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace robust;

namespace {

constexpr int JobTimeoutMs = 120000;

// Should the command under test wait on a pipe, this opens the pipe's writing end after a while and
// closes it at once: the wait ends with an empty read, and the test fails instead of hanging.
class PipeRescue {
public:
    explicit PipeRescue(const QString& path) : path_(QFile::encodeName(path)), thread_([this] { Run(); }) {}
    ~PipeRescue() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_one();
        thread_.join();
    }
    PipeRescue(const PipeRescue&) = delete;
    PipeRescue& operator=(const PipeRescue&) = delete;

    bool Needed() {
        std::lock_guard lock(mutex_);
        return needed_;
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        if (path_.isEmpty() || cv_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; }))
            return;
        needed_ = true;
        // A writer's open succeeds only while a reader waits in its own open.
        while (!done_) {
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
            cv_.wait_for(lock, std::chrono::milliseconds(10), [this] { return done_; });
        }
    }

    const QByteArray path_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    bool needed_ = false;
    std::thread thread_; // last: it starts once the members above exist
};

} // namespace

class TstBadInputs : public QObject {
    Q_OBJECT
private slots:
    void init() { RemoveSettings(); }

    // The character Windows-1251 cannot hold travels as "?", and the modem stores the file under that name.
    void uploadNameOutsideTheCodePage() {
        SimProcess sim({"--empty"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        WriteSettings("[General]\nComPort=" + sim.slavePath().toUtf8() + "\n");
        Window w;
        engine_access::JobWatch watch(w->engine);
        w->FormShow();
        QVERIFY(watch.WaitForDone(1, JobTimeoutMs));

        QTemporaryDir dir;
        const QByteArray data = RandomBytes(70, 3);
        const QString path = WriteFile(dir.filePath(QStringLiteral("план✓.yp1")), data);
        QVERIFY(!path.isEmpty());
        auto chosen = modal::ChooseFile(path);
        w->N3->trigger();
        QVERIFY(chosen->answered);
        QVERIFY(watch.WaitForDone(2, JobTimeoutMs));
        w->CatchUp();

        QString shown = path;
        shown.replace(QStringLiteral("✓"), QStringLiteral("?"));
        if (shown.size() % 2 == 0)
            shown += QLatin1Char(' ');
        QCOMPARE(w->Files->Cell(1, 1), shown);
        QCOMPARE(w->Files->Cell(2, 1), QStringLiteral("Годовой план АСУДД"));
        QVERIFY(!engine_access::PortOpen(w->engine)); // closed by the job's end
        QCOMPARE(sim.stop(), 0);
        const QList<SimState::File> files = SimState::Files(sim.state());
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].bytes, StoredFile(2, path, data));
        QVERIFY(files[0].name.contains("\xEF\xEB\xE0\xED?.yp1")); // "план?" in Windows-1251
    }

    void notARegularFile_data() {
        QTest::addColumn<bool>("firmware");
        QTest::addColumn<bool>("pipe");
        QTest::newRow("firmware: /dev/zero") << true << false;
        QTest::newRow("firmware: a pipe") << true << true;
        QTest::newRow("upload: /dev/zero") << false << false;
        QTest::newRow("upload: a pipe") << false << true;
    }

    // A device that never ends and a pipe nobody writes to are refused before a byte is read: the error box
    // says why, and nothing is queued or logged beyond the link's own lines.
    void notARegularFile() {
        QFETCH(bool, firmware);
        QFETCH(bool, pipe);
        QTemporaryDir dir;
        QString path = QStringLiteral("/dev/zero");
        if (pipe) {
            path = dir.filePath(firmware ? "fifo.mts" : "fifo.yp1");
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (firmware) {
            // The firmware dialog adds ".mts" to a typed name without an extension.
            path = dir.filePath("zero.mts");
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        }
        Window w;
        const QStringList before = w.Log();
        std::shared_ptr<modal::Answer> chosen;
        {
            PipeRescue rescue(pipe ? path : QString());
            if (firmware) {
                chosen =
                    modal::ClickButton(QStringLiteral("&Yes"), [=](QWidget*) { modal::ChooseFile(path); });
                w->N2->trigger();
            } else {
                chosen = modal::ChooseFile(path);
                w->N3->trigger();
            }
            QVERIFY2(!rescue.Needed(), "the command waited for someone to write into the pipe");
        }
        w->CatchUp();
        QVERIFY(chosen->answered);
        QCOMPARE(ErrorBoxTexts().size(), 1);
        QVERIFY2(ErrorBoxTexts().first().contains(QStringLiteral("Это не обычный файл.")),
                 qPrintable(ErrorBoxTexts().first()));
        QVERIFY(ErrorBoxTexts().first().contains(path));
        QCOMPARE(engine_access::QueueSize(w->engine), 0);
        // Nothing was asked of the engine: the port was not even opened.
        QCOMPARE(w.Log().mid(before.size()), QStringList());
    }

    void randomSettingsFileAtStartUp_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("one byte") << 1 << 11u;
        QTest::newRow("short") << 40 << 12u;
        QTest::newRow("longer than a page") << 5000 << 13u;
    }

    // A store that holds no readable port: the start-up runs as when nothing is stored, with no error box.
    void randomSettingsFileAtStartUp() {
        QFETCH(int, size);
        QFETCH(quint32, seed);
        WriteSettings(RandomBytes(size, seed));
        Window w;
        w->show();
        w->CatchUp();
        QCOMPARE(w.Log(), (QStringList{"Запуск программы", "Загрузка конфигурации...",
                                       "Загрузка конфигурации завершена.", "Открытие портa связи:",
                                       "Порт связи не может быть открыт.", Texts::NoPortChosen()}));
        QCOMPARE(ErrorBoxTexts(), QStringList());
        QVERIFY(!engine_access::PortOpen(w->engine));
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TstBadInputs>(argc, argv);
}
#include "tst_bad_inputs.moc"
