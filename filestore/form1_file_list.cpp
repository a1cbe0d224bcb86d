// The window's file-list operations: the refresh road from GetFileCount to the free space, and the table
// and annual-plan choosers it fills.
#include "device/constants.h"
#include "filestore/file_list.h"
#include "filestore/file_type_name.h"
#include "link/message_types.h"
#include "ui/ostrand.h"

#include <QComboBox>
#include <QTableWidget>

void TForm1::ToolButton1Click() {
    OpenLink();
    RequestStatus();
    AddLog(QStringLiteral("Запрос текущего состояния..."));
}

void TForm1::RequestStatus() { PushCommand(TypeCode(MsgType::GetFileCount), nullptr, 1); }

void TForm1::OnFileCountReply(ReplyPayload payload) {
    const std::optional<std::uint8_t> count = ParseFileCountReply(payload);
    if (!count)
        return; // a reply without its count cannot rebuild the table
    for (QComboBox* chooser : {ComboBox2, ComboBox3}) {
        chooser->clear();
        chooser->clearEditText();
    }
    const int n = *count;
    StringGrid1->setRowCount(n + 2);
    for (int row = 1; row <= n + 1; ++row)
        for (int col = 0; col < StringGrid1->columnCount(); ++col)
            SetGridCell(col, row, QString());
    RequestFileInfos(n);
}

void TForm1::RequestFileInfos(int N) {
    for (int i = 0; i < N; ++i) {
        const std::uint8_t index = static_cast<std::uint8_t>(i);
        PushCommand(TypeCode(MsgType::GetFileInfo), &index, 2);
    }
    PushCommand(TypeCode(MsgType::GetFreeSpace), nullptr, 1);
    // Last: its reply selects the annual plans by item index, so every file's item must exist by then.
    RequestConstants();
}

void TForm1::OnFileInfoReply(ReplyPayload payload) {
    const std::optional<FileInfo> info = ParseFileInfoReply(payload);
    // Chooser item i names file i: a reply too short to read still takes its place in both choosers.
    const QString name = info ? info->Name : QString();
    if (info) {
        const int r = info->Index + 1;
        // Only file rows; an index beyond the count the modem reported has no row of its own.
        if (r < StringGrid1->rowCount() - 1) {
            SetGridCell(0, r, QString::number(r));
            SetGridCell(1, r, info->Name);
            SetGridCell(2, r, FileTypeName(info->TypeCode));
            SetGridCell(3, r, FileSizeText(info->Size));
        }
    }
    ComboBox2->addItem(name);
    ComboBox3->addItem(name);
}

void TForm1::OnFreeSpaceReply(ReplyPayload payload) {
    const std::optional<std::uint16_t> free = ParseFreeSpaceReply(payload);
    if (!free)
        return;
    SetGridCell(1, StringGrid1->rowCount() - 1, FreeSpaceText(*free));
    FreeSpace = *free;
}

void TForm1::ResetFileGrid() {
    StringGrid1->setRowCount(2);
    static const QString headers[] = {QStringLiteral("№№"), QStringLiteral("Исходное местоположение файла"),
                                      QStringLiteral("Тип файла"), QStringLiteral("Размер")};
    for (int col = 0; col < 4; ++col) {
        SetGridCell(col, 0, headers[col]);
        SetGridCell(col, 1, QString());
    }
}
