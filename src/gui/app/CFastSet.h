#pragma once
// Quick Set: one send period (0 to 100000 ms) for every open connection window.
#include <QDialog>

#include "persist/SaveData.h"

class QLineEdit;
class QPushButton;

class CFastSet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinPeriod = 0;
    static constexpr int kMaxPeriod = 100000;

    explicit CFastSet(QWidget* parent = nullptr);

    // After OK: AutoSendTime holds the accepted period.
    SaveData GetSaveData() const { return m_SaveData; }

    QLineEdit* PeriodEdit() const { return m_edit; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    // The period the text stands for, when it is an integer within the range.
    static bool ParsePeriod(const QString& text, int& period);

public Q_SLOTS:
    void accept() override;

private:
    SaveData m_SaveData;
    int32_t m_nPeriod = 100;
    QLineEdit* m_edit = nullptr;  // 1013
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
