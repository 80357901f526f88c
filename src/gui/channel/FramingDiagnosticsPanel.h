#pragma once
// The "诊断" page of a connection window: what the received bytes say about the peer's framing
// (FramingDiagnostics), one labelled value per counter, the records completed per read as a small
// table, and "清零" to start counting afresh. A counter that shows a framing fault of the peer is
// drawn in red as soon as it is not zero.
//
// A project opens with up to 200 windows, so the page is empty until it is first shown; then it
// builds its controls and reads the counters about once a second while it stays visible.
#include <QColor>
#include <QWidget>
#include <array>
#include <cstdint>

#include "channel/FramingDiagnostics.h"

class CConnection;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

class FramingDiagnosticsPanel : public QWidget {
    Q_OBJECT
public:
    // In the order of kFramingCounters.
    enum Counter {
        kBytes,
        kReads,
        kPartialAtClose,
        kPartialBytesAtClose,
        kDatagramsDropped,
        kReservedBits,
        kLengthAbove8,
        kPaddingNotZero,
        kStandardIdAbove7FF,
        kExtendedIdAbove1FFFFFFF,
        kReadsWithoutKernelTime,
        kCounterCount
    };
    static constexpr int kRefreshMs = 1000;

    explicit FramingDiagnosticsPanel(CConnection& connection, QWidget* parent = nullptr);

    static uint64_t Value(const FramingDiagnostics& diagnostics, Counter counter);
    // Whether a non-zero value of the counter means the peer frames records wrongly.
    static bool IndicatesFault(Counter counter);
    static QColor FaultColor() { return QColor(200, 0, 0); }

    bool IsBuilt() const { return m_clear != nullptr; }
    bool IsRefreshing() const; // the once-a-second reading runs (only while shown)
    // Null until the page was first shown.
    QLabel* ValueLabel(Counter counter) const { return m_values[size_t(counter)]; }
    QTableWidget* RecordsPerReadTable() const { return m_perRead; }
    QPushButton* ClearButton() const { return m_clear; }
    bool IsHighlighted(Counter counter) const;

    // Shows the connection's counters now.
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Build();
    void OnClear();
    void ShowValue(Counter counter, uint64_t value);

    CConnection& m_connection;
    std::array<QLabel*, kCounterCount> m_values = {};
    std::array<uint64_t, kCounterCount> m_shown = {};
    std::array<bool, kCounterCount> m_highlighted = {};
    QTableWidget* m_perRead = nullptr;
    QPushButton* m_clear = nullptr;
    QTimer* m_timer = nullptr;
};
