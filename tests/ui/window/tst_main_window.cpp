// The main window: start-up sequence and its log, the time-zone box at start-up, the log's bounds, the exit
// question and the other destructive ones, command routing, the queue indicator, Qt's own texts.
#include "sim/pseudo_terminal.h"
#include "support/engine_access.h"
#include "support/modal.h"
#include "window_fixture.h"

#include "texts/link_texts.h"
#include "texts/window_texts.h"
#include "ui/vzEdit.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimeZone>
#include <QToolButton>
#include <QTranslator>

#include <cstdio>

namespace {

// The test re-runs this program with it to start the window once and print the time-zone box's value:
// each zone is tried in a process of its own, as Qt may keep the zone it read first for the process's life.
const char StartUpTimeZoneArgument[] = "--print-start-up-time-zone";

int PrintStartUpTimeZone(int argc, char** argv) {
    WindowTestEnvironment environment;
    TApplication app(argc, argv);
    SetUpApplication(app);
    Window w;
    w->show();
    w->CatchUp();
    std::printf("%d\n", w->Constants->vzIntEdit1->Value());
    return 0;
}

} // namespace

class TstMainWindow : public QObject {
    Q_OBJECT
private slots:
    void startUp_data();
    void startUp();
    void startUpTimeZone_data();
    void startUpTimeZone();
    void logKeepsTheNewestLines_data();
    void logKeepsTheNewestLines();
    void newLineAfterTypedText();
    void exitQuestion_data();
    void exitQuestion();
    void destructiveQuestionsDefaultToNo_data();
    void destructiveQuestionsDefaultToNo();
    void exitCutsTheRunningJob();
    void settingsFromMenuAndToolButton_data();
    void settingsFromMenuAndToolButton();
    void queueIndicator();
    void errorEscapingAHandlerShowsTheBox();
    void openDialogs_data();
    void openDialogs();
    void qtTextsInTheUsersLanguage();
};

void TstMainWindow::startUp_data() {
    QTest::addColumn<QByteArray>("settings"); // "%PTY%" stands for a free pseudo-terminal
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("afterWatchdog");

    const QStringList failed = {"Открытие портa связи:", "Порт связи не может быть открыт."};
    // A port that cannot be opened ends the start-up reading at once: nothing waits for a later open, and
    // no watchdog counts. With no port chosen yet, the log says where to choose one.
    QTest::newRow("nothing stored") << QByteArray()
                                    << (QStringList{"Запуск программы", "Загрузка конфигурации...",
                                                    "Загрузка конфигурации завершена."} +
                                        failed + QStringList{Texts::NoPortChosen()})
                                    << QStringList{};
    QTest::newRow("stored port opens")
        << QByteArray("[General]\nComPort=%PTY%\n")
        << QStringList{"Запуск программы",      "Загрузка конфигурации...",
                       "  настройки порта;",    "Загрузка конфигурации завершена.",
                       "Открытие портa связи:", "Порт связи открыт. (%PTY%)"}
        << QStringList{"Модем не подключен!", "Закрытие порта связи", "Порт связи закрыт"};
    QTest::newRow("stored port missing")
        << QByteArray("[General]\nComPort=/dev/no-such-port\n")
        << (QStringList{"Запуск программы", "Загрузка конфигурации...", "  настройки порта;",
                        "Загрузка конфигурации завершена."} +
            failed)
        << QStringList{};
}

void TstMainWindow::startUp() {
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, afterWatchdog);
    PseudoTerminal pty;
    QVERIFY(!pty.SlavePath().isEmpty());
    if (settings.isEmpty())
        RemoveSettings();
    else
        WriteSettings(settings.replace("%PTY%", pty.SlavePath().toUtf8()));
    expected.replaceInStrings("%PTY%", pty.SlavePath());

    Window w;
    // Before the first show only the construction line is there, and the controls show their start state.
    QCOMPARE(w.Log(), QStringList{"Запуск программы"});
    QCOMPARE(w->Label4->text(), QString("Очередь команд:"));
    QCOMPARE(w->ProgressBar1->maximum(), 100);
    QCOMPARE(w->ProgressBar1->value(), 0);
    QCOMPARE(w->Files->StringGrid1->rowCount(), 2);
    QCOMPARE(w->Constants->ComboBox1->currentText(), QString("Нет"));
    QCOMPARE(w->Constants->vzIntEdit1->Value(), 0);

    w->show();
    w->CatchUp();
    QCOMPARE(w.Log(), expected);
    if (settings.isEmpty()) {
        // The first start points to the settings in the status bar too, not at a port with no name.
        QCOMPARE(w->StatusBar1->currentMessage(),
                 QString("Порт связи не выбран: выберите его в меню Настройка → Связь."));
        QCOMPARE(w->ShownStatusTone(), TForm1::StatusTone::Refusal);
    }
    QCOMPARE(engine_access::PortOpen(w->engine), expected.last().startsWith("Порт связи открыт."));
    // RTS goes up with every successful open.
    QCOMPARE(engine_access::RtsRequested(w->engine), expected.last().startsWith("Порт связи открыт."));
    const int offset = QTimeZone::systemTimeZone().standardTimeOffset(QDateTime::currentDateTimeUtc()) / 60;
    QCOMPARE(w->Constants->vzIntEdit1->Value(), offset);
    QCOMPARE(w->Files->StringGrid1->rowCount(), 2);
    const QStringList header = {"№№", "Исходное местоположение файла", "Тип файла", "Размер"};
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(w->Files->Cell(c, 0), header[c]);
        QCOMPARE(w->Files->Cell(c, 1), QString());
    }

    // A short watchdog from here on, so its tick comes soon.
    engine_access::SetWatchdogInterval(w->engine, 300);
    QTRY_COMPARE(w.Log(), expected + afterWatchdog);
    QVERIFY(!engine_access::PortOpen(w->engine));
    // A second show (after hiding) is not a start-up.
    w->hide();
    w->show();
    w->CatchUp();
    QCOMPARE(w.Log(), expected + afterWatchdog);
}

void TstMainWindow::startUpTimeZone_data() {
    QTest::addColumn<QString>("zone");
    QTest::addColumn<int>("minutes");
    QTest::newRow("Moscow, no daylight time") << "Europe/Moscow" << 180;
    // One of the two is on daylight time whatever the date: its standard offset still counts.
    QTest::newRow("Berlin") << "Europe/Berlin" << 60;
    QTest::newRow("Sydney") << "Australia/Sydney" << 600;
    QTest::newRow("New York, west of Greenwich") << "America/New_York" << -300;
}

// The time-zone box after start-up: the standard offset of the system's zone, in minutes east of UTC.
void TstMainWindow::startUpTimeZone() {
    QFETCH(QString, zone);
    QFETCH(int, minutes);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), zone);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(StartUpTimeZoneArgument)});
    QVERIFY2(child.waitForFinished(120000), qPrintable(child.errorString()));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray::number(minutes));
}

void TstMainWindow::logKeepsTheNewestLines_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("length");
    QTest::newRow("10,000 short lines: the line bound") << 10000 << 40;
    QTest::newRow("long lines: the character bound") << 1000 << 1000;
}

// However much the engine reports, the log takes every line: the oldest go, the newest is shown, and the
// user can still type into it and clear it.
void TstMainWindow::logKeepsTheNewestLines() {
    QFETCH(int, lines);
    QFETCH(int, length);
    RemoveSettings();
    Window w;
    w->show();
    w->CatchUp();
    const auto line = [&](int i) { return QStringLiteral("%1 ").arg(i).leftJustified(length, QChar(u'ж')); };
    for (int i = 1; i <= lines; ++i)
        w->AddLog(line(i));

    const QStringList log = w.Log();
    QCOMPARE(log.last(), line(lines));
    QVERIFY(!log.contains(QStringLiteral("Запуск программы")));
    QVERIFY(log.size() <= TForm1::MemoMaxLines);
    QVERIFY(w->Memo1->toPlainText().size() <= TForm1::MemoMaxChars);
    // Bounded, not emptied: the lines before the newest are there, in order.
    QVERIFY(log.size() > 100);
    QCOMPARE(log[log.size() - 2], line(lines - 1));
    QScrollBar* bar = w->Memo1->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    w->Memo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->Memo1, "typed");
    QCOMPARE(w.Log().last(), QStringLiteral("typed"));
    w->Memo1->clear();
    w->AddLog(QStringLiteral("Модем не подключен!"));
    QCOMPARE(w.Log(), QStringList{"Модем не подключен!"});
}

void TstMainWindow::newLineAfterTypedText() {
    Window w;
    w->Memo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->Memo1, "  typed note");
    w->AddLog(QStringLiteral("  настройки порта;"));
    QCOMPARE(w.Log(), (QStringList{"Запуск программы", "  typed note", "  настройки порта;"}));
    QVERIFY(w->Memo1->toPlainText().endsWith('\n'));
}

void TstMainWindow::exitQuestion_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("stays");
    QTest::newRow("Выход, No") << true << "&No" << true;
    QTest::newRow("Выход, Yes") << true << "&Yes" << false;
    QTest::newRow("close box, No") << false << "&No" << true;
    QTest::newRow("close box, Yes") << false << "&Yes" << false;
}

void TstMainWindow::exitQuestion() {
    QFETCH(bool, fromMenu);
    QFETCH(QString, button);
    QFETCH(bool, stays);
    RemoveSettings();
    Window w;
    w->show();
    w->CatchUp();
    const QStringList log = w.Log();

    const auto answer = modal::ClickButton(button);
    if (fromMenu)
        w->N6->trigger();
    else
        w->close();
    w->CatchUp();
    QVERIFY(answer->answered);
    QCOMPARE(answer->title, QString("Confirm"));
    QCOMPARE(answer->text, QString("Вы правда хотите выйти?"));
    QCOMPARE(w->isVisible(), stays);
    QCOMPARE(w.Log(), log);
}

namespace {

// Answers the next box with No, noting which button it offered as the default.
std::shared_ptr<modal::Answer> AnswerNo(QString* defaultButton) {
    return modal::WhenModal([=](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            qobject_cast<QDialog*>(w)->reject();
            return;
        }
        *defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        box->button(QMessageBox::No)->click();
    });
}

} // namespace

void TstMainWindow::destructiveQuestionsDefaultToNo_data() {
    QTest::addColumn<int>("command"); // 0 erase, 1 flash, 2 leaving while a job runs
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("erase") << 0 << "Warning" << Texts::EraseWarning();
    QTest::newRow("flash") << 1 << "Warning" << Texts::FlashWarning();
    QTest::newRow("leaving while a job runs") << 2 << "Confirm" << Texts::ExitCutsJob(Texts::JobRefresh());
}

// An Enter pressed without reading does not erase, flash or cut a job short; the answer No changes nothing.
void TstMainWindow::destructiveQuestionsDefaultToNo() {
    QFETCH(int, command);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    PseudoTerminal pty; // a port that opens, with a modem that never polls: the refresh keeps running
    QVERIFY(pty.IsValid());
    Window w;
    w->ChosenPort.setName(pty.SlavePath());
    w->ToolButton1Click();
    w->CatchUp();
    const QStringList log = w.Log();

    QString defaultButton;
    const auto answer = AnswerNo(&defaultButton);
    if (command == 0)
        w->N8->trigger();
    else if (command == 1)
        w->N2->trigger();
    else
        w->close();
    w->CatchUp();
    QVERIFY(answer->answered);
    QCOMPARE(answer->title, caption);
    QCOMPARE(answer->text, text);
    QCOMPARE(defaultButton, QStringLiteral("&No"));
    QCOMPARE(w.Log(), log);
    QCOMPARE(w->engine.Call([](LinkEngine& e) { return e.session().RunningKind(); }), JobKind::Refresh);
}

// Yes to leaving while a job runs cuts the job before the window closes: its port is closed.
void TstMainWindow::exitCutsTheRunningJob() {
    RemoveSettings();
    PseudoTerminal pty;
    QVERIFY(pty.IsValid());
    Window w;
    engine_access::JobWatch watch(w->engine);
    w->ChosenPort.setName(pty.SlavePath());
    w->show();
    w->CatchUp();
    w->ToolButton1Click();
    w->CatchUp();
    QVERIFY(engine_access::PortOpen(w->engine));

    const auto yes = modal::ClickButton(QStringLiteral("&Yes"));
    w->close();
    QVERIFY(yes->answered);
    QCOMPARE(yes->text, Texts::ExitCutsJob(Texts::JobConnect()));
    QVERIFY(!w->isVisible());
    QVERIFY(!engine_access::PortOpen(w->engine));
    QVERIFY(watch.WaitForEnds(2, 5000));
    QCOMPARE(watch.ends().first(), JobEnd::Interrupted);
    QCOMPARE(watch.ends().last(), JobEnd::Cancelled); // the refresh waiting behind it
    QVERIFY(w.Log().contains(Texts::Interrupted()));
}

void TstMainWindow::settingsFromMenuAndToolButton_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("Настройка / Связь") << true;
    QTest::newRow("tool button Настройка") << false;
}

void TstMainWindow::settingsFromMenuAndToolButton() {
    QFETCH(bool, fromMenu);
    RemoveSettings();
    Window w;
    w->show();
    w->CatchUp();
    const int before = int(w.Log().size());

    const auto answer = modal::ClickButton(QStringLiteral("Выйти"));
    if (fromMenu)
        w->N5->trigger();
    else
        w->ToolButton10->click();
    w->CatchUp();
    QVERIFY(answer->answered);
    QCOMPARE(answer->title, QString("Настройка связи"));
    const QStringList added = w.Log().mid(before);
    QCOMPARE(added.first(), QString("Поиск доступных портов:"));
    QCOMPARE(
        added.mid(added.indexOf("Поиск портов завершен.") + 1),
        (QStringList{"Загрузка конфигурации...", "Загрузка конфигурации завершена.",
                     "Открытие портa связи:", "Порт связи не может быть открыт.", Texts::NoPortChosen()}));
}

// The engine's queue as the tool bar shows it: the counter and the bar follow the job's commands and those
// of the jobs waiting behind it, and drop to zero when the job ends.
void TstMainWindow::queueIndicator() {
    PseudoTerminal pty; // a port that opens, with a modem that never polls
    QVERIFY(pty.IsValid());
    Window w;
    w->ChosenPort.setName(pty.SlavePath());
    w->ToolButton1Click(); // a refresh: GetFileCount
    w->CatchUp();
    QCOMPARE(w->Label4->text(), QString("Очередь команд: 1."));
    QCOMPARE(w->ProgressBar1->maximum(), 1);
    QCOMPARE(w->ProgressBar1->value(), 1);
    w->ToolButton1Click(); // waits behind it: its first command counts too
    w->CatchUp();
    QCOMPARE(w->Label4->text(), QString("Очередь команд: 2."));
    QCOMPARE(w->ProgressBar1->maximum(), 2);
    QCOMPARE(w.Log().last(), QString("Ожидание завершения предыдущей операции..."));

    w->engine.Call([](LinkEngine& e) { e.session().Interrupt(); });
    w->CatchUp();
    QCOMPARE(w->Label4->text(), QString("Очередь команд: 0."));
    QCOMPARE(w->ProgressBar1->value(), 0);
    QVERIFY(w.Log().contains(QString("Ожидавшие операции отменены (1)!")));
}

// An error that no handler catches ends that handler only: the error box shows its text and events go on.
void TstMainWindow::errorEscapingAHandlerShowsTheBox() {
    ErrorBoxTexts().clear();
    QPushButton button;
    const auto failing =
        QObject::connect(&button, &QPushButton::clicked, [] { throw std::runtime_error("Файл не открыт"); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QTimer::singleShot(0, [] { throw std::runtime_error("Ошибка таймера"); });
    QTRY_COMPARE(ErrorBoxTexts(), (QStringList{"Файл не открыт", "Ошибка таймера"}));

    // The button that failed still works.
    QObject::disconnect(failing);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    QCOMPARE(ErrorBoxTexts().size(), 2);
}

void TstMainWindow::openDialogs_data() {
    QTest::addColumn<bool>("firmware");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("filter");
    QTest::newRow("upload") << false << "plan.yp1"
                            << "Годовой план АСУДД (версия 1) (*.yp1)";
    QTest::newRow("firmware") << true << "main.mts"
                              << "Зашифрованные прошивки (*.mts)";
}

// The open dialogs carry their filters, and a test can choose a file in them.
void TstMainWindow::openDialogs() {
    QFETCH(bool, firmware);
    QFETCH(QString, fileName);
    QFETCH(QString, filter);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    Window w;
    QFileDialog* dialog = firmware ? w->OpenDialog2() : w->OpenDialog1();
    QCOMPARE(dialog->nameFilters(), QStringList{filter});
    const auto answer = modal::ChooseFile(path);
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    QVERIFY(answer->answered);
    QCOMPARE(dialog->selectedFiles(), QStringList{path});
}

// With Qt's translations for Russian installed, the log's context menu and the file dialogs speak Russian
// whatever the system's locale (the tests run under C.UTF-8 or an English one, never a Russian one).
void TstMainWindow::qtTextsInTheUsersLanguage() {
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm")))
        QSKIP("Qt's translations for Russian are not installed (Debian: qt6-translations-l10n)");
    if (QLocale::system().language() == QLocale::Russian)
        QSKIP("under a Russian locale the program's choice cannot be told from the system's");
    std::unique_ptr<QTranslator> translator(TApplication::LoadQtTranslations());
    QVERIFY(translator);
    Window w;
    const std::unique_ptr<QMenu> menu(w->Memo1->createStandardContextMenu());
    QStringList texts;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    QFileDialog* dialog = w->OpenDialog1();
    for (const QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons())
        texts << b->text();
    QVERIFY(texts.size() > 4);
    const QRegularExpression cyrillic(QStringLiteral("[А-яЁё]"));
    for (const QString& t : texts)
        QVERIFY2(t.contains(cyrillic), qPrintable(texts.join(" | ")));
    QCoreApplication::removeTranslator(translator.get());
}

int main(int argc, char** argv) {
    if (argc == 2 && qstrcmp(argv[1], StartUpTimeZoneArgument) == 0)
        return PrintStartUpTimeZone(argc, argv);
    return RunWindowTest<TstMainWindow>(argc, argv);
}

#include "tst_main_window.moc"
