#pragma once
// The filter bar above the frame list: direction, frame type, identifiers (ranges and masks), data
// bytes a frame must contain, and, while the window has a signal database, message names and
// signal conditions ("EngineData.Speed>3000"). Every change gives a new filter at once. A text
// that cannot be read turns red, says why on a line below the edits, and filters nothing.
//
// Names have a field of their own rather than joining the identifiers: a message named "ABC" or
// "BEEF" would otherwise read as a hexadecimal identifier, and a name's meaning would change with
// the databases loaded.
#include <QWidget>
#include <memory>

#include "trace/FrameFilter.h"

class QComboBox;
class QLabel;
class QLineEdit;

class FrameFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit FrameFilterBar(QWidget* parent = nullptr);

    FilterTexts Texts() const;
    void SetTexts(const FilterTexts& texts);
    const FilterBuild& Current() const { return m_build; }

    QComboBox* DirectionCombo() const { return m_direction; }
    QComboBox* TypeCombo() const { return m_type; }
    QLineEdit* IdentifierEdit() const { return m_identifiers; }
    QLineEdit* DataEdit() const { return m_data; }
    QLineEdit* MessageEdit() const { return m_messages; }
    // The databases names are looked up in; the filter is built again with them.
    void SetDatabases(std::shared_ptr<const SignalDatabases> databases);
    QLabel* ErrorLabel() const { return m_error; }

Q_SIGNALS:
    void filterChanged(const FrameFilter& filter);
    void textsEdited(); // the user changed a control (SetTexts does not emit it)

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Rebuild();
    void ShowError(QLineEdit* edit, const QString& reason, const QString& hint);
    void UpdateMessageField();

    QComboBox* m_direction = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_identifiers = nullptr;
    QLineEdit* m_data = nullptr;
    QLabel* m_messagesLabel = nullptr;
    QLineEdit* m_messages = nullptr;
    QLabel* m_error = nullptr;
    std::shared_ptr<const SignalDatabases> m_databases;
    QColor m_textColor; // of an edit whose text is good
    FilterBuild m_build;
    bool m_setting = false;
};
