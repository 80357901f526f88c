#pragma once
// Beside the selected frame's details: the frame's message in the window's signal databases and
// every signal it carries (for a multiplexed message, those its multiplexer selects), with the
// physical value, unit, value text and raw value; a value outside the signal's range is red. The
// one frame is decoded here, when it is selected. Hidden while the frame has no known message.
#include <QWidget>
#include <memory>
#include <optional>

#include "channel/CanFrame.h"

class QLabel;
class QTableWidget;
class SignalDatabases;

class FrameSignalsView : public QWidget {
    Q_OBJECT
public:
    enum Column { kSignal = 0, kValue, kUnit, kText, kRaw, kColumnCount };

    explicit FrameSignalsView(QWidget* parent = nullptr);

    // Shows the signals of frame (nullptr or no databases: none).
    void Show(const CanFrame* frame, std::shared_ptr<const SignalDatabases> databases);

    QLabel* Caption() const { return m_caption; }
    // Made with the first frame that has signals: a window opens with 200 others.
    QTableWidget* Table() const { return m_table; }

private:
    void MakeTable();
    void SetHeader();
    void Build();

    std::optional<CanFrame> m_frame; // shown; built again in a new language
    std::shared_ptr<const SignalDatabases> m_databases;
    QLabel* m_caption = nullptr;
    QTableWidget* m_table = nullptr;
};
