// Integer edit boxes of the constants panel: only sign and digit keys, a Value kept in step with the text.
#pragma once

#include <QLineEdit>

#include <cstdint>
#include <functional>

class QMenu;

using TNotifyEvent = std::function<void(QObject* Sender)>;

// Held in one byte, in the order the panel's designer stores it.
enum TAlignment : std::uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// A single-line edit box with a text alignment of its own.
class TvzCustomEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TvzCustomEdit(QWidget* parent = nullptr);

protected:
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

private:
    void ApplyAlignment();

    TAlignment FAlignment = taLeftJustify;
};

// A box that edits a number: the key filter, the paste rule and the change protocol. Abstract.
class TvzNumEdit : public TvzCustomEdit {
    Q_OBJECT
    Q_PROPERTY(QString TextValue READ TextValue)
    Q_PROPERTY(int Digits READ Digits WRITE SetDigits)
    Q_PROPERTY(int Value READ Value WRITE SetValue)
public:
    explicit TvzNumEdit(QWidget* parent = nullptr);

    QString TextValue() const { return text(); }
    std::int32_t Digits() const { return FDigits; }
    void SetDigits(std::int32_t value);
    std::int32_t Value() const { return FValue; }
    void SetValue(std::int32_t value);

    // Replaces the whole text with the clipboard's text taken as a number; a disabled box ignores it.
    void Paste();
    // Hides QLineEdit::paste, which would insert the clipboard's text as it is.
    void paste() { Paste(); }

    // The standard edit menu, with its Paste running the paste rule.
    QMenu* CreateContextMenu();

    // Called with the box after every change of its text.
    TNotifyEvent OnChange;

protected:
    virtual bool IsValidChar(QChar key) = 0;
    virtual void UpdateText() = 0;
    virtual void TextChanged(QObject* Sender);
    virtual std::int32_t ReadValue() = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // Stores a value without rewriting the text, for a text that stands for it as typed.
    void StoreValue(std::int32_t value) { FValue = value; }

    // True while the box writes its own text, so that the text is not read back into Value.
    bool Updating = false;

private:
    void PasteText(const QString& clipboardText);
    QString FilterTyped(const QString& typed);

    std::int32_t FValue = 0;
    std::int32_t FDigits = 0;
};

// The decimal integer box.
class TvzIntEdit : public TvzNumEdit {
    Q_OBJECT
public:
    explicit TvzIntEdit(QWidget* parent = nullptr);

protected:
    bool IsValidChar(QChar key) override;
    void UpdateText() override;
    void TextChanged(QObject* Sender) override;
    std::int32_t ReadValue() override;
};
