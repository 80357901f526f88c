#pragma once
// The one seam through which the program shows message boxes and file or folder choosers, so that
// tests can answer them instead of a person (nothing waits on a modal dialog in a test).
#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QString>
#include <QStringList>

class MessageBox {
public:
    // Every box carries the application title as its caption.
    static QMessageBox::StandardButton information(QWidget* parent, const QString& text);
    // The few boxes whose caption is not the application title.
    static QMessageBox::StandardButton information(QWidget* parent, const QString& text,
                                                   const QString& caption);
    static QMessageBox::StandardButton warning(QWidget* parent, const QString& text);
    // A warning that asks, e.g. OK / Cancel before something is deleted.
    static QMessageBox::StandardButton warning(QWidget* parent, const QString& text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton);
    static QMessageBox::StandardButton critical(QWidget* parent, const QString& text);
    static QMessageBox::StandardButton question(
        QWidget* parent, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    // A question whose buttons say what they do ("替换" / "追加" / "取消"): each entry names the
    // standard button that stands for it and its text; the answer is that standard button.
    using ButtonTexts = QList<QPair<QMessageBox::StandardButton, QString>>;
    static QMessageBox::StandardButton choose(QWidget* parent, const QString& text, const ButtonTexts& buttons,
                                              QMessageBox::StandardButton defaultButton);

    // Choosers; an empty string means the user cancelled.
    static QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir);
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter);
    // Does not ask about replacing an existing file: the caller asks, for the final name.
    // selectedFilter, when given, receives the filter the user chose.
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter, QString* selectedFilter = nullptr);

    // --- test seam ---------------------------------------------------------------------------
    // In test mode nothing is shown: each box takes the next queued answer (or, with none queued,
    // its default button, else Ok / the first button) and each chooser the next queued path (or
    // an empty string). Every text shown is recorded.
    static void setTestMode(bool on);
    static bool testMode();
    static void setNextAnswer(QMessageBox::StandardButton answer);
    static void setNextPath(const QString& path);
    // The filter the next save chooser reports as chosen (none queued: the filter is left as it is).
    static void setNextFilter(const QString& filter);
    static QStringList shownTexts();
    static QString lastText();
    static QString lastCaption();  // caption of the last box shown
    static QStringList lastButtonTexts();  // texts of the last box's buttons, when it had its own
    // Title and filter of the last chooser asked for (the filter is empty for a folder chooser).
    static QString lastChooserCaption();
    static QString lastChooserFilter();
    static void clearRecorded();
};
