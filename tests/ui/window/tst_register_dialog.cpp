// The window's "Реестр пультов…" on a register of three panels: the table sorts by what a column means,
// typing filters rows, a double-click shows the panel's history, and the exports write what `panels`
// would, and the compare and restore buttons hand the window the chosen record's copy. With
// REGISTER_DIALOG_SHOT naming a PNG file, the dialog is also grabbed into it for the docs.
#include "register/register_fixture.h"

#include "register/register_page.h"
#include "register/register_report.h"
#include "texts/window_texts.h"
#include "ui/register_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

// Three panels seen on two PCs: 0001 with one file, 0002 with three and a flash, 0003 with two.
void FillRegister(const QString& data) {
    RegisterRecorder a(data, Pc(QStringLiteral("workshop-1")));
    RegisterRecorder b(data, Pc(QStringLiteral("field-2")));
    QString error;
    PanelProfile one = Panel(QStringLiteral("ПУЛЬТ-0001"), At(10, 9));
    one.files.resize(1);
    one.constants.Plan2 = 255;
    QVERIFY(a.RecordReading(one, {QStringLiteral("COM3"), {}, {}}, &error));
    const PanelProfile two = Panel(QStringLiteral("ПУЛЬТ-0002"), At(11, 9));
    JobEvent flash = Job(JobKind::Flash, two, two);
    flash.firmware = FirmwareImage{QStringLiteral("main-6.mts"), 4096, QByteArray(32, '\x06')};
    QVERIFY2(b.RecordJob(flash, {QStringLiteral("/dev/ttyUSB0"), {}, {}}, &error), qPrintable(error));
    PanelProfile three = Panel(QStringLiteral("ПУЛЬТ-0003"), At(9, 9));
    three.files.resize(2);
    QVERIFY(a.RecordReading(three, {QStringLiteral("COM4"), {}, {}}, &error));
}

// One panel whose ZIMA.YP1 was uploaded twice, the second time with other contents of the same size and a
// new time zone in the same job, and read in between: records oldest first upload, reading, upload.
void FillUploads(const QString& data, QByteArray* first, QByteArray* second) {
    RegisterRecorder a(data, Pc(QStringLiteral("workshop-1")));
    QString error;
    PanelProfile empty = Panel(QStringLiteral("ПУЛЬТ-0004"), At(12, 9));
    empty.files.clear();
    PanelProfile one = Panel(QStringLiteral("ПУЛЬТ-0004"), At(12, 10));
    one.files.resize(1);
    const RecordPort port{QStringLiteral("COM3"), {}, {}};
    const auto upload = [&](const PanelProfile& before, const PanelProfile& after, char fill) {
        JobEvent e = Job(JobKind::Upload, before, after);
        const std::optional<UploadedFile> kept =
            a.KeepUpload(QStringLiteral("ZIMA.YP1"), 2, 1200, QByteArray(1200, fill), &error);
        QVERIFY2(kept, qPrintable(error));
        e.uploaded = {*kept};
        QVERIFY2(a.RecordJob(e, port, &error), qPrintable(error));
    };
    upload(empty, one, 'a');
    PanelProfile read = one;
    read.readAt = At(12, 11);
    QVERIFY(a.RecordReading(read, port, &error));
    PanelProfile two = one;
    two.readAt = At(12, 12);
    two.constants.TimeZoneOffset = 240;
    upload(read, two, 'b');
    *first = ContentStore::Sha256(QByteArray(1200, 'a'));
    *second = ContentStore::Sha256(QByteArray(1200, 'b'));
}

// "Файлов", as `panels` orders its columns.
constexpr int FilesColumn = 5;

} // namespace

class TstRegisterDialog : public QObject {
    Q_OBJECT
private slots:
    void tableSortsFiltersAndShowsHistory();
    void exports();
    void buttonsActOnTheChosenRecord_data();
    void buttonsActOnTheChosenRecord();
};

void TstRegisterDialog::tableSortsFiltersAndShowsHistory() {
    TempRegister reg;
    FillRegister(reg.data());
    if (QTest::currentTestFailed())
        return;
    RegisterDialog dialog(reg.data());
    QCOMPARE(dialog.table()->model()->headerData(FilesColumn, Qt::Horizontal).toString(),
             PanelColumnNames().value(FilesColumn));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Newest seen first, as `panels` lists them.
    QCOMPARE(dialog.ShownKeys(), (QStringList{"ПУЛЬТ-0002", "ПУЛЬТ-0001", "ПУЛЬТ-0003"}));

    // By the number of files, not by how the numbers read.
    dialog.table()->sortByColumn(FilesColumn, Qt::AscendingOrder);
    QCOMPARE(dialog.ShownKeys(), (QStringList{"ПУЛЬТ-0001", "ПУЛЬТ-0003", "ПУЛЬТ-0002"}));

    QTest::keyClicks(dialog.filter(), QStringLiteral("main-6"));
    QCOMPARE(dialog.ShownKeys(), QStringList{"ПУЛЬТ-0002"});
    dialog.filter()->clear();
    QTest::keyClicks(dialog.filter(), QStringLiteral("com"));
    QCOMPARE(dialog.ShownKeys(), (QStringList{"ПУЛЬТ-0001", "ПУЛЬТ-0003"}));
    dialog.filter()->clear();

    const int row = int(dialog.ShownKeys().indexOf("ПУЛЬТ-0002"));
    QTableView* table = dialog.table();
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    // A double-click as a hand makes it: the press that selects the row, then the double-click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    const QString history = dialog.history()->toPlainText();
    QVERIFY2(history.contains("ПУЛЬТ-0002") && history.contains("main-6.mts"), qPrintable(history));
    QVERIFY2(!history.contains("ПУЛЬТ-0001"), qPrintable(history));

    // The double-click chose the panel: its records are listed for the compare and restore buttons.
    QCOMPARE(dialog.records()->count(), 1);
    QVERIFY(dialog.records()->itemText(0).contains("main-6.mts"));

    const QString shot = qEnvironmentVariable("REGISTER_DIALOG_SHOT");
    if (!shot.isEmpty()) {
        dialog.SetPanelRead(true); // as the window shows it with a panel connected
        QVERIFY(dialog.grab().save(shot));
    }
}

void TstRegisterDialog::exports() {
    TempRegister reg;
    FillRegister(reg.data());
    RegisterDialog dialog(reg.data());
    RegisterIndex index(reg.layout());
    QString error;
    QVERIFY(index.Refresh(&error));

    QTemporaryDir out;
    const QString csv = out.filePath("panels.csv");
    QVERIFY(dialog.ExportCsv(csv));
    QFile csvFile(csv);
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(csvFile.readAll()), PanelsCsv(index.Panels()));
    QCOMPARE(dialog.status()->text(), Texts::RegisterExported(csv));

    const QString html = out.filePath("panels.html");
    QVERIFY(dialog.ExportHtml(html));
    QFile htmlFile(html);
    QVERIFY(htmlFile.open(QIODevice::ReadOnly));
    const QByteArray page = htmlFile.readAll();
    for (const char* id : {"ПУЛЬТ-0001", "ПУЛЬТ-0002", "ПУЛЬТ-0003", "main-6.mts"})
        QVERIFY2(page.contains(id), id);

    // A folder that is not there: said in the dialog, nothing else happens.
    const QString nowhere = out.filePath("no/such/folder/panels.csv");
    QVERIFY(!dialog.ExportCsv(nowhere));
    QVERIFY2(dialog.status()->text().startsWith(Texts::RegisterNotExported(nowhere, QString())),
             qPrintable(dialog.status()->text()));
}

// The records are listed newest first; each hands over the state it holds, with the contents of the files
// as the uploads up to it left them, never those of a later upload of the same name.
void TstRegisterDialog::buttonsActOnTheChosenRecord_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("timeZone");
    QTest::addColumn<bool>("firstContents");
    QTest::newRow("the last upload") << 0 << 240 << false;
    QTest::newRow("the reading before it") << 1 << 180 << true;
    QTest::newRow("the first upload") << 2 << 180 << true;
}

void TstRegisterDialog::buttonsActOnTheChosenRecord() {
    QFETCH(int, item);
    QFETCH(int, timeZone);
    QFETCH(bool, firstContents);
    TempRegister reg;
    QByteArray first, second;
    FillUploads(reg.data(), &first, &second);
    if (QTest::currentTestFailed())
        return;
    RegisterDialog dialog(reg.data());
    QSignalSpy compared(&dialog, &RegisterDialog::compareRequested);
    QSignalSpy restored(&dialog, &RegisterDialog::restoreRequested);
    const auto disabled = [&](const QString& why) {
        return !dialog.compareButton()->isEnabled() && !dialog.restoreButton()->isEnabled() &&
               dialog.reason()->text() == why && dialog.restoreButton()->toolTip() == why;
    };
    // Nothing chosen yet, then no panel read: the buttons say why they cannot act.
    QVERIFY(disabled(Texts::RegisterNoRecord()));
    dialog.table()->selectRow(0);
    QCOMPARE(dialog.records()->count(), 3);
    QVERIFY(disabled(Texts::RegisterNoPanelRead()));
    dialog.SetPanelRead(true);
    QVERIFY(dialog.compareButton()->isEnabled() && dialog.restoreButton()->isEnabled());
    QVERIFY(dialog.reason()->text().isEmpty());

    dialog.records()->setCurrentIndex(item);
    dialog.compareButton()->click();
    dialog.withFiles()->setChecked(true);
    dialog.restoreButton()->click();
    QCOMPARE(compared.size(), 1);
    QCOMPARE(restored.size(), 1);
    QCOMPARE(restored[0][2].toBool(), true);
    for (const QList<QVariant>& asked : {compared[0], restored[0]}) {
        const auto copy = asked[0].value<BackupCopy>();
        QCOMPARE(copy.profile.identifier(), QStringLiteral("ПУЛЬТ-0004"));
        QCOMPARE(copy.profile.constants.TimeZoneOffset, timeZone);
        QCOMPARE(copy.contents, (QList<std::optional<QByteArray>>{firstContents ? first : second}));
        QVERIFY2(asked[1].toString().contains(QStringLiteral("ПУЛЬТ-0004")), qPrintable(asked[1].toString()));
    }

    // The panel forgotten (a new reading, another port): the buttons wait again.
    dialog.SetPanelRead(false);
    QVERIFY(disabled(Texts::RegisterNoPanelRead()));
}

QTEST_MAIN(TstRegisterDialog)
#include "tst_register_dialog.moc"
