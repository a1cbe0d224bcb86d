// Whole jobs through a pseudo-terminal against the simulated modem: the refresh at the first poll, saving
// the constants, uploading, removing and erasing files, and flashing firmware.
#include "device/constants.h"
#include "filestore/file_type_name.h"
#include "link/text_1251.h"
#include "support/engine_access.h"
#include "support/modal.h"
#include "support/sim_process.h"
#include "texts/link_texts.h"
#include "ui/panel/panel_bench.h"
#include "ui/vzEdit.h"
#include "ui/window/window_fixture.h"

#include <QProgressBar>
#include <QRandomGenerator>
#include <QTableWidget>

using namespace panel;

class TstPanelJobs : public QObject {
    Q_OBJECT
private slots:
    void init() { RemoveSettings(); }

    // The first poll fills the table, the free space, both choosers and the constants by itself.
    void firstPollShowsThePanel() {
        Bench b;
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        QVERIFY(b.waitJobs(1));
        QVERIFY(!b.linkOpen()); // closed by the job's end
        QCOMPARE(b.sim.stop(), 0);

        const QList<SimState::File> files = SimState::Files(b.sim.state());
        QVERIFY(!files.isEmpty());
        QCOMPARE(b.w->Files->StringGrid1->rowCount(), files.size() + 2);
        int used = 0;
        for (int i = 0; i < files.size(); ++i) {
            const int r = i + 1;
            QCOMPARE(b.w->Files->Cell(0, r), QString::number(r));
            QCOMPARE(b.w->Files->Cell(1, r), Text(files[i].name));
            QCOMPARE(b.w->Files->Cell(2, r), FileTypeName(files[i].type));
            QCOMPARE(b.w->Files->Cell(3, r), QStringLiteral("%1 б.").arg(files[i].bytes.size()));
            QCOMPARE(b.w->Constants->ComboBox2->itemText(i), Text(files[i].name));
            QCOMPARE(b.w->Constants->ComboBox3->itemText(i), Text(files[i].name));
            used += int(files[i].bytes.size());
        }
        QCOMPARE(b.w->Files->Cell(1, files.size() + 1),
                 QStringLiteral("Свободно - %1 байт").arg(16384 - used));
        QCOMPARE(engine_access::FreeSpace(b.w->engine), 16384 - used);

        const QByteArray constants = SimState::Constants(b.sim.state());
        const QByteArray reply = QByteArray::fromHex("00001B") + constants;
        const auto values = ParseConstantsReply(
            {reinterpret_cast<const std::uint8_t*>(reply.constData()), std::size_t(reply.size())});
        QVERIFY(values);
        QCOMPARE(b.w->Constants->Edit1->text(), values->Identifier);
        QCOMPARE(b.w->Constants->vzIntEdit2->Value(), values->Correction);
        QCOMPARE(b.w->Constants->vzIntEdit1->Value(), values->TimeZoneOffset);
        QCOMPARE(b.w->Constants->ComboBox1->currentIndex(), values->DaylightSaving);
        QCOMPARE(b.w->Constants->ComboBox2->currentIndex(), values->Plan1);
        QCOMPARE(b.w->Constants->ComboBox3->currentIndex(), values->Plan2);
        QVERIFY(b.w.Log().contains(QStringLiteral("Установлена связь с модемом.")));
    }

    // A save writes and verifies the constants; the refresh behind it shows what the modem now holds.
    void saveConstants() {
        Bench b;
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        QVERIFY(b.waitJobs(1));
        b.w->Constants->Edit1->setText(QStringLiteral("ПУЛЬТ-99"));
        b.w->Constants->vzIntEdit2->SetValue(-5);
        b.w->Constants->vzIntEdit1->SetValue(-240);
        b.w->Constants->ComboBox1->setCurrentIndex(0);
        b.w->Constants->ComboBox2->setCurrentIndex(0);
        b.w->Constants->ComboBox3->setCurrentIndex(1);
        b.w->N9->trigger();
        QVERIFY(b.waitJobs(2));
        QVERIFY(!b.w.Log().contains(QStringLiteral("Ошибка верификации записанных данных!")));
        QCOMPARE(b.w->Constants->Edit1->text(), QStringLiteral("ПУЛЬТ-99"));
        QCOMPARE(b.w->Constants->vzIntEdit1->Value(), -240);
        QCOMPARE(b.w->Constants->ComboBox3->currentIndex(), 1);
        QCOMPARE(b.sim.stop(), 0);
        const QByteArray constants = SimState::Constants(b.sim.state());
        QCOMPARE(constants.left(9), QByteArray::fromHex("08") + ToWin1251(QStringLiteral("ПУЛЬТ-99")));
        QCOMPARE(constants.mid(21), QByteArray::fromHex("FB 10FF 00 00 01"));
    }

    // A failed constants verification drops the refresh behind it; the panel keeps what the user entered.
    void failedConstantsVerification() {
        Bench b({"--verify-constants-fail"});
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        QVERIFY(b.waitJobs(1));
        b.w->Constants->Edit1->setText(QStringLiteral("НОВЫЙ"));
        b.w->N9->trigger();
        QVERIFY(b.watch.WaitForEnds(2, JobTimeoutMs));
        b.w->CatchUp();
        QCOMPARE(b.watch.ends().last(), JobEnd::VerifyFailed);
        const QStringList log = b.w.Log();
        QCOMPARE(log.value(log.indexOf(QStringLiteral("Ошибка верификации записанных данных!")) + 1),
                 QStringLiteral("Очередь команд очищена!"));
        QCOMPARE(engine_access::QueueSize(b.w->engine), 0);
        QCOMPARE(b.jobs(), 1);
        QCOMPARE(b.w->Constants->Edit1->text(), QStringLiteral("НОВЫЙ"));
    }

    // An upload lands in the modem's store byte for byte and appears in the table.
    void upload() {
        Bench b({"--empty"});
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        QVERIFY(b.waitJobs(1));
        QTemporaryDir dir;
        const QByteArray data = RandomBytes(100);
        const QString path = WriteFile(dir, "plan.yp1", data);
        auto chosen = modal::ChooseFile(path);
        b.w->N3->trigger();
        QVERIFY(chosen->answered);
        QVERIFY(b.waitJobs(2));
        QCOMPARE(b.w->Files->StringGrid1->rowCount(), 3);
        QByteArray name = ToWin1251(path);
        if (name.size() % 2 == 0)
            name += ' ';
        const int total = int(data.size() + name.size() + 7);
        // The store pads an even-length name with a space; the table shows the name as it was typed.
        QCOMPARE(b.w->Files->Cell(1, 1), path);
        QCOMPARE(b.w->Files->Cell(2, 1), QStringLiteral("Годовой план АСУДД"));
        QCOMPARE(b.w->Files->Cell(3, 1), QStringLiteral("%1 б.").arg(total));
        QCOMPARE(b.sim.stop(), 0);
        const QList<SimState::File> files = SimState::Files(b.sim.state());
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].bytes.size(), total);
        QCOMPARE(files[0].bytes.right(data.size()), data);
        QCOMPARE(files[0].name, name);
    }

    // A double-click removes one file; "Стереть все" empties the store.
    void removeAndErase() {
        Bench b;
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        QVERIFY(b.waitJobs(1));
        const int rows = b.w->Files->StringGrid1->rowCount();
        QVERIFY(rows >= 4);
        const QString second = b.w->Files->Cell(1, 2);
        b.w->Files->StringGrid1->setCurrentCell(1, 1);
        b.w->StringGrid1DblClick();
        QVERIFY(b.waitJobs(2));
        QCOMPARE(b.w->Files->StringGrid1->rowCount(), rows - 1);
        QCOMPARE(b.w->Files->Cell(1, 1), second);

        auto yes = modal::ClickButton(QStringLiteral("&Yes"));
        b.w->N8->trigger();
        QVERIFY(yes->answered);
        QVERIFY(b.waitJobs(3));
        QCOMPARE(b.w->Files->StringGrid1->rowCount(), 2);
        QCOMPARE(b.w->Files->Cell(1, 1), QStringLiteral("Свободно - 16384 байт"));
        QCOMPARE(b.sim.stop(), 0);
        QVERIFY(SimState::Files(b.sim.state()).isEmpty());
    }

    // The largest image: the modem's program memory then equals it, and the bar drained from full to empty.
    void flashLargestImage() {
        Bench b({"--empty"}, false);
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        QVERIFY(b.waitJobs(1));
        QTemporaryDir dir;
        const QByteArray image = RandomBytes(65535);
        const QString path = WriteFile(dir, "main.mts", image);
        QList<int> drain; // positions while the firmware job's maximum was in force
        connect(b.w->ProgressBar1, &QProgressBar::valueChanged, this, [&](int value) {
            if (b.w->ProgressBar1->maximum() == 4097)
                drain << value;
        });
        auto answered =
            modal::ClickButton(QStringLiteral("&Yes"), [=](QWidget*) { modal::ChooseFile(path); });
        b.w->N2->trigger();
        QVERIFY(answered->answered);
        QVERIFY(b.waitJobs(2));
        QCOMPARE(b.w->ProgressBar1->value(), 0);
        QCOMPARE(drain.first(), 4097);
        QCOMPARE(drain.last(), 1); // then the refresh took over the bar
        QCOMPARE(drain.size(), 4097);
        QCOMPARE(b.sim.stop(), 0);
        QCOMPARE(SimState::Program(b.sim.state()).left(image.size()), image);
    }

    // An empty image is refused and a file not named as an image waits for Yes: with No, nothing of either
    // reaches the modem.
    void imagesThatAreNotSent() {
        Bench b({}, false);
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        QVERIFY(b.waitJobs(1));
        QTemporaryDir dir;
        const QString empty = WriteFile(dir, "empty.mts", {});
        b.w->QueueFirmware(empty);
        auto no = modal::ClickButton(QStringLiteral("&No"));
        b.w->QueueFirmware(WriteFile(dir, "ZIMA.YP1", RandomBytes(600)));
        QVERIFY(no->answered);
        b.w->CatchUp();
        QVERIFY(b.w.Log().contains(Texts::ImageEmpty(empty)));
        QCOMPARE(b.watch.ends().size(), 1);
        QCOMPARE(b.sim.stop(), 0);
        const QJsonObject handled = b.sim.stats().value("commands").toObject();
        QVERIFY(handled.value("GetFileCount").toInt() >= 1); // the statistics of this run, the reading seen
        QCOMPARE(handled.value("WriteProgram").toInt(), 0);
        QCOMPARE(handled.value("VerifyProgram").toInt(), 0);
    }

    // A failed verification stops the job: the error, the queue cleared, and nothing more goes out.
    void failedVerification() {
        Bench b({"--empty", "--verify-fail", "64", "--trace"}, false);
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        QVERIFY(b.waitJobs(1));
        QTemporaryDir dir;
        const QString path = WriteFile(dir, "main.mts", RandomBytes(200));
        auto answered =
            modal::ClickButton(QStringLiteral("&Yes"), [=](QWidget*) { modal::ChooseFile(path); });
        b.w->N2->trigger();
        QVERIFY(b.watch.WaitForEnds(2, JobTimeoutMs));
        b.w->CatchUp();
        QCOMPARE(b.watch.ends().last(), JobEnd::VerifyFailed);
        const QStringList log = b.w.Log();
        const qsizetype at = log.indexOf(QStringLiteral("Ошибка верификации записанных данных!"));
        QCOMPARE(log.value(at + 1), QStringLiteral("Очередь команд очищена!"));
        QCOMPARE(engine_access::QueueSize(b.w->engine), 0);
        // The job's end closes the port though the modem polls on: nothing more can go out, and no other
        // program is kept from the port.
        QVERIFY(!b.linkOpen());
        QVERIFY(!b.w->engine.Call([](LinkEngine& e) { return e.watchdog()->isActive(); }));
        QCOMPARE(b.sim.stop(), 0);
        const QJsonObject handled = b.sim.stats().value("commands").toObject();
        QCOMPARE(handled.value("WriteProgram").toInt(), 7);
        QCOMPARE(handled.value("VerifyProgram").toInt(), 3);
        QCOMPARE(handled.value("GetFileCount").toInt(), 1);
        QCOMPARE(b.jobs(), 1);
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TstPanelJobs>(argc, argv);
}
#include "tst_panel_jobs.moc"
