// The window's file-store, firmware and constants operations with no modem attached: what they queue in the
// engine, show and log, how they refuse bad input, and what the engine's reports of a refresh put in the
// table, the plan choosers and the constants panel.
#include "device/firmware_image.h"
#include "filestore/upload_checks.h"
#include "link/text_1251.h"
#include "service/backup_setting.h"
#include "support/engine_access.h"
#include "support/modal.h"
#include "support/test_files.h"
#include "support/wire.h"
#include "texts/front_texts.h"
#include "texts/link_texts.h"
#include "texts/window_texts.h"
#include "ui/vzEdit.h"
#include "ui/window/window_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

using engine_access::Command;

namespace {

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A GetFileInfo reply: index, a spare byte, type, size, name length and the name's bytes.
QByteArray FileInfoReply(int index, int type, int size, const QByteArray& name) {
    return Bytes({index, 0, type & 0xFF, type >> 8, size & 0xFF, size >> 8, int(name.size())}) + name;
}

// A ReadConstants reply: address 0, count 27, then the 27 constants bytes.
QByteArray ConstantsReply(const QByteArray& identifier, int correction, int offset, int daylight, int plan1,
                          int plan2) {
    QByteArray block(27, '\0');
    block[0] = char(identifier.size());
    block.replace(1, identifier.size(), identifier);
    block[21] = char(correction);
    block[22] = char(offset & 0xFF);
    block[23] = char((offset >> 8) & 0xFF);
    block[24] = char(daylight);
    block[25] = char(plan1);
    block[26] = char(plan2);
    return QByteArray::fromHex("00001B") + block;
}

// A window whose port is a pseudo-terminal nobody answers on: the modem is played by the test on the
// engine's receive path. Opening the link and the first poll read the panel, whose replies the test then
// gives one at a time.
struct Panel {
    PseudoTerminal pty;
    Window w;
    engine_access::ScriptedModem modem{w->engine};

    Panel() {
        w->ChosenPort.setName(pty.SlavePath());
        // The queues read here are the jobs' own; the backup's reading in front of them has tests of its own.
        SetAutomaticBackupsEnabled(false);
    }
    void LinkUp() {
        w->OpenLink();
        w->CatchUp();
        modem.Poll();
        w->CatchUp();
    }
    // The reply to the head command, shown by the window.
    bool Answer(const QByteArray& reply) {
        const bool answered = modem.AnswerHead(reply);
        w->CatchUp();
        return answered;
    }
    // A changing job is asked for the panel the window shows: its constants are read before the job's
    // commands.
    void ConfirmPanel(const QByteArray& constants) {
        modem.AnswerPanelCheck(constants);
        w->CatchUp();
    }
    QList<Command> Queue() const { return engine_access::Queue(w->engine); }
    QList<int> Types() const { return engine_access::QueueTypes(w->engine); }
    // The link comes up and the count reply starts the refresh of `count` files.
    bool StartRefresh(int count) {
        LinkUp();
        return Types() == QList<int>{0x10} && Answer(Bytes({count}));
    }
};

// Two stored files, "a" and "b", read by a whole refresh that ends with `constants`.
bool RefreshTwoFiles(Panel& p, const QByteArray& constants) {
    return p.StartRefresh(2) && p.Answer(FileInfoReply(0, 2, 9, "a")) &&
           p.Answer(FileInfoReply(1, 2, 9, "b")) && p.Answer(Bytes({0x10, 0x27})) && p.Answer(constants);
}

// A year plan "a" and a program "b", read by a whole refresh that ends with `constants`.
bool RefreshPlanAndProgram(Panel& p, const QByteArray& constants) {
    return p.StartRefresh(2) && p.Answer(FileInfoReply(0, 2, 9, "a")) &&
           p.Answer(FileInfoReply(1, 0x8000, 9, "b")) && p.Answer(Bytes({0x10, 0x27})) && p.Answer(constants);
}

// The annual plan bytes (payload offsets 28 and 29) of the first WriteConstants in the queue.
QByteArray QueuedPlanBytes(const Panel& p) {
    for (const Command& c : p.Queue())
        if (c.type == 0x03)
            return c.payload.mid(28, 2);
    return {};
}

} // namespace

class TstPanelCommands : public QObject {
    Q_OBJECT
private slots:
    void init() { RemoveSettings(); }

    // A count reply empties the table and the choosers and queues the rest of the refresh.
    void fileCountReply_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("empty store") << 0;
        QTest::newRow("three files") << 3;
        QTest::newRow("255 files") << 255;
    }
    void fileCountReply() {
        QFETCH(int, count);
        Panel p;
        p.w->ResetFileGrid();
        p.w->Files->StringGrid1->setRowCount(9);
        p.w->Files->SetCell(1, 4, QStringLiteral("old"));
        p.w->Constants->ComboBox2->addItem(QStringLiteral("old"));
        p.w->Constants->ComboBox3->addItem(QStringLiteral("old"));
        QVERIFY(p.StartRefresh(count));
        // The old rows go at once; the new ones come in one pass when the listing is over.
        QCOMPARE(p.w->Files->StringGrid1->rowCount(), 2);
        QCOMPARE(p.w->Files->Cell(0, 0), QStringLiteral("№№"));
        for (int col = 0; col < 4; ++col)
            QVERIFY(p.w->Files->Cell(col, 1).isEmpty());
        for (QComboBox* chooser : {p.w->Constants->ComboBox2, p.w->Constants->ComboBox3}) {
            QCOMPARE(chooser->count(), 1);
            QCOMPARE(chooser->itemText(0), QStringLiteral("нет"));
            QCOMPARE(chooser->currentIndex(), -1);
        }
        const QList<Command> queue = p.Queue();
        QCOMPARE(queue.size(), count + 2);
        for (int i = 0; i < count; ++i)
            QCOMPARE(queue[i], (Command{0x11, Bytes({i})}));
        QCOMPARE(queue[count].type, 0x12);
        QCOMPARE(queue[count + 1].type, 0x05);
    }

    // File rows and chooser items by index; a reply too short to read keeps its file's place. The table
    // and the choosers fill once, when the listing's constants come, not row by row while the link runs.
    void fileInfoReplies() {
        Panel p;
        QVERIFY(p.StartRefresh(3));
        QVERIFY(p.Answer(FileInfoReply(0, 0xABCD, 10, "A")));
        QVERIFY(p.Answer(Bytes({1, 0, 0x00, 0x00, 0, 0}))); // too short
        QVERIFY(p.Answer(FileInfoReply(2, 0x8000, 0xFFFF, QByteArray::fromHex("cff3eb"))));
        QVERIFY(p.Answer(Bytes({0x10, 0x27})));
        for (QComboBox* chooser : {p.w->Constants->ComboBox2, p.w->Constants->ComboBox3})
            QCOMPARE(chooser->count(), 1);
        QCOMPARE(p.w->Files->StringGrid1->rowCount(), 2);
        QVERIFY(p.w->Files->Cell(1, 1).isEmpty());
        QVERIFY(p.Answer(ConstantsReply("ID", 0, 0, 0, 2, 255)));
        QCOMPARE(p.w->Files->StringGrid1->rowCount(), 5);
        QCOMPARE(p.w->Files->Cell(0, 1), QStringLiteral("1"));
        QCOMPARE(p.w->Files->Cell(1, 1), QStringLiteral("A"));
        QCOMPARE(p.w->Files->Cell(2, 1), QStringLiteral("Неизвестный тип ABCDh"));
        QCOMPARE(p.w->Files->Cell(3, 1), QStringLiteral("10 б."));
        QVERIFY(p.w->Files->Cell(0, 2).isEmpty());
        QVERIFY(p.w->Files->Cell(1, 2).isEmpty());
        QCOMPARE(p.w->Files->Cell(0, 3), QStringLiteral("3"));
        QCOMPARE(p.w->Files->Cell(1, 3), QStringLiteral("Пул"));
        QCOMPARE(p.w->Files->Cell(2, 3), QStringLiteral("Программа"));
        QCOMPARE(p.w->Files->Cell(3, 3), QStringLiteral("65535 б."));
        QCOMPARE(p.w->Files->Cell(1, 4), QStringLiteral("Свободно - 10000 байт"));
        for (QComboBox* chooser : {p.w->Constants->ComboBox2, p.w->Constants->ComboBox3}) {
            QCOMPARE(chooser->count(), 4);
            QCOMPARE(chooser->itemText(0), QStringLiteral("A"));
            QCOMPARE(chooser->itemText(1), QString());
            QCOMPARE(chooser->itemText(2), QStringLiteral("Пул"));
            QCOMPARE(chooser->itemText(3), QStringLiteral("нет"));
        }
        QCOMPARE(p.w->Constants->ComboBox2->currentText(), QStringLiteral("Пул"));
        QCOMPARE(p.w->Constants->ComboBox3->currentText(), QStringLiteral("нет"));
    }

    // A listing cut short shows, once its job has ended, the rows that came.
    void cutListingShowsItsRows() {
        Panel p;
        QVERIFY(p.StartRefresh(3));
        QVERIFY(p.Answer(FileInfoReply(0, 2, 9, "a")));
        QVERIFY(p.w->Files->Cell(1, 1).isEmpty());
        p.w->ToolButton15Click();
        p.w->CatchUp();
        QCOMPARE(p.w->Files->Cell(1, 1), QStringLiteral("a"));
        QVERIFY(p.w->Files->Cell(1, 2).isEmpty());
        QCOMPARE(p.w->Constants->ComboBox2->itemText(0), QStringLiteral("a"));
        QCOMPARE(p.w->Constants->ComboBox2->count(), 2);
    }

    void freeSpaceReply_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("freeSpace");
        QTest::addColumn<QString>("row");
        QTest::newRow("65535 bytes") << Bytes({0xFF, 0xFF}) << 65535 << "Свободно - 65535 байт";
        QTest::newRow("too short: nothing changes") << Bytes({0x01}) << 10000 << "";
    }
    void freeSpaceReply() {
        QFETCH(QByteArray, reply);
        QFETCH(int, freeSpace);
        QFETCH(QString, row);
        Panel p;
        QVERIFY(p.StartRefresh(1));
        QVERIFY(p.Answer(FileInfoReply(0, 2, 9, "a")));
        QVERIFY(p.Answer(reply));
        QVERIFY(p.Answer(ConstantsReply("ID", 0, 0, 0, 0, 0)));
        QCOMPARE(p.w->Files->Cell(1, 2), row);
        QCOMPARE(engine_access::FreeSpace(p.w->engine), freeSpace);
    }

    // An index the reported count has no file row for fills no row, the free-space row least of all.
    void fileInfoBeyondTheCount_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("index equal to the count") << 2;
        QTest::newRow("one beyond") << 3;
        QTest::newRow("255") << 255;
    }
    void fileInfoBeyondTheCount() {
        QFETCH(int, index);
        Window w;
        w->ResetFileGrid();
        w->OnFileCountReply(2);
        w->OnFreeSpaceReply(100);
        w->Files->ShowListing();
        QStringList before;
        for (int r = 0; r < w->Files->StringGrid1->rowCount(); ++r)
            for (int c = 0; c < 4; ++c)
                before << w->Files->Cell(c, r);
        FileInfo info;
        info.Index = std::uint8_t(index);
        info.TypeCode = 2;
        info.Size = 9;
        info.Name = QStringLiteral("лишний");
        w->OnFileInfoReply(info, true);
        w->Files->ShowListing();
        QCOMPARE(w->Files->StringGrid1->rowCount(), 4);
        QStringList after;
        for (int r = 0; r < w->Files->StringGrid1->rowCount(); ++r)
            for (int c = 0; c < 4; ++c)
                after << w->Files->Cell(c, r);
        QCOMPARE(after, before);
        QCOMPARE(w->Files->Cell(1, 3), QStringLiteral("Свободно - 100 байт"));
    }

    // The plan choosers stay without a selection while a refresh fills them, and a constants reply that
    // cannot be used selects nothing: the panel keeps its values, and as this panel's constants are still
    // unknown, a save writes nothing of them.
    void unusableConstantsLeaveNoPlan_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("firstUnreadable");
        const QByteArray good = ConstantsReply("ID", 1, 180, 0, 1, 0);
        QTest::newRow("short") << good.left(29) << false;
        QByteArray count = good;
        count[2] = 26;
        QTest::newRow("count 26") << count << false;
        // The unreadable file's item has no name, like the empty text of a chooser without a selection.
        QTest::newRow("short, first file unreadable") << good.left(29) << true;
    }
    void unusableConstantsLeaveNoPlan() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, firstUnreadable);
        Panel p;
        p.w->Constants->Edit1->setText(QStringLiteral("ПРЕЖНИЙ"));
        QVERIFY(p.StartRefresh(2));
        for (int i = 0; i < 2; ++i) {
            const QByteArray info = FileInfoReply(i, 2, 9, QByteArray(1, char('a' + i)));
            QVERIFY(p.Answer(i == 0 && firstUnreadable ? info.left(6) : info));
            for (QComboBox* chooser : {p.w->Constants->ComboBox2, p.w->Constants->ComboBox3}) {
                QCOMPARE(chooser->currentIndex(), -1);
                QCOMPARE(chooser->currentText(), QString());
            }
        }
        QVERIFY(p.Answer(Bytes({0x10, 0x27})));
        QVERIFY(p.Answer(reply));
        QVERIFY(p.Types().isEmpty());
        QCOMPARE(p.w->Constants->Edit1->text(), QStringLiteral("ПРЕЖНИЙ"));
        QCOMPARE(p.w->Constants->ComboBox2->currentIndex(), -1);
        QCOMPARE(p.w->Constants->ComboBox3->currentIndex(), -1);

        p.w->N9->trigger();
        p.w->CatchUp();
        QVERIFY(p.Types().isEmpty());
        QCOMPARE(p.w.Log().last(), Texts::ConstantsNotRead());
    }

    // What the chooser's text names is what a save sends: a typed text that names no file is no selection,
    // not the plan picked before; a typed name of a file is that file.
    void typedPlanText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("sent");
        QTest::newRow("names no file") << "no such plan" << 255;
        QTest::newRow("names another file") << "a" << 0;
        QTest::newRow("names the picked file") << "b" << 1;
        QTest::newRow("emptied") << "" << 255;
    }
    void typedPlanText() {
        QFETCH(QString, typed);
        QFETCH(int, sent);
        Panel p;
        QVERIFY(RefreshTwoFiles(p, ConstantsReply("ID", 0, 180, 0, 1, 1)));
        QCOMPARE(p.w->Constants->ComboBox2->currentIndex(), 1);
        QLineEdit* edit = p.w->Constants->ComboBox2->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        QCOMPARE(p.w->Constants->ComboBox2->currentText(), typed);

        p.w->N9->trigger();
        p.w->CatchUp();
        QCOMPARE(QueuedPlanBytes(p), Bytes({sent, 1}));
    }

    // A double-click names the row's file as the last refresh showed it: the panel is asked what it holds
    // at that index first, and only that file is removed. A file that moved there is left alone: the panel
    // is not the one the window shows any more, and it is read again.
    void removal_data() {
        QTest::addColumn<QByteArray>("nowThere");
        QTest::addColumn<QList<Command>>("queued");
        QTest::addColumn<QString>("line");
        QTest::newRow("the same file")
            << FileInfoReply(2, 2, 9, "c") << QList<Command>{{0x14, Bytes({2})}, {0x10, {}}} << QString();
        const QString changed = QStringLiteral("к порту подключен пульт «ID», но файлы в нем не те, что были "
                                               "прочитаны: это другой пульт или его изменили");
        QTest::newRow("another file") << FileInfoReply(2, 2, 9, "d") << QList<Command>{{0x10, {}}} << changed;
        QTest::newRow("another size")
            << FileInfoReply(2, 2, 10, "c") << QList<Command>{{0x10, {}}} << changed;
    }
    void removal() {
        QFETCH(QByteArray, nowThere);
        QFETCH(QList<Command>, queued);
        QFETCH(QString, line);
        Panel p;
        QVERIFY(p.StartRefresh(3) && p.Answer(FileInfoReply(0, 2, 9, "a")) &&
                p.Answer(FileInfoReply(1, 2, 9, "b")) && p.Answer(FileInfoReply(2, 2, 9, "c")) &&
                p.Answer(Bytes({0x10, 0x27})) && p.Answer(ConstantsReply("ID", 0, 0, 0, 0, 0)));
        QVERIFY(p.Types().isEmpty());
        for (int row : {0, 4}) { // the header and the free-space row
            p.w->Files->StringGrid1->setCurrentCell(row, 1);
            p.w->StringGrid1DblClick();
            p.w->CatchUp();
            QVERIFY(p.Types().isEmpty());
        }
        p.w->Files->StringGrid1->setCurrentCell(3, 1);
        p.w->StringGrid1DblClick();
        p.w->CatchUp();
        QCOMPARE(p.Types(), QList<int>{0x10});
        p.ConfirmPanel(ConstantsReply("ID", 0, 0, 0, 0, 0));
        QVERIFY(p.Answer(Bytes({3})));
        QCOMPARE(p.Queue(), (QList<Command>{{0x11, Bytes({2})}}));
        QVERIFY(p.Answer(nowThere));
        QCOMPARE(p.Queue(), queued);
        if (!line.isEmpty())
            QVERIFY(p.w.Log().contains(line));
    }

    void eraseAll() {
        Panel p;
        Window& w = p.w;
        const QStringList before = w.Log();
        auto no = modal::ClickButton(QStringLiteral("&No"));
        w->ToolButton8Click();
        w->CatchUp();
        QVERIFY(no->answered);
        QCOMPARE(no->text,
                 QStringLiteral(
                     "Вы собираетесь удалить все файлы из памяти пульта!\n\rПодтвердите Ваше желание:"));
        QCOMPARE(w.Log(), before);
        QCOMPARE(engine_access::QueueSize(w->engine), 0);

        auto yes = modal::ClickButton(QStringLiteral("&Yes"));
        w->ToolButton8Click();
        w->CatchUp();
        QVERIFY(yes->answered);
        QCOMPARE(engine_access::QueueTypes(w->engine), (QList<int>{0x13, 0x10}));
        QCOMPARE(w.Log().last(), QStringLiteral("Удаление файлов..."));
    }

    void firmware() {
        Panel p;
        Window& w = p.w;
        QTemporaryDir dir;
        QByteArray image(100, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i + 1);
        const QString path = WriteFile(dir, "fw.mts", image);

        // No to the warning: no dialog, no link, nothing queued or logged.
        const QStringList before = w.Log();
        auto no = modal::ClickButton(QStringLiteral("&No"));
        w->ToolButton4Click();
        w->CatchUp();
        QCOMPARE(no->text, QStringLiteral("Все данные в пульте будут утеряны!\n\rПодтвердите операцию"));
        QCOMPARE(w.Log(), before);
        QCOMPARE(engine_access::QueueSize(w->engine), 0);

        // Yes, then a cancelled dialog: the same.
        auto yes = modal::ClickButton(QStringLiteral("&Yes"), [](QWidget*) { modal::Reject(); });
        w->ToolButton4Click();
        w->CatchUp();
        QVERIFY(yes->answered);
        QCOMPARE(w.Log(), before);
        QCOMPARE(engine_access::QueueSize(w->engine), 0);

        auto choose = modal::ClickButton(QStringLiteral("&Yes"), [=](QWidget*) { modal::ChooseFile(path); });
        w->ToolButton4Click();
        w->CatchUp();
        const QList<Command> queue = engine_access::Queue(w->engine);
        QCOMPARE(queue.size(), 9);
        for (int pass = 0; pass < 2; ++pass)
            for (int b = 0; b < 4; ++b) {
                QCOMPARE(queue[pass * 4 + b].type, pass == 0 ? 0x01 : 0x02);
                QCOMPARE(queue[pass * 4 + b].payload.left(3), Bytes({b * 32, 0, 32}));
            }
        QCOMPARE(queue[3].payload, queue[7].payload);
        QCOMPARE(queue[8].type, 0x10);
        QCOMPARE(engine_access::FrameOf(queue[0]), Frame(0x01, Block(0, image.left(32))));
        QCOMPARE(engine_access::FrameOf(queue[0]).size(), 42);
        QCOMPARE(w.Log().last(), QStringLiteral("Идет прошивка основной программы..."));
    }

    void firmwareRefusals() {
        Panel p;
        Window& w = p.w;
        QTemporaryDir dir;
        // One byte more than an image may hold: refused unread, and the job ends with the refusal.
        const QString big = WriteFile(dir, "big.mts", QByteArray(65536, 'x'));
        auto a = modal::ClickButton(QStringLiteral("&Yes"), [=](QWidget*) { modal::ChooseFile(big); });
        w->ToolButton4Click();
        w->CatchUp();
        // The job's ending, amber: the panel was not touched.
        QCOMPARE(w->StatusBar1->currentMessage(),
                 QStringLiteral("Прошивка: Прошивка не записана: файл больше 65535 байт!"));
        QCOMPARE(w->ShownStatusTone(), TForm1::StatusTone::Refusal);
        QCOMPARE(engine_access::QueueSize(w->engine), 0);
        QCOMPARE(w.Log().last(), QStringLiteral("Прошивка не записана: файл больше 65535 байт!"));
        QVERIFY(!w.Log().contains(QStringLiteral("Операция успешно завершена.")));
        // The refusal belongs to its job: the next one's own text replaces it.
        w->ToolButton1Click();
        w->CatchUp();
        QVERIFY(w->StatusBar1->currentMessage().startsWith(QStringLiteral("Обновление")));
        QCOMPARE(w->ShownStatusTone(), TForm1::StatusTone::Plain);
        w->engine.Call([](LinkEngine& e) { e.session().Interrupt(); });
        w->CatchUp();

        // A typed name of a file that does not exist: the error box names it; nothing is asked or logged.
        const QStringList before = w.Log();
        const QString missing = dir.filePath("missing.mts");
        auto b = modal::ClickButton(QStringLiteral("&Yes"), [=](QWidget*) { modal::ChooseFile(missing); });
        w->N2->trigger(); // through the menu, where the error box catches what the command raises
        w->CatchUp();
        QVERIFY(b->answered);
        // The box comes once the chosen file's reading has failed, later on a slow (sanitized) build.
        QTRY_COMPARE(ErrorBoxTexts().size(), 1);
        QVERIFY(ErrorBoxTexts().first().contains(missing));
        QCOMPARE(engine_access::QueueSize(w->engine), 0);
        QCOMPARE(w.Log(), before);
    }

    // A chosen image is checked before anything is asked of the engine: an empty one is refused, one not
    // named as an image is asked about (No the default), and the log names the image that goes.
    void imageChecks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("answer"); // empty: no question
        QTest::addColumn<bool>("queued");
        QTest::newRow("empty image") << "empty.mts" << 0 << "" << false;
        QTest::newRow("a plan, No") << "ZIMA.YP1" << 100 << "&No" << false;
        QTest::newRow("a .bin, Yes") << "fw.bin" << 100 << "&Yes" << true;
        QTest::newRow("an image") << "fw.mts" << 100 << "" << true;
    }
    void imageChecks() {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(QString, answer);
        QFETCH(bool, queued);
        QTemporaryDir dir;
        const QByteArray image(size, 'i');
        const QString path = WriteFile(dir, name, image);
        Panel p;
        const QStringList before = p.w.Log();
        std::shared_ptr<modal::Answer> asked;
        QString defaultButton;
        if (!answer.isEmpty())
            asked = modal::ClickButton(answer, [&](QWidget* w) {
                defaultButton = qobject_cast<QMessageBox*>(w)->defaultButton()->text();
            });
        p.w->QueueFirmware(path);
        p.w->CatchUp();
        if (asked) {
            QVERIFY(asked->answered);
            QCOMPARE(asked->text, Texts::FirmwareQuestion(ImageDoubt(path)));
            QCOMPARE(defaultButton, QStringLiteral("&No"));
        }
        const QStringList added = p.w.Log().mid(before.size());
        if (size == 0)
            QCOMPARE(added, QStringList{Texts::ImageEmpty(path)});
        QCOMPARE(engine_access::QueueSize(p.w->engine), queued ? 9 : 0);
        QCOMPARE(added.contains(Texts::FirmwareImageLine(ImageLabel(path, image))), queued);
    }

    // A second copy of a stored file, or a file the panel has no type for, is asked about before the
    // upload, No the default; the file as the last refresh listed it is what counts.
    void uploadQuestions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("stored"); // the panel lists the same file
        QTest::addColumn<QString>("answer");
        QTest::newRow("stored already, No") << "plan.yp1" << true << "&No";
        QTest::newRow("stored already, Yes") << "plan.yp1" << true << "&Yes";
        QTest::newRow("no type, No") << "notes.txt" << false << "&No";
        QTest::newRow("no type, Yes") << "notes.txt" << false << "&Yes";
        QTest::newRow("a new plan") << "plan.yp1" << false << "";
    }
    void uploadQuestions() {
        QFETCH(QString, name);
        QFETCH(bool, stored);
        QFETCH(QString, answer);
        QTemporaryDir dir;
        const QByteArray content(40, 'p');
        const QString path = WriteFile(dir, name, content);
        const FileInfo same = StoredFileOf(BuildFileUpload(path, content, MaxStoreSize + UploadSpaceReserve));
        const FileInfo other{0, 2, 50, QStringLiteral("ДРУГОЙ.YP1")};
        const FileInfo listed = stored ? same : other;
        Panel p;
        QVERIFY(p.StartRefresh(1));
        QVERIFY(p.Answer(FileInfoReply(0, listed.TypeCode, listed.Size, ToWin1251(listed.Name))));
        QVERIFY(p.Answer(Bytes({0x10, 0x27})));
        QVERIFY(p.Answer(ConstantsReply("ID", 0, 180, 0, 0, 0)));
        std::shared_ptr<modal::Answer> asked;
        if (!answer.isEmpty())
            asked = modal::ClickButton(answer);
        p.w->QueueFileUpload(path);
        p.w->CatchUp();
        if (asked) {
            QVERIFY(asked->answered);
            QCOMPARE(asked->text, Texts::UploadQuestion(UploadDoubts(path, content, {listed})));
            QVERIFY(asked->text.contains(stored ? QStringLiteral("уже есть в пульте")
                                                : QStringLiteral("Неизвестный тип 0h")));
        }
        const QList<int> queued = answer == QLatin1String("&No") ? QList<int>{} : QList<int>{0x10, 0x12};
        QCOMPARE(p.Types(), queued);
    }

    // The upload dialog opens again in the folder of the last file, with no file chosen: Enter out of
    // habit does not send the same file twice.
    void uploadDialogForgetsTheFile() {
        QTemporaryDir dir;
        const QString path = WriteFile(dir, "plan.yp1", QByteArray(40, 'p'));
        Panel p;
        auto chosen = modal::ChooseFile(path);
        p.w->ToolButton6Click();
        p.w->CatchUp();
        QVERIFY(chosen->answered);
        QCOMPARE(p.Types(), (QList<int>{0x10, 0x12}));
        QString folder = QStringLiteral("not seen");
        QString name = QStringLiteral("not seen");
        auto second = modal::WhenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            folder = dialog->directory().absolutePath();
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name = edit->text();
            dialog->reject();
        });
        p.w->ToolButton6Click();
        QVERIFY(second->answered);
        QCOMPARE(folder, QDir(dir.path()).absolutePath());
        QCOMPARE(name, QString());
    }

    // An upload reads the panel's count and free space first; then it queues AddFile, the count that
    // confirms it, and the data, or ends with the refusal. What no panel could take is refused at once.
    void upload_data() {
        QTest::addColumn<int>("freeSpace");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("refusal"); // what the status bar's ending says; empty: none, it runs on
        QTest::addColumn<QList<int>>("queued");
        QTest::newRow("fits") << 10000 << "plan.yp1" << 100 << ""
                              << QList<int>{0x15, 0x10, 0x16, 0x16, 0x16, 0x16, 0x10};
        QTest::newRow("more than the free space")
            << 10 << "plan.yp1" << 100 << "не помещается в память пульта" << QList<int>();
        // Refused unread, before the port opens.
        QTest::newRow("more than any store holds")
            << -1 << "plan.yp1" << 65536 << "не добавлен: файл слишком большой!" << QList<int>();
        QTest::newRow("name too long for one command")
            << -1 << QString(243, 'n') << 10 << "не добавлен: имя файла слишком длинное!" << QList<int>();
    }
    void upload() {
        QFETCH(int, freeSpace);
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(QString, refusal);
        QFETCH(QList<int>, queued);
        QTemporaryDir dir;
        const QString path = WriteFile(dir, name, QByteArray(size, 'p'));
        QVERIFY(!path.isEmpty());
        Panel p;
        auto chosen = modal::ChooseFile(path);
        p.w->ToolButton6Click();
        p.w->CatchUp();
        QVERIFY(chosen->answered);
        if (freeSpace >= 0) {
            QCOMPARE(p.Types(), (QList<int>{0x10, 0x12}));
            QCOMPARE(p.w.Log().last(), QStringLiteral("Добавление файла..."));
            QVERIFY(p.Answer(Bytes({4})));
            QVERIFY(p.Answer(Bytes({freeSpace & 0xFF, freeSpace >> 8})));
        }
        const QString status = p.w->StatusBar1->currentMessage();
        if (refusal.isEmpty()) {
            QVERIFY2(status.startsWith(QStringLiteral("Добавление файла")), qPrintable(status));
        } else {
            QVERIFY2(status.startsWith(QStringLiteral("Добавление файла: Файл \"") + path) &&
                         status.contains(refusal),
                     qPrintable(status));
            QCOMPARE(p.w->ShownStatusTone(), TForm1::StatusTone::Refusal);
        }
        QCOMPARE(p.Types(), queued);
        if (!refusal.isEmpty()) { // a refusal ends the job with its own line, never with success
            const QStringList log = p.w.Log();
            QVERIFY(std::any_of(log.begin(), log.end(),
                                [](const QString& l) { return l.startsWith(QStringLiteral("Файл \"")); }));
            QVERIFY(!log.contains(QStringLiteral("Операция успешно завершена.")));
        }
    }

    // A folder cannot be read: the error is raised for the error box and nothing is queued.
    void uploadOfAFolder() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder.yp1"));
        Window w;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, w->QueueFileUpload(dir.filePath("folder.yp1")));
        w->CatchUp();
        QCOMPARE(engine_access::QueueSize(w->engine), 0);
    }

    void constants() {
        Panel p;
        // The first read of a run carries zero constants.
        QVERIFY(p.StartRefresh(2));
        const QList<Command> refresh = p.Queue();
        QCOMPARE(refresh.last().type, 0x05);
        QCOMPARE(engine_access::FrameOf(refresh.last()), QByteArray::fromHex("5C5954571F0500001B") +
                                                             QByteArray(27, '\0') +
                                                             QByteArray::fromHex("60"));
        QVERIFY(p.Answer(FileInfoReply(0, 2, 9, "a")));
        QVERIFY(p.Answer(FileInfoReply(1, 2, 9, "b")));
        QVERIFY(p.Answer(Bytes({0x10, 0x27})));

        // The constants reply fills the panel; a plan on a number with no file is shown as that number.
        QVERIFY(p.Answer(ConstantsReply(QByteArray::fromHex("CFD3"), -3, 40000, 1, 5 /* no such file */, 1)));
        QCOMPARE(p.w->Constants->Edit1->text(), QStringLiteral("ПУ"));
        QCOMPARE(p.w->Constants->vzIntEdit2->Value(), -3);
        QCOMPARE(p.w->Constants->vzIntEdit1->Value(), -25536);
        QCOMPARE(p.w->Constants->ComboBox1->currentIndex(), 1);
        QCOMPARE(p.w->Constants->ComboBox2->currentText(), QStringLiteral("файл №6 (в пульте его нет)"));
        QCOMPARE(p.w->Constants->ComboBox3->currentIndex(), 1);
        QVERIFY(p.Types().isEmpty());

        // A save asked during a refresh waits for it: write, verify, and its own refresh.
        p.w->ToolButton1Click();
        p.w->Constants->Edit1->setText(QStringLiteral("ABC"));
        p.w->Constants->vzIntEdit2->SetValue(-5);
        p.w->Constants->vzIntEdit1->SetValue(180);
        p.w->Constants->ComboBox1->setCurrentIndex(1);
        p.w->Constants->ComboBox2->setCurrentIndex(1);
        p.w->Constants->ComboBox3->setCurrentIndex(0);
        p.w->N9->trigger();
        p.w->CatchUp();
        QCOMPARE(p.Types(), (QList<int>{0x10}));
        QCOMPARE(p.w.Log().last(), QStringLiteral("Ожидание завершения предыдущей операции..."));
        QVERIFY(p.Answer(Bytes({2})));
        QVERIFY(p.Answer(FileInfoReply(0, 2, 9, "a")));
        QVERIFY(p.Answer(FileInfoReply(1, 2, 9, "b")));
        QVERIFY(p.Answer(Bytes({0x10, 0x27})));
        QVERIFY(p.Answer(ConstantsReply(QByteArray::fromHex("CFD3"), -3, 40000, 1, 5, 1)));
        // The save starts with what it was given, not with what the refresh showed meanwhile.
        const QList<Command> queue = p.Queue();
        QCOMPARE(p.Types(), (QList<int>{0x03, 0x04, 0x10}));
        QCOMPARE(queue[0].payload.left(7), QByteArray::fromHex("00001B03414243"));
        QCOMPARE(queue[0].payload.mid(24, 6), QByteArray::fromHex("FBB400010100"));
        QCOMPARE(queue[1].payload, queue[0].payload);
    }

    // A save writes only what the panel can hold, by the same rules as the command line, and only once this
    // panel's constants are known; a refusal is one line, and nothing is asked of the engine.
    void saveRefusals_data() {
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("daylight");
        QTest::addColumn<int>("plan1");
        QTest::addColumn<QString>("line"); // empty: the save goes ahead
        QTest::newRow("within the rules") << true << "ПУЛЬТ-1" << 180 << 1 << 0 << "";
        QTest::newRow("panel not read yet")
            << false << "ПУЛЬТ-1" << 180 << 1 << 0 << Texts::ConstantsNotRead();
        QTest::newRow("identifier outside Windows-1251")
            << true << "ПУЛЬТ-路口" << 180 << 1 << 0
            << Texts::ConstantsNotSaved(Texts::IdentifierCharacter(QStringLiteral("路")));
        QTest::newRow("identifier of 21 characters")
            << true << QString(21, 'A') << 180 << 1 << 0
            << Texts::ConstantsNotSaved(Texts::IdentifierTooLong(20, 21));
        QTest::newRow("time zone beyond 16 bits")
            << true << "ПУЛЬТ-1" << 40000 << 1 << 0
            << Texts::ConstantsNotSaved(Texts::ValueOutOfRange(Texts::FieldTimeZone(), 40000, -32768, 32767));
        QTest::newRow("no daylight mode chosen")
            << true << "ПУЛЬТ-1" << 180 << -1 << 0
            << Texts::ConstantsNotSaved(Texts::ValueOutOfRange(Texts::FieldDaylight(), -1, 0, 1));
    }
    void saveRefusals() {
        QFETCH(bool, read);
        QFETCH(QString, identifier);
        QFETCH(int, zone);
        QFETCH(int, daylight);
        QFETCH(int, plan1);
        QFETCH(QString, line);
        Panel p;
        if (read)
            QVERIFY(RefreshPlanAndProgram(p, ConstantsReply("ID", 0, 60, 0, 0, 0)));
        p.w->Constants->Edit1->setText(identifier);
        p.w->Constants->vzIntEdit1->SetValue(zone);
        p.w->Constants->ComboBox1->setCurrentIndex(daylight);
        p.w->Constants->ComboBox2->setCurrentIndex(plan1);
        const QStringList before = p.w.Log();
        p.w->N9->trigger();
        p.w->CatchUp();
        if (line.isEmpty()) {
            QCOMPARE(p.Types(), (QList<int>{0x03, 0x04, 0x10}));
            return;
        }
        QVERIFY(p.Types().isEmpty());
        QCOMPARE(p.w.Log(), before + QStringList{line});
    }

    // A correction typed beyond a signed byte stays as typed, is marked, and a save refuses it with the
    // line the command line prints for the same value; nothing is cut to 127.
    void correctionIsRefusedNotCut() {
        Panel p;
        QVERIFY(RefreshTwoFiles(p, ConstantsReply("ID", 0, 180, 0, 0, 0)));
        TvzIntEdit* box = p.w->Constants->vzIntEdit2;
        box->selectAll();
        QTest::keyClicks(box, "500");
        QCOMPARE(box->text(), QStringLiteral("500"));
        QCOMPARE(box->Value(), 500);
        const QString rule = Texts::ValueOutOfRange(Texts::FieldCorrection(), 500, -128, 127);
        QCOMPARE(box->toolTip(), rule);
        p.w->N9->trigger();
        p.w->CatchUp();
        QVERIFY(p.Types().isEmpty());
        QCOMPARE(p.w.Log().last(), QStringLiteral("Константы не записаны (") + rule + QStringLiteral(")!"));
        box->selectAll();
        QTest::keyClicks(box, "-128");
        QCOMPARE(box->Value(), -128);
        QCOMPARE(box->toolTip(), QString());
    }

    // What the panel can hold but is most likely a slip is asked about, No the default; a plan left as the
    // panel holds it is not: a program under plan 1 does not stop a change of the time zone.
    void saveQuestions_data() {
        QTest::addColumn<int>("readPlan1"); // the plan the panel holds: file a (0) or the program b (1)
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("plan1");
        QTest::addColumn<QString>("answer"); // empty: no question
        QTest::addColumn<QStringList>("doubts");
        const QString program = Texts::PlanNotAnnual(1, 2, "b", Texts::FileTypeProgram());
        QTest::newRow("20000 minutes, No")
            << 0 << 20000 << 0 << "&No" << QStringList{Texts::TimeZoneUnlikely(20000)};
        QTest::newRow("20000 minutes, Yes")
            << 0 << 20000 << 0 << "&Yes" << QStringList{Texts::TimeZoneUnlikely(20000)};
        QTest::newRow("plan 1 to the program, No") << 0 << 180 << 1 << "&No" << QStringList{program};
        QTest::newRow("plan 1 to the program, Yes") << 0 << 180 << 1 << "&Yes" << QStringList{program};
        QTest::newRow("the program under plan 1 kept, zone changed") << 1 << 240 << 1 << "" << QStringList();
    }
    void saveQuestions() {
        QFETCH(int, readPlan1);
        QFETCH(int, zone);
        QFETCH(int, plan1);
        QFETCH(QString, answer);
        QFETCH(QStringList, doubts);
        Panel p;
        QVERIFY(RefreshPlanAndProgram(p, ConstantsReply("ID", 0, 180, 0, readPlan1, 0)));
        p.w->Constants->vzIntEdit1->SetValue(zone);
        p.w->Constants->ComboBox2->setCurrentIndex(plan1);
        std::shared_ptr<modal::Answer> asked;
        QString defaultButton;
        if (!answer.isEmpty())
            asked = modal::ClickButton(answer, [&](QWidget* w) {
                defaultButton = qobject_cast<QMessageBox*>(w)->defaultButton()->text();
            });
        p.w->N9->trigger();
        p.w->CatchUp();
        if (asked) {
            QVERIFY(asked->answered);
            QCOMPARE(asked->text, Texts::ConstantsQuestion(doubts));
            QCOMPARE(defaultButton, QStringLiteral("&No"));
        }
        if (answer == QLatin1String("&No")) {
            QVERIFY(p.Types().isEmpty());
            return;
        }
        QCOMPARE(p.Types(), (QList<int>{0x03, 0x04, 0x10}));
        const QByteArray payload = p.Queue().first().payload;
        QCOMPARE(payload.mid(25, 2), Bytes({zone & 0xFF, (zone >> 8) & 0xFF}));
        QCOMPARE(int(payload[28]), plan1);
    }

    // The plan choosers end with "нет"; a plan on a number the store has no file for is that number, and a
    // save that leaves it writes it back unchanged, while "нет" writes 255.
    void planChoosers() {
        {
            Panel p;
            QVERIFY(RefreshTwoFiles(p, ConstantsReply("ID", 0, 180, 0, 3, 255)));
            QCOMPARE(p.w->Constants->ComboBox2->count(), 4);
            QCOMPARE(p.w->Constants->ComboBox2->itemText(2), QStringLiteral("нет"));
            QCOMPARE(p.w->Constants->ComboBox2->currentText(), QStringLiteral("файл №4 (в пульте его нет)"));
            QCOMPARE(p.w->Constants->ComboBox3->count(), 3);
            QCOMPARE(p.w->Constants->ComboBox3->currentText(), QStringLiteral("нет"));
            p.w->N9->trigger();
            p.w->CatchUp();
            QCOMPARE(QueuedPlanBytes(p), Bytes({3, 255}));
        }
        Panel q;
        QVERIFY(RefreshTwoFiles(q, ConstantsReply("ID", 0, 180, 0, 1, 0)));
        q.w->Constants->ComboBox2->setCurrentIndex(
            q.w->Constants->ComboBox2->findText(QStringLiteral("нет")));
        q.w->N9->trigger();
        q.w->CatchUp();
        QCOMPARE(QueuedPlanBytes(q), Bytes({255, 0}));
    }

    // A verify reply that reports a mismatch ends the firmware job: the rest of the queue is dropped.
    void failedVerificationStopsTheJob() {
        Panel p;
        QVERIFY(p.StartRefresh(0));
        QVERIFY(p.Answer(Bytes({0x10, 0x27})));
        QVERIFY(p.Answer(ConstantsReply("ID", 0, 0, 0, 0, 0)));
        QVERIFY(p.Types().isEmpty());
        QTemporaryDir dir;
        p.w->QueueFirmware(WriteFile(dir, "fw.mts", QByteArray(64, 'f')));
        p.w->CatchUp();
        QCOMPARE(p.Types(), (QList<int>{0x01, 0x01, 0x02, 0x02, 0x10}));
        p.ConfirmPanel(ConstantsReply("ID", 0, 0, 0, 0, 0));
        QVERIFY(p.Answer(Bytes({0x00, 0, 0})));
        QVERIFY(p.Answer(Bytes({0x20, 0, 0})));
        QVERIFY(p.Answer(Bytes({0x00, 0, 0}))); // verified
        QCOMPARE(p.Types(), (QList<int>{0x02, 0x10}));
        QVERIFY(p.Answer(Bytes({0x20, 0, 1}))); // a mismatch
        QVERIFY(p.Types().isEmpty());
        const QStringList log = p.w.Log();
        QCOMPARE(log.mid(log.indexOf("Ошибка верификации записанных данных!")),
                 (QStringList{"Ошибка верификации записанных данных!", "Очередь команд очищена!",
                              "Первое расхождение по адресу 32: повторите прошивку.", "Закрытие порта связи",
                              "Порт связи закрыт"}));
        QCOMPARE(log.count("Операция успешно завершена."), 1); // the refresh's only
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TstPanelCommands>(argc, argv);
}
#include "tst_panel_commands.moc"
