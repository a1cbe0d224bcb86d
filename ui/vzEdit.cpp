// Integer edit boxes: key filter, paste rule and the change protocol that keeps Value and text in step.
#include "ui/vzEdit.h"

#include "ui/text_to_int.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

TvzCustomEdit::TvzCustomEdit(QWidget* parent) : QLineEdit(parent) {
    ApplyAlignment();
}

void TvzCustomEdit::SetAlignment(TAlignment value) {
    if (value == FAlignment)
        return;
    FAlignment = value;
    ApplyAlignment();
}

void TvzCustomEdit::ApplyAlignment() {
    // Without Qt::AlignAbsolute, Qt mirrors left and right under a right-to-left layout, which is
    // exactly the swap the right-to-left edit styles make.
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (FAlignment == taRightJustify)
        horizontal = Qt::AlignRight;
    else if (FAlignment == taCenter)
        horizontal = Qt::AlignHCenter;
    setAlignment((alignment() & ~Qt::AlignHorizontal_Mask) | horizontal);
}

TvzNumEdit::TvzNumEdit(QWidget* parent) : TvzCustomEdit(parent) {
    FValue = 0;
    FDigits = 0;
    // Every change of the text, the user's or the box's own, reaches the most derived TextChanged.
    connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(this); });
    SetAlignment(taRightJustify);
    // A drop would insert text that neither the key filter nor the paste rule has seen.
    setAcceptDrops(false);
    // The first text is written by the concrete class: a base constructor cannot reach its UpdateText.
}

void TvzNumEdit::SetDigits(std::int32_t value) {
    if (value == FDigits)
        return;
    Updating = true;
    FDigits = value;
    UpdateText();
    Updating = false;
}

void TvzNumEdit::SetValue(std::int32_t value) {
    if (value == FValue)
        return;
    Updating = true;
    FValue = value;
    UpdateText();
    Updating = false;
}

void TvzNumEdit::Paste() {
    PasteText(QGuiApplication::clipboard()->text());
}

void TvzNumEdit::PasteText(const QString& clipboardText) {
    if (!isEnabled())
        return;
    // Stored without comparing: the text is rewritten from the value even when the value is unchanged.
    Updating = true;
    FValue = TextToInt(clipboardText);
    UpdateText();
    Updating = false;
}

QMenu* TvzNumEdit::CreateContextMenu() {
    QMenu* menu = createStandardContextMenu();
    // Qt 6.4 names none of the menu's actions; its Paste is known by QLineEdit's own, translated caption
    // ahead of the shortcut. Later versions name it "edit-paste".
    const QString pasteCaption = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste") ||
            action->text().section(u'\t', 0, 0) == pasteCaption) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &TvzNumEdit::Paste);
        }
    }
    return menu;
}

void TvzNumEdit::TextChanged(QObject* Sender) {
    if (!Updating)
        FValue = ReadValue();
    if (OnChange) {
        // A copy, so that a handler may replace OnChange while it runs.
        const TNotifyEvent handler = OnChange;
        handler(Sender);
    }
}

QString TvzNumEdit::FilterTyped(const QString& typed) {
    QString kept;
    kept.reserve(typed.size());
    bool dropped = false;
    for (const QChar c : typed) {
        // Only printable characters are typed ones; the rest are keys such as Delete that edit the text.
        if (!c.isPrint() || IsValidChar(c))
            kept += c;
        else
            dropped = true;
    }
    if (dropped)
        QApplication::beep();
    return kept;
}

void TvzNumEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste) || event->key() == Qt::Key_Paste ||
        (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ShiftModifier)) {
        Paste();
        event->accept();
        return;
    }
    const QString typed = event->text();
    const Qt::KeyboardModifiers chord =
        event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
    // Ctrl or Meta without Alt is a shortcut, which types nothing; Ctrl+Alt is AltGr, which does type.
    const bool shortcut = (chord & (Qt::ControlModifier | Qt::MetaModifier)) && !(chord & Qt::AltModifier);
    if (typed.isEmpty() || shortcut) {
        TvzCustomEdit::keyPressEvent(event);
        return;
    }
    const QString kept = FilterTyped(typed);
    if (kept == typed) {
        TvzCustomEdit::keyPressEvent(event);
        return;
    }
    if (kept.isEmpty()) {
        event->accept();
        return;
    }
    QKeyEvent filtered(event->type(), event->key(), event->modifiers(), kept, event->isAutoRepeat(),
                       static_cast<quint16>(event->count()));
    TvzCustomEdit::keyPressEvent(&filtered);
    event->setAccepted(filtered.isAccepted());
}

void TvzNumEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Composed text is typed text too.
    const QString commit = event->commitString();
    const QString kept = FilterTyped(commit);
    if (kept == commit) {
        TvzCustomEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    TvzCustomEdit::inputMethodEvent(&filtered);
    event->setAccepted(filtered.isAccepted());
}

void TvzNumEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection clipboard; it obeys the paste rule like any other paste.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        PasteText(QGuiApplication::clipboard()->text(QClipboard::Selection));
        event->accept();
        return;
    }
    TvzCustomEdit::mouseReleaseEvent(event);
}

void TvzNumEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

TvzIntEdit::TvzIntEdit(QWidget* parent) : TvzNumEdit(parent) {
    Updating = true;
    UpdateText();
    Updating = false;
}

bool TvzIntEdit::IsValidChar(QChar key) {
    const char16_t c = key.unicode();
    return c < 0x20 || c == u'+' || c == u'-' || (c >= u'0' && c <= u'9');
}

void TvzIntEdit::UpdateText() {
    QString s = QString::number(Value());
    // Zeros go behind the sign so the text converts back to the same value. The width stays within
    // maxLength: a longer text would be cut, read back as another value and overwrite Value.
    const qsizetype width = std::min<qsizetype>(Digits(), maxLength());
    if (width > s.size())
        s.insert(Value() < 0 ? 1 : 0, QString(width - s.size(), u'0'));
    // QLineEdit raises textChanged only for a real change; the comparison keeps that explicit.
    if (text() != s)
        setText(s);
}

void TvzIntEdit::TextChanged(QObject* Sender) {
    // A sign typed alone is the start of a number: it stands for 0 until the digits follow and stays as
    // typed. Rewritten as "0", it would turn every negative number typed over a selection positive.
    const QString t = text();
    if (t == QLatin1String("-") || t == QLatin1String("+"))
        StoreValue(0);
    else
        SetValue(TextToInt(t));
    TvzNumEdit::TextChanged(Sender);
}

std::int32_t TvzIntEdit::ReadValue() {
    return Value();
}
