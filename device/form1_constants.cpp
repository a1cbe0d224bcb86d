// The window's constants operations: read at the end of every refresh, write and verify from the panel.
#include "device/constants.h"
#include "link/message_types.h"
#include "ui/ostrand.h"
#include "ui/vzEdit.h"

#include <QComboBox>
#include <QLineEdit>

#include <typeinfo>

void TForm1::RequestConstants() {
    PrepareConstantsRequest(ConstantsBuffer);
    PushCommand(TypeCode(MsgType::ReadConstants), ConstantsBuffer.data(), ConstantsLength);
}

void TForm1::SaveConstants() {
    StoreConstants(ConstantsBuffer, ConstantsValues{Edit1->text(), vzIntEdit2->Value(), vzIntEdit1->Value(),
                                                    ComboBox1->currentIndex(), ComboBox2->currentIndex(),
                                                    ComboBox3->currentIndex()});
    OpenLink();
    // A push copies the buffer, so the write and the verification carry the same bytes.
    PushCommand(TypeCode(MsgType::WriteConstants), ConstantsBuffer.data(), ConstantsLength);
    PushCommand(TypeCode(MsgType::VerifyConstants), ConstantsBuffer.data(), ConstantsLength);
    RequestStatus();
}

void TForm1::OnReadConstantsReply(ReplyPayload payload) {
    if (const std::optional<ConstantsValues> values = ParseConstantsReply(payload)) {
        Edit1->setText(values->Identifier);
        vzIntEdit2->SetValue(values->Correction);
        vzIntEdit1->SetValue(values->TimeZoneOffset);
        // An index the chooser has no item for (255 among them) leaves it without a selection.
        const auto select = [](QComboBox* chooser, int index) {
            chooser->setCurrentIndex(index < chooser->count() ? index : -1);
        };
        select(ComboBox1, values->DaylightSaving);
        select(ComboBox2, values->Plan1);
        select(ComboBox3, values->Plan2);
    }
    // The constants end every refresh: whatever is still queued behind them is dropped.
    ClearQueue();
}

void TForm1::vzIntEdit2Change(QObject* Sender) {
    auto* edit = qobject_cast<TvzIntEdit*>(Sender);
    if (!edit)
        throw std::bad_cast();
    // The correction travels as a signed byte.
    if (edit->Value() > 127)
        edit->SetValue(127);
    if (edit->Value() < -128)
        edit->SetValue(-128);
}
