#pragma once
// An IPv4 address entered as four octet fields (0-255) separated by dots. Typing a full stop or a
// third digit moves to the next field, so "127.0.0.1" typed from the first field fills all four;
// Tab moves on too, also right after a third digit ("127", Tab, "0" ...). A whole address pasted (Ctrl+V, the context
// menu) or dropped into any field fills all four; part of one ("7.8") fills the fields from there
// on. An empty field reads as 0.
#include <QWidget>
#include <array>
#include <cstdint>

class QLineEdit;

class IpAddressEdit : public QWidget {
    Q_OBJECT
public:
    using Octets = std::array<uint8_t, 4>;

    explicit IpAddressEdit(QWidget* parent = nullptr);

    void SetAddress(const Octets& octets);  // element 0 is the first field
    Octets Address() const;
    QLineEdit* Field(int index) const { return m_fields.at(size_t(index)); }

Q_SIGNALS:
    // The user changed one field (not emitted for SetAddress).
    void fieldChanged(int field, int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int FieldValue(int index) const;
    int IndexOf(const QObject* field) const;  // -1: not a field
    void MoveTo(int index);
    void OnEdited(int index, const QString& text);
    // A pasted or dropped text that is an address (whole or in part) is spread over the fields;
    // false for any other text, which the field takes (or refuses) by itself.
    bool PasteAddress(int index, const QString& text);
    // Puts the dotted parts of text into the fields from index on; four parts fill all four.
    void Spread(int index, const QString& text);

    std::array<QLineEdit*, 4> m_fields{};
    // The field the third digit of the one before moved to, while nothing was typed in it: a full
    // stop or Tab typed there is the one that ends the previous octet, not a move past this one.
    int m_advancedTo = -1;
};
