// The window's "Реестр пультов…" on a register of three panels: the table sorts by what a column means,
// typing filters rows, a double-click shows the panel's history, and the exports write what `panels`
// would. With REGISTER_DIALOG_SHOT naming a PNG file, the dialog is also grabbed into it for the docs.
#include "register/register_fixture.h"

#include "register/register_page.h"
#include "register/register_report.h"
#include "texts/user_texts.h"
#include "ui/register_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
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

// "Файлов", as `panels` orders its columns.
constexpr int FilesColumn = 5;

} // namespace

class TstRegisterDialog : public QObject {
    Q_OBJECT
private slots:
    void tableSortsFiltersAndShowsHistory();
    void exports();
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

    const QString shot = qEnvironmentVariable("REGISTER_DIALOG_SHOT");
    if (!shot.isEmpty())
        QVERIFY(dialog.grab().save(shot));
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

QTEST_MAIN(TstRegisterDialog)
#include "tst_register_dialog.moc"
