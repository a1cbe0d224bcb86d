// The window's service tools against the simulated modem: the backup kept before a flash and its switch, a
// copy of the panel saved, compared and restored (a backup naming files the register does not know
// included), the register's dialog comparing and restoring the panel from a record, the line's quality at
// the right of the status bar, and the trace that OSTRAND_TRACE names.
#include "register/register_index.h"
#include "service/backup_setting.h"
#include "service/profile_file.h"
#include "support/engine_access.h"
#include "support/modal.h"
#include "support/sim_process.h"
#include "support/test_files.h"
#include "texts/register_texts.h"
#include "texts/window_texts.h"
#include "trace/trace_format.h"
#include "ui/panel_copies.h"
#include "ui/plan_chooser.h"
#include "ui/register_dialog.h"
#include "ui/vzEdit.h"
#include "ui/window/window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

namespace {

constexpr int JobTimeoutMs = 60000;

// A window whose stored port is the modem's pseudo-terminal, started as the program starts it.
struct Bench {
    SimProcess sim;
    Window w;
    engine_access::JobWatch watch{w->engine};
    QString port; // the port's name as the window is given it; the modem's terminal when empty
    explicit Bench(QStringList simArgs = {}, QString portName = {})
        : sim(std::move(simArgs)), port(std::move(portName)) {}
    bool start() {
        if (!sim.start())
            return false;
        WriteSettings("[General]\nComPort=" + (port.isEmpty() ? sim.slavePath() : port).toUtf8() + "\n");
        w->FormShow();
        return watch.WaitForEnds(1, JobTimeoutMs);
    }
    // Erases the panel, the warning answered Yes, and waits for `count` ends in all.
    bool erase(int count) {
        auto yes = modal::ClickButton(QStringLiteral("&Yes"));
        w->N8->trigger();
        return yes->answered && waitEnds(count);
    }
    // Waits for `count` ends in all and shows what the engine reported.
    bool waitEnds(int count) {
        const bool ended = watch.WaitForEnds(count, JobTimeoutMs);
        w->CatchUp();
        return ended;
    }
};

QStringList Backups() {
    QStringList files;
    for (QDirIterator it(qEnvironmentVariable("XDG_DATA_HOME") + "/ostrand/backups", QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        files << it.next();
    return files;
}

} // namespace

class TstServiceWindow : public QObject {
    Q_OBJECT
private slots:
    void init() {
        RemoveSettings();
        for (const QString& f : Backups())
            QFile::remove(f);
    }

    // The panel is kept before the firmware goes out; switched off in the settings menu, it is not.
    void backupBeforeFlashAndItsSwitch() {
        Bench b;
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        QVERIFY(b.w->AutoBackupItem->isChecked());
        QTemporaryDir dir;
        const QString image = WriteFile(dir, "main.mts", QByteArray(640, 'f'));
        auto answered =
            modal::ClickButton(QStringLiteral("&Yes"), [=](QWidget*) { modal::ChooseFile(image); });
        b.w->N2->trigger();
        QVERIFY(answered->answered);
        QVERIFY(b.waitEnds(2));
        QCOMPARE(b.watch.ends().last(), JobEnd::Done);
        const QStringList backups = Backups();
        QCOMPARE(backups.size(), 1);
        const QStringList log = b.w.Log();
        const qsizetype kept = log.indexOf("Резервная копия пульта записана: " + backups.first());
        QVERIFY2(kept > 0 && kept < log.indexOf("Идет прошивка основной программы..."),
                 qPrintable(log.join('\n')));
        QString error;
        const std::optional<PanelProfile> profile = ReadProfileFile(backups.first(), &error);
        QVERIFY2(profile, qPrintable(error));
        QCOMPARE(profile->identifier(), "ПУЛЬТ-7");
        QCOMPARE(profile->files.size(), 4);

        b.w->AutoBackupItem->trigger();
        QVERIFY(!AutomaticBackupsEnabled());
        QVERIFY(b.erase(3));
        QCOMPARE(b.watch.ends().last(), JobEnd::Done);
        QCOMPARE(Backups(), backups);
        QCOMPARE(b.w.Log().count(QStringLiteral("Чтение пульта для резервной копии...")), 1);
    }

    // A copy saved, the panel changed, the comparison names the change, and its button writes the copy's
    // constants back: its reading and its save on one open of the port, which is closed at the end.
    void copySavedComparedRestored() {
        Bench b({"--trace"});
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        QTemporaryDir dir;
        const QString copy = dir.filePath("copy.json");
        auto saving = modal::ChooseFile(copy);
        b.w->SaveCopyItem->trigger();
        QVERIFY(saving->answered);
        QVERIFY(b.waitEnds(2));
        QVERIFY2(b.w.Log().contains("Копия пульта сохранена: " + copy), qPrintable(b.w.Log().join('\n')));
        QString error;
        const std::optional<PanelProfile> saved = ReadProfileFile(copy, &error);
        QVERIFY2(saved, qPrintable(error));
        const int offset = saved->constants.TimeZoneOffset;
        QVERIFY(offset != 240);

        b.w->Constants->vzIntEdit1->SetValue(240);
        b.w->N9->trigger();
        QVERIFY(b.waitEnds(3));
        QCOMPARE(b.watch.ends().last(), JobEnd::Done);

        auto comparing = modal::ChooseFile(copy);
        b.w->CompareCopyItem->trigger();
        QVERIFY(comparing->answered);
        QVERIFY(b.waitEnds(4));
        QTRY_VERIFY(b.w->Copies->DiffDialog());
        const QString lines = b.w->Copies->DiffDialog()->Lines->toPlainText();
        QCOMPARE(lines, QStringLiteral("Отличия пульта от профиля:\n"
                                       "  смещение часового пояса: в пульте 240 минут, в профиле %1 минут;")
                            .arg(offset));
        const qsizetype attached = b.sim.errorOutput().count("host attached");
        b.w->Copies->DiffDialog()->RestoreButton->click();
        // A fresh reading, then the constants' job with its backup first.
        QVERIFY(b.waitEnds(6));
        QCOMPARE(b.watch.ends().mid(4), (QList<JobEnd>{JobEnd::Done, JobEnd::Done}));
        QCOMPARE(b.watch.results().last().kind, JobKind::SaveConstants);
        QTRY_VERIFY(!engine_access::PortOpen(b.w->engine));
        QCOMPARE(b.sim.errorOutput().count("host attached"), attached + 1);
        QCOMPARE(b.w->Constants->vzIntEdit1->Value(), offset);
        QCOMPARE(b.sim.stop(), 0);
        const QByteArray constants = SimState::Constants(b.sim.state());
        QCOMPARE(std::int16_t(std::uint8_t(constants[22]) | std::uint8_t(constants[23]) << 8), offset);
    }

    // The field at the right of the status bar shows each job's line, red on a damaged one, and a refusal
    // in the status bar leaves it where it is.
    void lineQualityField_data() {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<bool>("poor");
        QTest::newRow("clean line") << QStringList{"--files", "30"} << false;
        QTest::newRow("damaged line")
            << QStringList{"--files", "30", "--seed", "3", "--corrupt", "0.3"} << true;
    }
    void lineQualityField() {
        QFETCH(QStringList, simArgs);
        QFETCH(bool, poor);
        Bench b(simArgs);
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        QCOMPARE(b.watch.ends().last(), JobEnd::Done);
        const LineCounters& traffic = b.watch.results().last().stats.traffic;
        QLabel* field = b.w->LineLabel;
        QVERIFY(field->text().startsWith(QStringLiteral("Линия: ")));
        QVERIFY2(traffic.resends + traffic.checksumFailures == 0
                     ? field->text().endsWith(QStringLiteral("без сбоев"))
                     : field->text().contains(QStringLiteral("повторов %1").arg(traffic.resends)),
                 qPrintable(field->text()));
        QVERIFY(field->toolTip().contains(QStringLiteral("передано %1 байт").arg(traffic.bytesSent)));
        QCOMPARE(field->styleSheet().contains("#c00000"), poor);
        b.w->StatusBar1->showMessage(QStringLiteral("Файл слишком большой"));
        QCOMPARE(b.w->StatusBar1->currentMessage(), QStringLiteral("Файл слишком большой"));
        QVERIFY(!field->isHidden());
        QCOMPARE(field->parentWidget(), b.w->StatusBar1);
    }

    // The register fed by the window: a flash shows its image in the register; an erase by mistake is
    // undone from its automatic backup with the files this window uploaded, byte for byte.
    void registerFlashAndRestoreWithFiles() {
        const QString data = qEnvironmentVariable("XDG_DATA_HOME") + "/ostrand";
        QVERIFY(QDir(data + "/register").removeRecursively());
        QTemporaryDir dir;
        const QString state = dir.filePath("panel.json");
        // One name for the port across both runs of the modem, as an adapter's by-id link keeps it.
        const QString link = dir.filePath("ttyPANEL");
        const QString image = WriteFile(dir, "main-5.mts", QByteArray(900, '\x55'));
        const QString plan = WriteFile(dir, "LETO.YP1", QByteArray(600, 'l'));
        const QString cross = WriteFile(dir, "CROSS2.T2S", QByteArray(250, 'c'));
        QJsonObject before;
        {
            Bench b({"--state", state, "--link", link}, link);
            QVERIFY2(b.start(), qPrintable(b.sim.error()));
            b.w->QueueFirmware(image);
            QVERIFY(b.waitEnds(2));
            QCOMPARE(b.watch.ends().last(), JobEnd::Done);
            RegisterIndex index{RegisterLayout(data)};
            QString error;
            QVERIFY2(index.Refresh(&error), qPrintable(error));
            const QList<PanelSummary> panels = index.Panels();
            QCOMPARE(panels.size(), 1);
            QCOMPARE(panels[0].firmware.state, FirmwareKnowledge::State::Known);
            QCOMPARE(panels[0].firmware.image->name, QStringLiteral("main-5.mts"));

            // The demo's own files were never uploaded here: the panel is made of this window's alone.
            QVERIFY(b.erase(3));
            b.w->QueueFileUpload(plan);
            b.w->QueueFileUpload(cross);
            QVERIFY(b.waitEnds(5));
            QCOMPARE(b.watch.ends().mid(2), (QList<JobEnd>{JobEnd::Done, JobEnd::Done, JobEnd::Done}));
            QCOMPARE(b.sim.stop(), 0);
            before = b.sim.state();
        }
        QCOMPARE(SimState::Files(before).size(), 2);

        Bench b({"--state", state, "--link", link}, link);
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        const QStringList kept = Backups();
        QVERIFY(b.erase(2));
        QStringList backups = Backups();
        for (const QString& k : kept)
            backups.removeOne(k);
        QCOMPARE(backups.size(), 1);

        b.w->Copies->Compare(backups.first());
        QVERIFY(b.waitEnds(3));
        QTRY_VERIFY(b.w->Copies->DiffDialog());
        b.w->Copies->DiffDialog()->WithFiles->setChecked(true);
        b.w->Copies->DiffDialog()->RestoreButton->click();
        // A fresh reading, the files, then the constants (each changing job with its backup first).
        QVERIFY(b.waitEnds(6));
        QCOMPARE(b.watch.ends().mid(3), (QList<JobEnd>{JobEnd::Done, JobEnd::Done, JobEnd::Done}));
        QCOMPARE(b.watch.results()[4].kind, JobKind::Upload);
        QCOMPARE(b.sim.stop(), 0);
        const QJsonObject after = b.sim.state();
        QCOMPARE(SimState::Constants(after), SimState::Constants(before));
        QCOMPARE(SimState::FileBytes(after), SimState::FileBytes(before));
    }

    // The demo panel's own files were never uploaded by this program, so a backup of it names four files
    // whose contents the register does not know; ours, LETO.YP1, it knows. Each file that will not come back
    // is said before anything is written, and the user is asked whether to go on: without those files when
    // the plans point at ours, without the plans when they point at the demo's. Declined, nothing is
    // written; agreed, the known file goes back, then the constants.
    void restoreWithUnknownFiles_data() {
        QTest::addColumn<bool>("plansOnOurs");
        QTest::addColumn<bool>("agree");
        QTest::newRow("plans' files missing, declined") << false << false;
        QTest::newRow("plans' files missing, plans left as they are") << false << true;
        QTest::newRow("files missing, declined") << true << false;
        QTest::newRow("files missing, the rest restored") << true << true;
    }
    void restoreWithUnknownFiles() {
        QFETCH(bool, plansOnOurs);
        QFETCH(bool, agree);
        QTemporaryDir dir;
        const QString state = dir.filePath("panel.json");
        const QByteArray content(600, 'l');
        const QString plan = WriteFile(dir, "LETO.YP1", content);
        Bench b({"--state", state});
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        b.w->QueueFileUpload(plan);
        int ended = 2;
        QVERIFY(b.waitEnds(ended));
        if (plansOnOurs) {
            // Annual plan 1 on LETO.YP1, the fifth file; plan 2 none.
            PlanChooser::Select(b.w->Constants->ComboBox2, 4);
            PlanChooser::Select(b.w->Constants->ComboBox3, NoPlan);
            b.w->N9->trigger();
            QVERIFY(b.waitEnds(++ended));
        }
        const QStringList kept = Backups();
        QVERIFY(b.erase(++ended));
        QCOMPARE(b.watch.count(JobEnd::Done), ended);
        QStringList backups = Backups();
        for (const QString& k : kept)
            backups.removeOne(k);
        QCOMPARE(backups.size(), 1); // kept before the erase

        b.w->Copies->Compare(backups.first());
        QVERIFY(b.waitEnds(++ended));
        QTRY_VERIFY(b.w->Copies->DiffDialog());
        const qsizetype logged = b.w.Log().size();
        b.w->Copies->DiffDialog()->WithFiles->setChecked(true);
        auto asked = modal::ClickButton(agree ? QStringLiteral("&Yes") : QStringLiteral("&No"));
        b.w->Copies->DiffDialog()->RestoreButton->click();
        QVERIFY(b.waitEnds(++ended)); // the restore's reading
        QTRY_VERIFY(asked->answered);
        const QString missingPlan = Texts::RestorePlanFileMissing(1, QStringLiteral("ГОДОВОЙ ПЛАН 2027.YP1"));
        QVERIFY2(plansOnOurs ? asked->text == Texts::RestoreGapsQuestion(4)
                             : asked->text.startsWith(missingPlan),
                 qPrintable(asked->text));
        if (agree)
            QVERIFY(b.waitEnds(ended + 2));
        QTRY_VERIFY(!engine_access::PortOpen(b.w->engine));
        const QStringList log = b.w.Log().mid(logged);
        const qsizetype started = log.indexOf(Texts::RestoreStarted(backups.first()));
        QCOMPARE(started >= 0, agree);
        for (const char* name :
             {"ЛЮМИРА ТАЙМЕР-2.T2S", "ГОДОВОЙ ПЛАН 2027.YP1", "ПЕРЕКРЕСТОК 14.K0", "ПРОГРАММА.KTS"}) {
            const qsizetype said = log.indexOf(Texts::RestoreFileUnknown(QString::fromUtf8(name)));
            QVERIFY2(said >= 0 && (!agree || said < started), qPrintable(log.join('\n')));
        }
        if (!agree)
            QVERIFY2(log.contains(plansOnOurs ? Texts::RestoreDeclined() : missingPlan),
                     qPrintable(log.join('\n')));
        QCOMPARE(b.sim.stop(), 0);
        const QJsonObject after = b.sim.state();
        const QList<SimState::File> files = SimState::Files(after);
        if (!agree) {
            QCOMPARE(b.watch.ends().size(), ended);
            QVERIFY(files.isEmpty());
            return;
        }
        QCOMPARE(b.watch.results()[ended].kind, JobKind::Upload);
        QCOMPARE(b.watch.results()[ended + 1].kind, JobKind::SaveConstants);
        QCOMPARE(b.watch.count(JobEnd::Done), ended + 2);
        QCOMPARE(files.size(), 1);
        // Stored under the name it had, the uploaded file's path.
        QVERIFY2(files[0].name.contains("LETO.YP1"), files[0].name.constData());
        QVERIFY(files[0].bytes.endsWith(content));
        if (plansOnOurs) { // pointed at LETO.YP1 by name: now the first file
            QCOMPARE(int(std::uint8_t(SimState::Constants(after)[25])), 0);
            QCOMPARE(int(std::uint8_t(SimState::Constants(after)[26])), NoPlan);
        }
    }

    // Файл → "Реестр пультов…": the panel erased by mistake is compared with the record before the erase
    // and restored from it, its files put back byte for byte from the files the register keeps.
    void registerDialogComparesAndRestores() {
        const QString data = qEnvironmentVariable("XDG_DATA_HOME") + "/ostrand";
        QVERIFY(QDir(data + "/register").removeRecursively());
        QTemporaryDir dir;
        const QString state = dir.filePath("panel.json");
        const QByteArray planBytes(600, 'l');
        const QByteArray crossBytes(250, 'c');
        const QString plan = WriteFile(dir, "LETO.YP1", planBytes);
        const QString cross = WriteFile(dir, "CROSS2.T2S", crossBytes);
        Bench b({"--state", state});
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        // The panel made of this window's files alone, then erased by mistake.
        QVERIFY(b.erase(2));
        b.w->QueueFileUpload(plan);
        b.w->QueueFileUpload(cross);
        QVERIFY(b.waitEnds(4));
        const std::optional<PanelReading> done = b.watch.results().last().reading;
        QVERIFY(done);
        QVERIFY(b.erase(5));
        QCOMPARE(b.watch.count(JobEnd::Done), 5);

        b.w->RegisterItem->trigger();
        QTRY_VERIFY(b.w->RegisterForm);
        RegisterDialog* dialog = b.w->RegisterForm;
        QCOMPARE(dialog->ShownKeys().size(), 1);
        dialog->table()->selectRow(0);
        // Newest first: the erase, then the upload that left the panel as it was before it.
        QVERIFY2(dialog->records()->count() >= 2 && dialog->records()->itemText(1).contains("CROSS2.T2S"),
                 qPrintable(dialog->records()->itemText(1)));
        dialog->records()->setCurrentIndex(1);
        QVERIFY2(dialog->compareButton()->isEnabled(), qPrintable(dialog->reason()->text()));

        dialog->compareButton()->click();
        QVERIFY(b.waitEnds(6));
        QTRY_VERIFY(b.w->Copies->DiffDialog());
        const QString lines = b.w->Copies->DiffDialog()->Lines->toPlainText();
        QVERIFY2(lines.contains("LETO.YP1") && lines.contains("CROSS2.T2S"), qPrintable(lines));
        b.w->Copies->DiffDialog()->CloseButton->click();

        dialog->withFiles()->setChecked(true);
        auto restore = modal::ClickButton(QStringLiteral("&Yes"));
        dialog->restoreButton()->click();
        QVERIFY(restore->answered);
        QVERIFY(b.waitEnds(9));
        QCOMPARE(b.watch.ends().mid(6), (QList<JobEnd>{JobEnd::Done, JobEnd::Done, JobEnd::Done}));
        QCOMPARE(b.watch.results()[7].kind, JobKind::Upload);
        QCOMPARE(b.watch.results()[8].kind, JobKind::SaveConstants);
        const std::optional<PanelReading> restored = b.watch.results()[8].reading;
        QVERIFY(restored);
        QVERIFY(PanelFingerprint::Of(*restored) == PanelFingerprint::Of(*done));
        QCOMPARE(b.sim.stop(), 0);
        const QList<SimState::File> files = SimState::Files(b.sim.state());
        QCOMPARE(files.size(), 2);
        QVERIFY(files[0].name.contains("LETO.YP1") && files[0].bytes.endsWith(planBytes));
        QVERIFY(files[1].name.contains("CROSS2.T2S") && files[1].bytes.endsWith(crossBytes));
    }

    // Настройка → the register's folder: kept in the settings store, and the next reading is recorded there.
    void registerFolderSetting() {
        Bench b;
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        QTemporaryDir team;
        const auto reset = qScopeGuard([] { SetChosenDataFolder(QString()); });
        auto chosen = modal::ChooseFile(team.path());
        b.w->DataFolderItem->trigger();
        QVERIFY(chosen->answered);
        QCOMPARE(ChosenDataFolder(), team.path());
        QVERIFY2(b.w.Log().contains(Texts::DataFolderChosen(team.path())), qPrintable(b.w.Log().join('\n')));
        b.w->N7->trigger();
        QVERIFY(b.waitEnds(2));
        QVERIFY(
            !QDir(team.filePath("register/records")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }

    // OSTRAND_TRACE=FILE: the window's line is recorded there from its first open.
    void traceFromTheEnvironment() {
        QTemporaryDir dir;
        const QString trace = dir.filePath("window.trace");
        qputenv("OSTRAND_TRACE", trace.toUtf8());
        Bench b;
        qunsetenv("OSTRAND_TRACE");
        QVERIFY2(b.start(), qPrintable(b.sim.error()));
        QString error;
        const auto records = ReadTraceFile(trace, &error);
        QVERIFY2(records, qPrintable(error));
        QVERIFY(records->size() > 2);
        QCOMPARE(records->first().kind, TraceRecord::Kind::Open);
        QCOMPARE(records->first().device, QFileInfo(b.sim.slavePath()).canonicalFilePath());
        QVERIFY(std::any_of(records->begin(), records->end(), [](const TraceRecord& r) {
            return r.direction == TraceDirection::HostToModem && FrameLabel(r.bytes) == "GetFileCount";
        }));
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TstServiceWindow>(argc, argv);
}
#include "tst_service_window.moc"
