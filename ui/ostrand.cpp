// The main window: its components, the message log, the queue indicator, start-up and the exit question.
#include "ui/ostrand.h"

#include "engine/job_words.h"
#include "texts/window_texts.h"
#include "trace/traffic_trace.h"
#include "ui/com_cfg.h"
#include "ui/constants_panel.h"
#include "ui/file_table.h"
#include "ui/icons/toolbar_pictures.h"
#include "ui/ostrand_application.h"
#include "ui/window_font.h"
#include "ui/window_look.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <exception>
#include <utility>

namespace {

const QColor ToolBarColour(164, 209, 255);

constexpr int ClientWidth = 754;
constexpr int ClientHeight = 513;
constexpr int StatusBarHeight = 22;

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(Texts::MainCaption());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(WindowFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, WindowLook::WindowColour);
    setPalette(pal);
    setAutoFillBackground(true);
    setWindowIcon(QIcon(ToolBarPicture(12)));

    CreateMenu();

    // Everything but the menu and the status bar sits at fixed places of this area, the tool bar included.
    auto* client = new QWidget(this);
    client->setFixedSize(ClientWidth, ClientHeight - StatusBarHeight);
    setCentralWidget(client);
    CreateToolBar(client);
    Constants = new ConstantsPanel(client);
    Constants->move(0, 32);
    CreateLog(client);
    Files = new FileTable(client);
    Files->move(0, 273);
    connect(Files, &FileTable::rowDoubleClicked, this, [this] { Run([this] { StringGrid1DblClick(); }); });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(StatusBarHeight);
    setStatusBar(StatusBar1);

    setFixedSize(ClientWidth, MainMenu1->sizeHint().height() + ClientHeight);
    move(227, 217);

    // What the engine reports arrives here in the order it happened; widgets take the values at once and
    // Qt paints them later, so no painting stands between a poll and its answer.
    EngineReports* r = engine.reports();
    connect(r, &EngineReports::logLine, this, &TForm1::ShowLog);
    connect(r, &EngineReports::queueMaximum, this, &TForm1::SetQueueMaximum);
    connect(r, &EngineReports::queuePosition, this, &TForm1::SetQueuePosition);
    connect(r, &EngineReports::fileCountRead, this, &TForm1::OnFileCountReply);
    connect(r, &EngineReports::fileInfoRead, this, &TForm1::OnFileInfoReply);
    connect(r, &EngineReports::freeSpaceRead, this, &TForm1::OnFreeSpaceReply);
    connect(r, &EngineReports::constantsRead, this, &TForm1::OnReadConstantsReply);
    // A reading whose constants never came (cut short, or an unusable reply) shows what it listed when its
    // job ends.
    connect(r, &EngineReports::jobEnded, this, &TForm1::ShowListedFiles);
    connect(r, &EngineReports::panelRead, this, &TForm1::OnPanelRead);
    connect(r, &EngineReports::statusText, StatusBar1,
            [this](const QString& text) { StatusBar1->showMessage(text); });
    connect(r, &EngineReports::jobStarted, this, [this](quint64, JobKind kind) { ShowJobStart(kind); });
    connect(r, &EngineReports::jobEnded, this, &TForm1::ShowJobEnding);
    // Service tools: OSTRAND_TRACE=FILE records the line's traffic there, before any port is opened.
    if (TrafficTap* trace = TrafficTrace::FromEnvironment().release())
        engine.Call([trace](LinkEngine& e) { e.SetTrafficTap(std::unique_ptr<TrafficTap>(trace)); });
    CreateServiceTools();

    AddLog(Texts::ProgramStarted());
}

TForm1::~TForm1() = default;

void TForm1::CreateMenu() {
    MainMenu1 = new QMenuBar(this);
    setMenuBar(MainMenu1);
    // Alt and a menu's first letter open it; the captions read as they always have.
    const auto keyed = [](const QString& caption) { return QLatin1Char('&') + caption; };
    N1 = MainMenu1->addMenu(keyed(Texts::MenuFile()));
    N7 = N1->addAction(Texts::MenuRefresh());
    N7->setShortcut(Qt::Key_F5);
    N2 = N1->addAction(Texts::MenuFlash());
    N3 = N1->addAction(Texts::MenuAddFile());
    N8 = N1->addAction(Texts::MenuEraseAll());
    N9 = N1->addAction(Texts::MenuSaveConstants());
    N9->setShortcut(QKeySequence::Save);
    N4 = MainMenu1->addMenu(keyed(Texts::MenuSettings()));
    N5 = N4->addAction(Texts::MenuLink());
    N6 = MainMenu1->addAction(keyed(Texts::MenuExit()));

    const std::pair<QAction*, void (TForm1::*)()> handlers[] = {
        {N7, &TForm1::N7Click}, {N2, &TForm1::N2Click}, {N3, &TForm1::N3Click}, {N8, &TForm1::N8Click},
        {N9, &TForm1::N9Click}, {N5, &TForm1::N5Click}, {N6, &TForm1::N6Click},
    };
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this,
                [this, handler = handler] { Run([=, this] { (this->*handler)(); }); });
}

void TForm1::CreateToolBar(QWidget* client) {
    ToolBar1 = new QWidget(client);
    ToolBar1->setGeometry(0, 0, ClientWidth, 29);
    ToolBar1->setAutoFillBackground(true);
    QPalette pal = ToolBar1->palette();
    pal.setColor(QPalette::Window, ToolBarColour);
    pal.setColor(QPalette::Button, ToolBarColour);
    ToolBar1->setPalette(pal);
    auto* row = new QHBoxLayout(ToolBar1);
    row->setContentsMargins(0, 3, 0, 4);
    row->setSpacing(0);

    auto gap = [&](int width) {
        auto* w = new QWidget(ToolBar1);
        w->setFixedSize(width, 22);
        row->addWidget(w);
        return w;
    };
    auto button = [&](int picture, const QString& hint, void (TForm1::*handler)()) {
        auto* b = new QToolButton(ToolBar1);
        b->setFixedSize(23, 22);
        b->setAutoRaise(true);
        b->setIcon(QIcon(ToolBarPicture(picture)));
        b->setIconSize(QSize(16, 16));
        b->setToolTip(hint);
        row->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, handler] { Run([=, this] { (this->*handler)(); }); });
        return b;
    };

    ToolButton2 = gap(8);
    ToolButton1 = button(12, Texts::MenuRefresh(), &TForm1::ToolButton1Click);
    ToolButton3 = gap(8);
    ToolButton4 = button(14, Texts::MenuFlash(), &TForm1::ToolButton4Click);
    ToolButton5 = gap(8);
    ToolButton6 = button(8, Texts::MenuAddFile(), &TForm1::ToolButton6Click);
    ToolButton7 = gap(7);
    ToolButton8 = button(10, Texts::MenuEraseAll(), &TForm1::ToolButton8Click);
    ToolButton14 = gap(8);
    ToolButton13 = button(2, Texts::MenuSaveConstants(), &TForm1::ToolButton13Click);
    ToolButton9 = gap(38);
    ToolButton10 = button(0, Texts::MenuSettings(), &TForm1::ToolButton10Click);
    // The cancel sits in the gap before the queue indicator, which keeps its place.
    ToolButton11 = gap(35);
    ToolButton15 = button(16, Texts::CancelJobHint(), &TForm1::ToolButton15Click);
    ToolButton15->setEnabled(false);
    ToolButton16 = gap(8);
    auto* escape = new QShortcut(Qt::Key_Escape, this);
    connect(escape, &QShortcut::activated, this, [this] { Run([this] { ToolButton15Click(); }); });

    ProgressBar1 = new QProgressBar(ToolBar1);
    ProgressBar1->setFixedSize(150, 22);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    row->addWidget(ProgressBar1);
    ToolButton12 = gap(8);

    Label4 = new QLabel(Texts::QueueCounterCaption(), ToolBar1);
    // An auto-sizing label: its design width, growing for longer counts, so the tool buttons after it
    // keep their places until the count needs more room.
    Label4->setMinimumSize(103, 22);
    Label4->setMaximumHeight(22);
    WindowLook::SetBold(Label4);
    row->addWidget(Label4);
    row->addStretch(1);
}

void TForm1::CreateLog(QWidget* client) {
    Memo1 = new QPlainTextEdit(client);
    Memo1->setGeometry(380, 32, 374, 241);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(pal);
    // The oldest lines go by themselves (one more block: the empty one after the last line break), and
    // with them the undo history, which would otherwise keep every line ever shown.
    Memo1->setMaximumBlockCount(MemoMaxLines + 1);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TForm1::TrimMemo);
}

QFileDialog* TForm1::OpenDialog1() {
    if (!OpenDialog1_) {
        OpenDialog1_ = new QFileDialog(this);
        OpenDialog1_->setNameFilter(Texts::UploadDialogFilter());
        OpenDialog1_->setFileMode(QFileDialog::ExistingFile);
    }
    return OpenDialog1_;
}

QFileDialog* TForm1::OpenDialog2() {
    if (!OpenDialog2_) {
        OpenDialog2_ = new QFileDialog(this);
        OpenDialog2_->setNameFilter(Texts::FirmwareDialogFilter());
        OpenDialog2_->setDefaultSuffix(QStringLiteral("mts"));
        OpenDialog2_->setFileMode(QFileDialog::AnyFile);
    }
    return OpenDialog2_;
}

void TForm1::AddLog(const QString& text) {
    ShowEngineReports();
    ShowLog(text);
}

void TForm1::ShowEngineReports() {
    engine.reports()->DeliverPending();
}

void TForm1::Post(std::function<void(LinkSession&)> f) {
    engine.Post([f = std::move(f)](LinkEngine& e) { f(e.session()); });
}

void TForm1::CatchUp() {
    engine.Call([](LinkEngine&) {});
    ShowEngineReports();
}

void TForm1::ShowLog(const QString& text) {
    QTextDocument* doc = Memo1->document();
    // The user may have typed into the log: a new line always starts on a line of its own. Only the last
    // block is looked at, so a line costs the same however long the log is.
    QString line = doc->lastBlock().text().isEmpty() ? QString() : QStringLiteral("\n");
    line += text;
    line += QLatin1Char('\n');
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(line);
    TrimMemo();
    QScrollBar* bar = Memo1->verticalScrollBar();
    bar->setValue(bar->maximum());
}

// The line bound is the document's own (maximumBlockCount); long lines, the engine's or typed, meet the
// character bound here, oldest first, the newest line always kept.
void TForm1::TrimMemo() {
    QTextDocument* doc = Memo1->document();
    if (trimmingMemo_ || doc->characterCount() <= MemoMaxChars)
        return;
    trimmingMemo_ = true;
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    while (doc->characterCount() > MemoMaxChars && doc->blockCount() > 2) {
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    trimmingMemo_ = false;
}

// The widgets take every value at once (QProgressBar would even repaint inside setValue); what they show
// is painted when the hold ends.
void TForm1::SetQueueMaximum(int maximum) {
    HoldIndicatorPainting();
    ProgressBar1->setMaximum(maximum);
}

void TForm1::SetQueuePosition(int position) {
    HoldIndicatorPainting();
    ProgressBar1->setValue(position);
    Label4->setText(Texts::QueueCounter(position));
}

void TForm1::HoldIndicatorPainting() {
    if (!indicatorPaint_) {
        indicatorPaint_ = new QTimer(this);
        indicatorPaint_->setSingleShot(true);
        indicatorPaint_->setInterval(IndicatorPaintMs);
        connect(indicatorPaint_, &QTimer::timeout, this, [this] {
            // Enabling paints again, once, with the latest values.
            ProgressBar1->setUpdatesEnabled(true);
            Label4->setUpdatesEnabled(true);
        });
    }
    if (indicatorPaint_->isActive())
        return;
    ProgressBar1->setUpdatesEnabled(false);
    Label4->setUpdatesEnabled(false);
    indicatorPaint_->start();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    Run([this] { FormShow(); });
}

void TForm1::FormShow() {
    LoadSettings();
    ForgetPanel();
    OpenLink();
    ApplySystemTimeZone();
    ResetFileGrid();
}

TComCFGForm& TForm1::SettingsDialog() {
    if (!ComCFGForm)
        ComCFGForm = new TComCFGForm(this);
    return *ComCFGForm;
}

void TForm1::OpenLink() {
    SubmitJob(JobRequest::Connect());
}

void TForm1::SubmitJob(JobRequest request) {
    ApplySwitches(request);
    AskForShownPanel(request);
    // The name is read here, for each job: a job opens the port chosen when it was asked for.
    Post([name = ChosenPort.name(), request = std::move(request)](LinkSession& s) mutable {
        s.Submit(std::move(request), name);
    });
}

namespace {

// The toolkit's standard confirmation and warning boxes: their captions and button texts.
void DressYesNo(QMessageBox& box, QMessageBox::StandardButton defaultButton) {
    box.button(QMessageBox::Yes)->setText(Texts::YesButton());
    box.button(QMessageBox::No)->setText(Texts::NoButton());
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(QMessageBox::No);
}

} // namespace

bool TForm1::AskYesNo(QMessageBox::Icon icon, const QString& text,
                      QMessageBox::StandardButton defaultButton) {
    const QString caption = icon == QMessageBox::Warning ? Texts::WarningCaption() : Texts::ConfirmCaption();
    QMessageBox box(icon, caption, text, QMessageBox::Yes | QMessageBox::No, this);
    DressYesNo(box, defaultButton);
    return box.exec() == QMessageBox::Yes;
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A running job is named, and cut before the window goes: nothing of it is left to a closing engine.
    const std::optional<JobKind> running =
        engine.Call([](LinkEngine& e) { return e.session().RunningKind(); });
    if (!running) {
        if (AskYesNo(QMessageBox::Question, Texts::ExitQuestion()))
            event->accept();
        else
            event->ignore();
        return;
    }
    if (!AskYesNo(QMessageBox::Question, Texts::ExitCutsJob(JobName(*running)), QMessageBox::No)) {
        event->ignore();
        return;
    }
    engine.Call([](LinkEngine& e) { e.session().Interrupt(); });
    ShowEngineReports();
    event->accept();
}

bool TForm1::event(QEvent* event) {
    // Hovering a menu item would put its (empty) status tip over the status bar's text, which must stay.
    if (event->type() == QEvent::StatusTip)
        return true;
    if (event->type() == QEvent::UpdateRequest && GatherPaint())
        return true;
    return QMainWindow::event(event);
}

void TForm1::StartPaintGathering() {
    if (!paintGather_) {
        paintGather_ = new QTimer(this);
        paintGather_->setSingleShot(true);
        connect(paintGather_, &QTimer::timeout, this, &TForm1::PaintGathered);
    }
    if (!paintGather_->isActive())
        paintGather_->start(paintGatherMs_);
}

bool TForm1::GatherPaint() {
    if (!runningKind_)
        return false;
    if (paintGather_ && paintGather_->isActive()) {
        // The dirty regions stay with the window, and no new request comes until one is delivered.
        paintWaiting_ = true;
        return true;
    }
    StartPaintGathering(); // this one is painted now, the next ones with the gathered paint
    return false;
}

void TForm1::PaintGathered() {
    if (!std::exchange(paintWaiting_, false))
        return;
    QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

void TForm1::Run(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        TApplication::ShowException(QString::fromUtf8(e.what()));
    }
}

void TForm1::N6Click() {
    close();
}
void TForm1::N7Click() {
    ToolButton1Click();
}
void TForm1::N2Click() {
    ToolButton4Click();
}
void TForm1::N3Click() {
    ToolButton6Click();
}
void TForm1::N8Click() {
    ToolButton8Click();
}
void TForm1::N9Click() {
    SaveConstants();
}
void TForm1::ToolButton13Click() {
    SaveConstants();
}
void TForm1::ToolButton10Click() {
    N5Click();
}
