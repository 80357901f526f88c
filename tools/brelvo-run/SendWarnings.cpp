/*
 * Builds the lines a run can print about what its windows are going to send. One pass picks the
 * windows whose periodic sending will start, from the plan's steps or from the flag, and previews
 * their configured frame; the other looks up the message of each by-value row in the send lists.
 * Both only collect text and leave the decision to go on to the caller.
 */
#include "SendWarnings.h"

#include "channel/SendPreview.h"
#include "sendlist/MessageRow.h"

namespace {

// Whether the run starts the window's periodic sending.
bool SendsItsFrame(
    HeadlessProject& project, const HeadlessWindow& window, const TestPlan* plan, bool autoSend)
{
    // The flag counts only without a plan; with one, the start steps alone decide.
    if (!plan)
        return autoSend;
    for (const PlanStep& step : plan->steps) {
        if (step.action != PlanAction::Start || !step.autoSend)
            continue;
        // A start step that lists no windows stands for all of them.
        if (step.windows.isEmpty())
            return true;
        for (const QString& name : step.windows) {
            // Compares addresses, not names, so any spelling Find resolves will match. The window
            // passed in must therefore be the project's own element; a copy would never be equal.
            if (project.Find(name) == &window)
                return true;
        }
    }
    return false;
}

} // namespace

QStringList SendWarnings(HeadlessProject& project, const TestPlan* plan, bool autoSend)
{
    QStringList lines;
    for (const HeadlessWindow& w : project.Windows()) {
        if (!SendsItsFrame(project, w, plan, autoSend))
            continue;
        const CConnection& c = *w.connection;
        const FrameCtrlData& f = c.m_SaveData.m_FrameCtrlData;
        // The texts and choices the window's preview reads from its controls.
        const SendPreview preview
            = PreviewSend(c.IdText(), c.DataText(), c.HexSend(), f.FrameType == 1, f.FrameGeshi == 1);
        if (preview.Warns())
            lines << QStringLiteral("%1: %2").arg(w.name, preview.Line());
    }
    return lines;
}

QStringList ByValueRowNotes(HeadlessProject& project)
{
    QStringList lines;
    for (const HeadlessWindow& w : project.Windows()) {
        const SignalDatabases* databases = w.connection->Signals().Databases().get();
        for (size_t i = 0; i < w.sendList.rows.size(); ++i) {
            // Rows are counted from 0 here and from 1 in the message.
            const SendListRow& row = w.sendList.rows[i];
            if (row.ByValue() && !FindMessageByName(databases, row.message))
                lines << QStringLiteral("%1: send-list row %2: message '%3' is in none of the window's "
                                        "databases; the row sends its last data (%4)")
                             .arg(w.name)
                             .arg(i + 1)
                             .arg(row.message, row.dataText.isEmpty() ? QStringLiteral("none") : row.dataText);
        }
    }
    return lines;
}
