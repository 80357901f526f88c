/*
 * Records each box and chooser request in one shared state, then either asks the user through Qt
 * or, in test mode, answers from queues filled beforehand. The box methods differ in icon, buttons
 * and caption and meet in Show; the choosers note their caption and filter and take NextPath in
 * test mode. Queues are used first in, first out, so a test must fill them in the order the
 * program will ask.
 */
#include "app/MessageBox.h"

#include <QFileDialog>
#include <QPushButton>
#include <QQueue>

#include "app/AppTitle.h"

namespace {
// The three queues are filled by a test and emptied by use; the fields after them hold what was
// shown. Recording goes on outside test mode too, and shown grows until clearRecorded.
struct SeamState {
    bool testMode = false;
    QQueue<QMessageBox::StandardButton> answers;
    QQueue<QString> paths;
    QQueue<QString> filters;
    QStringList shown;
    QString lastCaption;
    QStringList buttonTexts;
    QString chooserCaption;
    QString chooserFilter;
};

SeamState& State()
{
    static SeamState state;
    return state;
}

QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton,
                                 const QString& caption = AppTitle(),
                                 const MessageBox::ButtonTexts& texts = {})
{
    SeamState& s = State();
    s.shown << text;
    s.lastCaption = caption;
    // A box with plain standard buttons must not report the labels of the box before it.
    s.buttonTexts.clear();
    for (const auto& [button, label] : texts)
        s.buttonTexts << label;
    if (s.testMode) {
        // A queued answer is returned as it is, even when the box has no such button.
        if (!s.answers.isEmpty())
            return s.answers.dequeue();
        if (defaultButton != QMessageBox::NoButton)
            return defaultButton;
        if (buttons & QMessageBox::Ok)
            return QMessageBox::Ok;
        // Buttons are single bits, tried from the lowest up. For Yes | No without a default, Ok is
        // absent and Yes (0x4000) comes before No (0x10000), so the answer is Yes.
        for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
            if (buttons & bit)
                return static_cast<QMessageBox::StandardButton>(bit);
        }
        return QMessageBox::NoButton;
    }
    QMessageBox box(icon, caption, text, buttons, parent);
    // button() finds only buttons the box was built with and gives null for others; choose makes
    // both the set and the labels from one list, so they agree.
    for (const auto& [button, label] : texts)
        box.button(button)->setText(label);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString NextPath()
{
    SeamState& s = State();
    // An empty queue reads as a cancelled chooser.
    return s.paths.isEmpty() ? QString() : s.paths.dequeue();
}
} // namespace

QMessageBox::StandardButton MessageBox::information(QWidget* parent, const QString& text)
{
    return Show(parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

QMessageBox::StandardButton MessageBox::information(QWidget* parent, const QString& text,
                                                    const QString& caption)
{
    return Show(parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok, caption);
}

QMessageBox::StandardButton MessageBox::warning(QWidget* parent, const QString& text)
{
    return Show(parent, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

QMessageBox::StandardButton MessageBox::warning(QWidget* parent, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    return Show(parent, QMessageBox::Warning, text, buttons, defaultButton);
}

QMessageBox::StandardButton MessageBox::critical(QWidget* parent, const QString& text)
{
    return Show(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

QMessageBox::StandardButton MessageBox::question(QWidget* parent, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    return Show(parent, QMessageBox::Question, text, buttons, defaultButton);
}

QMessageBox::StandardButton MessageBox::choose(QWidget* parent, const QString& text, const ButtonTexts& buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    // Entries with the same standard button merge into one bit and so into one button, which is
    // why each entry needs a button of its own.
    QMessageBox::StandardButtons all;
    for (const auto& [button, label] : buttons)
        all |= button;
    return Show(parent, QMessageBox::Question, text, all, defaultButton, AppTitle(), buttons);
}

QString MessageBox::getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    State().chooserCaption = caption;
    // A folder chooser has no filter, and one left from an earlier file chooser must not be
    // reported for it.
    State().chooserFilter.clear();
    if (State().testMode)
        return NextPath();
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

QString MessageBox::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter)
{
    State().chooserCaption = caption;
    State().chooserFilter = filter;
    if (State().testMode)
        return NextPath();
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString MessageBox::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter, QString* selectedFilter)
{
    State().chooserCaption = caption;
    State().chooserFilter = filter;
    if (State().testMode) {
        // A queued filter is used up even when the caller passes no selectedFilter or the path
        // queue is empty, so filters and paths pair up by call order alone.
        if (!State().filters.isEmpty()) {
            const QString chosen = State().filters.dequeue();
            if (selectedFilter)
                *selectedFilter = chosen;
        }
        return NextPath();
    }
    // The caller may still add an extension, so it asks about replacing a file itself, for the
    // name it will really write; the chooser's own question would be about another name.
    return QFileDialog::getSaveFileName(
        parent, caption, dir, filter, selectedFilter, QFileDialog::DontConfirmOverwrite);
}

// Switching the mode leaves the queues and records as they are.
void MessageBox::setTestMode(bool on) { State().testMode = on; }
bool MessageBox::testMode() { return State().testMode; }
void MessageBox::setNextAnswer(QMessageBox::StandardButton answer) { State().answers.enqueue(answer); }
void MessageBox::setNextPath(const QString& path) { State().paths.enqueue(path); }
void MessageBox::setNextFilter(const QString& filter) { State().filters.enqueue(filter); }
QStringList MessageBox::shownTexts() { return State().shown; }
QString MessageBox::lastCaption() { return State().lastCaption; }
QStringList MessageBox::lastButtonTexts() { return State().buttonTexts; }
QString MessageBox::lastChooserCaption() { return State().chooserCaption; }
QString MessageBox::lastChooserFilter() { return State().chooserFilter; }
// last() must not be called on an empty list, so nothing shown reads as an empty string.
QString MessageBox::lastText() { return State().shown.isEmpty() ? QString() : State().shown.last(); }

void MessageBox::clearRecorded()
{
    // Unused answers are dropped with the records, so they cannot reach a later box; test mode
    // itself stays as set.
    SeamState& s = State();
    s.shown.clear();
    s.lastCaption.clear();
    s.buttonTexts.clear();
    s.chooserCaption.clear();
    s.chooserFilter.clear();
    s.answers.clear();
    s.paths.clear();
    s.filters.clear();
}
