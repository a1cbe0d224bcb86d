// The window's file-store, firmware and constants operations with no modem attached: what they queue, show
// and log, and how they refuse bad input.
#include "device/firmware.h"
#include "link/message_types.h"
#include "link/frame.h"
#include "support/modal.h"
#include "support/wire.h"
#include "ui/vzEdit.h"
#include "window/window_fixture.h"

#include <QStatusBar>
#include <QTableWidget>

namespace {

// Takes ints so that values above 127 need no cast at the call; each keeps its low eight bits, so
// 255 becomes the byte FF.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The result is built on a pointer into bytes, so the array must outlive its use. Passing
// View(Bytes(...)) straight to a handler is fine, because the temporary lives until the call's
// full expression ends.
ReplyPayload View(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

// The queue as (type, payload) pairs.
QList<QPair<int, QByteArray>> Queue(TForm1& w) {
    // A command's Length counts its Type byte as well, so the payload is Length - 1 bytes; a
    // command pushed with length 1 comes out here with an empty payload.
    QList<QPair<int, QByteArray>> out;
    const CommandQueue& q = w.link.queue();
    for (int i = 0; i < q.size(); ++i)
        out.append({q.at(i).Type, QByteArray(reinterpret_cast<const char*>(q.at(i).Payload), q.at(i).Length - 1)});
    return out;
}

QList<int> Types(TForm1& w) {
    QList<int> out;
    for (const auto& c : Queue(w))
        out << c.first;
    return out;
}

// The frame the head command goes out as.
QByteArray HeadFrame(TForm1& w) {
    const QueuedCommand& c = w.link.queue().head();
    std::uint8_t frame[MaxFrameSize];
    // BuildFrame returns the size of the whole frame, which is the payload plus seven: four
    // signature bytes, Length, Type and checksum. A 35-byte block payload gives 42.
    const int n = BuildFrame(c.Type, {c.Payload, std::size_t(c.Length - 1)}, frame);
    return QByteArray(reinterpret_cast<const char*>(frame), n);
}

// Returns an empty path on failure. The file is closed, and so flushed, when f goes out of scope,
// before the caller hands the path to the window.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return {};
    return path;
}

} // namespace

// Each test builds its own Window and drives it by clicks, menu actions or direct calls to the
// reply handlers with raw payload bytes, then reads back the command queue, the widgets and the
// log. With no modem nothing retires a command, so the queue keeps what an operation put there
// until a test or a handler clears it. Answers to modal boxes are set up before the click that
// opens them, because the click does not return while the box is open.
class TstPanelCommands : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so it runs ahead of every
    // Window built here.
    void init() { RemoveSettings(); }

    // A count reply rebuilds the table and choosers from scratch and queues the rest of the refresh.
    void fileCountReply_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("empty store") << 0;
        QTest::newRow("three files") << 3;
        // The largest count the reply's single byte can carry; it must be read as unsigned and
        // give 257 rows.
        QTest::newRow("255 files") << 255;
    }
    void fileCountReply() {
        QFETCH(int, count);
        Window w;
        w->ResetFileGrid();
        // Leftovers from an earlier listing. With three files the table shrinks to five rows and
        // row 4 survives the resize, so the old text there shows whether the cells were really
        // cleared.
        w->StringGrid1->setRowCount(9);
        w->SetGridCell(1, 4, QStringLiteral("old"));
        w->ComboBox2->addItem(QStringLiteral("old"));
        w->ComboBox3->addItem(QStringLiteral("old"));
        w->OnFileCountReply(View(Bytes({count})));
        // One header row, one row for each file and a last row for the free space text.
        QCOMPARE(w->StringGrid1->rowCount(), count + 2);
        QCOMPARE(w->GridCell(0, 0), QStringLiteral("№№"));
        for (int row = 1; row < count + 2; ++row)
            QVERIFY(w->GridCell(1, row).isEmpty());
        QCOMPARE(w->ComboBox2->count(), 0);
        QCOMPARE(w->ComboBox3->count(), 0);
        const auto queue = Queue(*w);
        // One GetFileInfo for each file, with its zero-based index as payload, then GetFreeSpace
        // and ReadConstants. An empty store still queues those last two.
        QCOMPARE(queue.size(), count + 2);
        for (int i = 0; i < count; ++i)
            QCOMPARE(queue[i], (QPair<int, QByteArray>{0x11, Bytes({i})}));
        QCOMPARE(queue[count].first, 0x12);
        QCOMPARE(queue[count + 1].first, 0x05);
    }

    void fileInfoAndFreeSpace() {
        Window w;
        w->OnFileCountReply(View(Bytes({3})));
        // Index 2 arrives first: the row follows the index, the chooser items the order of arrival.
        w->OnFileInfoReply(View(Bytes({2, 0, 0x00, 0x80, 0xFF, 0xFF, 3}) + QByteArray::fromHex("cff3eb")));
        // After the index and a zero byte come type and size, low byte first, then the name's
        // length and the name. CD AB is therefore type ABCDh, and 10, 0 is a size of 10.
        w->OnFileInfoReply(View(Bytes({0, 0, 0xCD, 0xAB, 10, 0, 1, 'A'})));
        w->OnFileInfoReply(View(Bytes({1, 0, 0x00, 0x00, 0, 0}))); // too short: an empty item keeps the indexes
        QCOMPARE(w->GridCell(0, 3), QStringLiteral("3"));
        QCOMPARE(w->GridCell(1, 3), QStringLiteral("Пул"));
        QCOMPARE(w->GridCell(2, 3), QStringLiteral("Программа"));
        QCOMPARE(w->GridCell(3, 3), QStringLiteral("65535 б."));
        QCOMPARE(w->GridCell(2, 1), QStringLiteral("Неизвестный тип ABCDh"));
        // The short reply for index 1 leaves its table row, row 2, blank, although it still adds
        // an item to the choosers.
        QVERIFY(w->GridCell(0, 2).isEmpty());
        QCOMPARE(w->ComboBox2->count(), 3);
        QCOMPARE(w->ComboBox3->itemText(0), QStringLiteral("Пул"));
        QCOMPARE(w->ComboBox3->itemText(1), QStringLiteral("A"));

        w->OnFreeSpaceReply(View(Bytes({0xFF, 0xFF})));
        QCOMPARE(w->GridCell(1, 4), QStringLiteral("Свободно - 65535 байт"));
        // FF FF is read as unsigned; a signed reading would give -1 and make every upload look too
        // large.
        QCOMPARE(w->FreeSpace, 65535);
        w->OnFreeSpaceReply(View(Bytes({0x01}))); // too short: nothing changes
        QCOMPARE(w->FreeSpace, 65535);
    }

    void removal() {
        Window w;
        w->OnFileCountReply(View(Bytes({3})));
        // Drops the refresh commands queued by the count reply, so that what is compared below
        // comes from the double-clicks alone.
        w->link.queue().ClearQueue();
        const QList<QPair<int, QByteArray>> none;
        // With three files, row 0 is the header and row 4 the free space line; neither stands for
        // a file, so a double-click there must queue nothing.
        for (int row : {0, 4}) {
            w->StringGrid1->setCurrentCell(row, 1);
            w->StringGrid1DblClick();
            QCOMPARE(Queue(*w), none);
        }
        w->StringGrid1->setCurrentCell(3, 1);
        w->StringGrid1DblClick();
        // Row 3 is file index 2. The count request behind the removal starts a new refresh, since
        // the indexes in the table no longer hold once a file is gone.
        QCOMPARE(Queue(*w), (QList<QPair<int, QByteArray>>{{0x14, Bytes({2})}, {0x10, {}}}));
    }

    void eraseAll() {
        Window w;
        const QStringList before = w.Log();
        auto no = modal::ClickButton(QStringLiteral("&No"));
        w->ToolButton8Click();
        // Proves that the box appeared. Without this, the unchanged log and empty queue would also
        // pass if the click did nothing.
        QVERIFY(no->answered);
        QCOMPARE(no->text, QStringLiteral("Вы собираетесь удалить все файлы из памяти пульта!\n\rПодтвердите Ваше желание:"));
        QCOMPARE(w.Log(), before);
        QVERIFY(w->link.queue().empty());

        auto yes = modal::ClickButton(QStringLiteral("&Yes"));
        w->ToolButton8Click();
        QVERIFY(yes->answered);
        QCOMPARE(Types(*w), QList<int>{0x13});
        QCOMPARE(w.Log().last(), QStringLiteral("Удаление файлов..."));
    }

    void firmware() {
        Window w;
        QTemporaryDir dir;
        QByteArray image(100, '\0');
        // Bytes 1 to 100, all different and none zero, so a shifted or padded block cannot be
        // mistaken for the right one.
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i + 1);
        const QString path = WriteFile(dir, "fw.mts", image);

        // No to the warning: no dialog, no link, nothing queued or logged.
        const QStringList before = w.Log();
        auto no = modal::ClickButton(QStringLiteral("&No"));
        w->ToolButton4Click();
        QCOMPARE(no->text, QStringLiteral("Все данные в пульте будут утеряны!\n\rПодтвердите операцию"));
        QCOMPARE(w.Log(), before);
        QVERIFY(w->link.queue().empty());

        // Yes, then a cancelled dialog: the same.
        auto yes = modal::ClickButton(QStringLiteral("&Yes"), [](QWidget*) { modal::Reject(); });
        w->ToolButton4Click();
        QVERIFY(yes->answered);
        QCOMPARE(w.Log(), before);
        QVERIFY(w->link.queue().empty());

        // The file dialog opens only after the warning is confirmed, so its answer is set up from
        // inside the callback of the first one.
        auto choose = modal::ClickButton(QStringLiteral("&Yes"), [=](QWidget*) { modal::ChooseFile(path); });
        w->ToolButton4Click();
        const auto queue = Queue(*w);
        // 100 bytes make four blocks, at 0, 32, 64 and 96. Each is written once and verified once,
        // and a file count request closes the job: 4 + 4 + 1.
        QCOMPARE(queue.size(), 9);
        // All blocks are written before the first is verified, so the second half of the queue
        // repeats the first with type 0x02.
        for (int pass = 0; pass < 2; ++pass)
            for (int b = 0; b < 4; ++b) {
                QCOMPARE(queue[pass * 4 + b].first, pass == 0 ? 0x01 : 0x02);
                // A block starts with its address, low byte first, and its byte count. The last
                // block holds only four bytes of the image but still announces 32.
                QCOMPARE(queue[pass * 4 + b].second.left(3), Bytes({b * 32, 0, 32}));
            }
        // Checked on the last, partly filled block: whatever fills its end must be the same in
        // both passes, or verification would compare different data.
        QCOMPARE(queue[3].second, queue[7].second);
        QCOMPARE(queue[8].first, 0x10);
        QCOMPARE(HeadFrame(*w), Frame(0x01, Block(0, image.left(32))));
        QCOMPARE(HeadFrame(*w).size(), 42);
        QCOMPARE(w.Log().last(), QStringLiteral("Идет прошивка основной программы..."));
    }

    void firmwareRefusals() {
        Window w;
        QTemporaryDir dir;
        // One byte more than a 16-bit size can express.
        const QString big = WriteFile(dir, "big.mts", QByteArray(65536, 'x'));
        auto a = modal::ClickButton(QStringLiteral("&Yes"), [=](QWidget*) { modal::ChooseFile(big); });
        w->ToolButton4Click();
        QCOMPARE(w->StatusBar1->currentMessage(), QStringLiteral("Файл слишком большой!"));
        QCOMPARE(Types(*w), QList<int>{0x10}); // the refresh is queued all the same
        QCOMPARE(w.Log().last(), QStringLiteral("Идет прошивка основной программы..."));

        // A typed name of a file that does not exist: the error box names it; nothing queued or logged.
        w->link.queue().ClearQueue();
        const QStringList before = w.Log();
        const QString missing = dir.filePath("missing.mts");
        auto b = modal::ClickButton(QStringLiteral("&Yes"), [=](QWidget*) { modal::ChooseFile(missing); });
        w->N2->trigger(); // through the menu, where the error box catches what the command raises
        QVERIFY(b->answered);
        QCOMPARE(ErrorBoxTexts().size(), 1);
        QVERIFY(ErrorBoxTexts().first().contains(missing));
        QVERIFY(w->link.queue().empty());
        // The only new lines are those of the failed port opening, so the link is tried although
        // the file is missing, while the line announcing the firmware job is not reached.
        QCOMPARE(w.Log().mid(before.size()),
                 (QStringList{"Открытие портa связи:", "Порт связи не может быть открыт."}));
    }

    void uploadRefusals() {
        Window w;
        QTemporaryDir dir;
        const QString plan = WriteFile(dir, "plan.yp1", QByteArray(100, 'p'));
        w->FreeSpace = 10; // far below what the file needs
        auto a = modal::ChooseFile(plan);
        w->ToolButton6Click();
        QVERIFY(a->answered);
        QCOMPARE(w->StatusBar1->currentMessage(), QStringLiteral("Файл слишком большой"));
        QVERIFY(w->link.queue().empty());
        QCOMPARE(w.Log().last(), QStringLiteral("Добавление файла..."));

        // A directory, and a name too long for one command: nothing queued.
        QDir(dir.path()).mkdir("folder.yp1");
        // Enough room for everything below, so a refusal from here on is not about space.
        w->FreeSpace = 10000;
        // Called directly rather than through the menu, so the exception reaches the macro instead
        // of ending in an error box.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, w->QueueFileUpload(dir.filePath("folder.yp1")));
        QVERIFY(w->link.queue().empty());
        const QString longName = WriteFile(dir, QString(243, 'n'), QByteArray(10, 'x'));
        // Makes sure the file system accepted the name; otherwise the next call would be tested on
        // a missing file.
        QVERIFY(!longName.isEmpty());
        w->QueueFileUpload(longName);
        QCOMPARE(w->StatusBar1->currentMessage(), QStringLiteral("Имя файла слишком длинное"));
        QVERIFY(w->link.queue().empty());

        // One that fits: AddFile, then the data blocks.
        w->QueueFileUpload(plan);
        QCOMPARE(Types(*w), (QList<int>{0x15, 0x16, 0x16, 0x16, 0x16}));
    }

    void constants() {
        Window w;
        // The first read of a run carries zero constants.
        w->RequestConstants();
        // Length 1F is 31: the Type byte, three header bytes and 27 constants. The bytes before
        // the checksum add up to 19F, and the complement of 9F is 60.
        QCOMPARE(HeadFrame(*w), QByteArray::fromHex("5C5954571F0500001B") + QByteArray(27, '\0') +
                                    QByteArray::fromHex("60"));
        w->link.queue().ClearQueue();

        // Two files give each chooser two items, so that index 1 can be selected below.
        w->OnFileCountReply(View(Bytes({2})));
        w->OnFileInfoReply(View(Bytes({0, 0, 2, 0, 9, 0, 1, 'a'})));
        w->OnFileInfoReply(View(Bytes({1, 0, 2, 0, 9, 0, 1, 'b'})));
        w->link.queue().ClearQueue();
        w->Edit1->setText(QStringLiteral("ABC"));
        w->vzIntEdit2->SetValue(-5);
        w->vzIntEdit1->SetValue(180);
        w->ComboBox1->setCurrentIndex(1);
        w->ComboBox2->setCurrentIndex(1);
        w->ComboBox3->setCurrentIndex(0);
        w->N9->trigger();
        const auto queue = Queue(*w);
        QCOMPARE(Types(*w), (QList<int>{0x03, 0x04, 0x10}));
        QCOMPARE(queue[0].second.left(7), QByteArray::fromHex("00001B03414243"));
        // Offset 24 holds -5 as the signed byte FB, then 180 low byte first as B4 00, then the
        // indexes of the three combo boxes: 1, 1 and 0.
        QCOMPARE(queue[0].second.mid(24, 6), QByteArray::fromHex("FBB400010100"));
        QCOMPARE(queue[1].second, queue[0].second);

        // A reply fills the panel and drops whatever is still queued.
        QByteArray reply = QByteArray::fromHex("00001B") + QByteArray(27, '\0');
        reply[3] = 2;
        reply[4] = char(0xCF);
        reply[5] = char(0xD3);
        reply[24] = char(-3);
        reply[25] = char(0x40);
        // 40 9C is 9C40h, or 40000 unsigned; the panel reads it as a signed 16-bit number, 40000 -
        // 65536 = -25536.
        reply[26] = char(0x9C);
        reply[27] = 1;
        reply[28] = 5; // no such file
        reply[29] = 1;
        w->OnReadConstantsReply(View(reply));
        QCOMPARE(w->Edit1->text(), QStringLiteral("ПУ"));
        QCOMPARE(w->vzIntEdit2->Value(), -3);
        QCOMPARE(w->vzIntEdit1->Value(), -25536);
        QCOMPARE(w->ComboBox1->currentIndex(), 1);
        // Index 5 is beyond the two listed files, so the chooser ends with no selection instead of
        // keeping the earlier one.
        QCOMPARE(w->ComboBox2->currentIndex(), -1);
        QCOMPARE(w->ComboBox3->currentIndex(), 1);
        QVERIFY(w->link.queue().empty());
        QCOMPARE(w.Log().last(), QStringLiteral("Очередь команд очищена!"));

        // Count 26: the panel stays as it was.
        reply[2] = 26;
        // If the reply were accepted, a text length of 1 would cut the text to its first letter,
        // so the unchanged two letters show that it was ignored.
        reply[3] = 1;
        w->OnReadConstantsReply(View(reply));
        QCOMPARE(w->Edit1->text(), QStringLiteral("ПУ"));
    }

    // The value travels as one signed byte, where 200 would be C8 and read back as -56. The keys
    // arrive one at a time, so the limits must hold during typing and not only in SetValue.
    void correctionStaysInASignedByte() {
        Window w;
        w->vzIntEdit2->clear();
        QTest::keyClicks(w->vzIntEdit2, "200");
        QCOMPARE(w->vzIntEdit2->text(), QStringLiteral("127"));
        w->vzIntEdit2->SetValue(0); // from "0", a lone "-" stays while the digits follow
        w->vzIntEdit2->selectAll();
        QTest::keyClicks(w->vzIntEdit2, "-200");
        QCOMPARE(w->vzIntEdit2->text(), QStringLiteral("-128"));
    }

    void failedVerificationStopsTheJob() {
        Window w;
        // Length 4 is the Type byte plus three payload bytes; it is passed explicitly because the
        // literal contains a zero byte.
        w->PushCommand(0x02, reinterpret_cast<const std::uint8_t*>("\x20\x00\x20"), 4);
        w->PushCommand(0x10, nullptr, 1);
        w->OnVerifyReply(View(Bytes({0x20, 0, 0})));
        // A last byte of 0 means the block matched. The handler leaves the queue alone then, as
        // retiring the head is not its work.
        QCOMPARE(w->link.queue().size(), 2);
        w->OnVerifyReply(View(Bytes({0x20, 0, 1})));
        // A last byte of 1 is a mismatch and drops the whole queue, the count request included, so
        // nothing more of the job goes out.
        QVERIFY(w->link.queue().empty());
        QCOMPARE(w.Log().mid(w.Log().size() - 2),
                 (QStringList{"Ошибка верификации записанных данных!", "Очередь команд очищена!"}));
    }
};

// These tests build widgets, which need a QApplication, so the QTEST_APPLESS_MAIN of the link
// tests would not do here.
int main(int argc, char** argv) { return RunWindowTest<TstPanelCommands>(argc, argv); }
#include "tst_panel_commands.moc"
