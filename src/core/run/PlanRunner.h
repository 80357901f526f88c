#pragma once
// Runs a test plan's steps one after another on a headless project's windows: start and stop
// links, wait, link tests and rate searches with their limits, counter and signal checks. Each step ends
// with a result (passed or the reason it failed); a failed step does not stop the plan, so every
// step has its line in the report.
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

#include "run/HeadlessProject.h"
#include "verify/TestPlan.h"

class LinkTest;
class RateSearch;

struct PlanStepResult {
    QString name;
    QString action;
    bool passed = false;
    bool skipped = false; // not run: the run was interrupted first
    QString message; // why it failed, one line per reason
    double seconds = 0;
    QJsonObject details; // the test or search result
};

class PlanRunner : public QObject {
    Q_OBJECT
public:
    PlanRunner(HeadlessProject& project, const TestPlan& plan, QObject* parent = nullptr);
    ~PlanRunner() override;

    void Start();
    // Ends the step under way as failed ("interrupted") and the rest as skipped; finished follows.
    void Interrupt(const QString& reason);

    const std::vector<PlanStepResult>& Results() const { return m_results; }
    bool AllPassed() const;
    // One line about the step under way, for the progress output.
    QString CurrentLine() const;

Q_SIGNALS:
    void stepFinished(const PlanStepResult& result);
    void finished();

private:
    void RunStep();
    void EndStep(bool passed, const QString& message, const QJsonObject& details = {});
    std::vector<HeadlessWindow*> WindowsOf(const QStringList& names, QString* error);
    void StartWindows(const PlanStep& step);
    // The step's sending and receiving links; ends the step as failed when a window is not open.
    bool FindLinks(const PlanStep& step, CConnection** sender, CConnection** receiver);
    void StartTest(const PlanStep& step);
    void StartSearch(const PlanStep& step);
    void CheckExpect(const PlanStep& step);
    void CheckSignal(const PlanStep& step);
    void StartLists(const PlanStep& step);

    HeadlessProject& m_project;
    TestPlan m_plan;
    size_t m_index = 0;
    bool m_inStep = false;
    bool m_done = false;
    QElapsedTimer m_stepClock;
    QTimer m_stepTimer; // waits, and the time allowed to connect
    QTimer m_pollTimer; // links coming up
    std::vector<HeadlessWindow*> m_starting; // start: links; start_list: lists
    bool m_startAutoSend = false;
    std::unique_ptr<LinkTest> m_test;
    std::unique_ptr<RateSearch> m_search;
    std::vector<PlanStepResult> m_results;
};
