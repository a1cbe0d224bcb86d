// Inputs the program cannot take as they are: a file name outside Windows-1251 sent to the modem, and a
// settings file of random bytes at start-up.
#include "robustness/job_support.h"
#include "support/modal.h"

using namespace robust;

namespace {
constexpr int JobTimeoutMs = 120000;
}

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
        w->FormShow();
        QVERIFY(RunUntil([&] { return w.Log().count(Done) == 1; }, JobTimeoutMs));

        QTemporaryDir dir;
        const QByteArray data = RandomBytes(70, 3);
        const QString path = WriteFile(dir.filePath(QStringLiteral("план✓.yp1")), data);
        QVERIFY(!path.isEmpty());
        auto chosen = modal::ChooseFile(path);
        w->N3->trigger();
        QVERIFY(chosen->answered);
        QVERIFY(RunUntil([&] { return w.Log().count(Done) == 2; }, JobTimeoutMs));

        QString shown = path;
        shown.replace(QStringLiteral("✓"), QStringLiteral("?"));
        if (shown.size() % 2 == 0)
            shown += QLatin1Char(' ');
        QCOMPARE(w->GridCell(1, 1), shown);
        QCOMPARE(w->GridCell(2, 1), QStringLiteral("Годовой план АСУДД"));
        QTRY_VERIFY(!w->Comm321()->Connected());
        QCOMPARE(sim.stop(), 0);
        const QList<SimState::File> files = SimState::Files(sim.state());
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].bytes, StoredFile(2, path, data));
        QVERIFY(files[0].name.contains("\xEF\xEB\xE0\xED?.yp1")); // "план?" in Windows-1251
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
        QCOMPARE(w.Log(), (QStringList{"Запуск программы", "Загрузка конфигурации...",
                                       "Загрузка конфигурации завершена.",
                                       "Открытие портa связи:", "Порт связи не может быть открыт."}));
        QCOMPARE(ErrorBoxTexts(), QStringList());
        QVERIFY(!w->Comm321()->Connected());
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TstBadInputs>(argc, argv);
}
#include "tst_bad_inputs.moc"
