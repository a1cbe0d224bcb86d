// The configurator's main window: menu, tool bar, constants panel, file table, message log, queue indicator.
#pragma once

#include "device/constants.h"
#include "link/link_client.h"
#include "port/modem_link.h"

#include <QMainWindow>
#include <QMessageBox>

#include <cstdint>
#include <functional>

class QAction;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QStatusBar;
class QTableWidget;
class QToolButton;
class TComCFGForm;
class TComm32;
class TvzIntEdit;

class TForm1 : public QMainWindow, public LinkClient {
    Q_OBJECT
public:
    // The log takes no more text once it holds this many characters.
    static constexpr int MemoMaxLength = 4096;

    explicit TForm1(QWidget* parent = nullptr);
    // The font of the program's windows.
    static QFont WindowFont();
    ~TForm1() override;

    // Menu.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* N1 = nullptr; // "Файл"
    QAction* N7 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N8 = nullptr;
    QAction* N9 = nullptr;
    QMenu* N4 = nullptr; // "Настройка"
    QAction* N5 = nullptr;
    QAction* N6 = nullptr; // "Выход", directly on the menu bar

    // Tool bar: buttons, gaps, queue indicator.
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
    QToolButton* ToolButton10 = nullptr;
    QWidget* ToolButton11 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QWidget* ToolButton12 = nullptr;
    QLabel* Label4 = nullptr;

    // Constants panel.
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* Edit1 = nullptr;
    TvzIntEdit* vzIntEdit1 = nullptr;
    TvzIntEdit* vzIntEdit2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;

    // Message log.
    QPlainTextEdit* Memo1 = nullptr;

    // File table: row 0 holds the header texts and column 0 the row numbers; file rows are r >= 1.
    QGroupBox* GroupBox2 = nullptr;
    QTableWidget* StringGrid1 = nullptr;

    // Status bar: write with StatusBar1->showMessage(text); a text stays until the next one replaces it.
    QStatusBar* StatusBar1 = nullptr;

    // The settings dialog; the program entry creates it right after this window (made on first use if not).
    TComCFGForm* ComCFGForm = nullptr;

    // The serial link: port, watchdog, receive path, queue and dispatcher.
    ModemLink link{*this};
    TComm32* Comm321() { return link.Comm321(); }
    QTimer& Timer1() { return link.Timer1(); }

    // The open dialogs for uploads and firmware images, made on first use and kept with the window.
    QFileDialog* OpenDialog1();
    QFileDialog* OpenDialog2();

    // File table cells, addressed like the grid's Cells[col][row].
    QString GridCell(int col, int row) const;
    void SetGridCell(int col, int row, const QString& text);

    // LinkClient.
    void AddLog(const QString& text) override;
    void SetQueueMaximum(int maximum) override;
    void SetQueuePosition(int position) override;

    // Start-up sequence: settings, link, time zone, file table.
    void FormShow();
    void OpenLink();
    void CloseLink();
    bool PushCommand(std::uint8_t Type, const std::uint8_t* Data, std::uint8_t Length);
    void ClearQueue();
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

    // Commands and reply handlers of the file store and the device.
    void ToolButton1Click() override;
    void RequestStatus() override;
    void OnFileCountReply(ReplyPayload payload) override;
    void OnFileInfoReply(ReplyPayload payload) override;
    void OnFreeSpaceReply(ReplyPayload payload) override;
    void OnVerifyReply(ReplyPayload payload) override;
    void OnReadConstantsReply(ReplyPayload payload) override;
    void RequestFileInfos(int N);
    void RequestConstants();
    void ToolButton4Click();
    void QueueFirmware(const QString& FileName);
    void ToolButton6Click();
    void QueueFileUpload(const QString& FileName);

    // Free bytes of the panel's store as last reported; uploads are tested against it.
    std::int32_t FreeSpace = 10000;
    // The constants payload kept for the whole run: read requests carry what the last save left in it.
    ConstantsPayload ConstantsBuffer{};

    // A Yes/No box (question or warning); true only for Yes.
    bool AskYesNo(QMessageBox::Icon icon, const QString& text);
    void ToolButton8Click();
    void SaveConstants();
    void StringGrid1DblClick();
    void vzIntEdit2Change(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;
    // FormClose: the exit confirmation.
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateMenu();
    void CreateToolBar(QWidget* client);
    void CreateConstantsPanel(QWidget* client);
    void CreateLog(QWidget* client);
    void CreateFileTable(QWidget* client);
    // Runs a handler started by the user or a timer; an error it raises ends it and shows the error box.
    void Run(const std::function<void()>& handler);
    TComCFGForm& SettingsDialog();
    void LimitMemoText();

    bool shown_ = false;
    bool limitingMemo_ = false;
    QFileDialog* OpenDialog1_ = nullptr;
    QFileDialog* OpenDialog2_ = nullptr;
};
