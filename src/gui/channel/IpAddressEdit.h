#pragma once
// An IPv4 address entered as four octet fields (0-255) separated by dots. Typing a full stop or a
// third digit moves to the next field; an empty field reads as 0.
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
    std::array<QLineEdit*, 4> m_fields{};
};
