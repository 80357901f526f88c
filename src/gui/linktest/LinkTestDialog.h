#pragma once
// "测试…" of a connection window: sends numbered frames on the window's link and checks what
// comes back (回环), what arrives on another open window (成对), or only checks what an outside
// generator sends (接收); or raises the rate step by step, up to what the CAN bus carries, to find
// the highest rate whose step stays within the loss threshold and the limits.
// While it runs the figures and both plots follow the engine's progress; at the end it gives a
// verdict against the limits set, a one-line summary for the status pane, and "保存结果" writes
// JSON and CSV. The dialog is not modal: the windows keep working while a test runs. Closing it,
// or the link going down, ends the test. Every text follows the interface language, also those
// made from the results: they are kept as data and worded again after a switch.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "linktest/LinkTestSummary.h"
#include "verify/LinkTestReport.h"
#include "verify/LinkTestTypes.h"
#include "verify/RateSearch.h"

class CConnection;
class CEditHexId;
class LinkTest;
class LinkTestPlots;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// Another open window a pair test can receive on.
struct LinkTestPeer {
    QString name;
    QPointer<CConnection> connection;
};

class LinkTestDialog : public QDialog {
    Q_OBJECT
public:
    // The live figures, in the order the dialog shows them.
    enum Figure {
        kSent,
        kReceived,
        kLost,
        kDuplicated,
        kOutOfOrder,
        kCorrupted,
        kLatencyP50,
        kLatencyP99,
        kLatencyMax,
        kElapsed,
        kSendLatenessP50,
        kSendLatenessP99,
        kSendLatenessMax,
        kFigureCount
    };
    enum ModeIndex { kEcho, kPair, kReceive }; // items of the mode chooser
    enum AmountIndex { kByCount, kBySeconds }; // items of the amount chooser
    static constexpr int kStepResultColumn = 5; // of the rate search's table

    // peers: the project's other open windows, asked each time the dialog is shown or a test
    // starts (windows come and go).
    LinkTestDialog(
        CConnection& connection, std::function<std::vector<LinkTestPeer>()> peers, QWidget* parent = nullptr);
    ~LinkTestDialog() override; // a running test is stopped

    // Reads the controls and starts; false, with the reason in the status line, when a value is
    // out of range or the link is down.
    bool StartTest();
    void StopTest();
    bool IsRunning() const;
    // Writes the last result to path (JSON) and beside it the same name with ".csv"; empty on
    // success, else the reason.
    QString SaveResults(const QString& jsonPath) const;
    // Refills the receiving window chooser from the open windows.
    void RefreshPeers();

    // The last result: a single test, or a rate search (HasSearchResult).
    bool HasResult() const { return m_haveResult; }
    bool HasSearchResult() const { return m_haveResult && m_wasSearch; }
    const LinkTestSnapshot& LastTest() const { return m_lastTest; }
    const RateSearchResult& LastSearch() const { return m_lastSearch; }
    // One line for the status pane about the last test ("测试：通过 …"), empty before.
    QString Summary() const { return m_summary.Text(); }

    // The controls, by their role; tests drive them.
    QComboBox* ModeCombo() const { return m_mode; }
    QComboBox* PeerCombo() const { return m_peer; }
    QLineEdit* RateEdit() const { return m_rate; }
    QCheckBox* FastestCheck() const { return m_fastest; }
    QComboBox* AmountCombo() const { return m_amountKind; }
    QLineEdit* AmountEdit() const { return m_amount; }
    CEditHexId* IdEdit() const { return m_id; }
    QComboBox* FrameTypeCombo() const { return m_frameType; }
    QSpinBox* LengthBox() const { return m_length; }
    QLabel* LengthNote() const { return m_lengthNote; }
    QLineEdit* MaxLossEdit() const { return m_maxLoss; }
    QLineEdit* MaxP99Edit() const { return m_maxP99; }
    QGroupBox* SearchBox() const { return m_searchBox; }
    QLineEdit* StartRateEdit() const { return m_startRate; }
    // The highest rate a search tries; it follows what the window's CAN bit rate carries for the
    // frame set until the user enters a rate of their own (emptied, it follows again).
    QLineEdit* MaxRateEdit() const { return m_maxRate; }
    QLabel* MaxRateNote() const { return m_maxRateNote; }
    QLabel* SearchLimitsNote() const { return m_searchLimitsNote; }
    QLineEdit* FactorEdit() const { return m_factor; }
    QLineEdit* ThresholdEdit() const { return m_threshold; }
    QLineEdit* StepSecondsEdit() const { return m_stepSeconds; }
    QPushButton* StartButton() const { return m_start; }
    QPushButton* StopButton() const { return m_stop; }
    QPushButton* SaveButton() const { return m_save; }
    QLabel* FigureLabel(Figure f) const { return m_figures[f]; }
    QLabel* VerdictLabel() const { return m_verdict; }
    QLabel* StatusLine() const { return m_status; }
    QLabel* StepLine() const { return m_stepLine; }
    QTableWidget* StepTable() const { return m_steps; }
    LinkTestPlots* Plots() const { return m_plots; }

    // How many data bytes carry what, for the note beside the length.
    static QString LengthNoteText(int length);
    // Frames/s of the frame set in the controls that the window's CAN bus carries at full load.
    double BusCapacity() const;

Q_SIGNALS:
    // A test or search ended; summary is what the status pane shows for this window.
    void testFinished(const LinkTestSummary& summary);

public Q_SLOTS:
    void reject() override; // closing the dialog ends a test

protected:
    bool event(QEvent* e) override;

private:
    struct Setup {
        LinkTestParams test;
        bool search = false;
        RateSearchParams searchParams;
        CConnection* receiver = nullptr;
    };
    // False with the reason, worded when shown, when a value is out of range.
    bool ReadSetup(Setup& setup, std::function<QString()>* reason);
    void BuildControls();
    void UpdateControls();
    void FollowBusCapacity();
    void KeepContentsWhole();
    QString StepResultText(const RateSearchStep& step) const;
    void ShowFigures(const LinkTestSnapshot& s);
    void OnTestFinished(const LinkTestSnapshot& s);
    void OnStepStarted(double rate);
    void OnStepFinished(const RateSearchStep& step);
    void OnSearchFinished(const RateSearchResult& r);
    void OnLinkStateChanged();
    void OnSave();
    void Finish(const LinkTestSummary& summary);
    QStringList VerdictLines() const; // of the last result: the verdict, then why
    QStringList SearchVerdictLines() const;
    void ShowVerdict();
    void ShowStepLine();
    void ShowStepHeaders();
    void ShowTitle();
    // The status line; text is asked again when the language changes.
    void ShowStatus(std::function<QString()> text);
    void Retranslate();

    CConnection& m_connection;
    std::function<std::vector<LinkTestPeer>()> m_peers;
    std::vector<LinkTestPeer> m_peerList; // as the chooser lists them
    std::unique_ptr<LinkTest> m_test;
    std::unique_ptr<RateSearch> m_search;
    QPointer<CConnection> m_receiver; // where the running test checks frames
    QMetaObject::Connection m_progressLink;

    bool m_haveResult = false;
    bool m_wasSearch = false;
    LinkTestSnapshot m_lastTest;
    RateSearchResult m_lastSearch;
    RateSearchParams m_lastSearchParams;
    LinkTestOrigin m_origin; // of the test under way, or the last one
    LinkTestSummary m_summary;
    // What the texts made from figures were made from, to make them again in another language.
    std::function<QString()> m_statusText;
    std::vector<RateSearchStep> m_shownSteps; // the rows of the steps table
    double m_stepRate = -1; // of the step under way; -1: none
    LinkTestSnapshot m_shownFigures;
    bool m_figuresShown = false;

    QComboBox* m_mode = nullptr;
    QComboBox* m_peer = nullptr;
    QLineEdit* m_rate = nullptr;
    QCheckBox* m_fastest = nullptr;
    QComboBox* m_amountKind = nullptr;
    QLineEdit* m_amount = nullptr;
    CEditHexId* m_id = nullptr;
    QComboBox* m_frameType = nullptr;
    QSpinBox* m_length = nullptr;
    QLabel* m_lengthNote = nullptr;
    QLineEdit* m_maxLoss = nullptr;
    QLineEdit* m_maxP99 = nullptr;
    QGroupBox* m_searchBox = nullptr;
    QLineEdit* m_startRate = nullptr;
    QLineEdit* m_maxRate = nullptr;
    QLabel* m_maxRateNote = nullptr;
    QString m_maxRateDefault; // the bus's rate as last filled in
    QLabel* m_searchLimitsNote = nullptr;
    QLineEdit* m_factor = nullptr;
    QLineEdit* m_threshold = nullptr;
    QLineEdit* m_stepSeconds = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_figures[kFigureCount] = {};
    QLabel* m_verdict = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_stepLine = nullptr;
    QTableWidget* m_steps = nullptr;
    LinkTestPlots* m_plots = nullptr;
};
