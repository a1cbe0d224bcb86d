// The configurator's main window: menu, tool bar, constants panel, file table, message log, queue indicator.
// It sends the link engine its commands and shows what the engine reports; it never answers a poll.
#pragma once

#include "device/constants.h"
#include "engine/engine_thread.h"
#include "filestore/file_list.h"
#include "service/panel_fingerprint.h"
#include "ui/port_choice.h"

#include <QColor>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class ConstantsPanel;
class FileTable;
class QFileDialog;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QStatusBar;
class QToolButton;
class PanelCopies;
class TComCFGForm;

class RegisterDialog;
class RegisterFeed;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // The log keeps the newest lines: past either bound the oldest go.
    static constexpr int MemoMaxLines = 2000;
    static constexpr int MemoMaxChars = 200000;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Menu.
    QMenu* N1 = nullptr; // "Файл"
    QAction* N7 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N8 = nullptr;
    QAction* N9 = nullptr;
    QMenu* N4 = nullptr; // "Настройка"
    QAction* N5 = nullptr;
    QAction* N6 = nullptr; // "Выход", directly on the menu bar

    // Tool bar: the buttons and the queue indicator that tests reach; the rest is private below.
    QToolButton* ToolButton10 = nullptr;
    QToolButton* ToolButton15 = nullptr; // "Прервать операцию (Esc)": enabled while a job runs
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label4 = nullptr;

    // The constants panel (GroupBox1 and its boxes).
    ConstantsPanel* Constants = nullptr;

    // Message log.
    QPlainTextEdit* Memo1 = nullptr;

    // The file table (GroupBox2 and StringGrid1).
    FileTable* Files = nullptr;

    // Status bar: write with StatusBar1->showMessage(text); a text stays until the next one replaces it.
    // It shows the running job's phase, then how the last job ended, in the colour of that ending.
    QStatusBar* StatusBar1 = nullptr;
    enum class StatusTone { Plain, Success, Failure, Refusal };
    static QColor StatusToneColour(StatusTone tone);
    StatusTone ShownStatusTone() const { return statusTone_; }
    // Test seam: how long a running job's paints are gathered before they are painted together.
    void SetPaintGatherMsForTest(int ms) { paintGatherMs_ = ms; }

    // The settings dialog; the program entry creates it right after this window (made on first use if not).
    TComCFGForm* ComCFGForm = nullptr;
    // The port every job is asked for; the settings dialog shows it and hands back the user's edit.
    PortChoice ChosenPort;

    // The link engine on its own thread: the serial port Comm321, the watchdog Timer1, the queue and
    // every job's protocol side.
    EngineThread engine;
    // Runs f on the engine's session after everything asked of it before.
    void Post(std::function<void(LinkSession&)> f);
    // Asks the engine for a job on the chosen port; it waits behind a running one.
    void SubmitJob(JobRequest request);
    // Waits until the engine has done everything asked of it so far and shows what it reported.
    void CatchUp();

    // The open dialogs for uploads and firmware images, made on first use and kept with the window.
    QFileDialog* OpenDialog1();
    QFileDialog* OpenDialog2();

    // The window's own log lines, after every line the engine has reported so far.
    void AddLog(const QString& text);
    void SetQueueMaximum(int maximum);
    void SetQueuePosition(int position);

    // Start-up sequence: settings, link, time zone, file table. Nothing of a panel read before stays on
    // screen: the link's first poll reads the panel on the port now named.
    void FormShow();
    // Empties the constants panel and the plan choosers, and forgets the constants last read.
    void ForgetPanel();
    // Opens the chosen port; the panel is read at the modem's first poll.
    void OpenLink();
    void ApplySystemTimeZone();
    void ResetFileGrid();

    // Port settings.
    void LoadSettings();
    void SaveSettings();
    void ScanPorts();
    void N5Click();

    // Menu and tool-bar handlers that only forward.
    void N6Click();
    void N7Click();
    void N2Click();
    void N3Click();
    void N8Click();
    void N9Click();
    void ToolButton10Click();
    void ToolButton13Click();
    // Esc and the tool button: the running job ends at its next safe point (its port closed, the jobs
    // waiting behind it cancelled), and the log and the status bar say what the panel may now hold.
    void ToolButton15Click();

    // Commands of the file store and the device, and what the window shows of the engine's replies.
    void ToolButton1Click();
    void OnFileCountReply(int count);
    void OnFileInfoReply(const FileInfo& info, bool readable);
    void OnFreeSpaceReply(int freeBytes);
    void OnReadConstantsReply(const ConstantsValues& values);
    // A reading shown has completed: the panel the window shows, which every change is asked for.
    void OnPanelRead(const PanelReading& reading);
    // The panel the window shows, from its last complete reading (nullopt: none since a refresh began).
    const std::optional<PanelFingerprint>& ShownPanel() const { return shownPanel_; }
    void ToolButton4Click();
    void QueueFirmware(const QString& FileName);
    void ToolButton6Click();
    void QueueFileUpload(const QString& FileName);

    // Service tools (form1/backups.cpp): copies of the panel, the automatic backups' switch, the line.
    QAction* SaveCopyItem = nullptr;    // "Сохранить копию пульта…"
    QAction* CompareCopyItem = nullptr; // "Сравнить с копией…"
    QAction* AutoBackupItem = nullptr; // "Резервная копия перед записью" (Настройка)
    QAction* PlansFollowItem = nullptr; // "Годовые планы следуют за своими файлами" (Настройка)
    QLabel* LineLabel = nullptr; // the last job's line quality, at the right of the status bar
    PanelCopies* Copies = nullptr;
    void SaveCopyClick();
    void CompareCopyClick();
    void AutoBackupClick();
    void PlansFollowClick();
    // The panel register (form1/panel_register.cpp): what the engine's reports put into it, its folder
    // (Настройка) and its dialog (Файл).
    RegisterFeed* Register = nullptr;
    QAction* RegisterItem = nullptr; // "Реестр пультов…"
    QAction* DataFolderItem = nullptr; // "Папка реестра и резервных копий…" (Настройка)
    QPointer<RegisterDialog> RegisterForm; // the register's dialog while it is open
    void CreateRegisterTools();
    void InstallRegisterBackups();
    void RegisterClick();
    void DataFolderClick();
    // What the switches of Настройка ask of every job: a backup first, plans that follow their files.
    void ApplySwitches(JobRequest& request);
    void ShowLineQuality(const JobResult& result);
    // SubmitJob, waiting for the job's id.
    std::uint64_t SubmitJobNow(JobRequest request);
    // A changing job is asked for the panel the window shows, unless it names one already.
    void AskForShownPanel(JobRequest& request) const;

    // A Yes/No box (question or warning); true only for Yes. A destructive question defaults to No.
    bool AskYesNo(QMessageBox::Icon icon, const QString& text,
                  QMessageBox::StandardButton defaultButton = QMessageBox::Yes);
    void ToolButton8Click();
    void SaveConstants();
    void StringGrid1DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    // FormClose: the exit confirmation.
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QMenuBar* MainMenu1 = nullptr;
    // Tool bar: buttons and the gaps between them, left to right.
    QWidget* ToolBar1 = nullptr;
    QWidget* ToolButton2 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QWidget* ToolButton3 = nullptr;
    QToolButton* ToolButton4 = nullptr;
    QWidget* ToolButton5 = nullptr;
    QToolButton* ToolButton6 = nullptr;
    QWidget* ToolButton7 = nullptr;
    QToolButton* ToolButton8 = nullptr;
    QWidget* ToolButton14 = nullptr;
    QToolButton* ToolButton13 = nullptr;
    QWidget* ToolButton9 = nullptr;
    QWidget* ToolButton11 = nullptr;
    QWidget* ToolButton16 = nullptr;
    QWidget* ToolButton12 = nullptr;

    void CreateMenu();
    void CreateToolBar(QWidget* client);
    void CreateLog(QWidget* client);
    void CreateServiceTools();
    // Runs a handler started by the user or a timer; an error it raises ends it and shows the error box.
    void Run(const std::function<void()>& handler);
    TComCFGForm& SettingsDialog();
    void ShowEngineReports();
    // A line the engine reported: shown as it comes, after the lines before it.
    void ShowLog(const QString& text);
    // Drops the oldest lines beyond the log's bounds.
    void TrimMemo();

    // Results at a glance (form1/job_status.cpp): the running job's phase, its ending and the cancel.
    void ShowJobStart(JobKind kind);
    void ShowJobEnding(const JobResult& result);
    void ShowJobPhase();
    void ShowStatus(const QString& text, StatusTone tone);
    // The phase is read from the engine this often: a firmware job's replies come thousands of times a
    // second, and neither the engine nor the painting should follow each of them.
    static constexpr int PhasePaintMs = 250;
    QTimer* phaseTimer_ = nullptr;
    std::optional<JobKind> runningKind_; // as the reports have told it so far
    bool cancelAsked_ = false;
    StatusTone statusTone_ = StatusTone::Plain;

    // The queue indicator is painted at most this often: during a firmware job it changes with every
    // reply, thousands of times a second, and painting each change costs the machine more than the job.
    static constexpr int IndicatorPaintMs = 40;
    void HoldIndicatorPainting();
    QTimer* indicatorPaint_ = nullptr;
    // While a job runs, the window's paints are gathered into one at most every IndicatorPaintMs: the
    // changes a reading's first replies make (the emptied table, the choosers, the log) would otherwise be
    // painted while the link answers the modem, and on two processors the painting and the X server's
    // share of it delay the answers. A job's start is painted with the first gathered paint. True when the
    // paint asked for now waits for the gathered one.
    void StartPaintGathering();
    bool GatherPaint();
    void PaintGathered();
    QTimer* paintGather_ = nullptr;
    int paintGatherMs_ = IndicatorPaintMs;
    bool paintWaiting_ = false;

    // A listing's rows reach the table and the plan choosers in one pass, when its constants arrive or its
    // job ends without them.
    void ShowListedFiles();
    bool shown_ = false;
    bool trimmingMemo_ = false;
    // The constants the panel on the port reported last, and that port: a save never writes another
    // panel's identifier and plans, nor the PC's time zone, as this panel's.
    std::optional<ConstantsValues> panelConstants_;
    QString panelConstantsPort_;
    std::optional<PanelFingerprint> shownPanel_;
    QFileDialog* OpenDialog1_ = nullptr;
    QFileDialog* OpenDialog2_ = nullptr;
};
