// The window's removal commands: erase the whole store after a warning, or remove one file by double-click.
#include "ui/ostrand.h"

#include <QMessageBox>
#include <QTableWidget>

void TForm1::ToolButton8Click() {
    // Line feed, then carriage return, between the two sentences, as the panel's engineers know the text.
    if (!AskYesNo(QMessageBox::Warning,
                  QStringLiteral("Вы собираетесь удалить все файлы из памяти пульта!\n\r"
                                 "Подтвердите Ваше желание:")))
        return;
    OpenLink();
    Post([](LinkSession& s) { s.EraseFiles(); });
}

void TForm1::StringGrid1DblClick() {
    const int r = StringGrid1->currentRow();
    // File rows only: not the header row, not the free-space row at the bottom.
    if (r <= 0 || r >= StringGrid1->rowCount() - 1)
        return;
    OpenLink();
    Post([index = static_cast<std::uint8_t>(r - 1)](LinkSession& s) { s.RemoveFile(index); });
}
